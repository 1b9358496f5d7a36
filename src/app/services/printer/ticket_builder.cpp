/*
 * Builds a receipt's ESC/POS bytes and supplies the text helpers that receipts and other tickets
 * are made of. ReceiptWriter appends the header, the ticket identity, items, totals, payment and
 * footer to one buffer in that order, switching alignment, bold and size around its text. All text
 * goes through the ASCII folding helpers, and the row helpers pad or break lines to the
 * TicketLayout widths so that columns line up.
 */
#include "services/printer/ticket_builder.h"

#include "formatters.h"
#include "platform/platform.h"
#include "services/printer/ascii_folding.h"
#include "services/printer/escpos_commands.h"

namespace {

// Shorter ticket numbers are left-padded with zeros, so "42" prints as "00042"; longer ones are
// kept whole.
constexpr int kMinimumTicketNumberDigits = 5;

// Called with text that is already trimmed; these spellings mean there is no equivalent amount, so
// the EQUIV. row is left out.
bool isNoAmount(const QString& trimmed)
{
    return trimmed.isEmpty() || trimmed == u"0" || trimmed == u"0.0" || trimmed == u"0.00";
}

// Walks one past the end so that the last word is closed by the same boundary test. Runs of
// whitespace yield no empty words, unlike QString::split.
QStringList splitOnWhitespace(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool boundary = i == text.size() || text.at(i).isSpace();
        if (boundary && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    return words;
}

// The receipt's body, step by step, appended to one byte buffer.
class ReceiptWriter {
public:
    ReceiptWriter(const ReceiptInputs& inputs, const TicketLayout& layout)
        : in_(inputs), layout_(layout),
          mainCurrency_(TicketBuilder::normaliseCurrency(inputs.mainCurrency)),
          paymentCurrency_(TicketBuilder::normaliseCurrency(inputs.paymentCurrency)),
          mainLabel_(TicketBuilder::currencyLabel(mainCurrency_)),
          paymentLabel_(TicketBuilder::currencyLabel(paymentCurrency_)),
          equivLabel_(TicketBuilder::currencyLabel(inputs.equivCurrency.toUpper()))
    {
        out_.reserve(2048 + (inputs.logo ? inputs.logo->size() : 0));
    }

    // The section order is the order on paper, and each section relies on the alignment the
    // previous one left: the header ends left-aligned, and payment ends centred for the footer.
    QByteArray write()
    {
        header();
        ticketIdentity();
        items();
        totals();
        payment();
        footer();
        return out_;
    }

private:
    void text(const QString& line) { TicketBuilder::appendText(out_, line); }
    void rule() { text(TicketBuilder::line(layout_)); }
    QString folded(const QString& value) const { return TicketBuilder::asciiReceipt(value); }
    QString foldedCapitals(const QString& value) const { return folded(value).toUpper(); }
    void amountRow(const QString& label, const QString& amount, const QString& currencyLabel)
    {
        text(TicketBuilder::paymentRow(layout_, label, amount + u' ' + currencyLabel) + u'\n');
    }

    // Double width halves the characters of a line. A title line that does not fit breaks between
    // words, as the address does, rather than where the printer runs out of room; one that fits is
    // printed as typed.
    QString largeTitle(const QString& title) const
    {
        // With a 32-character layout a double-width title gets 16 characters, so "BOUTIQUE DU
        // CENTRE VILLE" (24) wraps to "BOUTIQUE DU" and "CENTRE VILLE".
        const int largeChars = layout_.lineChars / 2;
        QStringList lines;
        for (const QString& line : title.split(u'\n'))
            lines += line.size() > largeChars ? TicketBuilder::wrap(line, largeChars) : QStringList{line};
        return lines.join(u'\n');
    }

    void header()
    {
        out_ += escpos::reset;
        out_ += escpos::alignCenter;
        // The logo is raw raster bytes from the caller and is appended as is, without folding.
        if (in_.logo) {
            out_ += *in_.logo;
            out_ += '\n';
        }
        out_ += escpos::boldOn;
        // Big text and bold are switched off right after the title so that the address and phone
        // print at normal size.
        out_ += escpos::bigText;
        text(largeTitle(foldedCapitals(in_.title)) + u'\n');
        out_ += escpos::normalText;
        out_ += escpos::boldOff;
        if (!in_.companyAddress.isEmpty())
            text(TicketBuilder::wrap(foldedCapitals(in_.companyAddress), layout_.lineChars).join(u'\n') + u'\n');
        if (!in_.phone.isEmpty())
            text(QStringLiteral("TEL: ") + folded(in_.phone) + u'\n');
        rule();
        out_ += escpos::alignLeft;
    }

    void ticketIdentity()
    {
        text(QStringLiteral("TICKET No: ") + in_.ticketNo.rightJustified(kMinimumTicketNumberDigits, u'0') + u'\n');
        text(QStringLiteral("DATE: ") + TicketBuilder::formatNow(platform::clock().now()) + u'\n');
    }

    void items()
    {
        rule();
        // The headings use the same column widths and single-space gaps as itemRow, so each
        // heading sits over its values.
        text(QStringLiteral("PRODUIT").leftJustified(layout_.nameChars) + u' '
             + QStringLiteral("QTE").rightJustified(layout_.qtyChars) + u' '
             + QStringLiteral("MONTANT").rightJustified(layout_.amountChars) + u'\n');
        rule();
        // Trimming first means an empty or blank item list prints only the rules, with no empty
        // row.
        const QString itemsText = in_.itemsText.trimmed();
        if (!itemsText.isEmpty()) {
            for (const QString& itemLine : itemsText.split(u'\n'))
                item(itemLine);
        }
        rule();
    }

    void item(const QString& itemLine)
    {
        const QStringList fields = itemLine.trimmed().split(u'|');
        // A line with fewer than three fields is printed as wrapped free text rather than dropped;
        // fields past the third are ignored.
        if (fields.size() < 3) {
            text(TicketBuilder::wrap(folded(itemLine), layout_.lineChars).join(u'\n') + u'\n');
            return;
        }
        const QString name = foldedCapitals(fields[0].trimmed());
        // Quantity "3" prints as "X3", and amount text "1 500" becomes "1 500 FC" when the main
        // currency is CDF.
        const QString quantity = u'X' + folded(fields[1].trimmed());
        const QString amount = folded(fields[2].trimmed()) + u' ' + mainLabel_;
        text(TicketBuilder::itemRow(layout_, name, quantity, amount) + u'\n');
    }

    void totals()
    {
        // With VAT, the subtotal and tax lines print left-aligned and only the TTC total is
        // centred and bold; without VAT, the subtotal alone is the bold total.
        if (in_.vatEnabled) {
            amountRow(QStringLiteral("TOTAL HT :"), in_.subtotalText, mainLabel_);
            amountRow(QStringLiteral("TVA (") + in_.vatRate + QStringLiteral("%) :"), in_.vatAmountText, mainLabel_);
            rule();
            out_ += escpos::alignCenter;
            out_ += escpos::boldOn;
            amountRow(QStringLiteral("TOTAL TTC :"), in_.totalText, mainLabel_);
        } else {
            out_ += escpos::alignCenter;
            out_ += escpos::boldOn;
            amountRow(QStringLiteral("TOTAL :"), in_.subtotalText, mainLabel_);
        }
        out_ += escpos::boldOff;
        out_ += escpos::alignLeft;
        rule();
    }

    void payment()
    {
        // The amount received is labelled in the payment currency, while the change is always
        // labelled in the main one.
        amountRow(QStringLiteral("MONTANT RECU :"), in_.receivedText, paymentLabel_);
        amountRow(QStringLiteral("MONNAIE RENDUE :"), in_.changeText, mainLabel_);
        const QString equivalent = in_.equivText.trimmed();
        // The row appears only for a sale paid in another currency with a real amount: with main
        // CDF, payment USD and equiv "0.00", nothing is printed.
        if (paymentCurrency_ != mainCurrency_ && !isNoAmount(equivalent))
            amountRow(QStringLiteral("EQUIV. :"), equivalent, equivLabel_);
        rule();
        out_ += escpos::alignCenter;
    }

    void footer()
    {
        text(QStringLiteral("DECOUVREZ BRINDOVEL POS\n"));
        text(QStringLiteral("GESTION DES VENTES ET DU STOCK\n"));
        text(QStringLiteral("SCANNEZ POUR EN SAVOIR PLUS\n\n"));
        out_ += TicketBuilder::qrCodeCommands(platform::deployment().receiptQrLink);
        out_ += '\n';
        text(QStringLiteral("MERCI POUR VOTRE VISITE\n"));
        text(QStringLiteral("A TRES BIENTOT !\n\n\n"));
        out_ += escpos::cutPaper;
    }

    const ReceiptInputs& in_;
    const TicketLayout& layout_;
    const QString mainCurrency_;
    const QString paymentCurrency_;
    const QString mainLabel_;
    const QString paymentLabel_;
    const QString equivLabel_;
    QByteArray out_;
};

} // namespace

QByteArray TicketBuilder::buildReceipt(const ReceiptInputs& inputs, const TicketLayout& layout)
{
    return ReceiptWriter(inputs, layout).write();
}

QString TicketBuilder::normaliseCurrency(const QString& code)
{
    return code.toUpper() == u"USD" ? QStringLiteral("USD") : QStringLiteral("CDF");
}

QString TicketBuilder::itemsTextLine(const QString& name, qint64 quantity, double amount)
{
    QString safeName;
    safeName.reserve(name.size());
    // Control characters and Unicode line or paragraph separators become spaces so that the name
    // stays on one items line; other characters, accents included, are kept for later folding.
    for (const QChar character : name) {
        if (character == u'|')
            safeName.append(u'/');
        else if (character.category() == QChar::Other_Control || character == QChar::LineSeparator
                 || character == QChar::ParagraphSeparator)
            safeName.append(u' ');
        else
            safeName.append(character);
    }
    // A name "Coca|Cola" with quantity 2 gives "Coca/Cola|2|", followed by formatNumber's text for
    // the amount and a newline.
    return safeName + u'|' + QString::number(quantity) + u'|' + Formatters::formatNumber(amount) + u'\n';
}

QString TicketBuilder::currencyLabel(const QString& code)
{
    return code.toUpper() == u"USD" ? QStringLiteral("$") : QStringLiteral("FC");
}

QString TicketBuilder::asciiReceipt(const QString& text) { return foldToPrintableAscii(text); }

void TicketBuilder::appendText(QByteArray& out, const QString& text) { appendFoldedAscii(out, text); }

QString TicketBuilder::line(const TicketLayout& layout)
{
    return QString(layout.lineChars, u'-') + u'\n';
}

QStringList TicketBuilder::wrap(const QString& text, int width)
{
    // A width below 1 is treated as 1 so that the chunking loop always advances.
    width = std::max(width, 1);
    QStringList lines;
    QString current;
    for (const QString& word : splitOnWhitespace(text)) {
        // A word wider than the line starts a fresh line and is cut into width-sized pieces: at
        // width 5, "ABCDEFGHIJKL" becomes "ABCDE", "FGHIJ" and "KL".
        if (word.size() > width) {
            if (!current.isEmpty()) {
                lines.append(current);
                current.clear();
            }
            for (qsizetype start = 0; start < word.size(); start += width)
                lines.append(word.mid(start, width));
        } else if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() <= width) {
            current += u' ' + word;
        } else {
            lines.append(current);
            current = word;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    // Empty or blank text still yields one empty line, so callers that join the result and add a
    // newline always print at least one line.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QString TicketBuilder::fitRight(const QString& text, int width)
{
    return text.size() < width ? text.rightJustified(width) : text;
}

QString TicketBuilder::itemRow(const TicketLayout& layout, const QString& name, const QString& quantity,
                               const QString& amount)
{
    // Names are cut to their column, while a quantity that is too long keeps its rightmost
    // characters.
    const QString shownName = name.left(layout.nameChars);
    const QString shownQuantity = quantity.size() > layout.qtyChars ? quantity.right(layout.qtyChars) : quantity;
    const QString row = shownName.leftJustified(layout.nameChars) + u' '
                        + shownQuantity.rightJustified(layout.qtyChars);
    // An amount wider than its column moves to a second line, right-aligned to the full width,
    // instead of being cut.
    if (amount.size() > layout.amountChars)
        return row + u'\n' + fitRight(amount, layout.lineChars);
    return row + u' ' + amount.rightJustified(layout.amountChars);
}

QString TicketBuilder::paymentRow(const TicketLayout& layout, const QString& label, const QString& value)
{
    // The label and value are folded here as well, so callers may pass unfolded text.
    const QString shownLabel = asciiReceipt(label).toUpper();
    const QString shownValue = asciiReceipt(value);
    // The label and value need at least one space between them, or the value drops to its own
    // line. For example, at width 32, "TOTAL :" (7) and "1 500 FC" (8) get 17 spaces between them.
    if (layout.lineChars < shownLabel.size() + shownValue.size() + 1)
        return shownLabel + u'\n' + fitRight(shownValue, layout.lineChars);
    return shownLabel + QString(layout.lineChars - shownLabel.size() - shownValue.size(), u' ') + shownValue;
}

QString TicketBuilder::formatNow(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    const auto twoDigits = [](int value) { return QString::number(value).rightJustified(2, u'0'); };
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + QString::number(date.year()) + u' '
           + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QByteArray TicketBuilder::qrCodeCommands(const QString& data)
{
    QByteArray stored;
    appendFoldedAscii(stored, data);
    // The stored length counts the three bytes appended before the data plus the folded data
    // itself: a 20-byte link gives 23, written low byte first, then high byte.
    const int storeLength = static_cast<int>(stored.size()) + 3;

    QByteArray commands;
    commands += QByteArrayView("\x1D\x28\x6B\x03\x00\x31\x43\x06", 8); // module size: 6 dots
    commands += QByteArrayView("\x1D\x28\x6B\x03\x00\x31\x45\x30", 8); // error correction: level L
    commands += QByteArrayView("\x1D\x28\x6B", 3);                      // store the data
    commands += static_cast<char>(storeLength % 256);
    commands += static_cast<char>(storeLength / 256);
    commands += QByteArrayView("\x31\x50\x30", 3);
    commands += stored;
    commands += QByteArrayView("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8); // print the stored symbol
    return commands;
}
