#include "FileSizeLimit.h"
#include "QuilConstants.h"
#include "QuilSettings.h"
#include "QuilSettingsText.h"
#include "SettingsLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kScenarioVariable[] = "QUIL_SETTINGS_SCENARIO";

// A settings file as the program writes it (Qt's INI writer, groups and keys in order).
const QByteArray kWrittenByTheProgram = "[DeveloperMode]\n"
                                        "DeveloperModeEnabled=true\n"
                                        "\n"
                                        "[FirstUse]\n"
                                        "IsFirstUse=false\n"
                                        "\n"
                                        "[LogSettings]\n"
                                        "LogLevel=4\n"
                                        "LogMode=0\n"
                                        "\n"
                                        "[OnlineAppVersion]\n"
                                        "VersionCheckEnabled=false\n"
                                        "\n"
                                        "[WindowSettings]\n"
                                        "WindowPosition=@Point(-50 30)\n"
                                        "WindowSize=@Size(1024 768)\n";

// Lists of one item nested depth deep around an int, as Qt escapes a list's stream bytes.
QByteArray nestedLists(int depth)
{
    return "@Variant(" + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(depth)
        + "\\0\\0\\0\\x2\\0\\0\\0\\x1)";
}

// The value that a store key ends in.
QVariant heldValue(const QuilSettings& settings, const QString& key)
{
    for (int i = 0; i < QuilSettings::ValueCount; ++i) {
        const auto value = QuilSettings::Value(i);
        if (QuilSettings::row(value).path() == key)
            return settings.value(value);
    }
    return QVariant();
}

void setNonDefaults(QuilSettings& settings)
{
    settings.setWindowSize(QSize(1024, 768));
    settings.setWindowPosition(QPoint(-50, 30));
    settings.setLogLevel(4);
    settings.setLogMode(0);
    settings.setDeveloperModeEnabled(true);
    settings.setIsFirstUse(false);
    settings.setVersionCheckEnabled(false);
}

void verifyNonDefaults(const QuilSettings& settings)
{
    QCOMPARE(settings.windowSize(), QSize(1024, 768));
    QCOMPARE(settings.windowPosition(), QPoint(-50, 30));
    QCOMPARE(settings.logLevel(), 4);
    QCOMPARE(settings.logMode(), 0);
    QCOMPARE(settings.developerModeEnabled(), true);
    QCOMPARE(settings.isFirstUse(), false);
    QCOMPARE(settings.versionCheckEnabled(), false);
}

void verifyDefaults(const QuilSettings& settings)
{
    QCOMPARE(settings.windowSize(), QSize(640, 480));
    QCOMPARE(settings.windowPosition(), QPoint(200, 200));
    QCOMPARE(settings.logLevel(), 0);
    QCOMPARE(settings.logMode(), 3);
    QCOMPARE(settings.developerModeEnabled(), false);
    QCOMPARE(settings.isFirstUse(), true);
    QCOMPARE(settings.versionCheckEnabled(), true);
}

// The size a refusal as too large gives: "... it would be N bytes ...".
qint64 sizeIn(const QString& refusal)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("be (\\d+) bytes")).match(refusal);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool anyContains(const QStringList& texts, const QString& part)
{
    for (const QString& text : texts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

// Every line of the text but the entries a save writes over or leaves out (headers, comments,
// blank lines, entries of others and the key of the recovery codes alike) stands in the stored
// text byte for byte, in the same order, and the save adds only its own lines.
QString linesNotKept(const QByteArray& text, const QByteArray& stored)
{
    QStringList written;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        written.append(QuilSettings::row(QuilSettings::Value(i)).path());
    return SettingsLines::notKept(
        text, stored, written, {QStringLiteral("OnlineAppVersion/LastVersionToDiscard")});
}

// What lies at a path, without following a link: its kind and, for a link, its target.
QString pathState(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    return QString::number(status.st_mode & S_IFMT, 8);
}

void setIdentity(const QString& configFolder)
{
    // As main sets them; the store is in the config folder that XDG_CONFIG_HOME names.
    QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
    QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder));
}

// Run as a user without write rights on the store: its refused values give the defaults (the key
// of the recovery codes none), a repeated key's warning promises no save, and the save leaves the
// file as it was and says only that. Exit code 0 when all holds.
int runReadOnlyScenario()
{
    const QByteArray before = readFile(QuilSettings::storePath());
    QuilSettings settings;
    if (settings.windowSize() != QSize(640, 480) || settings.logLevel() != 4) {
        std::fprintf(stderr, "read-only store: values not loaded as expected\n");
        return 1;
    }
    const QString repeated = QStringLiteral("Settings value LogSettings/LogLevel stands 2 times in "
                                            "the file: the last one read is used");
    if (!settings.loadWarnings().contains(repeated)
        || anyContains(settings.loadWarnings(), QStringLiteral("save"))) {
        std::fprintf(stderr, "read-only store: the load said: %s\n",
            qPrintable(settings.loadWarnings().join(QLatin1Char('\n'))));
        return 1;
    }
    QStringList keyWarnings;
    if (!QuilSettings::recoveryKey(&keyWarnings).isEmpty()
        || !anyContains(keyWarnings, QStringLiteral("RecoverySettings/RecoveryKey refused"))) {
        std::fprintf(stderr, "read-only store: the recovery key read: %s\n",
            qPrintable(keyWarnings.join(QLatin1Char('\n'))));
        return 1;
    }
    settings.setLogLevel(2);
    // Said once: nothing was written, so nothing was removed or written over.
    const bool saved = settings.save();
    const QStringList said = settings.saveWarnings();
    if (saved || said.size() != 1
        || !said.at(0).startsWith(
            QStringLiteral("Settings could not be written to %1").arg(QuilSettings::storePath()))
        || !said.at(0).endsWith(QStringLiteral("nothing was saved, the file is left as it was"))) {
        std::fprintf(stderr, "read-only store: save reported: %s\n",
            qPrintable(said.join(QLatin1Char('\n'))));
        return 1;
    }
    if (readFile(QuilSettings::storePath()) != before) {
        std::fprintf(stderr, "read-only store: file changed\n");
        return 1;
    }
    return 0;
}

