// Start to main window shown, side by side with two bare Qt Widgets programs
// linked with Qt Widgets alone: an empty window, and one label of Chinese text
// in the client's font. The client may take at most 1.2 times as long as the
// label and use at most 1.3 times its peak memory. Each start is timed two ways:
// - as a program: a fresh process from launch until its window is on screen
//   (the process ends there, printing its peak resident size), which is what
//   a user waits for;
// - in this running application: from nothing to the window on screen, which
//   isolates what the client itself builds.
#include "../tests/gui/GuiFixture.h"

#include "app/FormMain.h"
#include "app/SkinFolder.h"
#include "app/Startup.h"
#include "core/Settings.h"
#include "net/Http.h"
#include "ui/AppFont.h"
#include "ui/DeferredIcon.h"
#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// bench_startup <kChildArgument> <client folder>: one start of the client, then exit.
constexpr char kChildArgument[] = "--start-client";
// bench_startup <kPrepareArgument> <host>: prints the path of a client folder
// that logs in by itself to the service at host, and keeps it.
constexpr char kPrepareArgument[] = "--prepare-logging-in";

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

    // Every host at the service, and the demo account logging in as the
    // window loads, as an agent's client starts every morning. The service
    // is told to have no notice of today, whose window would wait for a click.
    void logInAutomatically(const QString &host)
    {
        folder.setHosts(host);
        folder.set(IniKey::LoginName, QStringLiteral("demo"));
        folder.set(IniKey::PassWord, DemoPasswordHash);
        folder.set(IniKey::SavePass, QStringLiteral("1"));
        folder.set(IniKey::AutoLogin, QStringLiteral("1"));
        folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
        HttpPost(host, QStringLiteral("/_admin/notices?today=0"), QString(), QString());
    }

    ClientFolder folder;
};

// tovalu-service on a free loopback port for one benchmark.
class Service
{
public:
    Service()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tovalu-service"),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1));
        }
    }
    ~Service()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    QString host;

private:
    QProcess m_process;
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

    // True once the main window is on screen, with no message on the way,
    // and logged in when the folder logs in by itself.
    bool start()
    {
        QApplication::setWindowIcon(DeferredIconEngine::icon(QStringLiteral(":/pictures/tovalu.svg")));
        applyApplicationFont();
        const FormMain *main = m_startup.run();
        const bool loggedInIfAsked = m_context.settings.ReadIni(QLatin1String(IniKey::AutoLogin)) != QLatin1String("1")
            || !m_context.session.SessionUserId.isEmpty();
        return main && waitUntilExposed(*main) && MessageBox::records().isEmpty() && loggedInIfAsked;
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
    // The largest peak resident size of a program's starts, in MiB.
    double peakMiB = 0;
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

void reportRatio(benchmark::State &state, const char *name, const Mean &client, const Mean &bare)
{
    if (client.count && bare.count)
        state.counters[name] = client.seconds() / bare.seconds();
}

void reportPeak(benchmark::State &state, const Mean &program)
{
    if (program.peakMiB > 0)
        state.counters["peak_MiB"] = program.peakMiB;
}

// Runs a program to its end; true when it succeeded. Its output, the peak
// resident size in KiB, is kept in peakMiB.
bool runProgram(Mean &mean, const QString &program, const QStringList &arguments = {})
{
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForFinished(10000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    mean.peakMiB = std::max(mean.peakMiB, child.readAllStandardOutput().trimmed().toDouble() / 1024);
    return true;
}

// Over all repetitions, for the client's ratios.
Mean g_bareProgram;
Mean g_labelProgram;
Mean g_bareWindow;

void BM_BareProgram(benchmark::State &state)
{
    timeStarts(state, g_bareProgram, [] { return runProgram(g_bareProgram, QStringLiteral(BARE_WINDOW_PROGRAM)); });
    reportPeak(state, g_bareProgram);
}

void BM_BareLabelProgram(benchmark::State &state)
{
    timeStarts(state, g_labelProgram,
               [] { return runProgram(g_labelProgram, QStringLiteral(BARE_CJK_LABEL_PROGRAM)); });
    reportPeak(state, g_labelProgram);
}

void BM_ClientProgram(benchmark::State &state)
{
    const PreparedFolder folder;
    Mean client;
    timeStarts(state, client, [&] {
        return runProgram(client, QCoreApplication::applicationFilePath(),
                          {QString::fromLatin1(kChildArgument), folder.path()});
    });
    reportRatio(state, "vs_bare", client, g_bareProgram);
    reportRatio(state, "vs_label", client, g_labelProgram);
    reportPeak(state, client);
    if (client.peakMiB > 0 && g_labelProgram.peakMiB > 0)
        state.counters["peak_vs_label"] = client.peakMiB / g_labelProgram.peakMiB;
}

// The start as most agents have it: logging in by itself against the
// service, until the main window is on screen and logged in.
void BM_ClientProgramLoggingIn(benchmark::State &state)
{
    const Service service;
    if (service.host.isEmpty()) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    PreparedFolder folder;
    folder.logInAutomatically(service.host);
    Mean client;
    timeStarts(state, client, [&] {
        return runProgram(client, QCoreApplication::applicationFilePath(),
                          {QString::fromLatin1(kChildArgument), folder.path()});
    });
    reportRatio(state, "vs_label", client, g_labelProgram);
    reportPeak(state, client);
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
    reportRatio(state, "vs_bare", client, g_bareWindow);
}

} // namespace

BENCHMARK(BM_BareProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLabelProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientProgramLoggingIn)->UseManualTime()->Unit(benchmark::kMillisecond);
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
        if (!client.start())
            std::_Exit(EXIT_FAILURE);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    }

    if (argc == 3 && qstrcmp(argv[1], kPrepareArgument) == 0) {
        auto *folder = new PreparedFolder;
        folder->folder.dir.setAutoRemove(false);
        folder->logInAutomatically(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", qPrintable(folder->path()));
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
