// Table orders at the till, through its state with a real store, scripted dialogs and the fake
// printers: the tables mode, starting, choosing and merging, saving, leaving, the sheet's bins, the
// order ticket, paying a table, and what sign-out keeps.

#include "till_fixture.h"

#include "services/printer/desktop_printer_service.h"
#include "services/printer_service.h"
#include "services/table_draft_service.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a till for merchant kUserId with tables mode on, the main currency CDF at a rate of 2800,
// two products (Primus at 1000 under "Bières", Brochettes at 2500 with no category) and a company
// name. The prices the tests expect, such as "2×Primus@1000", come from these rows.
struct TablesTill : TillFixture {
    TablesTill()
    {
        // Written before open() so that the state's start-up finds the currency settings already
        // stored for this merchant.
        DBHelper::instance().saveCurrencySettings("CDF", std::nullopt, kUserId, 2800);
        DBHelper::instance().insertProducts({tillProduct(1, "Primus", "Bières", 1000), tillProduct(2, "Brochettes", {}, 2500)});
        // The tables-mode key is per merchant and is set before open(), so the state starts in
        // tables mode. The switch-off tests check that this same key is still true after a
        // refusal.
        platform.preferences().setBool(table_keys::tablesMode(kUserId), true);
        platform.preferences().setString("company_name", "Le Baobab");
        // Comes last because the start-up reads the products and preferences written above.
        open();
    }
    // Looks a product up by id in the state's current catalogue and returns a reference into it.
    // That reference is only good until the catalogue is replaced. An unknown id throws, so a test
    // fails at once instead of adding the wrong product.
    const ProductModel& product(qint64 id)
    {
        for (const ProductModel& p : state->allProducts())
            if (p.id == id)
                return p;
        throw std::runtime_error("no such product");
    }
    // Adds the same product `times` times, one addToCart each. The expected cart text shows these
    // calls merge into a single line whose quantity counts them.
    void add(qint64 id, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            state->addToCart(product(id));
    }
    // Writes a draft straight into the store, bypassing the till's dialogs. A fixed opening time
    // serves as both its creation and update time, which lets tests compare currentTableOpenedAt
    // with createdAt. The state's count is refreshed afterwards so that openTablesCount includes
    // this write.
    void storeTable(qint64 number, std::optional<QString> server, std::vector<DraftLine> lines)
    {
        const QDateTime opened(QDate(2025, 3, 5), QTime(19, 5));
        TableDraftService::save(kUserId, {number, std::move(server), std::move(lines), opened, opened});
        state->refreshOpenTablesCount();
    }
    // Reads the store afresh on each call, so assertions see what was persisted rather than what
    // the state holds.
    std::vector<TableDraft> stored() { return TableDraftService::getAll(kUserId); }
    // Renders each cart line as quantity×name@unit price, joined by ", ". For example, two Primus
    // at 1000 and one Brochettes at 2500 give "2×Primus@1000, 1×Brochettes@2500".
    QString cartText()
    {
        QStringList lines;
        for (const CartItem& line : state->cart().lines())
            lines << QStringLiteral("%1×%2@%3").arg(line.quantity).arg(line.product.nom).arg(line.unitPrice);
        return lines.join(", ");
    }
    QString lastBar() { return ui.messages.lastText(); }
};

} // namespace

