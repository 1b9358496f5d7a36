// brindovel: the executable the user starts. It opens the window, hands it to the application library
// with the entry-point arguments and the three plug-ins, and runs the event loop until the window is
// closed.

#include "application_library.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/raw_printing_choice.h"
#include "plugins/qt_connectivity_monitor.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int failure(const QString& message)
{
    std::fprintf(stderr, "brindovel: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindovel"));
    QApplication::setOrganizationName(QStringLiteral("Brindovel"));

    // The arguments after the program name, as UTF-8 (Qt decodes the platform's command line).
    std::vector<std::string> utf8Arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        utf8Arguments.push_back(argument.toStdString());
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : utf8Arguments)
        argumentPointers.push_back(argument.c_str());

    // The plug-ins outlive the window and everything the application put in it.
    QtConnectivityMonitor connectivity;
    DesktopUrlLauncher urlLauncher;
    const std::unique_ptr<RawPrinting> rawPrinting = makeRawPrinting();

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(QStringLiteral("brindovel"));
    window.resize(1280, 720);
    window.move(10, 10);
    if (!window.winId())
        return failure(QStringLiteral("the window could not be created"));

    ApplicationLibrary library;
    if (!library.load())
        return failure(library.error());

    BrindovelHost host;
    host.window = &window;
    host.argumentCount = static_cast<int>(argumentPointers.size());
    host.arguments = argumentPointers.data();
    host.connectivity = &connectivity;
    host.urlLauncher = &urlLauncher;
    host.rawPrinting = rawPrinting.get();
    if (library.entry()(&host) != 0)
        return 1;

    window.show();
    return application.exec() == 0 ? 0 : 1;
}
