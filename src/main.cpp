#include "core/AppContext.h"
#include "core/DataFolder.h"
#include "app/FormMain.h"
#include "app/Startup.h"
#include "ui/AppFont.h"
#include "ui/DeferredIcon.h"
#include "ui/QtTranslation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The client ends with its main window, which may live hidden in the
    // notification area while a dialog is the only window on screen.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(DeferredIconEngine::icon(QStringLiteral(":/pictures/tovalu.svg")));
    applyApplicationFont();
    QtTranslation::install();

    AppContext context(clientDataFolder(QCoreApplication::applicationDirPath(), userDataFolder()),
                       app.arguments().mid(1));
    Startup startup(context);
    FormMain *main = startup.run();
    if (!main)
        return 0;
    QObject::connect(main, &QObject::destroyed, &app, &QCoreApplication::quit);
    return app.exec();
}
