#pragma once
// The fixture of the back-office tests: the program's shared back-office process, sign-in with token
// reuse, the admin routes, and builders for the sales a till uploads.

#include "backoffice_process.h"
#include "http_client.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

inline const QString demoEmail = QStringLiteral("demo@brindovel.test");
inline const QString usdEmail = QStringLiteral("etoile@brindovel.test");
inline const QString demoPassword = QStringLiteral("demo1234");

// The back office shared by every test of the program (started by test_main.cpp).
BackofficeProcess& sharedBackoffice();

struct SaleLine {
    qint64 productId;
    QString name;
    double price;
    qint64 quantity;
};

// A sale as the till records it; amounts in the main currency.
struct SaleSpec {
    QString id = {};                    // empty: a fresh UUID
    std::optional<qint64> cashierId = 1;
    QString cashierName = QStringLiteral("Awa");
    QString currency = QStringLiteral("CDF");
    bool vat = false;
    double vatRate = 16.0;
    std::optional<QString> activityId = {};
    QString date = {};                  // empty: now
    QString paymentMode = QStringLiteral("cash");
    QList<SaleLine> lines = {{18, QStringLiteral("Primus 72 cl"), 3500.0, 2}};
};

// {"vente": ..., "items": [...]} with every column the till sends, REAL columns as reals.
Json saleEntry(const SaleSpec& spec);
QString newId();
QString nowText();           // the till's local time format
QString daysAgo(int days);   // the same, `days` days ago at noon

class BackofficeTest : public ::testing::Test {
protected:
    void TearDown() override;

    BackofficeProcess& server() { return sharedBackoffice(); }
    HttpClient& http() { return http_; }

    // A token of the merchant, signed in once per program (and again after a reset).
    QString tokenOf(const QString& email = demoEmail);
    HeaderList withToken(const QString& email = demoEmail) { return {{"X-API-TOKEN", tokenOf(email).toUtf8()}}; }

    HttpResult apiGet(const QString& pathAndQuery, const QString& email = demoEmail);
    HttpResult apiPost(const QString& path, const Json& body, const QString& email = demoEmail);
    HttpResult signIn(const QString& email, const QString& password, const Json& device = Json::object());

    // An admin route's JSON answer (the test fails when it is not a success).
    Json admin(const QByteArray& method, const QString& pathAndQuery, const Json& body = Json::object());
    void resetBackoffice();
    // After revoking tokens: the next tokenOf() signs in again.
    static void forgetCachedTokens();

    HttpResult uploadSales(const QList<Json>& entries, const QString& email = demoEmail);

private:
    HttpClient http_{sharedBackoffice().port()};
};
