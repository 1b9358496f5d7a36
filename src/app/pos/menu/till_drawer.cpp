/*
 * Builds the till's side menu from an entry list and keeps its header in step with the till's
 * status. The constructor applies one style sheet keyed on object names and on the menuEntry and
 * tint properties. It then stacks the header, a scroll area holding the caption with one row per
 * entry, and a sign-out row kept outside the scroll. Each row is a flat button: its click emits
 * closeRequested unless it is the sign-out row, then runs the entry's open callback through
 * runGuarded, turning a failure into entryFailed. The switch only ever shows the value the owner
 * last passed to render.
 */
#include "pos/menu/till_drawer.h"

#include "ui/app_logo.h"
#include "ui/guarded_call.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/theme_till.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// The returned names are the values matched by the style sheet's [tint=...] selectors. White has
// no rule, so its labels keep the default text colour.
const char* tintName(TillMenuEntry::Tint tint)
{
    switch (tint) {
    case TillMenuEntry::Tint::Teal:
        return "teal";
    case TillMenuEntry::Tint::Orange:
        return "orange";
    case TillMenuEntry::Tint::Red:
        return "red";
    case TillMenuEntry::Tint::White:
        break;
    }
    // White, and any value outside the listed cases, maps to "white".
    return "white";
}

} // namespace

TillDrawer::TillDrawer(std::vector<TillMenuEntry> entries, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), company_(ui::passiveLabel(QStringLiteral("drawerCompanyName"), theme::font(18, QFont::Medium))),
      connectivityIcon_(ui::passiveLabel(QStringLiteral("drawerConnectivityIcon"), icons::font(16))),
      connectivity_(ui::passiveLabel(QStringLiteral("drawerConnectivity"), theme::font(13))),
      badge_(ui::passiveLabel(QStringLiteral("drawerPendingBadge"), theme::font(12, QFont::Bold))),
      syncIcon_(ui::passiveLabel(QStringLiteral("drawerSyncIcon"), icons::font(16))),
      syncText_(ui::passiveLabel(QStringLiteral("drawerSyncText"), theme::font(13)))
{
    setObjectName(QStringLiteral("tillDrawer"));
    // Without this attribute, a plain QWidget would not paint the #tillDrawer background set in
    // its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    // One style sheet for the whole menu: every entry row shares it.
    setStyleSheet(QStringLiteral("#tillDrawer { background: %1; }"
                                 "#drawerHeader { background: %2; }"
                                 "QPushButton[menuEntry=\"true\"] { background: transparent; border-radius: 0; padding: 0; text-align: left; }"
                                 "QPushButton[menuEntry=\"true\"]:hover { background: rgba(255,255,255,0.08); }"
                                 "#drawerPendingBadge { background: %3; color: white; border-radius: 11px; padding: 0 7px; }"
                                 "#drawerCaption, #tablesModeSubtitle { color: %4; }"
                                 "#drawerLogoDisc { background: white; border-radius: 34px; }"
                                 "QPushButton[tint=\"teal\"] QLabel { color: %5; }"
                                 "QPushButton[tint=\"orange\"] QLabel { color: %6; }"
                                 "QPushButton[tint=\"red\"] QLabel { color: %7; }")
                      .arg(theme::navyDeep.name(), theme::navy.name(), theme::danger.name(), theme::textSecondary.name(),
                           theme::activityTeal.name(), theme::tableOrange.name(), theme::offline.name()));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("drawerEntries"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 8);
    listLayout->setSpacing(0);
    auto* caption = ui::passiveLabel(QStringLiteral("drawerCaption"), theme::font(12, QFont::Medium), QStringLiteral("MENU"));
    caption->setContentsMargins(20, 8, 20, 8);
    listLayout->addWidget(caption);
    for (const TillMenuEntry& entry : entries_)
        listLayout->addWidget(entry.kind == TillMenuEntry::Kind::TablesModeSwitch ? switchRow() : entryRow(entry));
    listLayout->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    // The list does not fill its own background, so the drawer colour shows through it.
    list->setAutoFillBackground(false);

    // Sign-out is built as an ordinary entry so that it shares the row look. Its object name is
    // what entryRow checks in order to skip closing the drawer.
    TillMenuEntry signOut{TillMenuEntry::Kind::Screen, QStringLiteral("signOutEntry"), QStringLiteral("logout"),
                          QStringLiteral("Déconnexion"), TillMenuEntry::Tint::Red, [this] { emit signOutRequested(); }};
    QWidget* signOutRow = entryRow(signOut);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    // Stretch factor 1 gives the spare height to the scroll area, so the sign-out row stays pinned
    // at the bottom.
    layout->addWidget(scroll, 1);
    layout->addWidget(signOutRow);
    // A default status: online, reachable, not syncing, nothing pending, tables mode off and no
    // company name.
    render({});
}

