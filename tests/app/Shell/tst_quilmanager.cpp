// The application manager's start and quit run once per process (its end deletes the logger),
// so each start runs in a child process of this test: the child starts the manager with the
// stored settings of its scenario, quits, and writes what it saw into a JSON report.
#include "QLoggerManager.h"
#include "QuilConstants.h"
#include "QuilManager.h"
#include "QuilSettings.h"
#include "RVSpeakerDB.h"
#include "ZrqManager.h"
#include "ZrqModel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml>
#include <QtTest>

#include <csignal>
#include <limits>
#include <memory>
#include <sys/resource.h>

// Tests the application manager in two ways: its static rules against tables of values, and whole
// runs in child processes. The same executable plays both parts: main() hands over to
// runScenario() when the scenario variable is set and otherwise runs the tests, whose runChild()
// starts the executable again with that variable. The child writes a settings file, starts the
// manager, quits it and saves a JSON report, which the parent reads back from a temporary home and
// compares. Environment variables, report keys and captured standard error join the two sides, so
// a key renamed in the child must be renamed where the tests read it.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// Its presence alone makes main() act as the child; its value picks the settings of
// storeScenario() and the special steps of runScenario(). A name without a branch of its own, such
// as "firstStart", is no error: it leaves the defaults with the version check off.
const char kScenarioVariable[] = "QUIL_SHELL_SCENARIO";
// Path of the file the child writes its JSON to. runChild() puts it inside the child's temporary
// home, so it goes away with that folder once it has been read.
const char kReportVariable[] = "QUIL_SHELL_REPORT";
// Covers a child's whole run, from start to exit, not a single step of it.
const int kChildTimeoutMs = 120000;
// The sanitized program's start to polling, on a machine whose cores are all busy.
const int kPollingTimeoutMs = 120000;
// Frame margins a window system may add when it keeps a window on the screen.
const int kFrameSlack = 8;

// The settings and data folders are built from these names, and the tests spell the results out,
// as in "config/ORVI/ORVI Quil.conf". Must run before the first QuilSettings is made, or the
// child's settings would not lie where the parent expects them.
void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvi.example"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.11"));
    QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
}

// Flattens settings to numbers and booleans under fixed keys. The child uses it for three moments:
// the manager's settings in memory, the store right after the start, and the store after the
// manager's end. With the same keys in all three, a test can hold one moment against another.
QJsonObject settingsJson(const QuilSettings& settings)
{
    return QJsonObject {{"x", settings.windowPosition().x()}, {"y", settings.windowPosition().y()},
        {"width", settings.windowSize().width()}, {"height", settings.windowSize().height()},
        {"logLevel", settings.logLevel()}, {"logMode", settings.logMode()},
        {"developerMode", settings.developerModeEnabled()}, {"firstUse", settings.isFirstUse()},
        {"versionCheck", settings.versionCheckEnabled()}};
}

// What the views get, as the child sees it.
QJsonObject contextJson(QuilManager& manager)
{
    // Objects are compared here, inside the child, because a pointer means nothing in the parent's
    // process: the report carries just whether the views got the manager's own object.
    QQmlContext* context = manager.view()->rootContext();
    ZrqManager* device = manager.zrqManager();
    auto object = [&](const char* name) {
        return context->contextProperty(QLatin1String(name)).value<QObject*>();
    };
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Worked out again from the same screen, so that the published devicePixelRatio is held
    // against the rule of scaleFor() whatever density the child's platform reports.
    const QuilManager::Scale scale
        = QuilManager::scaleFor(screen->physicalDotsPerInch(), screen->devicePixelRatio());
    // protocolTesterIsNull asks for two things: that the property is set, by isValid(), and that
    // it holds no object. A name that nobody set would give a null object too, so the second
    // condition alone would not notice a property left out.
    return QJsonObject {
        {"zrq", object("zrq") == device->model()},
        {"speakerDb", object("speakerDb") == static_cast<QObject*>(device->speakerDb())},
        {"securityTool", object("securityTool") != nullptr},
        {"protocolTesterIsNull",
            context->contextProperty(QStringLiteral("protocolTester")).isValid()
                && object("protocolTester") == nullptr},
        {"firmwareUpdater", object("firmwareUpdater") != nullptr},
        {"firmwareDb", object("firmwareDb") == static_cast<QObject*>(device->firmwareDb())},
        {"applicationFont", context->contextProperty(QStringLiteral("applicationFont")).toString()},
        {"isFirstUse", context->contextProperty(QStringLiteral("isFirstUse")).toBool()},
        {"applicationDirPath",
            context->contextProperty(QStringLiteral("applicationDirPath")).toString()
                == QCoreApplication::applicationDirPath()},
        {"devicePixelRatio",
            context->contextProperty(QStringLiteral("devicePixelRatio")).toDouble() == scale.ratio},
    };
}

// Evaluates a QML snippet in the view's engine: the value of its "value" property, or the
// errors.
QString qmlValue(QQmlEngine* engine, const QByteArray& source)
{
    // The snippet is in memory and there is no URL to load, so create() follows at once without
    // waiting on the component's status.
    QQmlComponent component(engine);
    component.setData(source, QUrl());
    std::unique_ptr<QObject> object(component.create());
    // A null object is a result here, not a failure of the helper: the error texts come back in
    // place of the value. A caller can tell the two apart by the text alone, which
    // registrationsJson() uses for a type that must refuse to be created.
    if (!object) {
        QStringList errors;
        for (const QQmlError& error : component.errors())
            errors << error.description();
        return errors.join(QLatin1Char('|'));
    }
    // The value passes through a variant, so an int 3 comes back as "3", and an object without a
    // "value" property gives an empty string.
    return object->property("value").toString();
}

// Probes two kinds of registration in two ways: metatypes by name, where QMetaType::type() gives
// UnknownType for a name nobody registered, and QML types by making an object of them in the
// view's engine.
QJsonObject registrationsJson(QQmlEngine* engine)
{
    QJsonObject found;
    for (const char* name :
        {"ZrqMessageGeneric", "ZrqFirmwareWorker::enState", "ZrqFirmwareWorker::enErrCode"})
        found.insert(QLatin1String(name), QMetaType::type(name) != QMetaType::UnknownType);
    // The type under test is made as the value of "item", so "created" comes back only if that
    // worked. For an unregistered name the snippet does not compile, and the report holds the
    // error text, which then shows in the parent's failed comparison.
    for (const char* name : {"ZrqPreProcItem", "ZrqOutputItem", "RVEQBandListModel", "RVEQBand",
             "RVEq", "QSortFilterProxyModel", "ZrqProtocolTester"}) {
        found.insert(QLatin1String(name),
            qmlValue(engine,
                QByteArrayLiteral("import QtQml 2.0\nimport com.orvi.qmlcomponents 1.0\n"
                                  "QtObject { property QtObject item: ")
                    + name + " {}\n property string value: item ? \"created\" : \"\" }"));
    }
    // Reads an enumerator through the QML module, which shows that the module and its enum are
    // registered; the parent compares with the string "3".
    found.insert(QStringLiteral("RVQuilConstantsEnum"),
        qmlValue(engine,
            "import QtQml 2.0\nimport RVQuil.constants 1.0\n"
            "QtObject { property int value: RVQuilConstants.RVQuilConstant_UserGuide_En }"));
    // Here the error is the wanted result: the type lends its enums to QML but must not be
    // creatable, and the parent looks for the refusal's text.
    found.insert(QStringLiteral("RVQuilConstantsCreate"),
        qmlValue(engine, "import RVQuil.constants 1.0\nRVQuilConstants {}"));
    return found;
}

