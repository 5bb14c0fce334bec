// The speaker database read from a broken presets file at a test path, then walked with every
// query the views make.
#include "FuzzSupport.h"
#include "RVSpeakerDB.h"

#include <QDir>
#include <QFile>

// Stores the input bytes unchanged as the presets file, opens a database on it and follows the ids
// each list returns down to the next level: family, cabinet, mode, variant. Only the file steps
// are checked; query results are dropped, so a parser fault shows as a crash or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QString path = QDir(FuzzSupport::scratchFolder()).filePath(QStringLiteral("presets.xml"));
    {
        // Truncate keeps a longer earlier input's tail out: 10 bytes written over 50 would
        // otherwise leave 40 old ones. The scope's end closes the file, flushing it before the
        // database opens it.
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    RVSpeakerDB db(path);
    for (const QString& type : {QString(), QStringLiteral("PASS"), QStringLiteral("SUB")})
        db.getFamiliesList(type);
    db.getCabinetsList();
    for (const QVariant& family : db.getFamiliesList(QString())) {
        const QString familyId = family.toString();
        db.getFamilyName(familyId);
        db.getFamilyImage(familyId);
        for (const QVariant& cabinet : db.getCabinetsList(familyId)) {
            const QString cabinetId = cabinet.toString();
            db.getCabinetImage(cabinetId);
            for (const QVariant& mode : db.getCabinetModeList(cabinetId)) {
                const QString presetId = mode.toString();
                db.getCabinetName(presetId);
                db.getCabinetModeName(presetId);
                for (const QVariant& variant : db.getCabinetModeVariantList(presetId)) {
                    // Text that is no number gives 0, so the variant queries still run.
                    const int variantId = variant.toInt();
                    db.getCabinetVariantName(presetId, variantId);
                    const int low = db.getSpeakerCrossOverMinFrequency(presetId, variantId);
                    const int high = db.getSpeakerCrossOverMaxFrequency(presetId, variantId);
                    // Broken presets may give low above high, so no order is checked.
                    Q_UNUSED(low);
                    Q_UNUSED(high);
                }
            }
        }
    }
    // This function runs no event loop, so pending deleteLater objects would pile up across
    // inputs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
