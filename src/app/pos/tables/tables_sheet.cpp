/*
 * Lists the open tables, each as one clickable row showing its label, item count, opening time,
 * amount and a bin button. Tapping a row closes the overlay with that table's number, and
 * "Nouvelle table" closes it with kNewTable. The bin runs the cancelTable_ callback as a coroutine
 * and, when it reports a deletion, removes that row. rowCount_ counts the rows still shown and
 * decides whether the "Aucune table ouverte" label appears.
 */
#include "pos/tables/tables_sheet.h"

#include "platform/console.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/modal_overlay.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

// cancelTable_ is awaited for a bool telling whether the table was really deleted.
TablesSheet::TablesSheet(std::vector<TablesSheetRow> rows, CancelTable cancelTable, QWidget* parent)
    : QWidget(parent), cancelTable_(std::move(cancelTable)), rows_(new QVBoxLayout), empty_(new QLabel)
{
    setObjectName(QStringLiteral("tablesSheet"));
    // One style for every row of the sheet.
    setStyleSheet(QStringLiteral("QPushButton#tableRowButton { background: transparent; border-radius: 10px; padding: 0; }"
                                 "QPushButton#tableRowButton:hover { background: rgba(255,255,255,0.08); }"
                                 "QLabel#tableRowSubtitle, QLabel#noOpenTables { color: %1; }")
                      .arg(theme::textSecondary.name()));

    auto* title = new QLabel(QStringLiteral("Tables en cours"));
    title->setObjectName(QStringLiteral("tablesSheetTitle"));
    title->setFont(theme::font(20, QFont::Medium));

    empty_->setObjectName(QStringLiteral("noOpenTables"));
    empty_->setText(QStringLiteral("Aucune table ouverte"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(96);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("tablesList"));
    list->setLayout(rows_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    // rowCount_ is kept by hand because the layout also holds the empty label and a stretch, so
    // its item count is not the row count.
    for (const TablesSheetRow& row : rows) {
        rows_->addWidget(rowFor(row));
        ++rowCount_;
    }
    // The empty label sits after the rows, and the stretch pushes everything to the top.
    rows_->addWidget(empty_);
    rows_->addStretch();
    empty_->setVisible(rowCount_ == 0);

    auto* scroll = new QScrollArea;
    // A resizable widget lets the list take the scroll area's width.
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);

    auto* newTable = new QPushButton(icons::icon(QStringLiteral("add")), QStringLiteral("Nouvelle table"));
    newTable->setObjectName(QStringLiteral("newTableButton"));
    newTable->setCursor(Qt::PointingHandCursor);
    ui::connectSafely(newTable, &QPushButton::clicked, this, QStringLiteral("Nouvelle table"),
                      [this] { ModalOverlay::closeWith(this, kNewTable); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addWidget(newTable);
}

// Converted to local time before formatting, for example "14:05".
QString TablesSheet::hhmm(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("HH:mm")); }

QString TablesSheet::subtitleOf(const TableDraft& draft)
{
    // For example "3 article(s) · ouverte à 14:05".
    return QStringLiteral("%1 article(s) · ouverte à %2").arg(draft.itemCount()).arg(hhmm(draft.createdAt));
}

QWidget* TablesSheet::rowFor(const TablesSheetRow& row)
{
    const qint64 number = row.draft.number;
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("tableRowButton"));
    // The row and its bin both carry the table number as a property.
    button->setProperty("tableNumber", number);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(64);

    auto* icon = ui::passiveLabel(QStringLiteral("tableRowIcon"), icons::font(24), icons::glyph(QStringLiteral("restaurant")));
    auto* label = ui::passiveLabel(QStringLiteral("tableRowLabel"), theme::font(16, QFont::Medium), row.draft.label());
    auto* subtitle = ui::passiveLabel(QStringLiteral("tableRowSubtitle"), theme::font(13), subtitleOf(row.draft));
    auto* amount = ui::passiveLabel(QStringLiteral("tableRowAmount"), theme::font(15, QFont::Medium), row.amountText);
    auto* bin = new QToolButton;
    bin->setObjectName(QStringLiteral("cancelTableButton"));
    bin->setProperty("tableNumber", number);
    bin->setIcon(icons::icon(QStringLiteral("delete_outline"), QColor(0xEF, 0x9A, 0x9A)));
    bin->setToolTip(QStringLiteral("Annuler cette table"));
    bin->setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label);
    texts->addWidget(subtitle);
    // The layout is set on the button itself, so the labels and the bin become its children.
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(12, 8, 4, 8);
    layout->setSpacing(12);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addWidget(amount);
    layout->addWidget(bin);

    ui::connectSafely(button, &QPushButton::clicked, this, QStringLiteral("Choix de la table"),
                      [this, number] { ModalOverlay::closeWith(this, number); });
    // The row is destroyed later by deleteLater or with the sheet, so the coroutine holds only a
    // guarded pointer to it.
    QPointer<QWidget> rowWidget(button);
    // The draft is copied into the lambda so the coroutine keeps it after the row is gone.
    ui::connectSafely(bin, &QToolButton::clicked, this, QStringLiteral("Annulation de la table"), [this, rowWidget, draft = row.draft] {
        ui::startSafely(cancelRow(rowWidget, draft), QStringLiteral("Annulation de la table"));
    });
    return button;
}

QCoro::Task<void> TablesSheet::cancelRow(QPointer<QWidget> row, TableDraft draft)
{
    // The sheet may be closed while cancelTable_ is awaited; self is checked before any member is
    // touched.
    QPointer<TablesSheet> self(this);
    try {
        const bool deleted = co_await cancelTable_(draft);
        // When the callback reports no deletion the row stays, so the table remains listed.
        if (!self || !deleted || !row)
            co_return;
        // Hiding removes the row from view at once; deleteLater waits until the bin's clicked
        // signal has finished, since the bin is the row's child.
        row->hide();
        row->deleteLater();
        --rowCount_;
        showEmptyWhenNoRowLeft();
    } catch (const std::exception& error) {
        // On failure only a console line is written, and the row and rowCount_ are left unchanged.
        console::line(QStringLiteral("❌ Annulation de table impossible : ") + QString::fromUtf8(error.what()));
    }
}

// Called after each removal, so the label appears only when the last row has gone.
void TablesSheet::showEmptyWhenNoRowLeft() { empty_->setVisible(rowCount_ == 0); }
