// The settings read back: any settings file in the user's store, loaded by QuilSettings.
#include "FuzzSupport.h"
#include "QuilSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    // "@Variant(" values are Qt's own binary stream decoding, which a hostile length makes ask
    // for any amount of memory; that reader is Qt's, not ours.
    if (QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size))
            .contains("@Variant("))
        return 0;
    static const QString path = [] {
        QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
        QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::UserScope, FuzzSupport::scratchFolder());
        const QString file = QSettings().fileName();
        QDir().mkpath(QFileInfo(file).path());
        return file;
    }();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    QuilSettings settings;
    FUZZ_CHECK(settings.load());
    return 0;
}
