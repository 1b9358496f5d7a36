#include "pos/catalogue/tile_pictures.h"

#include "platform/back_office_client.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "ui/safe_slot.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kCacheKilobytes = 48 * 1024;

QSize coverSize(QSize source, QSize target)
{
    return source.scaled(target, Qt::KeepAspectRatioByExpanding);
}

} // namespace

TilePictures::TilePictures(QObject* parent) : QObject(parent) { cache_.setMaxCost(kCacheKilobytes); }

QString TilePictures::keyOf(const TilePictureSource& source, QSize logicalSize, qreal ratio)
{
    const QLatin1Char kind(source.kind == TilePictureSource::Kind::LocalFile ? 'f' : 'n');
    return QString(kind) + QLatin1Char('|') + QString::number(logicalSize.width()) + QLatin1Char('x')
        + QString::number(logicalSize.height()) + QLatin1Char('@') + QString::number(ratio) + QLatin1Char('|') + source.path;
}

TilePictures::Lookup TilePictures::lookup(const TilePictureSource& source, QSize logicalSize, qreal ratio)
{
    if (source.kind == TilePictureSource::Kind::None || logicalSize.isEmpty())
        return {State::Failed, {}};
    const QString key = keyOf(source, logicalSize, ratio);
    if (const Entry* entry = cache_.object(key))
        return {entry->state, entry->image};
    if (!pending_.contains(key)) {
        pending_.insert(key);
        waiting_.push_front({key, source, (QSizeF(logicalSize) * ratio).toSize(), ratio});
        while (static_cast<int>(waiting_.size()) > kMaxWaiting) {
            // The oldest request is for a tile long scrolled past: drop it; it is asked again if seen.
            pending_.remove(waiting_.back().key);
            waiting_.pop_back();
        }
        startLater();
    }
    return {State::Loading, {}};
}

void TilePictures::startLater()
{
    // Never inside lookup(): the grid looks up while it paints a tile, and a picture decoded before its
    // load even waits would be stored and signalled in the middle of that paint, while the tile is drawn
    // as still loading. Started from the event loop, every picture reaches the grid through pictureReady.
    if (startQueued_)
        return;
    startQueued_ = true;
    ui::callSafelyLater(this, QStringLiteral("Chargement des images produits"), [this] {
        startQueued_ = false;
        startWaiting();
    });
}

void TilePictures::startWaiting()
{
    while (running_ < kMaxRunning && !waiting_.empty()) {
        Request next = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        load(std::move(next));
    }
}

QImage TilePictures::decodeToFill(const QString& path, const QByteArray& bytes, QSize physicalSize)
{
    QBuffer buffer;
    QImageReader reader;
    if (bytes.isEmpty()) {
        reader.setFileName(path);
    } else {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && !physicalSize.isEmpty())
        reader.setScaledSize(coverSize(original, physicalSize));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != physicalSize && !physicalSize.isEmpty()) {
        // Formats that ignore the scaled size come back whole: scale them here, still off the UI thread.
        image = image.scaled(coverSize(image.size(), physicalSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPoint offset((image.width() - physicalSize.width()) / 2, (image.height() - physicalSize.height()) / 2);
        image = image.copy(QRect(offset, physicalSize));
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QCoro::Task<void> TilePictures::load(Request request)
{
    QPointer<TilePictures> self(this);
    Entry entry;
    try {
        QByteArray bytes;
        if (request.source.kind == TilePictureSource::Kind::Network) {
            const QUrl url = BackOfficeClient::siteUrl(request.source.path);
            QCoro::Task<BackOfficeReply> fetching = platform::backOffice().fetch(url, fetchLimit_);
            const BackOfficeReply reply = co_await std::move(fetching);
            if (!self)
                co_return;
            if (reply.status < 200 || reply.status > 299 || reply.body.isEmpty() || reply.body.size() > kMaxDownloadBytes)
                throw AppError(QStringLiteral("réponse HTTP %1 de %2 octets").arg(reply.status).arg(reply.body.size()));
            bytes = reply.body;
        }
        const QString path = request.source.path;
        const QSize size = request.physicalSize;
        // The job is started in its own statement: GCC 12 destroys a capturing lambda written inside a
        // co_await expression twice, which released the product's path while the catalogue still held it.
        QFuture<QImage> decoding = QtConcurrent::run([path, bytes, size] { return decodeToFill(path, bytes, size); });
        QImage image = co_await decoding;
        if (!self)
            co_return;
        if (image.isNull())
            throw AppError(QStringLiteral("image illisible"));
        image.setDevicePixelRatio(request.ratio);
        entry = {State::Ready, std::move(image)};
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        console::line(QStringLiteral("🖼️ Image produit indisponible (%1) : %2").arg(request.source.path, QString::fromUtf8(error.what())));
        entry = {State::Failed, {}};
    }
    --running_;
    store(request.key, std::move(entry));
    startWaiting();
}

void TilePictures::store(const QString& key, Entry entry)
{
    pending_.remove(key);
    const int cost = std::max(1, static_cast<int>(entry.image.sizeInBytes() / 1024));
    cache_.insert(key, new Entry(std::move(entry)), cost);
    emit pictureReady(key);
}
