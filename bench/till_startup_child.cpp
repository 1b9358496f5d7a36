// The process till_startup_bench starts and times. It sits beside the till's executable and goes
// through the same steps as the till's host on Linux: the QApplication, the host's plug-ins, the
// 1280 × 720 window, the application library loaded from data/ and its entry point called, the window
// shown, the event loop. Two differences only: the connectivity plug-in says "offline" (no download is
// tried, whatever the machine's network), and the QApplication watches the events it delivers, to tell
// the moment the first frame with product tiles has been drawn. Nothing in the till knows it is timed.
//
//   till_startup_child till              the till (BRINDOVEL_HOME names the signed-in merchant's
//                                        folder), first frame drawn with the grid's tiles in it
//   till_startup_child till --scroll=N   then waits until the grid holds the merchant's N products
//                                        (the first frame may show only the first rows of a large
//                                        catalogue, the rest being read meanwhile), scrolls the whole
//                                        grid once, top to bottom, a page per frame, lets the pictures
//                                        settle and reports the memory
//
// Once the application library is loaded it writes "till-startup-library ms=<time dlopen took, its
// libraries and relocations included>"; at the first frame, "till-startup-frame cpu_ms=<user + system
// time of the process> rss_kb=<resident memory>" on standard output; after the scroll, "till-startup-memory rss_kb=…
// hwm_kb=… pages=…". Exit code 0 when it reported, 1 when the till could not start or never drew its
// grid. With TILL_STARTUP_GRAB naming a PNG file, the window as drawn at that first frame is saved
// there, to look at. The floor it is compared with is till_startup_floor.

#include "application_library.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/raw_printing_choice.h"

#include "till_startup_watch.h"

#include <QScrollBar>

#include <algorithm>
#include <memory>

using namespace till_startup;

namespace {

class OfflineConnectivity final : public ConnectivityMonitor {
public:
    Connectivity current() const override { return Connectivity::None; }
    void setListener(std::function<void(Connectivity)>) override {}
};

QAbstractItemView* findGrid()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == kGridName) {
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                return view;
        }
    }
    return nullptr;
}

// One page per drawn frame, from the top to the bottom of the grid, then a quiet second and a half
// for the pictures still decoding to arrive and be drawn.
int scrollWholeGrid(WatchingApplication& application)
{
    QAbstractItemView* grid = findGrid();
    if (!grid)
        return -1;
    QScrollBar* bar = grid->verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value = std::min(value + bar->pageStep(), bar->maximum())) {
        const int framesBefore = application.framesWithTiles();
        bar->setValue(value);
        ++pages;
        if (!runUntil([&] { return application.framesWithTiles() > framesBefore; }, 2000) && value != 0)
            return -1;
        if (value >= bar->maximum())
            break;
    }
    QElapsedTimer quiet;
    quiet.start();
    int frames = application.framesWithTiles();
    runUntil([&] {
        if (application.framesWithTiles() != frames) {
            frames = application.framesWithTiles();
            quiet.restart();
        }
        return quiet.elapsed() > 1500;
    }, 20000);
    return pages;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "till_startup_child: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    WatchingApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString mode = arguments.value(1);
    const QString scrollArgument = arguments.value(2);
    const bool scroll = scrollArgument.startsWith(QLatin1String("--scroll="));
    const int wholeRows = scroll ? scrollArgument.mid(9).toInt() : 0;

    if (mode != QLatin1String("till") || (scroll && wholeRows <= 0) || (!scroll && arguments.size() > 2))
        return fail(QStringLiteral("usage: till_startup_child till [--scroll=PRODUCTS]"));

    // The host's own steps, in its order.
    QApplication::setApplicationName(QStringLiteral("brindovel"));
    QApplication::setOrganizationName(QStringLiteral("Brindovel"));
    OfflineConnectivity connectivity;
    DesktopUrlLauncher urlLauncher;
    const std::unique_ptr<RawPrinting> rawPrinting = makeRawPrinting();

    ApplicationLibrary library;
    QElapsedTimer loading;
    loading.start();
    if (!library.load())
        return fail(library.error());
    std::printf("till-startup-library ms=%.2f\n", static_cast<double>(loading.nsecsElapsed()) / 1e6);

    BrindovelHost host;
    host.connectivity = &connectivity;
    host.urlLauncher = &urlLauncher;
    host.rawPrinting = rawPrinting.get();

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(QStringLiteral("brindovel"));
    window.resize(1280, 720);
    window.move(10, 10);
    if (!window.winId())
        return fail(QStringLiteral("the window could not be created"));
    host.window = &window;
    application.watchWindow(&window);
    application.watchGridTiles();
    if (library.entry()(&host) != 0)
        return 1;
    window.show();

    if (!runUntil([&] { return application.frameDrawn(); }, 120000))
        return fail(QStringLiteral("the till drew no product tile within two minutes"));
    if (!scroll)
        return 0;

    QAbstractItemView* grid = findGrid();
    if (!grid || !runUntil([&] { return grid->model()->rowCount() >= wholeRows; }, 120000))
        return fail(QStringLiteral("the grid never held the %1 products").arg(wholeRows));
    const int pages = scrollWholeGrid(application);
    if (pages < 0)
        return fail(QStringLiteral("the grid could not be scrolled"));
    std::printf("till-startup-memory rss_kb=%lld hwm_kb=%lld pages=%d\n", statusKilobytes("VmRSS"),
                statusKilobytes("VmHWM"), pages);
    std::fflush(stdout);
    return 0;
}
