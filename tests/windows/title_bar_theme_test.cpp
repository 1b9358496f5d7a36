// The title bar's theme follows the user's "AppsUseLightTheme" setting, read from the registry value
// this test sets in Wine's throw-away prefix. Wine draws no DWM title bar, so the test checks the
// choice the host applies to a real window, not the pixels.

#include "check.h"
#include "windows/title_bar_theme.h"

#include <string>

using windows_check::check;
using windows_host::kAppsUseLightThemeValue;
using windows_host::kPersonalizeKey;

namespace {

void setDword(DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, REG_DWORD, &value, sizeof value);
}

void setText(const wchar_t* value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, REG_SZ, value,
                    static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

void removeValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue); }

std::string text(std::optional<bool> choice) { return !choice ? "unchanged" : *choice ? "dark" : "light"; }

} // namespace

int main()
{
    // A window of a system class is enough to receive the attribute; no display is needed for it.
    const HWND window = CreateWindowExW(0, L"STATIC", L"theme", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, HWND_MESSAGE,
                                        nullptr, nullptr, nullptr);
    check(window != nullptr, "a window to theme");

    struct Case {
        const char* setting;
        void (*prepare)();
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"0 (apps use the dark theme)", [] { setDword(0); }, true},
        {"1 (apps use the light theme)", [] { setDword(1); }, false},
        {"2 (any other number)", [] { setDword(2); }, false},
        {"missing", [] { removeValue(); }, std::nullopt},
        {"text instead of a number", [] { setText(L"0"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        c.prepare();
        const std::optional<bool> applied = windows_host::applyTitleBarTheme(window);
        check(applied == c.expected, std::string("setting ") + c.setting + ": title bar " + text(applied)
                                         + ", expected " + text(c.expected));
    }
    removeValue();
    DestroyWindow(window);
    return windows_check::finish("title_bar_theme_test");
}
