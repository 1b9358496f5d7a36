/*
 * Splits a query string or form body on '&', then each part at its first '=', and decodes both
 * halves into name/value pairs kept in arrival order. value() returns the first pair whose name
 * matches.
 */
#include "http/form_fields.h"

namespace {

QString decodeComponent(QByteArray component)
{
    // '+' becomes a space before percent-decoding, so an encoded "%2B" still decodes to a literal
    // plus.
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace

FormFields FormFields::parse(const QByteArray& encoded)
{
    FormFields fields;
    for (const QByteArray& part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        const QByteArray name = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        fields.pairs_.append({decodeComponent(name), decodeComponent(value)});
    }
    return fields;
}

std::optional<QString> FormFields::value(const QString& name) const
{
    for (const auto& [key, value] : pairs_) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}
