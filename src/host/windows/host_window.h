#pragma once
// The host's window on Windows: the plain Win32 top-level window with the till's content inside it.
// The content (Qt widgets in the till, a plain child window in tests) is reached through
// WindowContent, so the window's rules hold whatever draws inside.

#include "windows/win32_window.h"

#include <functional>
#include <optional>

namespace windows_host {

class WindowContent {
public:
    virtual ~WindowContent() = default;
    // Starts the content as a child of `parent`, `width` × `height` physical pixels; its window, or
    // nullptr when it cannot start (it has then said why on standard error).
    virtual HWND create(HWND parent, int width, int height) = 0;
    // A message of the top-level window, offered to the content first; its result when it took it.
    virtual std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                         LPARAM lparam) = 0;
    virtual void reloadSystemFonts() = 0;
    // `drawn` runs once, when the content has drawn its next frame.
    virtual void onNextFrame(std::function<void()> drawn) = 0;
    virtual void scheduleRedraw() = 0;
    // Stops the content; its window goes with it.
    virtual void destroy() = 0;
};

class HostWindow final : public Win32Window {
public:
    explicit HostWindow(WindowContent& content) : content_(content) {}
    ~HostWindow() override;

    bool firstFrameShown() const { return firstFrameShown_; }

protected:
    LRESULT handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onWindowCreated() override;
    void onWindowDestroyed() override;

private:
    WindowContent& content_;
    bool contentStarted_ = false;
    bool firstFrameShown_ = false;
};

inline constexpr wchar_t kWindowTitle[] = L"brindovel";
inline constexpr LogicalPoint kWindowOrigin{10, 10};
inline constexpr LogicalSize kWindowSize{1280, 720};

// Opens the host window with `content` and runs `messageLoop` until the window is closed. The exit
// code: 0 after the window was closed, 1 when the window or its content could not be created.
// COM must be initialised by the caller; it is uninitialised here after a normal run.
int runHostWindow(WindowContent& content, const std::function<void()>& messageLoop);

// The plain Windows message loop, until WM_QUIT.
void runMessageLoop();

} // namespace windows_host
