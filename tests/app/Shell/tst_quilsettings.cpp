#include "QuilSettings.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A stored binary value may make Qt's decoder ask for any amount of memory. The release build's
// allocator then gives null, which Qt turns into std::bad_alloc; a sanitized build does the same
// only when told to, instead of ending the test.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

// The persistent preferences against a real store: an INI file in a temporary config folder.
class tst_QuilSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyStoreGivesDefaults();
    void storedValuesOfAnotherTypeConvertAsVariants_data();
    void storedValuesOfAnotherTypeConvertAsVariants();
    void savedValuesLoadBack();
    void saveDropsDiscardedVersionAndLeavesOtherKeys();
    void eachLoadReadsTheStoreAfresh();
    void onlyLoadAndResetEmit();
    void resetRestoresDefaultsAndSavesNothing();
    void undecodableValuesGiveDefaultsAndAreWrittenAfresh_data();
    void undecodableValuesGiveDefaultsAndAreWrittenAfresh();

private:
    QString storePath() const { return m_dir.filePath(QStringLiteral("ORVI/ORVI Quil.conf")); }
    void writeStore(const QByteArray& ini) const;

    QTemporaryDir m_dir;
};

namespace {

// The value that a store key ends in.
QVariant heldValue(const QuilSettings& settings, const QString& key)
{
    if (key == QLatin1String("WindowSettings/WindowSize"))
        return settings.windowSize();
    if (key == QLatin1String("WindowSettings/WindowPosition"))
        return settings.windowPosition();
    if (key == QLatin1String("LogSettings/LogLevel"))
        return settings.logLevel();
    if (key == QLatin1String("LogSettings/LogMode"))
        return settings.logMode();
    if (key == QLatin1String("DeveloperMode/DeveloperModeEnabled"))
        return settings.developerModeEnabled();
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

} // namespace

void tst_QuilSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // As main sets them; the store's folder is fixed before the first QSettings is made.
    QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
    QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void tst_QuilSettings::init()
{
    QFile::remove(storePath());
}

void tst_QuilSettings::writeStore(const QByteArray& ini) const
{
    QVERIFY(QDir().mkpath(QFileInfo(storePath()).path()));
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(ini), qint64(ini.size()));
}

void tst_QuilSettings::emptyStoreGivesDefaults()
{
    QuilSettings settings;
    verifyDefaults(settings);
}

void tst_QuilSettings::storedValuesOfAnotherTypeConvertAsVariants_data()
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
}

void tst_QuilSettings::storedValuesOfAnotherTypeConvertAsVariants()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    writeStore(ini);
    QuilSettings settings;
    QCOMPARE(heldValue(settings, key), expected);
}

void tst_QuilSettings::savedValuesLoadBack()
{
    {
        QuilSettings settings;
        setNonDefaults(settings);
        settings.save();
    }
    QVERIFY(QFile::exists(storePath()));

    QuilSettings loaded;
    verifyNonDefaults(loaded);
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

    settings.save();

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

QTEST_GUILESS_MAIN(tst_QuilSettings)
#include "tst_quilsettings.moc"

void tst_QuilSettings::undecodableValuesGiveDefaultsAndAreWrittenAfresh_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // A list that claims 2^31 - 1 items: Qt's decoder throws.
    const QByteArray huge("@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)");
    QTest::newRow("huge list for the window size")
        << QByteArray("[WindowSettings]\nWindowSize=") + huge + "\n"
        << "WindowSettings/WindowSize" << QVariant(QSize(640, 480));
    QTest::newRow("huge list beside the window position")
        << QByteArray("[WindowSettings]\nWindowPosition=@Point(10 20)\nWindowSize=") + huge + "\n"
        << "WindowSettings/WindowPosition" << QVariant(QPoint(200, 200));
    // A key nobody reads: the values around it load, the store is still rewritten.
    QTest::newRow("huge list in another group")
        << QByteArray("[LogSettings]\nLogLevel=4\n\n[Other]\nKey=") + huge + "\n"
        << "LogSettings/LogLevel" << QVariant(4);
    // A type the decoder does not know: no value at all.
    QTest::newRow("unknown type for the log mode")
        << QByteArray("[LogSettings]\nLogMode=@Variant(\\0\\0\\x7f\\xff)\n")
        << "LogSettings/LogMode" << QVariant(3);
}

void tst_QuilSettings::undecodableValuesGiveDefaultsAndAreWrittenAfresh()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    writeStore(ini);
    {
        QuilSettings settings;
        QCOMPARE(heldValue(settings, key), expected);
        QVERIFY(!settings.loadWarnings().isEmpty());
        for (const QString& warning : settings.loadWarnings())
            QVERIFY2(warning.contains(QLatin1String("default used"))
                    || warning.contains(QLatin1String("written afresh")),
                qPrintable(warning));
        settings.setLogMode(1);
        settings.save();
    }
    QuilSettings reloaded;
    QCOMPARE(reloaded.loadWarnings(), QStringList());
    QCOMPARE(heldValue(reloaded, key),
        key == QLatin1String("LogSettings/LogMode") ? QVariant(1) : expected);
    QCOMPARE(reloaded.logMode(), 1);
}
