// Stand-ins for the application library, to follow the executable's exit codes: built as data/libapp.so
// of a test installation in three variants (FAKE_APPLICATION_*): one that starts and closes the window at
// once, one whose entry point reports a failure, one without the entry point.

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
#elif defined(FAKE_APPLICATION_FAILS)
extern "C" BRINDOVEL_APP_EXPORT int brindovel_app_main(const BrindovelHost*)
{
    std::fprintf(stderr, "fake application: cannot start\n");
    return 1;
}
#else
extern "C" BRINDOVEL_APP_EXPORT int not_the_entry_point() { return 0; }
#endif
