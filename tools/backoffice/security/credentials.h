#pragma once
// Secrets of the back office: merchant passwords kept as salted PBKDF2 digests, random session tokens
// (only their SHA-256 digest is stored), and the cashier code digest the till checks.

#include <QByteArray>
#include <QString>

namespace credentials {

// "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>" with a fresh random salt.
QString hashPassword(const QString& password);
// Whether `password` matches a value made by hashPassword; false for anything malformed.
bool verifyPassword(const QString& password, const QString& stored);

// `byteCount` bytes from the system's secure random source, as lowercase hexadecimal.
QString randomHex(int byteCount);
QString sha256Hex(const QByteArray& bytes);

// Lowercase hex SHA-256 of code + "|" + salt: the digest the till compares with what a cashier types.
QString cashierPinHash(const QString& code, const QString& salt);

} // namespace credentials
