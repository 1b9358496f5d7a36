#include "pos/till_receipt.h"

#include "platform/app_error.h"
#include "services/printer_service.h"
#include "services/printer_utils.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <variant>

namespace {

using Prepared = std::variant<QByteArray, QString>; // the raster, or the reason it could not be made

// Runs `make` on the thread pool and waits for it without blocking the window. The work is handed
// over as a named value, never as a temporary of the co_await expression: this compiler destroys such
// temporaries twice.
QCoro::Task<QByteArray> offThread(std::function<QByteArray()> make)
{
    QFuture<Prepared> future = QtConcurrent::run([make]() -> Prepared {
        try {
            return make();
        } catch (const AppError& error) {
            return error.message();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    });
    const Prepared prepared = co_await future;
    if (const auto* failure = std::get_if<QString>(&prepared))
        throw AppError(*failure);
    co_return std::get<QByteArray>(prepared);
}

} // namespace

QCoro::Task<void> TillReceipt::print(std::shared_ptr<TillReceipt> receipt)
{
    const int logoWidth = PrinterService::getLogoWidthPx();
    const int qrWidth = PrinterService::getQrWidthPx();
    if (!receipt->logoPath.isEmpty() && !receipt->inputs.logo) {
        const QString path = receipt->logoPath;
        std::function<QByteArray()> makeLogo = [path, logoWidth] { return generateLogoBytes(path, logoWidth); };
        QCoro::Task<QByteArray> logo = offThread(std::move(makeLogo));
        receipt->inputs.logo = co_await std::move(logo);
    }
    const QString link = generateWhatsAppLink(receipt->inputs.phone);
    std::function<QByteArray()> makeQr = [link, qrWidth] { return generateQrCodeBytes(link, qrWidth); };
    QCoro::Task<QByteArray> qrTask = offThread(std::move(makeQr));
    const QByteArray qr = co_await std::move(qrTask);
    PrinterService::printReceipt(receipt->inputs, qr);
}
