/*
 * Brings the program up in a fixed order and takes it down in reverse. Settings come first because
 * the logger, the model and the window read them; the logger precedes the steps that report to it,
 * and the view comes last, once the objects its QML uses exist. At about-to-quit the geometry and
 * preferences are stored while the view still lives, then the view goes; the destructor ends the
 * device side and closes the log. The static helpers work from their arguments alone, so scale,
 * placement and log names can be computed without a window.
 */
#include "QuilManager.h"

#include "CorvanConstants.h"
#include "ModuleLog.h"
#include "QLoggerManager.h"
#include "QuilCloseGuard.h"
#include "QuilConstants.h"
#include "QuilListQueries.h"
#include "QuilRendererCheck.h"
#include "QuilSettings.h"
#include "QuilTypes.h"
#include "ZrqController.h"
#include "ZrqManager.h"
#include "ZrqModel.h"

#include <QDate>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const QString QuilManager::kModule = QStringLiteral("QuilManager");

namespace {

// Defined after kModule, whose text it copies.
const ModuleLog kLog(QuilManager::kModule);

// The application name as the log files' names begin.
QString logNameOf(const QString& applicationName)
{
    // Shared by logFileName and logFileNamePattern, so that the names written and the names
    // searched for begin alike.
    return applicationName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Says what the removal of old log files from folder did.
void logClearing(const QLogger::QLoggerManager::Clearing& clearing, const QString& folder)
{
    // A refused or unlistable folder ends the report here, as no removal took place to be counted.
    if (clearing.refused) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Log folder %1 is not a folder of its own (a link?): no old log file "
                           "removed from it")
                .arg(folder));
        return;
    }
    if (clearing.unreadable) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Log folder %1 cannot be listed: no old log file removed from it")
                .arg(folder));
        return;
    }
    MODULE_LOG(kLog, Info,
        QStringLiteral("Log files of %1 days or more removed from %2: %3")
            .arg(QString::number(QuilConstants::kLogRetentionDays), folder,
                QString::number(clearing.removed)));
    if (clearing.failed > 0) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Log files of %1 days or more that could not be removed from %2: %3")
                .arg(QString::number(QuilConstants::kLogRetentionDays), folder,
                    QString::number(clearing.failed)));
    }
}

} // namespace

QuilManager::QuilManager(QObject* parent) : QObject(parent)
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuilManager::onAppIsAboutToTerminate);
    connect(this, &QuilManager::appFinishLaunching, this, &QuilManager::onAppFinishLaunching);
}

QuilManager::~QuilManager()
{
    // Without an event loop (tests) the about-to-quit handling may not have run.
    releaseView();
    // After the view, whose context was given m_zrqManager. Where about-to-quit handling has
    // already released the view, the call above finds m_view null and returns.
    onAppIsTerminating();
}

void QuilManager::initialize()
{
    initializeTypes();
    initializeSettings();
    initializeLogger();
    initializeModel();
    initializeControllers();
    emit appFinishLaunching();
}

QuilManager::Scale QuilManager::scaleFor(double physicalDotsPerInch, double devicePixelRatio)
{
    using namespace QuilConstants;
    // A screen that reports 96 dpi, or a nonsensical 0, is scaled as one of 160.
    const double dpi = std::max(physicalDotsPerInch, kMinimumDotsPerInch);
    Scale scale;
    scale.ratio = dpi * devicePixelRatio / kReferenceDotsPerInch;
    // The pixel ratio cancels out here: a screen with ratio 2 gets twice the scale but, rounding
    // apart, the same minimum size, which Qt takes in device-independent pixels.
    scale.minimumSize = QSize(static_cast<int>(scale.ratio * kDesignWidth / devicePixelRatio),
        static_cast<int>(scale.ratio * kDesignHeight / devicePixelRatio));
    return scale;
}

bool QuilManager::geometryFits(const QSize& available, const QSize& size, const QPoint& position)
{
    // Size and place are tested separately, not their sum: on 1920 available, a window 1000 wide
    // at x 1900 fits, though most of it lies beyond the edge.
    return size.width() <= available.width() && size.height() <= available.height()
        && position.x() <= available.width() && position.y() <= available.height();
}