// Writes the settings file that the manager will find, by the QuilSettings class itself. It needs
// setIdentity() done, for the path, and a QGuiApplication alive, because some scenarios are built
// from the size of the child's own screen.
void storeScenario(const QString& scenario)
{
    const QSize available = QGuiApplication::primaryScreen()->availableVirtualSize();
    QuilSettings settings;
    // No test reaches the update server.
    settings.setVersionCheckEnabled(false);
    // Both values lie out of range: the parent expects the manager's settings to show 9 as 5 and
    // -4 as 0. First use is set false so that the same run also covers the isFirstUse context
    // property being false.
    if (scenario == QLatin1String("levelNine")) {
        settings.setLogLevel(9);
        settings.setLogMode(-4);
        settings.setIsFirstUse(false);
    } else if (scenario == QLatin1String("developerMode") || scenario == QLatin1String("smoke")) {
        settings.setDeveloperModeEnabled(true);
    } else if (scenario == QLatin1String("sizeOfScreen")) {
        // The largest size that still counts as fitting, since geometryFits() is expected to
        // accept a size equal to the screen's.
        settings.setWindowSize(available);
        settings.setWindowPosition(QPoint(0, 0));
    } else if (scenario == QLatin1String("widerThanScreen")) {
        // One pixel too wide with the height still fitting: the smallest step from a restored size
        // to a rejected one.
        settings.setWindowSize(QSize(available.width() + 1, available.height()));
        settings.setWindowPosition(QPoint(10, 10));
    } else if (scenario == QLatin1String("negativePosition")) {
        // Differs from slightlyNegativePosition in y alone. On a screen that starts at row 0, y =
        // -20 leaves 10 of the window's top 30 rows visible, fewer than the 20 needed, so the
        // window is moved; y = -10 leaves exactly 20, so it stays.
        settings.setWindowPosition(QPoint(-50, -20));
    } else if (scenario == QLatin1String("slightlyNegativePosition")) {
        settings.setWindowPosition(QPoint(-50, -10));
    } else if (scenario == QLatin1String("cornerOfScreen")) {
        // 4 x 8 pixels of the window on the screen.
        settings.setWindowPosition(QPoint(available.width() - 4, available.height() - 8));
    } else if (scenario == QLatin1String("negativeSize")) {
        // A negative size is not raised to the minimum like a small one: the placement table
        // expects 640 x 480 for it, while the 100 x 80 of the next scenario grows just to the
        // minimum size.
        settings.setWindowSize(QSize(-300, -200));
        settings.setWindowPosition(QPoint(10, 10));
    } else if (scenario == QLatin1String("belowMinimumSize")) {
        settings.setWindowSize(QSize(100, 80));
        settings.setWindowPosition(QPoint(10, 10));
    } else if (scenario == QLatin1String("offScreen")) {
        settings.setWindowPosition(QPoint(-5000, -5000));
    }
    // A first start stores nothing but the version check; first use keeps its default, true.
    settings.save();
}

