// The texts the reports screen prints: the duplicate receipt and the daily report.

#include "formatters.h"
#include "models/exact_money.h"
#include "models/json_values.h"
#include "models/sale_change.h"
#include "pages/reports/report_page_state.h"
#include "platform/app_error.h"
#include "services/printer_service.h"
#include "services/printer_utils.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Every line of the daily report is laid out for this width.
constexpr int kReportWidth = 32;

using json_values::field;

// Two decimals with a decimal comma, no grouping: "1234567,50".
QString decimalComma(double amount)
{
    // The exact cent path is tried first, with spaces stripped from its text; when ExactMoney::of
    // gives nothing, the two-decimal text of QString::number has its point swapped for a comma.
    if (const std::optional<ExactMoney> exact = ExactMoney::of(amount, ExactMoney::Unit::Cent))
        return Formatters::units(exact->roundedUnits(), ExactMoney::Unit::Cent).remove(QLatin1Char(' '));
    return QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// "LABEL :" on the left and the value on the right of a 32-column line; the value goes on the next
// line when they do not fit with at least one space between.
QString reportRow(const QString& label, const QString& value)
{
    // "TOTAL FC :" is 10 characters and "1234567,50 FC" 13, so 32 - 23 = 9 spaces; at 32 or more
    // characters together there is no room for a space, so the value moves to the next line.
    const qsizetype spaces = kReportWidth - label.size() - value.size();
    if (spaces <= 0)
        return label + QLatin1Char('\n') + value;
    return label + QString(spaces, QLatin1Char(' ')) + value;
}

bool isOne(const nlohmann::json& value)
{
    // Booleans are read as they are; anything else must read as the number 1, so 1, 1.0 and the
    // text "1" count and 2 does not.
    return value.is_boolean() ? value.get<bool>() : ReportPageState::number(value) == 1;
}

// The amount of an item line: the first of "subtotal", "montant", "prix", "total" that is present.
double itemAmount(const nlohmann::json& item)
{
    // The first key present wins even when its value reads as 0: an item with both "subtotal" and
    // "prix" uses "subtotal".
    for (const char* key : {"subtotal", "montant", "prix", "total"}) {
        if (json_values::has(item, key))
            return ReportPageState::number(field(item, key));
    }
    // No known key: the line is printed with 0.
    return 0;
}

} // namespace

// Delegates to json_values::decimal.
double ReportPageState::number(const nlohmann::json& value) { return json_values::decimal(value); }

QString ReportPageState::currency(const nlohmann::json& value, const QString& fallback)
{
    // " usd " gives "USD"; "EUR", empty or non-text gives the fallback.
    const QString code = json_values::text(value).trimmed().toUpper();
    if (code == QStringLiteral("CDF") || code == QStringLiteral("USD"))
        return code;
    return fallback;
}

ReceiptInputs ReportPageState::duplicateReceipt(const nlohmann::json& details, const CompanyIdentity& company,
                                                const QString& reference, const std::optional<QByteArray>& logo)
{
    const nlohmann::json& vente = field(details, "vente");
    // Thrown before anything is built, so no partial receipt comes out.
    if (!vente.is_object())
        throw AppError(QStringLiteral("Erreur récupération ticket"));

    QString itemsText;
    const nlohmann::json& items = field(details, "items");
    if (items.is_array()) {
        for (const nlohmann::json& item : items) {
            // One line per item, with the product name trimmed and the quantity truncated to a
            // whole number; a missing or non-array "items" prints no item lines.
            itemsText += TicketBuilder::itemsTextLine(json_values::text(field(item, "nom_produit")).trimmed(),
                                                      json_values::truncated(number(field(item, "quantite"))),
                                                      itemAmount(item));
        }
    }

    const double totalTtc = number(field(vente, "total_ttc"));
    const double vatAmount = number(field(vente, "tva_amount"));
    // The typed received amount is preferred over "montant_recu" whenever the key is present.
    const double received = json_values::has(vente, "montant_recu_saisi") ? number(field(vente, "montant_recu_saisi"))
                                                                          : number(field(vente, "montant_recu"));
    const double change = number(field(vente, "monnaie"));
    const QString mainCurrency = currency(field(vente, "devise_principale_vente"));
    // The sub-total as the till had it: what was owed less the VAT, without binary noise.
    const std::optional<ExactMoney> owed = ExactMoney::of(totalTtc, mainCurrency);
    const std::optional<ExactMoney> vat = ExactMoney::of(vatAmount, mainCurrency);
    // The subtraction is done in ExactMoney when both amounts convert for the currency, and in
    // plain doubles otherwise.
    const double subtotal = owed && vat ? (*owed - *vat).amount() : totalTtc - vatAmount;

    ReceiptInputs inputs;
    inputs.title = company.nameOrBrand() + QStringLiteral("\n** DUPLICATA **");
    inputs.companyAddress = company.address;
    inputs.phone = company.phone;
    inputs.itemsText = itemsText;
    inputs.logo = logo;
    inputs.mainCurrency = mainCurrency;
    // A missing or unknown payment currency falls back to the sale's main currency rather than to
    // CDF.
    inputs.paymentCurrency = currency(field(vente, "devise_paiement"), mainCurrency);
    inputs.ticketNo = QStringLiteral("TKT-") + reference;
    inputs.subtotalText = Formatters::formatNumber(subtotal);
    inputs.totalText = Formatters::formatNumber(totalTtc);
    inputs.vatAmountText = Formatters::formatNumber(vatAmount);
    inputs.vatEnabled = isOne(field(vente, "tva_enabled"));
    inputs.vatRate = Formatters::percent(number(field(vente, "tva_rate")));
    inputs.receivedText = Formatters::formatNumber(received);
    inputs.changeText = sale_change::mainText(mainCurrency, change);
    // The equivalent is always the other of the two currencies.
    inputs.equivCurrency = mainCurrency == QStringLiteral("CDF") ? QStringLiteral("USD") : QStringLiteral("CDF");
    inputs.equivText = sale_change::otherText(mainCurrency, change, number(field(vente, "taux_change_applique")));
    return inputs;
}