QWidget* TillDrawer::header()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);

    auto* disc = new QWidget;
    disc->setObjectName(QStringLiteral("drawerLogoDisc"));
    disc->setAttribute(Qt::WA_StyledBackground);
    // A 68-pixel square with the style sheet's 34-pixel radius draws a full circle.
    disc->setFixedSize(68, 68);
    auto* discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(8, 8, 8, 8);
    discLayout->addWidget(new AppLogo(52), 0, Qt::AlignCenter);

    company_->setWordWrap(true);
    // A 22-pixel height with an 11-pixel radius makes the badge a pill.
    badge_->setFixedHeight(22);
    badge_->setAlignment(Qt::AlignCenter);

    auto* connectivityRow = new QHBoxLayout;
    connectivityRow->setSpacing(6);
    connectivityRow->addWidget(connectivityIcon_);
    connectivityRow->addWidget(connectivity_);
    connectivityRow->addSpacing(8);
    connectivityRow->addWidget(badge_);
    connectivityRow->addStretch();
    auto* syncRow = new QHBoxLayout;
    syncRow->setSpacing(6);
    syncRow->addWidget(syncIcon_);
    syncRow->addWidget(syncText_);
    syncRow->addStretch();

    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(20, 24, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(disc);
    layout->addWidget(company_);
    layout->addLayout(connectivityRow);
    layout->addLayout(syncRow);
    return header;
}

QWidget* TillDrawer::entryRow(const TillMenuEntry& entry)
{
    auto* row = new QPushButton;
    row->setObjectName(entry.objectName);
    row->setProperty("menuEntry", true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(52);
    // The tint property must be set on the row for the [tint=...] label colours in the drawer's
    // style sheet to apply.
    row->setProperty("tint", QString::fromLatin1(tintName(entry.tint)));
    auto* icon = ui::passiveLabel(QStringLiteral("menuEntryIcon"), icons::font(22), icons::glyph(entry.icon));
    auto* label = ui::passiveLabel(QStringLiteral("menuEntryLabel"), theme::font(15), entry.label);
    auto* chevron = ui::passiveLabel(QStringLiteral("menuEntryChevron"), icons::font(22), icons::glyph(QStringLiteral("chevron_right")));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 0, 12, 0);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    layout->addWidget(chevron);
    // Closing is skipped for any entry named "signOutEntry", whatever its label.
    const bool closesFirst = entry.objectName != QLatin1String("signOutEntry");
    const QString what = QStringLiteral("Menu « %1 »").arg(entry.label);
    // open and label are captured by value, so the row keeps working after the entry, such as the
    // local sign-out entry, goes out of scope.
    ui::connectSafely(row, &QPushButton::clicked, this, what, [this, open = entry.open, closesFirst, name = entry.label] {
        // closeRequested is emitted before the entry runs.
        if (closesFirst)
            emit closeRequested();
        // An entry without an open callback only closes the drawer.
        if (!open)
            return;
        // A screen that cannot open must not end the till: the error goes to the console and a bar.
        if (const std::optional<QString> failure = runGuarded(QStringLiteral("Menu « %1 »").arg(name), open))
            emit entryFailed(*failure);
    });
    return row;
}

