#pragma once
// Nothing may throw out of an event handler: an exception that leaves a slot, a timer callback or a
// task nobody awaits ends the process. Screens connect their widgets and start their background work
// through these helpers, which catch what the handler throws, write a precise line on the console
// ("❌ <what> : <error>") and show the user the error's French message in a message bar (a failure
// that is not an AppError shows "Une erreur inattendue est survenue.").
//
//     ui::connectSafely(button, &QPushButton::clicked, this, "Impression du ticket", [this] { ... });
//     ui::startSafely(state_->refresh(), "Actualisation du catalogue");
//     ui::callSafelyLater(this, "Chargement du journal", [this] { ... });
//
// The project's checks refuse a screen (screens/, pages/, pos/) that connects a Qt signal or a
// single-shot timer without them.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// Runs `handler`; whatever it throws is logged and shown, never passed on.
void runGuarded(const QString& what, const std::function<void()>& handler) noexcept;

// Connects `signal` of `sender` to `handler`, guarded: the handler takes the signal's arguments or none.
// The connection ends with `context`.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectSafely(Sender* sender, Signal signal, const QObject* context, QString what,
                                      Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [what = std::move(what), handler = std::move(handler)](const auto&... arguments) {
                                // Qualified: a screen that also includes ui/guarded_call.h sees a global
                                // runGuarded, which lookup through the QString argument would find as well.
                                ui::runGuarded(what, [&] {
                                    if constexpr (std::is_invocable_v<const Handler&, decltype(arguments)...>)
                                        handler(arguments...);
                                    else
                                        handler();
                                });
                            });
}

// Starts `task` without waiting for it; a failure it ends with is logged and shown.
void startSafely(QCoro::Task<void> task, QString what);

// Calls `handler` once control is back in the event loop, guarded; nothing when `context` is gone.
void callSafelyLater(const QObject* context, QString what, std::function<void()> handler);

} // namespace ui
