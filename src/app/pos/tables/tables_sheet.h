#pragma once
// The "Tables en cours" sheet: one row per stored table order (its label, its number of items and
// opening time, its amount, and a bin to cancel it), or "Aucune table ouverte", and "Nouvelle table"
// at the bottom. It closes its overlay with the tapped order's number, or with kNewTable; the bin asks
// the till (which may refuse or ask for confirmation) and the row goes once the order is deleted.

#include "models/table_draft.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

struct TablesSheetRow {
    TableDraft draft;
    QString amountText; // "12 500 FC"
};

class TablesSheet : public QWidget {
    Q_OBJECT
public:
    // True once the order was deleted.
    using CancelTable = std::function<QCoro::Task<bool>(TableDraft)>;

    static inline const QString kNewTable = QStringLiteral("new");

    TablesSheet(std::vector<TablesSheetRow> rows, CancelTable cancelTable, QWidget* parent = nullptr);

    // Local hour and minute, two digits each: "19:05".
    static QString hhmm(const QDateTime& time);
    static QString subtitleOf(const TableDraft& draft);

private:
    QWidget* rowFor(const TablesSheetRow& row);
    QCoro::Task<void> cancelRow(QPointer<QWidget> row, TableDraft draft);
    void showEmptyWhenNoRowLeft();

    CancelTable cancelTable_;
    QVBoxLayout* rows_;
    QLabel* empty_;
    int rowCount_ = 0;
};