QWidget* TillDrawer::switchRow()
{
    // The whole row is the switch's target, as on the other entries; the switch keeps the keyboard focus.
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("tablesModeRow"));
    row->setProperty("menuEntry", true);
    // The row takes no focus, so Tab reaches the switch alone, as the comment above notes.
    row->setFocusPolicy(Qt::NoFocus);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(64);
    auto* icon = ui::passiveLabel(QStringLiteral("menuEntryIcon"), icons::font(22), icons::glyph(QStringLiteral("restaurant")));
    auto* title = ui::passiveLabel(QStringLiteral("menuEntryLabel"), theme::font(15), QStringLiteral("Mode commande"));
    tablesModeSubtitle_ = ui::passiveLabel(QStringLiteral("tablesModeSubtitle"), theme::font(12));
    tablesMode_ = new ToggleSwitch;
    tablesMode_->setObjectName(QStringLiteral("tablesModeSwitch"));
    tablesMode_->setAccessibleName(QStringLiteral("Mode commande"));
    tablesMode_->setToolTip(QStringLiteral("Mode commande"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(tablesModeSubtitle_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 4, 20, 4);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addWidget(tablesMode_);
    // A tap on the row is forwarded as a click on the switch, so it goes through the same clicked
    // handler as a direct tap. The switch is the connection's context.
    ui::connectSafely(row, &QPushButton::clicked, tablesMode_, QStringLiteral("Menu : mode tables"),
                      [toggle = tablesMode_] { toggle->click(); });
    ui::connectSafely(tablesMode_, &ToggleSwitch::clicked, this, QStringLiteral("Menu : mode tables"), [this](bool wanted) {
        // The till decides; until it does, the switch keeps showing the current mode.
        tablesMode_->setChecked(tablesModeEnabled_);
        emit closeRequested();
        // The wanted value goes out after the switch has been reset; the value actually applied
        // comes back through render.
        emit tablesModeWanted(wanted);
    });
    return row;
}

// Offline takes precedence over an unreachable back office, which in turn takes precedence over
// online.
void TillDrawer::render(const TillMenuStatus& status)
{
    company_->setText(status.companyName);
    if (!status.isOnline) {
        connectivityIcon_->setText(icons::glyph(QStringLiteral("wifi_off")));
        connectivity_->setText(QStringLiteral("Hors ligne"));
    } else if (!status.isBackOfficeReachable) {
        connectivityIcon_->setText(icons::glyph(QStringLiteral("cloud_off")));
        connectivity_->setText(QStringLiteral("Back-office injoignable"));
    } else {
        connectivityIcon_->setText(icons::glyph(QStringLiteral("wifi")));
        connectivity_->setText(QStringLiteral("En ligne"));
    }
    // The count is always written but shown only when above 0; a count of 0 hides the badge.
    badge_->setText(QString::number(status.unsyncedCount));
    badge_->setVisible(status.unsyncedCount > 0);
    if (status.isSyncing) {
        syncIcon_->setText(icons::glyph(QStringLiteral("sync")));
        syncText_->setText(QStringLiteral("Synchronisation..."));
    } else if (status.unsyncedCount < 1) {
        syncIcon_->setText(icons::glyph(QStringLiteral("check_circle")));
        syncText_->setText(QStringLiteral("Données à jour"));
    } else {
        syncIcon_->setText(icons::glyph(QStringLiteral("sync_problem")));
        syncText_->setText(QStringLiteral("%1 non synchronisés").arg(status.unsyncedCount));
    }
    // Stored even when no switch exists, so the switch's click handler can always reset it to the
    // latest value.
    tablesModeEnabled_ = status.tablesModeEnabled;
    // tablesMode_ stays null when the entry list holds no switch entry.
    if (tablesMode_) {
        tablesMode_->setChecked(status.tablesModeEnabled);
        tablesModeSubtitle_->setText(status.tablesModeEnabled ? QStringLiteral("Activé (bar, restaurant)")
                                                              : QStringLiteral("Désactivé (vente directe)"));
    }
}
