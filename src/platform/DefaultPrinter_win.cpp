/*
 * Windows side of the default printer: the default is the registry value Device, read and written
 * through QSettings, and the installed list comes from the spooler. Printing uses the shared Qt
 * path. setCurrent broadcasts the change so that running programs pick up the new default.
 */
#include "platform/DefaultPrinter.h"

#include <QSettings>

#include <qt_windows.h>
#include <winspool.h>

#include <vector>

namespace {
const QString kWindowsKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows");
const QString kDevice = QStringLiteral("Device");
// The default printer is read into a buffer of 255 characters.
constexpr qsizetype kMaxDeviceLength = 255;
} // namespace

// The spooler's refusal reaches Qt's engine: its job does not begin.
DefaultPrinter::PrintResult SystemDefaultPrinter::print(const QString &docName,
                                                        const std::function<bool(QPrinter &)> &draw) const
{
    return DefaultPrinter::print(docName, draw);
}

QString SystemDefaultPrinter::current() const
{
    QString device = QSettings(kWindowsKey, QSettings::NativeFormat).value(kDevice).toString();
    // A longer value is cut to 255 characters, then at the first NUL if one remains.
    device.truncate(kMaxDeviceLength);
    const qsizetype nul = device.indexOf(QChar(0));
    return nul >= 0 ? device.left(nul) : device;
}

QStringList SystemDefaultPrinter::installed() const
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // This first call only asks for the buffer size and is expected to fail; needed stays 0 when
    // there is nothing to list or the query itself failed.
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    // count is written by this second call and gives how many PRINTER_INFO_2W records start the
    // buffer.
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count))
        return {};
    const auto *printers = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
    QStringList entries;
    for (DWORD i = 0; i < count; ++i) {
        // The spooler is every printer's driver in the "Device" form.
        entries << QString::fromWCharArray(printers[i].pPrinterName) + QStringLiteral(",winspool,")
                + QString::fromWCharArray(printers[i].pPortName);
    }
    return entries;
}

bool SystemDefaultPrinter::setCurrent(const QString &entry)
{
    QSettings key(kWindowsKey, QSettings::NativeFormat);
    key.setValue(kDevice, entry);
    // sync writes at once, so status then tells whether the registry write succeeded.
    key.sync();
    if (key.status() != QSettings::NoError)
        return false;
    // Running programs hear of the new default printer.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"windows"),
                        SMTO_ABORTIFHUNG, 1000, nullptr);
    return true;
}
