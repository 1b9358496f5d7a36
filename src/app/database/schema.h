#pragma once
// The CREATE TABLE statements of the merchant database, version 11. Creation and the upgrade steps
// share them, so a table made by an upgrade is the same as one made in a new file.

#include <QString>

namespace schema {

extern const QString createProduits;
extern const QString createVentes;
extern const QString createVenteItems;
extern const QString createCaissiers;
extern const QString createParametresDevise;
extern const QString createParametresActivite;
extern const QString createActivites;
extern const QString createActiviteCaissierClotures;

// The same statement with "CREATE TABLE IF NOT EXISTS" instead of "CREATE TABLE".
QString ifNotExists(const QString& createStatement);

} // namespace schema
