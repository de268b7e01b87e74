#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The USB security key, reached through its maker's library. Tests replace it.
class UsbKey
{
public:
    static constexpr int HardwareIdBufferSize = 33;

    virtual ~UsbKey() = default;

    // Looks for a plugged-in key answering findCode (NTFindFirst) and reads
    // its hardware id (NTGetHardwareID): the zeroed HardwareIdBufferSize-byte
    // buffer as the key filled it. Nothing when the library or one of its
    // routines is missing, or either call reports a failure.
    virtual std::optional<QByteArray> readHardwareId(const QByteArray &findCode) const = 0;
};

// The key library loaded at run time, at each call: "NT88.dll" on Windows,
// "libNT88.so" elsewhere, beside the executable unless another path is given.
class UsbKeyLibrary final : public UsbKey
{
public:
    explicit UsbKeyLibrary(const QString &libraryPath = defaultLibraryPath());

    static QString defaultLibraryPath();

    QString libraryPath() const { return m_libraryPath; }

    std::optional<QByteArray> readHardwareId(const QByteArray &findCode) const override;

private:
    QString m_libraryPath;
};
