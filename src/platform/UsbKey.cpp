#include "platform/UsbKey.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// The maker's library uses the Windows calling convention of its platform.
#ifdef Q_OS_WIN
#define NT88_CALL __stdcall
#else
#define NT88_CALL
#endif

namespace {
using NTFindFirstFunction = int(NT88_CALL *)(const char *findCode);
using NTGetHardwareIDFunction = int(NT88_CALL *)(char *buffer);

#ifdef Q_OS_WIN
const QString kLibraryName = QStringLiteral("NT88.dll");
#else
const QString kLibraryName = QStringLiteral("libNT88.so");
#endif
} // namespace

UsbKeyLibrary::UsbKeyLibrary(const QString &libraryPath)
    : m_libraryPath(libraryPath)
{
}

QString UsbKeyLibrary::defaultLibraryPath()
{
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    const QString beside = executableFolder.filePath(kLibraryName);
    // An installed client has no library beside it in the system's program
    // folder; a key library installed with it sits in its own library folder.
    const QString installed = QDir::cleanPath(executableFolder.filePath(
        QStringLiteral("../%1/").arg(QLatin1String(BuildConfig::PrivateLibraryFolder)) + kLibraryName));
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

std::optional<QByteArray> UsbKeyLibrary::readHardwareId(const QByteArray &findCode) const
{
    // Loaded by its full path only, so no library of the same name elsewhere
    // on the search path is picked up. It stays loaded once found.
    QLibrary library(m_libraryPath);
    const auto findFirst = reinterpret_cast<NTFindFirstFunction>(library.resolve("NTFindFirst"));
    const auto getHardwareId =
        reinterpret_cast<NTGetHardwareIDFunction>(library.resolve("NTGetHardwareID"));
    if (!findFirst || !getHardwareId)
        return std::nullopt;

    if (findFirst(findCode.constData()) != 0)
        return std::nullopt;
    QByteArray buffer(HardwareIdBufferSize, '\0');
    if (getHardwareId(buffer.data()) != 0)
        return std::nullopt;
    return buffer;
}
