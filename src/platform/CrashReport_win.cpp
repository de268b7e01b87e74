#include "platform/CrashReport.h"
#include "platform/CrashText.h"

#include <QDir>

#include <csignal>

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

namespace {
// The report's paths, kept when the handler is armed: a crashed process may
// have a broken heap.
wchar_t folderPath[MAX_PATH * 4];
wchar_t textPath[MAX_PATH * 4];
wchar_t dumpPath[MAX_PATH * 4];
wchar_t toldPath[MAX_PATH * 4];

bool copyPath(wchar_t (&target)[MAX_PATH * 4], const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() >= static_cast<qsizetype>(MAX_PATH * 4))
        return false;
    target[native.toWCharArray(target)] = L'\0';
    return true;
}

long long unixTimeNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>((ticks - 116444736000000000ULL) / 10000000ULL); // 100 ns since 1601
}

// The minidump of the whole process as it stands (exception may be null) and
// the text with cause.
void writeReport(EXCEPTION_POINTERS *exception, const char *cause)
{
    static CrashText text;
    CreateDirectoryW(folderPath, nullptr);
    DeleteFileW(toldPath);

    const HANDLE dump = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (dump != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION where{GetCurrentThreadId(), exception, FALSE};
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal,
                          exception ? &where : nullptr, nullptr, nullptr);
        CloseHandle(dump);
    }

    text.appendHead(unixTimeNow(), cause);
    if (exception) {
        text.append("exception: 0x");
        text.appendNumber(exception->ExceptionRecord->ExceptionCode, 16, 8);
        text.append(" at 0x");
        text.appendNumber(reinterpret_cast<unsigned long long>(exception->ExceptionRecord->ExceptionAddress), 16);
        text.append("\n");
    }
    text.append("minidump: ");
    text.append(CrashReport::DumpName);
    text.append("\n");
    const HANDLE file = CreateFileW(textPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
}

LONG WINAPI onException(EXCEPTION_POINTERS *exception)
{
    writeReport(exception, "unhandled exception");
    // Ends the client without the system's own crash dialog: the agent is
    // told at the next start.
    return EXCEPTION_EXECUTE_HANDLER;
}

void onAbort(int)
{
    writeReport(nullptr, "aborted");
    TerminateProcess(GetCurrentProcess(), 3);
}
} // namespace

void CrashReport::install(const QString &dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QLatin1String(FolderName)));
    if (!copyPath(folderPath, folder.path()) || !copyPath(textPath, folder.filePath(QLatin1String(TextName)))
        || !copyPath(dumpPath, folder.filePath(QLatin1String(DumpName)))
        || !copyPath(toldPath, folder.filePath(QLatin1String(ToldName))))
        return;
    SetUnhandledExceptionFilter(onException);
    std::signal(SIGABRT, onAbort);
}
