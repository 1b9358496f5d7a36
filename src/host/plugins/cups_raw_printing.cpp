/*
 * Talks to the CUPS scheduler through the lazily loaded CupsLibrary, opening a connection of its
 * own for each call. connectToScheduler allows 3 seconds to connect and sets a 10-second exchange
 * limit whose callback gives up at once. listPrinters sends one CUPS-Get-Printers request and
 * gathers every printer-name in the answer. printRaw creates a job, sends the bytes as one raw
 * document and, when a step fails, cancels the job on a second connection; the deleter, httpClose,
 * closes connections when they go out of scope.
 */
#include "plugins/cups_raw_printing.h"

#include "plugins/cups_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr double kExchangeTimeoutSeconds = 10.0;
constexpr const char* kJobTitle = "Ticket Brindovel POS";

using Connection = std::unique_ptr<http_t, void (*)(http_t*)>;

// Deleter of an empty Connection, so that a null connection and a real one share one type.
void closeNothing(http_t*) {}

// Giving up is the answer to every time-out: the caller sees the error instead of a frozen window.
int stopWaiting(http_t*, void*) { return 0; }

Connection connectToScheduler(const CupsLibrary& cups, QString* error)
{
    // The server, port and encryption come from the CUPS client settings; the 1 asks for a
    // blocking connection.
    http_t* http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                                     kConnectTimeoutMs, nullptr);
    if (!http) {
        *error = QStringLiteral("Service d'impression injoignable (%1) : %2")
                     .arg(QString::fromUtf8(cups.cupsServer()), QString::fromLocal8Bit(std::strerror(errno)));
        return {nullptr, closeNothing};
    }
    cups.httpSetTimeout(http, kExchangeTimeoutSeconds, stopWaiting, nullptr);
    return {http, cups.httpClose};
}

QString lastCupsError(const CupsLibrary& cups) { return QString::fromUtf8(cups.cupsLastErrorString()); }

// Any status below the first redirection code, the successful ones included, counts as the
// document being accepted.
bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

} // namespace

QStringList CupsRawPrinting::listPrinters()
{
    QString error;
    const CupsLibrary* cups = CupsLibrary::get(&error);
    // Without the library no connection is tried; the empty Connection sends both failures down
    // one path.
    const Connection http = cups ? connectToScheduler(*cups, &error) : Connection{nullptr, closeNothing};
    if (!http) {
        std::fprintf(stderr, "brindovel: no printer list: %s\n", error.toUtf8().constData());
        return {};
    }

    ipp_t* request = cups->ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const requested[] = {"printer-name"};
    // Asking for the name alone keeps the answer small: one printer-name attribute per queue.
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, requested);
    // ippDelete frees the response on every return; cupsDoRequest frees the request itself.
    const std::unique_ptr<ipp_t, void (*)(ipp_t*)> response(cups->cupsDoRequest(http.get(), request, "/"),
                                                             cups->ippDelete);

    QStringList names;
    if (!response) {
        std::fprintf(stderr, "brindovel: no printer list: %s\n", cups->cupsLastErrorString());
        return names;
    }
    // ippFindNextAttribute continues from the previous match, so each queue's name is appended
    // once, in the scheduler's order.
    for (ipp_attribute_t* attribute = cups->ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); attribute;
         attribute = cups->ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME))
        names.append(QString::fromUtf8(cups->ippGetString(attribute, 0, nullptr)));
    return names;
}

std::optional<QString> CupsRawPrinting::printRaw(const QString& printerName, const QByteArray& bytes)
{
    QString error;
    const CupsLibrary* cups = CupsLibrary::get(&error);
    if (!cups)
        return error;
    const Connection http = connectToScheduler(*cups, &error);
    if (!http)
        return error;

    const QByteArray queue = printerName.toUtf8();
    // A job id of 0 or less means the scheduler refused the job, and there is nothing to cancel.
    const int jobId = cups->cupsCreateJob(http.get(), queue.constData(), kJobTitle, 0, nullptr);
    if (jobId <= 0)
        return lastCupsError(*cups);

    // The three steps are chained with &&, so a failed step skips the rest: start (expects 100
    // Continue), write every byte in one call, then finish (must return a success status).
    bool sent = cups->cupsStartDocument(http.get(), queue.constData(), jobId, kJobTitle, CUPS_FORMAT_RAW, 1)
                == HTTP_STATUS_CONTINUE;
    sent = sent && cups->cupsWriteRequestData(http.get(), bytes.constData(), static_cast<size_t>(bytes.size()))
                       == HTTP_STATUS_CONTINUE;
    sent = sent && succeeded(cups->cupsFinishDocument(http.get(), queue.constData()));
    if (sent)
        return std::nullopt;

    // The message is taken before the cancelling connection can replace the last CUPS error.
    error = lastCupsError(*cups);
    // The job's own connection may be broken half-way through a request: cancel on a fresh one.
    QString ignored;
    // A failed reconnection is ignored, and the first error is the one reported.
    if (const Connection cancelling = connectToScheduler(*cups, &ignored))
        cups->cupsCancelJob2(cancelling.get(), queue.constData(), jobId, 0);
    return error;
}