TEST(TillTablesTest, ANewTableTakesTheCartAndIsStoredOnlyWhenSaved)
{
    TablesTill till;
    till.add(1, 2);
    // The padded answer is trimmed: both the label and the stored server list show "Odiline".
    till.screens.serverAnswers = {QStringLiteral("  Odiline ")};
    awaitTask(till.state->startNewTable());

    EXPECT_EQ(till.state->currentTableLabel(), "Table 1 – Odiline");
    EXPECT_EQ(till.cartText(), "2×Primus@1000") << "the cart becomes the table's content";
    EXPECT_TRUE(till.stored().empty()) << "nothing stored before it is saved";
    EXPECT_EQ(TableDraftService::getServers(TablesTill::kUserId), QStringList{"Odiline"});
    EXPECT_EQ(till.state->payButtonLabel(), "IMPRIMER ET EFFECTUER LA VENTE");

    // A received amount is entered before saving so the test can check that saving resets it to 0.
    till.state->setReceivedText("5000");
    awaitTask(till.state->saveCurrentTable());
    ASSERT_EQ(till.stored().size(), 1u);
    EXPECT_EQ(till.stored()[0].lines, (std::vector<DraftLine>{{1, "Primus", 1000, 2}}));
    EXPECT_EQ(till.stored()[0].serverName, "Odiline");
    EXPECT_EQ(till.lastBar(), "Table 1 – Odiline enregistrée ✔");
    EXPECT_TRUE(till.state->cart().isEmpty());
    EXPECT_EQ(till.state->receivedAmount(), 0);
    EXPECT_FALSE(till.state->currentTableNumber());
    EXPECT_EQ(till.state->openTablesCount(), 1);

    // A second table gets the next number; the known server is offered.
    till.add(2);
    // An empty answer stores the table with no server name, and its label is just "Table 2".
    // Because no table was started, saving asks the server question itself and offers the known
    // server.
    till.screens.serverAnswers = {QString()};
    awaitTask(till.state->saveCurrentTable());
    EXPECT_EQ(till.screens.serverQuestions.back(), QStringList{"Odiline"});
    ASSERT_EQ(till.stored().size(), 2u);
    EXPECT_EQ(till.stored()[1].label(), "Table 2");
    EXPECT_FALSE(till.stored()[1].serverName);
}

TEST(TillTablesTest, NothingHappensWithoutAnAnswerAnEmptyCartOrWhileATableIsServed)
{
    TablesTill till;
    // With an empty cart, saving stops at its message before asking anything.
    awaitTask(till.state->saveCurrentTable());
    EXPECT_EQ(till.lastBar(), "Panier vide : rien à enregistrer");
    EXPECT_TRUE(till.screens.serverQuestions.empty());

    till.add(1);
    // serverAnswers is empty here, which the fixture treats as a cancelled question, so no table
    // begins.
    awaitTask(till.state->startNewTable()); // the name question is cancelled
    EXPECT_FALSE(till.state->currentTableNumber());

    till.screens.serverAnswers = {QStringLiteral("Awa")};
    awaitTask(till.state->startNewTable());
    // The second start is refused while table 1 is served, and table 1 stays current.
    awaitTask(till.state->startNewTable());
    EXPECT_EQ(till.ui.dialogs.informations.back(), "Table en cours|Enregistrez ou quittez d'abord Table 1 – Awa.");
    EXPECT_EQ(till.state->currentTableNumber(), 1);
}

TEST(TillTablesTest, ChoosingAStoredTableMergesTheCartAtTheTablesPrice)
{
    TablesTill till;
    till.storeTable(4, QStringLiteral("Jean"), {{1, "Primus", 1200, 3}});
    till.add(1, 2);
    till.add(2);

    // The merge question is refused first, so the cart and the table state must stay unchanged.
    till.ui.dialogs.confirmAnswers = {false};
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    EXPECT_EQ(till.cartText(), "2×Primus@1000, 1×Brochettes@2500") << "refused: nothing changes";
    EXPECT_FALSE(till.state->currentTableNumber());

    till.ui.dialogs.confirmAnswers = {true};
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    const ConfirmRequest& asked = till.ui.dialogs.confirmations.back();
    EXPECT_EQ(asked.title, "Table 4 – Jean");
    EXPECT_EQ(asked.message, "Ajouter les articles du panier à Table 4 – Jean ?");
    EXPECT_EQ(asked.confirmLabel, "Ajouter");
    // Primus merges at the table's price: 3 stored plus 2 in the cart gives 5 at 1200, not the
    // catalogue's 1000. Brochettes is absent from the table, so it keeps its cart price of 2500.
    EXPECT_EQ(till.cartText(), "5×Primus@1200, 1×Brochettes@2500");
    EXPECT_EQ(till.state->currentTableLabel(), "Table 4 – Jean");
    EXPECT_EQ(till.state->currentTableOpenedAt(), till.stored()[0].createdAt);
    EXPECT_EQ(till.stored()[0].lines.size(), 1u) << "the stored copy is unchanged until the table is saved";
}

