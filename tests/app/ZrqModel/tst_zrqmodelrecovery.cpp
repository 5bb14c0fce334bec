/*
 * Checks which recovery codes ZrqModel::isValidPuk takes, what the checks log, and how the model's
 * invokables behave when called from QML. The tests act on two sides: they change the settings
 * file at QuilSettings::storePath(), and they ask a model that reads its key from that file during
 * the check. HOME has to point at the temporary folder before that path is used, which
 * initTestCase sees to. Before each test or data row, init removes the stored key and empties the
 * captured log. Tests that put a hand-made file or a pipe in the store's place remove it again
 * before they end, because init then opens the path with QSettings.
 */
#include "LogCapture.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "ModuleLog.h"
#include "QuilConstants.h"
#include "QuilSettings.h"
#include "QuilTypes.h"
#include "RVQuilConstants.h"
#include "UrlRecorder.h"
#include "ZrqFirmwareDb.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Group and key joined by a slash, the form in which QSettings addresses an entry inside a group.
// The hand-written settings text further down spells the group and the key out as literals, so a
// change of either constant has to be carried there too.
const QString kKeyPath
    = QStringLiteral("%1/%2").arg(QLatin1String(RVQuilConstants::kRecoverySettingsGroup),
        QLatin1String(RVQuilConstants::kRecoveryKeyName));

// Codes worked out apart from the program (HMAC-SHA-256, first four bytes big-endian, modulo
// 100000) under the default key "ORVI-QUIL-RECOVERY-KEY".
const QString kCodeOf123456 = QStringLiteral("18141");
// The remainder here is 502, padded with zeros to five digits. The zeros belong to the code: a
// data row below offers "0502" and expects a refusal.
const QString kCodeOf000040 = QStringLiteral("00502");
// Under the key "clé-maître", taken as UTF-8.
const QString kStoredKey = QStringLiteral("cl\u00e9-ma\u00eetre");
// The key has two letters outside ASCII. UTF-8 gives two bytes for each of them where Latin-1
// gives one, so hashing the key in another encoding would miss this code.
const QString kStoredKeyCodeOf123456 = QStringLiteral("45852");

// The settings store as Qt writes it, which Qt may read again: its values are plain.
void storeKey(const QVariant& key)
{
    // An invalid variant removes the entry, while an empty string leaves an entry without text.
    // The tests need both states, since each has to lead back to the built-in key.
    QSettings settings(QuilSettings::storePath(), QSettings::IniFormat);
    if (key.isValid())
        settings.setValue(kKeyPath, key);
    else
        settings.remove(kKeyPath);
    // Brings the change into the file before the caller goes on: the model's next check reads
    // through QuilSettings, not through this object.
    settings.sync();
}

bool storesKey()
{
    // Looks for the entry, not for its content, so an empty stored key would count as stored too.
    return QSettings(QuilSettings::storePath(), QSettings::IniFormat).contains(kKeyPath);
}

// As the application shell makes it: the key read from the settings store at each check.
void readKeyFromTheStore(ZrqModel* model)
{
    // Hands over the function, not a key. A key stored after this call therefore still decides the
    // next check.
    model->setRecoveryKeySource(&QuilSettings::recoveryKey);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init before each data
// row as well, so no row sees a key or a log line left by the row before it.
class tst_ZrqModelRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void recoveryCodeUnderTheDefaultKey_data();
    void recoveryCodeUnderTheDefaultKey();
    void storedKeyIsReadAtEachCheck();
    void storedKeyTheProgramDoesNotTakeGivesTheDefaultKey_data();
    void storedKeyTheProgramDoesNotTakeGivesTheDefaultKey();
    void neitherKeyNorCodesAreLogged();
    void settingsFileLeftAloneIsSaidOnce_data();
    void settingsFileLeftAloneIsSaidOnce();

    void invokablesFromQml();

private:
    // Serves as the home folder and takes the logs; the folder goes away with the test object.
    QTemporaryDir m_dir;
};

