/*
 * Implements the password, token and cashier-code digests with Qt's crypto helpers. A stored
 * password string carries its own iteration count and salt, so verifyPassword recomputes
 * PBKDF2-SHA256 with those values and compares the result in constant time.
 */
#include "security/credentials.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace credentials {

namespace {

constexpr int passwordIterations = 10000;
constexpr int passwordDigestLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              passwordDigestLength);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // Differing lengths return at once; equal-length contents are compared without an early exit
    // by OR-ing every byte's XOR into one accumulator.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString randomHex(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

QString hashPassword(const QString& password)
{
    // Sixteen random bytes: the hex from randomHex is decoded back to raw bytes so that PBKDF2 is
    // salted with bytes, while the stored form is hex.
    const QByteArray salt = QByteArray::fromHex(randomHex(16).toLatin1());
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(passwordIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, passwordIterations).toHex()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    // A non-numeric or non-positive count rejects the value before PBKDF2 runs.
    if (!numeric || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString cashierPinHash(const QString& code, const QString& salt)
{
    // The '|' joins code and salt: code "1234" with salt "ab" hashes the UTF-8 bytes of "1234|ab".
    return sha256Hex((code + QLatin1Char('|') + salt).toUtf8());
}

} // namespace credentials