TEST(TillTablesTest, LoadingWithAnEmptyCartAsksNothingAndNamesTheProductsThatAreGone)
{
    TablesTill till;
    // Products 77 and 78 are not in this till's catalogue. With an empty cart no merge question is
    // asked; the missing lines are dropped and named together in one information dialog.
    // Brochettes keeps its stored price of 2400.
    till.storeTable(1, std::nullopt, {{2, "Brochettes", 2400, 2}, {77, "Jus de bissap", 500, 1}, {78, "Café", 300, 1}});
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    EXPECT_TRUE(till.ui.dialogs.confirmations.empty());
    EXPECT_EQ(till.cartText(), "2×Brochettes@2400");
    ASSERT_EQ(till.ui.dialogs.informations.size(), 1u);
    EXPECT_EQ(till.ui.dialogs.informations[0],
              "Produit(s) introuvable(s)|Ces produits n'existent plus et n'ont pas été rechargés :\nJus de bissap, Café");

    // Choosing the table already served does nothing; another one is refused while it is served.
    till.storeTable(2, std::nullopt, {{1, "Primus", 1000, 1}});
    // Choosing table 1 again while it is served changes nothing; choosing table 2 next is refused
    // with an information that names table 1.
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    awaitTask(till.state->selectExistingTable(till.stored()[1]));
    EXPECT_EQ(till.ui.dialogs.informations.back(), "Table en cours|Enregistrez ou quittez d'abord Table 1.");
    EXPECT_EQ(till.state->currentTableNumber(), 1);
}

TEST(TillTablesTest, LeavingATableAsksWhenTheCartHoldsSomethingAndKeepsTheStoredCopy)
{
    TablesTill till;
    till.storeTable(3, std::nullopt, {{1, "Primus", 1000, 1}});
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    till.add(1);

    // The default confirm answer refuses, so the table stays served and the question shows what
    // would be lost.
    awaitTask(till.state->leaveCurrentTable()); // "Annuler"
    EXPECT_EQ(till.state->currentTableNumber(), 3);
    EXPECT_EQ(till.ui.dialogs.confirmations.back().title, "Quitter Table 3 ?");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().message, "Les changements non enregistrés seront perdus.");

    till.ui.dialogs.confirmAnswers = {true};
    awaitTask(till.state->leaveCurrentTable());
    EXPECT_FALSE(till.state->currentTableNumber());
    EXPECT_TRUE(till.state->cart().isEmpty());
    // The Primus added after loading was never saved, so the stored copy still holds the single
    // original line.
    EXPECT_EQ(till.stored()[0].lines, (std::vector<DraftLine>{{1, "Primus", 1000, 1}}));
}

