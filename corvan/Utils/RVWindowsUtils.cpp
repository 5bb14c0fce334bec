/*
 * Keeps a Windows machine awake, reads the user's light or dark choice and switches title bars to
 * match. The namespace functions make the decisions from what they are handed (a setter, a
 * version, a settings store), so they compile on every system. The Windows branch supplies the
 * real inputs and system calls; the other branch returns constants.
 */
#include "RVWindowsUtils.h"

#include <QOperatingSystemVersion>
#include <QSettings>
#include <QString>

namespace RVWindowsUtils {

bool requestAwake(const ExecutionStateSetter& setExecutionState)
{
    // Away mode is refused on systems that do not support it.
    if (setExecutionState(kKeepAwakeWithAwayMode))
        return true;
    return setExecutionState(kKeepAwake);
}

bool releaseAwake(const ExecutionStateSetter& setExecutionState)
{
    return setExecutionState(kReleaseAwake);
}

bool darkStyleAvailable(const QOperatingSystemVersion& version)
{
    // Needed because the number alone misleads: macOS 11 would pass the major version test below.
    if (version.type() != QOperatingSystemVersion::Windows)
        return false;
    // Build 17763 is the first with the dark application style.
    return version.majorVersion() > 10
        || (version.majorVersion() == 10 && version.microVersion() > 17762);
}

int systemStyle(bool darkStyleAvailable, const QSettings& personalize)
{
    if (!darkStyleAvailable)
        return 0;
    // toInt gives 0 for unreadable text, which would look like the dark setting; ok tells the two
    // apart.
    bool ok = false;
    const int lightTheme = personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt(&ok);
    return (ok && lightTheme == 0) ? 1 : 0;
}

QString personalizeRegistryPath()
{
    return QStringLiteral(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
}

} // namespace RVWindowsUtils

#ifdef Q_OS_WIN

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// Attribute 26 of SetWindowCompositionAttribute switches the title bar between light and dark.
constexpr DWORD kUseDarkModeColors = 26;
constexpr WORD kAllowDarkModeForWindowOrdinal = 133;
constexpr WORD kAllowDarkModeForAppOrdinal = 135;

// Passed to the system by address, so the field order and types must stay as they are.
struct WindowCompositionAttributeData
{
    DWORD attribute;
    PVOID data;
    SIZE_T size;
};

using AllowDarkModeForAppFn = int(WINAPI*)(int);
using AllowDarkModeForWindowFn = BOOL(WINAPI*)(HWND, BOOL);
using SetWindowCompositionAttributeFn = BOOL(WINAPI*)(HWND, WindowCompositionAttributeData*);

// Yields null for a missing module or export; callers must test the result before calling it.
template<typename Fn>
Fn resolve(HMODULE module, LPCSTR name)
{
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

bool setTitlebar(HWND hwnd, BOOL dark)
{
    if (!windowsDarkStyleAvailable())
        return false;

    // Loaded from the system folder only, and kept loaded for the rest of the process.
    const HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // user32 is only looked up, not loaded; this adds no reference, so nothing has to be freed.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");

    const auto allowForApp
        = resolve<AllowDarkModeForAppFn>(uxtheme, MAKEINTRESOURCEA(kAllowDarkModeForAppOrdinal));
    const auto allowForWindow = resolve<AllowDarkModeForWindowFn>(
        uxtheme, MAKEINTRESOURCEA(kAllowDarkModeForWindowOrdinal));
    const auto setAttribute
        = resolve<SetWindowCompositionAttributeFn>(user32, "SetWindowCompositionAttribute");
    // Checked before the first call so that a missing function leaves application and window
    // unchanged.
    if (!allowForApp || !allowForWindow || !setAttribute)
        return false;

    // Permission is given even when dark is FALSE; the window call and the attribute carry the
    // actual choice.
    allowForApp(1);
    allowForWindow(hwnd, dark);
    DWORD value = DWORD(dark);
    WindowCompositionAttributeData data {kUseDarkModeColors, &value, sizeof(value)};
    return setAttribute(hwnd, &data) != FALSE;
}

// The Windows call returns the previous state, or 0 on failure. It acts per thread, so the release
// must come from the thread that made the request.
bool setExecutionState(quint32 flags)
{
    return SetThreadExecutionState(EXECUTION_STATE(flags)) != 0;
}

} // namespace

bool preventWinSleep()
{
    return RVWindowsUtils::requestAwake(setExecutionState);
}

bool releaseWinSleep()
{
    return RVWindowsUtils::releaseAwake(setExecutionState);
}

bool windowsDarkStyleAvailable()
{
    return RVWindowsUtils::darkStyleAvailable(QOperatingSystemVersion::current());
}

int getWinSystemStyle()
{
    if (!windowsDarkStyleAvailable())
        return 0;
    const QSettings personalize(RVWindowsUtils::personalizeRegistryPath(), QSettings::NativeFormat);
    return RVWindowsUtils::systemStyle(true, personalize);
}

bool setLightTitlebar(RVNativeWindowHandle hwnd)
{
    return setTitlebar(hwnd, FALSE);
}

bool setDarkTitlebar(RVNativeWindowHandle hwnd)
{
    return setTitlebar(hwnd, TRUE);
}

#else

// These definitions give callers the same names to link against without platform checks.
bool preventWinSleep()
{
    return false;
}

bool releaseWinSleep()
{
    return false;
}

bool windowsDarkStyleAvailable()
{
    return false;
}

int getWinSystemStyle()
{
    return 0;
}

bool setLightTitlebar(RVNativeWindowHandle)
{
    return false;
}

bool setDarkTitlebar(RVNativeWindowHandle)
{
    return false;
}

#endif

void setDarkQApp() { }
