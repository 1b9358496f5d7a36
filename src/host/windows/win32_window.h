#pragma once
// The till's top-level window on Windows, in plain Win32 (no Qt): one fixed window class, placed and
// sized in logical pixels scaled to the DPI of its monitor, a title bar that follows the user's dark or
// light app mode, and a child window (the content) that always fills the client area.
//
// The window class is registered by the first window opened and unregistered when the last
// Win32Window object is gone.

#include <windows.h>

#include <string>

namespace windows_host {

// Fixed, so that an installer or a second start can find the till's window.
inline constexpr wchar_t kWindowClassName[] = L"BrindovelPosWindow";
inline constexpr int kApplicationIconId = 101;

struct LogicalPoint {
    int x = 0;
    int y = 0;
};

struct LogicalSize {
    int width = 0;
    int height = 0;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` with `size` (logical pixels, scaled to the monitor's DPI),
    // moved and then shrunk as needed to lie inside the monitor's work area, then runs onWindowCreated.
    // False when either fails.
    bool openWindow(const std::wstring& title, LogicalPoint origin, LogicalSize size);

    // Shows the window; true when it was visible before.
    bool revealWindow();

    // Lets the window be drawn off screen: shown to the system but cloaked from the desktop, so that
    // its content gets painted before anybody sees it. False when the system cannot cloak (the window
    // is then shown at once rather than kept hidden).
    bool showCloaked();

    // Runs onWindowDestroyed, destroys the window if there still is one, and unregisters the window
    // class when no Win32Window is left.
    void teardown();

    // Makes `content` the child that fills the client area, and gives it the keyboard focus.
    void attachContent(HWND content);

    RECT clientArea() const;
    void setEndLoopOnClose(bool endLoop) { endLoopOnClose_ = endLoop; }
    HWND handle() const { return window_; }
    HWND content() const { return content_; }

protected:
    virtual LRESULT handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onWindowCreated() { return true; }
    virtual void onWindowDestroyed() {}

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window* owner(HWND window);
    void applyTheme();

    HWND window_ = nullptr;
    HWND content_ = nullptr;
    bool endLoopOnClose_ = false;
    bool cloaked_ = false;
};

} // namespace windows_host