// Run as a user who may write neither in the store's folder nor where TMPDIR points (it is not
// there): the store's values are read all the same. Exit code 0 when they are.
int runWithoutTemporaryFolderScenario()
{
    QuilSettings settings;
    if (!settings.loadWarnings().isEmpty() || settings.windowSize() != QSize(1024, 768)
        || settings.versionCheckEnabled() || settings.isFirstUse()) {
        std::fprintf(stderr, "no temporary folder: values not loaded: %s\n",
            qPrintable(settings.loadWarnings().join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}

} // namespace

// The persistent preferences against a real store: an INI file in a temporary config folder.
class tst_QuilSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void storeIsWhereQtPutsIt();
    void emptyStoreGivesDefaults();
    void storedValuesLoadAndConvertAsVariants_data();
    void storedValuesLoadAndConvertAsVariants();
    void savedValuesLoadBack();
    void fileWrittenByTheProgramLoadsAndIsWrittenUnchanged();
    void saveDropsDiscardedVersionAndLeavesOtherKeys();
    void eachLoadReadsTheStoreAfresh();
    void onlyLoadAndResetEmit();
    void resetRestoresDefaultsAndSavesNothing();
    void clampKeepsTheLogValuesInTheirRows();

    void refusedValuesGiveDefaultsAndLeaveTheStore_data();
    void refusedValuesGiveDefaultsAndLeaveTheStore();
    void linesOfOthersSurviveStartAndCloseByteForByte_data();
    void linesOfOthersSurviveStartAndCloseByteForByte();
    void storeIsReadWithoutTemporaryFiles_data();
    void storeIsReadWithoutTemporaryFiles();
    void fileTooLargeIsLeftAloneAndSaidOnce();
    void openEntryOfTheProgramIsKeptWithTheLinesItTakesIn_data();
    void openEntryOfTheProgramIsKeptWithTheLinesItTakesIn();
    void startAndCloseReadTheKeysWhereverTheyStandAndKeepOtherLines_data();
    void startAndCloseReadTheKeysWhereverTheyStandAndKeepOtherLines();
    void programKeysStoredAsPathsAreWrittenInPlace();
    void keyRepeatedThroughAFullFileIsReadOnce();
    void fileAtTheLimitKeepsEveryLineThroughEverySave();
    void saveThatWouldPassTheLimitIsRefusedAndSaid();
    void refusalsOfOneCauseAreOneFailure();

    void pathThatIsNotARegularFileIsLeftAlone_data();
    void pathThatIsNotARegularFileIsLeftAlone();
    void linkToARegularFileIsReadAndWrittenThrough();
    void hardLinkKeepsTheBytesItHad();
    void readOnlyStoreIsLeftWhole();
    void fullDiskLeavesTheStoreWhole_data();
    void fullDiskLeavesTheStoreWhole();

private:
    QString storePath() const { return QuilSettings::storePath(); }
    void writeStore(const QByteArray& ini) const;
    // Runs the scenario in this program as an unprivileged user, who may read the store and its
    // folders but write none of them; its exit code.
    int runUnprivileged(const QString& scenario, const QProcessEnvironment& environment);

    QTemporaryDir m_dir;
};

void tst_QuilSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setIdentity(m_dir.path());
    QCOMPARE(storePath(), m_dir.filePath(QStringLiteral("ORVI/ORVI Quil.conf")));
}

void tst_QuilSettings::init()
{
    QDir folder(QFileInfo(storePath()).path());
    QVERIFY(folder.removeRecursively());
    QVERIFY(QDir().mkpath(folder.path()));
}

void tst_QuilSettings::writeStore(const QByteArray& ini) const
{
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(ini), qint64(ini.size()));
}

// Files written by earlier versions (through QSettings' default constructor) stay where they are.
void tst_QuilSettings::storeIsWhereQtPutsIt()
{
    QCOMPARE(QSettings().fileName(), storePath());
}

void tst_QuilSettings::emptyStoreGivesDefaults()
{
    QuilSettings settings;
    verifyDefaults(settings);
    QCOMPARE(settings.loadWarnings(), QStringList());
}

void tst_QuilSettings::storedValuesLoadAndConvertAsVariants_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text for the log level")
        << QByteArray("[LogSettings]\nLogLevel=verbose\n") << "LogSettings/LogLevel" << QVariant(0);
    QTest::newRow("text for the log mode")
        << QByteArray("[LogSettings]\nLogMode=file\n") << "LogSettings/LogMode" << QVariant(0);
    QTest::newRow("text for the window size") << QByteArray("[WindowSettings]\nWindowSize=big\n")
                                              << "WindowSettings/WindowSize" << QVariant(QSize());
    QTest::newRow("text for the window position")
        << QByteArray("[WindowSettings]\nWindowPosition=left\n") << "WindowSettings/WindowPosition"
        << QVariant(QPoint(0, 0));
    QTest::newRow("log level out of range is kept")
        << QByteArray("[LogSettings]\nLogLevel=9\n") << "LogSettings/LogLevel" << QVariant(9);
    QTest::newRow("bool written as a number")
        << QByteArray("[DeveloperMode]\nDeveloperModeEnabled=1\n")
        << "DeveloperMode/DeveloperModeEnabled" << QVariant(true);
    QTest::newRow("a list of texts for the log level")
        << QByteArray("[LogSettings]\nLogLevel=1, 2\n") << "LogSettings/LogLevel" << QVariant(0);
    QTest::newRow("a size beyond int") << QByteArray("[WindowSettings]\nWindowSize=@Size(-5 "
                                                     "99999999999)\n")
                                       << "WindowSettings/WindowSize" << QVariant(QSize(-5, 0));
    // Qt's stream form of a value of the key's own type.
    QTest::newRow("encoded size") << QByteArray(
        "[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0\\x15\\0\\0"
        "\\x2\\x80\\0\\0\\x1\\xe0)\n")
                                  << "WindowSettings/WindowSize" << QVariant(QSize(640, 480));
    QTest::newRow("encoded point")
        << QByteArray("[WindowSettings]\nWindowPosition=@Variant(\\0\\0\\0\\x19"
                      "\\xff\\xff\\xff\\xce\\0\\0\\0\\x1e)\n")
        << "WindowSettings/WindowPosition" << QVariant(QPoint(-50, 30));
    QTest::newRow("encoded int, octal escapes")
        << QByteArray("[LogSettings]\nLogLevel=@Variant(\\0\\0\\0\\2\\0\\0\\0\\4)\n")
        << "LogSettings/LogLevel" << QVariant(4);
    QTest::newRow("encoded bool") << QByteArray(
        "[FirstUse]\nIsFirstUse=@Variant(\\0\\0\\0\\x1\\0)\n")
                                  << "FirstUse/IsFirstUse" << QVariant(false);
}

void tst_QuilSettings::storedValuesLoadAndConvertAsVariants()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    writeStore(ini);
    QuilSettings settings;
    QCOMPARE(heldValue(settings, key), expected);
    QCOMPARE(settings.loadWarnings(), QStringList());
}

void tst_QuilSettings::savedValuesLoadBack()
{
    {
        QuilSettings settings;
        setNonDefaults(settings);
        QVERIFY(settings.save());
        QCOMPARE(settings.saveWarnings(), QStringList());
    }
    QVERIFY(QFile::exists(storePath()));

    QuilSettings loaded;
    verifyNonDefaults(loaded);
}

void tst_QuilSettings::fileWrittenByTheProgramLoadsAndIsWrittenUnchanged()
{
    writeStore(kWrittenByTheProgram);
    QuilSettings settings;
    verifyNonDefaults(settings);
    QCOMPARE(settings.loadWarnings(), QStringList());

    QVERIFY(settings.save());
    QCOMPARE(readFile(storePath()), kWrittenByTheProgram);
}

