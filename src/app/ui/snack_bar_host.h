#pragma once
// The MessageHost of the window: each message goes on the bar of the screen it belongs to.

#include "ui/message_host.h"

#include <functional>

class SnackBar;

class SnackBarHost final : public MessageHost {
public:
    // `currentScreen` gives the owner of a message shown without one (the screen on top).
    explicit SnackBarHost(std::function<QWidget*()> currentScreen) : currentScreen_(std::move(currentScreen)) {}

    void showSnackBar(const SnackBarRequest& request) override;
    void hideSnackBar() override;

    // The text on the current screen's bar; empty when none shows.
    QString currentText() const;
    SnackBar* currentBar() const;

private:
    std::function<QWidget*()> currentScreen_;
};
