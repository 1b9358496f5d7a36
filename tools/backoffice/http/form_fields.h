#pragma once
// Name/value pairs of a query string or of a form-encoded body ("a=1&b=x+y"), decoded and kept in the
// order they came. A "+" reads as a space, as browsers and PHP back offices read forms.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class FormFields {
public:
    static FormFields parse(const QByteArray& encoded);

    // The first value given for `name`, if any.
    std::optional<QString> value(const QString& name) const;
    const QList<QPair<QString, QString>>& pairs() const { return pairs_; }

private:
    QList<QPair<QString, QString>> pairs_;
};
