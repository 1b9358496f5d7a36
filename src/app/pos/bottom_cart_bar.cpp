/*
 * Builds a fixed-height strip for the cart. A badge over the cart icon shows the number of lines,
 * then come a title, the same count as text, the total with its currency label, and a "Voir"
 * button that emits openRequested. The constructor lays the widgets out once and connects the
 * shared POSHomePageState's cartChanged to render, which refills every label from that state.
 * render also runs at the end of the constructor, so the bar shows the current cart before any
 * change arrives. The state is held by reference and must outlive the bar.
 */
#include "pos/bottom_cart_bar.h"

#include "formatters.h"
#include "pos/pos_home_state.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/theme_till.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BottomCartBar::BottomCartBar(POSHomePageState& state, QWidget* parent)
    : QFrame(parent), state_(state), badge_(new QLabel), title_(new QLabel), count_(new QLabel), total_(new QLabel)
{
    setObjectName(QStringLiteral("bottomCartBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(76);
    // The sheet selects widgets by object name, so the names given to the bar, the badge, the
    // count and the total's title must stay as written here.
    setStyleSheet(QStringLiteral("#bottomCartBar { background: %1; border-top: 1px solid rgba(255,255,255,0.12); }"
                                 "#cartBadge { background: %2; color: white; border-radius: 11px; font-weight: bold; }"
                                 "#bottomCartCount, #bottomCartTotalTitle { color: %3; }")
                      .arg(theme::navy.name(), theme::orange.name(), theme::textSecondary.name()));

    auto* icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("shopping_cart"), Qt::white, 32).pixmap(32, 32));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    badge_->setObjectName(QStringLiteral("cartBadge"));
    // The badge is a child of the icon label, not a layout item, so setGeometry below pins it over
    // the icon's top-right corner at a fixed 22-pixel size.
    badge_->setParent(icon);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFont(theme::font(12, QFont::Bold));
    badge_->setGeometry(24, 0, 22, 22);

    title_->setObjectName(QStringLiteral("bottomCartTitle"));
    title_->setFont(theme::font(17, QFont::Bold));
    title_->setTextFormat(Qt::PlainText);
    count_->setObjectName(QStringLiteral("bottomCartCount"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(title_);
    texts->addWidget(count_);

    auto* totalTitle = new QLabel(QStringLiteral("Total"));
    totalTitle->setObjectName(QStringLiteral("bottomCartTotalTitle"));
    totalTitle->setAlignment(Qt::AlignRight);
    total_->setObjectName(QStringLiteral("bottomCartTotal"));
    total_->setFont(theme::font(19, QFont::Bold));
    total_->setAlignment(Qt::AlignRight);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(0);
    totals->addWidget(totalTitle);
    totals->addWidget(total_);

    auto* open = new QPushButton(QStringLiteral("Voir"));
    open->setObjectName(QStringLiteral("openCartButton"));
    open->setCursor(Qt::PointingHandCursor);
    ui::connectSafely(open, &QPushButton::clicked, this, QStringLiteral("Ouverture du panier"),
                      [this] { emit openRequested(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addLayout(totals);
    layout->addWidget(open);

    // Every cartChanged rebuilds all the texts from the state, so the bar keeps no copy of the
    // cart.
    connect(&state_, &POSHomePageState::cartChanged, this, &BottomCartBar::render);
    render();
}

void BottomCartBar::render()
{
    const int lines = state_.cart().lineCount();
    // An empty cart hides the badge, while its text is still set to "0".
    badge_->setVisible(lines > 0);
    badge_->setText(QString::number(lines));
    const QString table = state_.currentTableLabel();
    // A table being served replaces "Panier" and turns orange; an empty sheet puts back the colour
    // inherited from the bar's own sheet.
    title_->setText(table.isEmpty() ? QStringLiteral("Panier") : table);
    title_->setStyleSheet(table.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(theme::orange.name()));
    count_->setText(QStringLiteral("%1 article(s)").arg(lines));
    // The figure is the cart's total(), followed by a space and the till's currency label.
    total_->setText(Formatters::formatNumber(state_.cart().total()) + QLatin1Char(' ') + state_.money().currencyLabel());
}
