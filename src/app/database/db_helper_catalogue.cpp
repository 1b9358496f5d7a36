#include "database/db_helper.h"

#include "platform/clock.h"
#include "platform/platform.h"

#include <QFile>
#include <QSet>

#include <cmath>
#include <limits>
#include <map>

namespace {

struct CurrentImage {
    std::optional<QString> image;
    std::optional<QString> localImage;
};

// The cached image of every listed product that has a row, read in groups of at most 500 ids.
std::map<qint64, CurrentImage> currentImages(SqliteDatabase& db, const std::vector<ProductModel>& products)
{
    std::map<qint64, CurrentImage> current;
    const size_t groupSize = DBHelper::kProductLookupGroupSize;
    for (size_t start = 0; start < products.size(); start += groupSize) {
        const size_t end = std::min(products.size(), start + groupSize);
        QStringList placeholders;
        SqlParams ids;
        for (size_t i = start; i < end; ++i) {
            placeholders.append(QStringLiteral("?"));
            ids.emplace_back(products[i].id);
        }
        const SqlRows rows = db.query(QStringLiteral("SELECT id, image, local_image FROM produits WHERE id IN (")
                                          + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
                                      ids);
        for (const SqlRow& row : rows)
            current[row[QStringLiteral("id")].integer().value_or(0)] =
                {row[QStringLiteral("image")].text(), row[QStringLiteral("local_image")].text()};
    }
    return current;
}

SqlParams productRow(const ProductModel& p, const std::optional<QString>& localImage)
{
    return {p.id, p.nom, p.categorie, p.prixAchat, p.prixVente, p.stockInitial, p.seuilAlerte,
            p.description, p.image, localImage, p.dateAjout, p.userId};
}

SqlValue valueOf(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return SqlValue();
    case nlohmann::json::value_t::boolean:
        return SqlValue(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return SqlValue(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return SqlValue(static_cast<qint64>(number));
        return SqlValue(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_float:
        return SqlValue(value.get<double>());
    case nlohmann::json::value_t::string:
        return SqlValue(QString::fromStdString(value.get_ref<const std::string&>()));
    default:
        return SqlValue(QString::fromStdString(value.dump()));
    }
}

SqlValue fieldOf(const nlohmann::json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? SqlValue() : valueOf(*it);
}

bool isActive(const nlohmann::json& map)
{
    const auto it = map.find("actif");
    if (it == map.end())
        return false;
    // Integers only: the digit 1 sent as text, or 1.0, is not "actif".
    return (it->is_number_integer() && it->get<qint64>() == 1) || (it->is_boolean() && it->get<bool>());
}

QString updateTimeOr(const std::optional<QString>& updatedAt)
{
    return updatedAt ? *updatedAt : localIsoText(platform::clock().now());
}

} // namespace

std::vector<ProductModel> DBHelper::getProducts(qint64 userId)
{
    const SqlRows rows =
        database().query(QStringLiteral("SELECT * FROM produits WHERE user_id = ? ORDER BY date_ajout DESC"), {userId});
    std::vector<ProductModel> products;
    products.reserve(rows.size());
    for (const SqlRow& row : rows)
        products.push_back(ProductModel::fromMap(row));
    return products;
}

void DBHelper::insertProducts(const std::vector<ProductModel>& products)
{
    if (products.empty())
        return;
    SqliteDatabase& db = database();
    QStringList filesToDelete;
    QSet<QString> filesInUse;

    inTransaction(db, [&] {
        const std::map<qint64, CurrentImage> current = currentImages(db, products);
        const auto insert = db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO produits (id, nom, categorie, prix_achat, prix_vente, stock_initial, seuil_alerte, "
            "description, image, local_image, date_ajout, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const ProductModel& product : products) {
            std::optional<QString> localImage = product.localImage;
            const auto row = current.find(product.id);
            if (row != current.end()) {
                if (row->second.image == product.image) {
                    if (row->second.localImage)
                        localImage = row->second.localImage;
                } else if (row->second.localImage) {
                    filesToDelete.append(*row->second.localImage);
                }
            }
            if (localImage)
                filesInUse.insert(*localImage);
            insert->bind(productRow(product, localImage));
            insert->execute();
        }
    });

    // Only once the rows are committed: a rolled-back upsert must still find its files. Two server paths
    // with the same file name share one local file, which a written row may still use.
    for (const QString& path : filesToDelete) {
        if (!filesInUse.contains(path) && QFile::exists(path))
            QFile::remove(path);
    }
}

void DBHelper::deleteProductLocal(qint64 productId)
{
    SqliteDatabase& db = database();
    const SqlRows rows = db.query(QStringLiteral("SELECT local_image FROM produits WHERE id = ?"), {productId});
    if (!rows.empty()) {
        const std::optional<QString> localImage = rows.front()[QStringLiteral("local_image")].text();
        if (localImage && QFile::exists(*localImage))
            QFile::remove(*localImage);
    }
    db.execute(QStringLiteral("DELETE FROM produits WHERE id = ?"), {productId});
}

void DBHelper::replaceCaissiers(qint64 userId, const nlohmann::json& caissiers)
{
    if (!caissiers.is_array())
        throw AppError(QStringLiteral("Liste des caissiers dans un format invalide."));
    for (const nlohmann::json& caissier : caissiers) {
        if (!caissier.is_object())
            throw AppError(QStringLiteral("Caissier reçu dans un format invalide."));
    }
    SqliteDatabase& db = database();
    inTransaction(db, [&] {
        db.execute(QStringLiteral("DELETE FROM caissiers WHERE user_id = ?"), {userId});
        const auto insert = db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO caissiers (id, user_id, nom, pin_salt, pin_hash, actif) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const nlohmann::json& caissier : caissiers) {
            insert->bind({fieldOf(caissier, "id"), userId, fieldOf(caissier, "nom"), fieldOf(caissier, "pin_salt"),
                          fieldOf(caissier, "pin_hash"), isActive(caissier) ? 1 : 0});
            insert->execute();
        }
    });
}

SqlRows DBHelper::getActiveCaissiers(qint64 userId)
{
    return database().query(QStringLiteral("SELECT * FROM caissiers WHERE user_id = ? AND actif = 1 ORDER BY nom ASC"),
                            {userId});
}

std::optional<SqlRow> DBHelper::getCaissierByNom(qint64 userId, const QString& nom)
{
    SqlRows rows = database().query(
        QStringLiteral("SELECT * FROM caissiers WHERE user_id = ? AND nom = ? AND actif = 1 LIMIT 1"), {userId, nom});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool DBHelper::hasCaissiers(qint64 userId)
{
    return !database().query(QStringLiteral("SELECT id FROM caissiers WHERE user_id = ? AND actif = 1 LIMIT 1"), {userId}).empty();
}

void DBHelper::saveCurrencySettings(const QString& currencyCode, const std::optional<QString>& updatedAt,
                                    qint64 userId, double usdExchangeRate)
{
    const QString code = currencyCode.trimmed().toUpper();
    if (code != QLatin1String("CDF") && code != QLatin1String("USD"))
        throw InvalidArgument(QStringLiteral("Devise non prise en charge : ") + currencyCode);
    if (!std::isfinite(usdExchangeRate) || usdExchangeRate <= 0)
        throw InvalidArgument(QStringLiteral("Le taux de change doit être positif."));
    database().execute(QStringLiteral("INSERT OR REPLACE INTO parametres_devise (user_id, currency_code, "
                                      "usd_exchange_rate, updated_at) VALUES (?, ?, ?, ?)"),
                       {userId, code, usdExchangeRate, updateTimeOr(updatedAt)});
}

std::optional<SqlRow> DBHelper::getCurrencySettings(qint64 userId)
{
    SqlRows rows = database().query(QStringLiteral("SELECT * FROM parametres_devise WHERE user_id = ? LIMIT 1"), {userId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

void DBHelper::saveActivitySettings(const QString& mode, const std::optional<QString>& updatedAt, qint64 userId)
{
    const QString normalised = mode.trimmed().toLower();
    if (normalised != QLatin1String("automatique") && normalised != QLatin1String("manuel"))
        throw InvalidArgument(QStringLiteral("Mode d’activité non pris en charge : ") + mode);
    database().execute(QStringLiteral("INSERT OR REPLACE INTO parametres_activite (user_id, mode_activite, updated_at) "
                                      "VALUES (?, ?, ?)"),
                       {userId, normalised, updateTimeOr(updatedAt)});
}
