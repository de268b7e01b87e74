#include "platform/CrashReport.h"
#include "platform/CrashText.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The report's paths, encoded when the handler is armed: the handler itself
// calls only what a signal handler may.
char folderPath[4096];
char textPath[4096];
char toldPath[4096];

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "signal";
    }
}

bool copyPath(char (&target)[4096], const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= static_cast<qsizetype>(sizeof target))
        return false;
    std::memcpy(target, encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1);
    return true;
}

void onCrash(int signal)
{
    static CrashText text;
    mkdir(folderPath, 0700);
    unlink(toldPath);
    const int file = open(textPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        text.appendHead(static_cast<long long>(time(nullptr)), signalName(signal));
        text.append("backtrace:\n");
        [[maybe_unused]] const ssize_t written = write(file, text.data(), text.size());
        void *frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), file);
        close(file);
    }
    // The handler was reset on entry: the signal now ends the client as it
    // would have without a report.
    raise(signal);
}
} // namespace

void CrashReport::install(const QString &dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QLatin1String(FolderName)));
    if (!copyPath(folderPath, folder.path()) || !copyPath(textPath, folder.filePath(QLatin1String(TextName)))
        || !copyPath(toldPath, folder.filePath(QLatin1String(ToldName))))
        return;
    // The first backtrace loads the unwinder, which the handler must not do.
    void *frame[1];
    backtrace(frame, 1);
    // An overflowed stack leaves none for the handler: it runs on its own.
    static char handlerStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : CrashSignals)
        sigaction(signal, &action, nullptr);
}
