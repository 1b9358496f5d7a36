// The host's window under Wine, with a plain child window standing for the till's content: the fixed
// window class, the place and size scaled to the monitor's DPI (96 and 144), the window shown only once
// the content has drawn, the content kept over the whole client area, the messages the host handles,
// the exit codes, and the executable's resources (icon 101, manifest, version), linked into this test.

#include "check.h"
#include "windows/host_window.h"

#include <objbase.h>

#include <chrono>
#include <string>
#include <vector>

using windows_check::check;
using windows_check::checkEqual;
using namespace windows_host;

namespace {

// Class of the fake content's child window, registered by registerContentClass; it is separate
// from the host's own class, kWindowClassName.
constexpr wchar_t kContentClass[] = L"BrindovelTestContent";
// A private message the fake content answers with 42; checkWindow sends it to the host window to
// see the content answer first.
constexpr UINT kTakenByContent = WM_APP + 7;

// Draws its first frame on its first WM_PAINT, as a real UI engine does: it needs the system to
// consider it visible before it can draw.
class FakeContent final : public WindowContent {
public:
    // Makes create return no window, which drives runHostWindow to exit code 1.
    bool failToStart = false;
    // Posts WM_CLOSE to the host once the first frame has drawn, so a run ends with no user input.
    bool closeAfterFirstFrame = false;
    // Counts reloadSystemFonts calls, expected once per WM_FONTCHANGE.
    int fontReloads = 0;
    // Counts every destroy call, even one made with no window, so a second stop would show as 2.
    int destroyed = 0;
    // The child window; null before create and after destroy.
    HWND window = nullptr;

    // Passes `this` as the creation parameter so procedure can find this object from WM_NCCREATE
    // onwards.
    HWND create(HWND parent, int width, int height) override
    {
        if (failToStart)
            return nullptr;
        window = CreateWindowExW(0, kContentClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, nullptr,
                                 GetModuleHandleW(nullptr), this);
        return window;
    }
    // Returning a value claims the message for the content; nullopt leaves it to the host.
    std::optional<LRESULT> handleTopLevelMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == kTakenByContent)
            return 42;
        return std::nullopt;
    }
    void reloadSystemFonts() override { ++fontReloads; }
    // Only one callback waits at a time; a second call replaces the first.
    void onNextFrame(std::function<void()> drawn) override { frameDrawn_ = std::move(drawn); }
    // Invalidating without erase leads to a WM_PAINT, which fires the waiting callback.
    void scheduleRedraw() override { InvalidateRect(window, nullptr, FALSE); }
    void destroy() override
    {
        ++destroyed;
        if (window)
            DestroyWindow(window);
        window = nullptr;
    }

    // WM_NCCREATE is the first message that carries the creation parameters, so the object pointer
    // is stored in GWLP_USERDATA there; messages that come before it find no object and go to
    // DefWindowProcW.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* self = reinterpret_cast<FakeContent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_PAINT && self) {
            PAINTSTRUCT paint;
            // BeginPaint and EndPaint validate the region; without them WM_PAINT would keep
            // coming.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            if (self->frameDrawn_) {
                // The callback is moved out and cleared before it runs, so it fires once per
                // onNextFrame and may register a new one; a moved-from std::function is not
                // guaranteed empty, hence the explicit reset.
                auto drawn = std::move(self->frameDrawn_);
                self->frameDrawn_ = nullptr;
                drawn();
                // Posted, not sent, so the close is handled by the message loop after this paint
                // returns.
                if (self->closeAfterFirstFrame)
                    PostMessageW(GetParent(window), WM_CLOSE, 0, 0);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

private:
    // Empty when no frame is awaited.
    std::function<void()> frameDrawn_;
};

// Must run before any FakeContent::create, in the parent and in a --geometry child alike, which is
// why main calls it first.
void registerContentClass()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FakeContent::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kContentClass;
    RegisterClassW(&windowClass);
}

// Dispatches messages until `done` holds, for at most five seconds.
template <typename Condition>
bool pumpUntil(Condition done)
{
    // After five seconds the pump gives up and returns false, which the caller's check reports as
    // a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG message;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // PeekMessageW rather than GetMessageW, so the deadline is rechecked even when no message
        // comes; the 5 ms sleep keeps an empty queue from spinning.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            Sleep(5);
        }
    }
    return true;
}

// Used to see that the host keeps its class registered while a HostWindow object lives and
// unregisters it after the last one.
bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != FALSE;
}

bool contentFillsClientArea(const HostWindow& window)
{
    RECT client = window.clientArea();
    RECT content{};
    GetWindowRect(window.content(), &content);
    // GetWindowRect gives screen coordinates; mapping the RECT's two corners puts them in the
    // host's client coordinates, the same frame as clientArea.
    MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&content), 2);
    return EqualRect(&client, &content) != FALSE;
}

