// The floor of the Windows start-up benchmark: a bare Qt window of the till's size, built against the
// same Windows libraries as the till and started from the same folder, so that the two differ only by
// what the till does itself. It shows its window with a line of text (so that its first frame can be
// told from an empty window) and stays until it is closed.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Brindovel POS"));
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(QStringLiteral("bare-window"));
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    return QApplication::exec();
}
