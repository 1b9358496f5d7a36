// brindovel: the executable the user starts. It prepares the process, opens the window, hands it to
// the application library with the entry-point arguments and the three plug-ins, and runs the event
// loop until the window is closed. Exit code 0 after the window was closed, 1 when the window or the
// application could not start (standard error says why).
//
// On Windows the top-level window is plain Win32 (windows/host_window.h) with the Qt widgets inside.

#include "application_library.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/raw_printing_choice.h"
#include "plugins/qt_connectivity_monitor.h"
#include "window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include "windows/command_line.h"
#include "windows/console_attach.h"
#include "windows/host_window.h"
#include "windows/qt_window_content.h"
#include "windows/start_failure.h"

#include <objbase.h>
#endif

namespace {

// Exit code 1, with the reason on standard error; on Windows the user also sees it in a message box.
int failure(const QString& message)
{
#ifdef _WIN32
    windows_host::reportStartFailure(
        QStringLiteral("Brindovel POS ne peut pas démarrer : un de ses fichiers manque ou est endommagé. "
                       "Réinstallez Brindovel POS, puis réessayez.\n\nDétail : %1").arg(message).toStdString(),
        message.toStdString());
#else
    std::fprintf(stderr, "brindovel: %s\n", message.toUtf8().constData());
#endif
    return 1;
}

#ifndef _WIN32
// The window, its frame included once the window manager has given it one, inside its screen's area
// for windows.
void fitToScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect available = screen->availableGeometry();
    const ScreenRect placed = placeInside({frame.x(), frame.y(), frame.width(), frame.height()},
                                          {available.x(), available.y(), available.width(), available.height()});
    const QRect outer(placed.x, placed.y, placed.width, placed.height);
    if (outer != frame)
        window.setGeometry(outer.marginsRemoved(margins));
}
#endif

} // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    windows_host::prepareConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::vector<std::string> utf8Arguments = windows_host::utf8ProcessArguments();
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindovel"));
    QApplication::setOrganizationName(QStringLiteral("Brindovel"));

#ifndef _WIN32
    // The arguments after the program name, as UTF-8 (Qt decodes the platform's command line).
    std::vector<std::string> utf8Arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        utf8Arguments.push_back(argument.toStdString());
#endif
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : utf8Arguments)
        argumentPointers.push_back(argument.c_str());

    // The plug-ins outlive the window and everything the application put in it.
    QtConnectivityMonitor connectivity;
    DesktopUrlLauncher urlLauncher;
    const std::unique_ptr<RawPrinting> rawPrinting = makeRawPrinting();

    ApplicationLibrary library;
    if (!library.load())
        return failure(library.error());

    BrindovelHost host;
    host.argumentCount = static_cast<int>(argumentPointers.size());
    host.arguments = argumentPointers.data();
    host.connectivity = &connectivity;
    host.urlLauncher = &urlLauncher;
    host.rawPrinting = rawPrinting.get();

#ifdef _WIN32
    // The till lives as long as the host window, not as long as Qt's own windows (dialogs included).
    QApplication::setQuitOnLastWindowClosed(false);
    QtWindowContent content([&host, &library](QWidget& window) {
        host.window = &window;
        return library.entry()(&host) == 0;
    });
    // Qt's event loop is the Windows message loop of this thread (it also delivers Qt's own posted
    // events and timers), and it ends on the WM_QUIT that closing the window posts.
    return windows_host::runHostWindow(content, [] { QApplication::exec(); });
#else
    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(QStringLiteral("brindovel"));
    window.resize(1280, 720);
    window.move(10, 10);
    fitToScreen(window);
    if (!window.winId())
        return failure(QStringLiteral("the window could not be created"));
    host.window = &window;
    if (library.entry()(&host) != 0)
        return 1;

    window.show();
    // Placed again once the frame is known: it was not counted before the window was shown.
    QTimer::singleShot(0, &window, [&window] { fitToScreen(window); });
    return application.exec() == 0 ? 0 : 1;
#endif
}