TEST(TillTablesTest, TablesModeCannotBeSwitchedOffWhileAnOrderIsStoredOrServed)
{
    struct Case {
        const char* name;
        bool storedOrder;
        bool servedTable;
        const char* information;
    };
    // Either a stored order or a table begun in the cart blocks switching the mode off, each with
    // its own information text.
    const std::vector<Case> cases = {
        {"one stored order", true, false,
         "Désactivation impossible|Il reste 1 table(s) ouverte(s). Terminez-les ou annulez-les d'abord."},
        {"a table in the cart", false, true,
         "Désactivation impossible|Une table est en cours dans le panier. Enregistrez-la ou quittez-la d'abord."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablesTill till;
        if (c.storedOrder)
            till.storeTable(1, std::nullopt, {{1, "Primus", 1000, 1}});
        if (c.servedTable) {
            till.screens.serverAnswers = {QString()};
            awaitTask(till.state->startNewTable());
        }
        // A yes is queued, but the confirmations list must still be empty: the refusal comes
        // before any question is asked.
        till.ui.dialogs.confirmAnswers = {true};
        awaitTask(till.state->setTablesMode(false));
        EXPECT_EQ(till.ui.dialogs.informations, (std::vector<QString>{c.information}));
        EXPECT_TRUE(till.ui.dialogs.confirmations.empty());
        EXPECT_TRUE(till.state->tablesModeEnabled());
        EXPECT_EQ(till.platform.preferences().getBool(table_keys::tablesMode(TablesTill::kUserId)), true);
    }
}

TEST(TillTablesTest, TablesModeChangesOnlyWhenConfirmed)
{
    TablesTill till;
    // With no queued answer the confirmation is refused, so the mode stays on.
    awaitTask(till.state->setTablesMode(false)); // "Annuler"
    EXPECT_TRUE(till.state->tablesModeEnabled());
    EXPECT_EQ(till.ui.dialogs.confirmations.back().title, "Désactiver le mode tables ?");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().confirmLabel, "Désactiver");

    // Two yes answers, one for switching off and one for switching on again; each switch asks its
    // own question.
    till.ui.dialogs.confirmAnswers = {true, true};
    awaitTask(till.state->setTablesMode(false));
    EXPECT_FALSE(till.state->tablesModeEnabled());
    EXPECT_EQ(till.platform.preferences().getBool(table_keys::tablesMode(TablesTill::kUserId)), false);
    awaitTask(till.state->setTablesMode(true));
    EXPECT_EQ(till.ui.dialogs.confirmations.back().title, "Activer le mode tables ?");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().confirmLabel, "Activer");
    EXPECT_TRUE(till.state->tablesModeEnabled());
}

TEST(TillTablesTest, TheSheetListsOrdersItsBinsAskAndItsChoiceIsServed)
{
    TablesTill till;
    till.storeTable(1, QStringLiteral("Awa"), {{1, "Primus", 1000, 2}, {2, "Brochettes", 2500, 1}});
    till.storeTable(2, std::nullopt, {{1, "Primus", 1000, 1}});
    // Table 5 has no lines but is still listed as a row of the sheet.
    till.storeTable(5, std::nullopt, {});
    awaitTask(till.state->selectExistingTable(till.stored()[0]));

    // A bin on the table being served is refused; on another one it asks, then deletes.
    till.screens.binTaps = {1};
    awaitTask(till.state->openTablesPicker());
    ASSERT_EQ(till.screens.sheets.size(), 1u);
    const std::vector<TablesSheetRow>& rows = till.screens.sheets[0];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].draft.label(), "Table 1 – Awa");
    // Table 1's amount: 2×1000 + 1×2500 = 4500, shown as "4 500 FC".
    EXPECT_EQ(rows[0].amountText, "4 500 FC");
    EXPECT_EQ(till.ui.dialogs.informations.back(), "Table en cours|Quittez d'abord Table 1 – Awa avant de l'annuler.");
    EXPECT_EQ(till.screens.binResults, std::vector<bool>{false});

    // Table 2's bin asks for confirmation; the queued yes deletes it, leaving two stored orders
    // and a count of 2.
    till.screens.binTaps = {2};
    till.ui.dialogs.confirmAnswers = {true};
    awaitTask(till.state->openTablesPicker());
    EXPECT_EQ(till.ui.dialogs.confirmations.back().title, "Annuler Table 2 ?");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().message, "Cette commande sera supprimée.");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().confirmLabel, "Supprimer");
    EXPECT_EQ(till.screens.binResults, (std::vector<bool>{false, true}));
    EXPECT_EQ(till.stored().size(), 2u);
    EXPECT_EQ(till.state->openTablesCount(), 2);

    // Leaving the served table, then choosing table 5 in the sheet serves it.
    till.ui.dialogs.confirmAnswers = {true};
    awaitTask(till.state->leaveCurrentTable());
    // Once no table is served, choosing table 5 in the sheet makes it the current table.
    till.screens.pickAnswers = {{TablePick::Kind::Existing, 5}};
    awaitTask(till.state->openTablesPicker());
    EXPECT_EQ(till.state->currentTableNumber(), 5);

    // "Nouvelle table" while one is served says so.
    till.screens.pickAnswers = {{TablePick::Kind::NewTable, 0}};
    awaitTask(till.state->openTablesPicker());
    EXPECT_EQ(till.ui.dialogs.informations.back(), "Table en cours|Enregistrez ou quittez d'abord Table 5.");
}

