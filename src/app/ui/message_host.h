#pragma once
// Message bars ("snack bars") at the bottom of a screen: a short text on a coloured bar, gone after a
// while or, in the mode that stays, only when dismissed (close button or a swipe), replaced, or its
// action tapped; optionally one action button. A bar belongs to the screen on top when it is shown (or
// to the screen given as its owner): it never shows over another screen, closes with its screen, and
// its action never runs once that screen is gone. A new message replaces the one its screen shows.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

struct SnackBarRequest {
    QString text;
    QColor background{0x32, 0x32, 0x32};
    std::chrono::milliseconds duration{4000};
    bool untilDismissed = false;     // stays until closed, swiped away, replaced or its action is tapped
    QString actionLabel;             // no button when empty
    // Runs after the bar closed. An error it raises is caught, logged and shown on a bar.
    std::function<void()> action;
    // The screen the bar belongs to; when given and gone by the time the message comes, the message is
    // dropped. Without it, the screen on top.
    std::optional<QPointer<QWidget>> owner;
};

class MessageHost {
public:
    virtual ~MessageHost() = default;
    virtual void showSnackBar(const SnackBarRequest& request) = 0;
    // Closes the bar of the screen on top.
    virtual void hideSnackBar() = 0;

    // The common case: a text on the default bar for the default time.
    void showMessage(const QString& text)
    {
        SnackBarRequest request;
        request.text = text;
        showSnackBar(request);
    }
};
