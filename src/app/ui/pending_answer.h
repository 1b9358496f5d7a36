#pragma once
// A one-shot answer that a coroutine awaits: a dialog's choice, the value a screen closes with. It
// lives apart from the widget that gives it, so the awaiter is resumed even when that widget is
// destroyed before answering: whoever owns the widget resolves the answer with a null value then.
//
// The first resolve wins; later ones are ignored. The awaiter is resumed on a later turn of the event
// loop, never inside resolve(): resolve() is often called from a destructor or a button's slot, where
// the awaiting code must not run yet.

#include <QCoreApplication>
#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>

class PendingAnswer : public std::enable_shared_from_this<PendingAnswer> {
public:
    static std::shared_ptr<PendingAnswer> create() { return std::shared_ptr<PendingAnswer>(new PendingAnswer); }

    void resolve(const QVariant& value)
    {
        if (value_)
            return;
        value_ = value;
        if (waiter_)
            scheduleResume();
    }
    bool isResolved() const { return value_.has_value(); }
    bool isAwaited() const { return static_cast<bool>(waiter_); }

    struct Awaiter {
        std::shared_ptr<PendingAnswer> answer;
        bool await_ready() const noexcept { return answer->value_.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { answer->waiter_ = waiter; }
        QVariant await_resume() const { return answer->value_.value_or(QVariant()); }
    };
    Awaiter operator co_await() { return Awaiter{shared_from_this()}; }

private:
    PendingAnswer() = default;

    void scheduleResume()
    {
        auto self = shared_from_this();
        auto resume = [self] {
            if (auto waiter = std::exchange(self->waiter_, {}))
                waiter.resume();
        };
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, resume, Qt::QueuedConnection);
        else
            resume();
    }

    std::optional<QVariant> value_;
    std::coroutine_handle<> waiter_;
};
