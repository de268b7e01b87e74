// The baseline of bench_startup: a bare Qt Widgets program, linked with Qt
// Widgets alone, showing an empty window, which draws no text. It ends as soon
// as its window is on screen, as the client's start is timed up to the same
// moment, printing its peak resident size in KiB.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
