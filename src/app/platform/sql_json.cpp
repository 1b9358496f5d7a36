/*
 * Writes SqlValue and SqlRow as JSON text byte by byte into a caller's buffer. Strings go through
 * one escaper that copies runs of plain bytes whole and escapes only quotes, backslashes and
 * control bytes. A QString of at most 128 ASCII characters is narrowed into a stack buffer; any
 * other text is converted to UTF-8 first. Numbers use the JSON library's own formatter, and a row
 * becomes an object whose members follow the column order.
 */
#include "platform/sql_json.h"

#include <array>
#include <cmath>

namespace {

// A JSON string as the JSON library writes it: quotes, backslashes and control characters escaped,
// everything else (UTF-8 included) as it is.
void appendJsonString(QByteArray& out, const char* text, qsizetype size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.append('"');
    const char* run = text;
    const char* const end = text + size;
    // `run` marks the first byte not yet copied; bytes that need no escape are left in the run and
    // copied in one append when an escape or the end is reached.
    for (const char* p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // Bytes of 0x80 and above pass through, so multi-byte UTF-8 sequences are copied
        // unchanged.
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (byte) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\r': out.append("\\r", 2); break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    // Copies the tail run after the last escaped byte (the whole text when none was escaped).
    out.append(run, end - run);
    out.append('"');
}

void appendJsonString(QByteArray& out, const QByteArray& utf8) { appendJsonString(out, utf8.constData(), utf8.size()); }

// Most texts of a sale (ids, dates, column names) are ASCII: they are narrowed on the stack rather
// than converted into a new array.
void appendJsonString(QByteArray& out, const QString& text)
{
    constexpr qsizetype kShort = 128;
    if (text.size() <= kShort) {
        char narrow[kShort];
        const QChar* chars = text.constData();
        qsizetype i = 0;
        // Stops at the first character of 0x80 or above; the stack path is used only when every
        // character was ASCII, otherwise the UTF-8 conversion below takes over.
        for (; i < text.size() && chars[i].unicode() < 0x80; ++i)
            narrow[i] = static_cast<char>(chars[i].unicode());
        if (i == text.size()) {
            appendJsonString(out, narrow, i);
            return;
        }
    }
    appendJsonString(out, text.toUtf8());
}

} // namespace

void appendJson(QByteArray& out, const SqlValue& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out.append("null", 4);
            } else if constexpr (std::is_same_v<T, qint64>) {
                out.append(QByteArray::number(v));
            } else if constexpr (std::is_same_v<T, double>) {
                // NaN and the infinities have no JSON form and are written as null.
                if (!std::isfinite(v)) {
                    out.append("null", 4);
                    return;
                }
                // The library's own shortest round-trip form ("1000.0", "0.1", "1e+16").
                std::array<char, 64> digits{};
                // Uses the same shortest round-trip formatter as the JSON library's dump, so a
                // whole number keeps its ".0" and the bytes match SqlValue::toJson.
                const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), v);
                out.append(digits.data(), end - digits.data());
            } else if constexpr (std::is_same_v<T, QString>) {
                appendJsonString(out, v);
            } else {
                // A blob becomes a Base64 JSON string, the same as SqlValue::toJson.
                appendJsonString(out, v.toBase64());
            }
        },
        value.storage());
}

void appendJson(QByteArray& out, const SqlRow& row)
{
    out.append('{');
    // Puts a comma before every member except the first; an empty row is written as {}.
    bool first = true;
    for (const auto& [name, value] : row.columns()) {
        if (!first)
            out.append(',');
        first = false;
        appendJsonString(out, name);
        out.append(':');
        appendJson(out, value);
    }
    out.append('}');
}