void tst_ZrqModelRecovery::initTestCase()
{
    // Has to stop the run on failure: the path of a folder that could not be made is empty, and
    // HOME would be set to that.
    QVERIFY(m_dir.isValid());
    // In Qt's test mode the store lies under the home folder: here, the temporary one.
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Set before storePath() is first called, because Qt builds its application-specific paths
    // from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
    QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
    QStandardPaths::setTestModeEnabled(true);
    // The tests delete and replace the file at this path, so the run ends here unless it lies in
    // the temporary folder.
    QVERIFY(QuilSettings::storePath().startsWith(m_dir.path()));
    // Unlike QSettings, QFile and mkfifo do not create missing folders, and two tests write to
    // this path with them.
    QVERIFY(QDir().mkpath(QFileInfo(QuilSettings::storePath()).path()));
    routeLogsTo(m_dir);
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_ZrqModelRecovery::init()
{
    storeKey(QVariant());
    // The order counts: lines logged so far are brought into the capture first and then dropped,
    // so a test's counts cover its own lines alone.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqModelRecovery::cleanupTestCase()
{
    storeKey(QVariant());
    LogCapture::uninstall();
}

void tst_ZrqModelRecovery::recoveryCodeUnderTheDefaultKey_data()
{
    // The last column is the verdict under the built-in key, as init has removed any stored one
    // before the row runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");

    QTest::newRow("serial number of a full name") << "ZRQ-T-U-123456" << kCodeOf123456 << true;
    QTest::newRow("leading zeros are written") << "ZRQ-I-N-000040" << kCodeOf000040 << true;
    // As a number 0502 equals 00502; as text it is one character short, and the text is what
    // counts.
    QTest::newRow("leading zeros are required") << "ZRQ-I-N-000040"
                                                << "0502" << false;
    // Well formed and right for serial number 123456, but the name ends in 000040, whose code is
    // 00502.
    QTest::newRow("another device's code") << "ZRQ-I-N-000040" << kCodeOf123456 << false;
    QTest::newRow("code plus one") << "ZRQ-T-U-123456"
                                   << "18142" << false;
    // No serialNumber below 14 characters, yet the last six still count.
    QTest::newRow("name of 6 characters") << "123456" << kCodeOf123456 << true;
    // Thirteen characters, and the last six are still 123456, so the code is the one of the full
    // name.
    QTest::newRow("name of 13 characters") << "ZRQ-T-U123456" << kCodeOf123456 << true;
    // The password here has five digits, so its form gives no ground for refusal; the name is what
    // falls short of six characters.
    QTest::newRow("name of 5 characters") << "23456"
                                          << "00000" << false;
    QTest::newRow("name not read yet") << "ZRQ" << kCodeOf123456 << false;
    QTest::newRow("password of 4 digits") << "ZRQ-T-U-123456"
                                          << "1814" << false;
    // The right code with one character more: a comparison of the first five characters alone
    // would let it pass.
    QTest::newRow("password of 6 characters")
        << "ZRQ-T-U-123456" << kCodeOf123456 + QLatin1Char('0') << false;
    QTest::newRow("password with a blank")
        << "ZRQ-T-U-123456" << QLatin1Char(' ') + kCodeOf123456 << false;
    QTest::newRow("serial number with a letter") << "ZRQ-T-U-12345A"
                                                 << "00000" << false;
    // General number parsers such as QString::toInt take a leading sign or blank and would read
    // 23456 here and in the next row. The rule asks for six digits instead.
    QTest::newRow("serial number with a sign") << "ZRQ-T-U-+23456"
                                               << "00000" << false;
    QTest::newRow("serial number with a blank") << "ZRQ-T-U- 23456"
                                                << "00000" << false;
    // Arabic-Indic three: a digit to Unicode, not to the serial number rule.
    QTest::newRow("serial number with a non-ASCII digit")
        << QStringLiteral("ZRQ-T-U-12345\u0663") << "00000" << false;
}

void tst_ZrqModelRecovery::recoveryCodeUnderTheDefaultKey()
{
    // Each row is judged by two models, one reading the empty store and one without a key source.
    // Both have to reach the same verdict, as both end at the built-in key.
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, valid);

    ZrqModel model;
    readKeyFromTheStore(&model);
    model.updateDeviceName(name);
    // Attached after the name is set, so the entries hold what the check emits and not what the
    // name change announced.
    ModelSignalLog log(&model);
    QCOMPARE(model.isValidPuk(password), valid);
    // A check changes nothing and counts nothing.
    QVERIFY(log.entries().isEmpty());
    QCOMPARE(model.isValidPuk(password), valid);
    // The program never writes the key.
    QVERIFY(!storesKey());

    // Without a source the built-in key counts.
    ZrqModel alone;
    alone.updateDeviceName(name);
    QCOMPARE(alone.isValidPuk(password), valid);
}

void tst_ZrqModelRecovery::storedKeyIsReadAtEachCheck()
{
    // One model goes through all the states of the store. A key kept from an earlier check would
    // give the wrong verdict at the next step.
    ZrqModel model;
    readKeyFromTheStore(&model);
    model.updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));

    storeKey(kStoredKey);
    QVERIFY(model.isValidPuk(kStoredKeyCodeOf123456));
    // The stored key replaces the built-in one instead of adding to it, so the default code has to
    // fail while a key is stored.
    QVERIFY(!model.isValidPuk(kCodeOf123456));

    // An empty stored key falls back to the default.
    storeKey(QString());
    QVERIFY(model.isValidPuk(kCodeOf123456));
    QVERIFY(!model.isValidPuk(kStoredKeyCodeOf123456));

    // Stored once more so that the removal below starts with a key in force. Straight after the
    // empty key, the default code would pass before the removal as well.
    storeKey(kStoredKey);
    QVERIFY(model.isValidPuk(kStoredKeyCodeOf123456));
    storeKey(QVariant());
    QVERIFY(model.isValidPuk(kCodeOf123456));
}

