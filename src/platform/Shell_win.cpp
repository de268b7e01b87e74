#include "platform/Shell.h"

#include <qt_windows.h>
#include <shellapi.h>

bool DesktopShell::open(const QString &url)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<LPCWSTR>(url.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void DesktopShell::start(const QString &program, const QStringList &arguments)
{
    // Each argument travels as one quoted word, so an address cannot add switches.
    QStringList quoted;
    for (QString argument : arguments)
        quoted << QLatin1Char('"') + argument.remove(QLatin1Char('"')) + QLatin1Char('"');
    const QString parameters = quoted.join(QLatin1Char(' '));
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(program.utf16()),
                  reinterpret_cast<LPCWSTR>(parameters.utf16()), nullptr, SW_SHOWNORMAL);
}

QString fallbackBrowser()
{
    return QStringLiteral("iexplore");
}
