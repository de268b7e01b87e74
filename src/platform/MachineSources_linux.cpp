#include "platform/MachineSources.h"

#include "platform/AtaIdentify.h"

#include <QNetworkInterface>

#include <fcntl.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr int kIdentifySize = 512;
} // namespace

// Reading a disk needs read access to its device (root or the "disk" group);
// without it the drive simply gives no serial. Linux has no driver-wide
// "identify unsupported" answer: a disk that cannot identify (NVMe, virtio,
// most USB storage) fails the request and the next drive is asked.
MachineSources::DiskReading SystemMachineSources::disk(int drive) const
{
    DiskReading reading;
    if (drive < 0 || drive >= DriveCount)
        return reading;
    const QByteArray device = "/dev/sd" + QByteArray(1, char('a' + drive));
    const int fd = ::open(device.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return reading;
    unsigned char identify[kIdentifySize] = {};
    // libata copies the identify words and then rewrites the model, firmware
    // and serial fields in reading order, so no byte swapping is needed here.
    if (::ioctl(fd, HDIO_GET_IDENTITY, identify) == 0) {
        reading.serial = ataSerialNumber(
            QByteArrayView(reinterpret_cast<const char *>(identify), kIdentifySize),
            AtaTextOrder::Reading);
    }
    ::close(fd);
    return reading;
}

// Qt lists the interfaces in the kernel's order (by interface index).
QList<MachineSources::NetworkAdapter> SystemMachineSources::adapters() const
{
    QList<NetworkAdapter> adapters;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        NetworkAdapter adapter;
        adapter.name = interface.name();
        adapter.hardwareAddress =
            QByteArray::fromHex(interface.hardwareAddress().remove(QLatin1Char(':')).toLatin1());
        adapter.loopback = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        adapters.append(adapter);
    }
    return adapters;
}
