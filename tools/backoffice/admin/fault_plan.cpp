/*
 * Holds the active fault rules and reads new ones from the admin route's JSON or from a
 * command-line spec. Both readers map kind names through one table, fill a FaultRule, and pass it
 * through checkRule for the shared range checks. Each returns either the rule or an error text.
 * The plan gives each added rule a rising id. take hands out the first rule whose endpoint is
 * empty or a suffix of the path, counting down its remaining uses. Rules are matched and listed in
 * the order they were added.
 */
#include "admin/fault_plan.h"

#include "api/json_reading.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <utility>

namespace {

// This single table serves name lookup, id-to-name conversion and the list of known kinds in error
// messages, and its size must equal its entry count.
const std::array<std::pair<FaultKind, const char*>, 10> kindNames = {{
    {FaultKind::Status, "status"},
    {FaultKind::HtmlPage, "html"},
    {FaultKind::NotJson, "not_json"},
    {FaultKind::Latin1WithCharset, "latin1_charset"},
    {FaultKind::Latin1WithoutCharset, "latin1_no_charset"},
    {FaultKind::Slow, "slow"},
    {FaultKind::Refusal, "refusal"},
    {FaultKind::InvalidToken, "invalid_token"},
    {FaultKind::Drop, "drop"},
    {FaultKind::Canned, "canned"},
}};

// Names match exactly and case-sensitively, so "Slow" is unknown.
std::optional<FaultKind> kindNamed(const QString& name)
{
    for (const auto& [kind, text] : kindNames) {
        if (name == QLatin1String(text))
            return kind;
    }
    return std::nullopt;
}

QString knownKinds()
{
    QStringList names;
    for (const auto& entry : kindNames)
        names << QLatin1String(entry.second);
    return names.join(QStringLiteral(", "));
}

// Both readers share these checks. A count of 0 or below is refused. seconds is checked only for
// Slow, so other kinds accept any value there. An httpStatus of 0 means unset and skips the range
// check.
std::optional<QString> checkRule(const FaultRule& rule)
{
    if (rule.remaining && *rule.remaining <= 0)
        return QStringLiteral("count must be a positive integer");
    // Written as a negation so that NaN and infinities fail too, since every comparison with NaN
    // is false.
    if (rule.kind == FaultKind::Slow && !(std::isfinite(rule.seconds) && rule.seconds >= 0 && rule.seconds <= 600))
        return QStringLiteral("seconds must be a number between 0 and 600");
    if (rule.httpStatus != 0 && (rule.httpStatus < 100 || rule.httpStatus > 599))
        return QStringLiteral("http_status must be between 100 and 599");
    return std::nullopt;
}

} // namespace

// The three kinds excluded here are exactly the ones spoiledAnswer alters rather than replaces.
bool FaultRule::replacesAnswer() const
{
    return kind != FaultKind::Slow && kind != FaultKind::Latin1WithCharset && kind != FaultKind::Latin1WithoutCharset;
}

QString FaultPlan::kindName(FaultKind kind)
{
    for (const auto& [candidate, text] : kindNames) {
        if (candidate == kind)
            return QLatin1String(text);
    }
    // Gives an empty string only for a kind missing from the table.
    return QString();
}

Json FaultRule::toJson() const
{
    // An unset endpoint or count serialises as null. seconds and message appear only for the kinds
    // that use them, and the canned body and content type are never listed.
    Json rule = {{"id", id},
                 {"kind", FaultPlan::kindName(kind).toStdString()},
                 {"endpoint", endpoint.isEmpty() ? Json() : Json(endpoint.toStdString())},
                 {"remaining", remaining ? Json(*remaining) : Json()},
                 {"after_processing", afterProcessing}};
    if (kind == FaultKind::Slow)
        rule["seconds"] = seconds;
    if (kind == FaultKind::Refusal)
        rule["message"] = message.toStdString();
    if (httpStatus != 0)
        rule["http_status"] = httpStatus;
    return rule;
}

int FaultPlan::add(FaultRule rule)
{
    // Ids start at 1 and keep rising across clear(), which leaves nextId_ alone, so an id is never
    // handed out twice.
    rule.id = nextId_++;
    rules_.append(rule);
    return rule.id;
}

void FaultPlan::clear() { rules_.clear(); }

