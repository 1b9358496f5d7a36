/*
 * Catches every exception out of the work. An AppError's message is returned as written; any other
 * exception is logged and answered with one generic sentence; success returns nothing.
 */
#include "ui/guarded_call.h"

#include "platform/app_error.h"
#include "platform/console.h"

std::optional<QString> runGuarded(const QString& where, const std::function<void()>& work) noexcept
{
    try {
        // The inner try handles the work's errors. The outer catch keeps the function noexcept if
        // logging or formatting throws, and in that case it reports nothing.
        try {
            work();
            return std::nullopt;
        } catch (const AppError& error) {
            console::line(QStringLiteral("❌ %1 : %2").arg(where, error.message()));
            return error.message();
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ %1 : %2").arg(where, QString::fromUtf8(error.what())));
        } catch (...) {
            console::line(QStringLiteral("❌ %1 : erreur inconnue").arg(where));
        }
        return QStringLiteral("Une erreur inattendue est survenue.");
    } catch (...) {
        // Even writing the line failed (no memory): stay inside the handler.
        return std::nullopt;
    }
}
