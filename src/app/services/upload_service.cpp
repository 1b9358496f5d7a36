#include "services/upload_service.h"

#include "database/db_helper.h"
#include "database/sale_lines.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/server_json.h"
#include "platform/session.h"
#include "platform/sql_json.h"

#include <QCoro/QCoroTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const QString kSettingsPendingKey = QStringLiteral("settings_pending_sync");
const QString kTvaEnabledKey = QStringLiteral("tva_enabled");
const QString kTvaRateKey = QStringLiteral("tva_rate");

// The session an upload started with. It writes the store only while this is still the current one:
// the merchant may sign out, or another may sign in, while a request is on its way.
struct SessionAtStart {
    std::optional<qint64> userId;
    std::optional<QString> storedToken;

    static SessionAtStart now()
    {
        PreferencesStore& preferences = platform::preferences();
        return {preferences.getInt(session::kUserIdKey), preferences.getString(session::kApiTokenKey)};
    }
    bool stillCurrent() const
    {
        const SessionAtStart current = now();
        return current.userId == userId && current.storedToken == storedToken;
    }
};

void reportSessionChanged(const QString& upload)
{
    console::line(QStringLiteral("🛑 %1 interrompue : la session a changé pendant l'envoi.").arg(upload));
}

UploadHooks::Pause pauseOf(const UploadHooks& hooks)
{
    return hooks.pause ? hooks.pause : UploadHooks::Pause(&UploadService::pauseFor);
}

