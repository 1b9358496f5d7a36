#include "ui/safe_slot.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/ui_services.h"

#include <QTimer>

#include <exception>

namespace ui {
namespace {

const QString kUnexpectedMessage = QStringLiteral("Une erreur inattendue est survenue.");

void report(const QString& what, const QString& detail, const QString& message) noexcept
{
    try {
        console::line(QStringLiteral("❌ %1 : %2").arg(what, detail));
        messages().showMessage(message);
    } catch (...) {
        // No message host (a screen outside the window): the console line is all that can be done.
    }
}

void reportCurrentException(const QString& what) noexcept
{
    try {
        throw;
    } catch (const AppError& error) {
        report(what, error.message(), error.message());
    } catch (const std::exception& error) {
        report(what, QString::fromUtf8(error.what()), kUnexpectedMessage);
    } catch (...) {
        report(what, QStringLiteral("exception inconnue"), kUnexpectedMessage);
    }
}

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportCurrentException(what);
    }
}

} // namespace

void runGuarded(const QString& what, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        reportCurrentException(what);
    }
}

void startSafely(QCoro::Task<void> task, QString what)
{
    // The frame frees itself when the task ends; nobody waits for it.
    guarded(std::move(task), std::move(what));
}

void callSafelyLater(const QObject* context, QString what, std::function<void()> handler)
{
    QTimer::singleShot(0, context, [what = std::move(what), handler = std::move(handler)] { runGuarded(what, handler); });
}

} // namespace ui