TEST(TillTablesTest, AnUnreadableStoreGivesAnEmptySheetAndSavingRepairsIt)
{
    TablesTill till;
    // An unreadable drafts value gives an empty sheet rather than an error.
    till.platform.preferences().setString(table_keys::drafts(TablesTill::kUserId), "{not json");
    awaitTask(till.state->openTablesPicker());
    EXPECT_TRUE(till.screens.sheets.back().empty());

    till.add(1);
    till.screens.serverAnswers = {QString()};
    awaitTask(till.state->saveCurrentTable());
    EXPECT_EQ(till.stored().size(), 1u);
    // Saving replaces the unreadable value with a JSON array holding the new order.
    EXPECT_TRUE(nlohmann::json::parse(till.platform.preferences().getString(table_keys::drafts(TablesTill::kUserId))->toStdString()).is_array());
}

TEST(TillTablesTest, TheOrderTicketStoresTheTableFirstAndLeavesItOpen)
{
    TablesTill till;
    till.storeTable(1, QStringLiteral("Awa"), {{1, "Primus", 1000, 1}});
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    till.add(2);

    // With no printer set up, only the message shows: the table is neither saved nor printed.
    awaitTask(till.state->printOrder());
    EXPECT_EQ(till.lastBar(), "Imprimante non configurée");
    EXPECT_EQ(till.stored()[0].lines.size(), 1u) << "nothing stored without a printer";

    till.setPrinter();
    awaitTask(till.state->printOrder());
    ASSERT_EQ(till.platform.rawPrinting().jobs.size(), 1u);
    // The second member of a job is the raw bytes sent to the printer.
    const QByteArray ticket = till.platform.rawPrinting().jobs[0].second;
    // The bytes for people to render (escpos-render), when BRINDOVEL_SCREENSHOTS names a folder.
    if (const QString folder = qEnvironmentVariable("BRINDOVEL_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile out(QDir(folder).filePath(QStringLiteral("order_ticket.escpos")));
        if (out.open(QIODevice::WriteOnly))
            out.write(ticket);
    }
    EXPECT_TRUE(ticket.contains("COMMANDE T1"));
    EXPECT_TRUE(ticket.contains("BROCHETTES")) << "item names print in capitals";
    EXPECT_EQ(till.lastBar(), "Commande de Table 1 – Awa imprimée ✔");
    // The table was saved with the cart before printing and is still served afterwards, with the
    // same cart.
    EXPECT_EQ(till.stored()[0].lines.size(), 2u) << "stored with the cart it printed";
    EXPECT_EQ(till.state->currentTableNumber(), 1);
    EXPECT_EQ(till.cartText(), "1×Primus@1000, 1×Brochettes@2500");
    EXPECT_FALSE(till.state->isProcessing());

    // Makes the next raw print fail with this error text.
    till.platform.rawPrinting().failure = QStringLiteral("Printer is offline");
    till.add(1);
    awaitTask(till.state->printOrder());
    EXPECT_EQ(till.lastBar(), "Erreur impression de la commande ❌");
    // The extra Primus raised the stored quantity to 2 even though the print then failed, because
    // the save comes first.
    EXPECT_EQ(till.stored()[0].lines[0].quantity, 2) << "the table was saved before the print failed";
}

TEST(TillTablesTest, PayingALoadedTableDeletesItsStoredOrder)
{
    TablesTill till;
    till.setPrinter();
    till.storeTable(1, std::nullopt, {{1, "Primus", 1000, 2}});
    till.storeTable(2, std::nullopt, {{2, "Brochettes", 2500, 1}});
    EXPECT_EQ(till.state->openTablesCount(), 2);
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    // 2000 covers the table's 2×1000 exactly.
    till.state->setReceivedText("2000");

    awaitTask(till.state->printSale());

    // Exactly one sale is recorded and only the paid table's order is removed; table 2 and its
    // count remain.
    EXPECT_EQ(till.count("SELECT COUNT(*) FROM ventes"), 1);
    ASSERT_EQ(till.stored().size(), 1u);
    EXPECT_EQ(till.stored()[0].number, 2);
    EXPECT_EQ(till.state->openTablesCount(), 1);
    EXPECT_FALSE(till.state->currentTableNumber());
}

// A paid table whose stored order cannot be deleted (a full disk) must never be charged again: the
// cashier is told, the table is no longer offered, and its deletion is tried again until it goes.
TEST(TillTablesTest, APaidTableWhoseOrderCannotBeDeletedIsNeverOfferedAgain)
{
    TablesTill till;
    till.storeTable(3, QStringLiteral("Awa"), {{1, "Primus", 1000, 2}});
    till.storeTable(4, std::nullopt, {{2, "Brochettes", 2500, 1}});
    awaitTask(till.state->selectExistingTable(till.stored()[0]));
    // The first yes retries the deletion, which fails again; the second answer, no, postpones it.
    till.ui.dialogs.confirmAnswers = {true, false}; // "Réessayer", then "Plus tard"
    {
        // While diskFull is in scope the store cannot be written, so the draft deletion fails.
        FileSizeLimit diskFull(16);
        till.state->removeCurrentTableDraft(); // as the payment does once the sale is recorded
        ASSERT_EQ(till.ui.dialogs.confirmations.size(), 2u) << "asked again after a retry that failed";
        EXPECT_EQ(till.ui.dialogs.confirmations[0].title, "Table non fermée");
        EXPECT_TRUE(till.ui.dialogs.confirmations[0].message.contains("Table 3 – Awa")) << till.ui.dialogs.confirmations[0].message.toStdString();
        EXPECT_EQ(till.ui.dialogs.confirmations[0].confirmLabel, "Réessayer");
        EXPECT_EQ(till.stored().size(), 2u);
        // The store still holds both orders, but the count and the sheet already leave out the
        // paid table 3.
        EXPECT_EQ(till.state->openTablesCount(), 1);
        awaitTask(till.state->openTablesPicker());
        ASSERT_EQ(till.screens.sheets.back().size(), 1u);
        EXPECT_EQ(till.screens.sheets.back()[0].draft.number, 4) << "the paid table is not offered";
    }
    // With room on the disk again, opening the sheet retries the pending deletion, and table 3's
    // order goes.
    awaitTask(till.state->openTablesPicker()); // the disk has room again
    ASSERT_EQ(till.stored().size(), 1u);
    EXPECT_EQ(till.stored()[0].number, 4);
    EXPECT_EQ(till.state->openTablesCount(), 1);
}

TEST(TillTablesTest, SignOutKeepsEveryMerchantsTableOrdersAndTheMachinesPrinterAndNothingElse)
{
    TablesTill till;
    till.storeTable(1, QStringLiteral("Awa"), {{1, "Primus", 1000, 1}});
    TableDraftService::addServer(TablesTill::kUserId, "Awa");
    till.platform.preferences().setString(table_keys::drafts(9), "[]");
    till.platform.preferences().setString("api_token", "secret");
    till.platform.preferences().setString("usb_printer_name", "POS-58");
    till.platform.preferences().setInt("usb_printer_width_mm", 80);
    till.platform.preferences().setString("printer_mac", "00:11:22:33:44:55");

    // The default answer refuses, so the token stays and the navigator is not reset.
    awaitTask(till.state->signOut()); // "Non"
    EXPECT_EQ(till.ui.dialogs.confirmations.back().title, "Déconnexion");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().message, "Voulez-vous vous déconnecter ?");
    EXPECT_EQ(till.ui.dialogs.confirmations.back().cancelLabel, "Non");
    EXPECT_EQ(till.ui.navigator.rootResets, 0);
    EXPECT_TRUE(till.platform.preferences().contains("api_token"));

    till.ui.dialogs.confirmAnswers = {true};
    awaitTask(till.state->signOut());
    EXPECT_EQ(till.ui.navigator.rootResets, 1);
    EXPECT_FALSE(DBHelper::instance().isOpen());
    // Only the table keys of every merchant (here 1 and 9) and the printer keys survive; the token
    // and everything else are removed.
    QStringList keys = till.platform.preferences().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"printer_mac", "table_drafts_1", "table_drafts_9", "table_servers_1",
                                 "tables_mode_enabled_1", "usb_printer_name", "usb_printer_width_mm"}));

    // The same merchant signs in again: the orders, the servers and the mode are back.
    till.platform.reopenPreferences();
    // Only the merchant id is restored by hand; the mode, the servers and the printer must come
    // back from the kept keys.
    till.platform.preferences().setInt("user_id", TablesTill::kUserId);
    POSHomePageState again(till.screens);
    awaitTask(again.start());
    EXPECT_TRUE(again.tablesModeEnabled());
    EXPECT_EQ(again.openTablesCount(), 1);
    EXPECT_EQ(TableDraftService::getServers(TablesTill::kUserId), QStringList{"Awa"});
    EXPECT_TRUE(PrinterService::isPrinterConfigured()) << "a sale after the sign-in prints on the same printer";
    EXPECT_EQ(DesktopPrinterService::instance().getPrinterWidthMm(), 80);
}

