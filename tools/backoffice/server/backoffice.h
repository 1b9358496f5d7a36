#pragma once
// The back office as a whole: its data, the HTTP front on loopback, the faults in force and the journal
// of requests. Requests under "/__admin/" drive it; every other request is journalled, may meet a fault,
// and is answered by the API ("/api/...") or the site's pictures ("/uploads/...").

#include "http/loopback_http_server.h"
#include "server/backoffice_services.h"

#include <QList>

class Backoffice {
public:
    // Opens the data in `dataFolder`, seeding it when it is new; `startFaults` are in force from the start.
    Backoffice(const QString& dataFolder, SeedOptions seed, QList<FaultRule> startFaults, bool quiet);

    // The port listened on, or 0 when the port could not be had.
    quint16 listen(quint16 port);
    BackofficeServices& services() { return services_; }
    const SeedOptions& seedOptions() const { return seed_; }

    // Back to a fresh start: the data seeded anew (every token gone), the command-line faults only, and
    // an empty journal.
    void reset();

private:
    HttpResponse handle(const HttpRequest& request);
    HttpResponse route(const HttpRequest& request);
    void restoreStartFaults();

    BackofficeServices services_;
    SeedOptions seed_;
    QList<FaultRule> startFaults_;
    bool quiet_;
    LoopbackHttpServer server_;
};