// The child's whole life, in an order that matters: identity, stored settings, the obstacle to
// saving if the scenario has one, the manager, and the report once the manager is gone. The exit
// code tells where it broke off: 2 when the report cannot be opened, 3 when the logger does not
// flush, 4 when the settings file cannot be filled. runChild() takes a code other than 0 as no
// report.
int runScenario(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    setIdentity();
    const QString scenario = qEnvironmentVariable(kScenarioVariable);
    storeScenario(scenario);
    // This run exists for the settings file alone. A manager started here would store developer
    // mode as off when it ends, while the program started next on the same home needs it on. No
    // report is written, so the parent checks the exit code instead.
    if (scenario == QLatin1String("smoke"))
        return 0;

    QJsonObject report;
    const QSize available = QGuiApplication::primaryScreen()->availableVirtualSize();
    report.insert("available", QJsonArray {available.width(), available.height()});
    // The parent's screen may differ from the child's, so both measures go into the report:
    // "available" is the size that stored sizes are held against, "area" the rectangle in which
    // the window is placed. placeWindow() takes the two separately.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    report.insert("area", QJsonArray {area.x(), area.y(), area.width(), area.height()});
    const QString logName = QuilManager::logFileName(
        QCoreApplication::applicationName(), QuilConstants::kVersion, QDate::currentDate());
    report.insert("logName", logName);

    if (scenario == QLatin1String("saveTooLarge")) {
        // Another program's lines take the settings file to 100 bytes under the largest size
        // read: with the program's values the saves would pass it.
        QFile store(QuilSettings::storePath());
        if (!store.open(QIODevice::WriteOnly))
            return 4;
        // Opening with WriteOnly drops what storeScenario() wrote, so the version check has to be
        // switched off again in this text; otherwise the child would run on that setting's
        // default.
        QByteArray text = "[FirstUse]\nIsFirstUse=true\n\n[OnlineAppVersion]\n"
                          "VersionCheckEnabled=false\n\n[OtherTool]\n";
        const QByteArray line = "entry=a value of another program\n";
        const qint64 size = QuilConstants::kSettingsFileMaxBytes - 100;
        text.reserve(int(size));
        // Whole lines are added while they fit, then a last line of x fills the rest. Its length
        // leaves one byte for the newline: with 12 bytes still free, 11 x and the newline bring
        // the text to exactly the wanted size.
        while (text.size() + line.size() <= size)
            text += line;
        text += QByteArray(int(size - text.size() - 1), 'x') + '\n';
        store.write(text);
    }

    // The saves fail: files may grow to a few bytes only (a full disk). Only the soft limit, which
    // the report's writing raises again.
    const bool savesFail = scenario.startsWith(QLatin1String("saveFails"));
    // Read for all scenarios that get this far, as the limit is set back from it unconditionally
    // before the report is written. Until then a lowered limit holds for the whole process, so it
    // bounds the log file as well as the settings.
    rlimit unlimited = {};
    ::getrlimit(RLIMIT_FSIZE, &unlimited);
    if (savesFail) {
        // Writing past the limit raises SIGXFSZ, whose default action ends the process. Ignored,
        // the signal leaves the write to fail with EFBIG, the "File too large" that the parent
        // looks for on standard error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = unlimited;
        limited.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }

    auto* manager = new QuilManager;
    QObject::connect(manager, &QuilManager::appQuit, &application, &QCoreApplication::quit);
    // The spies are set up before initialize(), because the start's report reads the count of
    // appFinishLaunching before the event loop has run: a spy made later would miss an emission
    // from within initialize().
    QSignalSpy launched(manager, &QuilManager::appFinishLaunching);
    QSignalSpy terminating(manager, &QuilManager::appIsAboutToTerminate);
    manager->initialize();
    if (scenario == QLatin1String("saveFailsOtherwiseAtClose")
        || scenario == QLatin1String("saveFailsOtherwiseOnConsole")) {
        // The close's save fails another way: a folder in the settings file's place.
        const QString path = QuilSettings::storePath();
        // Done after initialize(), so that the start's save fails on the size limit and the
        // close's on the folder: two different causes in one run. The file has to go first, since
        // mkpath() cannot make a folder where a file stands.
        QFile::remove(path);
        QDir().mkpath(path);
    }
    if (scenario == QLatin1String("saveFailsOtherwiseOnConsole")) {
        // The settings view's log switch, off and on again: the log goes to the console as well.
        // A user switches it once the start's lines are written.
        if (!QLogger::QLoggerManager::getInstance()->flush())
            return 3;
        ZrqModel* model = manager->zrqManager()->model();
        model->setLogEnabled(false);
        model->setLogEnabled(true);
    }

    QQuickView* view = manager->view();
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    QQuickItem* root = view->rootObject();
    // Taken before the event loop runs, so it shows what initialize() leaves behind by itself. A
    // root item that failed to load is reported as false instead of being followed through a null
    // pointer.
    report.insert("start",
        QJsonObject {{"launched", launched.count()}, {"title", view->title()},
            {"visible", view->isVisible()}, {"x", view->x()}, {"y", view->y()},
            {"width", view->width()}, {"height", view->height()},
            {"minimumWidth", view->minimumWidth()}, {"minimumHeight", view->minimumHeight()},
            {"rootLoaded", view->status() == QQuickView::Ready && root != nullptr},
            {"rootHasFocus", root && root->hasFocus()}, {"resizeMode", int(view->resizeMode())},
            {"settings", settingsJson(*manager->settings())},
            {"loggerLevel", int(logger->defaultLevel())},
            {"loggerMode", int(logger->defaultMode())},
            {"modelDeveloperMode", manager->zrqManager()->model()->devModeEnabled()},
            {"context", contextJson(*manager)}, {"types", registrationsJson(view->engine())}});
    {
        // A new QuilSettings reads the file, while the "settings" entry above shows the object in
        // memory. The two moments differ on a first start: the views are still told isFirstUse is
        // true, yet the store already holds false.
        QuilSettings stored;
        report.insert("storedAtStart", settingsJson(stored));
    }
    // Kept now, because the close saves again and its own failure is reported after exec().
    // refusalOfOneCauseIsSaidOnceWhateverItsSize() compares the byte counts named in the two
    // texts.
    report.insert("startSaveFailure", manager->settings()->saveFailure());

    // All three ways of quitting are put on a zero timer so that they happen inside exec(); called
    // directly, they would come before the loop is running. With the view as the timer's context,
    // the call is dropped if the view goes first.
    if (qEnvironmentVariable("QUIL_SHELL_QUIT") == QLatin1String("qml")) {
        QTimer::singleShot(0, view, [view] {
            qmlValue(
                view->engine(), "import QtQml 2.0\nQtObject { Component.onCompleted: Qt.quit() }");
        });
    } else if (scenario == QLatin1String("saveTooLarge")) {
        // Moved: the close's save holds a position one byte longer than the start's.
        QTimer::singleShot(0, view, [view] {
            // The x coordinate grows from three digits to four while y keeps three: that is the
            // one byte by which the two refused sizes must differ.
            view->setPosition(1000, 200);
            view->close();
        });
    } else {
        QTimer::singleShot(0, view, [view] { view->close(); });
    }
    const int result = application.exec();
    // The manager outlives the event loop, so the outcome of its last save can still be asked for.
    // The view does not: the parent expects manager->view() to be null here, so the local pointers
    // to the view and its root item must not be used from this point on.
    report.insert("closeSaveFailure", manager->settings()->saveFailure());
    report.insert("exec", result);
    report.insert("aboutToTerminate", terminating.count());
    report.insert("viewDeleted", manager->view() == nullptr);
    // Ends the logger too, so the log read below is complete down to its closing line. A lowered
    // file limit is still in force during this step and is lifted right after it, in time for the
    // report.
    delete manager;

    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    QuilSettings stored;
    report.insert("storedAtExit", settingsJson(stored));
    QFile log(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                  .filePath(QStringLiteral("logs/") + logName));
    // A log that cannot be opened does not stop the child: this entry tells the parent, and the
    // "log" text is then empty.
    report.insert("logOpened", log.open(QIODevice::ReadOnly));
    report.insert("log", QString::fromUtf8(log.readAll()));

    QFile out(qEnvironmentVariable(kReportVariable));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(QJsonDocument(report).toJson());
    return 0;
}

// The shown window lies whole within the child's screen, at least at its minimum size.
void verifyWholeOnTheScreen(const QJsonObject& report)
{
    // A failed QVERIFY2 returns from this helper alone: the calling test is marked as failed but
    // goes on with its next statement.
    const QJsonObject start = report["start"].toObject();
    const QJsonArray area = report["area"].toArray();
    // The window system may push the frame onto the screen by its margins.
    const QRect screen = QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())
                             .adjusted(-kFrameSlack, -kFrameSlack, kFrameSlack, kFrameSlack);
    const QRect shown(
        start["x"].toInt(), start["y"].toInt(), start["width"].toInt(), start["height"].toInt());
    // The area was widened by the slack on all four sides. On an area of 800 x 600 at the origin,
    // the window may thus cover columns -8 to 807 and rows -8 to 607.
    QVERIFY2(screen.contains(shown),
        qPrintable(QStringLiteral("shown %1,%2 %3x%4")
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));
    // Checked apart from the containment, which a window shrunk to a few pixels would pass with
    // ease.
    QVERIFY(shown.width() >= start["minimumWidth"].toInt());
    QVERIFY(shown.height() >= start["minimumHeight"].toInt());
}

} // namespace

// Tests of the pure rules call static functions in this process and make no manager; those that
// need a running manager get one through runChild(), in a process and home of its own, so settings
// and logger do not carry over from one test to the next. A slot ending in _data fills the table
// for the slot of the same name without the ending, which then runs once per row.
class tst_QuilManager : public QObject
{
    Q_OBJECT

private slots:
    void scaleFollowsTheScreen_data();
    void scaleFollowsTheScreen();
    void storedGeometryIsRestoredOnlyWithinTheScreen_data();
    void storedGeometryIsRestoredOnlyWithinTheScreen();
    void logFileNameCarriesTheStartDate();
    void logFilesOfTheProgramAreKnownByName_data();
    void logFilesOfTheProgramAreKnownByName();
    void softwareRasterisersAreTold_data();
    void softwareRasterisersAreTold();

    void startAndQuitPublishLogAndStore();
    void storedLevelIsClampedThenReplacedAtExit();
    void developerModeRaisesTheLoggerAndIsStoredOff();
    void storedGeometryAtStartAndExit_data();
    void storedGeometryAtStartAndExit();
    void windowOpensWholeAndReachable_data();
    void windowOpensWholeAndReachable();
    void adjustedGeometryOpensWholeOnTheScreen_data();
    void adjustedGeometryOpensWholeOnTheScreen();
    void failedSaveIsSaidOnStandardErrorOnce_data();
    void failedSaveIsSaidOnStandardErrorOnce();
    void refusalOfOneCauseIsSaidOnceWhateverItsSize();

    void programReachesPollingOnTheSimulatedDevice_data();
    void programReachesPollingOnTheSimulatedDevice();

private:
    // Runs the scenario in a child with its own HOME and XDG folders; its report. With
    // standardError, the child's standard error goes there instead of the test's.
    QJsonObject runChild(const QString& scenario, const QString& quit = QStringLiteral("close"),
        QString* standardError = nullptr);
    // Uses the folder's path alone, so the caller must keep the folder alive as long as a process
    // runs with this environment: QTemporaryDir removes the folder when it ends.
    QProcessEnvironment childEnvironment(const QTemporaryDir& home) const;
};