// With sales not yet sent, the question says so and "Non" is the answer Enter gives; a sign-out that
// cannot empty the preferences says so and leaves the till as it was.
TEST(TillTablesTest, SignOutWarnsOfUnsentSalesAndSaysWhenItFails)
{
    TablesTill till;
    till.add(1);
    till.state->setReceivedText("5000");
    // The fixture starts offline, so this sale stays unsent and the sign-out question counts it.
    till.state->processPayment();
    awaitTask(till.state->signOut());
    const ConfirmRequest& question = till.ui.dialogs.confirmations.back();
    EXPECT_TRUE(question.message.startsWith("Voulez-vous vous déconnecter ?\n\n1 vente(s) pas encore envoyée(s)"))
        << question.message.toStdString();
    EXPECT_TRUE(question.cancelByDefault);
    EXPECT_EQ(till.ui.navigator.rootResets, 0);

    till.ui.dialogs.confirmAnswers = {true};
    {
        // With the disk full the preferences cannot be emptied, so the sign-out stops: no root
        // reset, a failure message, the database still open and the merchant id kept.
        FileSizeLimit diskFull(16);
        awaitTask(till.state->signOut());
    }
    EXPECT_EQ(till.ui.navigator.rootResets, 0);
    EXPECT_TRUE(till.ui.messages.lastText().startsWith("Déconnexion impossible : ")) << till.ui.messages.lastText().toStdString();
    EXPECT_TRUE(DBHelper::instance().isOpen());
    EXPECT_EQ(till.platform.preferences().getInt("user_id"), TablesTill::kUserId);
}