void tst_QuilSettings::saveDropsDiscardedVersionAndLeavesOtherKeys()
{
    writeStore("[OnlineAppVersion]\nLastVersionToDiscard=2.12\n");
    QuilSettings settings;
    {
        // Written after the settings were loaded, as another part of the program would.
        QSettings other;
        other.setValue(QStringLiteral("RecoverySettings/RecoveryKey"), QStringLiteral("k3y"));
    }
    QVERIFY(QSettings().contains(QStringLiteral("OnlineAppVersion/LastVersionToDiscard")));

    QVERIFY(settings.save());

    const QSettings store;
    QVERIFY(!store.contains(QStringLiteral("OnlineAppVersion/LastVersionToDiscard")));
    QCOMPARE(store.value(QStringLiteral("RecoverySettings/RecoveryKey")).toString(),
        QStringLiteral("k3y"));
    QCOMPARE(store.value(QStringLiteral("OnlineAppVersion/VersionCheckEnabled")).toBool(), true);
}

void tst_QuilSettings::eachLoadReadsTheStoreAfresh()
{
    QuilSettings settings;
    QCOMPARE(settings.logLevel(), 0);

    writeStore("[LogSettings]\nLogLevel=5\nLogMode=1\n");
    QVERIFY(settings.load());
    QCOMPARE(settings.logLevel(), 5);
    QCOMPARE(settings.logMode(), 1);
}

void tst_QuilSettings::onlyLoadAndResetEmit()
{
    QuilSettings settings;
    QSignalSpy changed(&settings, &QuilSettings::settingsChanged);

    setNonDefaults(settings);
    setNonDefaults(settings);
    settings.save();
    QCOMPARE(changed.count(), 0);

    settings.load();
    QCOMPARE(changed.count(), 1);
    verifyNonDefaults(settings);

    settings.resetToDefault();
    QCOMPARE(changed.count(), 2);
}

void tst_QuilSettings::resetRestoresDefaultsAndSavesNothing()
{
    QuilSettings settings;
    setNonDefaults(settings);
    settings.save();
    QSignalSpy changed(&settings, &QuilSettings::settingsChanged);

    settings.resetToDefault();

    QCOMPARE(changed.count(), 1);
    verifyDefaults(settings);
    const QuilSettings stored;
    verifyNonDefaults(stored);
}

void tst_QuilSettings::clampKeepsTheLogValuesInTheirRows()
{
    QuilSettings settings;
    settings.setWindowPosition(QPoint(-5000, 9));
    settings.setLogLevel(9);
    settings.setLogMode(-4);
    settings.clampToBounds();
    QCOMPARE(settings.logLevel(), 5);
    QCOMPARE(settings.logMode(), 0);
    QCOMPARE(settings.windowPosition(), QPoint(-5000, 9));

    settings.setLogLevel(-1);
    settings.setLogMode(7);
    settings.clampToBounds();
    QCOMPARE(settings.logLevel(), 0);
    QCOMPARE(settings.logMode(), 3);
}

void tst_QuilSettings::refusedValuesGiveDefaultsAndLeaveTheStore_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    // The key that the warning names.
    QTest::addColumn<QString>("refused");

    const QString size = QStringLiteral("WindowSettings/WindowSize");
    const QVariant defaultSize = QSize(640, 480);
    // Each of these makes Qt's decoder crash, throw or allocate what it claims.
    QTest::newRow("list claiming 2^31 - 1 items")
        << QByteArray("[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n")
        << size << defaultSize << size;
    QTest::newRow("polygon claiming 2^31 - 1 points")
        << QByteArray("[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n")
        << size << defaultSize << size;
    QTest::newRow("image claiming 30000 x 30000 pixels")
        << QByteArray("[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0\\x46\\0\\0\\0\\x1\\x89PNG\\r"
                      "\\n\\x1a\\n\\0\\0\\0\\rIHDR\\0\\0u0\\0\\0u0\\b\\x6\\0\\0\\0)\n")
        << size << defaultSize << size;
    QTest::newRow("lists nested 200 000 deep")
        << QByteArray("[WindowSettings]\nWindowSize=") + nestedLists(200000) + "\n"
        << size << defaultSize << size;
    QTest::newRow("a type Qt does not know")
        << QByteArray("[LogSettings]\nLogMode=@Variant(\\0\\0\\x7f\\xff)\n")
        << "LogSettings/LogMode" << QVariant(3) << "LogSettings/LogMode";
    QTest::newRow("a size of the wrong length") << QByteArray(
        "[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0\\x15\\0\\0\\0\\x2\\x80\\0\\0"
        "\\x1\\xe0)\n") << size << defaultSize << size;
    QTest::newRow("a point for the window size")
        << QByteArray("[WindowSettings]\nWindowSize=@Point(1 2)\n") << size << defaultSize << size;
    // Forms that Qt's reader still decodes, which a check of the first bytes alone would miss.
    QTest::newRow("escaped '@'") << QByteArray(
        "[LogSettings]\nLogLevel=\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n")
                                 << "LogSettings/LogLevel" << QVariant(0) << "LogSettings/LogLevel";
    QTest::newRow("an encoded item of a list")
        << QByteArray("[LogSettings]\nLogLevel=1, @Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n")
        << "LogSettings/LogLevel" << QVariant(0) << "LogSettings/LogLevel";
    QTest::newRow("quoted") << QByteArray(
        "[LogSettings]\nLogLevel=\"@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"\n")
                            << "LogSettings/LogLevel" << QVariant(0) << "LogSettings/LogLevel";
    QTest::newRow("date and time form") << QByteArray(
        "[DeveloperMode]\nDeveloperModeEnabled=@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\n")
                                        << "DeveloperMode/DeveloperModeEnabled" << QVariant(false)
                                        << "DeveloperMode/DeveloperModeEnabled";
    QTest::newRow("escaped key") << QByteArray(
        "[Window%53ettings]\nWindow%53ize=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n")
                                 << size << defaultSize << size;
    QTest::newRow("a group in the key") << QByteArray(
        "[General]\nWindowSettings\\WindowSize=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n")
                                        << size << defaultSize << size;
    // Decoded, a list of 16 million empty texts.
    QTest::newRow("commas filling the file")
        << QByteArray("[LogSettings]\nLogLevel=")
            + QByteArray(int(QuilConstants::kSettingsFileMaxBytes) - 64, ',') + "\n"
        << "LogSettings/LogLevel" << QVariant(0) << "LogSettings/LogLevel";
}

void tst_QuilSettings::refusedValuesGiveDefaultsAndLeaveTheStore()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(QString, refused);

    writeStore(ini);
    {
        QuilSettings settings;
        QCOMPARE(heldValue(settings, key), expected);
        QVERIFY2(anyContains(settings.loadWarnings(), refused + QStringLiteral(" refused")),
            qPrintable(settings.loadWarnings().join(QLatin1Char('\n'))));
        settings.setLogMode(1);
        QVERIFY(settings.save());
    }
    // The program's value stands in the refused one's place.
    const QByteArray stored = readFile(storePath());
    QVERIFY2(
        !stored.contains("Variant") && !stored.contains("DateTime"), stored.left(400).constData());

    QuilSettings reloaded;
    QCOMPARE(reloaded.loadWarnings(), QStringList());
    QCOMPARE(heldValue(reloaded, key),
        key == QLatin1String("LogSettings/LogMode") ? QVariant(1) : expected);
    QCOMPARE(reloaded.logMode(), 1);
}