// A screen is chosen first, by how much of the title bar it would show, then size and place are
// settled on it. The size depends on the screen, so sizeOn runs for each candidate and again for
// the chosen one.
QuilManager::WindowPlacement QuilManager::placeWindow(const QSize& storedSize,
    const QPoint& storedPosition, const QSize& minimumSize, const QList<QRect>& screenAreas,
    const QSize& availableVirtualSize)
{
    using namespace QuilConstants;
    // QSize counts as empty when either side is zero or less, so a stored 800x0 takes both sides
    // of the default.
    const QSize wanted = storedSize.isEmpty() ? QuilSettings::defaultWindowSize() : storedSize;
    // No smaller than the view allows, no larger than the screen (unless the screen is smaller
    // than the minimum).
    const auto sizeOn = [&](const QRect& area) {
        // The minimum is applied last and therefore wins: with a minimum of 600 and 1200 wanted,
        // an area 1000 wide gives 1000 and one 500 wide gives 600.
        return QSize(std::max(minimumSize.width(), std::min(wanted.width(), area.width())),
            std::max(minimumSize.height(), std::min(wanted.height(), area.height())));
    };

    // The screen that holds the largest grabbable part of the title bar.
    QRect screen;
    int grabbable = 0;
    // Widened to 64 bits because the absolute value of the smallest int does not fit an int. The
    // limit also keeps the rectangle arithmetic below from overflowing on a damaged store.
    if (std::abs(qint64(storedPosition.x())) <= kWindowCoordinateMax
        && std::abs(qint64(storedPosition.y())) <= kWindowCoordinateMax) {
        for (const QRect& area : screenAreas) {
            const QSize size = sizeOn(area);
            const QRect strip
                = QRect(storedPosition, QSize(size.width(), kTitleBarHeight)).intersected(area);
            // On an area from 0 to 1920, a window at x 1800 shows 120 pixels of its bar and
            // passes, one at x 1900 shows 20 and does not. At y -10, 20 of the 30 rows remain,
            // just enough. A window narrower than 100 must show its full width. Equal strips keep
            // the earlier screen, so the primary wins a tie.
            if (strip.width() >= std::min(kTitleBarGrabWidth, size.width())
                && strip.height() >= kTitleBarGrabHeight
                && strip.width() * strip.height() > grabbable) {
                grabbable = strip.width() * strip.height();
                screen = area;
            }
        }
    }

    QPoint position = storedPosition;
    // Zero means that no screen qualified, or that the stored place was out of range and none was
    // tried.
    if (grabbable == 0) {
        screen = screenAreas.isEmpty() ? QRect(QPoint(0, 0), availableVirtualSize)
                                       : screenAreas.first();
        position = QuilSettings::defaultWindowPosition();
    }
    const QSize size = sizeOn(screen);
    const bool shrunk = size.width() < wanted.width() || size.height() < wanted.height();
    // Otherwise the place stays as the user left it, even partly off the screen, since enough of
    // the title bar can be grabbed.
    if (shrunk || position == QuilSettings::defaultWindowPosition()) {
        // On an area from 0 to 1920, a window 1000 wide at x 1500 moves to 920. If the minimum
        // makes it wider than the area, say 2200, the right-hand limit is -280 and the outer max
        // puts it at the left edge, 0; the same holds for the top below.
        position.setX(std::max(
            screen.left(), std::min(position.x(), screen.left() + screen.width() - size.width())));
        position.setY(std::max(
            screen.top(), std::min(position.y(), screen.top() + screen.height() - size.height())));
    }

    WindowPlacement placement;
    placement.geometry = QRect(position, size);
    placement.adjusted = position != storedPosition || size != storedSize;
    // Judged on the stored values, not on the result: a window too far to the left is adjusted but
    // not rejected, so its new place is stored at exit.
    placement.rejected = !geometryFits(availableVirtualSize, storedSize, storedPosition);
    return placement;
}

QString QuilManager::logFileName(
    const QString& applicationName, const QString& version, const QDate& date)
{
    // "My App" in version 1.2.3 gives a name beginning "my-app_1-2-3_". A change of this form must
    // be made in logFileNamePattern too, or old files are no longer recognised for removal.
    return QStringLiteral("%1_%2_%3.log")
        .arg(logNameOf(applicationName),
            version.toLower().replace(QLatin1Char('.'), QLatin1Char('-')),
            date.toString(CorvanConstants::kXMLDateFormat));
}

// Anchored at both ends, so that a user's file whose name merely contains such a text is left
// alone. The application name is escaped, as a dot or bracket in it would otherwise act as pattern
// syntax.
QRegularExpression QuilManager::logFileNamePattern(const QString& applicationName)
{
    // Any version and date, and the numbered names the logger moves a full file to.
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(logNameOf(applicationName))
            + QStringLiteral("_[^_/]+_[0-9]{4}-[0-9]{2}-[0-9]{2}(\\([0-9]+\\))?\\.log")));
}

