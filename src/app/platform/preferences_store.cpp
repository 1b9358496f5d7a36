/*
 * Keeps typed preferences in a sorted map and mirrors them into one JSON object file. The
 * constructor loads the file once. Every change builds a whole candidate map and hands it to
 * commit, which serializes it and replaces the file through QSaveFile before adopting the map in
 * memory, so memory never runs ahead of disk. toJson and fromJson translate between the variant
 * and JSON, and typed narrows a lookup to one alternative. Loading drops unknown-typed entries one
 * by one but moves a file that is not a JSON object aside.
 */
#include "platform/preferences_store.h"

#include "platform/app_error.h"
#include "platform/console.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Maps each variant alternative to its JSON form: texts become UTF-8 strings, a text list becomes
// an array of strings, and integers, reals and booleans go through nlohmann's own conversions.
json toJson(const PreferenceValue& value)
{
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v.toStdString();
            } else if constexpr (std::is_same_v<T, QStringList>) {
                json list = json::array();
                for (const QString& item : v)
                    list.push_back(item.toStdString());
                return list;
            } else {
                return v;
            }
        },
        value);
}

// The inverse of toJson, choosing the alternative from the JSON type alone: an integer literal
// becomes qint64, a literal with a fraction or exponent becomes double.
std::optional<PreferenceValue> fromJson(const json& value)
{
    switch (value.type()) {
    // Signed and unsigned JSON integers both land in the single qint64 alternative.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return PreferenceValue(value.get<qint64>());
    case json::value_t::number_float:
        return PreferenceValue(value.get<double>());
    case json::value_t::boolean:
        return PreferenceValue(value.get<bool>());
    case json::value_t::string:
        return PreferenceValue(QString::fromStdString(value.get<std::string>()));
    // An array is accepted only when every item is a string: ["a", 1] rejects the whole value
    // rather than keeping part of it.
    case json::value_t::array: {
        QStringList list;
        for (const json& item : value) {
            if (!item.is_string())
                return std::nullopt;
            list.append(QString::fromStdString(item.get<std::string>()));
        }
        return PreferenceValue(list);
    }
    // null and objects have no alternative; load reports and skips such keys.
    default:
        return std::nullopt;
    }
}

// Narrows an optional variant to one alternative without converting: a key holding qint64 5 gives
// nothing to getDouble.
template <typename T>
std::optional<T> typed(const std::optional<PreferenceValue>& value)
{
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath) : filePath_(std::move(filePath))
{
    load();
}

std::optional<PreferenceValue> PreferencesStore::get(const QString& key) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const { return typed<qint64>(get(key)); }
std::optional<double> PreferencesStore::getDouble(const QString& key) const { return typed<double>(get(key)); }
std::optional<bool> PreferencesStore::getBool(const QString& key) const { return typed<bool>(get(key)); }
std::optional<QString> PreferencesStore::getString(const QString& key) const { return typed<QString>(get(key)); }
std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const
{
    return typed<QStringList>(get(key));
}

bool PreferencesStore::contains(const QString& key) const { return values_.count(key) != 0; }

QStringList PreferencesStore::keys() const
{
    QStringList result;
    for (const auto& entry : values_)
        result.append(entry.first);
    return result;
}

// The change is made on a copy so commit can refuse it: if the write throws, values_ keeps its old
// contents.
void PreferencesStore::set(const QString& key, const PreferenceValue& value)
{
    Values next = values_;
    next[key] = value;
    commit(std::move(next));
}

void PreferencesStore::remove(const QString& key)
{
    // Removing an absent key returns early and writes nothing.
    if (!contains(key))
        return;
    Values next = values_;
    next.erase(key);
    commit(std::move(next));
}

// Even on an empty store this rewrites the file, as an empty object.
void PreferencesStore::clear()
{
    commit(Values{});
}

// The surviving map is built in one pass and committed once, so the file goes from old to filtered
// contents in a single replacement.
void PreferencesStore::keepOnly(const std::function<bool(const QString& key)>& keep)
{
    Values next;
    for (const auto& [key, value] : values_) {
        if (keep(key))
            next.emplace(key, value);
    }
    commit(std::move(next));
}

void PreferencesStore::commit(Values next)
{
    // An empty path marks a store in memory: the change is adopted with no disk work.
    if (!filePath_.isEmpty()) {
        json document = json::object();
        for (const auto& [key, value] : next)
            document[key.toStdString()] = toJson(value);
        // dump(1) indents each level by one space, keeping the file readable by hand.
        const std::string text = document.dump(1);

        // mkpath creates missing parent folders; its result is not checked here, so a failure
        // shows up as the open below failing.
        QDir().mkpath(QFileInfo(filePath_).absolutePath());
        // QSaveFile writes beside the target and commit renames over it; the length check catches
        // a short write, and any failing step leaves the old file in place.
        QSaveFile file(filePath_);
        const bool written = file.open(QIODevice::WriteOnly)
            && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size())
            && file.commit();
        if (!written) {
            console::line(QStringLiteral("❌ Préférences non enregistrées (%1) : %2").arg(filePath_, file.errorString()));
            throw AppError(QStringLiteral("Impossible d'enregistrer les préférences de l'application."));
        }
    }
    // Reached only after a successful write, or for a store in memory, so memory and disk hold the
    // same values.
    values_ = std::move(next);
}

// A missing file is a normal first start and leaves the store empty; a file that cannot be opened
// is reported and also leaves it empty, without touching the file.
void PreferencesStore::load()
{
    QFile file(filePath_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        console::line(QStringLiteral("❌ Préférences illisibles (%1) : %2").arg(filePath_, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // With exceptions disabled, malformed text parses to a discarded value, which is_object
    // rejects along with valid JSON that is not an object, such as an array.
    const json document = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_object()) {
        // The suffix carries the current time down to milliseconds, so each set-aside copy gets
        // its own name.
        const QString aside = filePath_ + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        const bool moved = QFile::rename(filePath_, aside);
        console::line(moved ? QStringLiteral("⚠️ Préférences illisibles, fichier mis de côté : %1").arg(aside)
                            : QStringLiteral("⚠️ Préférences illisibles, fichier laissé en place : %1").arg(filePath_));
        return;
    }
    // Each entry is converted on its own, so one key of unknown type is dropped and reported while
    // the others load.
    for (const auto& [key, value] : document.items()) {
        if (const auto typedValue = fromJson(value))
            values_[QString::fromStdString(key)] = *typedValue;
        else
            console::line(QStringLiteral("⚠️ Préférence ignorée, type inconnu : %1").arg(QString::fromStdString(key)));
    }
}