void tst_QuilSettings::linesOfOthersSurviveStartAndCloseByteForByte_data()
{
    QTest::addColumn<QByteArray>("ini");
    // Qt's reader may read the file: its values decode safely.
    QTest::addColumn<bool>("qtReads");
    // What a Warning of the load says; none when empty.
    QTest::addColumn<QString>("warning");

    const QByteArray bom("\xef\xbb\xbf");
    QTest::newRow("UTF-8") << QByteArray("[Other]\nName=caf\xc3\xa9\n") << true << QString();
    QTest::newRow("UTF-8 after a byte order mark") << bom + "[Other]\nName=caf\xc3\xa9\n"
                                                   << true << QString();
    QTest::newRow("byte order mark before a key of the general group") << bom
            + "Name=caf\xc3\xa9\n[LogSettings]\nLogLevel=2\n" << true << QString();
    QTest::newRow("Latin-1") << QByteArray("[Other]\nName=caf\xe9\n") << true << QString();
    QTest::newRow("in a group of the program")
        << QByteArray("[LogSettings]\nLogLevel=2\nName = \"caf\xc3\xa9, cr\xc3\xa8me\" \n") << true
        << QString();
    QTest::newRow("escaped key") << QByteArray("[Other]\nN%E4me=\"caf\xc3\xa9\"\n") << true
                                 << QString();
    // As Qt stores a window's geometry, a non-ASCII text, a text beginning with '@' and a
    // rectangle.
    QTest::newRow("forms Qt writes")
        << QByteArray("[OtherTool]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)\n"
                      "name=caf\\xe9\nhome=@@home\nrect=@Rect(0 0 10 10)\nplain=ok\n")
        << true << QString();
    QTest::newRow("a list, a long value and an encoded one beside the program's key")
        << "[Other]\nSmall=kept, as it was\nLarge=" + QByteArray(1024, 'x')
            + "\nEncoded=@@at\n[LogSettings]\nLogLevel=2\n"
        << true << QString();
    QTest::newRow("a line of 1327 bytes") << "[Other]\nrecent=" + QByteArray(1320, 'r') + '\n'
                                          << true << QString();
    QByteArray entries = "[Other]\r\n";
    for (int i = 0; i < 1500; ++i)
        entries += "Entry" + QByteArray::number(i).rightJustified(4, '0') + '='
            + QByteArray(35, char('a' + i % 26)) + "\r\n";
    QTest::newRow("1500 entries of 45 bytes") << entries << true << QString();
    QTest::newRow("a line of 100 KB") << "[Other]\nrecent=" + QByteArray(100000, 'r') + '\n'
                                      << true << QString();
    QTest::newRow("5 MB of entries of others")
        << "[Other]\n" + QByteArray("recent=" + QByteArray(92, 'r') + '\n').repeated(50000) << true
        << QString();
    // Whatever followed these lines would join them.
    QTest::newRow("a quote left open at the end, without a line end")
        << QByteArray("[Other]\nk=\"abc") << true << QString();
    QTest::newRow("a quote left open at the end, with a line end")
        << QByteArray("[Other]\nk=\"abc\n") << true << QString();
    QTest::newRow("a backslash at the end") << QByteArray("Other=abc\\") << true << QString();
    QTest::newRow("a quote left open in a group of the program")
        << QByteArray("[LogSettings]\nLogLevel=4\nk=\"abc") << true << QString();
    QTest::newRow("a quote left open after a byte order mark and a comment")
        << bom + "; a comment\r\n[Other]\r\nk=\"abc" << true << QString();
    QTest::newRow("a backslash at the end after a byte order mark and a comment")
        << bom + "; a comment\r\nOther=abc\\" << true << QString();
    QByteArray keys = "[Z]\n";
    for (int i = 0; i < 65536; ++i)
        keys += 'a' + QByteArray::number(i).rightJustified(5, '0') + "=@x\n";
    QTest::newRow("a key written twice past 65 536 other keys") << keys + "[Y]\nX=old\nX=@new\n"
                                                                << true << QString();
    QTest::newRow("lone carriage returns")
        << QByteArray("[Other]\rk=1\r\r[LogSettings]\rLogLevel=4\r") << true << QString();
    QTest::newRow("lists nested 200 000 deep under another key")
        << "[LogSettings]\nLogLevel=4\n\n[Other]\nKey=" + nestedLists(200000) + '\n'
        << false << QString();
    // "\100" is '@' to Qt's reader: a polygon of 2^31 - 1 points.
    QTest::newRow("octal escapes under another key") << QByteArray(
        "[LogSettings]\nLogLevel=4\n\n[Other]\nKey=\\100Variant(\\0\\0\\0\\107\\177"
        "\\377\\377\\377)\n") << false << QString();
    // A list of 2^31 - 1 texts: the program reads the key itself, and never writes it.
    QTest::newRow("a key of the recovery codes that the program does not take") << QByteArray(
        "[RecoverySettings]\nRecoveryKey=\"@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff"
        "\\xff)\"\n") << false << QStringLiteral("RecoverySettings/RecoveryKey refused (line 2");
}

// As another program wrote them: one start and close (a save at start and one at exit) keep
// every line the program does not write byte for byte, whatever it holds, and Qt reads each key
// of others as it did.
void tst_QuilSettings::linesOfOthersSurviveStartAndCloseByteForByte()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, qtReads);
    QFETCH(QString, warning);

    writeStore(ini);
    // Qt's reading of every key; one QSettings at a time, for each takes the codec of a text with
    // a byte order mark only from a reading of its own.
    const auto readByQt = [this] {
        const QSettings qt(storePath(), QSettings::IniFormat);
        QVariantMap values;
        for (const QString& key : qt.allKeys())
            values.insert(key, qt.value(key));
        return values;
    };
    const QVariantMap before = qtReads ? readByQt() : QVariantMap();
    for (int run = 0; run < 2; ++run) {
        QuilSettings settings;
        if (warning.isEmpty()) {
            QCOMPARE(settings.loadWarnings(), QStringList());
        } else {
            QCOMPARE(settings.loadWarnings().size(), 1);
            QVERIFY2(settings.loadWarnings().at(0).contains(warning),
                qPrintable(settings.loadWarnings().at(0)));
        }
        settings.setIsFirstUse(false);
        QVERIFY(settings.save());
        QCOMPARE(settings.saveWarnings(), QStringList());
    }

    const QByteArray stored = readFile(storePath());
    QCOMPARE(stored.startsWith("\xef\xbb\xbf"), ini.startsWith("\xef\xbb\xbf"));
    const QString notKept = linesNotKept(ini, stored);
    QVERIFY2(notKept.isEmpty(), qPrintable(notKept));
    QuilSettings reloaded;
    QCOMPARE(reloaded.isFirstUse(), false);
    if (qtReads) {
        QVariantMap after = readByQt();
        QCOMPARE(
            after.value(QStringLiteral("FirstUse/IsFirstUse")), QVariant(QStringLiteral("false")));
        for (int i = 0; i < QuilSettings::ValueCount; ++i)
            after.remove(QuilSettings::row(QuilSettings::Value(i)).path());
        QVariantMap others = before;
        for (int i = 0; i < QuilSettings::ValueCount; ++i)
            others.remove(QuilSettings::row(QuilSettings::Value(i)).path());
        QCOMPARE(after, others);
    }
}

