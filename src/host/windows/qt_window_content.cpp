#include "windows/qt_window_content.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

// Runs a callback once, after the content's window has been exposed and drawn: Qt paints and flushes
// a widget window synchronously while it handles the expose event, so a call queued from here runs
// once the frame is on the window.
class FirstExposureWatcher final : public QObject {
public:
    explicit FirstExposureWatcher(std::function<void()> drawn) : drawn_(std::move(drawn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* window = qobject_cast<QWindow*>(watched);
        if (drawn_ && window && window->isExposed()
            && (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)) {
            std::function<void()> drawn = std::move(drawn_);
            drawn_ = nullptr;
            QTimer::singleShot(0, this, [drawn] { drawn(); });
        }
        return false;
    }

private:
    std::function<void()> drawn_;
};

QtWindowContent::QtWindowContent(std::function<bool(QWidget&)> start) : start_(std::move(start)) {}

QtWindowContent::~QtWindowContent() { destroy(); }

HWND QtWindowContent::create(HWND parent, int width, int height)
{
    parentWindow_.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    widget_ = std::make_unique<QWidget>();
    widget_->setObjectName(QStringLiteral("hostWindow"));
    widget_->setAttribute(Qt::WA_NativeWindow);
    widget_->winId();
    widget_->windowHandle()->setParent(parentWindow_.get());
    const qreal ratio = widget_->devicePixelRatioF();
    widget_->resize(qRound(width / ratio), qRound(height / ratio));
    if (!start_(*widget_)) {
        destroy();
        return nullptr;
    }
    widget_->show();
    return reinterpret_cast<HWND>(widget_->winId());
}

std::optional<LRESULT> QtWindowContent::handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM)
{
    // Qt receives the messages of its own windows; the top-level window's are the host's.
    return std::nullopt;
}

void QtWindowContent::reloadSystemFonts()
{
    // The till draws with the fonts it carries; a change of the system's fonts only needs the widgets
    // to measure their text again.
    QApplication::setFont(QApplication::font());
    if (widget_)
        widget_->update();
}

void QtWindowContent::onNextFrame(std::function<void()> drawn)
{
    if (!widget_ || !widget_->windowHandle())
        return;
    watcher_ = std::make_unique<FirstExposureWatcher>(std::move(drawn));
    widget_->windowHandle()->installEventFilter(watcher_.get());
}

void QtWindowContent::scheduleRedraw()
{
    if (widget_)
        widget_->update();
}

void QtWindowContent::destroy()
{
    watcher_.reset();
    widget_.reset();
    parentWindow_.reset();
}
