#pragma once
// What the "Rapport situation" screen shows and does: the recent sales of the till's scope as the
// back office knows them, their cancellation, the duplicate of a receipt and the daily report. Nothing
// is read from the local sales store; a cancellation the back office accepts marks the local sale.
//
// The actions are coroutines started from the screen's buttons; each catches everything and tells the
// user in a message bar, and stops quietly when the screen is gone.

#include "models/company_identity.h"
#include "services/printer/ticket_builder.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct RecentSale {
    QString idLocal;
    double totalTtc = 0;
    QString currency;  // "CDF" or "USD"

    // The id upper-cased, cut to its first 8 characters: "TKT-" + this is the ticket number.
    QString reference() const;
};

class ReportPageState : public QObject {
    Q_OBJECT
public:
    explicit ReportPageState(QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::vector<RecentSale>& sales() const { return sales_; }

    // Loads the list; a failure keeps the current list. The loading flag is only set at creation, so a
    // reload after a cancellation happens in place.
    QCoro::Task<void> loadSales();
    // Asks "Annuler la vente", then asks the back office; the list is reloaded when it accepts.
    QCoro::Task<void> cancelSale(QString idLocal);
    QCoro::Task<void> printDuplicate(QString idLocal, QString reference);
    QCoro::Task<void> printDailyReport();

    // --- The texts of the tickets (report_page_tickets.cpp) ----------------------------------------

    // A JSON number as it is; anything else read as decimal text; 0 otherwise.
    static double number(const nlohmann::json& value);
    // "CDF" or "USD" from the trimmed, upper-cased text of `value`; `fallback` for anything else.
    static QString currency(const nlohmann::json& value, const QString& fallback = QStringLiteral("CDF"));
    // The receipt of a duplicate from the back office's sale details ({"vente", "items"}), written by
    // the same rules as the receipt the till printed, so both print the same texts.
    // AppError "Erreur récupération ticket" when "vente" is not an object.
    static ReceiptInputs duplicateReceipt(const nlohmann::json& details, const CompanyIdentity& company,
                                          const QString& reference, const std::optional<QByteArray>& logo);
    // The daily report as 32-column text. Needs the answer's "products" list: AppError "Erreur
    // récupération rapport" without one.
    static QString composeDailyReport(const nlohmann::json& report, const CompanyIdentity& company,
                                      const QDateTime& now, const std::optional<QString>& cashierName);
    // The logo of duplicates and reports (no trim, no frame) at the paper's logo width, decoded off
    // the event loop; nothing when no logo is stored.
    static QCoro::Task<std::optional<QByteArray>> reportLogo(QString logoPath);

signals:
    void changed();

private:
    bool loading_ = true;
    std::vector<RecentSale> sales_;
};
