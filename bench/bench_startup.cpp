// Start to main window shown, side by side with a bare Qt Widgets window:
// the client may take at most 1.5 times as long. Each is timed two ways:
// - as a program: a fresh process from launch until its window is on screen
//   (the process ends there), which is what a user waits for; the bare one is
//   bare_window, linked with Qt Widgets alone;
// - in this running application: from nothing to the window on screen, which
//   isolates what the client itself builds.
#include "../tests/gui/GuiFixture.h"

#include "app/FormMain.h"
#include "app/SkinFolder.h"
#include "app/Startup.h"
#include "ui/AppFont.h"
#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QProcess>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// bench_startup <kChildArgument> <client folder>: one start of the client, then exit.
constexpr char kChildArgument[] = "--start-client";

// Handles events until the window is on screen; false if it never gets there.
bool waitUntilExposed(const QWidget &window)
{
    QElapsedTimer waited;
    waited.start();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        if (waited.hasExpired(5000))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A client folder as after the first start: config.ini without auto-login and
// every host at a closed loopback port, so the update check is refused at
// once; the skins in place.
struct PreparedFolder
{
    PreparedFolder() { SkinFolder::install(folder.context.skinFolder()); }
    QString path() const { return folder.dir.path(); }

    ClientFolder folder;
};

// The client's start as its main runs it, with stand-ins only where this
// machine would take another path: the locale (a warning would wait for a
// click) and the instance lock. The skin and the runtime check stay real.
class Client
{
public:
    explicit Client(const QString &folder)
        : m_context(folder, {})
    {
        m_context.locale = std::make_unique<FixedLocale>();
        m_context.singleInstance = std::make_unique<FixedInstance>();
    }

    ~Client()
    {
        UnloadForms(QString(), QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next start begins unskinned, as in a new process.
        qApp->setStyleSheet(QString());
    }

    // True once the main window is on screen, with no message on the way.
    bool start()
    {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/tovalu.svg")));
        applyApplicationFont();
        const FormMain *main = m_startup.run();
        return main && waitUntilExposed(*main) && MessageBox::records().isEmpty();
    }

private:
    AppContext m_context;
    Startup m_startup{m_context};
};

struct Mean
{
    double seconds() const { return count ? total / double(count) : 0; }

    double total = 0;
    benchmark::IterationCount count = 0;
};

// Times one start per iteration. start() returns what keeps its window open,
// false or null when the window did not come up; closing it is not timed.
template <typename Start>
void timeStarts(benchmark::State &state, Mean &mean, Start start)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto shown = start();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!shown) {
            state.SkipWithError("the window did not come up");
            return;
        }
        mean.total += seconds;
        ++mean.count;
    }
}

void reportRatio(benchmark::State &state, const Mean &client, const Mean &bare)
{
    if (client.count && bare.count)
        state.counters["vs_bare"] = client.seconds() / bare.seconds();
}

bool runProgram(const QString &program, const QStringList &arguments = {})
{
    QProcess child;
    child.start(program, arguments);
    return child.waitForFinished(10000) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
}

// Over all repetitions, for the client's ratio.
Mean g_bareProgram;
Mean g_bareWindow;

void BM_BareProgram(benchmark::State &state)
{
    timeStarts(state, g_bareProgram, [] { return runProgram(QStringLiteral(BARE_WINDOW_PROGRAM)); });
}

void BM_ClientProgram(benchmark::State &state)
{
    const PreparedFolder folder;
    Mean client;
    timeStarts(state, client, [&] {
        return runProgram(QCoreApplication::applicationFilePath(),
                          {QString::fromLatin1(kChildArgument), folder.path()});
    });
    reportRatio(state, client, g_bareProgram);
}

void BM_BareWindow(benchmark::State &state)
{
    timeStarts(state, g_bareWindow, [] {
        auto window = std::make_unique<QWidget>();
        window->show();
        return waitUntilExposed(*window) ? std::move(window) : nullptr;
    });
}

void BM_ClientWindow(benchmark::State &state)
{
    const PreparedFolder folder;
    Mean client;
    timeStarts(state, client, [&]() -> std::unique_ptr<Client> {
        auto started = std::make_unique<Client>(folder.path());
        return started->start() ? std::move(started) : nullptr;
    });
    reportRatio(state, client, g_bareWindow);
}

} // namespace

BENCHMARK(BM_BareProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Inherited by the programs started from here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A message box is recorded instead of waiting for a click.
    MessageBox::setScripted(true);

    if (argc == 3 && qstrcmp(argv[1], kChildArgument) == 0) {
        Client client(QString::fromLocal8Bit(argv[2]));
        // Start-up ends with the window on screen; closing down is not timed.
        std::_Exit(client.start() ? EXIT_SUCCESS : EXIT_FAILURE);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
