/*
 * Turns a request head and its body into the bridge's answer. The session asks bodyUse whether to
 * read a body at all, then passes the finished request to handle, which runs route, turns any
 * escaping exception into a 500 and adds CORS headers. route answers preflights and /status to any
 * origin, and the printer routes only to allowed ones. The print path keeps only two fields of a
 * JSON object, decodes strict Base64, checks the named printer is installed and hands the raw
 * bytes to BridgePrinters. Refusals are JSON objects with "ok" false and an "error" text.
 */
#include "services/printer/bridge_router.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "services/printer/bridge_printers.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// A print request is a flat object; anything nested deeper than this is not one, and refusing it early
// keeps a hostile body from costing more than its size.
constexpr int kMaxJsonDepth = 16;

// Thrown from inside the parse callback to stop parsing at once; parseObject catches it and
// returns nothing.
struct NotAPrintRequest {};

BridgeResponse jsonAnswer(int status, const Json& object)
{
    // Compact output; invalid UTF-8 in a text, such as an error message, is replaced rather than
    // making dump throw.
    return {status, {}, QByteArray::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace))};
}

BridgeResponse refusal(int status, const QString& message)
{
    return jsonAnswer(status, Json{{"ok", false}, {"error", message.toStdString()}});
}

// The body as a JSON object holding only its "printer" and "data" members (the others are read past,
// not kept), or nothing when it is not UTF-8 JSON or not an object.
std::optional<nlohmann::json> parseObject(const QByteArray& body)
{
    using Event = nlohmann::json::parse_event_t;
    // The library calls this for each parse event. The top-level object starts at depth 0 and its
    // keys are at depth 1.
    const auto keepPrintFields = [](int depth, Event event, nlohmann::json& parsed) {
        if (event == Event::object_start || event == Event::array_start) {
            // A top-level array is refused at its first bracket, and so is a seventeenth level of
            // nesting, before any of its content is read.
            if (depth > kMaxJsonDepth || (depth == 0 && event == Event::array_start))
                throw NotAPrintRequest{};
        }
        // Returning false drops that member once parsed, so a body with many large extra members
        // keeps none of them.
        if (event == Event::key && depth == 1)
            return parsed == "printer" || parsed == "data";
        return true;
    };
    try {
        // Malformed JSON or ill-formed UTF-8 throws a json::exception, which ends as nothing
        // returned.
        nlohmann::json parsed = nlohmann::json::parse(body.cbegin(), body.cend(), keepPrintFields);
        // A top-level number, text, true, false or null parses but is not a print request.
        if (parsed.is_object())
            return parsed;
    } catch (const nlohmann::json::exception&) {
    } catch (const NotAPrintRequest&) {
    }
    return std::nullopt;
}

// A text field, or an empty text when it is absent or not a text.
QString textField(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get_ref<const std::string&>());
}

bool isStandardBase64(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        // '=' is let through anywhere here; where it may stand is left to the decoder's
        // abort-on-error mode below.
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'/' || c == u'=';
    });
}

