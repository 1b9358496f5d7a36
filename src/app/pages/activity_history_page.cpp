/*
 * Builds the closed-activities history screen and redraws it whenever ActivityHistoryPageState
 * emits changed. A stacked layout holds four pages: spinner, error with retry, empty message and
 * scrolling list. render picks one from the state's loading flag, error and list, and only the
 * list page is rebuilt on a redraw. Each card taps through to state->showDetails with its index,
 * and the optional toggle asks the state to widen or narrow the visible range. The first load and
 * each retry run inside runGuarded.
 */
#include "pages/activity_history_page.h"

#include "pages/activity_details_sheet.h"
#include "pages/activity_history_page_state.h"
#include "pages/activity_widgets.h"
#include "ui/app_bar.h"
#include "ui/centred.h"
#include "ui/guarded_call.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

using namespace activity_widgets;

namespace {

// A card that opens something when tapped, or when Enter or Space is pressed while it has the focus.
class TappableCard : public QFrame {
public:
    explicit TappableCard(std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        setProperty("role", QStringLiteral("card"));
        setCursor(Qt::PointingHandCursor);
        // StrongFocus makes the card reachable by Tab and by click, which the Enter and Space
        // handling needs.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A tap fires only when the left button is released inside the card, so pressing and then
        // dragging out cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return, keypad Enter and Space trigger the tap. Any other key goes to QFrame, so the
        // usual key handling still applies.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            onTap_();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> onTap_;
};

QLabel* iconLabel(const QString& name, int size, Tone tone)
{
    auto* label = new QLabel(icons::glyph(name));
    label->setFont(icons::font(size));
    label->setAlignment(Qt::AlignCenter);
    setTone(label, tone);
    return label;
}

QLabel* centredText(const QString& value, int pixelSize, QFont::Weight weight, const QString& objectName)
{
    QLabel* label = text(value, pixelSize, weight, objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ActivityHistoryPage::ActivityHistoryPage(qint64 userId, QString currency, QWidget* parent)
    : QWidget(parent), state_(new ActivityHistoryPageState(userId, std::move(currency), createActivityDetailsView, this)),
      body_(new QStackedLayout)
{
    setObjectName(QStringLiteral("activityHistoryPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#activityHistoryPage { background: %1; }").arg(theme::navyDeep.name())
                  + activityStyleSheet());
    auto* bar = new AppBar(QStringLiteral("Historique des activités"));

    auto* spinner = new ProgressSpinner(Qt::white);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));

    // Kept as a member so that render can put the state's error message into it.
    errorText_ = centredText(QString(), 16, QFont::Normal, QStringLiteral("historyErrorText"));
    auto* retry = new QPushButton(QStringLiteral("Réessayer"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setMinimumHeight(theme::kTouchTarget);
    // The retry runs state_->load inside runGuarded, which sits within connectSafely's own guard.
    ui::connectSafely(retry, &QPushButton::clicked, this, QStringLiteral("Historique : Réessayer"),
                      [this] { runGuarded(QStringLiteral("Historique : Réessayer"), [this] { state_->load(); }); });

    auto* listPage = new QWidget;
    list_ = new QVBoxLayout(listPage);
    list_->setContentsMargins(theme::kSpacing, theme::kSpacing, theme::kSpacing, theme::kSpacing);
    list_->setSpacing(theme::kSpacing * 3 / 4);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("historyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(listPage);

    // The insertion order fixes the indices render uses: 0 spinner, 1 error, 2 empty, 3 list.
    // Adding or reordering pages must keep the two in step.
    body_->addWidget(ui::centred({spinner}));
    body_->addWidget(ui::centred({iconLabel(QStringLiteral("error_outline"), 56, Tone::Negative), errorText_, retry}));
    body_->addWidget(ui::centred(
        {iconLabel(QStringLiteral("history"), 64, Tone::Neutral),
         centredText(QStringLiteral("Aucune activité clôturée"), 18, QFont::Bold, QStringLiteral("historyEmptyTitle")),
         centredText(QStringLiteral("Les activités clôturées en mode manuel apparaîtront ici, même sans connexion."), 14,
                     QFont::Normal, QStringLiteral("historyEmptyText"))}));
    body_->addWidget(scroll);

    AppBar::layOutScreen(this, bar, body_);

    connect(state_, &ActivityHistoryPageState::changed, this, &ActivityHistoryPage::render);
    // render runs once here, so the loading page is current before the first load is requested.
    render();
    ui::callSafelyLater(state_, QStringLiteral("Historique : chargement"), [state = state_] {
        runGuarded(QStringLiteral("Historique : chargement"), [state] { state->load(); });
    });
}

void ActivityHistoryPage::render()
{
    // Loading is checked before the error, and the error before the empty list. fillList runs only
    // when there is something to list.
    if (state_->isLoading()) {
        body_->setCurrentIndex(0);
    } else if (state_->error()) {
        errorText_->setText(*state_->error());
        body_->setCurrentIndex(1);
    } else if (state_->activities().empty()) {
        body_->setCurrentIndex(2);
    } else {
        fillList();
        body_->setCurrentIndex(3);
    }
}

void ActivityHistoryPage::fillList()
{
    // The toggle that asked for this redraw is among the widgets replaced: they go once its click ends.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // hide takes the old widget off screen at once, because deleteLater only deletes it
            // once control is back in the event loop. The layout item is deleted right away.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<ClosedActivity>& activities = state_->activities();

    QVBoxLayout* headerLayout = nullptr;
    QFrame* header = card(&headerLayout, QStringLiteral("historyHeader"));
    headerLayout->addWidget(sectionTitle(QStringLiteral("Activités clôturées")));
    const int count = static_cast<int>(activities.size());
    // The header and the toggle label count every loaded activity, not only the visible ones; "1
    // activité enregistrée" is singular only for exactly one.
    headerLayout->addWidget(text(QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("activité enregistrée")
                                                                                   : QStringLiteral("activités enregistrées")),
                                 18, QFont::Bold, QStringLiteral("historyCount")));
    list_->addWidget(header);

    // The loop indexes activities directly up to visibleCount, so it relies on visibleCount never
    // exceeding activities.size().
    for (int index = 0; index < state_->visibleCount(); ++index) {
        const ClosedActivity& activity = activities[static_cast<size_t>(index)];
        const ActivityHistoryPageState::Figures figures = state_->figuresOf(activity);
        // The lambda keeps the index and the state pointer, not the activity, so a tap asks the
        // state for the activity by its position.
        auto* card = new TappableCard([state = state_, index] {
            // Fire and forget: the sheet's task catches what it raises.
            state->showDetails(index);
        });
        card->setObjectName(QStringLiteral("historyCard"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(theme::kSpacing, theme::kSpacing, theme::kSpacing, theme::kSpacing);
        auto* head = new QHBoxLayout;
        auto* titles = new QVBoxLayout;
        titles->addWidget(text(QStringLiteral("Activité du ") + state_->dateOf(activity), 17, QFont::Bold,
                               QStringLiteral("historyCardTitle")));
        titles->addWidget(note(QStringLiteral("%1 rapport(s) caissier(s)").arg(figures.reportCount)));
        head->addLayout(titles, 1);
        auto* upload = new QHBoxLayout;
        upload->setSpacing(4);
        // The icon and the badge both follow figures.synced with one tone, positive when synced
        // and a warning otherwise.
        upload->addWidget(iconLabel(figures.synced ? QStringLiteral("cloud_done") : QStringLiteral("file_upload"), 18,
                                    figures.synced ? Tone::Positive : Tone::Warning));
        upload->addWidget(badge(figures.synced ? QStringLiteral("Synchronisée") : QStringLiteral("Non synchronisée"),
                                figures.synced ? Tone::Positive : Tone::Warning, QStringLiteral("historySyncBadge")));
        head->addLayout(upload);
        layout->addLayout(head);
        layout->addWidget(labelValueRow(QStringLiteral("Chiffre d’affaires"), state_->money(figures.chiffreAffaires),
                                        nullptr, QStringLiteral("historyTurnover")));
        layout->addWidget(labelValueRow(QStringLiteral("Compté en main"), state_->money(figures.counted), nullptr,
                                        QStringLiteral("historyCounted")));
        auto* more = new QHBoxLayout;
        more->addStretch();
        QLabel* seeReport = text(QStringLiteral("Voir le rapport"), 14, QFont::DemiBold);
        setTone(seeReport, Tone::Info);
        more->addWidget(seeReport);
        more->addWidget(iconLabel(QStringLiteral("chevron_right"), 20, Tone::Info));
        layout->addLayout(more);
        list_->addWidget(card);
    }

    if (state_->showsToggle()) {
        const bool expanded = state_->isExpanded();
        // The label reflects the current mode: expanded offers to shrink back to the last ten,
        // collapsed offers all of them with the total count.
        auto* toggle = new QPushButton(expanded ? QStringLiteral("Afficher seulement les 10 dernières")
                                                : QStringLiteral("Voir tout (%1 activités)").arg(count));
        toggle->setObjectName(QStringLiteral("historyToggle"));
        toggle->setIcon(icons::icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        toggle->setMinimumHeight(theme::kTouchTarget);
        // The toggle only flips the state. The changed signal that follows rebuilds this list,
        // this button included, which is why the old widgets are deleted later.
        ui::connectSafely(toggle, &QPushButton::clicked, state_, QStringLiteral("Historique : afficher plus"),
                          [state = state_] { state->toggleExpanded(); });
        list_->addWidget(toggle);
    }
    // The stretch keeps the cards packed at the top of the scroll area.
    list_->addStretch();
}
