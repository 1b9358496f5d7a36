// The tables sheet and the server-name dialog as the cashier uses them: what they show and what they
// close with.

#include "pos/tables/server_name_dialog.h"
#include "pos/tables/tables_sheet.h"
#include "ui/modal_overlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Shows an 800×600 host and puts the content in a ModalOverlay on it. A spy records the overlay's
// finished signal, whose first argument is the dialog's answer.
struct Overlay {
    explicit Overlay(QWidget* content, ModalOverlay::Placement placement = ModalOverlay::Placement::CenteredCard)
    {
        area.resize(800, 600);
        area.show();
        overlay = new ModalOverlay(&area, content, placement);
        spy = std::make_unique<QSignalSpy>(overlay, &ModalOverlay::finished);
    }
    // Exactly one finished signal counts as closed; a second one would not.
    bool closed() const { return spy->count() == 1; }
    // Read only after closed() is true, since it takes the first emission.
    QVariant result() const { return spy->first().first(); }

    QWidget area;
    ModalOverlay* overlay;
    std::unique_ptr<QSignalSpy> spy;
};

// The order opens at 19:05 and was updated ten minutes later; the row's subtitle shows the opening
// time.
TableDraft order(qint64 number, std::optional<QString> server, std::vector<DraftLine> lines)
{
    const QDateTime opened(QDate(2025, 3, 5), QTime(19, 5));
    return TableDraft{number, std::move(server), std::move(lines), opened, opened.addSecs(600)};
}

// Returns the visible row button with that table number, or nullptr; a hidden row counts as gone.
QPushButton* rowOf(QWidget* sheet, qint64 number)
{
    for (auto* row : sheet->findChildren<QPushButton*>("tableRowButton")) {
        if (row->property("tableNumber").toLongLong() == number && row->isVisible())
            return row;
    }
    return nullptr;
}

// Records which table the sheet asked about and answers `deleted` without awaiting anything.
QCoro::Task<bool> answer(std::vector<qint64>* asked, bool deleted, TableDraft draft)
{
    asked->push_back(draft.number);
    co_return deleted;
}

} // namespace

// Four separate dialogs, each with its own overlay: typed name with Return, empty accept, chip
// tap, and cancel.
TEST(ServerNameDialogTest, ValidatesTheTrimmedNameAnEmptyOneOrAChipAndCancelsWithNothing)
{
    {
        auto* dialog = new ServerNameDialog({});
        Overlay o(dialog);
        EXPECT_TRUE(dialog->findChildren<QPushButton*>("serverChip").isEmpty());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("serverNameField")->placeholderText(), "Ex. Odiline");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("serverNameField"), "  jean baptiste ");
        // Words are capitalised as typed and the spaces kept; the trimming comes only when the
        // name is accepted.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("serverNameField")->text(), "  Jean Baptiste ") << "words capitalised";
        QTest::keyClick(dialog->findChild<QLineEdit*>("serverNameField"), Qt::Key_Return);
        ASSERT_TRUE(o.closed());
        EXPECT_EQ(o.result(), QVariant(QStringLiteral("Jean Baptiste")));
    }
    {
        auto* dialog = new ServerNameDialog({});
        Overlay o(dialog);
        dialog->findChild<QPushButton*>("serverNameAccept")->click();
        ASSERT_TRUE(o.closed());
        EXPECT_TRUE(o.result().isValid()) << "no name is an answer, not a cancel";
        EXPECT_EQ(o.result().toString(), "");
    }
    {
        // Chips come in the order of the given names.
        auto* dialog = new ServerNameDialog({"Awa", "Odiline"});
        Overlay o(dialog);
        const QList<QPushButton*> chips = dialog->findChildren<QPushButton*>("serverChip");
        ASSERT_EQ(chips.size(), 2);
        EXPECT_EQ(chips[1]->text(), "Odiline");
        chips[1]->click();
        ASSERT_TRUE(o.closed());
        EXPECT_EQ(o.result(), QVariant(QStringLiteral("Odiline")));
    }
    {
        auto* dialog = new ServerNameDialog({"Awa"});
        Overlay o(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("serverNameField"), "Paul");
        dialog->findChild<QPushButton*>("serverNameCancel")->click();
        ASSERT_TRUE(o.closed());
        // Typed text does not count: cancel closes with an invalid QVariant.
        EXPECT_FALSE(o.result().isValid());
    }
}

TEST(TablesSheetTest, ShowsEachOrderAndClosesWithTheTappedOneOrANewTable)
{
    std::vector<qint64> asked;
    // Table 1 has 2 + 1 = 3 articles; the amount text is shown as given.
    auto* sheet = new TablesSheet({{order(1, QStringLiteral("Awa"), {{3, "Primus", 2500, 2}, {4, "Fanta", 1000, 1}}), "6 000 FC"},
                                   {order(4, std::nullopt, {}), "0 FC"}},
                                  [&](TableDraft d) { return answer(&asked, true, std::move(d)); });
    Overlay o(sheet, ModalOverlay::Placement::BottomSheet);
    EXPECT_FALSE(sheet->findChild<QLabel*>("noOpenTables")->isVisible());
    QPushButton* first = rowOf(sheet, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<QLabel*>("tableRowLabel")->text(), "Table 1 – Awa");
    EXPECT_EQ(first->findChild<QLabel*>("tableRowSubtitle")->text(), "3 article(s) · ouverte à 19:05");
    EXPECT_EQ(first->findChild<QLabel*>("tableRowAmount")->text(), "6 000 FC");
    EXPECT_EQ(first->findChild<QToolButton*>("cancelTableButton")->toolTip(), "Annuler cette table");

    QTest::mouseClick(rowOf(sheet, 4), Qt::LeftButton);
    ASSERT_TRUE(o.closed());
    // A tapped row closes the sheet with its table number.
    EXPECT_EQ(o.result().toLongLong(), 4);

    auto* again = new TablesSheet({}, [&](TableDraft d) { return answer(&asked, true, std::move(d)); });
    Overlay o2(again, ModalOverlay::Placement::BottomSheet);
    // With no orders the "noOpenTables" label shows.
    EXPECT_TRUE(again->findChild<QLabel*>("noOpenTables")->isVisible());
    again->findChild<QPushButton*>("newTableButton")->click();
    ASSERT_TRUE(o2.closed());
    EXPECT_EQ(o2.result().toString(), TablesSheet::kNewTable);
    // Neither a row tap nor a new table goes through the delete callback.
    EXPECT_TRUE(asked.empty());
}

// The callback is asked each time; the row disappears only when it answers true, and the sheet
// stays open either way.
TEST(TablesSheetTest, BinRemovesTheRowOnlyWhenTheTillDeletedTheOrder)
{
    std::vector<qint64> asked;
    bool deletes = false;
    auto* sheet = new TablesSheet({{order(2, std::nullopt, {}), "0 FC"}},
                                  [&](TableDraft d) { return answer(&asked, deletes, std::move(d)); });
    Overlay o(sheet, ModalOverlay::Placement::BottomSheet);

    rowOf(sheet, 2)->findChild<QToolButton*>("cancelTableButton")->click();
    EXPECT_EQ(asked, (std::vector<qint64>{2}));
    EXPECT_TRUE(rowOf(sheet, 2)) << "refused: the row stays";

    deletes = true;
    rowOf(sheet, 2)->findChild<QToolButton*>("cancelTableButton")->click();
    EXPECT_FALSE(rowOf(sheet, 2));
    EXPECT_TRUE(sheet->findChild<QLabel*>("noOpenTables")->isVisible());
    EXPECT_FALSE(o.closed()) << "the sheet stays open";
}
