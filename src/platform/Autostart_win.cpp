#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>

namespace {
// The current user's Run key: writing the machine-wide one needs administrator
// rights that a shop's account rarely has.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
} // namespace

SystemAutostart::SystemAutostart(const QString &executablePath)
    : m_executablePath(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath)
{
}

QString SystemAutostart::name() const
{
    return QFileInfo(m_executablePath).completeBaseName();
}

bool SystemAutostart::add()
{
    // Quoted, so that a folder with blanks cannot start another program.
    const QString command =
        QLatin1Char('"') + QDir::toNativeSeparators(m_executablePath) + QLatin1String("\" /start");
    const QString value = name();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const auto bytes = DWORD((command.size() + 1) * sizeof(wchar_t)); // with the terminating zero
    const LONG result = RegSetValueExW(key, reinterpret_cast<LPCWSTR>(value.utf16()), 0, REG_SZ,
                                       reinterpret_cast<const BYTE *>(command.utf16()), bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void SystemAutostart::remove()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, reinterpret_cast<LPCWSTR>(name().utf16()));
    RegCloseKey(key);
}
