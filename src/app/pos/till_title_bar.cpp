/*
 * Draws the till's title bar from POSHomePageState and redraws it whenever the state emits
 * headerChanged or the bar is resized. render() is the only place that writes the title, the
 * connectivity chip and the sync indicator, so it reads the state afresh each time instead of
 * keeping copies. The lock and sync buttons only emit lockRequested and syncRequested, and the
 * bar's owner acts on them.
 */
#include "pos/till_title_bar.h"

#include "pos/pos_home_state.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/theme_till.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// An icon button whose accessible name repeats its tooltip, so a screen reader announces the same
// words the pointer shows.
QToolButton* barButton(const QString& objectName, const QString& iconName, const QString& tooltip)
{
    QToolButton* button = ui::iconButton(objectName, iconName, tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

// Stylesheet fragment for a pill in the given tint: text in the tint, a fill at 16% opacity and a
// border at 50%. Each of %2, %3 and %4 appears twice and arg fills every occurrence, so a tint of
// 255,0,0 gives background rgba(255, 0, 0, 0.16) and border rgba(255, 0, 0, 0.5).
QString chipStyle(const QColor& tint)
{
    return QStringLiteral("color: %1; background: rgba(%2, %3, %4, 0.16); border: 1px solid rgba(%2, %3, %4, 0.5);"
                          " border-radius: 16px; padding: 4px 12px;")
        .arg(tint.name())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue());
}

} // namespace

TillTitleBar::TillTitleBar(POSHomePageState& state, QWidget* parent)
    : QWidget(parent), state_(state),
      menu_(barButton(QStringLiteral("tillMenuButton"), QStringLiteral("menu"), QStringLiteral("Menu"))),
      title_(new QLabel), lock_(barButton(QStringLiteral("lockButton"), QStringLiteral("lock"),
                                          QStringLiteral("Verrouiller la caisse"))),
      connectivity_(new QToolButton), syncIndicator_(new QPushButton), syncSpinner_(new ProgressSpinner(theme::syncing, 16))
{
    setObjectName(QStringLiteral("tillTitleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#tillTitleBar { background: %1; }").arg(theme::navy.name()));
    setFixedHeight(theme::kAppBarHeight + 8);

    title_->setObjectName(QStringLiteral("tillTitle"));
    title_->setFont(theme::font(20, QFont::Medium));
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(60);
    // The Ignored horizontal policy keeps the text's width from widening the bar. The label takes
    // the stretch the other widgets leave, never under 60 pixels, and render() elides the text to
    // that width.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    connectivity_->setObjectName(QStringLiteral("connectivityChip"));
    connectivity_->setFont(theme::font(13, QFont::Medium));
    connectivity_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connectivity_->setIconSize(QSize(18, 18));
    connectivity_->setFocusPolicy(Qt::NoFocus);
    syncIndicator_->setObjectName(QStringLiteral("syncIndicator"));
    syncIndicator_->setFont(theme::font(13, QFont::Medium));
    syncIndicator_->setCursor(Qt::PointingHandCursor);
    syncIndicator_->setMinimumHeight(36);
    // The spinner sits inside the indicator's own layout, 10 pixels from its left edge. render()
    // pads the text with spaces while the spinner shows so the two do not overlap.
    auto* spinnerLayout = new QHBoxLayout(syncIndicator_);
    spinnerLayout->setContentsMargins(10, 0, 0, 0);
    spinnerLayout->addWidget(syncSpinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    spinnerLayout->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 8, 0);
    layout->setSpacing(6);
    layout->addWidget(menu_);
    layout->addWidget(title_, 1);
    layout->addWidget(lock_);
    layout->addWidget(connectivity_);
    layout->addWidget(syncIndicator_);

    ui::connectSafely(lock_, &QToolButton::clicked, this, QStringLiteral("Verrouillage de la caisse"),
                      [this] { emit lockRequested(); });
    ui::connectSafely(syncIndicator_, &QPushButton::clicked, this, QStringLiteral("Synchronisation"),
                      [this] { emit syncRequested(); });
    connect(&state_, &POSHomePageState::headerChanged, this, &TillTitleBar::render);
    render();
}

void TillTitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    render(); // the title's elision and the indicator's wording follow the width
}

void TillTitleBar::render()
{
    const QString title = state_.title();
    // The elision uses the label's current width, so a long shop name ends in an ellipsis while
    // the tooltip keeps it whole.
    title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, title_->width()));
    title_->setToolTip(title);

    // The window's width, not the bar's, picks the long or the short wording; from 500 pixels up
    // the long texts are used.
    const bool wide = window()->width() >= kWideIndicatorWidth;
    const bool online = state_.isOnline();
    // Online but without an answer from the back office: "En ligne" would promise uploads that fail.
    const bool reached = online && state_.isBackOfficeReachable();
    // There are three cases. A reachable back office gives "En ligne" in the online tint. Online
    // without the back office gives the offline tint, the cloud icon and a long or short
    // "injoignable" text. No network gives "Hors ligne".
    const QColor connectivityTint = reached ? theme::online : theme::offline;
    QString connectivityText = QStringLiteral("Hors ligne");
    QString connectivityIcon = QStringLiteral("wifi_off");
    if (reached) {
        connectivityText = QStringLiteral("En ligne");
        connectivityIcon = QStringLiteral("wifi");
    } else if (online) {
        connectivityText = wide ? QStringLiteral("Back-office injoignable") : QStringLiteral("Injoignable");
        connectivityIcon = QStringLiteral("cloud_off");
    }
    connectivity_->setText(connectivityText);
    connectivity_->setIcon(icons::icon(connectivityIcon, connectivityTint, 18));
    connectivity_->setStyleSheet(QStringLiteral("QToolButton { %1 min-height: 24px; min-width: 0; }").arg(chipStyle(connectivityTint)));
    connectivity_->setAccessibleName(connectivity_->text());

    QString text;
    QColor tint;
    QString iconName;
    if (state_.isSyncing()) {
        text = wide ? QStringLiteral("Synchronisation...") : QStringLiteral("Sync...");
        tint = theme::syncing;
    } else if (state_.unsyncedCount() < 1) {
        text = QStringLiteral("À jour");
        tint = theme::online;
        iconName = QStringLiteral("check_circle");
    } else {
        text = wide ? QStringLiteral("%1 non synchronisés").arg(state_.unsyncedCount())
                    : QString::number(state_.unsyncedCount());
        tint = theme::offline;
        iconName = QStringLiteral("sync_problem");
    }
    // While syncing the chip has no icon and the spinner takes its place. The five leading spaces
    // push the text past the spinner, and the accessible name keeps the text without them.
    syncSpinner_->setVisible(state_.isSyncing());
    syncIndicator_->setIcon(iconName.isEmpty() ? QIcon() : icons::icon(iconName, tint, 18));
    syncIndicator_->setText(state_.isSyncing() ? QStringLiteral("     ") + text : text);
    syncIndicator_->setAccessibleName(text);
    syncIndicator_->setStyleSheet(QStringLiteral("QPushButton { %1 min-height: 24px; } QPushButton:hover { background: "
                                                 "rgba(255,255,255,0.12); }")
                                      .arg(chipStyle(tint)));
}
