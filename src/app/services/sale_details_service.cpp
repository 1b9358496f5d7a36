/*
 * Fetches one sale's recorded details by its local id with a JSON GET that carries the token,
 * printing the answer on the console before any check.
 */
#include "services/sale_details_service.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "services/report_requests.h"

#include <QUrl>

QCoro::Task<nlohmann::json> SaleDetailsService::getSaleDetails(QString idLocal)
{
    BackOfficeRequest request;
    request.token = report_requests::requiredToken();
    request.path = endpoints::saleDetails;
    // No report scope here: the id alone selects the sale, and it is percent-encoded so any
    // character survives in the query.
    request.query = QStringLiteral("?id_local=") + QString::fromLatin1(QUrl::toPercentEncoding(idLocal));
    request.contentType = "application/json";
    const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    report_requests::printReply(QStringLiteral("DETAIL "), reply);
    if (reply.status != 200)
        throw AppError(QStringLiteral("Erreur serveur"));
    co_return reply.jsonObject();
}
