#pragma once
// The two status chips of the till's title bar.
//
// ConnectivityChip: a wifi icon and "En ligne" (green), or a crossed-out wifi and "Hors ligne" (red).
// SyncIndicator (tapping it starts the full synchronisation):
//   - while a run is in progress: a small spinner and "Synchronisation..." (or "Sync..." when the
//     screen is narrower than 500 logical pixels), orange;
//   - nothing pending: a check and "À jour", green;
//   - otherwise: a sync-problem icon and "<n> non synchronisés" (or the bare count when narrow), red.

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class ProgressSpinner;

class ConnectivityChip : public QWidget {
    Q_OBJECT
public:
    explicit ConnectivityChip(QWidget* parent = nullptr);
    void render(bool isOnline);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_;
    QLabel* text_;
};

class SyncIndicator : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 500;

    explicit SyncIndicator(QWidget* parent = nullptr);
    void render(bool isSyncing, qint64 unsyncedCount, int screenWidth);
    QString text() const;
    // "syncing", "upToDate" or "pending".
    QString tone() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressSpinner* spinner_;
    QLabel* icon_;
    QLabel* text_;
};
