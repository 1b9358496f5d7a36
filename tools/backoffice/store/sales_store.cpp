/*
 * Writes sales received from tills and their lines to the sales and sale_items tables, and reads
 * them back as JSON. storeSales inserts a batch inside one inTransaction call and uses the
 * insert's change count to tell new ids from stored ones, writing lines only for new sales. cancel
 * checks, within one transaction, that the sale exists, matches the given activity and cashier and
 * is not yet cancelled, then changes only its status and cancelled_at. details and list return the
 * JSON kept as received, with its status field set from the current status column.
 */
#include "store/sales_store.h"

#include "store/stored_json.h"

namespace {

// A stored text that does not parse to an object becomes an empty object, so the result is always
// an object carrying status. The column's status overwrites any status the till sent, which shows
// later cancellations.
Json saleWithStatus(const SqlRow& row)
{
    Json vente = parseStoredJson(row["vente_json"]);
    if (!vente.is_object())
        vente = Json::object();
    vente["status"] = row["status"].text().value_or(QString()).toStdString();
    return vente;
}

} // namespace

SaleBatchOutcome SalesStore::storeSales(qint64 merchantId, const std::vector<ReceivedSale>& sales)
{
    SaleBatchOutcome outcome;
    inTransaction(database_, [&] {
        // One stamp serves the whole batch, so its sales share received_at and list orders them
        // among themselves by id_local.
        const QString receivedAt = clock_.stamp();
        for (const ReceivedSale& sale : sales) {
            database_.execute(QStringLiteral("INSERT OR IGNORE INTO sales (merchant_id, id_local, activity_id, "
                                             "caissier_id, caissier_nom, date_vente, devise, amount, montant_recu, "
                                             "monnaie, tva_amount, mode_paiement, status, received_at, vente_json) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {merchantId, sale.idLocal, sale.activityId, sale.caissierId, sale.caissierNom,
                               sale.dateVente, sale.devise, sale.amount, sale.montantRecu, sale.monnaie,
                               sale.tvaAmount, sale.modePaiement, sale.status, receivedAt, storedJsonText(sale.vente)});
            // Zero changes means INSERT OR IGNORE skipped the row because a sale was already
            // stored under this id. Its lines are skipped too, so a resent batch adds no duplicate
            // items.
            if (database_.changes() == 0) {
                outcome.alreadyKnown.append(sale.idLocal);
                continue;
            }
            outcome.stored.append(sale.idLocal);
            for (const ReceivedSaleLine& line : sale.lines) {
                database_.execute(QStringLiteral("INSERT INTO sale_items (merchant_id, sale_id, nom_produit, quantite, "
                                                 "subtotal, item_json) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {merchantId, sale.idLocal, line.nomProduit, line.quantite, line.subtotal,
                                   storedJsonText(line.line)});
            }
        }
    });
    return outcome;
}

CancelOutcome SalesStore::cancel(qint64 merchantId, const QString& idLocal, const std::optional<QString>& activityId,
                                 const std::optional<qint64>& caissierId)
{
    return inTransaction(database_, [&] {
        const SqlRows rows = database_.query(
            QStringLiteral("SELECT activity_id, caissier_id, status FROM sales WHERE merchant_id = ? AND id_local = ?"),
            {merchantId, idLocal});
        if (rows.empty())
            return CancelOutcome::NotFound;
        const SqlRow& sale = rows.front();
        // The checks run in this order, so a sale of another activity reports OtherActivity even
        // when it is also cancelled. A stored NULL activity_id never equals a given id.
        if (activityId && sale["activity_id"].text() != activityId)
            return CancelOutcome::OtherActivity;
        if (caissierId && sale["caissier_id"].integer() != caissierId)
            return CancelOutcome::OtherCashier;
        if (sale["status"].text() == QStringLiteral("cancelled"))
            return CancelOutcome::AlreadyCancelled;
        // Only status and cancelled_at change. Reports count only completed sales, so a cancelled
        // sale drops out of their figures. A second cancel returns AlreadyCancelled and keeps the
        // first stamp.
        database_.execute(QStringLiteral("UPDATE sales SET status = 'cancelled', cancelled_at = ? "
                                         "WHERE merchant_id = ? AND id_local = ?"),
                          {clock_.stamp(), merchantId, idLocal});
        return CancelOutcome::Cancelled;
    });
}

std::optional<Json> SalesStore::details(qint64 merchantId, const QString& idLocal)
{
    const SqlRows rows = database_.query(
        QStringLiteral("SELECT vente_json, status FROM sales WHERE merchant_id = ? AND id_local = ?"),
        {merchantId, idLocal});
    if (rows.empty())
        return std::nullopt;
    // Lines are read only after the sale is found, so an unknown id gives nullopt rather than an
    // empty item list.
    Json items = Json::array();
    for (const SqlRow& row : database_.query(QStringLiteral("SELECT item_json FROM sale_items WHERE merchant_id = ? "
                                                            "AND sale_id = ? ORDER BY id"),
                                             {merchantId, idLocal}))
        items.push_back(parseStoredJson(row["item_json"]));
    return Json{{"vente", saleWithStatus(rows.front())}, {"items", std::move(items)}};
}

Json SalesStore::list(qint64 merchantId)
{
    Json sales = Json::array();
    // Oldest received first, with ties within one batch broken by id_local.
    for (const SqlRow& row : database_.query(QStringLiteral("SELECT id_local, vente_json, status, received_at FROM sales "
                                                            "WHERE merchant_id = ? ORDER BY received_at, id_local"),
                                             {merchantId})) {
        sales.push_back({{"id_local", row["id_local"].text().value_or(QString()).toStdString()},
                         {"status", row["status"].text().value_or(QString()).toStdString()},
                         {"received_at", row["received_at"].text().value_or(QString()).toStdString()},
                         {"vente", saleWithStatus(row)}});
    }
    return sales;
}