// The expected figures follow one rule: the density, taken as at least 160, is divided by 200. The
// minimum size is 640 x 480 times that quotient; the ratio is the quotient times the pixel ratio.
void tst_QuilManager::scaleFollowsTheScreen_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("pixelRatio");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("minimumSize");

    // 96 counts as 160, and 160 / 200 = 0.8; 640 x 480 times 0.8 is 512 x 384.
    QTest::newRow("96 dpi is raised to 160") << 96.0 << 1.0 << 0.8 << QSize(512, 384);
    QTest::newRow("160 dpi") << 160.0 << 1.0 << 0.8 << QSize(512, 384);
    QTest::newRow("200 dpi") << 200.0 << 1.0 << 1.0 << QSize(640, 480);
    // The pixel ratio enters the ratio but not the minimum size: 240 / 200 = 1.2, doubled to 2.4
    // for the ratio, while 640 x 480 times 1.2 is 768 x 576.
    QTest::newRow("240 dpi, ratio 2") << 240.0 << 2.0 << 2.4 << QSize(768, 576);
    // A screen that reports no density must not lead to a ratio of 0 and an empty minimum size;
    // the floor of 160 covers this case as well.
    QTest::newRow("zero dpi") << 0.0 << 1.0 << 0.8 << QSize(512, 384);
    // 201 / 200 = 1.005, so the minimum would be 643.2 x 482.4; the fractions are dropped.
    QTest::newRow("truncated toward zero") << 201.0 << 1.0 << 1.005 << QSize(643, 482);
}

void tst_QuilManager::scaleFollowsTheScreen()
{
    QFETCH(double, dpi);
    QFETCH(double, pixelRatio);
    QFETCH(double, ratio);
    QFETCH(QSize, minimumSize);

    const QuilManager::Scale scale = QuilManager::scaleFor(dpi, pixelRatio);
    // Compared with a relative tolerance, because values such as 1.005 have no exact binary form.
    // This works as long as no row expects 0, for which qFuzzyCompare() is of no use.
    QVERIFY2(qFuzzyCompare(scale.ratio, ratio), qPrintable(QString::number(scale.ratio)));
    QCOMPARE(scale.minimumSize, minimumSize);
}

void tst_QuilManager::storedGeometryIsRestoredOnlyWithinTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("fits");

    const QSize screen(1920, 1040);
    QTest::newRow("default") << QSize(640, 480) << QPoint(200, 200) << true;
    QTest::newRow("equal size") << screen << QPoint(0, 0) << true;
    QTest::newRow("one pixel wider") << QSize(1921, 1040) << QPoint(0, 0) << false;
    QTest::newRow("one pixel taller") << QSize(1920, 1041) << QPoint(0, 0) << false;
    // On a screen 1920 wide the last column is 1919, yet x = 1920 still passes: the bound itself
    // is allowed, and refusal begins at 1921.
    QTest::newRow("x at the right edge") << QSize(640, 480) << QPoint(1920, 0) << true;
    QTest::newRow("x past the right edge") << QSize(640, 480) << QPoint(1921, 0) << false;
    QTest::newRow("y past the bottom edge") << QSize(640, 480) << QPoint(0, 1041) << false;
    // Passes this rule, though placeWindow() moves a window of this size from this very position,
    // because too little of its top rows is on the screen. Fitting and being reachable are two
    // separate questions.
    QTest::newRow("negative position") << QSize(640, 480) << QPoint(-50, -20) << true;
    // Only the upper bounds count: a window reaching past the right edge is restored.
    QTest::newRow("reaches past the edge") << QSize(640, 480) << QPoint(1800, 900) << true;
}

void tst_QuilManager::storedGeometryIsRestoredOnlyWithinTheScreen()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QFETCH(bool, fits);

    // The screen size is written out again and must stay equal to the one in the data function,
    // whose rows sit one pixel to either side of its limits.
    QCOMPARE(QuilManager::geometryFits(QSize(1920, 1040), size, position), fits);
}

void tst_QuilManager::softwareRasterisersAreTold_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");

    // The word LLVM must not decide by itself: it stands in this text and in the radeonsi one
    // below, with opposite answers expected.
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("swrast, by its renderer text") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("swrast") << QByteArray("Mesa swrast") << true;
    // A graphics chip whose driver is built with LLVM too.
    QTest::newRow("radeonsi") << QByteArray(
        "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)")
                              << false;
    QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
}

void tst_QuilManager::softwareRasterisersAreTold()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(QuilManager::isSoftwareRasteriser(renderer), software);
}

void tst_QuilManager::logFileNameCarriesTheStartDate()
{
    // Name and version are lowered, blanks and dots become hyphens, underscores join the parts,
    // and the date is written year first.
    QCOMPARE(QuilManager::logFileName(
                 QStringLiteral("ORVI Quil"), QStringLiteral("2.11"), QDate(2024, 3, 5)),
        QStringLiteral("orvi-quil_2-11_2024-03-05.log"));
    // Blanks are replaced one for one, so two of them give two hyphens, and the letters inside the
    // version are lowered like those of the name.
    QCOMPARE(QuilManager::logFileName(
                 QStringLiteral("A  B"), QStringLiteral("1.2.BETA"), QDate(2023, 12, 31)),
        QStringLiteral("a--b_1-2-beta_2023-12-31.log"));
}

void tst_QuilManager::logFilesOfTheProgramAreKnownByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");

    QTest::newRow("a day's log") << "orvi-quil_2-11_2024-03-05.log" << true;
    // The pattern is made from the application's name alone, so logs of other versions count as
    // the program's own.
    QTest::newRow("of another version") << "orvi-quil_2-10-beta_2019-12-31.log" << true;
    QTest::newRow("moved aside when full") << "orvi-quil_2-11_2024-03-05(12).log" << true;
    QTest::newRow("the user's") << "thesis.docx" << false;
    QTest::newRow("another program's log") << "other_2-11_2024-03-05.log" << false;
    // Near misses for both ends of the match: text after ".log" or before the name must refuse it,
    // as must a missing date or a slash in the middle. A pattern that merely searched for the name
    // would accept some of them.
    QTest::newRow("longer name") << "orvi-quil_2-11_2024-03-05.log.bak" << false;
    QTest::newRow("prefixed") << "my-orvi-quil_2-11_2024-03-05.log" << false;
    QTest::newRow("no date") << "orvi-quil_2-11_notes.log" << false;
    QTest::newRow("in a folder") << "orvi-quil_x/y_2024-03-05.log" << false;
}

// Only files of these names are removed from the log folder when they are old.
void tst_QuilManager::logFilesOfTheProgramAreKnownByName()
{
    QFETCH(QString, name);
    QFETCH(bool, own);

    const QRegularExpressionMatch match
        = QuilManager::logFileNamePattern(QStringLiteral("ORVI Quil")).match(name);
    QCOMPARE(match.hasMatch(), own);
    // Ties the two helpers together: a name made by logFileName() with the program's own version
    // must match the pattern. Changing the form of the name without the pattern fails here.
    QVERIFY(QuilManager::logFileNamePattern(QStringLiteral("ORVI Quil"))
                .match(QuilManager::logFileName(
                    QStringLiteral("ORVI Quil"), QuilConstants::kVersion, QDate::currentDate()))
                .hasMatch());
}