// Standard Base64 as browsers write it (btoa): padded to whole groups of four, no white space.
std::optional<QByteArray> decodeBase64(const QString& text)
{
    // "QUJD" passes; "QUJ", text with spaces or line breaks, and URL-safe '-' or '_' are refused
    // here.
    if (text.size() % 4 != 0 || !isStandardBase64(text))
        return std::nullopt;
    // The check above leaves only ASCII, so the Latin-1 conversion loses nothing.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

BridgeRouter::BridgeRouter(QStringList webOrigins, std::shared_ptr<BridgePrinters> printers)
    : webOrigins_(std::move(webOrigins)), printers_(std::move(printers))
{
}

bool BridgeRouter::isAllowedOrigin(const std::optional<QByteArray>& origin) const
{
    // A missing origin, or one made unknown by a repeated "Origin" header, is never allowed.
    if (!origin || origin->isEmpty())
        return false;
    const QString text = QString::fromUtf8(*origin);
    // Configured origins match only as exact texts: a trailing slash or a different port does not
    // match.
    if (webOrigins_.contains(text) || text == QLatin1String("http://localhost") || text == QLatin1String("http://127.0.0.1"))
        return true;
    // Pages served on this machine (a local build of the back office, any port or scheme) may print too:
    // any program here can reach the bridge anyway, so the browser check only keeps out remote sites.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString host = parsed.host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

BridgeRouter::BodyUse BridgeRouter::bodyUse(const BridgeRequestHead& head) const
{
    // Any other request keeps BodyUse::Ignore, and the session then answers without reading its
    // body.
    if (head.method != "POST" || head.path != "/print" || !isAllowedOrigin(head.origin))
        return BodyUse::Ignore;
    // A chunked body has no declared length and passes here; the session counts it as it arrives.
    if (head.declaredLength && *head.declaredLength > kMaxBodyBytes)
        return BodyUse::TooLarge;
    return BodyUse::Read;
}

BridgeResponse BridgeRouter::tooLarge(const BridgeRequestHead& head) const
{
    console::line(QStringLiteral("🛑 [BRIDGE] ticket refusé : plus de %1 octets").arg(kMaxBodyBytes));
    BridgeResponse response = refusal(413, QStringLiteral("Ticket trop volumineux"));
    // With CORS headers the page from an allowed origin can read the 413.
    addCorsHeaders(head, response);
    return response;
}

BridgeResponse BridgeRouter::failure(int status, const QString& message)
{
    // Carries no CORS headers: it has no request head to check the origin against.
    return refusal(status, message);
}

QCoro::Task<BridgeResponse> BridgeRouter::handle(BridgeRequestHead head, QByteArray body) const
{
    BridgeResponse response;
    try {
        // A failure while listing printers reaches this catch; print failures are answered inside
        // print.
        response = co_await route(head, std::move(body));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ [BRIDGE] %1 %2 | erreur=%3")
                          .arg(QString::fromLatin1(head.method), QString::fromUtf8(head.path), messageOf(error)));
        response = refusal(500, QStringLiteral("Erreur du pont : ") + messageOf(error));
    }
    // Also runs on refusals, but only an allowed origin gets the headers, so a 403 carries none.
    addCorsHeaders(head, response);
    co_return response;
}

QCoro::Task<BridgeResponse> BridgeRouter::route(BridgeRequestHead head, QByteArray body) const
{
    const bool allowed = isAllowedOrigin(head.origin);
    // A preflight gets its answer whatever the path; the CORS headers come from handle.
    if (head.method == "OPTIONS")
        co_return BridgeResponse{allowed ? 204 : 403, {}, {}};
    // Answered before the origin check, so any page can see that the bridge is running.
    if (head.method == "GET" && head.path == "/status")
        co_return jsonAnswer(200, Json{{"ok", true}, {"app", "brindovel-bridge"}, {"version", 1}});
    if (!allowed) {
        console::line(QStringLiteral("🛑 [BRIDGE] origine refusée | origine=%1 | %2 %3")
                          .arg(QString::fromUtf8(head.origin.value_or("(aucune)")),
                               QString::fromLatin1(head.method), QString::fromUtf8(head.path.left(200))));
        co_return refusal(403, QStringLiteral("Origine non autorisée"));
    }
    if (head.method == "GET" && head.path == "/printers")
        co_return co_await listPrinters();
    if (head.method == "POST" && head.path == "/print")
        co_return co_await print(std::move(body));
    co_return refusal(404, QStringLiteral("Route introuvable"));
}

QCoro::Task<BridgeResponse> BridgeRouter::listPrinters() const
{
    const QStringList printers = co_await printers_->listPrinters();
    Json names = Json::array();
    for (const QString& name : printers)
        names.push_back(name.toStdString());
    co_return jsonAnswer(200, Json{{"ok", true},
                                   {"printers", std::move(names)},
                                   {"saved", printers_->savedPrinterName().value_or(QString()).toStdString()},
                                   {"widthMm", printers_->paperWidthMm()}});
}

QCoro::Task<BridgeResponse> BridgeRouter::print(QByteArray body) const
{
    const std::optional<nlohmann::json> request = parseObject(body);
    // Only the parsed fields are needed from here; clearing the bytes keeps the frame from holding
    // them across the awaits below.
    body.clear();
    if (!request) {
        console::line(QStringLiteral("🛑 [BRIDGE] impression refusée : corps qui n'est pas un objet JSON UTF-8"));
        co_return refusal(400, QStringLiteral("Requête invalide"));
    }
    const QString printer = textField(*request, "printer");
    const QString data = textField(*request, "data");
    if (printer.isEmpty() || data.isEmpty()) {
        console::line(QStringLiteral("🛑 [BRIDGE] impression refusée : \"printer\" ou \"data\" absent ou vide"));
        co_return refusal(400, QStringLiteral("Imprimante ou données manquantes"));
    }
    const std::optional<QByteArray> bytes = decodeBase64(data);
    if (!bytes) {
        console::line(QStringLiteral("🛑 [BRIDGE] impression refusée : \"data\" n'est pas du Base64 standard"));
        co_return refusal(400, QStringLiteral("Données ESC/POS invalides"));
    }
    // A "data" text that decodes to no bytes at all.
    if (bytes->isEmpty()) {
        console::line(QStringLiteral("🛑 [BRIDGE] impression refusée : ticket vide"));
        co_return refusal(400, QStringLiteral("Ticket vide"));
    }

    // The list is fetched again for each print, so only a printer installed now can be named by
    // the page.
    const QStringList installed = co_await printers_->listPrinters();
    if (!installed.contains(printer)) {
        console::line(QStringLiteral("🛑 [BRIDGE] imprimante introuvable | nom=%1").arg(printer.left(200)));
        // The log cuts the name to 200 characters; the answer gives it back in full.
        co_return refusal(404, QStringLiteral("Imprimante introuvable : ") + printer);
    }
    try {
        co_await printers_->printBytesTo(printer, *bytes);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ [BRIDGE] échec d'impression | imprimante=%1 | erreur=%2")
                          .arg(printer, messageOf(error)));
        co_return refusal(500, QStringLiteral("Échec d'impression : ") + messageOf(error));
    }
    console::line(QStringLiteral("✅ [BRIDGE] ticket imprimé | imprimante=%1 | octets=%2").arg(printer).arg(bytes->size()));
    co_return jsonAnswer(200, Json{{"ok", true}});
}

void BridgeRouter::addCorsHeaders(const BridgeRequestHead& head, BridgeResponse& response) const
{
    if (!isAllowedOrigin(head.origin))
        return;
    // Vary is needed because the allowed origin sent back depends on the request. Max-Age lets the
    // browser reuse a preflight answer for 600 seconds, and the private-network header answers
    // browsers that ask before a public page may reach this machine.
    response.headers += {
        {"Access-Control-Allow-Origin", *head.origin},
        {"Vary", "Origin"},
        {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
        {"Access-Control-Allow-Headers", "Content-Type"},
        {"Access-Control-Allow-Private-Network", "true"},
        {"Access-Control-Max-Age", "600"},
    };
}
