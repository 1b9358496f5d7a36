#pragma once
// The title bar follows the user's app mode: dark when Windows' "AppsUseLightTheme" setting is 0.
// Plain Win32, no Qt.

#include <windows.h>

#include <optional>

namespace windows_host {

inline constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// The user's "AppsUseLightTheme" DWORD (current user); nothing when it is missing or of another type.
std::optional<DWORD> readAppsUseLightTheme();

// Whether the title bar should be dark for that setting; nothing when the setting is unknown, and
// the title bar then keeps the system default.
std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme);

// Reads the setting and sets DWMWA_USE_IMMERSIVE_DARK_MODE on `window` accordingly. Returns the
// choice applied, or nothing when the setting could not be read and nothing was changed.
std::optional<bool> applyTitleBarTheme(HWND window);

} // namespace windows_host