// Starts from the parent's own environment, so that search paths and the like carry over, then
// moves the home and XDG folders into the temporary one. This keeps the child's settings, logs and
// cache apart from those of whoever runs the tests.
QProcessEnvironment tst_QuilManager::childEnvironment(const QTemporaryDir& home) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // A value exported in the shell that runs the tests would otherwise reach the child. The test
    // on the simulated device sets its own value after this call.
    environment.remove(QStringLiteral("ZRQ_SIM_PROFILE"));
    return environment;
}

// A new temporary home for each call makes a first start a real one. A folder that cannot be made,
// a timeout, a crash, a nonzero exit code or an unreadable report all give an empty object.
// Callers check for that before reading keys, since a missing key reads as 0 or false and could
// pass a comparison by accident.
QJsonObject tst_QuilManager::runChild(
    const QString& scenario, const QString& quit, QString* standardError)
{
    QTemporaryDir home;
    if (!home.isValid())
        return {};
    QProcessEnvironment environment = childEnvironment(home);
    environment.insert(QLatin1String(kScenarioVariable), scenario);
    environment.insert(
        QLatin1String(kReportVariable), home.filePath(QStringLiteral("report.json")));
    environment.insert(QStringLiteral("QUIL_SHELL_QUIT"), quit);

    QProcess child;
    child.setProcessEnvironment(environment);
    // With a string to fill, standard output alone is forwarded and standard error stays in the
    // pipe to be read below; without one, both go straight to the test's output.
    child.setProcessChannelMode(
        standardError ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    // No arguments are passed on: the scenario travels in the environment, and the options given
    // to the test program do not reach the child.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    // The home's path changes from run to run, so it is replaced by $HOME to let tests compare
    // with a fixed path. The text is printed before that, so the test's output shows the real one.
    if (standardError) {
        *standardError = QString::fromUtf8(child.readAllStandardError());
        // Kept in the test's output, for the failures below.
        std::fprintf(stderr, "%s", qUtf8Printable(*standardError));
        *standardError = QDir::fromNativeSeparators(*standardError)
                             .replace(home.path(), QStringLiteral("$HOME"));
    }
    // waitForFinished() also fails for a child that did not start. After a timeout the child is
    // still running: returning destroys the QProcess, which kills it, and then the home, which was
    // declared earlier and so goes later.
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("child %s: exit status %d, code %d", qPrintable(scenario), child.exitStatus(),
            child.exitCode());
        return {};
    }
    QFile report(home.filePath(QStringLiteral("report.json")));
    if (!report.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document and so an empty object, the same answer as
    // for a failed child.
    return QJsonDocument::fromJson(report.readAll()).object();
}

void tst_QuilManager::startAndQuitPublishLogAndStore()
{
    // A first start, ended from QML.
    const QJsonObject report = runChild(QStringLiteral("firstStart"), QStringLiteral("qml"));
    QVERIFY(!report.isEmpty());
    const QJsonObject start = report["start"].toObject();

    QCOMPARE(start["launched"].toInt(), 1);
    QCOMPARE(start["title"].toString(), QStringLiteral("ORVI Quil 2.11"));
    QVERIFY(start["visible"].toBool());
    QCOMPARE(start["resizeMode"].toInt(), int(QQuickView::SizeRootObjectToView));
    // At (200, 200) where the screen holds the whole window there, else moved onto it.
    const QJsonArray area = report["area"].toArray();
    // The default place is (200, 200), pulled back as far as the window's far edges need. On an
    // area 800 wide that starts at 0, x becomes min(200, 0 + 800 - 640) = 160.
    const QRect firstPlace(std::min(200, area[0].toInt() + area[2].toInt() - 640),
        std::min(200, area[1].toInt() + area[3].toInt() - 480), 640, 480);
    QCOMPARE(QRect(start["x"].toInt(), start["y"].toInt(), start["width"].toInt(),
                 start["height"].toInt()),
        firstPlace);

    const QJsonObject types = start["types"].toObject();
    for (const char* name :
        {"ZrqMessageGeneric", "ZrqFirmwareWorker::enState", "ZrqFirmwareWorker::enErrCode"})
        QVERIFY2(types[QLatin1String(name)].toBool(), name);
    for (const char* name : {"ZrqPreProcItem", "ZrqOutputItem", "RVEQBandListModel", "RVEQBand",
             "RVEq", "QSortFilterProxyModel", "ZrqProtocolTester"})
        QCOMPARE(types[QLatin1String(name)].toString(), QStringLiteral("created"));
    QCOMPARE(types["RVQuilConstantsEnum"].toString(), QStringLiteral("3"));
    QVERIFY2(types["RVQuilConstantsCreate"].toString().contains(
                 QStringLiteral("Access to enums and flags only")),
        qPrintable(types["RVQuilConstantsCreate"].toString()));

    const QJsonObject context = start["context"].toObject();
    for (const char* name : {"zrq", "speakerDb", "securityTool", "protocolTesterIsNull",
             "firmwareUpdater", "firmwareDb", "applicationDirPath", "devicePixelRatio"})
        QVERIFY2(context[QLatin1String(name)].toBool(), name);
    QCOMPARE(context["applicationFont"].toString(), QStringLiteral("Segoe UI"));
    QVERIFY(context["isFirstUse"].toBool());

    // First use is stored false at once.
    QVERIFY(!report["storedAtStart"].toObject()["firstUse"].toBool());
    QCOMPARE(start["loggerLevel"].toInt(), int(QLogger::Warning));
    QCOMPARE(start["loggerMode"].toInt(), int(QLogger::FileOnly));

    // Qt.quit() takes the path of closing the window.
    QCOMPARE(report["exec"].toInt(), 0);
    QCOMPARE(report["aboutToTerminate"].toInt(), 1);
    QVERIFY(report["viewDeleted"].toBool());
    const QJsonObject stored = report["storedAtExit"].toObject();
    QVERIFY(!stored["firstUse"].toBool());
    QCOMPARE(QRect(stored["x"].toInt(), stored["y"].toInt(), stored["width"].toInt(),
                 stored["height"].toInt()),
        firstPlace);
    // storeScenario() switched the check off; the saves at start and close must carry that value
    // along rather than put a default in its place.
    QVERIFY(!stored["versionCheck"].toBool());

    QVERIFY(report["logName"].toString().startsWith(QStringLiteral("orvi-quil_2-11_")));
    QVERIFY(report["logOpened"].toBool());
    const QStringList lines = report["log"].toString().split(QLatin1Char('\n'));
    const QString text = report["log"].toString();
    // An [Info] line is expected although the logger's default level was reported as Warning, so
    // the opening lines must reach the file regardless of that level.
    QVERIFY(text.contains(QStringLiteral("[Info]")));
    QVERIFY(text.contains(QStringLiteral("[QuilManager][initializeLogger]")));
    QVERIFY(text.contains(QStringLiteral("\n\n-------- ORVI Quil Openned --------")));
    QVERIFY(text.contains(QStringLiteral("[initializeLogger] ORVI Quil 2.11")));
    QVERIFY(text.contains(QStringLiteral(" | curr:")));
    QVERIFY(!text.contains(QStringLiteral("tst_quilmanager.cpp")));
    // Splitting leaves empty strings where the text ends in line breaks, so the last line with
    // content is searched for. That it is the closing line shows nothing was logged after it.
    QString last;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            last = line.trimmed();
    }
    QCOMPARE(last, QStringLiteral("---- Close Logger ----"));

    // The root view of the QML bundle.
    QVERIFY(start["rootLoaded"].toBool());
    QVERIFY(start["rootHasFocus"].toBool());
}