bool QuilManager::isSoftwareRasteriser(const QByteArray& glRenderer)
{
    // Only the renderer's text is lowered, so the entries of kSoftwareRasterisers have to be in
    // lower case to match.
    const QByteArray renderer = glRenderer.toLower();
    for (const char* name : QuilConstants::kSoftwareRasterisers) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

void QuilManager::initializeTypes()
{
    QuilTypes::registerTypes();
}

void QuilManager::initializeSettings()
{
    m_settings = new QuilSettings(this);
    connect(m_settings, &QuilSettings::settingsChanged, this, &QuilManager::onSettingsChanged);
}

void QuilManager::clampLogSettings()
{
    // The log level into 0..5, the log mode into 0..3: the bounds of their rows.
    m_settings->clampToBounds();
}

void QuilManager::initializeLogger()
{
    // Lets this step run without initialize(), as initializeModel does too.
    if (!m_settings)
        initializeSettings();

    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    // destroyed is emitted by the QObject base, after the body of ~QuilManager, so the closing
    // lines still find the logger.
    connect(this, &QObject::destroyed, &QLogger::QLoggerManager::deleteLogger);

    // The stored level and mode are kept in range but do not configure the logger.
    clampLogSettings();
    logger->setDefaultLevel(m_settings->developerModeEnabled() ? QLogger::Debug : QLogger::Warning);

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    logger->setDefaultFileDestinationFolder(folder);
    // Only files of the logger's own names: the folder may hold the user's files too.
    const QLogger::QLoggerManager::Clearing clearing
        = QLogger::QLoggerManager::clearFileDestinationFolder(folder,
            QuilConstants::kLogRetentionDays,
            logFileNamePattern(QCoreApplication::applicationName()));

    logger->setDefaultMaxFileSize(QuilConstants::kMaxLogFileSize);
    logger->setDefaultFileDisplay(QLogger::NumberSuffix);
    logger->setDefaultMessageDisplay(QLogger::LogMessageDisplays(QuilConstants::kLogLineFields));
    logger->setDefaultMode(QLogger::FileOnly);
    logger->setDefaultFileDestination(logFileName(
        QCoreApplication::applicationName(), QuilConstants::kVersion, QDate::currentDate()));

    // Asks for Info by itself, since the default level is Warning outside developer mode and the
    // start lines below are Info.
    kLog.addDestination(QLogger::Info);

    const QString name = QGuiApplication::applicationDisplayName();
    MODULE_LOG(kLog, Info, QStringLiteral("\n\n-------- %1 Openned --------").arg(name));
    MODULE_LOG(kLog, Info, QStringLiteral("%1 %2").arg(name, QuilConstants::kVersion));
    MODULE_LOG(kLog, Info,
        QStringLiteral("%1 | curr:%2 build:%3")
            .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                QSysInfo::buildCpuArchitecture()));
    // Reported only now: the removal ran before this module had a destination to log to.
    logClearing(clearing, folder + QStringLiteral("/logs"));
    // The settings were read before the logger existed.
    for (const QString& warning : m_settings->loadWarnings())
        MODULE_LOG(kLog, Warning, warning);
    // The whole session runs on the defaults.
    if (!m_settings->storeLeftAlone().isEmpty())
        sayOnStandardError(m_settings->storeLeftAlone(), m_settings->storeLeftAlone());
}

void QuilManager::initializeModel()
{
    if (!m_settings)
        initializeSettings();

    // The stored choice goes in at construction; onAppIsAboutToTerminate reads it back from the
    // model, where it may have changed during the run.
    m_zrqManager = new ZrqManager(m_settings->versionCheckEnabled(), this);
    ZrqModel* model = m_zrqManager->model();
    model->setDevModeEnabled(m_settings->developerModeEnabled());
    connect(
        model, &ZrqModel::notifyRequestToResetSettings, m_settings, &QuilSettings::resetToDefault);
}

void QuilManager::initializeTester() { }

