/*
 * Builds the final-closure recap dialog from a ClosureRecap whose fields arrive as ready texts. It
 * stacks a header with a close button, two amount cards, the cashiers line, a gaps badge with one
 * card per gap, a closing note and two buttons. The only choices made here are tones: each gap
 * card follows `shortfall`, and the badge is positive when the gap list is empty and a warning
 * otherwise. All three buttons end the dialog through ui::dialogs().close on the view, and only
 * the confirm button passes true.
 */
#include "pages/activity_closure_recap.h"

#include "pages/activity_widgets.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace activity_widgets;

namespace {

// A section title over one large bold amount. `card` returns the frame and writes its inner layout
// into `layout`, so the addWidget calls depend on that pointer having been filled.
QWidget* amountCard(const QString& title, const QString& amount, const QString& objectName)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout);
    layout->addWidget(sectionTitle(title));
    layout->addWidget(text(amount, 22, QFont::Bold, objectName));
    return frame;
}

QWidget* gapCard(const ClosureRecap::Gap& gap)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("recapGap"));
    // One tone drives both the arrow and the difference label, so the colour, the falling or
    // rising arrow and the status always agree: a shortfall is negative, anything else positive.
    const Tone tone = gap.shortfall ? Tone::Negative : Tone::Positive;
    auto* row = new QHBoxLayout;
    auto* arrow = new QLabel(icons::glyph(gap.shortfall ? QStringLiteral("trending_down") : QStringLiteral("trending_up")));
    arrow->setFont(icons::font(24));
    setTone(arrow, tone);
    row->addWidget(arrow);
    auto* names = new QVBoxLayout;
    names->addWidget(text(gap.name, 16, QFont::Bold, QStringLiteral("recapGapName")));
    names->addWidget(note(gap.status));
    row->addLayout(names, 1);
    QLabel* difference = text(gap.difference, 17, QFont::Bold, QStringLiteral("recapGapDifference"));
    // The signed amount stays on one line so its sign never wraps away from the digits. The names
    // column takes the stretch (factor 1) and gives up the room instead.
    difference->setWordWrap(false);
    setTone(difference, tone);
    row->addWidget(difference);
    layout->addLayout(row);
    return frame;
}

} // namespace

QWidget* createClosureRecapView(const ClosureRecap& recap)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("closureRecap"));
    // WA_StyledBackground lets the #closureRecap rule paint a plain QWidget. The shared activity
    // rules are appended so the cards, notes and badges match the details sheet and the history
    // page.
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(QStringLiteral("#closureRecap { background: %1; }").arg(theme::navyDeep.name())
                        + activityStyleSheet());
    view->setMinimumWidth(420);
    view->setMaximumWidth(620);
    auto* layout = new QVBoxLayout(view);
    // Margins and gaps are fractions of theme::kSpacing in integer arithmetic. With a kSpacing of
    // 16, the sides get 24, the top and bottom 16, and the items 12 apart.
    layout->setContentsMargins(theme::kSpacing * 3 / 2, theme::kSpacing, theme::kSpacing * 3 / 2, theme::kSpacing);
    layout->setSpacing(theme::kSpacing * 3 / 4);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(text(QStringLiteral("Clôture finale"), 22, QFont::Bold));
    titles->addWidget(note(QStringLiteral("Récapitulatif de tous les caissiers")));
    header->addLayout(titles, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("recapCloseButton"));
    close->setIcon(icons::icon(QStringLiteral("close")));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAutoRaise(true);
    close->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    // Closing with false means the same as "Vérifier encore": the dialog goes away and the
    // activity stays open.
    ui::connectSafely(close, &QToolButton::clicked, view, QStringLiteral("Bilan de clôture : fermer"),
                      [view] { ui::dialogs().close(view, false); });
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* amounts = new QHBoxLayout;
    amounts->addWidget(amountCard(QStringLiteral("CHIFFRE D’AFFAIRES"), recap.turnover, QStringLiteral("recapTurnover")));
    amounts->addWidget(amountCard(QStringLiteral("TOTAL COMPTÉ EN MAIN"), recap.countedTotal,
                                  QStringLiteral("recapCountedTotal")));
    layout->addLayout(amounts);
    QLabel* cashiers = note(recap.cashiersLine);
    cashiers->setObjectName(QStringLiteral("recapCashiersLine"));
    layout->addWidget(cashiers);

    auto* gapsHead = new QHBoxLayout;
    gapsHead->addWidget(sectionTitle(QStringLiteral("ÉCARTS PAR CAISSIER")), 1);
    // The badge text comes ready-made in recap.gapsBadge. Only its tone is chosen here, from
    // whether any gap is listed.
    gapsHead->addWidget(badge(recap.gapsBadge, recap.gaps.empty() ? Tone::Positive : Tone::Warning,
                              QStringLiteral("recapGapsBadge")));
    layout->addLayout(gapsHead);
    // With no gap, a reassuring note takes the place of the list, and the loop below adds nothing.
    if (recap.gaps.empty()) {
        QLabel* none = note(QStringLiteral("Tous les bilans sont équilibrés. Aucun écart individuel à signaler."));
        none->setObjectName(QStringLiteral("recapNoGap"));
        layout->addWidget(none);
    }
    for (const ClosureRecap::Gap& gap : recap.gaps)
        layout->addWidget(gapCard(gap));
    layout->addWidget(note(QStringLiteral(
        "Le total compté en main est la somme des montants enregistrés par les caissiers. Les écarts restent "
        "individuels : le surplus de l’un ne compense pas le manque d’un autre.")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* again = new QPushButton(QStringLiteral("Vérifier encore"));
    again->setObjectName(QStringLiteral("recapCheckAgainButton"));
    again->setMinimumHeight(theme::kTouchTarget);
    again->setFlat(true);
    ui::connectSafely(again, &QPushButton::clicked, view, QStringLiteral("Bilan de clôture : revenir"),
                      [view] { ui::dialogs().close(view, false); });
    auto* confirm = new QPushButton(QStringLiteral("Clôturer l’activité"));
    confirm->setObjectName(QStringLiteral("recapConfirmButton"));
    confirm->setMinimumHeight(theme::kTouchTarget);
    // This is the one path that ends the dialog with true, the answer the caller needs before
    // closing the activity.
    ui::connectSafely(confirm, &QPushButton::clicked, view, QStringLiteral("Bilan de clôture : confirmer"),
                      [view] { ui::dialogs().close(view, true); });
    // After the stretch, both buttons sit at the right edge, with the cancel-like choice left of
    // the confirmation.
    buttons->addWidget(again);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    return view;
}
