// Admin routes that read what the back office received: requests, stored uploads, devices.

#include "admin/admin_handlers.h"

#include "server/backoffice.h"

namespace admin {

HttpResponse readRequests(Backoffice& backoffice, const HttpRequest& request)
{
    // "path" narrows the list to request paths ending with that suffix, and it matches everything
    // when absent.
    const QString suffix = request.query.value(QStringLiteral("path")).value_or(QString());
    // A missing or unparsable "after" becomes 0. Sequences start at 1, so 0 lists every entry
    // still kept.
    const qint64 after = request.query.value(QStringLiteral("after")).value_or(QStringLiteral("0")).toLongLong();
    return done({{"requests", backoffice.services().journal.toJson(suffix, after)}});
}

HttpResponse clearRequests(Backoffice& backoffice, const HttpRequest&)
{
    backoffice.services().journal.clear();
    return done();
}

HttpResponse readSales(Backoffice& backoffice, const HttpRequest& request)
{
    // With an empty object as body, merchantNamed has only the request to go on when choosing the
    // merchant.
    const std::optional<qint64> merchantId = merchantNamed(backoffice, Json::object(), request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    return done({{"sales", backoffice.services().sales.list(*merchantId)}});
}

HttpResponse readActivities(Backoffice& backoffice, const HttpRequest& request)
{
    const std::optional<qint64> merchantId = merchantNamed(backoffice, Json::object(), request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    return done({{"activities", backoffice.services().activities.list(*merchantId)}});
}

HttpResponse readDevices(Backoffice& backoffice, const HttpRequest& request)
{
    const std::optional<qint64> merchantId = merchantNamed(backoffice, Json::object(), request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    Json devices = Json::array();
    // Each stored device row is converted to JSON on its own and collected into an array.
    for (const SqlRow& row : backoffice.services().accounts.devices(*merchantId))
        devices.push_back(row.toJson());
    return done({{"devices", std::move(devices)}});
}

} // namespace admin