void tst_QuilManager::storedLevelIsClampedThenReplacedAtExit()
{
    const QJsonObject report = runChild(QStringLiteral("levelNine"));
    QVERIFY(!report.isEmpty());
    const QJsonObject start = report["start"].toObject();
    QCOMPARE(start["settings"].toObject()["logLevel"].toInt(), 5);
    QCOMPARE(start["settings"].toObject()["logMode"].toInt(), 0);
    // The stored values configure nothing.
    QCOMPARE(start["loggerLevel"].toInt(), int(QLogger::Warning));
    QVERIFY(!start["context"].toObject()["isFirstUse"].toBool());

    const QJsonObject stored = report["storedAtExit"].toObject();
    // The logger's own state is what gets stored at exit, so the 9 and the -4 are gone from the
    // file after a single run.
    QCOMPARE(stored["logLevel"].toInt(), int(QLogger::Warning));
    QCOMPARE(stored["logMode"].toInt(), int(QLogger::FileOnly));
}

void tst_QuilManager::developerModeRaisesTheLoggerAndIsStoredOff()
{
    const QJsonObject report = runChild(QStringLiteral("developerMode"));
    QVERIFY(!report.isEmpty());
    const QJsonObject start = report["start"].toObject();
    QCOMPARE(start["loggerLevel"].toInt(), int(QLogger::Debug));
    QVERIFY(start["modelDeveloperMode"].toBool());

    const QJsonObject stored = report["storedAtExit"].toObject();
    // Developer mode lasts for one run: it takes effect at the start and is stored as off at the
    // end. The level it raised is stored as it stands.
    QVERIFY(!stored["developerMode"].toBool());
    QCOMPARE(stored["logLevel"].toInt(), int(QLogger::Debug));
}

void tst_QuilManager::storedGeometryAtStartAndExit_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("restored");

    QTest::newRow("size of the screen") << "sizeOfScreen" << true;
    QTest::newRow("one pixel wider") << "widerThanScreen" << false;
    QTest::newRow("negative position") << "slightlyNegativePosition" << true;
}

void tst_QuilManager::storedGeometryAtStartAndExit()
{
    QFETCH(QString, scenario);
    QFETCH(bool, restored);

    const QJsonObject report = runChild(scenario);
    QVERIFY(!report.isEmpty());
    const QJsonObject start = report["start"].toObject();
    const QJsonObject storedBefore = start["settings"].toObject();
    // Taken from the manager's settings in memory at the start, which hold the geometry as it was
    // read, not the one the window was given.
    const QRect wanted(storedBefore["x"].toInt(), storedBefore["y"].toInt(),
        storedBefore["width"].toInt(), storedBefore["height"].toInt());
    const QRect shown(
        start["x"].toInt(), start["y"].toInt(), start["width"].toInt(), start["height"].toInt());
    // The window system may push the frame back onto the screen by its margins.
    const bool shownAsStored = shown.size() == wanted.size()
        && (shown.topLeft() - wanted.topLeft()).manhattanLength() <= kFrameSlack;
    // One check serves both kinds of row: the window must match the store when it is to be
    // restored, and must differ from it when it is not.
    QVERIFY2(shownAsStored == restored,
        qPrintable(QStringLiteral("shown %1,%2 %3x%4")
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));

    // Too large for the screen: opened as large as the screen allows.
    if (!restored)
        verifyWholeOnTheScreen(report);

    // At exit the window's own geometry is stored; a rejected one stays in the store as it was.
    const QJsonObject stored = report["storedAtExit"].toObject();
    const QRect atExit(stored["x"].toInt(), stored["y"].toInt(), stored["width"].toInt(),
        stored["height"].toInt());
    // A restored window may have been shifted by the frame margins, so its shown place is expected
    // in the store, not the earlier one. A rejected geometry is left in the file although the
    // window opened smaller.
    QCOMPARE(atExit, restored ? shown : wanted);
}