void notify(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

BackOfficeRequest jsonPost(const QString& path, const ordered_json& body, std::optional<QString> token)
{
    BackOfficeRequest request;
    request.method = BackOfficeRequest::Method::Post;
    request.path = path;
    request.body = QByteArray::fromStdString(body.dump());
    request.contentType = "application/json";
    request.token = std::move(token);
    return request;
}

// An answer's body for the console: as sent, invalid bytes shown as replacement characters.
QString bodyForConsole(const BackOfficeReply& reply) { return QString::fromUtf8(reply.body); }

// The answer as JSON; discarded (not an exception) when it is not JSON at all.
// The answer as JSON with its nesting bounded; an answer that is not JSON, or nested deeper than any
// answer of the back office, reads as no answer.
json parsedAnswer(const BackOfficeReply& reply)
{
    try {
        return server_json::parse(reply.text().toStdString());
    } catch (const std::exception&) {
        return json(json::value_t::discarded);
    }
}

bool saysSuccess(const json& answer)
{
    if (!answer.is_object())
        return false;
    const auto status = answer.find("status");
    return status != answer.end() && status->is_string() && status->get<std::string>() == "success";
}

double storedTvaRate()
{
    PreferencesStore& preferences = platform::preferences();
    if (const std::optional<double> rate = preferences.getDouble(kTvaRateKey))
        return *rate;
    return static_cast<double>(preferences.getInt(kTvaRateKey).value_or(0));
}

// --- Sales ---------------------------------------------------------------------------------------

struct NumberedBatch {
    int number = 0; // counted from 1 over the positions of the pending list, empty batches included
    UploadService::SalesBatch batch;
};

// The next batch with something to send, from position `from` on; moves `from` and `number` past it.
std::optional<NumberedBatch> nextSalesBatch(const SqlRows& sales, size_t& from, int& number)
{
    while (from < sales.size()) {
        ++number;
        UploadService::SalesBatch batch = UploadService::salesBatch(sales, from);
        from += UploadService::kSalesBatchSize;
        if (!batch.saleIds.isEmpty())
            return NumberedBatch{number, std::move(batch)};
    }
    return std::nullopt;
}

// One attempt at a batch: returns once the request is on its way, the caller awaits its answer.
QCoro::Task<BackOfficeCall> startSalesBatch(const UploadService::SalesBatch& batch, const std::optional<QString>& token)
{
    console::line(QStringLiteral("📤 SYNC ENVOI:"));
    console::line(QString::fromUtf8(batch.body));
    BackOfficeRequest request;
    request.method = BackOfficeRequest::Method::Post;
    request.path = endpoints::syncSales;
    request.body = batch.body;
    request.contentType = "application/json";
    request.token = token;
    return platform::backOffice().start(std::move(request));
}

// Awaits an attempt's answer and writes it to the console: nothing when the back office accepted the
// batch, else why the attempt failed.
QCoro::Task<std::optional<QString>> salesAnswerFailure(BackOfficeCall call)
{
    try {
        const BackOfficeReply reply = co_await BackOfficeClient::answer(std::move(call));
        console::line(QStringLiteral("📥 RESPONSE:"));
        console::line(bodyForConsole(reply));
        if (reply.status != 200)
            co_return QStringLiteral("Erreur serveur %1").arg(reply.status);
        if (!saysSuccess(parsedAnswer(reply)))
            co_return QStringLiteral("Réponse API invalide");
        co_return std::nullopt;
    } catch (const std::exception& error) {
        co_return messageOf(error);
    }
}

// --- Activities ------------------------------------------------------------------------------------

std::optional<qint64> activityUser(const SqlValue& value)
{
    if (const std::optional<qint64> id = value.integer())
        return id;
    if (const std::optional<QString> text = value.text()) {
        bool ok = false;
        const qint64 id = text->trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> activityId(const SqlValue& value)
{
    if (const std::optional<QString> text = value.text())
        return text;
    if (const std::optional<qint64> number = value.integer())
        return QString::number(*number);
    return std::nullopt;
}

} // namespace

QCoro::Task<void> UploadService::pauseFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

UploadService::SalesBatch UploadService::salesBatch(const SqlRows& pendingSales, size_t from)
{
    const size_t end = std::min(pendingSales.size(), from + kSalesBatchSize);
    std::vector<size_t> positions;
    std::vector<std::pair<QString, qint64>> keys;
    for (size_t i = from; i < end; ++i) {
        const QString id = pendingSales[i][QStringLiteral("id")].text().value_or(QString());
        const std::optional<qint64> userId = pendingSales[i][QStringLiteral("user_id")].integer();
        if (id.isEmpty() || !userId)
            continue;
        positions.push_back(i);
        keys.emplace_back(id, *userId);
    }
    const std::vector<SqlRows> lines = linesOfSales(DBHelper::instance().database(), keys);

    // Written straight as text: the same bytes as the JSON library's dump of the same rows.
    SalesBatch batch;
    QByteArray& body = batch.body;
    body.reserve(static_cast<qsizetype>(keys.size()) * 2048 + 16); // a sale with a few lines, written once
    body.append(R"({"data":[)");
    for (size_t k = 0; k < keys.size(); ++k) {
        if (lines[k].empty())
            continue; // a sale without lines stays pending
        if (!batch.saleIds.isEmpty())
            body.append(',');
        body.append(R"({"vente":)");
        appendJson(body, pendingSales[positions[k]]);
        body.append(R"(,"items":[)");
        for (size_t l = 0; l < lines[k].size(); ++l) {
            if (l > 0)
                body.append(',');
            appendJson(body, lines[k][l]);
        }
        body.append("]}");
        batch.saleIds.append(keys[k].first);
    }
    body.append("]}");
    return batch;
}

QCoro::Task<bool> UploadService::syncPendingSales(UploadHooks hooks)
{
    const std::optional<QString> token = session::apiToken();
    if (!token) {
        console::line(QStringLiteral("❌ Token manquant"));
        co_return false;
    }
    const SessionAtStart session = SessionAtStart::now();
    const auto sessionEnded = [&session] {
        if (session.stillCurrent())
            return false;
        reportSessionChanged(QStringLiteral("Synchronisation des ventes"));
        return true;
    };
    const UploadHooks::Pause pause = pauseOf(hooks);
    const SqlRows sales = DBHelper::instance().getUnsyncedVentes();
    if (sales.empty())
        co_return true;

    // Batches go strictly one after the other, each once the previous one was accepted. The thread's
    // own work overlaps the request on its way: the next batch is read and written while one travels,
    // and it leaves before the flags of the accepted one are written (a commit that waits for the
    // disk); those are written once its body is in the network thread's hands, which takes it from
    // this thread. Only sales the back office accepted are flagged, and only in the session the upload
    // started with (checked after every wait); a sale accepted but not yet flagged when the till stops
    // is sent again next time.
    size_t from = 0;
    int lastNumber = 0;
    std::optional<NumberedBatch> current = nextSalesBatch(sales, from, lastNumber);
    if (!current) {
        notify(hooks.pendingChanged);
        co_return true;
    }
    BackOfficeCall call = co_await startSalesBatch(current->batch, token);
    std::optional<NumberedBatch> upcoming;
    bool upcomingRead = false;
    int attempt = 1;
    for (;;) {
        if (!upcomingRead) {
            // Read from the store after the wait for the request to leave: a sign-out meanwhile has
            // closed the merchant's file.
            if (sessionEnded())
                co_return false;
            upcoming = nextSalesBatch(sales, from, lastNumber);
            upcomingRead = true;
        }
        std::optional<QString> failure = co_await salesAnswerFailure(std::move(call));
        std::optional<BackOfficeCall> next;
        if (!failure) {
            if (sessionEnded())
                co_return false;
            if (upcoming) {
                next = co_await startSalesBatch(upcoming->batch, token);
                if (sessionEnded())
                    co_return false;
            }
            try {
                DBHelper::instance().markVentesAsSynced(current->batch.saleIds);
            } catch (const std::exception& error) {
                failure = messageOf(error);
            }
        }
        if (!failure) {
            console::line(QStringLiteral("✅ Batch %1 OK").arg(current->number));
            notify(hooks.batchAccepted);
            if (!upcoming)
                break;
            current = std::move(upcoming);
            upcoming.reset();
            upcomingRead = false;
            attempt = 1;
            call = std::move(*next);
            continue;
        }
        if (next) {
            // The flags of the accepted batch could not be written, and the next batch is already on
            // its way: its answer is awaited and not used (those sales are not flagged either and go
            // again), then the accepted batch is sent again like any failed attempt.
            co_await salesAnswerFailure(std::move(*next));
            next.reset();
        }
        console::line(QStringLiteral("❌ Erreur batch (tentative %1): %2").arg(attempt).arg(*failure));
        co_await pause(kPauseAfterFailure);
        if (attempt == kAttempts) {
            console::line(QStringLiteral("🛑 Sync stoppée (batch échoué)"));
            notify(hooks.pendingChanged);
            co_return false;
        }
        if (sessionEnded())
            co_return false;
        ++attempt;
        call = co_await startSalesBatch(current->batch, token);
    }
    notify(hooks.pendingChanged);
    co_return true;
}

QCoro::Task<bool> UploadService::syncPendingActivities(UploadHooks hooks)
{
    const std::optional<QString> token = session::apiToken();
    if (!token || token->isEmpty()) {
        console::line(QStringLiteral("❌ Synchronisation activités : token manquant"));
        co_return false;
    }
    const SessionAtStart session = SessionAtStart::now();
    const UploadHooks::Pause pause = pauseOf(hooks);
    const std::vector<UnsyncedActivity> pending = DBHelper::instance().getUnsyncedActivities();
    if (pending.empty())
        co_return true;

    bool everyActivityConfirmed = true;
    int batchNumber = 0;
    for (size_t from = 0; from < pending.size(); from += kActivitiesBatchSize) {
        ++batchNumber;
        const size_t end = std::min(pending.size(), from + kActivitiesBatchSize);
        ordered_json data = ordered_json::array();
        for (size_t i = from; i < end; ++i)
            data.push_back(pending[i].toJson());
        const ordered_json body = {{"data", std::move(data)}};

        bool done = false;
        for (int attempt = 1; attempt <= kAttempts && !done; ++attempt) {
            QString failure;
            try {
                const BackOfficeReply reply =
                    co_await platform::backOffice().send(jsonPost(endpoints::syncActivities, body, token));
                console::line(QStringLiteral("📥 Réponse sync activités (%1) : %2").arg(reply.status).arg(bodyForConsole(reply)));
                if (reply.status != 200)
                    throw AppError(QStringLiteral("Erreur serveur %1").arg(reply.status));
                const json answer = parsedAnswer(reply);
                if (answer.is_discarded())
                    throw AppError(QStringLiteral("Réponse JSON invalide"));
                if (saysSuccess(answer)) {
                    QSet<QString> confirmed;
                    const auto ids = answer.find("activity_ids");
                    if (ids != answer.end() && ids->is_array()) {
                        for (const json& id : *ids) {
                            if (const std::optional<QString> text = server_json::scalarText(id))
                                confirmed.insert(*text);
                        }
                    }
                    if (!session.stillCurrent()) {
                        reportSessionChanged(QStringLiteral("Synchronisation des activités"));
                        co_return false;
                    }
                    for (size_t i = from; i < end; ++i) {
                        const SqlRow& activite = pending[i].activite;
                        const std::optional<QString> id = activityId(activite[QStringLiteral("id")]);
                        const std::optional<qint64> user = activityUser(activite[QStringLiteral("user_id")]);
                        if (id && user && confirmed.contains(*id))
                            DBHelper::instance().markActivityAsSynced(*id, *user);
                        else
                            everyActivityConfirmed = false;
                    }
                    console::line(QStringLiteral("✅ Batch activités %1 synchronisé").arg(batchNumber));
                    done = true;
                } else {
                    const auto message = answer.is_object() ? answer.find("message") : answer.end();
                    failure = message != answer.end() ? server_json::scalarText(*message).value_or(QStringLiteral("Réponse API invalide"))
                                                      : QStringLiteral("Réponse API invalide");
                }
            } catch (const std::exception& error) {
                failure = messageOf(error);
            }
            if (!done) {
                console::line(QStringLiteral("❌ Erreur sync activités (tentative %1) : %2").arg(attempt).arg(failure));
                if (attempt < kAttempts)
                    co_await pause(kPauseAfterFailure);
            }
        }
        if (!done) {
            console::line(QStringLiteral("🛑 Batch activités non synchronisé ; les données restent locales."));
            co_return false;
        }
    }
    co_return everyActivityConfirmed;
}

QCoro::Task<bool> UploadService::syncEverything(UploadHooks hooks)
{
    bool everything = true;
    try {
        everything = co_await syncPendingSales(hooks);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur synchronisation ventes : ") + messageOf(error));
        everything = false;
    }
    try {
        everything = co_await syncPendingActivities(hooks) && everything;
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur synchronisation activités : ") + messageOf(error));
        everything = false;
    }
    co_await syncPendingSettings();
    try {
        everything = everything && !platform::preferences().getBool(kSettingsPendingKey).value_or(false);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur synchronisation paramètres : ") + messageOf(error));
        everything = false;
    }
    co_return everything;
}

QCoro::Task<bool> UploadService::sendSettings(qint64 userId, bool tvaEnabled, double tvaRate)
{
    const ordered_json body = {{"user_id", userId}, {"tva_enabled", tvaEnabled ? 1 : 0}, {"tva_rate", tvaRate}};
    const BackOfficeReply reply =
        co_await platform::backOffice().send(jsonPost(endpoints::updateSettings, body, session::apiToken()));
    co_return saysSuccess(parsedAnswer(reply));
}

QCoro::Task<void> UploadService::syncPendingSettings()
{
    try {
        PreferencesStore& preferences = platform::preferences();
        if (!preferences.getBool(kSettingsPendingKey).value_or(false))
            co_return;
        const std::optional<qint64> userId = preferences.getInt(session::kUserIdKey);
        if (!userId)
            co_return;
        const bool tvaEnabled = preferences.getBool(kTvaEnabledKey).value_or(false);
        const double tvaRate = storedTvaRate();
        const SessionAtStart session = SessionAtStart::now();

        const bool accepted = co_await sendSettings(*userId, tvaEnabled, tvaRate);
        if (!accepted) {
            console::line(QStringLiteral("⚠️ TVA non synchronisée : refusée par le serveur"));
            co_return;
        }
        if (!session.stillCurrent()) {
            reportSessionChanged(QStringLiteral("Synchronisation TVA"));
            co_return;
        }
        // Settings changed again while the request was on its way are newer than those sent: the flag
        // stays so that the next run sends them.
        PreferencesStore& now = platform::preferences();
        if (now.getBool(kTvaEnabledKey).value_or(false) != tvaEnabled || storedTvaRate() != tvaRate)
            co_return;
        now.setBool(kSettingsPendingKey, false);
        console::line(QStringLiteral("TVA sync automatique OK"));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ TVA non synchronisée : ") + messageOf(error));
    }
}
