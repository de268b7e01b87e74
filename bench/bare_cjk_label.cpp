// The fair baseline of bench_startup: a bare Qt Widgets program, linked with
// Qt Widgets alone, that shows one label of Chinese text in the client's font
// (Noto Sans CJK SC, 9 points), so it loads the font database and a CJK face
// as the client must.
#include "ShowAndReportPeak.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    QLabel window(QStringLiteral("Tovalu智能充值系统"));
    showAndReportPeak(window);
}
