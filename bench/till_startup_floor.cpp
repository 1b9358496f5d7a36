// The floor of the start-up benchmark: a bare Qt window of the till's size drawing one frame. Linked
// with Qt Widgets alone, so that it loads no more than a Qt program must; started and timed exactly as
// till_startup_child is. Writes "till-startup-frame cpu_ms=… rss_kb=…" at its first frame.
//
//   till_startup_floor        the bare window
//   till_startup_floor text   the same window holding one line of text in the default font: what any
//                             window that writes pays for Qt's fonts (their database, the first face
//                             opened, the first line measured and drawn), which the bare window does not

#include "till_startup_watch.h"

#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    till_startup::WatchingApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool text = arguments.value(1) == QLatin1String("text");
    if (arguments.size() > 2 || (arguments.size() == 2 && !text)) {
        std::fprintf(stderr, "usage: till_startup_floor [text]\n");
        return 1;
    }
    QWidget window;
    window.resize(1280, 720);
    window.move(10, 10);
    if (text)
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Snack-Bar Le Baobab Doré")));
    application.watchWindow(&window);
    window.show();
    if (!till_startup::runUntil([&] { return application.frameDrawn(); }, 60000)) {
        std::fprintf(stderr, "till_startup_floor: the bare window drew no frame\n");
        return 1;
    }
    return 0;
}