void tst_QuilSettings::storeIsReadWithoutTemporaryFiles_data()
{
    QTest::addColumn<QString>("limit");

    // As an unprivileged user: Qt's temporary folder for a missing TMPDIR is the root folder.
    QTest::newRow("temporary folder missing") << "temporary folder";
    QTest::newRow("files limited to 64 bytes") << "file size";
}

// A good store is used whatever the temporary folder is, and also where no file can be written:
// then only the save says that it failed.
void tst_QuilSettings::storeIsReadWithoutTemporaryFiles()
{
    QFETCH(QString, limit);

    writeStore(kWrittenByTheProgram);
    if (limit == QLatin1String("temporary folder")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("missing/temporary")));
        QCOMPARE(runUnprivileged(QStringLiteral("withoutTemporaryFolder"), environment), 0);
        QCOMPARE(readFile(storePath()), kWrittenByTheProgram);
        return;
    }
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("missing"))));
    const auto restore = qScopeGuard([&temporary] { qputenv("TMPDIR", temporary); });
    std::unique_ptr<FileSizeLimit> small;
    if (limit == QLatin1String("file size")) {
        small = std::make_unique<FileSizeLimit>(64);
        QVERIFY(small->isActive());
    }

    QuilSettings settings;
    QCOMPARE(settings.loadWarnings(), QStringList());
    verifyNonDefaults(settings);
    const bool saved = settings.save();
    small.reset();
    QCOMPARE(saved, limit != QLatin1String("file size"));
    QCOMPARE(readFile(storePath()), kWrittenByTheProgram);
}

// One byte over the largest size read, holding the program's values and another program's
// lines: nothing of it is read, the program runs on the defaults, and neither the save at start
// nor the one at exit writes it; the load says why, once. It used to be replaced by the
// program's defaults, the other lines gone.
void tst_QuilSettings::fileTooLargeIsLeftAloneAndSaidOnce()
{
    QByteArray ini = kWrittenByTheProgram + "\n[OtherTool]\nrecent=a.txt\npadding=";
    ini += QByteArray(int(QuilConstants::kSettingsFileMaxBytes) + 1 - ini.size() - 1, 'p') + '\n';
    QCOMPARE(ini.size(), int(QuilConstants::kSettingsFileMaxBytes) + 1);
    writeStore(ini);

    QuilSettings settings;
    verifyDefaults(settings);
    const QString said = QStringLiteral("Settings file %1 is larger than the 16777216 bytes a "
                                        "settings file may have: defaults used, and the file is "
                                        "neither read nor written while the program runs")
                             .arg(storePath());
    QCOMPARE(settings.loadWarnings(), QStringList(said));
    QCOMPARE(settings.storeLeftAlone(), said);
    // Start, then close.
    settings.setIsFirstUse(false);
    QVERIFY(!settings.save());
    QCOMPARE(settings.saveWarnings(), QStringList());
    setNonDefaults(settings);
    QVERIFY(!settings.save());
    QCOMPARE(settings.saveWarnings(), QStringList());
    QVERIFY(readFile(storePath()) == ini);
}

void tst_QuilSettings::openEntryOfTheProgramIsKeptWithTheLinesItTakesIn_data()
{
    // The entry of key stands on line 2, after its group's header.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("linesTakenIn");
    // Keys of the program that stand only in the lines taken in.
    QTest::addColumn<QStringList>("takenInKeys");

    for (int i = 0; i < QuilSettings::ValueCount; ++i) {
        const QuilSettings::Row& row = QuilSettings::row(QuilSettings::Value(i));
        const QByteArray entry = "[" + row.group.toLatin1() + "]\n" + row.key.toLatin1() + '=';
        // Another program's group and entries, up to the end.
        QTest::addRow("quote in %s", qPrintable(row.key))
            << entry + "\"false\n[OtherTool]\ngeometry=@Rect(0 0 10 10)\nrecent=a.txt\n"
            << row.path() << 3 << QStringList();
        QTest::addRow("quote in %s, short tail", qPrintable(row.key))
            << entry + "\"x\r\n[O]\r\nk=1" << row.path() << 2 << QStringList();
        // The line after the header read as an entry of the program's group.
        QTest::addRow("backslash in %s", qPrintable(row.key)) << entry + "true\\\n[Other]\nx=1\n"
                                                              << row.path() << 1 << QStringList();
        QTest::addRow("backslash in %s, quoted line after it", qPrintable(row.key)) << entry
                + "1\\\n\"[Other]\n\"\nx=1\n" << row.path() << 2 << QStringList();
    }
    QTest::newRow("key of the program among the lines taken in")
        << QByteArray("[LogSettings]\nLogLevel=\"4\n[Other]\nk=1\n[LogSettings]\nLogMode=2\n")
        << "LogSettings/LogLevel" << 4 << QStringList {"LogSettings/LogMode"};
    QTest::newRow("key of the program among the lines taken in, in the general group")
        << QByteArray("[General]\nFirstUse\\IsFirstUse=true\\\nWindowSettings\\WindowSize="
                      "@Size(900 700)\n")
        << "FirstUse/IsFirstUse" << 1 << QStringList {"WindowSettings/WindowSize"};
}

// A quote or a line-end backslash left open in an entry of the program takes in the lines after
// it, which by Qt's reading are part of its value: through a start and a close the entry stays as
// it stands with those lines, byte for byte, and the value is refused and said not saved, once; so
// is a key of the program that stands only in those lines, which is not added elsewhere. The
// other values are saved, and Qt reads every other key as it did. The save used to write the value
// over the entry and everything it took in.
void tst_QuilSettings::openEntryOfTheProgramIsKeptWithTheLinesItTakesIn()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(int, linesTakenIn);
    QFETCH(QStringList, takenInKeys);

    writeStore(ini);
    const auto othersByQt = [this] {
        const QSettings qt(storePath(), QSettings::IniFormat);
        QVariantMap values;
        for (const QString& other : qt.allKeys()) {
            if (!QuilSettings::storedTypes().contains(other))
                values.insert(other, qt.value(other));
        }
        return values;
    };
    const QVariantMap others = othersByQt();
    const QString takenIn = QuilSettingsText::takenInText(linesTakenIn);
    QStringList notSaved {QStringLiteral("Settings value %1 not saved: its entry on line 2 is left "
                                         "as it stands, as %2")
                              .arg(key, takenIn)};
    for (const QString& other : takenInKeys) {
        notSaved.append(QStringLiteral("Settings value %1 not saved: it stands only in the lines "
                                       "that the entry of %2 on line 2 takes in (a quote or a "
                                       "line-end backslash left open), which are left as they "
                                       "stand")
                            .arg(other, key));
    }
    notSaved.sort();
    QuilSettings settings;
    verifyDefaults(settings);
    QCOMPARE(settings.loadWarnings(),
        QStringList(QStringLiteral("Settings value %1 refused (line 2: %2): default used")
                        .arg(key, takenIn)));
    // Start, then close.
    settings.setIsFirstUse(false);
    QVERIFY(settings.save());
    QStringList said = settings.saveWarnings();
    setNonDefaults(settings);
    QVERIFY(settings.save());
    said += settings.saveWarnings();
    said.sort();
    QCOMPARE(said, notSaved);

    const QByteArray stored = readFile(storePath());
    const QByteArray entry = ini.mid(ini.indexOf('\n') + 1);
    QVERIFY2(stored.contains(entry), stored.constData());
    QCOMPARE(stored.count(entry), 1);
    for (const QString& takenIn : takenInKeys) {
        const QByteArray name = takenIn.mid(takenIn.indexOf(QLatin1Char('/')) + 1).toLatin1() + '=';
        QCOMPARE(stored.count(name), 1);
    }
    QCOMPARE(othersByQt(), others);
    // Where the lines the saves added before it have moved it.
    QuilSettings reloaded;
    QCOMPARE(reloaded.loadWarnings().size(), 1);
    QVERIFY2(reloaded.loadWarnings().at(0).startsWith(
                 QStringLiteral("Settings value %1 refused (line ").arg(key))
            && reloaded.loadWarnings().at(0).endsWith(
                QStringLiteral(": %1): default used").arg(takenIn)),
        qPrintable(reloaded.loadWarnings().at(0)));
    for (int i = 0; i < QuilSettings::ValueCount; ++i) {
        const auto which = QuilSettings::Value(i);
        const QString path = QuilSettings::row(which).path();
        QCOMPARE(reloaded.value(which),
            path == key || takenInKeys.contains(path) ? QuilSettings::row(which).defaultValue
                                                      : settings.value(which));
    }
}