void QuilManager::chooseSceneGraphBackend()
{
    // A back end chosen through the environment is left to Qt, and the renderer check is not
    // consulted.
    if (const char* variable = QuilRendererCheck::backendVariable()) {
        MODULE_LOG(kLog, Info,
            QStringLiteral("Qt Quick back end from %1: %2")
                .arg(QLatin1String(variable), qEnvironmentVariable(variable)));
        return;
    }
    // In a child process, begun by main: an OpenGL context made here would keep the driver
    // loaded, with the worker threads of a software rasteriser, in a program that then draws in
    // software.
    const QuilRendererCheck::Result check = QuilRendererCheck::takeResult();
    QString reason;
    QLogger::LogLevel level = QLogger::Info;
    switch (check.outcome) {
    case QuilRendererCheck::Outcome::Renderer: {
        const QString name = QString::fromLatin1(check.renderer);
        // OpenGL needs no call, being what Qt Quick is left to use. Any other way out of the
        // switch goes on to the software back end.
        if (!isSoftwareRasteriser(check.renderer)) {
            MODULE_LOG(kLog, Info,
                QStringLiteral("OpenGL renderer \"%1\": Qt Quick draws with OpenGL").arg(name));
            return;
        }
        reason = QStringLiteral("OpenGL renderer \"%1\" is a software rasteriser").arg(name);
        break;
    }
    case QuilRendererCheck::Outcome::NoContext:
        reason = QStringLiteral("No OpenGL context");
        break;
    case QuilRendererCheck::Outcome::Failed:
        reason = QStringLiteral("OpenGL renderer unknown (its check %1)").arg(check.failure);
        // A check that failed says nothing about the machine, unlike the two findings above, so it
        // is logged as a warning.
        level = QLogger::Warning;
        break;
    }
    // Qt heeds this only before the first QQuickWindow is made, hence the call at the head of
    // initializeControllers.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    MODULE_LOG_AT(
        kLog, level, QStringLiteral("%1: Qt Quick draws in software").arg(reason), __FUNCTION__);
}

void QuilManager::initializeControllers()
{
    chooseSceneGraphBackend();
    // Before the engine exists, which reads the switches once. The program's QML is compiled
    // into it; Qt's run-time cache of compiled QML would be read back at every start, however a
    // full disk or another program left its files, and written through links at their names.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    qunsetenv("QML_FORCE_DISK_CACHE");
    m_view = new QQuickView();
    // The window is not cleared before a frame, so the scene itself has to cover its whole area.
    m_view->setClearBeforeRendering(false);
    m_view->setTitle(
        QCoreApplication::applicationName() + QLatin1Char(' ') + QuilConstants::kVersion);
    // A quit asked for in QML is only passed on as appQuit; this class does not end the event
    // loop.
    connect(m_view->engine(), &QQmlEngine::quit, this, &QuilManager::appQuit);

    connect(QGuiApplication::primaryScreen(), &QScreen::physicalDotsPerInchChanged, this,
        &QuilManager::onPhysicalDotsPerInchChanged);
    // Called once by hand before setSource, so that the first QML bindings find devicePixelRatio,
    // and before applyGeometry, which reads the minimum size.
    onPhysicalDotsPerInchChanged();

    // Context properties go in before the source is loaded, as the bindings are evaluated during
    // loading.
    QuilTypes::publishContextProperties(
        m_view->rootContext(), m_zrqManager, m_protocolTester, m_settings->isFirstUse());

    m_view->setSource(QUrl(QStringLiteral("qrc:/QuilMain.qml")));
    // A close during a firmware upload waits for its end.
    new QuilCloseGuard(m_view, m_zrqManager->controller()->firmwareUpdateController(), m_view);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);

    // Before show(), so that the window appears in its final place instead of jumping there.
    applyGeometry();
    m_view->show();

    // Cleared after the views were given the old value, and saved at once rather than at exit, so
    // that a run that ends abnormally still counts as the first.
    m_settings->setIsFirstUse(false);
    saveSettings();
}

void QuilManager::applyGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary goes first and is skipped in the loop: placeWindow falls back to the first
    // entry.
    QList<QRect> screenAreas {primary->availableGeometry()};
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            screenAreas.append(screen->availableGeometry());
    }
    const QSize size = m_settings->windowSize();
    const QPoint position = m_settings->windowPosition();
    const WindowPlacement placement = placeWindow(
        size, position, m_view->minimumSize(), screenAreas, primary->availableVirtualSize());
    // Kept for the exit, where it decides whether the window's geometry replaces the stored one.
    m_geometryRejected = placement.rejected;
    if (placement.adjusted) {
        const QRect& opened = placement.geometry;
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Stored window geometry %1x%2 at (%3, %4) does not fit the screen: "
                           "the window opens at %5x%6 at (%7, %8)")
                .arg(size.width())
                .arg(size.height())
                .arg(position.x())
                .arg(position.y())
                .arg(opened.width())
                .arg(opened.height())
                .arg(opened.x())
                .arg(opened.y()));
    }
    m_view->resize(placement.geometry.size());
    // Both setPosition and the geometry() read at exit leave out the window frame; mixing in a
    // frame position would shift the window a little at each start.
    m_view->setPosition(placement.geometry.topLeft());
}