void tst_ZrqModelRecovery::storedKeyTheProgramDoesNotTakeGivesTheDefaultKey_data()
{
    // The raw text placed after "RecoveryKey=" in the file. The doubled backslashes in the rows
    // keep the escapes as text, to be resolved by whoever reads the file.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("reason");

    // QSettings writes values without a plain text form as @Variant(...), holding the escaped
    // bytes of a serialized QVariant: a type number in four bytes, then the content.
    const auto variant = [](const QByteArray& bytes) { return "@Variant(" + bytes + ')'; };
    // Each of these makes Qt's decoder allocate what it claims, crash or overflow its stack.
    QTest::newRow("a list claiming 2^31 - 1 texts, quoted")
        << '"' + variant("\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff") + '"'
        << "type QStringList (11) where QString (10) is stored";
    QTest::newRow("a text claiming 2^31 - 1 bytes")
        << variant("\\0\\0\\0\\n\\x7f\\xff\\xff\\xff") << "an encoded QString (10)";
    // The letter G is byte 71, the type number that the expected reason names. Only the count
    // follows it, with no points behind.
    QTest::newRow("a polygon claiming 2^31 - 1 points")
        << variant("\\0\\0\\0G\\x7f\\xff\\xff\\xff") << "type QPolygon (71)";
    // Each unit of 17 characters opens a list whose one element is the next unit, so 200 000
    // levels take 3.4 million characters.
    QTest::newRow("lists nested 200 000 deep") << variant(
        QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(200000) + "\\0\\0\\0\\x2\\0\\0\\0\\x1")
                                               << "more than a value of type QString (10) takes";
    // One byte beyond the limit. The expected reason spells out 1025, so it has to change along
    // with the constant.
    QTest::newRow("a text longer than a key is written")
        << QByteArray(QuilConstants::kSettingsTextMaxBytes + 1, 'k') << "1025 bytes";
    QTest::newRow("a rectangle") << QByteArray("@Rect(0 0 10 10)")
                                 << "a value in a form that this key does not take";
}