QString ReportPageState::composeDailyReport(const nlohmann::json& report, const CompanyIdentity& company,
                                            const QDateTime& now, const std::optional<QString>& cashierName)
{
    const nlohmann::json& products = field(report, "products");
    if (!products.is_array())
        throw AppError(QStringLiteral("Erreur récupération rapport"));
    const QString doubleRule(kReportWidth, QLatin1Char('='));
    const QString rule(kReportWidth, QLatin1Char('-'));
    const QString date = TicketBuilder::formatNow(now);

    QStringList lines{company.nameOrBrand(), company.address, company.phone, QString(), doubleRule,
                      QStringLiteral("RAPPORT DU JOUR"),
                      QString((kReportWidth - date.size()) / 2, QLatin1Char(' ')) + date, doubleRule,
                      QStringLiteral("PRODUIT") + QString(kReportWidth - 10, QLatin1Char(' ')) + QStringLiteral("QTE"), rule};
    for (const nlohmann::json& product : products) {
        // Names are cut to 28 characters and padded to 28, leaving 4 columns for the right-aligned
        // quantity.
        const QString name = json_values::text(field(product, "nom_produit")).trimmed().left(28);
        const QString quantity = QString::number(json_values::truncated(number(field(product, "total_qte"))));
        lines.append(name.leftJustified(28, QLatin1Char(' ')) + quantity.rightJustified(4, QLatin1Char(' ')));
    }

    const nlohmann::json& perCurrency = field(report, "totaux_par_devise");
    // The CDF total is read from "totaux_par_devise" first, then "total_cdf", then "total"; the
    // USD total from the map, then "total_usd", and 0 when neither is present.
    const double cdf = json_values::has(perCurrency, "CDF")  ? number(field(perCurrency, "CDF"))
                       : json_values::has(report, "total_cdf") ? number(field(report, "total_cdf"))
                                                               : number(field(report, "total"));
    const double usd = json_values::has(perCurrency, "USD") ? number(field(perCurrency, "USD"))
                                                            : number(field(report, "total_usd"));
    lines << rule
          << reportRow(QStringLiteral("NOMBRE DE TICKETS :"),
                       QString::number(json_values::truncated(number(field(report, "tickets")))))
          << rule << QStringLiteral("CHIFFRE D'AFFAIRES")
          << reportRow(QStringLiteral("TOTAL FC :"), decimalComma(cdf) + QStringLiteral(" FC"))
          << reportRow(QStringLiteral("TOTAL USD :"), decimalComma(usd) + QStringLiteral(" $")) << doubleRule;
    QString text = lines.join(QLatin1Char('\n'));
    // The cashier line comes after the closing rule and ends with a newline, only when a cashier
    // is active.
    if (cashierName)
        text += QStringLiteral("\nCaissier : ") + *cashierName + QLatin1Char('\n');
    return text;
}

QCoro::Task<std::optional<QByteArray>> ReportPageState::reportLogo(QString logoPath)
{
    // No stored logo: nothing is decoded and the ticket prints without one.
    if (logoPath.isEmpty())
        co_return std::nullopt;
    // The width is read on the calling thread before the worker starts and is passed into the
    // closure by value.
    const int width = PrinterService::getLogoWidthPx();
    struct Decoded {
        QByteArray raster;
        QString error;
    };
    // Decoding a picture can take a while: off the event loop, errors carried back as values. The
    // closure and the future are named before the wait: GCC 12 destroys a closure that is a temporary
    // of a co_await expression twice.
    const auto decode = [logoPath, width]() -> Decoded {
        try {
            // Exceptions are caught inside the worker and carried back as text, so none cross
            // threads.
            return {generateReportLogoBytes(logoPath, width), {}};
        } catch (const std::exception& error) {
            return {{}, QString::fromUtf8(error.what())};
        }
    };
    QFuture<Decoded> decoding = QtConcurrent::run(decode);
    const Decoded decoded = co_await decoding;
    // The worker's error text is rethrown on the coroutine side as an AppError, so the caller's
    // catch reports it.
    if (!decoded.error.isEmpty())
        throw AppError(decoded.error);
    co_return decoded.raster;
}
