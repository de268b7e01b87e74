// The baseline of bench_startup: a bare Qt Widgets program, linked with Qt
// Widgets alone, showing an empty window, which draws no text.
#include "ShowAndReportPeak.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    showAndReportPeak(window);
}
