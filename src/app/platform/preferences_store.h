#pragma once
// The till's persistent typed key-value store: integers, reals, booleans, texts and lists of texts.
//
// Every value lives in memory and, for a store bound to a file, in one JSON object written again on
// every change. The file is replaced atomically (written beside, then renamed), so a crash or a power
// cut leaves either the previous file or the new one, never half of one. A change that cannot be
// written is not applied and raises AppError. A file that cannot be read at start is moved aside under
// another name and reported on the console: nothing is silently thrown away.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <variant>

using PreferenceValue = std::variant<qint64, double, bool, QString, QStringList>;

class PreferencesStore {
public:
    // A store that lives in memory only.
    PreferencesStore() = default;
    // A store bound to `filePath`: loads it when it exists, writes every change back to it.
    explicit PreferencesStore(QString filePath);

    // Typed reads: nothing when the key is absent or holds a value of another type.
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<PreferenceValue> get(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    void setInt(const QString& key, qint64 value) { set(key, value); }
    void setDouble(const QString& key, double value) { set(key, value); }
    void setBool(const QString& key, bool value) { set(key, value); }
    void setString(const QString& key, const QString& value) { set(key, value); }
    void setStringList(const QString& key, const QStringList& value) { set(key, value); }
    void set(const QString& key, const PreferenceValue& value);
    void remove(const QString& key);
    void clear();
    // Removes every key for which `keep` is false, in one write: a crash keeps all or none of them.
    void keepOnly(const std::function<bool(const QString& key)>& keep);

    // Where the file is kept; empty for a store in memory.
    const QString& filePath() const { return filePath_; }

private:
    using Values = std::map<QString, PreferenceValue>;

    void load();
    void commit(Values next);

    QString filePath_;
    Values values_;
};
