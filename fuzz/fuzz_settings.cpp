// The settings file as the program meets it at start: any file in the user's store, loaded by
// QuilSettings, the window geometry applied through the program's own rule, then saved and
// loaded again. Binary "@Variant(" values are kept: a hostile one must give its default.
// Each input is written to a fresh store path, so that QSettings' cache of an earlier file of
// the same name and size cannot stand in for it.
#include "FuzzSupport.h"
#include "QuilManager.h"
#include "QuilSettings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>

// Qt's decoder allocates what a binary value claims before reading it, and throws when the
// allocation fails, which the program catches. Under AddressSanitizer an allocation beyond 1000 MB
// fails the same way instead of ending the run (and stays below the fuzzer's 1 GiB limit).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1000";
}

namespace {

constexpr int kTitleBarHeight = 30;

struct Values
{
    explicit Values(const QuilSettings& settings)
        : size(settings.windowSize()),
          position(settings.windowPosition()),
          logLevel(settings.logLevel()),
          logMode(settings.logMode()),
          developer(settings.developerModeEnabled()),
          firstUse(settings.isFirstUse()),
          versionCheck(settings.versionCheckEnabled())
    {
    }

    bool operator==(const Values& other) const
    {
        return size == other.size && position == other.position && logLevel == other.logLevel
            && logMode == other.logMode && developer == other.developer
            && firstUse == other.firstUse && versionCheck == other.versionCheck;
    }

    QSize size;
    QPoint position;
    int logLevel;
    int logMode;
    bool developer;
    bool firstUse;
    bool versionCheck;
};

// The start's decision (QuilManager::applyGeometry) on the given screens: the geometry the
// window gets, or an empty rectangle when the stored one is left to the window system.
QRect appliedGeometry(const QuilSettings& settings, const QSize& available,
    const QSize& minimumSize, const QList<QRect>& screenAreas)
{
    QSize size = settings.windowSize();
    QPoint position = settings.windowPosition();
    if (QuilManager::geometryFits(available, size, position)
        && !QuilManager::geometryUsable(size, position, minimumSize, screenAreas)) {
        size = QuilSettings::defaultWindowSize();
        position = QuilSettings::defaultWindowPosition();
    }
    if (!QuilManager::geometryFits(available, size, position))
        return QRect();
    return QRect(position, size);
}

// A window the program shows is no smaller than its minimum, no larger than the screens, and
// keeps part of its title bar on a screen (the defaults are taken on trust).
void checkGeometry(const QuilSettings& settings, const QList<QRect>& screenAreas)
{
    QRect bounds;
    for (const QRect& area : screenAreas)
        bounds |= area;
    const QSize available = bounds.size();
    const QSize minimumSize = QuilManager::scaleFor(96, 1).minimumSize;
    const QRect window = appliedGeometry(settings, available, minimumSize, screenAreas);
    if (window.isNull())
        return;
    const QRect defaults(QuilSettings::defaultWindowPosition(), QuilSettings::defaultWindowSize());
    if (window == defaults)
        return;
    FUZZ_CHECK(window.width() >= minimumSize.width() && window.height() >= minimumSize.height());
    FUZZ_CHECK(window.width() <= available.width() && window.height() <= available.height());
    const QRect titleBar(window.topLeft(), QSize(window.width(), kTitleBarHeight));
    bool reachable = false;
    for (const QRect& area : screenAreas)
        reachable = reachable || area.intersects(titleBar);
    FUZZ_CHECK(reachable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    static const bool named = [] {
        QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
        QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
        return true;
    }();
    Q_UNUSED(named);
    static int run = 0;
    const QString folder
        = QDir(FuzzSupport::scratchFolder()).filePath(QStringLiteral("store%1").arg(++run));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    // Named without a QSettings, which would put the file, absent yet, into the cache.
    const QString path = folder + QStringLiteral("/ORVI/ORVI Quil.conf");
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    {
        // As at start: the constructor loads.
        QuilSettings settings;
        FUZZ_CHECK(QSettings().fileName() == path);
        FUZZ_CHECK(settings.loadWarnings().size() <= 8);
        const Values loaded(settings);

        // The offscreen screen, and a second one to its right whose top is lower.
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        checkGeometry(settings, {primary});
        checkGeometry(settings,
            {primary, QRect(primary.right() + 1, primary.top() + 200, 1280, 1024)});

        // What is saved loads again to the same values, without a warning.
        settings.save();
        QuilSettings again;
        FUZZ_CHECK(again.loadWarnings().isEmpty());
        FUZZ_CHECK(Values(again) == loaded);
    }
    FUZZ_CHECK(QDir(folder).removeRecursively());
    return 0;
}
