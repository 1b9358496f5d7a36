#include "platform/session.h"

#include "platform/platform.h"

namespace session {

QString protectedToken(const QString& token)
{
    return token.isEmpty() ? token : platform::secrets().protect(token);
}

void storeApiToken(const QString& token)
{
    platform::preferences().setString(kApiTokenKey, protectedToken(token));
}

std::optional<QString> apiToken()
{
    const std::optional<QString> stored = platform::preferences().getString(kApiTokenKey);
    if (!stored || stored->isEmpty())
        return stored;
    return platform::secrets().unprotect(*stored);
}

} // namespace session