void tst_QuilSettings::startAndCloseReadTheKeysWhereverTheyStandAndKeepOtherLines_data()
{
    QTest::addColumn<QByteArray>("ini");
    // What a Warning of the load says; none when empty.
    QTest::addColumn<QString>("warning");

    // A group under one of the program's, named to sort before its keys (Qt's lazy reading then
    // misses the group's keys) and after them.
    for (const QString& group : {QStringLiteral("WindowSettings"), QStringLiteral("LogSettings"),
             QStringLiteral("DeveloperMode"), QStringLiteral("FirstUse"),
             QStringLiteral("OnlineAppVersion")}) {
        for (const QString& sub : {QStringLiteral("Beta"), QStringLiteral("Zone")}) {
            QTest::addRow("[%s\\%s]", qPrintable(group), qPrintable(sub)) << kWrittenByTheProgram
                    + "\n[" + group.toLatin1() + '\\' + sub.toLatin1()
                    + "]\nChannel=nightly\n" << QString();
        }
    }
    QTest::newRow("sub-group before its group, holding a key of the same name")
        << "[LogSettings\\Old]\nLogLevel=5\n\n" + kWrittenByTheProgram << QString();
    QTest::newRow("keys in the general group and in their own")
        << "[General]\nLogSettings\\LogLevel=5\nLogSettings\\LogMode=2\n\n" + kWrittenByTheProgram
        << QStringLiteral("LogSettings/LogLevel stands 2 times");
    QByteArray crlf = kWrittenByTheProgram;
    crlf.replace("\n", "\r\n");
    crlf.replace("[LogSettings]\r\n", "[LogSettings]\r\n; a comment inside\r\n");
    QTest::newRow("comments and carriage returns")
        << "; shared with another tool\r\n# a comment\r\n" + crlf + "\r\n[Other]\r\nk=1\r\n"
        << QString();
    QTest::newRow("byte order mark, comment, general key with an open quote")
        << QByteArray("\xef\xbb\xbf; a comment\nWindowSettings\\WindowSize=\"700 500") << QString();
    QTest::newRow("escaped carriage return before a comment at the end")
        << QByteArray("[Other]\nPath=C:\\\r; a note") << QString();
    QTest::newRow("escaped carriage return before a comment, then the program's group")
        << QByteArray("[Other]\nPath=C:\\\r; a note\n[LogSettings]\nLogLevel=4\n") << QString();
    QTest::newRow("a key repeated") << QByteArray("[LogSettings]\nLogLevel=1\n").repeated(5)
            + kWrittenByTheProgram << QStringLiteral("LogSettings/LogLevel stands 6 times");
    QTest::newRow("a line of others left open at the end")
        << kWrittenByTheProgram + "[Other]\nk=\"open" << QString();
    QTest::newRow("a line of others left open at the end of a file without the program's keys")
        << QByteArray("[Other]\nk=\"open") << QString();
    QTest::newRow("the program's keys as paths in the general group")
        << QByteArray("[General]\nOnlineAppVersion\\VersionCheckEnabled=false\n"
                      "FirstUse\\IsFirstUse=false\nWindowSettings\\WindowSize=@Size(820 610)\n")
        << QString();
}

// One start and one close as the program makes them (a load, a save at start and one at exit):
// the program's values are read as Qt reads the file once it has read every group, then read
// back by Qt and by the program as they were held; every line of others stays byte for byte in
// its place; a value refused or repeated is said.
void tst_QuilSettings::startAndCloseReadTheKeysWhereverTheyStandAndKeepOtherLines()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, warning);

    writeStore(ini);
    QVariantMap expected;
    {
        QSettings qt(storePath(), QSettings::IniFormat);
        qt.allKeys();
        for (int i = 0; i < QuilSettings::ValueCount; ++i) {
            const QuilSettings::Row& row = QuilSettings::row(QuilSettings::Value(i));
            // A value that does not convert is the type's empty one, as the program keeps it.
            QVariant value = qt.value(row.path(), row.defaultValue);
            if (!value.convert(row.type))
                value = QVariant(row.type, nullptr);
            expected.insert(row.path(), value);
        }
    }
    QVariantMap held;
    {
        QuilSettings settings;
        for (auto value = expected.cbegin(); value != expected.cend(); ++value)
            QCOMPARE(heldValue(settings, value.key()), *value);
        if (warning.isEmpty()) {
            QCOMPARE(settings.loadWarnings(), QStringList());
        } else {
            QVERIFY2(anyContains(settings.loadWarnings(), warning),
                qPrintable(settings.loadWarnings().join(QLatin1Char('\n'))));
        }
        settings.setIsFirstUse(false);
        QVERIFY(settings.save());
        QVERIFY(settings.save());
        for (int i = 0; i < QuilSettings::ValueCount; ++i) {
            const auto which = QuilSettings::Value(i);
            held.insert(QuilSettings::row(which).path(), settings.value(which));
        }
    }

    const QByteArray stored = readFile(storePath());
    QSettings qt(storePath(), QSettings::IniFormat);
    qt.allKeys();
    QuilSettings reloaded;
    QCOMPARE(reloaded.loadWarnings(), QStringList());
    for (auto value = held.cbegin(); value != held.cend(); ++value) {
        QVariant read = qt.value(value.key());
        QVERIFY(read.convert(value->userType()));
        QCOMPARE(read, *value);
        QCOMPARE(heldValue(reloaded, value.key()), *value);
    }
    const QString notKept = linesNotKept(ini, stored);
    QVERIFY2(notKept.isEmpty(), qPrintable(notKept));
    if (ini.count('\n') == ini.count("\r\n"))
        QCOMPARE(stored.count('\n'), stored.count("\r\n"));
}

