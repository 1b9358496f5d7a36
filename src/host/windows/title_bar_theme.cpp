/*
 * Reads the current user's AppsUseLightTheme DWORD, turns it into a dark or light choice and sets
 * the DWM immersive dark mode attribute on a window. A missing value, or one of another type,
 * leaves the window as it is.
 */
#include "windows/title_bar_theme.h"

#include <dwmapi.h>

namespace windows_host {
namespace {

// Named in the Windows 11 SDK; older headers lack it.
constexpr DWORD kUseImmersiveDarkMode = 20;

} // namespace

std::optional<DWORD> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value,
                     &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    // A value of 0 means dark; 1 or any other value means light.
    return *appsUseLightTheme == 0;
}

std::optional<bool> applyTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark)
        return std::nullopt;
    const BOOL enable = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable, sizeof enable);
    return dark;
}

} // namespace windows_host
