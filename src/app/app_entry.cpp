// The exported entry point of the application library.

#include "app_entry.h"

#include "main.h"
#include "desktop_platform.h"
#include "platform/library_export.h"
#include "ui/theme.h"

#include <QApplication>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// Prints the reason on standard error and returns 1, as the entry point's contract promises.
int fail(const char* what)
{
    std::fprintf(stderr, "brindovel: the application could not start: %s\n", what);
    return 1;
}

} // namespace

// The ABI check comes first, before any other field of the host is read. Widgets need a
// QApplication, not just a core application. The platform is installed before the theme and the
// start sequence run. MyApp then fills the host's window through a layout without margins. Any
// std::exception is turned into a return of 1.
extern "C" BRINDOVEL_APP_EXPORT int brindovel_app_main(const BrindovelHost* host)
{
    if (!host || host->abiVersion != kBrindovelHostAbi)
        return fail("the host speaks another version of the entry point");
    if (!host->window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail("no window to draw in");
    try {
        QStringList arguments;
        for (int i = 0; i < host->argumentCount; ++i)
            arguments.append(QString::fromUtf8(host->arguments[i]));

        installDesktopPlatform(arguments, {host->connectivity, host->urlLauncher, host->rawPrinting});
        theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        runStartSequence();

        auto* layout = new QVBoxLayout(host->window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MyApp(host->window));
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
