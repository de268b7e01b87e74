// The baseline of bench_startup: a bare Qt Widgets program, linked with Qt
// Widgets alone. It ends as soon as its window is on screen, as the client's
// start is timed up to the same moment.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    std::_Exit(EXIT_SUCCESS);
}