void QuilManager::saveSettings()
{
    m_settings->save();
    for (const QString& warning : m_settings->saveWarnings())
        MODULE_LOG(kLog, Warning, warning);
    // The user's choices are lost: said as the load's verdict is.
    if (!m_settings->saveFailure().isEmpty())
        sayOnStandardError(m_settings->saveFailure(), m_settings->saveFailureCause());
}

void QuilManager::sayOnStandardError(const QString& text, const QString& cause)
{
    if (m_saidOnStandardError.contains(cause))
        return;
    // Recorded before the console is considered, so a cause that the console has shown counts as
    // said.
    m_saidOnStandardError.insert(cause);
    // The log's line, logged before this call, reaches the console already.
    if (QLogger::QLoggerManager::getInstance()->writesToConsole(kModule, QLogger::Warning))
        return;
    // The text goes in as an argument, not as the format, so a percent sign in a path is printed
    // as it is.
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

void QuilManager::onPhysicalDotsPerInchChanged()
{
    // The screen outlives the view and may still signal after releaseView.
    if (!m_view)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const Scale scale = scaleFor(screen->physicalDotsPerInch(), screen->devicePixelRatio());
    m_view->setMinimumSize(scale.minimumSize);
    // Under this name the views get the interface scale from scaleFor, which includes the screen's
    // resolution, not the bare device pixel ratio.
    m_view->rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), scale.ratio);
}

void QuilManager::onAppIsAboutToTerminate()
{
    emit appIsAboutToTerminate();
    if (!m_settings)
        return;

    // Read before releaseView deletes the window. After a rejected geometry the stored one stays,
    // so it can serve again when the larger screen is back.
    if (m_view && !m_geometryRejected) {
        m_settings->setWindowPosition(m_view->geometry().topLeft());
        m_settings->setWindowSize(m_view->geometry().size());
    }
    if (m_zrqManager)
        m_settings->setVersionCheckEnabled(m_zrqManager->model()->autoUpdateEnabled());

    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    // What is stored is the logger's state at exit; initializeLogger does not apply it at the next
    // start.
    m_settings->setLogLevel(logger->defaultLevel());
    m_settings->setLogMode(logger->defaultMode());
    // Developer mode is not carried over to the next run: it is stored as off, whatever it was.
    m_settings->setDeveloperModeEnabled(false);
    saveSettings();
    releaseView();
}

void QuilManager::releaseView()
{
    if (!m_view)
        return;
    m_view->close();
    // The QML engine's end waits for its list query thread, which would first read every query
    // still queued. From the window's content: the root, and what is shown over it.
    const int dropped = QuilListQueries::dropQueued(m_view->contentItem());
    MODULE_LOG(kLog, Debug,
        QStringLiteral("Queries of %1 value list models withdrawn at close").arg(dropped));
    // Takes the QML engine and the close guard, a child of the view, along with it.
    delete m_view;
    // Makes a second call, from the destructor, return at once.
    m_view = nullptr;
}

void QuilManager::onAppIsTerminating()
{
    // Deleted here although it is a child of this object: the QObject base would delete it only
    // after the log is closed, and what it logs on its way out would be lost.
    delete m_zrqManager;
    m_zrqManager = nullptr;

    MODULE_LOG(kLog, Info, QStringLiteral("\n---- Close Logger ----\n"));
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

void QuilManager::onAppFinishLaunching() { }

void QuilManager::onSettingsChanged()
{
    // The change may have brought in a level or mode outside its bounds.
    clampLogSettings();
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(
        m_settings->developerModeEnabled() ? QLogger::Trace : QLogger::Debug);
    // Null until initializeModel has run, which hands over both values itself when it creates the
    // manager.
    if (m_zrqManager) {
        ZrqModel* model = m_zrqManager->model();
        model->setDevModeEnabled(m_settings->developerModeEnabled());
        model->setAutoUpdateEnabled(m_settings->versionCheckEnabled());
    }
}