// For example RECT{10, 10, 1290, 730} gives "(10, 10) 1280 x 720".
std::string text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::to_string(r.right - r.left)
           + " x " + std::to_string(r.bottom - r.top);
}

// In a child process started at a given DPI: the window's place and size in physical pixels.
int checkGeometry(int dpi)
{
    FakeContent content;
    HostWindow window(content);
    // Exit code 2 when the window does not open, kept apart from 1 for a wrong place; the parent
    // expects 0.
    if (!window.openWindow(kWindowTitle, kWindowOrigin, kWindowSize))
        return 2;
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    // Each term is truncated on its own. At 144 DPI the scale is 1.5, so the expected rect is (15,
    // 15) to (1935, 1095), that is 1920 x 1080; at 96 DPI it is (10, 10) to (1290, 730).
    const double scale = dpi / 96.0;
    const RECT expected{int(10 * scale), int(10 * scale), int(10 * scale) + int(1280 * scale),
                        int(10 * scale) + int(720 * scale)};
    std::printf("at %d DPI the window is at %s\n", dpi, text(outer).c_str());
    return EqualRect(&outer, &expected) ? 0 : 1;
}

// The DPI is written before the child starts because it is read at process start, and removed
// afterwards so later runs get Wine's default.
DWORD runSelfAt(int dpi)
{
    // Wine takes the DPI from this value when a process starts.
    const DWORD value = static_cast<DWORD>(dpi);
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &value, sizeof value);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --geometry " + std::to_wstring(dpi);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Stays 1000 when the child never starts, a code the child itself never returns.
    DWORD code = 1000;
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        // A child still running after 30 seconds reports STILL_ACTIVE (259), which also fails the
        // check.
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
    return code;
}

