// The fair baseline of bench_startup: a bare Qt Widgets program, linked with
// Qt Widgets alone, that shows one label of Chinese text in the client's font
// (Noto Sans CJK SC, 9 points), so it loads the font database and a CJK face
// as the client must. It ends as soon as its window is on screen (its first
// paint done), printing its peak resident size in KiB.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    QLabel window(QStringLiteral("Tovalu智能充值系统"));
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
