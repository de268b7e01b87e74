#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where the machine identifier comes from: the serial numbers of the first
// physical disks and the list of network adapters. Tests replace it.
class MachineSources
{
public:
    struct DiskReading
    {
        // Serial number from the disk's ATA identify data, trimmed; "" when
        // the drive is absent, cannot be opened or does not answer.
        QString serial;
        // False when the disk driver cannot run the ATA identify command at
        // all; no further drive is then asked.
        bool identifySupported = true;
    };

    struct NetworkAdapter
    {
        QString name;
        QByteArray hardwareAddress; // raw bytes, as long as the adapter reports
        bool loopback = false;
    };

    static constexpr int DriveCount = 4;

    virtual ~MachineSources() = default;

    // Physical drive number 0 to DriveCount - 1.
    virtual DiskReading disk(int drive) const = 0;
    // Every adapter in the order the system lists them; empty when the query fails.
    virtual QList<NetworkAdapter> adapters() const = 0;
};

// The sources of this machine. Windows: SMART identify through the disk
// driver and GetAdaptersAddresses. Linux: HDIO_GET_IDENTITY on /dev/sda to
// /dev/sdd and the kernel's interface list.
class SystemMachineSources final : public MachineSources
{
public:
    DiskReading disk(int drive) const override;
    QList<NetworkAdapter> adapters() const override;
};
