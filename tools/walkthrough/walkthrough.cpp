/*
 * Drives the till's own widgets through one scripted sale, then checks its traces on the printer
 * folder, in the till's database and on the back office. run calls each step in a fixed order, and
 * every step starts from the screen the previous one left. Steps wait for a visible widget or text
 * through waitFor and waitForVisible, act with QTest clicks and keys, and call screenshot. A
 * timeout or an unexpected value throws StepFailure, which ends the run. The step_ counter is
 * shared by screenshot and collectTicket, so the numbered file names follow the order of the
 * steps.
 */
#include "walkthrough.h"

#include "escpos_document.h"
#include "escpos_png.h"
#include "widget_finder.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace walkthrough {
namespace {

// Screens normally appear within 15 s; the catalogue download, the cashier choice that follows it
// and the upload runs get 60 s.
constexpr int kScreenTimeoutMs = 15000;
constexpr int kDownloadTimeoutMs = 60000;

// "TOTAL: 9 280 FC" → 9280: the digits of a figure the till shows.
double figureIn(const QString& text)
{
    // A figure is a digit, then more digits or spaces, then optionally a decimal part after a dot
    // or comma; spaces are allowed so that thousands separators stay inside one match.
    static const QRegularExpression figure(QStringLiteral(R"((-?[0-9][0-9 ]*)(?:[.,]([0-9]+))?)"));
    // Only the last figure in the text is kept. For "1 USD = 2 800 FC" the matches are "1 " and "2
    // 800 ", so the result is 2800.
    QRegularExpressionMatchIterator matches = figure.globalMatch(text);
    QString last;
    while (matches.hasNext())
        last = matches.next().captured(0);
    // A text with no figure leaves last empty, which converts to 0, and callers treat 0 as
    // unreadable. "12,5" becomes "12.5", which converts to 12.5.
    return last.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

Walkthrough::Walkthrough(QWidget* window, Options options) : window_(window), options_(std::move(options)) {}

// QTest::qWaitFor keeps processing events while it polls, so the till goes on running while the
// script waits. The message gives the timeout in whole seconds: 15000 ms reads "15 s".
void Walkthrough::waitFor(const std::function<bool()>& condition, int timeoutMs, const QString& what)
{
    if (!QTest::qWaitFor(condition, timeoutMs))
        throw StepFailure(QStringLiteral("%1 (attendu pendant %2 s)").arg(what).arg(timeoutMs / 1000));
}

template <typename T>
T* Walkthrough::waitForVisible(const QString& objectName, int timeoutMs, const QString& what)
{
    T* found = nullptr;
    // The lambda stores each lookup in found, so the widget that ended the wait is the one
    // returned. waitFor throws on timeout, so a return from this function always carries a
    // non-null pointer.
    waitFor([&] { return (found = visibleNamed<T>(window_, objectName)) != nullptr; }, timeoutMs, what);
    return found;
}

void Walkthrough::screenshot(const QString& name)
{
    // Pending events are handled first, so the picture shows the result of the last click or key.
    QApplication::processEvents();
    QTest::qWait(150); // let animations and deferred layouts settle, as a person would see it
    // The step counter is bumped and zero-padded to two digits: the third capture named "caisse"
    // becomes "03-caisse.png" in the output folder.
    const QString path = QDir(options_.outputFolder).filePath(QStringLiteral("%1-%2.png").arg(++step_, 2, 10, QLatin1Char('0')).arg(name));
    if (!window_->grab().save(path, "PNG"))
        throw StepFailure(QStringLiteral("capture d'écran impossible : %1").arg(path));
}

QString Walkthrough::run()
{
    // The order is required. The cashier tile appears only after sign-in, payment needs a filled
    // cart, and the ticket and the database row exist only after payment. The upload expects the
    // one sale that checkRecordedSale found, and the table order runs last, after the back office
    // has been counted.
    signIn();
    chooseCashier();
    fillCart();
    payInDollars();
    const QString ticket = collectTicket();
    const QString sale = checkRecordedSale();
    const QString upload = uploadSales();
    const QString table = keepATableOrder();
    return sale + QStringLiteral(" ; ticket imprimé : ") + ticket + QStringLiteral(" ; ") + upload + QStringLiteral(" ; ") + table;
}

void Walkthrough::signIn()
{
    auto* email = waitForVisible<QLineEdit>(QStringLiteral("emailField"), kScreenTimeoutMs, QStringLiteral("écran de connexion"));
    // The password field is looked up without waiting because it is shown on the same screen as
    // the email field.
    auto* password = visibleNamed<QLineEdit>(window_, QStringLiteral("passwordField"));
    if (!password)
        throw StepFailure(QStringLiteral("champ du mot de passe absent"));
    QTest::mouseClick(email, Qt::LeftButton);
    QTest::keyClicks(email, options_.email);
    QTest::keyClick(email, Qt::Key_Return); // on to the password
    QTest::keyClicks(password, options_.password);
    // The capture is taken before the final Return, so it shows the filled-in form.
    screenshot(QStringLiteral("connexion"));
    QTest::keyClick(password, Qt::Key_Return);
    waitFor([&] { return visibleNamed(window_, QStringLiteral("posHomePage")) != nullptr; }, kScreenTimeoutMs,
            QStringLiteral("ouverture de la caisse après la connexion"));
}

void Walkthrough::chooseCashier()
{
    // The catalogue downloads first; then the till asks who takes the till.
    QAbstractButton* tile = nullptr;
    // A cashier tile is a button showing the cashier's name, found by its text or by a label
    // inside it.
    waitFor([&] { return (tile = visibleButtonWithText(window_, options_.cashierName)) != nullptr; }, kDownloadTimeoutMs,
            QStringLiteral("choix du caissier « %1 »").arg(options_.cashierName));
    screenshot(QStringLiteral("caissier"));
    QTest::mouseClick(tile, Qt::LeftButton);
    waitFor([&] { return showsText(window_, QStringLiteral("Code de ") + options_.cashierName); }, kScreenTimeoutMs,
            QStringLiteral("pavé du code"));
    // The pad takes the digits from the keyboard. They go to the pad itself: without a window manager
    // (offscreen, Xvfb) the window is not always the active one, so there is no focus to follow.
    QWidget* pad = visibleNamed(window_, QStringLiteral("pinPadDialog"));
    if (!pad)
        throw StepFailure(QStringLiteral("pavé du code absent"));
    // The code is typed in two parts so that the capture shows the pad partly filled; with "1234"
    // that is "12" and then "34".
    QTest::keyClicks(pad, options_.cashierCode.left(2));
    screenshot(QStringLiteral("code"));
    QTest::keyClicks(pad, options_.cashierCode.mid(2));
    // The tile disappearing is the only sign that the code was accepted.
    waitFor([&] { return !visibleButtonWithText(window_, options_.cashierName); }, kScreenTimeoutMs,
            QStringLiteral("fermeture du choix du caissier après le code"));
}

void Walkthrough::fillCart()
{
    auto* grid = waitForVisible<QListView>(QStringLiteral("productGrid"), kScreenTimeoutMs, QStringLiteral("grille des produits"));
    // The model can still be empty when the grid first shows, so the wait lasts until it holds at
    // least as many rows as there are products to sell.
    waitFor([&] { return grid->model() && grid->model()->rowCount() >= options_.productCount; }, kScreenTimeoutMs,
            QStringLiteral("%1 produits dans la grille").arg(options_.productCount));
    screenshot(QStringLiteral("caisse"));
    for (int i = 0; i < options_.productCount; ++i) {
        // Each tile is clicked at the centre of its rectangle, in viewport coordinates, so the
        // first productCount products of the grid go into the cart.
        const QRect tile = grid->visualRect(grid->model()->index(i, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    }
    waitFor([&] {
        // Cart lines are counted by their object name, and only visible ones count; the count has
        // to equal productCount exactly.
        const auto rows = window_->findChildren<QWidget*>(QStringLiteral("cartLine"));
        return std::count_if(rows.begin(), rows.end(), [](QWidget* row) { return row->isVisible(); }) == options_.productCount;
    }, kScreenTimeoutMs, QStringLiteral("%1 lignes dans le panier").arg(options_.productCount));
    screenshot(QStringLiteral("panier"));
}

void Walkthrough::payInDollars()
{
    auto* currency = waitForVisible<QComboBox>(QStringLiteral("paymentCurrency"), kScreenTimeoutMs, QStringLiteral("choix de la devise"));
    currency->setFocus(Qt::TabFocusReason);
    // USD is chosen with the keyboard, one Down key at a time from the current entry. When the
    // index stops moving, the end of the list has been reached without finding USD, so the step
    // fails rather than looping forever.
    while (currency->currentData().toString() != QLatin1String("USD")) {
        const int before = currency->currentIndex();
        QTest::keyClick(currency, Qt::Key_Down);
        if (currency->currentIndex() == before)
            throw StepFailure(QStringLiteral("la devise USD n'est pas proposée"));
    }
    auto* rate = waitForVisible<QLabel>(QStringLiteral("appliedRate"), kScreenTimeoutMs, QStringLiteral("taux appliqué"));
    auto* total = visibleNamed<QLabel>(window_, QStringLiteral("total"));
    if (!total)
        throw StepFailure(QStringLiteral("total du panier absent"));
    const double francs = figureIn(total->text());
    const double perDollar = figureIn(rate->text());
    // Zero from figureIn means a label had no readable figure, so the dollar amount cannot be
    // worked out.
    if (francs <= 0 || perDollar <= 0)
        throw StepFailure(QStringLiteral("total ou taux illisible : « %1 », « %2 »").arg(total->text(), rate->text()));
    // Enough whole dollars, and some change back in francs.
    const int dollars = static_cast<int>(std::ceil(francs / perDollar)) + 1;

    auto* received = waitForVisible<QLineEdit>(QStringLiteral("receivedField"), kScreenTimeoutMs, QStringLiteral("montant reçu"));
    QTest::keyClicks(received, QString::number(dollars));
    auto* change = waitForVisible<QLabel>(QStringLiteral("change"), kScreenTimeoutMs, QStringLiteral("monnaie à rendre"));
    // The change label must show a positive figure before PAYER is tapped.
    if (figureIn(change->text()) <= 0)
        throw StepFailure(QStringLiteral("pas de monnaie à rendre : « %1 »").arg(change->text()));
    screenshot(QStringLiteral("paiement"));

    auto* pay = visibleNamed<QAbstractButton>(window_, QStringLiteral("payButton"));
    // A disabled PAYER button means the till did not accept the amount received.
    if (!pay || !pay->isEnabled())
        throw StepFailure(QStringLiteral("bouton PAYER indisponible"));
    QTest::mouseClick(pay, Qt::LeftButton);
    // The message goes on with the change to hand over.
    waitFor([&] { return showsTextStartingWith(window_, QStringLiteral("Paiement effectué ✔ Monnaie à rendre : ")); },
            kScreenTimeoutMs, QStringLiteral("message « Paiement effectué ✔ » et la monnaie"));
    screenshot(QStringLiteral("vente-payee"));
}

QString Walkthrough::collectTicket()
{
    // Without a virtual printers folder there is no job to collect, so the summary only says where
    // the ticket went.
    if (options_.printersFolder.isEmpty())
        return QStringLiteral("envoyé à l'imprimante du système");
    QDir printers(options_.printersFolder);
    QStringList jobs;
    waitFor([&] {
        jobs.clear();
        // Each subfolder of the printers folder is taken as one printer, and its ".escpos" files
        // are its jobs. The list is rebuilt on every poll, and the wait ends as soon as at least
        // one job exists.
        for (const QString& printer : printers.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& job : QDir(printers.filePath(printer)).entryList({QStringLiteral("*.escpos")}, QDir::Files))
                jobs.append(printers.filePath(printer) + QLatin1Char('/') + job);
        return !jobs.isEmpty();
    }, kScreenTimeoutMs, QStringLiteral("ticket reçu par l'imprimante"));
    // Sorting the paths gives the jobs, and so their ticket numbers, a stable order between runs.
    jobs.sort();

    QString lastPng;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        QFile job(jobs[i]);
        if (!job.open(QIODevice::ReadOnly))
            throw StepFailure(QStringLiteral("ticket illisible : %1").arg(jobs[i]));
        const QByteArray bytes = job.readAll();
        // Paper width is inferred from the path: a printer folder or job name containing "80mm" is
        // rendered at 80 mm, and anything else at 58 mm.
        const bool wide = jobs[i].contains(QStringLiteral("80mm"));
        // Each job takes the next step number, with its position in the sorted list: the first job
        // after capture 08 becomes "09-ticket-1".
        const QString base = QDir(options_.outputFolder).filePath(QStringLiteral("%1-ticket-%2").arg(++step_, 2, 10, QLatin1Char('0')).arg(i + 1));
        QFile raw(base + QStringLiteral(".escpos"));
        // The raw bytes are copied before rendering, so the job is kept even if it cannot be
        // drawn.
        if (!raw.open(QIODevice::WriteOnly) || raw.write(bytes) != bytes.size())
            throw StepFailure(QStringLiteral("copie du ticket impossible : %1").arg(raw.fileName()));
        const escpos_render::EscPosDocument document =
            escpos_render::parseEscPos(bytes, escpos_render::charsPerLineForPaper(wide ? 80 : 58));
        const QImage image = escpos_render::renderImage(document);
        lastPng = base + QStringLiteral(".png");
        if (image.isNull() || !image.save(lastPng, "PNG"))
            throw StepFailure(QStringLiteral("rendu du ticket impossible : %1").arg(lastPng));
    }
    // Only the path of the last rendered PNG goes into the summary.
    return lastPng;
}

QString Walkthrough::checkRecordedSale()
{
    const QString path = QDir(options_.homeFolder).filePath(QStringLiteral("support/databases/brindovel_user_1.db"));
    sqlite3* db = nullptr;
    // The database is opened read-only, so the check cannot change the till's data. The handle is
    // closed even on failure, because SQLite can return a handle alongside an error.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw StepFailure(QStringLiteral("base de la caisse illisible : %1").arg(path));
    }
    sqlite3_stmt* statement = nullptr;
    QString summary;
    // The query returns a single row. With exactly one sale, MAX of the currency and change
    // columns is simply that sale's value, and the subquery counts every line item across all
    // sales.
    const char* sql = "SELECT COUNT(*), MAX(devise_paiement), MAX(monnaie), "
                      "(SELECT COUNT(*) FROM vente_items) FROM ventes";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const int sales = sqlite3_column_int(statement, 0);
        const QString currency = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        const double change = sqlite3_column_double(statement, 2);
        const int lines = sqlite3_column_int(statement, 3);
        // The sale passes only if there is exactly one sale, one line per product added, the
        // currency is USD and the change is positive.
        if (sales == 1 && lines == options_.productCount && currency == QLatin1String("USD") && change > 0)
            summary = QStringLiteral("vente enregistrée (%1 produits payés en USD, %2 FC rendus)").arg(lines).arg(change, 0, 'f', 0);
        else
            summary = QStringLiteral("vente inattendue : %1 vente(s), %2 ligne(s), devise %3, monnaie %4")
                          .arg(sales).arg(lines).arg(currency).arg(change);
    }
    // sqlite3_finalize accepts a null statement, so cleanup runs the same way whether or not the
    // query was prepared.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // Success is recognised by the summary's prefix. An empty summary means the query failed to
    // prepare or returned no row.
    if (!summary.startsWith(QStringLiteral("vente enregistrée")))
        throw StepFailure(summary.isEmpty() ? QStringLiteral("vente introuvable dans la base de la caisse") : summary);
    // The sale leaves on its own a little after it was recorded: until then the title bar counts it.
    if (!visibleButtonWithText(window_, QStringLiteral("1 non synchronisés")) && !visibleButtonWithText(window_, QStringLiteral("À jour")))
        throw StepFailure(QStringLiteral("la barre de titre ne compte pas la vente en attente d'envoi"));
    return summary;
}

QString Walkthrough::uploadSales()
{
    // A tap on the sync indicator: the catalogue, then every pending sale goes to the back office.
    auto* indicator = waitForVisible<QAbstractButton>(QStringLiteral("syncIndicator"), kScreenTimeoutMs,
                                                      QStringLiteral("indicateur de synchronisation"));
    // A tap during an upload run that started on its own does nothing: the tap comes after it.
    waitFor([&] { return !indicator->accessibleName().startsWith(QStringLiteral("Sync")); }, kDownloadTimeoutMs,
            QStringLiteral("fin de l'envoi en cours"));
    // The tap comes only after the indicator's accessible name stops starting with "Sync", which
    // marks the end of any upload run already in progress.
    QTest::mouseClick(indicator, Qt::LeftButton);
    waitFor([&] { return showsText(window_, QStringLiteral("Produits et stocks actualisés ✔")); }, kDownloadTimeoutMs,
            QStringLiteral("message « Produits et stocks actualisés ✔ »"));
    waitFor([&] { return indicator->accessibleName() == QStringLiteral("À jour"); }, kScreenTimeoutMs,
            QStringLiteral("indicateur « À jour » après l'envoi"));
    screenshot(QStringLiteral("synchronisee"));

    // The request is awaited through waitFor, which keeps the event loop turning so the reply can
    // finish. The reply is owned by the unique_ptr, and the manager outlives it.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(options_.backOfficeRoot + QStringLiteral("/__admin/sales?user_id=1")))));
    waitFor([&] { return reply->isFinished(); }, kScreenTimeoutMs, QStringLiteral("ventes du back office"));
    // An empty or malformed body gives an empty object, so "sales" is then missing rather than an
    // array and the step fails.
    const QJsonValue sales = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("sales"));
    if (!sales.isArray())
        throw StepFailure(QStringLiteral("liste des ventes du back office illisible"));
    const qsizetype count = sales.toArray().size();
    // Exactly one sale must be stored for user 1, the same sale the till recorded.
    if (count != 1)
        throw StepFailure(QStringLiteral("le back office détient %1 vente(s) au lieu de 1").arg(count));
    return QStringLiteral("back office : %1 vente(s)").arg(count);
}

