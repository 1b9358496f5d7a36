/*
 * Creates one top-level window per Win32Window object. openWindow registers the shared class on
 * demand, scales the logical origin and size by the monitor's DPI, fits the result into the work
 * area, and creates the window with the object as its creation parameter. windowProcedure stores
 * that pointer in GWLP_USERDATA and forwards later messages to handleWindowMessage. Two file-scope
 * values, the count of living objects and whether the class is registered, let the class be
 * unregistered once no object is left. teardown is reached from the destructor, from openWindow
 * and from WM_DESTROY, so it must stand repeated calls.
 */
#include "windows/win32_window.h"

#include "window_placement.h"
#include "windows/title_bar_theme.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace windows_host {
namespace {

// Counts Win32Window objects, not open windows; only the constructor and the destructor change it.
int livingWindows = 0;
bool classRegistered = false;

void registerWindowClass(WNDPROC procedure)
{
    if (classRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kApplicationIconId));
    // No background brush: nothing is painted white before the content draws.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    // Stays false when registration fails, so the next openWindow tries again.
    classRegistered = RegisterClassW(&windowClass) != 0;
}

void unregisterWindowClass()
{
    if (!classRegistered)
        return;
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered = false;
}

double scaleOfMonitorAt(LogicalPoint origin)
{
    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 1.0;
    // The scale comes from the horizontal DPI only: 144 dpi gives 1.5, and 96 gives 1.0.
    return dpiX / 96.0;
}

// The window, frame included, moved and then shrunk into the work area (the screen without its task
// bar) of the monitor it opens on.
ScreenRect insideWorkArea(ScreenRect wanted)
{
    const HMONITOR monitor = MonitorFromPoint(POINT{wanted.x, wanted.y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return wanted;
    const RECT& work = info.rcWork;
    return placeInside(wanted, {work.left, work.top, work.right - work.left, work.bottom - work.top});
}

// So that the frame and title bar follow the DPI too (Windows 10 1607 and later).
void enableNonClientDpiScaling(HWND window)
{
    // The function is looked up at run time, so the program still runs where User32 lacks it;
    // FreeLibrary below balances this load.
    const HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    const auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

constexpr DWORD kCloak = 13; // DWMWA_CLOAK

} // namespace

Win32Window::Win32Window() { ++livingWindows; }

Win32Window::~Win32Window()
{
    // Decremented before teardown, so that the last object's teardown sees zero and unregisters
    // the class.
    --livingWindows;
    teardown();
}

bool Win32Window::openWindow(const std::wstring& title, LogicalPoint origin, LogicalSize size)
{
    // Destroys any window this object already had before a new one is made.
    teardown();
    registerWindowClass(&Win32Window::windowProcedure);
    const double scale = scaleOfMonitorAt(origin);
    // For example, origin 10,10 and 1280 × 720 at a scale of 1.5 become 15,15 and 1920 × 1080
    // physical pixels, which are then fitted into the work area.
    const ScreenRect placed = insideWorkArea({static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                                              static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)});
    // Passing this as the creation parameter lets windowProcedure pick it up in WM_NCCREATE,
    // before CreateWindowExW returns.
    const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, placed.x, placed.y,
                                        placed.width, placed.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTheme();
    return onWindowCreated();
}

bool Win32Window::revealWindow()
{
    if (cloaked_) {
        const BOOL off = FALSE;
        DwmSetWindowAttribute(window_, kCloak, &off, sizeof off);
        cloaked_ = false;
    }
    // ShowWindow's result is the previous visibility, not success or failure.
    return ShowWindow(window_, SW_SHOWNORMAL) != FALSE;
}

bool Win32Window::showCloaked()
{
    const BOOL on = TRUE;
    // cloaked_ is true only when DWM accepted the cloak; otherwise the window is shown normally at
    // once.
    cloaked_ = SUCCEEDED(DwmSetWindowAttribute(window_, kCloak, &on, sizeof on));
    ShowWindow(window_, cloaked_ ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
    return cloaked_;
}

void Win32Window::teardown()
{
    // This runs on every call, even when there is no window, so overrides must tolerate repeated
    // calls.
    onWindowDestroyed();
    if (window_) {
        const HWND window = window_;
        // Cleared before DestroyWindow, whose WM_DESTROY re-enters teardown and must then find no
        // window to destroy.
        window_ = nullptr;
        DestroyWindow(window);
    }
    // A teardown while this object still lives keeps the class, because the count includes the
    // object itself.
    if (livingWindows == 0)
        unregisterWindowClass();
}

void Win32Window::attachContent(HWND content)
{
    content_ = content;
    SetParent(content, window_);
    const RECT area = clientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const
{
    RECT area{};
    GetClientRect(window_, &area);
    return area;
}

void Win32Window::applyTheme() { applyTitleBarTheme(window_); }

Win32Window* Win32Window::owner(HWND window)
{
    // Reads zero, taken as no owner, before WM_NCCREATE has stored the pointer and after
    // WM_DESTROY has cleared it.
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set here rather than after CreateWindowExW returns, so that handle() is valid for the
        // messages sent during creation.
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (Win32Window* self = owner(window))
        return self->handleWindowMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The handle goes first, so that teardown does not destroy the window a second time.
        window_ = nullptr;
        // Detaching the object sends every later message, such as WM_NCDESTROY, straight to
        // DefWindowProcW.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        teardown();
        if (endLoopOnClose_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam holds the rectangle Windows suggests for the new DPI; adopting it rescales the
        // window to its new monitor.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        if (content_) {
            const RECT area = clientArea();
            MoveWindow(content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (content_)
            SetFocus(content_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTheme();
        return 0;
    case WM_SETTINGCHANGE:
        // Switching the app mode in the Settings announces itself as "ImmersiveColorSet".
        if (lparam && lstrcmpW(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0)
            applyTheme();
        // Passed on after the check, so the default handling still sees the change.
        return DefWindowProcW(window, message, wparam, lparam);
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace windows_host
