#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>

class QDate;
class QRegularExpression;
class QQuickView;
class QuilSettings;
class ZrqManager;
class ZrqProtocolTester;

// Starts and stops the program: types, settings, logger, device side, the window and its
// context properties; at exit the window geometry and preferences. GUI thread only.
class QuilManager : public QObject
{
    Q_OBJECT

public:
    // Interface scale of a screen and the window's minimum size that goes with it.
    struct Scale
    {
        double ratio = 1.0;
        QSize minimumSize;
    };

    static const QString kModule;

    explicit QuilManager(QObject* parent = nullptr);
    ~QuilManager() override;

    // The start sequence; run once, before the event loop.
    void initialize();

    // Scale of a screen of the given physical resolution and device pixel ratio; resolutions
    // below 160 dpi count as 160.
    static Scale scaleFor(double physicalDotsPerInch, double devicePixelRatio);
    // Whether a stored window geometry may be restored on a screen whose available virtual size
    // is the given one. Only the upper bounds are checked: off-screen to the left or top is kept.
    static bool geometryFits(const QSize& available, const QSize& size, const QPoint& position);
    // Where the window opens, and what became of the stored geometry.
    struct WindowPlacement
    {
        QRect geometry;
        // The stored size or place could not be used as it is.
        bool adjusted = false;
        // The stored geometry does not fit (geometryFits): it stays in the store at exit.
        bool rejected = false;
    };
    // The window's geometry from the stored one: its size kept between the minimum and the
    // available size of its screen (an empty size takes the default), its place kept where
    // enough of its title bar to grab lies on a screen, else the default place on the primary
    // screen. A window at the default place, or made smaller to fit its screen, is moved whole
    // onto the screen. screenAreas: the screens' available areas, the primary first.
    static WindowPlacement placeWindow(const QSize& storedSize, const QPoint& storedPosition,
        const QSize& minimumSize, const QList<QRect>& screenAreas,
        const QSize& availableVirtualSize);
    // The log file's name for a run started on the given date.
    static QString logFileName(
        const QString& applicationName, const QString& version, const QDate& date);
    // The whole names of the log files the program's logger writes, of any version and date.
    static QRegularExpression logFileNamePattern(const QString& applicationName);
    // Whether an OpenGL renderer (its GL_RENDERER text) draws on the processor rather than on a
    // graphics chip.
    static bool isSoftwareRasteriser(const QByteArray& glRenderer);

    QQuickView* view() const { return m_view; }
    QuilSettings* settings() const { return m_settings; }
    ZrqManager* zrqManager() const { return m_zrqManager; }

signals:
    void appFinishLaunching();
    void appIsAboutToTerminate();
    void appQuit();

public slots:
    void initializeTypes();
    void initializeSettings();
    void initializeLogger();
    void initializeModel();
    void initializeTester();
    void initializeControllers();
    void onAppIsAboutToTerminate();
    void onPhysicalDotsPerInchChanged();

private slots:
    void onAppFinishLaunching();
    void onAppIsTerminating();
    void onSettingsChanged();

private:
    void clampLogSettings();
    // Before the window exists: Qt Quick's software back end where no OpenGL context can be made,
    // OpenGL runs on a software rasteriser or the renderer cannot be learnt, else OpenGL;
    // QT_QUICK_BACKEND, when set, wins. The renderer is read in a child process.
    void chooseSceneGraphBackend();
    void applyGeometry();
    // Closes and deletes the view, its XML list models' queued queries withdrawn first.
    void releaseView();
    // Saves the settings and logs what kept them from being written; a save that wrote nothing is
    // said on standard error as well.
    void saveSettings();
    // Says on standard error, beside the log's line, what the user must learn even when the log
    // cannot be written (a full disk, its folder cannot be made) or is off: once in the run for a
    // cause (the same failure again, whatever its text counts, is not said again), and not where
    // the logger writes its own line to the console. A line that cannot be written is lost.
    void sayOnStandardError(const QString& text, const QString& cause);

    QQuickView* m_view = nullptr;
    QuilSettings* m_settings = nullptr;
    ZrqManager* m_zrqManager = nullptr;
    // Nothing assigns it: the views get a null "protocolTester".
    ZrqProtocolTester* m_protocolTester = nullptr;
    // A stored geometry that did not fit the screen is neither restored nor overwritten.
    bool m_geometryRejected = false;
    // The causes sayOnStandardError has said.
    QSet<QString> m_saidOnStandardError;
};
