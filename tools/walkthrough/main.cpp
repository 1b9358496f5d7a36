// till-walkthrough: the demo's scripted sale through the real till.
//
//   till-walkthrough --out=FOLDER [--size=WIDTHxHEIGHT] [till arguments...]
//
// The window is 1280 × 720 unless --size says otherwise (to look at the till as a smaller screen
// shows it).
//
// It prepares the process and the window as brindovel does, loads the application library from data/,
// then drives the till's widgets step by step (see walkthrough.h). It reads BRINDOVEL_HOME (the till's
// files) and BRINDOVEL_VIRTUAL_PRINTERS (where tickets land; without it the ticket goes to the system
// printer that the till's preferences name, and whoever set that printer up collects it). Exit 0 with a
// one-line summary on standard error, or 1 with the reason of the step that failed.

#include "application_library.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/qt_connectivity_monitor.h"
#include "plugins/raw_printing_choice.h"
#include "walkthrough.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int report(int code, const QString& line)
{
    std::fprintf(stderr, "walkthrough: %s\n", line.toUtf8().constData());
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindovel"));
    QApplication::setOrganizationName(QStringLiteral("Brindovel"));

    walkthrough::Options options;
    std::vector<std::string> tillArguments;
    QSize windowSize(1280, 720);
    for (const QString& argument : QApplication::arguments().mid(1)) {
        if (argument.startsWith(QStringLiteral("--out="))) {
            options.outputFolder = argument.mid(6);
            continue;
        }
        if (argument.startsWith(QStringLiteral("--size="))) {
            const QStringList sides = argument.mid(7).split(QLatin1Char('x'));
            if (sides.size() != 2 || sides[0].toInt() < 320 || sides[1].toInt() < 320)
                return report(2, QStringLiteral("taille de fenêtre illisible : %1").arg(argument));
            windowSize = QSize(sides[0].toInt(), sides[1].toInt());
            continue;
        }
        tillArguments.push_back(argument.toStdString());
        if (argument.startsWith(QStringLiteral("--site-root=")))
            options.backOfficeRoot = argument.mid(12);
    }
    options.homeFolder = qEnvironmentVariable("BRINDOVEL_HOME");
    options.printersFolder = qEnvironmentVariable("BRINDOVEL_VIRTUAL_PRINTERS");
    if (options.outputFolder.isEmpty() || options.homeFolder.isEmpty())
        return report(2, QStringLiteral("usage: BRINDOVEL_HOME=… [BRINDOVEL_VIRTUAL_PRINTERS=…] till-walkthrough --out=FOLDER"));
    if (!QDir().mkpath(options.outputFolder))
        return report(1, QStringLiteral("dossier de sortie impossible à créer : %1").arg(options.outputFolder));
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : tillArguments)
        argumentPointers.push_back(argument.c_str());

    QtConnectivityMonitor connectivity;
    DesktopUrlLauncher urlLauncher;
    const std::unique_ptr<RawPrinting> rawPrinting = makeRawPrinting();

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(QStringLiteral("brindovel"));
    window.resize(windowSize);
    window.move(10, 10);

    ApplicationLibrary library;
    if (!library.load())
        return report(1, library.error());
    BrindovelHost host;
    host.window = &window;
    host.argumentCount = static_cast<int>(argumentPointers.size());
    host.arguments = argumentPointers.data();
    host.connectivity = &connectivity;
    host.urlLauncher = &urlLauncher;
    host.rawPrinting = rawPrinting.get();
    if (library.entry()(&host) != 0)
        return report(1, QStringLiteral("la bibliothèque de la caisse n'a pas démarré"));
    window.show();
    window.activateWindow();

    int exitCode = 1;
    QTimer::singleShot(0, &window, [&] {
        try {
            walkthrough::Walkthrough script(&window, options);
            const QString summary = script.run();
            exitCode = report(0, summary);
        } catch (const std::exception& failure) {
            exitCode = report(1, QStringLiteral("échec : ") + QString::fromUtf8(failure.what()));
        }
        QApplication::exit(exitCode);
    });
    application.exec();
    return exitCode;
}
