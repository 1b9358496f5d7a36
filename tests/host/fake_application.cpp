// Stand-ins for the application library, to follow the executable's exit codes: built as data/libapp.so
// of a test installation in four variants (FAKE_APPLICATION_*): one that starts and closes the window at
// once, one that tells where its window opened and closes it, one whose entry point reports a failure,
// one without the entry point.

#include "app_entry.h"
#include "platform/library_export.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>

#if defined(FAKE_APPLICATION_CLOSES_WINDOW)
extern "C" BRINDOVEL_APP_EXPORT int brindovel_app_main(const BrindovelHost* host)
{
    // The window closes as soon as the event loop runs, as when the user closes it.
    QTimer::singleShot(0, host->window, &QWidget::close);
    return 0;
}
#elif defined(FAKE_APPLICATION_REPORTS_WINDOW)
#include <QScreen>

extern "C" BRINDOVEL_APP_EXPORT int brindovel_app_main(const BrindovelHost* host)
{
    // Once the event loop runs and the host has placed its window: where it is, where it may be.
    QWidget* window = host->window;
    QTimer::singleShot(0, window, [window] {
        QTimer::singleShot(0, window, [window] {
            const QRect frame = window->frameGeometry();
            const QRect available = window->screen()->availableGeometry();
            std::printf("window %d %d %d %d available %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                        frame.height(), available.x(), available.y(), available.width(), available.height());
            std::fflush(stdout);
            window->close();
        });
    });
    return 0;
}
#elif defined(FAKE_APPLICATION_FAILS)
extern "C" BRINDOVEL_APP_EXPORT int brindovel_app_main(const BrindovelHost*)
{
    std::fprintf(stderr, "fake application: cannot start\n");
    return 1;
}
#else
extern "C" BRINDOVEL_APP_EXPORT int not_the_entry_point() { return 0; }
#endif