QString Walkthrough::keepATableOrder()
{
    // Tables mode from the menu, confirmed; then a product kept as the order of a table served by Odiline.
    auto* menu = waitForVisible<QAbstractButton>(QStringLiteral("tillMenuButton"), kScreenTimeoutMs, QStringLiteral("bouton du menu"));
    // The switch exists only once the menu is open, so the menu is clicked first.
    QTest::mouseClick(menu, Qt::LeftButton);
    auto* tablesMode = waitForVisible<QAbstractButton>(QStringLiteral("tablesModeSwitch"), kScreenTimeoutMs,
                                                       QStringLiteral("interrupteur « Mode commande »"));
    QTest::qWait(300); // the menu slides in
    screenshot(QStringLiteral("menu"));
    QTest::mouseClick(tablesMode, Qt::LeftButton);
    QAbstractButton* activate = nullptr;
    waitFor([&] { return (activate = visibleButtonWithText(window_, QStringLiteral("Activer"))) != nullptr; }, kScreenTimeoutMs,
            QStringLiteral("confirmation « Activer le mode tables ? »"));
    QTest::mouseClick(activate, Qt::LeftButton);
    // The save button appearing is the sign that tables mode is active.
    auto* save = waitForVisible<QAbstractButton>(QStringLiteral("saveTableButton"), kScreenTimeoutMs, QStringLiteral("bouton « Enregistrer »"));

    auto* grid = waitForVisible<QListView>(QStringLiteral("productGrid"), kScreenTimeoutMs, QStringLiteral("grille des produits"));
    // The first tile of the grid is the item kept on the table's order.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    // The save button stays disabled until the order holds an item.
    waitFor([&] { return save->isEnabled(); }, kScreenTimeoutMs, QStringLiteral("« Enregistrer » disponible avec un article"));
    QTest::mouseClick(save, Qt::LeftButton);
    auto* server = waitForVisible<QLineEdit>(QStringLiteral("serverNameField"), kScreenTimeoutMs, QStringLiteral("nom du serveur"));
    QTest::keyClicks(server, QStringLiteral("Odiline"));
    screenshot(QStringLiteral("nouvelle-table"));
    // Return in the server-name field submits the table.
    QTest::keyClick(server, Qt::Key_Return);
    const QString saved = QStringLiteral("Table 1 – Odiline enregistrée ✔");
    waitFor([&] { return showsText(window_, saved); }, kScreenTimeoutMs, QStringLiteral("message « %1 »").arg(saved));
    // The table button's count must reach 1 for the order to count as kept.
    waitFor([&] { return visibleButtonWithText(window_, QStringLiteral("Tables (1)")) != nullptr; }, kScreenTimeoutMs,
            QStringLiteral("bouton « Tables (1) »"));
    screenshot(QStringLiteral("table-enregistree"));
    return QStringLiteral("commande de table enregistrée (Table 1 – Odiline)");
}

} // namespace walkthrough
