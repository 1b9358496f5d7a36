#pragma once
// The activity report printed when the last cashier closes an activity: a 32-column text with the
// shop's heading, the activity's period, the quantity sold of each product, the totals by payment mode
// and each cashier's turnover. TicketBuilder::buildDailyReport styles it line by line.
//
// The figures are those the closure screen showed when the closure was confirmed; only the product
// quantities are read again from the store.

#include "database/activity_records.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace activity_report {

constexpr int kWidth = 32;
constexpr int kProductNameChars = 27;
constexpr int kQuantityChars = 5;

struct Inputs {
    // The company preferences; absent and empty differ: only an absent name reads "BRINDOVEL".
    std::optional<QString> companyName;
    std::optional<QString> companyAddress;
    std::optional<QString> phone;
    std::optional<QString> dateDebut;  // the activity's start as stored
    QDateTime closedAt;
    QString currencyLabel;             // "FC" or "USD"
    ActivityFigures figures;
    std::vector<ActivityCashierSummary> summaries;
    std::vector<ActivityProductQuantity> products;
};

// left, spaces, right on one 32-column line; left and right on two lines when they leave no space.
QString twoSided(const QString& left, const QString& right);
// Centred on 32 columns (spaces on the left only); a text of 32 or more is left as it is.
QString centred(const QString& text);
// The name cut or padded to 27 columns, then the quantity right-aligned on 5 (or more, when longer).
QString productLine(const QString& name, qint64 quantity);
// A summed quantity as a whole number: a number cut, a text read as an integer, anything else 0.
qint64 quantityOf(const SqlValue& value);

// The whole report, every line ended by a line break.
QString compose(const Inputs& inputs);

} // namespace activity_report