// Written by another program into a file that no save of the program rewrites (read-only): the
// check reads nothing of the value, tells it in a Warning, once however often a code is checked,
// and takes the built-in key.
void tst_ZrqModelRecovery::storedKeyTheProgramDoesNotTakeGivesTheDefaultKey()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, reason);

    const QString path = QuilSettings::storePath();
    QFile::remove(path);
    {
        // The inner block closes the file, which flushes the bytes before the permissions change
        // and the model reads.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray text = "[RecoverySettings]\nRecoveryKey=" + value + '\n';
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    // Qt's reader, which the other tests' store goes through, would decode the value.
    const auto remove = qScopeGuard([&path] { QFile::remove(path); });

    ZrqModel model;
    readKeyFromTheStore(&model);
    model.updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    QVERIFY(model.isValidPuk(kCodeOf123456));
    QVERIFY(!model.isValidPuk(kStoredKeyCodeOf123456));
    QVERIFY(model.isValidPuk(kCodeOf123456));
    QVERIFY(LogCapture::sync());
    // Cut off before the reason, which differs from row to row and is counted separately. The rows
    // share one process and each expects its own warning, so what was said for an earlier row must
    // not silence this one.
    const QString warning = QStringLiteral("Settings value %1 refused (line 2: ").arg(kKeyPath);
    QCOMPARE(LogCapture::count(warning, QStringLiteral("[Warning]")), 1);
    QCOMPARE(LogCapture::count(reason, QStringLiteral("[Warning]")), 1);
}

void tst_ZrqModelRecovery::neitherKeyNorCodesAreLogged()
{
    storeKey(kStoredKey);
    ZrqModel model;
    readKeyFromTheStore(&model);
    model.updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    // Emptied after the name is set, so the counts cover the two checks below and nothing from the
    // preparation.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();

    // Five digits, so it has the form of a code and is refused for its value. Together with the
    // accepted code below, both outcomes are searched for leaks into the log.
    const QString typed = QStringLiteral("97531");
    QVERIFY(!model.isValidPuk(typed));
    QVERIFY(model.isValidPuk(kStoredKeyCodeOf123456));
    QVERIFY(LogCapture::sync());
    for (const QString& secret : {kStoredKey, typed, kStoredKeyCodeOf123456})
        QCOMPARE(LogCapture::count(secret, QStringLiteral("ZrqModel")), 0);
}

void tst_ZrqModelRecovery::settingsFileLeftAloneIsSaidOnce_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("the first check says it") << false;
    QTest::newRow("the program's load says it") << true;
}

// A pipe in the settings file's place: the run's verdict on the file is said once, by the load of
// the program's settings (which the application manager logs) or, without one, by the first
// check; three checks say nothing new and take the built-in key. Each check used to say the
// load's text again.
void tst_ZrqModelRecovery::settingsFileLeftAloneIsSaidOnce()
{
    QFETCH(bool, loaded);

    const QString path = QuilSettings::storePath();
    // mkfifo fails when the name exists already, so whatever init left at the path has to go
    // first.
    QFile::remove(path);
    // Opening a pipe for reading blocks until a writer comes. The file's kind therefore has to be
    // found out before it is opened, or this test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const auto remove = qScopeGuard([&path] { QFile::remove(path); });

    // Declared outside the branch so that the loaded settings live on during the checks, as they
    // do in a running program.
    std::unique_ptr<QuilSettings> settings;
    if (loaded) {
        settings = std::make_unique<QuilSettings>();
        QCOMPARE(settings->loadWarnings().size(), 1);
        // The load returns its warnings without the caller's log line, so the test logs them under
        // the manager's name. The single line counted below is then this one, and the checks must
        // add none.
        const ModuleLog shell(QStringLiteral("QuilManager"));
        shell.addDestination();
        for (const QString& warning : settings->loadWarnings())
            MODULE_LOG(shell, Warning, warning);
    }
    ZrqModel model;
    readKeyFromTheStore(&model);
    model.updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    QVERIFY(model.isValidPuk(kCodeOf123456));
    QVERIFY(!model.isValidPuk(QStringLiteral("18142")));
    QVERIFY(model.isValidPuk(kCodeOf123456));
    QVERIFY(LogCapture::sync());
    const QString said = QStringLiteral("Settings file %1 is not a regular file").arg(path);
    // Three counts close the gaps: the full text appears once, no differently worded line about
    // the settings file joins it, and the one line is a Warning.
    QCOMPARE(LogCapture::count(said), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("Settings file")), 1);
    QCOMPARE(LogCapture::count(said, QStringLiteral("[Warning]")), 1);
}

