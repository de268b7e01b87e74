/*
 * Reads disk serial numbers and network adapters on Windows. disk opens a physical drive and asks
 * its driver whether it can run ATA identify. It then sends the identify command and hands the
 * 512-byte answer, whose text comes word-swapped, to ataSerialNumber; any failure on the way
 * returns an empty reading. adapters builds its list from one GetAdaptersAddresses buffer.
 */
#include "platform/MachineSources.h"

#include "platform/AtaIdentify.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ipifcons.h>
#include <winioctl.h>

#include <string>
#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib")
#endif

namespace {
constexpr DWORD kSmartGetVersion = 0x00074080;
constexpr DWORD kSmartRcvDriveData = 0x0007C088;
constexpr DWORD kCapAtaIdentify = 0x01;
constexpr BYTE kIdentifyDevice = 0xEC;
constexpr DWORD kIdentifySize = 512;
// GetAdaptersAddresses' own advice for the first try.
constexpr ULONG kAdapterBufferSize = 15 * 1024;

// Owns a handle from CreateFileW and closes it when the scope ends; copying is deleted so the
// handle is closed only once.
class DeviceHandle
{
public:
    explicit DeviceHandle(HANDLE handle) : m_handle(handle) { }
    ~DeviceHandle()
    {
        if (isValid())
            CloseHandle(m_handle);
    }
    DeviceHandle(const DeviceHandle &) = delete;
    DeviceHandle &operator=(const DeviceHandle &) = delete;

    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};
} // namespace

MachineSources::DiskReading SystemMachineSources::disk(int drive) const
{
    DiskReading reading;
    if (drive < 0 || drive >= DriveCount)
        return reading;
    const std::wstring path = L"\\\\.\\PhysicalDrive" + std::to_wstring(drive);
    // Read and write access are both requested. A drive that cannot be opened, whether it is
    // absent or access is refused, yields an empty serial with identifySupported still true.
    const DeviceHandle device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    if (!device.isValid())
        return reading;

    GETVERSIONINPARAMS version = {};
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), kSmartGetVersion, nullptr, 0, &version, sizeof version,
                         &returned, nullptr))
        return reading;
    // Here the driver cannot identify at all, which tells the caller to stop asking further
    // drives.
    if (!(version.fCapabilities & kCapAtaIdentify)) {
        reading.identifySupported = false;
        return reading;
    }
    // Bits 4 to 7 of the device map mark drives 0 to 3 as ATAPI (CD and DVD drives).
    if (version.bIDEDeviceMap & (1u << (4 + drive)))
        return reading;

    SENDCMDINPARAMS command = {};
    command.cBufferSize = kIdentifySize;
    command.irDriveRegs.bFeaturesReg = 0;
    command.irDriveRegs.bSectorCountReg = 1;
    command.irDriveRegs.bSectorNumberReg = 1;
    command.irDriveRegs.bCylLowReg = 0;
    command.irDriveRegs.bCylHighReg = 0;
    command.irDriveRegs.bDriveHeadReg = static_cast<BYTE>((drive & 1) ? 0xB0 : 0xA0);
    command.irDriveRegs.bCommandReg = kIdentifyDevice;
    command.bDriveNumber = static_cast<BYTE>(drive);

    // SENDCMDOUTPARAMS ends in a one-byte buffer, so the answer holds the header minus that byte
    // plus 512 bytes of identify data; the input is likewise sent without its trailing byte.
    std::vector<BYTE> answer(sizeof(SENDCMDOUTPARAMS) - 1 + kIdentifySize);
    if (DeviceIoControl(device.get(), kSmartRcvDriveData, &command, sizeof(SENDCMDINPARAMS) - 1,
                        answer.data(), static_cast<DWORD>(answer.size()), &returned, nullptr)) {
        // When the call fails, the serial stays empty and identifySupported stays true, so the
        // next drive is still asked.
        const auto *output = reinterpret_cast<const SENDCMDOUTPARAMS *>(answer.data());
        reading.serial = ataSerialNumber(
            QByteArrayView(reinterpret_cast<const char *>(output->bBuffer), kIdentifySize),
            AtaTextOrder::SwappedWords);
    }
    return reading;
}

QList<MachineSources::NetworkAdapter> SystemMachineSources::adapters() const
{
    constexpr ULONG kFlags = GAA_FLAG_INCLUDE_PREFIX;
    // A 15 KiB first buffer usually needs one call; on overflow, size holds the length asked for
    // and the call is retried once.
    ULONG size = kAdapterBufferSize;
    std::vector<BYTE> buffer(size);
    ULONG result = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                        reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    // Any other error, or a second overflow, gives an empty list.
    if (result != NO_ERROR)
        return {};

    QList<NetworkAdapter> adapters;
    for (auto *entry = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data()); entry;
         entry = entry->Next) {
        NetworkAdapter adapter;
        adapter.name = QString::fromWCharArray(entry->FriendlyName);
        adapter.hardwareAddress = QByteArray(reinterpret_cast<const char *>(entry->PhysicalAddress),
                                             static_cast<qsizetype>(entry->PhysicalAddressLength));
        // Only the software loopback type is marked; other adapters without a hardware address
        // keep an empty one.
        adapter.loopback = entry->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        adapters.append(adapter);
    }
    return adapters;
}
