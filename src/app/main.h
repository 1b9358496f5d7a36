#pragma once
// The application root and its start sequence.
//
// MyApp fills the host's window: the navigation stack (first screen: the session gate), the hosts that
// put message bars, dialogs and sheets on the screen on top, and the cart holder every screen shares.

#include <QWidget>

#include <memory>

class CartProvider;
class NavigationStack;
class SnackBarHost;
class WindowDialogHost;

class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Brindovel POS";

    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    NavigationStack& navigation() const { return *navigation_; }
    SnackBarHost& snackBars() const { return *snackBars_; }
    WindowDialogHost& dialogs() const { return *dialogs_; }

    // The shared cart holder, created on first request.
    CartProvider& cart();
    // The cart holder of the application root that `widget` is shown in.
    static CartProvider& cartOf(const QWidget* widget);

private:
    NavigationStack* navigation_;
    std::unique_ptr<SnackBarHost> snackBars_;
    std::unique_ptr<WindowDialogHost> dialogs_;
    CartProvider* cart_ = nullptr;
};

// The start sequence, run once by the entry point before MyApp is shown: SQLite is loaded at once (a
// missing library fails here, not at the first sale), then the print bridge is started, whose failure
// is ignored.
void runStartSequence();
