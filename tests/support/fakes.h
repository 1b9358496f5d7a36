#pragma once
// Fakes of the platform services that touch the machine: the clock, the clipboard, the network state,
// the URL launcher and the raw printers.

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/plugins.h"

#include <QDateTime>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

class FakeClock final : public Clock {
public:
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void advance(qint64 milliseconds) { now_ = now_.addMSecs(milliseconds); }

private:
    QDateTime now_{QDate(2025, 3, 5), QTime(9, 7, 3, 120)};
};

class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

private:
    QString text_;
};

class FakeConnectivity final : public ConnectivityMonitor {
public:
    Connectivity current() const override { return state_; }
    void setListener(std::function<void(Connectivity)> listener) override { listener_ = std::move(listener); }
    // Changes the state and tells the listener, as the system would.
    void set(Connectivity state)
    {
        state_ = state;
        if (listener_)
            listener_(state);
    }

private:
    Connectivity state_ = Connectivity::Online;
    std::function<void(Connectivity)> listener_;
};

class FakeUrlLauncher final : public UrlLauncher {
public:
    bool open(const QString& url) override
    {
        opened.append(url);
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// Called on the till's printer thread; the test reads what it recorded once the print was awaited.
class FakeRawPrinting final : public RawPrinting {
public:
    QStringList listPrinters() override
    {
        waitAtGate();
        return printers;
    }
    std::optional<QString> printRaw(const QString& printerName, const QByteArray& bytes) override
    {
        waitAtGate();
        if (failure)
            return failure;
        // Like a spooler, it refuses a printer it does not know, with its own (English) words.
        if (!printers.contains(printerName))
            return QStringLiteral("The printer or class does not exist.");
        jobs.emplace_back(printerName, bytes);
        return std::nullopt;
    }

    // A slow printer: every call waits until the test opens the gate (or gives up after `patience`,
    // which a test then sees in gateTimedOut).
    void closeGate(std::chrono::milliseconds patience = std::chrono::seconds(5))
    {
        gated_ = true;
        patience_ = patience;
    }
    void openGate() { gate_.release(); }
    std::atomic<bool> gateTimedOut{false};

    QStringList printers{QStringLiteral("POS-80"), QStringLiteral("POS-58")};
    std::vector<std::pair<QString, QByteArray>> jobs;
    std::optional<QString> failure; // set to make every job fail with this spooler text

private:
    void waitAtGate()
    {
        if (gated_ && !gate_.tryAcquire(1, static_cast<int>(patience_.count())))
            gateTimedOut = true;
    }

    std::atomic<bool> gated_{false};
    std::chrono::milliseconds patience_{0};
    QSemaphore gate_;
};
