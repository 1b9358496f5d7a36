// The floor of the start-up benchmark: a bare Qt window of the till's size drawing one frame. Linked
// with Qt Widgets alone, so that it loads no more than a Qt program must; started and timed exactly as
// till_startup_child is. Writes "till-startup-frame cpu_ms=… rss_kb=…" at its first frame.

#include "till_startup_watch.h"

int main(int argc, char* argv[])
{
    till_startup::WatchingApplication application(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.move(10, 10);
    application.watchWindow(&window);
    window.show();
    if (!till_startup::runUntil([&] { return application.frameDrawn(); }, 60000)) {
        std::fprintf(stderr, "till_startup_floor: the bare window drew no frame\n");
        return 1;
    }
    return 0;
}