void tst_QuilManager::windowOpensWholeAndReachable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("opened");
    // Rejected is not the same as moved. A window far off the top left is moved but not rejected,
    // whereas a size or position beyond the upper bounds is rejected. The difference shows at
    // exit: a rejected geometry stays in the store, a merely adjusted one is replaced.
    QTest::addColumn<bool>("rejected");

    const QList<QRect> large {QRect(0, 0, 1920, 1040)};
    const QList<QRect> xga {QRect(0, 0, 1024, 768)};
    const QList<QRect> vga {QRect(0, 0, 640, 480)};
    // The second screen is 16 rows shorter than the first. The desktop around both is 3200 x 1040,
    // so a strip below the second screen lies on the desktop but on no screen.
    const QList<QRect> two {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    const QSize size(640, 480);
    const QRect atDefault(200, 200, 640, 480);
    // The ends of int, where adding a size to a position can leave the type's range. The rows that
    // use them hold placeWindow() to results that such values do not upset.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();

    QTest::newRow("default") << size << QPoint(200, 200) << large << atDefault << false;
    QTest::newRow("minimum size") << QSize(512, 384) << QPoint(0, 0) << large
                                  << QRect(0, 0, 512, 384) << false;
    // Grabbable: at least 100 x 20 pixels of the window's top 30 rows on a screen.
    QTest::newRow("4 x 8 pixels on the screen")
        << size << QPoint(1020, 760) << xga << atDefault << false;
    // Just 10 columns and 5 of the top 30 rows are on the screen, so the window goes to the
    // default place: min(200, 1024 - 1000) = 24 across, and 200 down, as 768 - 480 = 288 leaves
    // room for it.
    QTest::newRow("title bar above the screen")
        << QSize(1000, 480) << QPoint(-990, -25) << xga << QRect(24, 200, 1000, 480) << false;
    // Of the top 30 rows, 10 are above the screen and 20 on it, the least that is accepted; one
    // row higher, in the next row of the table, sends the window to the default place.
    QTest::newRow("title bar 20 rows on the screen")
        << size << QPoint(0, -10) << large << QRect(0, -10, 640, 480) << false;
    QTest::newRow("title bar 19 rows on the screen")
        << size << QPoint(0, -11) << large << atDefault << false;
    QTest::newRow("a little off the top left, title bar above")
        << size << QPoint(-50, -20) << large << atDefault << false;
    // 640 - 540 = 100 columns remain on the screen, again the least accepted; at x = -541 there
    // are 99 and the window is moved.
    QTest::newRow("100 columns on the screen")
        << size << QPoint(-540, 0) << large << QRect(-540, 0, 640, 480) << false;
    QTest::newRow("99 columns on the screen")
        << size << QPoint(-541, 0) << large << atDefault << false;
    QTest::newRow("far off the top left")
        << size << QPoint(-5000, -5000) << large << atDefault << false;
    QTest::newRow("below the bottom") << size << QPoint(0, 1040) << large << atDefault << false;
    QTest::newRow("reaches past the edge")
        << size << QPoint(1800, 900) << large << QRect(1800, 900, 640, 480) << false;
    // Sizes: between the minimum and the screen's available size.
    QTest::newRow("size of 100 000")
        << QSize(100000, 100000) << QPoint(200, 200) << xga << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("size of 2^31 - 1")
        << QSize(most, most) << QPoint(0, 0) << xga << QRect(0, 0, 1024, 768) << true;
    // The width is cut from 1025 to 1024, and the window then has to start at x = 0 to be whole.
    // The height was not at fault, so y keeps its 10.
    QTest::newRow("one pixel wider than the screen")
        << QSize(1025, 480) << QPoint(10, 10) << xga << QRect(0, 10, 1024, 480) << true;
    QTest::newRow("below the minimum size")
        << QSize(100, 80) << QPoint(10, 10) << large << QRect(10, 10, 512, 384) << false;
    QTest::newRow("negative size")
        << QSize(-300, -200) << QPoint(10, 10) << large << QRect(10, 10, 640, 480) << false;
    // A default QSize is -1 x -1 and is treated like other negative sizes: it becomes 640 x 480.
    QTest::newRow("invalid size") << QSize() << QPoint(10, 10) << large << QRect(10, 10, 640, 480)
                                  << false;
    QTest::newRow("extreme position") << size << QPoint(least, most) << large << atDefault << true;
    // The default place: whole on a screen that can hold the window.
    QTest::newRow("default place on a 640 x 480 screen")
        << size << QPoint(200, 200) << vga << QRect(0, 0, 640, 480) << false;
    // The position is refused and the default place is pulled back to fit: min(200, 640 - 600) =
    // 40 across and min(200, 480 - 400) = 80 down.
    QTest::newRow("refused on a 640 x 480 screen")
        << QSize(600, 400) << QPoint(-5000, 0) << vga << QRect(40, 80, 600, 400) << false;
    // The minimum size wins over the screen: 512 x 384 is kept on a screen of 400 x 300. The
    // window starts at the screen's corner, so what overhangs is on the right and at the bottom.
    QTest::newRow("screen smaller than the minimum")
        << size << QPoint(200, 200) << QList<QRect> {QRect(0, 0, 400, 300)} << QRect(0, 0, 512, 384)
        << true;
    // Several screens: the size fits the screen that holds the title bar.
    QTest::newRow("on the second screen")
        << size << QPoint(2500, 900) << two << QRect(2500, 900, 640, 480) << false;
    // Row 1030 is within the desktop's height of 1040 but below the second screen's 1024, so the
    // check must go by the single screens and not by the rectangle around them.
    QTest::newRow("below the second screen")
        << size << QPoint(2500, 1030) << two << atDefault << false;
    // The size is cut to the 1280 x 1024 of the screen holding the title bar, not to the larger
    // desktop, and a window that fills this screen must start at its corner, (1920, 0).
    QTest::newRow("larger than the second screen")
        << QSize(1400, 1100) << QPoint(2000, 100) << two << QRect(1920, 0, 1280, 1024) << true;
    // Without a screen the available size of 800 x 600 given by the test decides: 800 - 640 = 160
    // and 600 - 480 = 120.
    QTest::newRow("no screen") << size << QPoint(200, 200) << QList<QRect>()
                               << QRect(160, 120, 640, 480) << false;
}

void tst_QuilManager::windowOpensWholeAndReachable()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, opened);
    QFETCH(bool, rejected);

    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    // Uniting no screens would give an empty desktop, so the row without a screen gets a fixed
    // size to be placed in.
    const QSize available = screens.isEmpty() ? QSize(800, 600) : desktop.size();
    const QuilManager::WindowPlacement placement
        = QuilManager::placeWindow(size, position, QSize(512, 384), screens, available);
    QCOMPARE(placement.geometry, opened);
    QCOMPARE(placement.rejected, rejected);
    // The flag needs no column of its own: it must be true exactly when the opened geometry
    // differs from the stored one in place or size.
    QCOMPARE(placement.adjusted, opened.topLeft() != position || opened.size() != size);
}

void tst_QuilManager::adjustedGeometryOpensWholeOnTheScreen_data()
{
    QTest::addColumn<QString>("scenario");

    QTest::newRow("negative size") << "negativeSize";
    QTest::newRow("below the minimum size") << "belowMinimumSize";
    QTest::newRow("off the screen") << "offScreen";
    QTest::newRow("title bar above the screen") << "negativePosition";
    QTest::newRow("4 x 8 pixels on the screen") << "cornerOfScreen";
}

// The window opens where the rule puts it on the screen the child had, whole and at least at its
// minimum size; that geometry is stored at exit in place of the refused one.
void tst_QuilManager::adjustedGeometryOpensWholeOnTheScreen()
{
    QFETCH(QString, scenario);

    const QJsonObject report = runChild(scenario);
    QVERIFY(!report.isEmpty());
    const QJsonObject start = report["start"].toObject();
    QVERIFY(start["visible"].toBool());
    const QJsonObject storedBefore = start["settings"].toObject();
    const QJsonArray area = report["area"].toArray();
    const QJsonArray available = report["available"].toArray();
    // The child's screen is not known when the table is written, so the expected geometry is
    // worked out here from the reported one. The rule itself is pinned down with fixed numbers in
    // windowOpensWholeAndReachable().
    const QuilManager::WindowPlacement placement = QuilManager::placeWindow(
        QSize(storedBefore["width"].toInt(), storedBefore["height"].toInt()),
        QPoint(storedBefore["x"].toInt(), storedBefore["y"].toInt()),
        QSize(start["minimumWidth"].toInt(), start["minimumHeight"].toInt()),
        {QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())},
        QSize(available[0].toInt(), available[1].toInt()));
    QVERIFY(placement.adjusted);
    // A rejected geometry would stay in the store at exit, and the comparison at the end of this
    // test would not apply to it.
    QVERIFY(!placement.rejected);
    const QRect shown(
        start["x"].toInt(), start["y"].toInt(), start["width"].toInt(), start["height"].toInt());
    QCOMPARE(shown.size(), placement.geometry.size());
    // The size must match exactly, the place within the slack summed over both axes: a shift of 5
    // across and 3 down passes, 5 and 4 does not.
    QVERIFY2((shown.topLeft() - placement.geometry.topLeft()).manhattanLength() <= kFrameSlack,
        qPrintable(QStringLiteral("shown at %1,%2").arg(shown.x()).arg(shown.y())));
    verifyWholeOnTheScreen(report);

    const QJsonObject stored = report["storedAtExit"].toObject();
    QCOMPARE(QRect(stored["x"].toInt(), stored["y"].toInt(), stored["width"].toInt(),
                 stored["height"].toInt()),
        shown);
    QVERIFY(report["log"].toString().contains(QLatin1String("Stored window geometry")));
}

void tst_QuilManager::failedSaveIsSaidOnStandardErrorOnce_data()
{
    QTest::addColumn<QString>("scenario");
    // What standard error holds of the close's save, which fails unlike the start's.
    QTest::addColumn<QString>("closeSaid");

    QTest::newRow("start and close alike") << "saveFailsAlike" << QString();
    QTest::newRow("close otherwise") << "saveFailsOtherwiseAtClose" << "line";
    // The log switched on writes its lines to the console: the failure is said there once.
    QTest::newRow("close otherwise, log on the console")
        << "saveFailsOtherwiseOnConsole" << "logged";
}

