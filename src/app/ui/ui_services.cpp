/*
 * Keeps the window services in one function-local static. install() swaps a new set in and hands
 * back the old one so the caller can restore it, and each getter throws AppError naming the
 * service that is missing.
 */
#include "ui/ui_services.h"

#include "platform/app_error.h"

namespace ui {
namespace {

Services& current()
{
    static Services services;
    return services;
}

template <typename T>
T& required(T* service, const char* name)
{
    if (!service)
        throw AppError(QStringLiteral("Service d'affichage absent : %1").arg(QLatin1String(name)));
    return *service;
}

} // namespace

Services install(Services services)
{
    std::swap(current(), services);
    return services;
}

Navigator& navigator() { return required(current().navigator, "navigator"); }
MessageHost& messages() { return required(current().messages, "messages"); }
DialogHost& dialogs() { return required(current().dialogs, "dialogs"); }

} // namespace ui
