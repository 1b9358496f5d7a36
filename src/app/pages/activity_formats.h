#pragma once
// How the activity screens and the activity report write amounts and dates, and read a typed amount.
//
// Money on both screens and in the report is the till's screen money (Formatters::money): "1 234 567 FC"
// (whole francs, halves away from zero) and "1 234,50 USD", a minus sign in front of a negative amount.
// Dates as "12/03/2025 à 18:40", seconds and their fractions cut; on the history "Date inconnue" when a
// date is missing or unreadable.

#include "platform/sql_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace activity_formats {

// "USD" when `currency` is "USD" in any case, else "FC".
QString currencyLabel(const QString& currency);

// The closure screen's money; `signed` puts "+" in front of an amount above 0.
QString closureMoney(double amount, const QString& currencyLabel, bool withPlusSign = false);
// A stored ISO-8601 date and time as "dd/MM/yyyy à HH:mm" in local time (a date with a zone is
// converted first); "—" when missing or empty; the text itself when it cannot be read.
QString closureDateTime(const std::optional<QString>& isoText);
QString closureDateTime(const QDateTime& time);

QString historyMoney(double amount, const QString& currency);
QString historyDate(const std::optional<QString>& isoText);

// A stored value read leniently: a number as it is, a text read as a decimal number, anything else 0.
double numberOf(const SqlValue& value);

// A typed amount: spaces removed, "," read as ".", then a decimal number ("1 200 000" and
// "1200000,50" read; "1.200.000" does not). Nothing when it cannot be read.
std::optional<double> parseAmount(const QString& text);

// A stored amount as the amount field shows it again: shortest decimal form, with ".0" after a whole
// number (1200000 → "1200000.0", 1200000.5 → "1200000.5").
QString plainNumberText(double amount);

} // namespace activity_formats
