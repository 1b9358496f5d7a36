#pragma once
// The demo's scripted sale through the real till: sign in with the demo account, pick a cashier with
// the demo code, sell three products paid in dollars with the change in francs, print. Each step waits
// for what a person would see, taps and types with Qt's test input, and leaves a screenshot; the
// printed ticket is kept as its raw job and drawn as a PNG.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QWidget;

namespace walkthrough {

struct Options {
    QString outputFolder;   // screenshots and tickets
    QString homeFolder;     // the till's BRINDOVEL_HOME
    QString printersFolder; // the virtual printers' folder; empty when the till prints on a system printer
    QString email = QStringLiteral("demo@brindovel.test");
    QString password = QStringLiteral("demo1234");
    QString cashierName = QStringLiteral("Awa");
    QString cashierCode = QStringLiteral("1234");
    QString backOfficeRoot; // the demo back office's address, to count the sales it holds
    int productCount = 3;
};

class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

class Walkthrough {
public:
    Walkthrough(QWidget* window, Options options);

    // Runs every step; the one-line summary, or StepFailure with the reason.
    QString run();

private:
    void signIn();
    void chooseCashier();
    void fillCart();
    void payInDollars();
    QString collectTicket();
    QString checkRecordedSale();
    QString uploadSales();
    QString keepATableOrder();

    void waitFor(const std::function<bool()>& condition, int timeoutMs, const QString& what);
    template <typename T>
    T* waitForVisible(const QString& objectName, int timeoutMs, const QString& what);
    void screenshot(const QString& name);

    QWidget* window_;
    Options options_;
    int step_ = 0;
    QStringList printedJobs_;
};

} // namespace walkthrough
