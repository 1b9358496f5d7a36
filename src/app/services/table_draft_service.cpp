/*
 * Keeps each merchant's open table orders as one JSON array text in the preferences, and the
 * server names as a separate string list. getAll is the only reader of the orders. save, remove
 * and nextFreeNumber each start from a fresh getAll, so they see exactly what a read would show,
 * and saveAll writes the changed list back whole.
 */
#include "services/table_draft_service.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"

#include <algorithm>
#include <set>

std::vector<TableDraft> TableDraftService::getAll(qint64 userId)
{
    std::vector<TableDraft> drafts;
    // A missing key and an empty stored text both give an empty list without parsing.
    const QString stored = platform::preferences().getString(table_keys::drafts(userId)).value_or(QString());
    if (stored.isEmpty())
        return drafts;
    try {
        const nlohmann::json list = nlohmann::json::parse(stored.toStdString());
        // Thrown to the outer catch below, so a stored object or number reads as no orders at all.
        if (!list.is_array())
            throw AppError(QStringLiteral("la valeur enregistrée n'est pas une liste"));
        for (const nlohmann::json& element : list) {
            // A per-element catch skips one unreadable order while keeping the ones before and
            // after it.
            try {
                drafts.push_back(TableDraft::fromJson(element));
            } catch (const std::exception& error) {
                console::line(QStringLiteral("Brouillon ignoré (illisible) : ") + messageOf(error));
            }
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur lecture brouillons : ") + messageOf(error));
    }
    // The sort is stable, so orders that share a number keep their stored order among themselves.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const TableDraft& a, const TableDraft& b) { return a.number < b.number; });
    return drafts;
}

void TableDraftService::save(qint64 userId, const TableDraft& draft)
{
    std::vector<TableDraft> drafts = getAll(userId);
    // find_if takes the first order with this number in sorted order; if two share it, only that
    // first one is replaced.
    const auto same = std::find_if(drafts.begin(), drafts.end(),
                                   [&](const TableDraft& stored) { return stored.number == draft.number; });
    if (same != drafts.end())
        *same = draft;
    else
        drafts.push_back(draft);
    // A new order goes at the end, out of number order; the next getAll sorts it into place.
    saveAll(userId, drafts);
}

void TableDraftService::remove(qint64 userId, qint64 number)
{
    std::vector<TableDraft> drafts = getAll(userId);
    std::erase_if(drafts, [&](const TableDraft& stored) { return stored.number == number; });
    saveAll(userId, drafts);
}

qint64 TableDraftService::nextFreeNumber(qint64 userId)
{
    std::set<qint64> used;
    for (const TableDraft& draft : getAll(userId))
        used.insert(draft.number);
    // Counting up from 1 past the used numbers: stored numbers {1, 2, 4} give 3, and no stored
    // orders give 1.
    qint64 number = 1;
    while (used.contains(number))
        ++number;
    return number;
}

QStringList TableDraftService::getServers(qint64 userId)
{
    QStringList names = platform::preferences().getStringList(table_keys::servers(userId)).value_or(QStringList());
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return names;
}

void TableDraftService::addServer(qint64 userId, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList names = platform::preferences().getStringList(table_keys::servers(userId)).value_or(QStringList());
    // Case-insensitive, so adding "marc" when "Marc" is stored writes nothing and keeps the first
    // spelling.
    if (names.contains(trimmed, Qt::CaseInsensitive))
        return;
    names.append(trimmed);
    platform::preferences().setStringList(table_keys::servers(userId), names);
}

void TableDraftService::saveAll(qint64 userId, const std::vector<TableDraft>& drafts)
{
    // ordered_json keeps each order's keys in the order toJson inserted them when the text is
    // dumped.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TableDraft& draft : drafts)
        list.push_back(draft.toJson());
    platform::preferences().setString(table_keys::drafts(userId), QString::fromStdString(list.dump()));
}
