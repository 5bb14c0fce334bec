// The built-in speaker data (":/xml/presets.xml") and its agreement with the built-in firmware
// image and the cabinet and family pictures. The file is read here with a small reader of the
// test's own, not the program's.

#include "LogCapture.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Variant
{
    QString id, name;
    // -1 stands for a limit that is absent or not a number. It lies below each valid frequency, so
    // the range check rejects it.
    int minFr = -1;
    int maxFr = -1;
};

struct Mode
{
    QString id, name;
    QList<Variant> variants;
};

struct Cabinet
{
    // The type is "PASS" or "SUB"; it decides the frequency limits and which preset list of the
    // firmware must hold the modes.
    QString id, name, type;
    QList<Mode> modes;
};

struct Family
{
    QString id, name;
    QList<Cabinet> cabinets;
};

// The text of every child element of the current element, and each element named child inside
// the container element, read by readChild; returns at the current element's end.
template<typename ReadChild>
QMap<QString, QString> readElement(
    QXmlStreamReader& xml, const QString& container, const QString& child, ReadChild readChild)
{
    // Keyed by element name; if a name occurs twice, the later text replaces the earlier.
    QMap<QString, QString> fields;
    // readNextStartElement returns false at the end of the current element and also on an XML
    // error, so broken input ends both loops instead of hanging them.
    while (xml.readNextStartElement()) {
        if (xml.name() == container) {
            while (xml.readNextStartElement()) {
                // readChild has to consume the child up to its end tag, or this loop would take
                // the child's own elements for siblings. The callbacks do so by calling
                // readElement again.
                if (xml.name() == child)
                    readChild();
                else
                    xml.skipCurrentElement();
            }
        } else {
            // readElementText moves on to the matching end tag and raises an error if it meets a
            // nested element, so an unexpected structure shows up in xml.hasError().
            fields.insert(xml.name().toString(), xml.readElementText());
        }
    }
    return fields;
}

// Reads the whole file into nested lists, in file order. *error is written only on failure, so the
// caller passes an empty string and tests that.
QList<Family> readPresets(QString* error)
{
    QFile file(QStringLiteral(":/xml/presets.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Family> families;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("families")) {
        *error = QStringLiteral("no root element \"families\"");
        return {};
    }
    while (xml.readNextStartElement()) {
        Family family;
        // The callbacks share one reader and run while the outer element is still being read.
        // Children are therefore collected first, and the parent's own id and name are set after
        // readElement returns, wherever they stand in the file.
        auto fields = readElement(xml, "cabs", "cab", [&] {
            Cabinet cabinet;
            auto cabFields = readElement(xml, "modes", "mode", [&] {
                Mode mode;
                auto modeFields = readElement(xml, "vars", "var", [&] {
                    Variant variant;
                    // An empty container name matches no element, so each child of "var" is read
                    // as text and the empty callback is never called.
                    auto varFields = readElement(xml, QString(), QString(), [] {});
                    variant.id = varFields.value("id");
                    variant.name = varFields.value("name");
                    // Both limits count only together: "40" and "85" give 40 and 85, but "40" with
                    // a missing maxFr gives -1 and -1, because an empty string does not convert.
                    bool ok = false;
                    variant.minFr = varFields.value("minFr").toInt(&ok);
                    variant.maxFr = ok ? varFields.value("maxFr").toInt(&ok) : -1;
                    if (!ok)
                        variant.minFr = variant.maxFr = -1;
                    mode.variants << variant;
                });
                mode.id = modeFields.value("id");
                mode.name = modeFields.value("name");
                cabinet.modes << mode;
            });
            cabinet.id = cabFields.value("id");
            cabinet.name = cabFields.value("name");
            cabinet.type = cabFields.value("type");
            family.cabinets << cabinet;
        });
        family.id = fields.value("id");
        family.name = fields.value("name");
        families << family;
    }
    // A syntax error just ends the loops above, so it has to be asked for here; the families read
    // up to then are still returned.
    if (xml.hasError())
        *error = xml.errorString();
    return families;
}

} // namespace

