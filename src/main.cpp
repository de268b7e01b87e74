#include "core/AppContext.h"
#include "core/DataFolder.h"
#include "app/FormMain.h"
#include "app/Startup.h"
#include "platform/CrashReport.h"
#include "ui/AppFont.h"
#include "ui/DeferredIcon.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The client ends with its main window, which may live hidden in the
    // notification area while a dialog is the only window on screen.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(DeferredIconEngine::icon(QStringLiteral(":/pictures/tovalu.svg")));
    applyApplicationFont();
    QtTranslation::install();

    QStringList arguments = app.arguments().mid(1);
#ifdef TOVALU_TEST_SWITCHES
    // Test builds only: "--crash-for-test" crashes the client, for the crash
    // report, as soon as it waits for the agent: in a modal window such as
    // the notice of the day, or in its main loop.
    const auto crash = [] { *static_cast<volatile int *>(nullptr) = 0; };
    const bool crashForTest = arguments.removeAll(QStringLiteral("--crash-for-test")) > 0;
    QTimer crashInModalWindow;
    QObject::connect(&crashInModalWindow, &QTimer::timeout, [crash] {
        if (QApplication::activeModalWidget())
            crash();
    });
    if (crashForTest)
        crashInModalWindow.start(100);
#endif
    AppContext context(clientDataFolder(QCoreApplication::applicationDirPath(), userDataFolder()), arguments);
    CrashReport::install(context.appFolder());
    Startup startup(context);
    FormMain *main = startup.run();
    if (!main)
        return 0;
#ifdef TOVALU_TEST_SWITCHES
    if (crashForTest)
        QTimer::singleShot(0, main, crash);
#endif
    QObject::connect(main, &QObject::destroyed, &app, &QCoreApplication::quit);
    return app.exec();
}
