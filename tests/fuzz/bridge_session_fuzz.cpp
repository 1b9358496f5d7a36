// libFuzzer target: any bytes, cut into arbitrary pieces, fed to one connection's HTTP session and the
// bridge's routes, with a printer front that answers at once. Every request the session hands out is
// answered, as the bridge does; the run ends with the client's time running out. Built with
// AddressSanitizer: a crash, an out-of-bounds access or a leak fails the run.
//
// Input: the first byte chooses how the printer front behaves and how the rest is cut; the rest is
// what a client sends.

#include "platform/app_error.h"
#include "services/printer/bridge_http_session.h"
#include "services/printer/bridge_printers.h"
#include "services/printer/bridge_router.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class InstantPrinters final : public BridgePrinters {
public:
    explicit InstantPrinters(std::uint8_t behaviour) : behaviour_(behaviour) {}

    QCoro::Task<QStringList> listPrinters() override
    {
        if (behaviour_ & 1)
            throw AppError(QStringLiteral("Spouleur indisponible"));
        co_return QStringList{QStringLiteral("POS-80"), QStringLiteral("POS-58")};
    }
    std::optional<QString> savedPrinterName() override
    {
        return (behaviour_ & 2) ? std::optional(QStringLiteral("POS-58")) : std::nullopt;
    }
    int paperWidthMm() override { return (behaviour_ & 4) ? 80 : 58; }
    QCoro::Task<void> printBytesTo(QString, QByteArray bytes) override
    {
        if (behaviour_ & 8)
            throw AppError(QStringLiteral("The printer is offline."));
        printed += bytes.size();
        co_return;
    }
    qsizetype printed = 0;

private:
    std::uint8_t behaviour_;
};

QCoro::Task<void> answerInto(std::shared_ptr<const BridgeRouter> router, BridgeHttpSession::ReadyRequest request,
                             BridgeResponse* response, bool* done)
{
    *response = co_await router->handle(std::move(request.head), std::move(request.body));
    *done = true;
}

// Answers every request the session has ready; the printer front never waits, so neither does this.
void answerReady(BridgeHttpSession& session, const std::shared_ptr<const BridgeRouter>& router)
{
    while (std::optional<BridgeHttpSession::ReadyRequest> request = session.takeRequest()) {
        BridgeResponse response;
        bool done = false;
        answerInto(router, std::move(*request), &response, &done);
        if (!done)
            std::abort(); // a route waited on something that never comes
        session.answer(response);
    }
    (void)session.takeOutput();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t behaviour = data[0];
    auto router = std::make_shared<const BridgeRouter>(QStringList{QStringLiteral("https://app.brindovel.test")},
                                                       std::make_shared<InstantPrinters>(behaviour));
    BridgeHttpSession session(router);

    // Piece lengths from a small generator seeded by the first byte: the same input is always cut the
    // same way, and every cut point is reachable.
    std::uint32_t state = 0x9e3779b9u ^ behaviour;
    std::size_t offset = 1;
    while (offset < size && !session.closing()) {
        state = state * 1664525u + 1013904223u;
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + (state >> 16) % ((behaviour & 16) ? 7 : 1500));
        if (!session.receive(reinterpret_cast<const char*>(data) + offset, static_cast<qsizetype>(piece)))
            std::abort(); // a ready request was left unanswered
        offset += piece;
        answerReady(session, router);
    }
    session.timeOut();
    (void)session.takeOutput();
    return 0;
}
