#pragma once
// The uploads of what the till recorded while it could not reach the back office:
//   - pending sales, in batches of 10, each with its lines ("/sync_sales.php");
//   - closed activities with their cashiers' counts, in batches of 20, at most 100 a run
//     ("/sync_activities.php");
//   - the VAT settings saved while offline ("/update_settings.php").
// A batch gets three attempts with a pause of 2 s after a failed one; after three failures the upload
// stops and everything not accepted stays pending for the next run. Nothing is ever dropped. Sales
// batches go one after the other, each once the previous one was accepted; the next one is read while
// one travels and leaves before the accepted one's flags are written.
//
// The back office may receive a batch more than once (an attempt whose answer was lost, and Qt's own
// resend of a POST whose connection closed without an answer); sale and activity ids make that
// harmless. The uploads write the store only while the session they started with is still the current
// one: a sign-out, or a sign-in as another merchant, during a request stops them.
//
// Widget-free: the till's state runs them and passes hooks to redraw itself.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

class SqlRow;
using SqlRows = std::vector<SqlRow>;

struct UploadHooks {
    using Pause = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // Waits between attempts; the default is a real timer, tests give one that returns at once.
    Pause pause;
    // After every accepted sales batch (the till redraws its indicators).
    std::function<void()> batchAccepted;
    // When the pending count may have changed (the till's _updateSyncStatus).
    std::function<void()> pendingChanged;
};

class UploadService {
public:
    static constexpr int kSalesBatchSize = 10;
    static constexpr int kActivitiesBatchSize = 20;
    static constexpr int kAttempts = 3;
    static constexpr std::chrono::milliseconds kPauseAfterFailure{2000};

    // True when every batch was accepted, or nothing was pending. Sales without lines are never sent.
    static QCoro::Task<bool> syncPendingSales(UploadHooks hooks);
    // True when every batch was accepted and every activity sent was confirmed by its id.
    static QCoro::Task<bool> syncPendingActivities(UploadHooks hooks);
    // Sends the stored VAT settings when "settings_pending_sync" is set; clears the flag once accepted.
    // Failures are only written to the console: the flag stays and the next run tries again.
    static QCoro::Task<void> syncPendingSettings();

    // The sales, activity and settings uploads one after the other, as the connectivity watch runs them:
    // failures are only written to the console. True when everything went through.
    static QCoro::Task<bool> syncEverything(UploadHooks hooks);

    // The settings request itself, also what the settings screen sends when it saves online: true when
    // the back office answered "success" (its body is read whatever the HTTP status). Raises on
    // transport failures and unreadable answers.
    static QCoro::Task<bool> sendSettings(qint64 userId, bool tvaEnabled, double tvaRate);

    // One batch of the sales upload, ready to send: the request body {"data": [{"vente": the row as
    // stored, "items": its lines in line order}, ...]} and the ids of the sales it carries, in order.
    struct SalesBatch {
        QByteArray body;
        QStringList saleIds; // empty when every sale of the batch is without lines
    };
    // The batch of the pending sales at positions [from, from + kSalesBatchSize). Sales without lines are
    // left out: they stay pending.
    static SalesBatch salesBatch(const SqlRows& pendingSales, size_t from);

    // A real pause on a precise timer.
    static QCoro::Task<void> pauseFor(std::chrono::milliseconds duration);
};
