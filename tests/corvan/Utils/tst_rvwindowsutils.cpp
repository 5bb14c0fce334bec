/*
 * Tests the Windows helpers without depending on the machine's own version, registry or power
 * state. The version is passed in as a value, the registry key is replaced by an INI file in a
 * temporary directory, and the system call that keeps the machine awake is replaced by a lambda
 * that records its flags. This lets the decisions be tested on any platform, while the last test
 * checks the plain functions outside Windows.
 */
#include "RVWindowsUtils.h"

#include <QOperatingSystemVersion>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestRVWindowsUtils : public QObject
{
    Q_OBJECT

private:
    // Holds one INI file per data row and is deleted with the test object.
    QTemporaryDir m_dir;

    QString settingsFile(const QString& name) const { return m_dir.filePath(name + ".ini"); }

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails, so they can rely
    // on the directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void darkStyleNeedsWindows10Build17763_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("micro");
        QTest::addColumn<bool>("available");

        const int windows = QOperatingSystemVersion::Windows;
        QTest::newRow("10.0.17762") << windows << 10 << 0 << 17762 << false;
        // Build 17763 is the first accepted one; the row above is one build short.
        QTest::newRow("10.0.17763") << windows << 10 << 0 << 17763 << true;
        QTest::newRow("10.0.22631") << windows << 10 << 0 << 22631 << true;
        // A higher major version is enough by itself, so build 0 does not matter.
        QTest::newRow("11.0.0") << windows << 11 << 0 << 0 << true;
        QTest::newRow("8.1") << windows << 6 << 3 << 9600 << false;
        // QOperatingSystemVersion uses -1 for a part that is not known. An unknown build of
        // Windows 10 counts as too old.
        QTest::newRow("10 without build") << windows << 10 << 0 << -1 << false;
        // The numbers equal those of the accepted 11.0.0 row, so the OS type alone causes the
        // refusal.
        QTest::newRow("not Windows")
            << int(QOperatingSystemVersion::MacOS) << 11 << 0 << 0 << false;
    }

    void darkStyleNeedsWindows10Build17763()
    {
        QFETCH(int, type);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, micro);
        QFETCH(bool, available);
        const QOperatingSystemVersion version(
            QOperatingSystemVersion::OSType(type), major, minor, micro);
        QCOMPARE(RVWindowsUtils::darkStyleAvailable(version), available);
    }

    void systemStyleFollowsAppsUseLightTheme_data()
    {
        QTest::addColumn<bool>("darkStyleAvailable");
        QTest::addColumn<QVariant>("value"); // invalid: not stored
        QTest::addColumn<int>("style");

        // Style 1 means dark and 0 light. Dark needs both a stored 0 and an available dark style;
        // a missing or non-numeric value falls back to light.
        QTest::newRow("missing") << true << QVariant() << 0;
        QTest::newRow("light") << true << QVariant(1) << 0;
        QTest::newRow("dark") << true << QVariant(0) << 1;
        QTest::newRow("unreadable") << true << QVariant(QString("dark")) << 0;
        QTest::newRow("dark but unavailable") << false << QVariant(0) << 0;
        QTest::newRow("light and unavailable") << false << QVariant(1) << 0;
    }

    void systemStyleFollowsAppsUseLightTheme()
    {
        QFETCH(bool, darkStyleAvailable);
        QFETCH(QVariant, value);
        QFETCH(int, style);

        // The row name becomes the file name, so row names must be unique and usable in a path, or
        // one row could read another's value.
        const QString file = settingsFile(QTest::currentDataTag());
        {
            // The inner scope destroys the writer, which makes QSettings write its changes to disk
            // before the reader opens the same file.
            QSettings writer(file, QSettings::IniFormat);
            if (value.isValid())
                writer.setValue("AppsUseLightTheme", value);
        }
        const QSettings personalize(file, QSettings::IniFormat);
        QCOMPARE(RVWindowsUtils::systemStyle(darkStyleAvailable, personalize), style);
    }

    void keepAwakeFallsBackWithoutAwayMode_data()
    {
        QTest::addColumn<bool>("awayModeAccepted");
        QTest::addColumn<bool>("plainAccepted");
        QTest::addColumn<QVector<quint32>>("calls");
        QTest::addColumn<bool>("result");

        // The two flag values differ only in bit 0x40, the away mode. If the first request is
        // refused, a second one without that bit follows, and its answer is the result.
        QTest::newRow("away mode accepted")
            << true << true << QVector<quint32> {0x80000043u} << true;
        QTest::newRow("away mode refused")
            << false << true << QVector<quint32> {0x80000043u, 0x80000003u} << true;
        QTest::newRow("both refused")
            << false << false << QVector<quint32> {0x80000043u, 0x80000003u} << false;
    }

    void keepAwakeFallsBackWithoutAwayMode()
    {
        QFETCH(bool, awayModeAccepted);
        QFETCH(bool, plainAccepted);
        QFETCH(QVector<quint32>, calls);
        QFETCH(bool, result);

        QVector<quint32> seen;
        // Stands in for the system call: it records the flags in order and answers according to
        // the row.
        const auto setter = [&](quint32 flags) {
            seen << flags;
            return flags == RVWindowsUtils::kKeepAwakeWithAwayMode ? awayModeAccepted
                                                                   : plainAccepted;
        };
        QCOMPARE(RVWindowsUtils::requestAwake(setter), result);
        QCOMPARE(seen, calls);
    }

    void releaseSendsContinuousAlone()
    {
        QVector<quint32> seen;
        const auto setter = [&](quint32 flags) {
            seen << flags;
            return true;
        };
        QVERIFY(RVWindowsUtils::requestAwake(setter));
        QVERIFY(RVWindowsUtils::requestAwake(setter));
        QVERIFY(RVWindowsUtils::releaseAwake(setter));
        // Each request replaces the previous one, so a second request is harmless and one release
        // ends both.
        QCOMPARE(seen, (QVector<quint32> {0x80000043u, 0x80000043u, 0x80000000u}));
    }

    void registryPathIsTheUsersPersonalizeKey()
    {
        // Doubled backslashes in the literal stand for single ones in the path.
        QCOMPARE(RVWindowsUtils::personalizeRegistryPath(),
            QString("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                    "Personalize"));
    }

    void standInsReportNotAvailable()
    {
#ifdef Q_OS_WIN
        QSKIP("The real Windows calls run here");
#else
        // Outside Windows the functions exist but report failure, so callers need no platform
        // check of their own. The title bar functions accept a null pointer here, and setDarkQApp
        // has no result to compare, so it is only called.
        QVERIFY(!preventWinSleep());
        QVERIFY(!releaseWinSleep());
        QVERIFY(!windowsDarkStyleAvailable());
        QCOMPARE(getWinSystemStyle(), 0);
        QVERIFY(!setLightTitlebar(nullptr));
        QVERIFY(!setDarkTitlebar(nullptr));
        setDarkQApp();
#endif
    }
};

QTEST_GUILESS_MAIN(TestRVWindowsUtils)
#include "tst_rvwindowsutils.moc"