void checkWindow()
{
    FakeContent content;
    HostWindow window(content);
    check(window.openWindow(kWindowTitle, kWindowOrigin, kWindowSize), "the window opens");

    wchar_t name[64] = {};
    GetClassNameW(window.handle(), name, 64);
    check(std::wstring(name) == kWindowClassName, "the window has the fixed class name");
    wchar_t title[64] = {};
    GetWindowTextW(window.handle(), title, 64);
    check(std::wstring(title) == L"brindovel", "the title is brindovel");
    check((GetWindowLongW(window.handle(), GWL_STYLE) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW,
          "an ordinary overlapped window");
    check(GetParent(content.window) == window.handle() && contentFillsClientArea(window),
          "the content is a child filling the client area");
    check(GetFocus() == content.window, "the content has the keyboard focus");

    // No message has been pumped yet, so the content has not painted and the host must still be
    // hidden.
    check(!window.firstFrameShown(), "nothing is revealed before the content has drawn");
    // Pumping delivers the content's WM_PAINT, which fires the callback the host registered
    // through onNextFrame.
    check(pumpUntil([&] { return window.firstFrameShown(); }), "the content draws its first frame");
    check(IsWindowVisible(window.handle()) != FALSE, "the window is shown after the first frame");

    SetWindowPos(window.handle(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    check(contentFillsClientArea(window), "after a resize the content still fills the client area");

    RECT suggested{100, 120, 1100, 820};
    // Both words of wparam carry the new DPI and lparam the suggested outer rect, here 1000 x 700
    // at (100, 120); the host is expected to take that rect exactly.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    check(EqualRect(&outer, &suggested) != FALSE, "a DPI change moves the window to the suggested " + text(suggested)
                                                      + ", it is at " + text(outer));
    check(contentFillsClientArea(window), "after a DPI change the content fills the client area");

    SendMessageW(window.handle(), WM_FONTCHANGE, 0, 0);
    checkEqual(content.fontReloads, 1, "a change of the system fonts reloads them in the content");
    checkEqual(SendMessageW(window.handle(), kTakenByContent, 0, 0), LRESULT(42),
               "the content answers the messages it takes, first");
    check(SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0) == 0, "a theme change is handled");

    // Declared before the window that uses it, so it is destroyed after that window.
    FakeContent otherContent;
    {
        HostWindow other(otherContent);
        check(other.openWindow(L"other", {40, 40}, {300, 200}), "a second window opens with the same class");
        SendMessageW(other.handle(), WM_CLOSE, 0, 0);
        checkEqual(otherContent.destroyed, 1, "closing a window stops its content");
        check(other.handle() == nullptr, "a closed window forgets its handle");
    }
    // `other` is gone but `window` still lives, so the class must still be registered.
    check(classRegistered(), "the class stays registered while a window object lives");
}

void checkRuns()
{
    // Runs after checkWindow has returned, so none of its window objects is left.
    check(!classRegistered(), "the class is unregistered once no window object is left");

    FakeContent failing;
    failing.failToStart = true;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The failing content makes the host give up before any loop runs and exit with 1.
    checkEqual(runHostWindow(failing, runMessageLoop), 1, "exit code 1 when the content cannot start");
    check(FindWindowW(kWindowClassName, nullptr) == nullptr, "no window is left after a failed start");

    FakeContent closing;
    closing.closeAfterFirstFrame = true;
    // closeAfterFirstFrame supplies the WM_CLOSE that ends the loop with exit code 0.
    checkEqual(runHostWindow(closing, runMessageLoop), 0, "exit code 0 when the user closes the window");
    checkEqual(closing.destroyed, 1, "the content is stopped once when the window closes");
    check(!classRegistered(), "the class is unregistered at the end of a run");
}

void checkResources()
{
    const HMODULE self = GetModuleHandleW(nullptr);
    check(LoadIconW(self, MAKEINTRESOURCEW(kApplicationIconId)) != nullptr, "icon resource 101");
    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest an executable's loader reads.
    const HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const char* manifestText = manifest ? static_cast<const char*>(LockResource(LoadResource(self, manifest))) : "";
    // Resource data is not null-terminated, so the length comes from SizeofResource; with no
    // manifest it is empty and every search fails.
    const std::string manifestString(manifestText, manifest ? SizeofResource(self, manifest) : 0);
    check(manifestString.find(">PerMonitorV2<") != std::string::npos
              && manifestString.find("level=\"asInvoker\"") != std::string::npos
              && manifestString.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "the manifest asks for asInvoker, PerMonitorV2 and Windows 10");

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A size of 0, meaning no version resource, leaves the vector empty; the check fails and the
    // queries below are skipped.
    std::vector<char> version(GetFileVersionInfoSizeW(path, nullptr));
    check(!version.empty() && GetFileVersionInfoW(path, 0, static_cast<DWORD>(version.size()), version.data()),
          "a version resource");
    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileDescription", L"brindovel"}, {L"InternalName", L"brindovel"},     {L"ProductName", L"brindovel"},
        {L"OriginalFilename", L"brindovel.exe"}, {L"FileVersion", L"1.0.0+2"}, {L"ProductVersion", L"1.0.0+2"},
    };
    for (const auto& [key, expected] : strings) {
        // Each string is looked up under one fixed language and code page block, so the resource
        // must use exactly that block.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        wchar_t* value = nullptr;
        UINT length = 0;
        const bool found = !version.empty()
                           && VerQueryValueW(version.data(), query.c_str(), reinterpret_cast<void**>(&value), &length);
        // The key is narrowed one wchar_t per char for the message, which is enough for these
        // ASCII keys.
        check(found && std::wstring(value) == expected, "version string " + std::string(key, key + wcslen(key)));
    }
}

// Asked to open across the screen's bottom-right corner, wider than the screen, the window opens
// inside the work area (above the task bar), as wide as it.
void checkPlacedInsideWorkArea()
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    FakeContent content;
    HostWindow window(content);
    const int workWidth = work.right - work.left;
    // The origin lies 200 left of the work area's right edge and 100 above its bottom, and the
    // width is 300 more than the work area, so the window has to be both moved and narrowed.
    check(window.openWindow(kWindowTitle, LogicalPoint{work.right - 200, work.bottom - 100},
                            LogicalSize{workWidth + 300, 400}),
          "the window opens when asked beyond the screen");
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    std::printf("work area %s, window %s\n", text(work).c_str(), text(outer).c_str());
    check(outer.left == work.left && outer.right == work.right && outer.top >= work.top && outer.bottom <= work.bottom,
          "the window lies inside the work area, as wide as it");
}

} // namespace

int main()
{
    // Registered before either branch because checkGeometry's content needs the class too.
    registerContentClass();
    if (__argc == 3 && std::string(__argv[1]) == "--geometry")
        return checkGeometry(std::atoi(__argv[2]));

    checkResources();
    checkWindow();
    // Must follow checkWindow, whose windows must be gone, and precede checkPlacedInsideWorkArea,
    // which creates a new window.
    checkRuns();
    checkPlacedInsideWorkArea();
    checkEqual(runSelfAt(96), DWORD(0), "at 96 DPI the window opens at (10, 10), 1280 x 720");
    checkEqual(runSelfAt(144), DWORD(0), "at 144 DPI the window opens at (15, 15), 1920 x 1080");
    return windows_check::finish("host_window_test");
}