// Keys of the program that the general group holds as paths are read there and written there,
// the group's missing key after them; nothing is moved.
void tst_QuilSettings::programKeysStoredAsPathsAreWrittenInPlace()
{
    writeStore("[General]\nOnlineAppVersion\\VersionCheckEnabled=false\n"
               "FirstUse\\IsFirstUse=false\nWindowSettings\\WindowSize=@Size(820 610)\n");
    {
        QuilSettings settings;
        QCOMPARE(settings.loadWarnings(), QStringList());
        QCOMPARE(settings.versionCheckEnabled(), false);
        QCOMPARE(settings.isFirstUse(), false);
        QCOMPARE(settings.windowSize(), QSize(820, 610));
        settings.setWindowSize(QSize(900, 700));
        QVERIFY(settings.save());
    }
    QCOMPARE(readFile(storePath()),
        QByteArray("[General]\nOnlineAppVersion\\VersionCheckEnabled=false\n"
                   "FirstUse\\IsFirstUse=false\nWindowSettings\\WindowSize=@Size(900 700)\n"
                   "WindowSettings\\WindowPosition=@Point(200 200)\n\n[DeveloperMode]\n"
                   "DeveloperModeEnabled=false\n\n[LogSettings]\nLogLevel=0\nLogMode=3\n"));
}

// A file of the largest size read, of a group of the program written over and over: each entry
// but the last goes, said once, and the file written holds one; the other lines (the group's
// headers) stay.
void tst_QuilSettings::keyRepeatedThroughAFullFileIsReadOnce()
{
    const QByteArray part = "[LogSettings]\nLogLevel=1\n";
    const QByteArray last = "[LogSettings]\nLogLevel=4\n";
    const int parts = int((QuilConstants::kSettingsFileMaxBytes - last.size()) / part.size());
    writeStore(part.repeated(parts) + last);
    {
        QuilSettings settings;
        QCOMPARE(settings.logLevel(), 4);
        QCOMPARE(settings.loadWarnings(),
            QStringList(QStringLiteral("Settings value LogSettings/LogLevel stands %1 times in the "
                                       "file: the last one read is used, the others go at the "
                                       "next save")
                            .arg(parts + 1)));
        QVERIFY(settings.save());
        QCOMPARE(settings.saveWarnings(),
            QStringList(QStringLiteral("Settings value LogSettings/LogLevel stood %1 times in the "
                                       "file: written once")
                            .arg(parts + 1)));
    }
    const QByteArray stored = readFile(storePath());
    QCOMPARE(stored.count("LogLevel="), 1);
    QVERIFY(stored.startsWith(
        QByteArray("[LogSettings]\n").repeated(parts) + "[LogSettings]\nLogLevel=4\nLogMode=3\n"));
    QuilSettings reloaded;
    QCOMPARE(reloaded.loadWarnings(), QStringList());
    QCOMPARE(reloaded.logLevel(), 4);
}

// A file of exactly the largest size read: the program's settings, an entry of others, and a
// group whose header unescapes to 2.8 million characters. Nothing of it is refused, and the
// saves, which write the values it holds, leave it byte for byte as it was.
void tst_QuilSettings::fileAtTheLimitKeepsEveryLineThroughEverySave()
{
    const QByteArray head = kWrittenByTheProgram + "\n[Other]\nName=kept\n\n[";
    const QByteArray tail = "]\nk=1\n";
    const int escapes = int((QuilConstants::kSettingsFileMaxBytes - head.size() - tail.size()) / 3);
    QByteArray ini = head + QByteArray("%41").repeated(escapes);
    ini += QByteArray(int(QuilConstants::kSettingsFileMaxBytes) - ini.size() - tail.size(), 'A')
        + tail;
    QCOMPARE(ini.size(), int(QuilConstants::kSettingsFileMaxBytes));
    writeStore(ini);

    for (int run = 0; run < 2; ++run) {
        QuilSettings settings;
        verifyNonDefaults(settings);
        QCOMPARE(settings.loadWarnings(), QStringList());
        // Start and close.
        QVERIFY(settings.save());
        QVERIFY(settings.save());
        QCOMPARE(settings.saveWarnings(), QStringList());
        QVERIFY(readFile(storePath()) == ini);
    }
}

// The program's own lines would take a file of the largest size read past it: the save is not
// made, and says so; nothing of others' is left out to make room.
void tst_QuilSettings::saveThatWouldPassTheLimitIsRefusedAndSaid()
{
    const QByteArray head = "[Other]\nk=";
    QByteArray ini = head
        + QByteArray(int(QuilConstants::kSettingsFileMaxBytes) - head.size() - 1, 'v') + '\n';
    QCOMPARE(ini.size(), int(QuilConstants::kSettingsFileMaxBytes));
    writeStore(ini);

    QuilSettings settings;
    QCOMPARE(settings.loadWarnings(), QStringList());
    verifyDefaults(settings);
    settings.setIsFirstUse(false);
    QVERIFY(!settings.save());
    QCOMPARE(settings.saveWarnings().size(), 1);
    QVERIFY2(settings.saveWarnings().at(0).startsWith(
                 QStringLiteral("Settings not saved, %1 is left as it was").arg(storePath()))
            && settings.saveWarnings().at(0).contains(
                QStringLiteral("larger than the 16777216 bytes")),
        qPrintable(settings.saveWarnings().at(0)));
    QVERIFY(readFile(storePath()) == ini);
}

// Two saves refused as too large by sizes a byte apart fail alike: each text gives its size, the
// cause is one. A save that fails otherwise has a cause of its own.
void tst_QuilSettings::refusalsOfOneCauseAreOneFailure()
{
    const QByteArray head = "[Other]\nk=";
    const QByteArray ini = head
        + QByteArray(int(QuilConstants::kSettingsFileMaxBytes) - head.size() - 101, 'v') + '\n';
    writeStore(ini);

    QuilSettings settings;
    QCOMPARE(settings.loadWarnings(), QStringList());
    QVERIFY(!settings.save());
    const QString first = settings.saveFailure();
    const QString cause = settings.saveFailureCause();
    QVERIFY2(first.contains(QStringLiteral("larger than the 16777216 bytes")), qPrintable(first));
    QVERIFY(!cause.isEmpty());
    // "@Point(1000 200)" is a byte longer than "@Point(200 200)".
    settings.setWindowPosition(QPoint(1000, 200));
    QVERIFY(!settings.save());
    QVERIFY2(sizeIn(first) > QuilConstants::kSettingsFileMaxBytes, qPrintable(first));
    QCOMPARE(sizeIn(settings.saveFailure()), sizeIn(first) + 1);
    QCOMPARE(settings.saveFailureCause(), cause);
    QVERIFY(readFile(storePath()) == ini);

    QVERIFY(QFile::remove(storePath()));
    QVERIFY(QDir().mkpath(storePath()));
    QVERIFY(!settings.save());
    QVERIFY(settings.saveFailure().contains(QStringLiteral("is not a regular file")));
    QVERIFY(settings.saveFailureCause() != cause);
    QVERIFY(QDir(storePath()).removeRecursively());

    // A save that writes has no failure.
    QVERIFY(settings.save());
    QVERIFY(settings.saveFailure().isEmpty());
    QVERIFY(settings.saveFailureCause().isEmpty());
}

