/*
 * Builds the diagnostic log screen around a DebugLogPageState: an app bar whose copy and clear
 * actions call the state, and a stacked body with a loading page, an empty page and the scrolling
 * entry list. The state's changed signal drives render, which picks the page and rebuilds the
 * whole list from the entries on every call. The first render happens before any loading, which is
 * deferred to the event loop.
 */
#include "pages/debug_log_page.h"

#include "pages/debug_log_page_state.h"
#include "ui/app_bar.h"
#include "ui/centred.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

DebugLogPage::DebugLogPage(QWidget* parent)
    : QWidget(parent), state_(new DebugLogPageState(this)), body_(new QStackedLayout),
      spinner_(new ProgressSpinner(Qt::white)), emptyText_(new QLabel), listPage_(new QWidget),
      list_(new QVBoxLayout(listPage_))
{
    setObjectName(QStringLiteral("debugLogPage"));
    setAttribute(Qt::WA_StyledBackground);
    // The object-name selector keeps the navy background from cascading onto child widgets;
    // WA_StyledBackground lets a plain QWidget paint a stylesheet background.
    setStyleSheet(QStringLiteral("#debugLogPage { background: %1; }").arg(theme::navyDeep.name()));

    auto* bar = new AppBar(QStringLiteral("Journal de diagnostic"));
    copyButton_ = bar->addAction(QStringLiteral("copyAllButton"), QStringLiteral("content_copy"), QStringLiteral("Tout copier"));
    clearButton_ = bar->addAction(QStringLiteral("clearButton"), QStringLiteral("delete"), QStringLiteral("Vider"));
    ui::connectSafely(copyButton_, &QToolButton::clicked, state_, QStringLiteral("Copie du journal"),
                      [this] { state_->copyAll(); });
    ui::connectSafely(clearButton_, &QToolButton::clicked, state_, QStringLiteral("Vidage du journal"),
                      [this] { state_->clearAll(); });

    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));
    emptyText_->setText(QStringLiteral("Aucune entrée pour l'instant.\nCe journal se remplit automatiquement\n"
                                       "pendant l'utilisation de l'app."));

    list_->setContentsMargins(16, 8, 16, 8);
    list_->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("entriesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(listPage_);
    listPage_->setStyleSheet(QStringLiteral("background: transparent;"));

    // The order of these pages matters: render selects 0 for loading, 1 for no entries and 2 for
    // the list.
    body_->addWidget(ui::centred({spinner_}));
    body_->addWidget(ui::centred({emptyText_}));
    body_->addWidget(scroll);

    AppBar::layOutScreen(this, bar, body_);

    connect(state_, &DebugLogPageState::changed, this, &DebugLogPage::render);
    render();
    // Loaded once the screen is up, so the first frame shows the loading state rather than nothing.
    ui::callSafelyLater(state_, QStringLiteral("Lecture du journal"), [this] { state_->load(); });
}

void DebugLogPage::render()
{
    // Copy and clear stay disabled while loading and when there is nothing to copy or clear.
    const bool enabled = !state_->isLoading() && state_->hasEntries();
    copyButton_->setEnabled(enabled);
    clearButton_->setEnabled(enabled);
    if (state_->isLoading()) {
        body_->setCurrentIndex(0);
    } else if (!state_->hasEntries()) {
        body_->setCurrentIndex(1);
    } else {
        fillEntries();
        body_->setCurrentIndex(2);
    }
}

void DebugLogPage::fillEntries()
{
    // Every row and divider from the previous render is deleted before rebuilding; takeAt(0) gives
    // null once the layout is empty. The old stretch item has no widget, and deleting a null
    // pointer does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont mono = theme::monospace(12.5);
    bool first = true;
    for (const QString& entry : state_->entries()) {
        // Dividers go only between entries, so 3 entries give 3 labels and 2 dividers.
        if (!first) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::divider.name(QColor::HexArgb)));
            list_->addWidget(divider);
        }
        first = false;
        auto* row = new QLabel(entry);
        row->setObjectName(QStringLiteral("logEntry"));
        row->setFont(mono);
        // Plain text, so an entry that happens to look like markup shows exactly as stored.
        row->setTextFormat(Qt::PlainText);
        row->setWordWrap(true);
        row->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        row->setContentsMargins(0, 8, 0, 8);
        list_->addWidget(row);
    }
    // Keeps the rows packed at the top when they do not fill the scroll area.
    list_->addStretch();
}
