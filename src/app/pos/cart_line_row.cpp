/*
 * Shows one cart line as a frame: name, quantity and amount labels, plus four 44-pixel buttons.
 * Each button emits editPrice, remove, decrease or increase with index_, the position that setLine
 * last gave the row, so the receiver acts on that cart line. arrange places the same seven widgets
 * in a grid in one of two patterns and fixes the row's height. setCompact re-runs arrange only
 * when the mode actually changes. tabStops_ holds the buttons in minus, plus, price, bin order,
 * and arrange reads them back by that position, so the order must not change.
 */
#include "pos/cart_line_row.h"

#include "formatters.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Every line button is 44 by 44 with a 22-pixel icon, and the tooltip doubles as the accessible
// name.
QToolButton* lineButton(const QString& objectName, const QString& iconName, const QString& tooltip,
                        const QColor& color = Qt::white)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(iconName, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    return button;
}

} // namespace

CartLineRow::CartLineRow(QWidget* parent)
    : QFrame(parent), name_(new QLabel), quantity_(new QLabel), amount_(new QLabel)
{
    setObjectName(QStringLiteral("cartLine"));
    name_->setObjectName(QStringLiteral("cartLineName"));
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(theme::font(15, QFont::Medium));
    // An ignored horizontal policy lets a long name be cut off instead of widening the row;
    // setLine puts the full name in the tooltip.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    quantity_->setObjectName(QStringLiteral("cartLineQuantity"));
    quantity_->setFont(theme::font(17, QFont::Bold));
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setMinimumWidth(36);
    amount_->setObjectName(QStringLiteral("cartLineAmount"));
    amount_->setFont(theme::font(16, QFont::Bold));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount_->setContentsMargins(0, 0, 6, 0);

    QToolButton* price = lineButton(QStringLiteral("cartLinePrice"), QStringLiteral("edit"), QStringLiteral("Modifier le prix"));
    QToolButton* bin = lineButton(QStringLiteral("cartLineRemove"), QStringLiteral("delete_outline"),
                                  QStringLiteral("Retirer du panier"), QColor(0xEF, 0x9A, 0x9A));
    QToolButton* minus = lineButton(QStringLiteral("cartLineMinus"), QStringLiteral("remove_circle_outline"),
                                    QStringLiteral("Un de moins"));
    QToolButton* plus = lineButton(QStringLiteral("cartLinePlus"), QStringLiteral("add_circle_outline"),
                                   QStringLiteral("Un de plus"));
    // The lambdas read index_ when clicked, not when connected, so a row given a new line by
    // setLine reports the new index; before any setLine it reports -1.
    ui::connectSafely(price, &QToolButton::clicked, this, QStringLiteral("Panier : prix de la ligne"),
                      [this] { emit editPrice(index_); });
    ui::connectSafely(bin, &QToolButton::clicked, this, QStringLiteral("Panier : retrait de la ligne"),
                      [this] { emit remove(index_); });
    ui::connectSafely(minus, &QToolButton::clicked, this, QStringLiteral("Panier : un de moins"),
                      [this] { emit decrease(index_); });
    ui::connectSafely(plus, &QToolButton::clicked, this, QStringLiteral("Panier : un de plus"),
                      [this] { emit increase(index_); });

    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(10, 4, 4, 4);
    grid_->setHorizontalSpacing(2);
    grid_->setVerticalSpacing(0);
    // arrange takes these back as [0] minus, [1] plus, [2] price, [3] bin.
    tabStops_ = {minus, plus, price, bin};
    arrange();
}

void CartLineRow::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    arrange();
}

void CartLineRow::arrange()
{
    QWidget* minus = tabStops_[0];
    QWidget* plus = tabStops_[1];
    QWidget* price = tabStops_[2];
    QWidget* bin = tabStops_[3];
    // Every widget leaves the grid before being placed again, so that switching mode never leaves
    // one in its old cell as well.
    for (QWidget* widget : {static_cast<QWidget*>(name_), static_cast<QWidget*>(amount_), minus,
                            static_cast<QWidget*>(quantity_), plus, price, bin})
        grid_->removeWidget(widget);
    // Each mode stretches a different column (0 when compact, 3 otherwise), so all seven are reset
    // first; otherwise the previous mode's stretch would remain.
    for (int column = 0; column < 7; ++column)
        grid_->setColumnStretch(column, 0);
    grid_->setContentsMargins(10, compact_ ? 2 : 4, 4, compact_ ? 2 : 4);
    if (compact_) {
        // The name over the amount, then the controls, all on one row.
        name_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        amount_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        amount_->setFont(theme::font(14, QFont::Bold));
        grid_->addWidget(name_, 0, 0);
        grid_->addWidget(amount_, 1, 0);
        // The controls span both rows in columns 1 to 5, so they sit level with the name and
        // amount stacked in column 0, which takes all the spare width.
        grid_->addWidget(minus, 0, 1, 2, 1);
        grid_->addWidget(quantity_, 0, 2, 2, 1);
        grid_->addWidget(plus, 0, 3, 2, 1);
        grid_->addWidget(price, 0, 4, 2, 1);
        grid_->addWidget(bin, 0, 5, 2, 1);
        grid_->setColumnStretch(0, 1);
    } else {
        // The name and the amount read as on the receipt; the controls sit under them.
        name_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount_->setFont(theme::font(16, QFont::Bold));
        // The name spans columns 0 to 3 and the amount 4 to 6. On row 1, column 3 is empty and
        // stretches, pushing price and bin to the right edge away from minus, quantity and plus.
        grid_->addWidget(name_, 0, 0, 1, 4);
        grid_->addWidget(amount_, 0, 4, 1, 3);
        grid_->addWidget(minus, 1, 0);
        grid_->addWidget(quantity_, 1, 1);
        grid_->addWidget(plus, 1, 2);
        grid_->addWidget(price, 1, 5);
        grid_->addWidget(bin, 1, 6);
        grid_->setColumnStretch(3, 1);
    }
    // The height is fixed to heightFor, 48 when compact or 78 otherwise, so anyone sizing by
    // heightFor gets the row's real height.
    setFixedHeight(heightFor(compact_));
}

void CartLineRow::setLine(int index, const CartItem& line, const QString& currencyLabel)
{
    // The index is stored before the texts so the buttons report this line from now on; the amount
    // is lineTotal formatted, a space, and the given currency label.
    index_ = index;
    name_->setText(line.product.nom);
    name_->setToolTip(line.product.nom);
    quantity_->setText(QString::number(line.quantity));
    amount_->setText(Formatters::formatNumber(line.lineTotal()) + QLatin1Char(' ') + currencyLabel);
}
