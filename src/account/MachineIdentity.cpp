#include "account/MachineIdentity.h"

#include "account/Md5.h"
#include "core/Settings.h"
#include "net/GbkCodec.h"
#include "platform/MachineSources.h"
#include "platform/UsbKey.h"
#include "platform/UsbKeyFindCode.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr qsizetype kAddressBytes = 6;
constexpr qsizetype kVardoKeyIdLength = 32;

// The loopback device and address-less adapters (tunnels, PPP) carry nothing
// that tells machines apart, so they never stand for this machine.
bool identifiesMachine(const MachineSources::NetworkAdapter &adapter)
{
    const QByteArray &address = adapter.hardwareAddress;
    return !adapter.loopback
        && std::any_of(address.cbegin(), address.cend(), [](char byte) { return byte != 0; });
}

// The first six bytes, a shorter address padded with zeros: "00-1A-2B-3C-4D-5E".
QString formatAddress(QByteArray address)
{
    address = address.leftJustified(kAddressBytes, '\0', true);
    QStringList bytes;
    for (const char byte : std::as_const(address))
        bytes.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(QLatin1Char('-'));
}

QString sourceText(const MachineSources &sources)
{
    for (int drive = 0; drive < MachineSources::DriveCount; ++drive) {
        const MachineSources::DiskReading reading = sources.disk(drive);
        if (!reading.identifySupported)
            break;
        if (!reading.serial.isEmpty())
            return reading.serial;
    }
    const QList<MachineSources::NetworkAdapter> adapters = sources.adapters();
    const auto adapter = std::find_if(adapters.cbegin(), adapters.cend(), identifiesMachine);
    if (adapter != adapters.cend())
        return formatAddress(adapter->hardwareAddress);
    return QString();
}
} // namespace

QString HardwareAddress(const MachineSources &sources)
{
    const QString source = sourceText(sources);
    return source.isEmpty() ? QString() : Md5ShortForm(source).toUpper();
}

QString VardoFindCode(const Settings &settings)
{
    const QString configured = settings.ReadIni(QString::fromLatin1(IniKey::VardoFindCode));
    return configured.isEmpty() ? QString::fromLatin1(DefaultVardoFindCode) : configured;
}

QString VardoKeyId(const UsbKey &key, const Settings &settings)
{
    const std::optional<QByteArray> buffer = key.readHardwareId(Gbk::encode(VardoFindCode(settings)));
    if (!buffer)
        return QString();
    // The id ends at the first NUL; a shorter id is not padded out with NULs.
    const qsizetype end = buffer->indexOf('\0');
    return Gbk::decode(end < 0 ? *buffer : buffer->left(end)).left(kVardoKeyIdLength);
}
