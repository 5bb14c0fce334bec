/*
 * Tests how the model keeps a published version record, announces a change to it and hands the
 * download location to the desktop. The schemes in kSchemes are routed to one shared recorder, so
 * a case can read back what the model opened without starting a program. Signals are read as text
 * through a ModelSignalLog, refusals as warnings through LogCapture. The recorder and the captured
 * log outlive a single case, so init() empties both before each function or data row, while the
 * model itself is built anew inside the case.
 */
#include "LogCapture.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "RVVersion.h"
#include "UrlRecorder.h"
#include "ZrqModel.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Has to follow the wording of the model's warning. If the two drift apart, the refused rows fail,
// but the check for zero refusals in the accepted rows would pass without proving anything.
const QString kRefused
    = QStringLiteral("Download location refused, not an http or https URL with a host");

// Every scheme the cases use: whatever the model hands to the desktop lands here.
const QStringList kSchemes {
    "https", "http", "file", "smb", "ftp", "javascript", "mailto", "ms-settings", "orvi", "c", ""};

// Two calls with the same arguments give equal records, thanks to the fixed UTC date. Text and
// parsed version come from the same string here; a row that wants them to disagree overrides one
// of them afterwards.
RVAppVersion published(const QString& versionString = QStringLiteral("2.12"),
    QChar isBeta = RVAppVersion::g_isOfficial)
{
    RVAppVersion record;
    record.setDate(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    record.setVersionString(versionString);
    record.setVersion(RVVersionFromString(versionString, 0));
    record.setIsBeta(isBeta);
    record.setUrlMac(QStringLiteral("https://orvi.example/quil/setup.dmg"));
    record.setUrlWin(QStringLiteral("https://orvi.example/quil/setup.exe"));
    return record;
}

// Compares also the date and the two locations, which do not count as a change for the model. That
// is how a case can tell whether a record was copied whole or left alone.
bool sameRecord(const RVAppVersion& a, const RVAppVersion& b)
{
    return a.date() == b.date() && a.versionString() == b.versionString()
        && RVVersionCompare(a.version(), b.version()) == 0 && a.isBeta() == b.isBeta()
        && a.urlMac() == b.urlMac() && a.urlWin() == b.urlWin();
}

} // namespace

class tst_ZrqModelAppVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void latestVersionChangesOnVersionFieldsOnly_data();
    void latestVersionChangesOnVersionFieldsOnly();
    void newVersionFlagAnnouncesOnlyChanges();

    void downloadOpensOnlyWebLocations_data();
    void downloadOpensOnlyWebLocations();
    void downloadNotAskedForDoesNothing();

private:
    QTemporaryDir m_dir;
    // Registered by address as the URL handler, so it must live until cleanupTestCase() has
    // removed the registrations.
    UrlRecorder m_recorder;
};

void tst_ZrqModelAppVersion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Moves the standard paths to test locations, away from the user's real settings and data. It
    // has to come before code that looks those paths up.
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    QuilTypes::registerTypes();
    LogCapture::install();
    // The slot is found by its name at run time, so renaming it breaks this without a compile
    // error. The entry "c" catches a drive path such as "C:/Users", which QUrl parses as scheme
    // "c"; the empty entry stands for a location without a scheme.
    for (const QString& scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
}

void tst_ZrqModelAppVersion::init()
{
    m_recorder.opened.clear();
    // Sync before clear: a record of the previous case still on its way would otherwise arrive
    // after the clear and be counted in this one.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqModelAppVersion::cleanup()
{
    m_recorder.opened.clear();
}

void tst_ZrqModelAppVersion::cleanupTestCase()
{
    for (const QString& scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
    LogCapture::uninstall();
}

void tst_ZrqModelAppVersion::latestVersionChangesOnVersionFieldsOnly_data()
{
    QTest::addColumn<RVAppVersion>("next");
    QTest::addColumn<bool>("changes");

    QTest::newRow("the same record") << published() << false;
    // Reset from published() before each row that modifies it, so that a row differs from the
    // stored record in a single field.
    RVAppVersion other = published();
    other.setUrlWin(QStringLiteral("file:///C:/Windows/System32/calc.exe"));
    QTest::newRow("other urlWin") << other << false;
    other = published();
    other.setUrlMac(QStringLiteral("https://elsewhere.example/"));
    QTest::newRow("other urlMac") << other << false;
    other = published();
    other.setDate(other.date().addDays(-30));
    QTest::newRow("other date") << other << false;
    QTest::newRow("other version") << published(QStringLiteral("2.13")) << true;
    // The same version written differently.
    other = published();
    other.setVersionString(QStringLiteral("v2.12"));
    QTest::newRow("other version text") << other << true;
    other = published();
    // The reverse of the row above: the text stays "2.12" while the parsed parts become those of
    // 2.12.1. Text and parts each count as a change on their own.
    other.setVersion(RVVersionFromString(QStringLiteral("2.12.1"), 0));
    QTest::newRow("other version parts") << other << true;
    QTest::newRow("pre-release") << published(QStringLiteral("2.12"), QLatin1Char('b')) << true;
}

void tst_ZrqModelAppVersion::latestVersionChangesOnVersionFieldsOnly()
{
    QFETCH(RVAppVersion, next);
    QFETCH(bool, changes);

    ZrqModel model;
    ModelSignalLog log(&model);
    const RVAppVersion first = published();
    model.setLatestAppDistantVersion(first);
    QCOMPARE(log.take(), QStringList {"latestDistantVersionChanged"});

    model.setLatestAppDistantVersion(next);
    QCOMPARE(log.take(), changes ? QStringList {"latestDistantVersionChanged"} : QStringList {});
    // A change copies every field; no change keeps every stored one, the location included.
    QVERIFY(sameRecord(model.latestAppDistantVersion(), changes ? next : first));
    // In the "other urlWin" row the version fields are equal, so the stored https location is
    // opened and not the file one from next.
    model.downloadLatestDistantVersion(true);
    QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl(model.latestAppDistantVersion().urlWin())}));
}

