// Reports computed from the sales received, scoped by the "activity_id" and "caissier_id" a till sends
// when it knows them, and the cancellation of a sale.

#include "api/api_answers.h"
#include "api/endpoints.h"

#include <variant>

namespace endpoints {

namespace {

// Blank or whitespace-only values count as absent. Any other value is returned untrimmed.
std::optional<QString> nonEmpty(std::optional<QString> value)
{
    if (value && value->trimmed().isEmpty())
        return std::nullopt;
    return value;
}

// The scope named by `fields` (the query, or the cancellation's form), or the refusal to answer.
std::variant<ReportScope, HttpResponse> scopeOf(const FormFields& fields, qint64 merchantId)
{
    // activity_id stays text, while caissier_id must read as an integer: "7 " passes after
    // trimming, and "abc" is refused with 400.
    ReportScope scope;
    scope.merchantId = merchantId;
    scope.activityId = nonEmpty(fields.value(QStringLiteral("activity_id")));
    if (const std::optional<QString> cashier = nonEmpty(fields.value(QStringLiteral("caissier_id")))) {
        bool numeric = false;
        scope.caissierId = cashier->trimmed().toLongLong(&numeric);
        if (!numeric)
            return refusal(QStringLiteral("« caissier_id » invalide : %1").arg(*cashier), 400);
    }
    return scope;
}

} // namespace

HttpResponse lastSales(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    auto scope = scopeOf(request.query, merchantId);
    // A refusal built by scopeOf is returned unchanged.
    if (auto* refused = std::get_if<HttpResponse>(&scope))
        return *refused;
    Json sales = services.reports.lastSales(std::get<ReportScope>(scope), 5);
    // The count is read from the array before the array is moved into "sales".
    return success({{"count", sales.size()}, {"sales", std::move(sales)}});
}

HttpResponse cancelSale(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    // Only a form body is accepted. The prefix test lets "...; charset=UTF-8" through, and toLower
    // makes the type case-insensitive.
    if (!request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        return refusal(QStringLiteral("Requête invalide : formulaire (application/x-www-form-urlencoded) attendu."), 400);
    const FormFields form = FormFields::parse(request.body);
    const std::optional<QString> idLocal = nonEmpty(form.value(QStringLiteral("id_local")));
    if (!idLocal)
        return refusal(QStringLiteral("Identifiant de vente « id_local » manquant."), 400);
    // Activity and cashier come from the same form as id_local and are passed to cancel as limits.
    // A sale of another activity or cashier is refused.
    auto scope = scopeOf(form, merchantId);
    if (auto* refused = std::get_if<HttpResponse>(&scope))
        return *refused;
    const ReportScope& limits = std::get<ReportScope>(scope);
    switch (services.sales.cancel(merchantId, *idLocal, limits.activityId, limits.caissierId)) {
    // Cancelling twice still succeeds, with already_cancelled set, so repeating the request gets a
    // success answer.
    case CancelOutcome::Cancelled:
        return success({{"message", "Vente annulée."}, {"id_local", idLocal->toStdString()}});
    case CancelOutcome::AlreadyCancelled:
        return success({{"message", "Vente déjà annulée."}, {"id_local", idLocal->toStdString()},
                        {"already_cancelled", true}});
    // These refusals keep HTTP status 200; only the "status" field marks them as errors.
    case CancelOutcome::NotFound:
        return refusal(QStringLiteral("Vente introuvable."));
    case CancelOutcome::OtherActivity:
        return refusal(QStringLiteral("Cette vente n'appartient pas à l'activité en cours."));
    case CancelOutcome::OtherCashier:
        return refusal(QStringLiteral("Cette vente a été enregistrée par un autre caissier."));
    }
    // Reached only for a value outside the listed outcomes.
    return refusal(QStringLiteral("Annulation impossible."));
}

HttpResponse saleDetails(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    const std::optional<QString> idLocal = nonEmpty(request.query.value(QStringLiteral("id_local")));
    if (!idLocal)
        return refusal(QStringLiteral("Identifiant de vente « id_local » manquant."), 400);
    // Details are looked up by merchant and id_local only; no activity or cashier scope applies
    // here.
    std::optional<Json> details = services.sales.details(merchantId, *idLocal);
    if (!details)
        return refusal(QStringLiteral("Vente introuvable."));
    return success(std::move(*details));
}

HttpResponse dailyReport(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    auto scope = scopeOf(request.query, merchantId);
    if (auto* refused = std::get_if<HttpResponse>(&scope))
        return *refused;
    const std::optional<MerchantSettings> merchant = services.accounts.find(merchantId);
    if (!merchant)
        return invalidTokenAnswer();
    // The report JSON is sent as it is, without the "status": "success" wrapper that success()
    // adds.
    return HttpResponse::json(services.reports.dailyReport(std::get<ReportScope>(scope), *merchant));
}

HttpResponse todaySummary(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    auto scope = scopeOf(request.query, merchantId);
    if (auto* refused = std::get_if<HttpResponse>(&scope))
        return *refused;
    const std::optional<MerchantSettings> merchant = services.accounts.find(merchantId);
    if (!merchant)
        return invalidTokenAnswer();
    return HttpResponse::json(services.reports.todaySummary(std::get<ReportScope>(scope), *merchant));
}

} // namespace endpoints
