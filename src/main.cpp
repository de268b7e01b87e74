#include "app/Settings.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Settings settings(Settings::defaultPath());
    settings.loadFlags();
    QLabel window(QStringLiteral("Tovalu智能充值系统"));
    window.setWindowTitle(QStringLiteral("Tovalu智能充值系统"));
    window.resize(320, 480);
    window.show();
    return app.exec();
}
