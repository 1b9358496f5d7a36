#pragma once
// Faults on demand. A rule names a kind of failure, optionally the endpoint it hits (matched against the
// end of the request path, "sync_sales.php" or "/api/sync_sales.php"; ".png" hits every image) and how
// many requests it spoils before it goes away. The first rule that matches a request applies to it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

using Json = nlohmann::ordered_json;

enum class FaultKind {
    Status,              // an error status (500 unless told otherwise) with a JSON refusal
    HtmlPage,            // status 200, an HTML error page
    NotJson,             // status 200, "application/json" that is not JSON
    Latin1WithCharset,   // the real answer re-encoded in Latin-1, "charset=ISO-8859-1"
    Latin1WithoutCharset,// the real answer re-encoded in Latin-1, no charset parameter
    Slow,                // the real answer, `seconds` late
    Refusal,             // status 200, {"status": "error", "message": ...}
    InvalidToken,        // status 200, {"status": "invalid_token", ...}
    Drop,                // the connection is closed without an answer
    Canned,              // exactly the status, content type and body given
};

struct FaultRule {
    int id = 0;
    FaultKind kind = FaultKind::Status;
    QString endpoint;                  // empty: every request outside the admin routes
    std::optional<int> remaining;      // none: until the faults are cleared
    double seconds = 1.0;              // Slow
    QString message;                   // Refusal; empty: a default sentence
    int httpStatus = 0;                // 0: the kind's own status
    bool afterProcessing = false;      // the request is carried out first, then its answer is spoiled
    QByteArray cannedBody;
    QByteArray cannedContentType;

    // Kinds that replace the answer, as opposed to delaying or re-encoding the real one.
    bool replacesAnswer() const;
    Json toJson() const;
};

class FaultPlan {
public:
    // Returns the rule's id.
    int add(FaultRule rule);
    void clear();
    // The first rule matching `path`, with one use of it consumed.
    std::optional<FaultRule> take(const QString& path);
    Json toJson() const;

    // A rule from the admin route's JSON body; the error text otherwise.
    static std::variant<FaultRule, QString> fromJson(const Json& body);
    // A rule from the command line: KIND[=ARGUMENT][@ENDPOINT][*COUNT].
    static std::variant<FaultRule, QString> fromSpec(const QString& spec);
    static QString kindName(FaultKind kind);

private:
    QList<FaultRule> rules_;
    int nextId_ = 1;
};
