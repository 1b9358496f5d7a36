/*
 * Fills the Win32 window with its content and shows it only after the content's first frame.
 * onWindowCreated starts the content at the client-area size, arms the first-frame callback, shows
 * the window cloaked and asks for a redraw. Top-level messages reach the content first, and
 * contentStarted_ makes the content's destruction happen once, although teardown may run several
 * times.
 */
#include "windows/host_window.h"

#include <objbase.h>

namespace windows_host {

HostWindow::~HostWindow() { teardown(); }

bool HostWindow::onWindowCreated()
{
    if (!Win32Window::onWindowCreated())
        return false;
    const RECT area = clientArea();
    const HWND child = content_.create(handle(), area.right - area.left, area.bottom - area.top);
    if (!child)
        return false;
    contentStarted_ = true;
    attachContent(child);
    // The window appears when the content has drawn its first frame, never as an empty frame.
    content_.onNextFrame([this] {
        firstFrameShown_ = true;
        revealWindow();
    });
    showCloaked();
    content_.scheduleRedraw();
    return true;
}

void HostWindow::onWindowDestroyed()
{
    if (contentStarted_) {
        contentStarted_ = false;
        content_.destroy();
    }
    Win32Window::onWindowDestroyed();
}

LRESULT HostWindow::handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (contentStarted_) {
        if (const std::optional<LRESULT> result = content_.handleTopLevelMessage(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && contentStarted_)
        content_.reloadSystemFonts();
    return Win32Window::handleWindowMessage(window, message, wparam, lparam);
}

int runHostWindow(WindowContent& content, const std::function<void()>& messageLoop)
{
    HostWindow window(content);
    if (!window.openWindow(kWindowTitle, kWindowOrigin, kWindowSize)) {
        window.teardown();
        return 1;
    }
    window.setEndLoopOnClose(true);
    messageLoop();
    // COM is uninitialised only after a normal loop; the failure path above returns without it.
    CoUninitialize();
    window.teardown();
    return 0;
}

void runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace windows_host
