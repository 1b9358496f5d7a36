#pragma once
// The till's Qt widgets as the content of the Windows host window: a native Qt widget made a child of
// the plain Win32 top-level window, which the application library then fills. Windows only.

#include "windows/host_window.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

class FirstExposureWatcher;

class QtWindowContent final : public windows_host::WindowContent {
public:
    // `start` hands the content widget to the application library: false when the application could
    // not start (it has said why on standard error).
    explicit QtWindowContent(std::function<bool(QWidget&)> start);
    ~QtWindowContent() override;

    HWND create(HWND parent, int width, int height) override;
    std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void reloadSystemFonts() override;
    void onNextFrame(std::function<void()> drawn) override;
    void scheduleRedraw() override;
    void destroy() override;

private:
    std::function<bool(QWidget&)> start_;
    std::unique_ptr<QWindow> parentWindow_;
    std::unique_ptr<QWidget> widget_;
    std::unique_ptr<FirstExposureWatcher> watcher_;
};