// Parses the presets once and checks them from several sides: totals, ranges, identifiers,
// pictures and firmware. The test functions only read the shared list, so they do not depend on
// each other's order.
class tst_SpeakerData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void holdsTheShippedTotals();
    void everyLevelIsWithinItsRange();
    void genericFamiliesComeFirstAndLast();
    void identifiersNestAndVariantsAreNumbered();
    void everyFamilyHasASeriesPicture();
    void cabinetPicturesAreFoundByTheShortestPrefix();
    void firmwareImageHoldsEveryMode();

private:
    QList<Family> m_families;
};

void tst_SpeakerData::initTestCase()
{
    // Paired with uninstall() in cleanupTestCase().
    LogCapture::install();
    QString error;
    m_families = readPresets(&error);
    // A failure here keeps Qt Test from running the test functions, so none of them works on a
    // half-read list.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SpeakerData::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_SpeakerData::holdsTheShippedTotals()
{
    int cabinets = 0, pass = 0, sub = 0, modes = 0, variants = 0;
    for (const Family& family : qAsConst(m_families)) {
        for (const Cabinet& cabinet : family.cabinets) {
            ++cabinets;
            // The comparison adds 1 or 0. The expected 31 + 20 = 51 leaves no room for a cabinet
            // of a third type.
            pass += cabinet.type == "PASS";
            sub += cabinet.type == "SUB";
            modes += cabinet.modes.size();
            for (const Mode& mode : cabinet.modes)
                variants += mode.variants.size();
        }
    }
    QCOMPARE(m_families.size(), 11);
    QCOMPARE(cabinets, 51);
    QCOMPARE(pass, 31);
    QCOMPARE(sub, 20);
    QCOMPARE(modes, 93);
    QCOMPARE(variants, 283);
}

void tst_SpeakerData::everyLevelIsWithinItsRange()
{
    // These two flags show that the extremes really occur: a cabinet with the full five modes, and
    // a mode whose name is a single space. A name of that kind is not empty and so passes the
    // check below.
    bool fiveModes = false;
    bool blankMode = false;
    for (const Family& family : qAsConst(m_families)) {
        QVERIFY(!family.name.isEmpty());
        QVERIFY2(
            family.cabinets.size() >= 1 && family.cabinets.size() <= 11, qPrintable(family.id));
        for (const Cabinet& cabinet : family.cabinets) {
            QVERIFY(!cabinet.name.isEmpty());
            QVERIFY2(cabinet.type == "PASS" || cabinet.type == "SUB", qPrintable(cabinet.id));
            QVERIFY2(
                cabinet.modes.size() >= 1 && cabinet.modes.size() <= 5, qPrintable(cabinet.id));
            fiveModes |= cabinet.modes.size() == 5;
            for (const Mode& mode : cabinet.modes) {
                QVERIFY(!mode.name.isEmpty());
                blankMode |= mode.name == " ";
                QVERIFY2(
                    mode.variants.size() >= 1 && mode.variants.size() <= 6, qPrintable(mode.id));
                for (const Variant& variant : mode.variants) {
                    QVERIFY(!variant.name.isEmpty());
                    // Also catches the -1 pair that readPresets sets for an unreadable range. The
                    // lower limit may be 0, but equal limits fail.
                    QVERIFY2(variant.minFr >= 0 && variant.minFr < variant.maxFr,
                        qPrintable(mode.id + "/" + variant.id));
                    // The type was checked above, so the other branch is "SUB".
                    if (cabinet.type == "PASS")
                        QCOMPARE(variant.maxFr, 20000);
                    else
                        QVERIFY2(variant.maxFr <= 200, qPrintable(mode.id + "/" + variant.id));
                }
            }
        }
    }
    QVERIFY(fiveModes);
    QVERIFY(blankMode);
}

void tst_SpeakerData::genericFamiliesComeFirstAndLast()
{
    // first() and last() need a filled list, and with a single family both would be the same one.
    QVERIFY(m_families.size() >= 2);
    const Family& flat = m_families.first();
    const Family& sub = m_families.last();
    QCOMPARE(flat.id, QStringLiteral("X"));
    QCOMPARE(flat.name, QStringLiteral("FLAT"));
    QCOMPARE(flat.cabinets.size(), 1);
    QCOMPARE(flat.cabinets.first().id, QStringLiteral("XX"));
    QCOMPARE(flat.cabinets.first().name, QStringLiteral("FLAT"));
    QCOMPARE(flat.cabinets.first().type, QStringLiteral("PASS"));
    const Mode& flatMode = flat.cabinets.first().modes.first();
    QCOMPARE(flatMode.id, QStringLiteral("XX0"));
    QCOMPARE(flatMode.name, QStringLiteral("Flat"));
    QCOMPARE(flatMode.variants.first().id, QStringLiteral("0"));
    QCOMPARE(flatMode.variants.first().name, QStringLiteral("No EQ"));
    QCOMPARE(flatMode.variants.first().minFr, 0);
    QCOMPARE(flatMode.variants.first().maxFr, 20000);

    QCOMPARE(sub.id, QStringLiteral("Y"));
    QCOMPARE(sub.name, QStringLiteral("STD SUB"));
    QCOMPARE(sub.cabinets.size(), 1);
    QCOMPARE(sub.cabinets.first().id, QStringLiteral("YY"));
    QCOMPARE(sub.cabinets.first().name, QStringLiteral("Standard Sub"));
    QCOMPARE(sub.cabinets.first().type, QStringLiteral("SUB"));
    const Mode& subMode = sub.cabinets.first().modes.first();
    QCOMPARE(subMode.id, QStringLiteral("YY0"));
    QCOMPARE(subMode.name, QStringLiteral("Standard Sub"));
    QCOMPARE(subMode.variants.first().name, QStringLiteral("40-85"));
    QCOMPARE(subMode.variants.first().minFr, 40);
    QCOMPARE(subMode.variants.first().maxFr, 85);
}

void tst_SpeakerData::identifiersNestAndVariantsAreNumbered()
{
    // The sets live outside the loops, so an id must be unique in the whole file and not just
    // within its parent.
    QSet<QString> familyIds, cabinetIds, modeIds;
    for (const Family& family : qAsConst(m_families)) {
        QVERIFY2(QRegularExpression("^[A-Z]$").match(family.id).hasMatch(), qPrintable(family.id));
        QVERIFY(!familyIds.contains(family.id));
        familyIds << family.id;
        for (const Cabinet& cabinet : family.cabinets) {
            QVERIFY2(
                cabinet.id.size() == 2 && cabinet.id.startsWith(family.id), qPrintable(cabinet.id));
            QVERIFY(!cabinetIds.contains(cabinet.id));
            cabinetIds << cabinet.id;
            for (const Mode& mode : cabinet.modes) {
                // The mode id is the cabinet id and one digit, as "XX0" in cabinet "XX", which
                // allows ten modes a cabinet at most.
                QVERIFY2(QRegularExpression("^" + cabinet.id + "[0-9]$").match(mode.id).hasMatch(),
                    qPrintable(mode.id));
                QVERIFY(!modeIds.contains(mode.id));
                modeIds << mode.id;
                // Variant ids restart at 0 in each mode and follow the file order: three variants
                // must be "0", "1", "2".
                for (int i = 0; i < mode.variants.size(); ++i)
                    QCOMPARE(mode.variants.at(i).id, QString::number(i));
            }
        }
    }
}

void tst_SpeakerData::everyFamilyHasASeriesPicture()
{
    for (const Family& family : qAsConst(m_families)) {
        // The family id is part of the file name, so family "X" needs seriesIconX.svg; a new
        // family needs its picture too.
        const QString path = QStringLiteral(":/images/series/seriesIcon%1.svg").arg(family.id);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
    QVERIFY(QFileInfo::exists(QStringLiteral(":/images/series/seriesIconAll.svg")));
}

void tst_SpeakerData::cabinetPicturesAreFoundByTheShortestPrefix()
{
    // The speaker data looks for "cabIcon" + the first 1, 2, 3, 4 characters of a preset id,
    // "@2x" first: a one-letter picture would hide the cabinets of its family.
    QStringList unexpected;
    QDirIterator it(QStringLiteral(":/images/speakers"));
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // "cabIconX.png" and "cabIconY.png" may have one letter because each of those families has
        // a single cabinet. Any other single capital is reported, while two-letter names pass.
        if (name.contains("@2x")
            || (QRegularExpression("^cabIcon[A-Z]\\.png$").match(name).hasMatch()
                && name != "cabIconX.png" && name != "cabIconY.png"))
            unexpected << name;
    }
    QCOMPARE(unexpected, QStringList());

    for (const Family& family : qAsConst(m_families)) {
        for (const Cabinet& cabinet : family.cabinets) {
            for (const Mode& mode : cabinet.modes) {
                QString found;
                // Stops at the first hit. "XX0" finds cabIconX.png at n = 1; an id of another
                // family should miss there and hit its cabinet picture at n = 2. Mode ids have
                // three characters, so n = 4 only repeats n = 3.
                for (int n = 1; n <= 4 && found.isEmpty(); ++n) {
                    const QString path
                        = QStringLiteral(":/images/speakers/cabIcon%1.png").arg(mode.id.left(n));
                    if (QFileInfo::exists(path))
                        found = path;
                }
                const QString expected
                    = QStringLiteral(":/images/speakers/cabIcon%1.png")
                          .arg(family.id == "X" || family.id == "Y" ? family.id : cabinet.id);
                QCOMPARE(found, expected);
            }
        }
    }
    QVERIFY(QFileInfo::exists(QStringLiteral(":/images/speakers/cabIconUnknown.png")));
}

void tst_SpeakerData::firmwareImageHoldsEveryMode()
{
    const QString path = QString::fromLatin1(kFwBuiltInImagePath);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QRawData image;
    image.setByteArray(file.readAll());
    QCOMPARE(image.byteLen(), 776008);

    int sections = 0;
    // The sections lie end to end, and each one tells where the next begins: a fwSize() of 100
    // moves the offset by 108. A section that fails to load ends the test before its size is used.
    for (int offset = 0; offset < image.byteLen(); ++sections) {
        ZrqFirmware section;
        QVERIFY(section.load(image, offset));
        QCOMPARE(section.fwVersion().byteArray(), QByteArray("2.11"));
        offset += section.fwSize() + 8;
    }
    QCOMPARE(sections, 95);

    ZrqFirmwareWorker worker(false, path);
    QSignalSpy loaded(&worker, &ZrqFirmwareWorker::fwFileLoaded);
    // The direct connection runs loadFile in this thread before invokeMethod returns, so the
    // signal can be counted at once without an event loop. The spy has to exist before the call to
    // see it.
    QMetaObject::invokeMethod(&worker, "loadFile", Qt::DirectConnection);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(worker.mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(worker.dspFwVersion(), QStringLiteral("2.11"));

    QStringList passModes, subModes;
    for (const Family& family : qAsConst(m_families)) {
        for (const Cabinet& cabinet : family.cabinets) {
            for (const Mode& mode : cabinet.modes)
                (cabinet.type == "PASS" ? passModes : subModes) << mode.id;
        }
    }
    // The lists are compared element by element, so the file's order must give way to sorted
    // order.
    passModes.sort();
    subModes.sort();
    // Equality works both ways: a mode missing from the image fails, and so does a preset in the
    // image that the XML lacks.
    QCOMPARE(worker.mainPresetIds(), passModes);
    QCOMPARE(worker.subPresetIds(), subModes);
}

// No GUI application is needed, since the pictures are only looked up by path and not decoded.
QTEST_GUILESS_MAIN(tst_SpeakerData)
#include "tst_speakerdata.moc"