void tst_ZrqModelRecovery::invokablesFromQml()
{
    ZrqModel model;
    readKeyFromTheStore(&model);
    ZrqFirmwareDb db;
    model.setFirmwareDb(&db);
    model.updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    RVAppVersion latest;
    latest.setVersionString(QStringLiteral("2.12"));
    latest.setUrlWin(QStringLiteral("https://orvi.example/quil/setup.exe"));
    model.setLatestAppDistantVersion(latest);
    UrlRecorder recorder;
    // Sends https addresses to the recorder's open slot, so the download call opens no browser and
    // its address can be compared.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");

    // Made after the model, so it is destroyed first. A context property does not take ownership
    // of its object, which has to outlive the engine's use of it.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("zrq"), &model);
    // A method without a return value gives an invalid QVariant, which the calls below check for.
    // A QML error would give one as well, so it is turned into the text "error", which is valid
    // and makes those checks fail.
    const auto evaluate = [&engine](const QString& text) {
        QQmlExpression expression(engine.rootContext(), nullptr, text);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error().toString();
        return !expression.hasError() ? value : QVariant(QStringLiteral("error"));
    };

    ModelSignalLog log(&model);
    QCOMPARE(evaluate(QStringLiteral("zrq.isValidPuk('%1')").arg(kCodeOf123456)), QVariant(true));
    QCOMPARE(evaluate(QStringLiteral("zrq.isValidPuk('18142')")), QVariant(false));
    // The first argument picks the side: 1 asks for the sub preset, 0 for the main one.
    // uploadFirmware then carries both names, main before sub, as the expected entries show.
    QVERIFY(!evaluate(QStringLiteral("zrq.uploadSpeakerPreset(1, 'YY0')")).isValid());
    QVERIFY(!evaluate(QStringLiteral("zrq.uploadSpeakerPreset(0, 'AB1')")).isValid());
    QVERIFY(!evaluate(QStringLiteral("zrq.uploadFirmware()")).isValid());
    QVERIFY(!evaluate(QStringLiteral("zrq.downloadLatestDistantVersion(false)")).isValid());
    QVERIFY(recorder.opened.isEmpty());
    QVERIFY(!evaluate(QStringLiteral("zrq.downloadLatestDistantVersion(true)")).isValid());
    // Taken back before the recorder, a local object, goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(log.entries(),
        QStringList({"notifyRequestToChangeSubPreset(YY0)", "notifyRequestToChangeMainPreset(AB1)",
            "notifyRequestToUploadFirmware(AB1,YY0)"}));
    // Output 2 shares the main preset with output 0, so it shows AB1 and not the sub's YY0.
    QCOMPARE(model.getOutput(2)->speakerId(), QStringLiteral("AB1"));
    QCOMPARE(recorder.opened,
        QList<QUrl>({QUrl(QStringLiteral("https://orvi.example/quil/setup.exe"))}));
    QCOMPARE(
        evaluate(QStringLiteral("zrq.latestAppDistantVersion.urlWin")).toString(), latest.urlWin());
    QCOMPARE(evaluate(QStringLiteral("zrq.hasNewAppDistantVersion")), QVariant(false));
}

// The Q_OBJECT class is defined in this source file rather than in a header, so the code that moc
// generates for it has to be included after the definition.
QTEST_MAIN(tst_ZrqModelRecovery)
#include "tst_zrqmodelrecovery.moc"
