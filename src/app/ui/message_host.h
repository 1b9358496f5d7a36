#pragma once
// Message bars ("snack bars") at the bottom of the window: a short text on a coloured bar, gone after
// a while or, in the mode that stays, only when dismissed or replaced; optionally one action button.
// A new message replaces the one shown.

#include <QColor>
#include <QString>

#include <chrono>
#include <functional>

struct SnackBarRequest {
    QString text;
    QColor background{0x32, 0x32, 0x32};
    std::chrono::milliseconds duration{4000};
    bool untilDismissed = false;     // stays until closed, replaced or its action is tapped
    QString actionLabel;             // no button when empty
    std::function<void()> action;
};

class MessageHost {
public:
    virtual ~MessageHost() = default;
    virtual void showSnackBar(const SnackBarRequest& request) = 0;
    virtual void hideSnackBar() = 0;

    // The common case: a text on the default bar for the default time.
    void showMessage(const QString& text)
    {
        SnackBarRequest request;
        request.text = text;
        showSnackBar(request);
    }
};
