#pragma once
// TicketBuilder turns a sale, a table order or a composed text report into the exact ESC/POS bytes a
// thermal receipt printer prints. It does no input or output: the bytes go to PrinterService. Every
// text reaches the printer folded to 7-bit ASCII (ascii_folding.h); the builders cannot fail on any
// text. The receipt reads the clock once, for its date line.
//
// The layout helpers are public because the screens' own tickets are made of the same rows.

#include "services/printer/ticket_layout.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What a receipt says. Every amount arrives as text, already formatted by the caller.
struct ReceiptInputs {
    QString companyAddress;
    QString changeText;                  // change given back, in the main currency
    QString equivText;                   // the change in the other currency; "", "0" ... when none
    QString equivCurrency;
    QString title;                       // company name; a duplicate adds "\n** DUPLICATA **"
    QString itemsText;                   // one "name|quantity|amount" line per item
    std::optional<QByteArray> logo;      // a raster from printer_utils, placed above the title
    QString mainCurrency;
    QString paymentCurrency;
    QString phone;
    QString receivedText;                // amount handed over, in the payment currency
    QString ticketNo;
    QString subtotalText;
    QString totalText;
    QString vatAmountText;
    bool vatEnabled = false;
    QString vatRate;                     // printed as given
};

class TicketBuilder {
public:
    static QByteArray buildReceipt(const ReceiptInputs& inputs, const TicketLayout& layout);
    // Styles a report composed as 32-column text lines: title, "RAPPORT DU JOUR" headings, alignment.
    static QByteArray buildDailyReport(const std::optional<QByteArray>& logo, const QString& reportText);

    // "USD" stays "USD"; every other code, whatever its case, is "CDF".
    static QString normaliseCurrency(const QString& code);
    // One line of `itemsText`: "name|quantity|amount" and a newline, the amount written by
    // Formatters::formatNumber. A "|" or a line break inside the name would split the line: each
    // becomes "/" or a space.
    static QString itemsTextLine(const QString& name, qint64 quantity, double amount);
    // "$" for USD, "FC" for anything else.
    static QString currencyLabel(const QString& code);

    static QString asciiReceipt(const QString& text);
    static void appendText(QByteArray& out, const QString& text);
    static QString line(const TicketLayout& layout);
    static QStringList wrap(const QString& text, int width);
    static QString fitRight(const QString& text, int width);
    static QString itemRow(const TicketLayout& layout, const QString& name, const QString& quantity,
                           const QString& amount);
    static QString paymentRow(const TicketLayout& layout, const QString& label, const QString& value);
    // "05/03/2025 09:07": day, month, hour and minute on two digits, the year as it is.
    static QString formatNow(const QDateTime& now);
    // The printer draws the QR symbol itself from these commands; `data` is folded to ASCII first.
    static QByteArray qrCodeCommands(const QString& data);
};
