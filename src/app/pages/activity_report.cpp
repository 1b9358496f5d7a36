/*
 * Lays out the printed activity report as fixed-width text of kWidth columns. compose() formats
 * money with the closure's currency label. It builds the product and per-cashier blocks first,
 * then assembles the heading, the period, the product table, the totals and the optional cashier
 * section in print order. The helpers twoSided, centred and productLine keep each line within the
 * width where they can. quantityOf turns whatever type the store returned for a summed quantity
 * into an integer.
 */
#include "pages/activity_report.h"

#include "models/text_numbers.h"
#include "pages/activity_formats.h"

#include <QStringList>

#include <cmath>

namespace activity_report {

namespace {

const QString kDoubleRule = QString(kWidth, u'=');
const QString kSingleRule = QString(kWidth, u'-');

} // namespace

QString twoSided(const QString& left, const QString& right)
{
    // Example: "TOTAL :" (7) and "12 500 FC" (9) leave a gap of 16 spaces. When both parts
    // together take 32 characters or more, the gap drops below 1 and they go on separate lines.
    const qsizetype gap = kWidth - left.size() - right.size();
    if (gap >= 1)
        return left + QString(gap, u' ') + right;
    return left + u'\n' + right;
}

QString centred(const QString& text)
{
    if (text.size() >= kWidth)
        return text;
    // A 10-character title gets (32 - 10) / 2 = 11 spaces on the left. The leftover column of an
    // odd difference is dropped, and nothing pads the right.
    return QString((kWidth - text.size()) / 2, u' ') + text;
}

QString productLine(const QString& name, qint64 quantity)
{
    // left() cuts names longer than 27 characters and leftJustified pads shorter ones, but
    // rightJustified never truncates, so a quantity longer than five digits makes the line longer
    // than 32.
    return name.left(kProductNameChars).leftJustified(kProductNameChars, u' ')
           + QString::number(quantity).rightJustified(kQuantityChars, u' ');
}

qint64 quantityOf(const SqlValue& value)
{
    // Tried in the order integer, real, text: a real is cut toward zero (2.7 gives 2), NaN or
    // infinity gives 0, and text that parseIntegerText rejects gives 0.
    if (const std::optional<qint64> integer = value.integer())
        return *integer;
    if (const std::optional<double> real = value.real())
        return std::isfinite(*real) ? static_cast<qint64>(*real) : 0;
    if (const std::optional<QString> text = value.text())
        return parseIntegerText(*text).value_or(0);
    return 0;
}

QString compose(const Inputs& inputs)
{
    const auto money = [&](double amount) { return activity_formats::closureMoney(amount, inputs.currencyLabel); };

    QStringList products;
    for (const ActivityProductQuantity& product : inputs.products)
        products.append(productLine(product.nom, quantityOf(product.quantite)));

    QStringList cashiers;
    for (const ActivityCashierSummary& summary : inputs.summaries) {
        // An empty cashier name prints as "Caissier", as on the history screen.
        const QString name = summary.caissierNom.isEmpty() ? QStringLiteral("Caissier") : summary.caissierNom;
        cashiers.append(name + u'\n'
                        + twoSided(QStringLiteral("  %1 vente(s)").arg(summary.nombreVentes), money(summary.totalVentes)));
    }

    const ActivityFigures& figures = inputs.figures;
    // An absent address or phone still leaves an empty line, so the heading keeps its line count.
    // With no products, the table holds one empty line between its rules.
    QStringList lines = {
        inputs.companyName.value_or(QStringLiteral("BRINDOVEL")),
        inputs.companyAddress.value_or(QString()),
        inputs.phone.value_or(QString()),
        QString(),
        kDoubleRule,
        centred(QStringLiteral("RAPPORT D'ACTIVITE")),
        centred(QStringLiteral("Debut : ") + activity_formats::closureDateTime(inputs.dateDebut)),
        centred(QStringLiteral("Cloture : ") + activity_formats::closureDateTime(inputs.closedAt)),
        kDoubleRule,
        QStringLiteral("PRODUIT                      QTE"),
        kSingleRule,
        products.join(u'\n'),
        kSingleRule,
        twoSided(QStringLiteral("TICKETS :"), QString::number(figures.nombreVentes)),
        twoSided(QStringLiteral("ARTICLES :"), QString::number(figures.articlesVendus)),
        kSingleRule,
        twoSided(QStringLiteral("ESPECES :"), money(figures.totalEspeces)),
        twoSided(QStringLiteral("MOBILE/CARTE :"), money(figures.totalCarte)),
        twoSided(QStringLiteral("TOTAL :"), money(figures.chiffreAffaires)),
        kDoubleRule,
    };
    // The cashier section and its closing rule appear only when there is at least one summary.
    if (!cashiers.isEmpty()) {
        lines.append(QStringLiteral("PAR CAISSIER"));
        lines.append(cashiers.join(u'\n'));
        lines.append(kDoubleRule);
    }
    // join puts no break after the last line, so one is appended.
    return lines.join(u'\n') + u'\n';
}

} // namespace activity_report