// The child's two saves fail, and its captured standard error is searched for both messages. The
// settings path is written with $HOME, as runChild() has put it in place of the temporary folder.
void tst_QuilManager::failedSaveIsSaidOnStandardErrorOnce()
{
    QFETCH(QString, scenario);
    QFETCH(QString, closeSaid);

    QString said;
    const QJsonObject report = runChild(scenario, QStringLiteral("close"), &said);
    QVERIFY(!report.isEmpty());
    const QStringList lines = said.split(QLatin1Char('\n'));
    const QString path = QStringLiteral("$HOME/config/ORVI/ORVI Quil.conf");
    const auto linesWith = [&lines](const QString& text) { return lines.filter(text).size(); };

    // The start's save, and the close's when it fails alike: one line, as the save logs it.
    const QString tooLarge = QStringLiteral("Settings could not be written to %1 (File too large): "
                                            "nothing was saved, the file is left as it was")
                                 .arg(path);
    // The first count takes lines equal to the message, the second lines that contain it. Both
    // being 1 means it was said once as a plain line, and not a second time behind a logger's
    // prefix.
    QVERIFY2(lines.count(tooLarge) == 1 && linesWith(tooLarge) == 1, qPrintable(said));

    const QString notRegular
        = QStringLiteral("Settings file %1 is not a regular file: settings not saved").arg(path);
    if (closeSaid.isEmpty()) {
        QCOMPARE(linesWith(notRegular), 0);
    } else if (closeSaid == QLatin1String("line")) {
        QVERIFY2(lines.count(notRegular) == 1 && linesWith(notRegular) == 1, qPrintable(said));
    } else {
        // The logger's line alone, with its level and module.
        QVERIFY2(lines.count(notRegular) == 0 && linesWith(notRegular) == 1, qPrintable(said));
        const QString logged = lines.filter(notRegular).constFirst();
        QVERIFY2(logged.contains(QStringLiteral("[Warning]"))
                && logged.contains(QStringLiteral("[QuilManager]")),
            qPrintable(logged));
    }
}

// The start's save and the close's are refused as too large, by sizes a byte apart: standard
// error says it once.
void tst_QuilManager::refusalOfOneCauseIsSaidOnceWhateverItsSize()
{
    QString said;
    const QJsonObject report
        = runChild(QStringLiteral("saveTooLarge"), QStringLiteral("close"), &said);
    QVERIFY(!report.isEmpty());
    const QRegularExpression size(QStringLiteral("it would be (\\d+) bytes"));
    const QRegularExpressionMatch start = size.match(report["startSaveFailure"].toString());
    const QRegularExpressionMatch close = size.match(report["closeSaveFailure"].toString());
    QVERIFY2(start.hasMatch() && close.hasMatch(),
        qPrintable(
            report["startSaveFailure"].toString() + "|" + report["closeSaveFailure"].toString()));
    // Shows that the set-up works: the two messages do differ, by one byte in the size they name.
    // A single line on standard error then means that the repeat was recognised by its cause and
    // not by identical text.
    QCOMPARE(close.captured(1).toLongLong(), start.captured(1).toLongLong() + 1);

    const QStringList lines = said.split(QLatin1Char('\n'));
    const QString path = QStringLiteral("$HOME/config/ORVI/ORVI Quil.conf");
    const QStringList refusals = lines.filter(
        QStringLiteral("Settings not saved, %1 is left as it was: with the program's values")
            .arg(path));
    QVERIFY2(refusals.size() == 1, qPrintable(said));
    // The start's, as its save said it.
    QVERIFY2(refusals.constFirst().contains(
                 QStringLiteral("it would be %1 bytes").arg(start.captured(1))),
        qPrintable(refusals.constFirst()));
}

// "backend" becomes the value of QT_QUICK_BACKEND, where an empty one means that the variable is
// removed; "logged" is the message by which the program tells how it came to its way of drawing.
void tst_QuilManager::programReachesPollingOnTheSimulatedDevice_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("logged");

    QTest::newRow("back end given") << "software"
                                    << "Qt Quick back end from QT_QUICK_BACKEND: software";
    // The offscreen platform makes no OpenGL context: the program must not abort.
    QTest::newRow("no OpenGL, none given") << ""
                                           << "No OpenGL context: Qt Quick draws in software";
}

// Runs the program's own binary, not this executable. Two processes share one temporary home: the
// first leaves the settings, the second starts on them.
void tst_QuilManager::programReachesPollingOnTheSimulatedDevice()
{
    QFETCH(QString, backend);
    QFETCH(QString, logged);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = childEnvironment(home);

    // Developer mode on (the state machine logs its steps), version check off.
    QProcess prepare;
    environment.insert(QLatin1String(kScenarioVariable), QStringLiteral("smoke"));
    prepare.setProcessEnvironment(environment);
    prepare.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(prepare.waitForFinished(kChildTimeoutMs));
    QCOMPARE(prepare.exitCode(), 0);
    // The same environment is used for the program itself below, which is to start without a
    // scenario.
    environment.remove(QLatin1String(kScenarioVariable));

    // A sanitized program needs its runtime ahead of the simulated library.
    QString preload = QStringLiteral(ORVI_SIMULATOR_LIBRARY);
    // LD_PRELOAD is a list loaded in order, so the runtime goes in front with its separating
    // colon; where the build names no runtime, the library stands alone. The list is set after the
    // preparing run, which therefore runs without it.
    if (!QString::fromLatin1(ORVI_ASAN_RUNTIME).isEmpty())
        preload.prepend(QStringLiteral(ORVI_ASAN_RUNTIME ":"));
    environment.insert(QStringLiteral("LD_PRELOAD"), preload);
    environment.insert(QStringLiteral("ZRQ_SIM_PROFILE"), QStringLiteral("unlocked"));
    // Killed at the end: no leak report.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (backend.isEmpty())
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    else
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ORVI_QUIL_BINARY), QStringList());
    QVERIFY(program.waitForStarted());

    const QString logs = home.filePath(QStringLiteral("data/ORVI/ORVI Quil/logs"));
    QString text;
    // The logs are read anew at each call, since the program is still writing them. A folder that
    // does not exist yet gives an empty list, so the wait goes on. On success the text read last
    // is the log with the polling line, and the final check searches that same text for the
    // drawing message.
    auto reachedPolling = [&] {
        for (const QFileInfo& file : QDir(logs).entryInfoList({"*.log"}, QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly)) {
                text = QString::fromUtf8(log.readAll());
                if (text.contains(QStringLiteral("Main App SM: CheckPresetVersion -> Polling")))
                    return true;
            }
        }
        return false;
    };
    const bool reached = QTest::qWaitFor(reachedPolling, kPollingTimeoutMs);
    // Must be read before kill(), which would hide whether the program had already ended by
    // itself. The checks come after the kill, so a program that reached polling and then aborted
    // fails as well.
    const bool stillRunning = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY(stillRunning);
    QVERIFY(reached);
    QVERIFY2(text.contains(logged), qPrintable(text.left(2000)));
}

// Written out instead of using QTEST_MAIN because the variable has to be looked at first: the
// child makes its own QGuiApplication, and a process may hold just one at a time.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kScenarioVariable))
        return runScenario(argc, argv);
    QGuiApplication application(argc, argv);
    tst_QuilManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quilmanager.moc"
