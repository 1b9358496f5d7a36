/*
 * Builds the read-only report sheet of a closed activity from ActivityDetails, whose fields are
 * already formatted texts. A scrollable column holds the title, the date, a totals card and one
 * card per record in the order of details.records. The close button sits outside the scroll area,
 * so it stays in view however long the list grows. Its click, which ends the dialog through
 * ui::dialogs(), is the only behaviour.
 */
#include "pages/activity_details_sheet.h"

#include "pages/activity_widgets.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace activity_widgets;

namespace {

QWidget* recordCard(const ActivityDetails::Record& record)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("detailsRecord"));
    auto* head = new QHBoxLayout;
    head->addWidget(text(record.name, 16, QFont::Bold, QStringLiteral("recordName")), 1);
    // The badge is positive only for the exact text "CORRECT"; "SURPLUS", "MANQUANT" and any other
    // spelling get the warning tone.
    head->addWidget(badge(record.status, record.status == QLatin1String("CORRECT") ? Tone::Positive : Tone::Warning,
                          QStringLiteral("recordStatus")));
    layout->addLayout(head);
    layout->addWidget(labelValueRow(QStringLiteral("Chiffre d’affaires"), record.turnover));
    layout->addWidget(labelValueRow(QStringLiteral("Espèces attendues"), record.expected));
    layout->addWidget(labelValueRow(QStringLiteral("Montant compté"), record.counted));
    // The label of the last row is the record's own gapLabel, so this one row shows either a
    // surplus or a shortfall with its size. It alone carries an object name.
    layout->addWidget(labelValueRow(record.gapLabel, record.gapAmount, nullptr, QStringLiteral("recordGap")));
    if (!record.justification.isEmpty())
        layout->addWidget(note(QStringLiteral("Justification : ") + record.justification));
    return frame;
}

} // namespace

QWidget* createActivityDetailsView(const ActivityDetails& details)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("activityDetails"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(QStringLiteral("#activityDetails { background: %1; }").arg(theme::navyDeep.name())
                        + activityStyleSheet());
    auto* outer = new QVBoxLayout(view);
    // The outer layout has no margins, so the scroll area reaches the edges. The padding is on the
    // inner content instead.
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(theme::kSpacing * 3 / 2, theme::kSpacing, theme::kSpacing * 3 / 2, theme::kSpacing);
    layout->setSpacing(theme::kSpacing * 3 / 4);
    layout->addWidget(text(QStringLiteral("Rapport de l’activité"), 20, QFont::Bold));
    QLabel* date = note(details.date);
    date->setObjectName(QStringLiteral("detailsDate"));
    layout->addWidget(date);
    QVBoxLayout* totalsLayout = nullptr;
    QFrame* totals = card(&totalsLayout);
    totalsLayout->addWidget(labelValueRow(QStringLiteral("Chiffre d’affaires"), details.turnover, nullptr,
                                          QStringLiteral("detailsTurnover")));
    totalsLayout->addWidget(labelValueRow(QStringLiteral("Somme comptée par les caissiers"), details.counted, nullptr,
                                          QStringLiteral("detailsCounted")));
    layout->addWidget(totals);
    layout->addWidget(sectionTitle(QStringLiteral("Bilans individuels")));
    if (details.records.empty()) {
        QLabel* none = note(QStringLiteral("Aucun rapport individuel enregistré pour cette activité."));
        none->setObjectName(QStringLiteral("detailsNoRecord"));
        layout->addWidget(none);
    }
    for (const ActivityDetails::Record& record : details.records)
        layout->addWidget(recordCard(record));
    // The stretch keeps the cards at the top when they do not fill the height.
    layout->addStretch();

    auto* scroll = new QScrollArea;
    // A resizable widget makes the scroll area size the content to its viewport, so the cards take
    // its full width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* close = new QPushButton(QStringLiteral("Fermer"));
    close->setObjectName(QStringLiteral("detailsCloseButton"));
    close->setMinimumHeight(theme::kTouchTarget);
    // Closes with no result value, since the sheet offers no choice.
    ui::connectSafely(close, &QPushButton::clicked, view, QStringLiteral("Détails de l’activité : fermer"),
                      [view] { ui::dialogs().close(view); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(theme::kSpacing, 0, theme::kSpacing, theme::kSpacing);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    return view;
}
