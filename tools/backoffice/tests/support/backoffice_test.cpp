/*
 * Implements the fixture's helpers, which all reach the shared back office through one HttpClient
 * per test. Tokens are cached per e-mail in a hash that lives for the whole test program, filled
 * by tokenOf() on first use and emptied by resetBackoffice() and forgetCachedTokens(), so tests
 * share sessions until a reset or revocation. saleEntry() builds one sale in the till's upload
 * shape, and uploadSales() posts entries as a data array to sync_sales.php.
 */
#include "backoffice_test.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

namespace {

// A function-local static, so the cache survives from one test to the next.
QHash<QString, QString>& tokens()
{
    static QHash<QString, QString> byEmail;
    return byEmail;
}

} // namespace

void BackofficeTest::TearDown()
{
    // A fault left behind would spoil the next test.
    http_.send("DELETE", QStringLiteral("/__admin/faults"));
}

HttpResult BackofficeTest::signIn(const QString& email, const QString& password, const Json& device)
{
    Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
    // Device fields are merged into the body; a key named email or password in `device` would
    // replace the credentials.
    body.update(device);
    return http_.postJson(QStringLiteral("/api/api_login.php"), body);
}

QString BackofficeTest::tokenOf(const QString& email)
{
    // On a failed sign-in the test fails, nothing is cached and an empty token is returned, so the
    // next call tries again.
    if (!tokens().contains(email)) {
        const HttpResult answer = signIn(email, demoPassword);
        const Json body = answer.json();
        EXPECT_EQ(body.value("status", ""), "success") << answer.body.toStdString();
        if (body.value("status", "") != "success")
            return QString();
        tokens().insert(email, QString::fromStdString(body.value("api_token", "")));
    }
    return tokens().value(email);
}

HttpResult BackofficeTest::apiGet(const QString& pathAndQuery, const QString& email)
{
    return http_.get(QStringLiteral("/api") + pathAndQuery, withToken(email));
}

HttpResult BackofficeTest::apiPost(const QString& path, const Json& body, const QString& email)
{
    return http_.postJson(QStringLiteral("/api") + path, body, withToken(email));
}

Json BackofficeTest::admin(const QByteArray& method, const QString& pathAndQuery, const Json& body)
{
    // The body is sent even for GET and DELETE, and no token goes with admin routes.
    const std::string text = body.dump();
    const HttpResult answer = http_.send(method, pathAndQuery, QByteArray::fromStdString(text));
    const Json parsed = answer.json();
    EXPECT_EQ(parsed.value("status", ""), "success") << method.toStdString() << ' ' << pathAndQuery.toStdString()
                                                     << ": " << answer.body.toStdString();
    return parsed;
}

void BackofficeTest::resetBackoffice()
{
    admin("POST", QStringLiteral("/__admin/reset"));
    // Cached tokens are dropped so that the next tokenOf() signs in against the reset state.
    forgetCachedTokens();
}

void BackofficeTest::forgetCachedTokens() { tokens().clear(); }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString daysAgo(int days)
{
    // Noon of the day `days` before today; daysAgo(1) gives yesterday at 12:00:00.000.
    return QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Json saleEntry(const SaleSpec& spec)
{
    const std::string id = (spec.id.isEmpty() ? newId() : spec.id).toStdString();
    double total = 0;
    Json items = Json::array();
    // Line ids restart at 1 in each sale.
    qint64 lineId = 1;
    for (const SaleLine& line : spec.lines) {
        const double subtotal = line.price * static_cast<double>(line.quantity);
        total += subtotal;
        items.push_back({{"id", lineId++},
                         {"vente_id", id},
                         {"user_id", 1},
                         {"product_id", line.productId},
                         {"nom_produit", line.name.toStdString()},
                         {"prix", line.price},
                         {"quantite", line.quantity},
                         {"subtotal", subtotal}});
    }
    // With the default line, 3500 × 2 = 7000, and VAT at 16, vatAmount is 1120, totalTtc 8120, the
    // amount received 8620 and the change 500.
    const double vatAmount = spec.vat ? total * spec.vatRate / 100.0 : 0.0;
    const double totalTtc = total + vatAmount;
    const double received = totalTtc + 500.0;
    Json vente = {{"id", id},
                  {"user_id", 1},
                  {"caissier_id", spec.cashierId ? Json(*spec.cashierId) : Json()},
                  {"caissier_nom", spec.cashierId ? Json(spec.cashierName.toStdString()) : Json()},
                  {"total", total},
                  {"montant_recu", received},
                  {"monnaie", received - totalTtc},
                  {"mode_paiement", spec.paymentMode.toStdString()},
                  {"date_vente", (spec.date.isEmpty() ? nowText() : spec.date).toStdString()},
                  {"synced", 0},
                  {"tva_enabled", spec.vat ? 1 : 0},
                  {"tva_rate", spec.vat ? spec.vatRate : 0.0},
                  {"tva_amount", vatAmount},
                  {"total_ttc", totalTtc},
                  {"devise_principale_vente", spec.currency.toStdString()},
                  {"devise_paiement", spec.currency.toStdString()},
                  {"montant_recu_saisi", received},
                  {"montant_recu_principal", received},
                  {"monnaie_devise", received - totalTtc},
                  {"taux_change_applique", 0.0},
                  {"activity_id", spec.activityId ? Json(spec.activityId->toStdString()) : Json()},
                  {"status", "completed"}};
    return {{"vente", std::move(vente)}, {"items", std::move(items)}};
}

HttpResult BackofficeTest::uploadSales(const QList<Json>& entries, const QString& email)
{
    Json data = Json::array();
    for (const Json& entry : entries)
        data.push_back(entry);
    return apiPost(QStringLiteral("/sync_sales.php"), {{"data", std::move(data)}}, email);
}
