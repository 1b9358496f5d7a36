#pragma once
// The folder where the till keeps the product pictures and the merchant's logo it downloads:
// "Brindovel/images" under the user's documents folder. The till writes pictures only there and
// deletes files only there. A path recorded by an earlier installation (a file straight in the
// documents folder) is still shown, but never deleted: it may be a file of the user's own.

#include <QString>

namespace picture_folder {

QString path();
// True when `filePath` names an existing file inside the folder, once "..", "." and links are resolved.
bool contains(const QString& filePath);
// Deletes `filePath` when it is a file inside the folder. False when it is not, or cannot be deleted.
bool removeCached(const QString& filePath);

} // namespace picture_folder
