/*
 * Builds the back office around one set of services and sends every HTTP request through handle().
 * Admin paths go straight to the admin handler. Every other request is journalled, may take one
 * matching fault, and is then answered by route() or by the fault, which can replace the real
 * answer or spoil it. Construction seeds a new database or reapplies the seed options to an
 * existing one, and reset() wipes and reseeds.
 */
#include "server/backoffice.h"

#include "admin/admin_routes.h"
#include "admin/fault_answers.h"
#include "api/api_answers.h"
#include "api/api_routes.h"

#include "platform/console.h"

Backoffice::Backoffice(const QString& dataFolder, SeedOptions seed, QList<FaultRule> startFaults, bool quiet)
    : services_(dataFolder),
      seed_(std::move(seed)),
      startFaults_(std::move(startFaults)),
      quiet_(quiet),
      server_([this](const HttpRequest& request) { return handle(request); })
{
    services_.clock.notBefore(services_.catalogue.latestChange());
    inTransaction(services_.database.sql(), [&] {
        if (services_.database.isEmpty())
            demo_seed::seed(services_.accounts, services_.catalogue, seed_);
        else
            demo_seed::applyOptions(services_.accounts, services_.catalogue, seed_);
    });
    restoreStartFaults();
}

quint16 Backoffice::listen(quint16 port) { return server_.listenOnLoopback(port); }

void Backoffice::reset()
{
    services_.database.wipe();
    inTransaction(services_.database.sql(),
                  [&] { demo_seed::seed(services_.accounts, services_.catalogue, seed_); });
    services_.files.forget();
    services_.journal.clear();
    // Faults are restored after the wipe and reseed, so a reset leaves exactly the command-line
    // faults in force.
    restoreStartFaults();
}

void Backoffice::restoreStartFaults()
{
    services_.faults.clear();
    for (const FaultRule& rule : startFaults_)
        services_.faults.add(rule);
}

HttpResponse Backoffice::handle(const HttpRequest& request)
{
    if (request.path == QLatin1String("/__admin") || request.path.startsWith(QLatin1String("/__admin/"))) {
        try {
            return handleAdminRequest(*this, request);
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ %1 %2 failed: %3")
                              .arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(error.what())));
            return HttpResponse::json({{"status", "error"}, {"message", error.what()}}, 500);
        }
    }

    services_.journal.record(request, services_.clock.stamp());
    // Admin requests return before this point, so they are never journalled and never take a
    // fault.
    const std::optional<FaultRule> fault = services_.faults.take(request.path);
    // A failing back office usually fails before doing anything; "after_processing" makes it fail after.
    const bool failsUnprocessed = fault && fault->replacesAnswer() && !fault->afterProcessing;
    HttpResponse answer = failsUnprocessed ? faultAnswer(*fault) : route(request);
    // A fault that does not replace the answer, or one marked after_processing, lets route() run
    // first and then alters its answer; slow, for instance, keeps the real answer but makes it
    // late.
    if (fault && !failsUnprocessed)
        answer = spoiledAnswer(*fault, std::move(answer));
    // A dropped connection is logged as "dropped" because no status reaches the client.
    if (!quiet_) {
        const QString faultNote = fault ? QStringLiteral("  [fault %1]").arg(FaultPlan::kindName(fault->kind)) : QString();
        console::line(QStringLiteral("%1 %2 → %3%4")
                          .arg(QString::fromLatin1(request.method), request.path,
                               answer.dropConnection ? QStringLiteral("dropped") : QString::number(answer.status),
                               faultNote));
    }
    return answer;
}

HttpResponse Backoffice::route(const HttpRequest& request)
{
    try {
        if (request.path.startsWith(QLatin1String("/api/")))
            return handleApiRequest(services_, request);
        if (request.method == "GET") {
            if (std::optional<QByteArray> png = services_.files.png(request.path.mid(1)))
                return HttpResponse::bytes(*png, "image/png");
        }
        return HttpResponse::bytes("Not found\n", "text/plain; charset=utf-8", 404);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ %1 %2 failed: %3")
                          .arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(error.what())));
        // An exception from API handling is logged and becomes a 500 refusal, so it does not
        // propagate out of this request.
        return refusal(QStringLiteral("Erreur interne du serveur."), 500);
    }
}