void tst_QuilSettings::pathThatIsNotARegularFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    // Put in the file's place after the load, which read a regular file.
    QTest::addColumn<bool>("afterLoad");

    for (const bool afterLoad : {false, true}) {
        const char* when = afterLoad ? "after the load" : "at the load";
        QTest::addRow("named pipe %s", when) << "pipe" << afterLoad;
        QTest::addRow("link to a named pipe %s", when) << "link to pipe" << afterLoad;
        QTest::addRow("folder %s", when) << "folder" << afterLoad;
        QTest::addRow("dangling link %s", when) << "dangling link" << afterLoad;
    }
}

// Neither read nor written, nothing made beside it. Found at the load, it is said there, and the
// saves, which have no values of the file's to write, say nothing more; found by a save, the save
// says it.
void tst_QuilSettings::pathThatIsNotARegularFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, afterLoad);

    const auto putInPlace = [&] {
        const QByteArray path = QFile::encodeName(storePath());
        const QString target = m_dir.filePath(QStringLiteral("elsewhere"));
        QFile::remove(target);
        QFile::remove(storePath());
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == QLatin1String("link to pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            QVERIFY(QFile::link(target, storePath()));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(storePath()));
        } else {
            QVERIFY(QFile::link(target, storePath()));
        }
    };
    if (afterLoad)
        writeStore(kWrittenByTheProgram);
    else
        putInPlace();

    QuilSettings settings;
    if (afterLoad) {
        verifyNonDefaults(settings);
        QCOMPARE(settings.storeLeftAlone(), QString());
        putInPlace();
    } else {
        verifyDefaults(settings);
        QCOMPARE(settings.loadWarnings(), QStringList(settings.storeLeftAlone()));
        QVERIFY2(settings.storeLeftAlone().contains(
                     QStringLiteral("is not a regular file: defaults used, and the file is "
                                    "neither read nor written")),
            qPrintable(settings.storeLeftAlone()));
    }
    const QString target = m_dir.filePath(QStringLiteral("elsewhere"));
    const QString pathBefore = pathState(storePath());
    const QString targetBefore = pathState(target);
    settings.setLogLevel(2);
    QVERIFY(!settings.save());
    QCOMPARE(settings.saveWarnings(),
        afterLoad ? QStringList(QStringLiteral("Settings file %1 is not a regular file: settings "
                                               "not saved")
                                    .arg(storePath()))
                  : QStringList());

    QCOMPARE(pathState(storePath()), pathBefore);
    QCOMPARE(pathState(target), targetBefore);
    // Nothing written beside it either.
    QCOMPARE(QDir(QFileInfo(storePath()).path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList(QFileInfo(storePath()).fileName()));
}

// A kept dotfile: the settings file is a link to a file elsewhere.
void tst_QuilSettings::linkToARegularFileIsReadAndWrittenThrough()
{
    const QString target = m_dir.filePath(QStringLiteral("dotfiles/quil.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[LogSettings]\nLogLevel=4\n");
    }
    QVERIFY(QFile::link(target, storePath()));

    QuilSettings settings;
    QCOMPARE(settings.logLevel(), 4);
    settings.setLogLevel(2);
    QVERIFY(settings.save());

    QCOMPARE(QFileInfo(storePath()).symLinkTarget(), target);
    QCOMPARE(QSettings(target, QSettings::IniFormat)
                 .value(QStringLiteral("LogSettings/LogLevel"))
                 .toInt(),
        2);
}

// A second name for the file: a save replaces the file at the store's path, and the other name
// keeps the bytes it had.
void tst_QuilSettings::hardLinkKeepsTheBytesItHad()
{
    writeStore(kWrittenByTheProgram);
    const QString other = m_dir.filePath(QStringLiteral("second-name.conf"));
    QFile::remove(other);
    QCOMPARE(
        ::link(QFile::encodeName(storePath()).constData(), QFile::encodeName(other).constData()),
        0);

    QuilSettings settings;
    verifyNonDefaults(settings);
    settings.setLogLevel(2);
    QVERIFY(settings.save());

    QCOMPARE(readFile(other), kWrittenByTheProgram);
    QCOMPARE(QuilSettings().logLevel(), 2);
}

int tst_QuilSettings::runUnprivileged(const QString& scenario, const QProcessEnvironment& base)
{
    // The file and its folders are the test's (root's), readable by others only.
    for (const QString& folder : {m_dir.path(), QFileInfo(storePath()).path()}) {
        if (!QFile::setPermissions(folder,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                    | QFileDevice::ReadOther | QFileDevice::ExeOther))
            return -1;
    }
    QProcess child;
    QProcessEnvironment environment = base;
    environment.insert(QLatin1String(kScenarioVariable), scenario);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    // LeakSanitizer cannot stop the world as another user.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString user = QString::number(::geteuid() == 0 ? 65534 : ::geteuid());
    child.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
            QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

// Nothing of it can be written: the load promises nothing of a save, the save says that alone,
// and neither the program's refused value nor the key of the recovery codes (a list of 2^31 - 1
// texts) reaches a decoder. The load used to promise that a repeated key's other entries go at the
// next save.
void tst_QuilSettings::readOnlyStoreIsLeftWhole()
{
    writeStore("[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n"
               "[LogSettings]\nLogLevel=3\n[LogSettings]\nLogLevel=4\n[OtherTool]\ngeometry=@"
               "ByteArray(\\x1\\xd9)\n"
               "[RecoverySettings]\nRecoveryKey=\"@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\"\n");
    QCOMPARE(
        runUnprivileged(QStringLiteral("readOnly"), QProcessEnvironment::systemEnvironment()), 0);
}

void tst_QuilSettings::fullDiskLeavesTheStoreWhole_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("cut short after 64 bytes") << qint64(64);
    QTest::newRow("refused at the first byte") << qint64(0);
}

// The save says the cause the system gave, as the documents' saves do: a write cut short at the
// limit used to leave it to the flush at the commit, whose failure Qt tells as "Unknown error".
void tst_QuilSettings::fullDiskLeavesTheStoreWhole()
{
    QFETCH(qint64, limit);

    writeStore(kWrittenByTheProgram);
    QuilSettings settings;
    settings.setLogLevel(5);
    {
        FileSizeLimit full(limit);
        QVERIFY(full.isActive());
        QVERIFY(!settings.save());
    }
    const QStringList said = settings.saveWarnings();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.at(0).startsWith(
                 QStringLiteral("Settings could not be written to %1 (%2): nothing was saved")
                     .arg(storePath(), qt_error_string(EFBIG))),
        qPrintable(said.at(0)));
    QCOMPARE(readFile(storePath()), kWrittenByTheProgram);
    QCOMPARE(QDir(QFileInfo(storePath()).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList(QFileInfo(storePath()).fileName()));
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kScenarioVariable)) {
        setIdentity(qEnvironmentVariable("XDG_CONFIG_HOME"));
        if (qEnvironmentVariable(kScenarioVariable) == QLatin1String("withoutTemporaryFolder"))
            return runWithoutTemporaryFolderScenario();
        return runReadOnlyScenario();
    }
    tst_QuilSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quilsettings.moc"
