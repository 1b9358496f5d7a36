#pragma once
// The stored session: the merchant's "user_id" and the back-office token "api_token". The token is a
// credential: it is kept in protected form and comes out in clear only to be put in a request header.

#include <QString>

#include <optional>

namespace session {

inline const QString kUserIdKey = QStringLiteral("user_id");
inline const QString kApiTokenKey = QStringLiteral("api_token");

// The form in which `token` is stored: protected (an empty token stays empty: nothing to protect).
// Raises AppError when the system cannot protect it.
QString protectedToken(const QString& token);
void storeApiToken(const QString& token);

// The token in clear; nothing when absent or when its protected form cannot be opened here.
std::optional<QString> apiToken();

} // namespace session
