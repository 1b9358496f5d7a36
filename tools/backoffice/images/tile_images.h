#pragma once
// The pictures the back office serves, drawn at run time: a coloured tile with a product's initials, and
// the merchant's logo (black on white, as a receipt printer reproduces it best). PNG bytes.

#include <QByteArray>
#include <QString>

namespace tile_images {

// A square tile whose colour follows the category, with the first letters of the name's first words.
QByteArray productTile(const QString& name, const QString& category);
QByteArray merchantLogo(const QString& companyName);

// "ÉT" for "Épicerie Étoile", "CN" for "Café noir", "S" for "Samoussas".
QString initials(const QString& name);

} // namespace tile_images
