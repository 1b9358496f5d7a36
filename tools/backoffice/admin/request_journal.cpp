/*
 * Keeps the most recent requests in a bounded deque and renders them as JSON only when asked.
 * record numbers each request from a counter that starts at 1, and drops the oldest entries beyond
 * capacity. clear empties the entries but leaves the counter, so sequence numbers keep rising and
 * an "after" value held by a caller stays meaningful. toJson filters by sequence and path suffix
 * and converts each kept entry through entryJson.
 */
#include "admin/request_journal.h"

#include "api/json_reading.h"

#include <QStringDecoder>

namespace {

std::string str(const QString& text) { return text.toStdString(); }
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// The body as text: UTF-8 when it is valid UTF-8, otherwise read as Latin-1.
QString bodyText(const QByteArray& body)
{
    // Stateless decoding reports invalid input through hasError. Latin-1 then maps every byte to a
    // character, so some text always results, while body_base64 keeps the exact bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

Json entryJson(qint64 sequence, const QString& receivedAt, const HttpRequest& request)
{
    Json headers = Json::object();
    // A repeated header name is joined with ", ", so two Accept headers carrying "a" and "b" read
    // "a, b".
    for (const auto& [name, value] : request.headers) {
        const std::string key = str(name);
        headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + str(value) : str(value);
    }
    Json queryParams = Json::object();
    // For a repeated query name only its first value is kept here, while the raw query string
    // keeps them all.
    for (const auto& [name, value] : request.query.pairs()) {
        if (!queryParams.contains(str(name)))
            queryParams[str(name)] = str(value);
    }
    Json entry = {{"seq", sequence},
                  {"time", str(receivedAt)},
                  {"method", str(request.method)},
                  {"path", str(request.path)},
                  {"query", str(request.rawQuery)},
                  {"query_params", std::move(queryParams)},
                  {"headers", std::move(headers)},
                  {"body", str(bodyText(request.body))},
                  {"body_base64", str(request.body.toBase64())}};
    Json parsed = json_reading::parseBody(request.body);
    // A body that does not parse as JSON gives null here rather than an error.
    entry["body_json"] = parsed.is_discarded() ? Json() : std::move(parsed);
    return entry;
}

} // namespace

void RequestJournal::record(const HttpRequest& request, const QString& receivedAt)
{
    entries_.push_back({nextSequence_++, receivedAt, request});
    // With a capacity of 5000, the 5001st record drops entry 1.
    while (entries_.size() > capacity)
        entries_.pop_front();
}

void RequestJournal::clear() { entries_.clear(); }

Json RequestJournal::toJson(const QString& pathSuffix, qint64 afterSequence) const
{
    Json requests = Json::array();
    for (const Entry& entry : entries_) {
        // The comparison is strict, so after=10 lists from 11 on. An empty suffix matches every
        // path, since every string ends with the empty string.
        if (entry.sequence > afterSequence && entry.request.path.endsWith(pathSuffix))
            requests.push_back(entryJson(entry.sequence, entry.receivedAt, entry.request));
    }
    return requests;
}
