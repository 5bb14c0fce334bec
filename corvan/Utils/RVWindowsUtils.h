#pragma once

#include "corvan_global.h"

#include <QString>
#include <QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QOperatingSystemVersion;
class QSettings;
QT_END_NAMESPACE

#ifdef Q_OS_WIN
#include <qt_windows.h>
using RVNativeWindowHandle = HWND;
#else
using RVNativeWindowHandle = void*;
#endif

// Windows desktop helpers, exported under undecorated names so that any host can look them up.
// On other systems they are stand-ins that report "not available": false, or 0 for the style.
extern "C" {
// Keeps the system and the display awake until releaseWinSleep.
CORVAN_EXPORT bool preventWinSleep();
CORVAN_EXPORT bool releaseWinSleep();
// True from Windows 10 build 17763 on.
CORVAN_EXPORT bool windowsDarkStyleAvailable();
// 1 when the user chose the dark application style, 0 for light or when it cannot be told.
CORVAN_EXPORT int getWinSystemStyle();
CORVAN_EXPORT bool setLightTitlebar(RVNativeWindowHandle hwnd);
CORVAN_EXPORT bool setDarkTitlebar(RVNativeWindowHandle hwnd);
CORVAN_EXPORT void setDarkQApp();
}

// The decisions of the functions above, apart from the Windows calls.
namespace RVWindowsUtils {

// Flags of SetThreadExecutionState: ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_DISPLAY_REQUIRED |
// ES_SYSTEM_REQUIRED, the same without away mode, and ES_CONTINUOUS alone.
constexpr quint32 kKeepAwakeWithAwayMode = 0x80000043u;
constexpr quint32 kKeepAwake = 0x80000003u;
constexpr quint32 kReleaseAwake = 0x80000000u;

// Calls setExecutionState(flags), true when it succeeded.
using ExecutionStateSetter = std::function<bool(quint32 flags)>;

// Asks for away mode first and, where that is refused, for the plain request.
CORVAN_EXPORT bool requestAwake(const ExecutionStateSetter& setExecutionState);
CORVAN_EXPORT bool releaseAwake(const ExecutionStateSetter& setExecutionState);

// Windows above 10, or 10 from build 17763 on.
CORVAN_EXPORT bool darkStyleAvailable(const QOperatingSystemVersion& version);

// 1 when the dark style is available and "AppsUseLightTheme" in the given store reads 0; a
// missing or unreadable value counts as light.
CORVAN_EXPORT int systemStyle(bool darkStyleAvailable, const QSettings& personalize);

// Where the user's theme choice lives.
CORVAN_EXPORT QString personalizeRegistryPath();

} // namespace RVWindowsUtils