void tst_ZrqModelAppVersion::newVersionFlagAnnouncesOnlyChanges()
{
    ZrqModel model;
    ModelSignalLog log(&model);
    // The flag starts out false, so this sets the value it already has and must stay silent.
    model.setHasNewAppDistantVersion(false);
    QVERIFY(log.take().isEmpty());
    model.setHasNewAppDistantVersion(true);
    // The repeated call adds no second entry to the list taken below.
    model.setHasNewAppDistantVersion(true);
    QCOMPARE(log.take(), QStringList {"hasNewAppDistantVersionChanged"});
    QCOMPARE(model.hasNewAppDistantVersion(), true);
    model.setHasNewAppDistantVersion(false);
    QCOMPARE(log.take(), QStringList {"hasNewAppDistantVersionChanged"});
    // Reads through the meta-object, the way a binding by name would, and not through the getter.
    QCOMPARE(model.property("hasNewAppDistantVersion"), QVariant(false));
}

void tst_ZrqModelAppVersion::downloadOpensOnlyWebLocations_data()
{
    QTest::addColumn<QString>("urlWin");
    // Empty when nothing may be opened.
    QTest::addColumn<QString>("opened");

    QTest::newRow("https") << "https://orvi.example/software-update/quil/setup.exe"
                           << "https://orvi.example/software-update/quil/setup.exe";
    QTest::newRow("http with a port") << "http://orvi.example:8080/setup.exe"
                                      << "http://orvi.example:8080/setup.exe";
    // QUrl lowers the case of scheme and host but keeps that of the path, hence "Setup.exe" with
    // its capital.
    QTest::newRow("scheme and host in capitals") << "HTTPS://ORVI.example/Setup.exe"
                                                 << "https://orvi.example/Setup.exe";
    // Tolerant parsing mends what it can.
    QTest::newRow("blank in the path") << "https://orvi.example/quil setup.exe"
                                       << "https://orvi.example/quil%20setup.exe";

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("local file") << "file:///C:/Windows/System32/calc.exe"
                                << "";
    QTest::newRow("file on a share") << "file://server/share/setup.exe"
                                     << "";
    QTest::newRow("UNC path") << "\\\\server\\share\\setup.exe"
                              << "";
    QTest::newRow("drive path") << "C:/Users/Public/setup.exe"
                                << "";
    QTest::newRow("absolute path") << "/tmp/setup.sh"
                                   << "";
    QTest::newRow("network share scheme") << "smb://server/share/setup.exe"
                                          << "";
    QTest::newRow("ftp") << "ftp://orvi.example/setup.exe"
                         << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("mail") << "mailto:someone@orvi.example"
                          << "";
    QTest::newRow("system handler") << "ms-settings:privacy"
                                    << "";
    QTest::newRow("registered protocol") << "orvi://orvi.example/run?cmd=1"
                                         << "";
    // The scheme alone is not enough: the three slashes leave the host empty. In the next row
    // "setup.exe" is parsed as a path, so there is no host either.
    QTest::newRow("https without a host") << "https:///setup.exe"
                                          << "";
    QTest::newRow("https without slashes") << "https:setup.exe"
                                           << "";
    QTest::newRow("host without a scheme") << "//orvi.example/setup.exe"
                                           << "";
}

void tst_ZrqModelAppVersion::downloadOpensOnlyWebLocations()
{
    QFETCH(QString, urlWin);
    QFETCH(QString, opened);

    ZrqModel model;
    RVAppVersion record = published();
    record.setUrlWin(urlWin);
    model.setLatestAppDistantVersion(record);
    model.downloadLatestDistantVersion(true);

    QVERIFY(LogCapture::sync());
    if (opened.isEmpty()) {
        QVERIFY(m_recorder.opened.isEmpty());
        // A refusal is logged once, and an empty location counts as a refusal too.
        QCOMPARE(LogCapture::count(kRefused, QStringLiteral("[Warning]")), 1);
    } else {
        QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl(opened)}));
        QCOMPARE(LogCapture::count(kRefused), 0);
    }
}

void tst_ZrqModelAppVersion::downloadNotAskedForDoesNothing()
{
    ZrqModel model;
    model.setLatestAppDistantVersion(published());
    model.downloadLatestDistantVersion(false);
    // Needs a version other than 2.12. With an equal one the model would keep the first record,
    // and the file location would not be in place for the second call.
    RVAppVersion forged = published(QStringLiteral("2.13"));
    forged.setUrlWin(QStringLiteral("file:///C:/Windows/System32/calc.exe"));
    model.setLatestAppDistantVersion(forged);
    model.downloadLatestDistantVersion(false);

    QVERIFY(LogCapture::sync());
    QVERIFY(m_recorder.opened.isEmpty());
    // Searches for the class name, which is wider than kRefused: with false as the argument, even
    // a location that would be refused goes unreported.
    QCOMPARE(LogCapture::count(QStringLiteral("ZrqModel"), QStringLiteral("[Warning]")), 0);
}

QTEST_MAIN(tst_ZrqModelAppVersion)
#include "tst_zrqmodelappversion.moc"
