#pragma once
// Product pictures for the grid's tiles, decoded at the size they are drawn at and kept in a memory
// cache keyed by source, size and pixel ratio. Decoding runs on the thread pool (QImageReader with a
// scaled size, so a 3000-pixel photo never becomes a full-size image); network pictures are fetched
// under the site root first. A tile asks with lookup(): it gets the picture when it is ready, and
// pictureReady() tells the grid when a missing one arrives, so that only the tiles showing it redraw.
// lookup() itself never loads, stores or signals: loads start on the next turn of the event loop.
//
// Requests are served newest first and only the most recent few are kept waiting: a fast scroll
// through 100,000 products does not queue a decode for every tile it passed.

#include "pos/catalogue/product_grid_model.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>

#include <chrono>
#include <deque>

class TilePictures : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };
    struct Lookup {
        State state = State::Loading;
        QImage image; // when Ready: physical size of the tile's picture area, device pixel ratio set
    };

    static constexpr int kMaxWaiting = 48;
    static constexpr int kMaxRunning = 3;
    static constexpr qint64 kMaxDownloadBytes = 8 * 1024 * 1024;
    // A server that stops answering must not hold a loading slot for ever: no more pictures would load.
    static constexpr std::chrono::milliseconds kDefaultFetchLimit{15'000};

    explicit TilePictures(QObject* parent = nullptr);

    // The picture of `source` for an area of `logicalSize` at `ratio`; starts loading it when missing.
    Lookup lookup(const TilePictureSource& source, QSize logicalSize, qreal ratio);
    static QString keyOf(const TilePictureSource& source, QSize logicalSize, qreal ratio);
    void setFetchLimit(std::chrono::milliseconds limit) { fetchLimit_ = limit; }

    // Decodes `bytes` (or the file at `path` when bytes are empty) to fill `physicalSize`, cropped to
    // it, centred. A null image when it does not decode. Runs on any thread.
    static QImage decodeToFill(const QString& path, const QByteArray& bytes, QSize physicalSize);

    // Pictures decoded and not yet drawn, and loads started: for tests and the benchmark.
    int runningCount() const { return running_; }
    int waitingCount() const { return static_cast<int>(waiting_.size()); }

signals:
    void pictureReady(const QString& key);

private:
    struct Request {
        QString key;
        TilePictureSource source;
        QSize physicalSize;
        qreal ratio = 1;
    };
    struct Entry {
        State state = State::Failed;
        QImage image;
    };

    void startLater();
    void startWaiting();
    QCoro::Task<void> load(Request request);
    void store(const QString& key, Entry entry);

    QCache<QString, Entry> cache_;
    std::deque<Request> waiting_;
    QSet<QString> pending_; // waiting or running
    int running_ = 0;
    bool startQueued_ = false;
    std::chrono::milliseconds fetchLimit_ = kDefaultFetchLimit;
};