std::optional<FaultRule> FaultPlan::take(const QString& path)
{
    // Rules are tried in insertion order. An empty endpoint matches any path passed in, and ".png"
    // matches "/img/logo.png".
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        FaultRule& rule = rules_[i];
        if (!rule.endpoint.isEmpty() && !path.endsWith(rule.endpoint))
            continue;
        // The copy is taken before the countdown, so the returned rule shows the uses left before
        // this one.
        const FaultRule taken = rule;
        // A rule with count 2 drops to 1 on its first use and is removed on its second. A rule
        // without a count stays until clear().
        if (rule.remaining && --*rule.remaining == 0)
            rules_.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

Json FaultPlan::toJson() const
{
    Json rules = Json::array();
    for (const FaultRule& rule : rules_)
        rules.push_back(rule.toJson());
    return rules;
}

std::variant<FaultRule, QString> FaultPlan::fromJson(const Json& body)
{
    using namespace json_reading;
    if (!body.is_object())
        return QStringLiteral("a JSON object is expected");
    const std::optional<QString> name = text(member(body, "kind"));
    // A missing kind, a non-text kind and an unknown name all produce the same message listing the
    // valid names.
    const std::optional<FaultKind> kind = name ? kindNamed(*name) : std::nullopt;
    if (!kind)
        return QStringLiteral("\"kind\" must be one of: %1").arg(knownKinds());
    FaultRule rule;
    rule.kind = *kind;
    rule.endpoint = text(member(body, "endpoint")).value_or(QString());
    // An explicit null counts as absent. A count that is not an integer fails here, and a zero or
    // negative count fails later in checkRule.
    if (!member(body, "count").is_null()) {
        const std::optional<qint64> count = integer(member(body, "count"));
        if (!count)
            return QStringLiteral("count must be a positive integer");
        rule.remaining = static_cast<int>(*count);
    }
    if (!member(body, "seconds").is_null()) {
        const std::optional<double> seconds = number(member(body, "seconds"));
        if (!seconds)
            return QStringLiteral("seconds must be a number between 0 and 600");
        rule.seconds = *seconds;
    }
    rule.message = text(member(body, "message")).value_or(QString());
    // A missing or non-integer http_status becomes 0, the kind's default, instead of an error.
    rule.httpStatus = static_cast<int>(integer(member(body, "http_status")).value_or(0));
    // Only a JSON true sets the flag; any other value or type leaves it false.
    rule.afterProcessing = member(body, "after_processing").is_boolean() && member(body, "after_processing").get<bool>();
    rule.cannedBody = text(member(body, "body")).value_or(QString()).toUtf8();
    rule.cannedContentType = text(member(body, "content_type")).value_or(QString()).toUtf8();
    if (const std::optional<QString> problem = checkRule(rule))
        return *problem;
    return rule;
}

std::variant<FaultRule, QString> FaultPlan::fromSpec(const QString& spec)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z_0-9]+)(?:=([^@*]*))?(?:@([^*]+))?(?:\\*(\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(spec);
    if (!match.hasMatch())
        return QStringLiteral("\"%1\" does not read as KIND[=ARGUMENT][@ENDPOINT][*COUNT]").arg(spec);
    const std::optional<FaultKind> kind = kindNamed(match.captured(1));
    if (!kind)
        return QStringLiteral("unknown fault kind \"%1\" (known: %2)").arg(match.captured(1), knownKinds());
    FaultRule rule;
    rule.kind = *kind;
    rule.endpoint = match.captured(3);
    // A count is set only when "*digits" was present. "*0" parses to 0, which checkRule then
    // refuses.
    if (match.hasCaptured(4))
        rule.remaining = match.captured(4).toInt();
    const QString argument = match.captured(2);
    // An empty argument, as in "status=", is ignored. A non-empty one must suit the kind: seconds
    // for Slow, a status for Status, or a message for Refusal. Any other kind, or a number that
    // does not parse, fails.
    if (!argument.isEmpty()) {
        bool numeric = false;
        switch (rule.kind) {
        case FaultKind::Slow:
            rule.seconds = argument.toDouble(&numeric);
            break;
        case FaultKind::Status:
            rule.httpStatus = argument.toInt(&numeric);
            break;
        case FaultKind::Refusal:
            rule.message = argument;
            // A Refusal message is taken as it is, so it counts as accepted.
            numeric = true;
            break;
        default:
            break;
        }
        if (!numeric)
            return QStringLiteral("the fault \"%1\" takes no such argument: \"%2\"").arg(match.captured(1), argument);
    }
    if (const std::optional<QString> problem = checkRule(rule))
        return *problem;
    return rule;
}
