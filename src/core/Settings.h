#pragma once

#include <QString>

#include <optional>

// Names of the keys of section "Setting" in config.ini.
namespace IniKey {
inline constexpr char LoginName[] = "LoginName";
inline constexpr char PassWord[] = "PassWord";
inline constexpr char SavePass[] = "SavePass";
inline constexpr char AutoLogin[] = "AutoLogin";
inline constexpr char Server[] = "Server";
inline constexpr char SkinName[] = "SkinName";
inline constexpr char SkinIndex[] = "SkinIndex";
inline constexpr char Aero[] = "Aero";
inline constexpr char ShowPrice[] = "ShowPrice";
inline constexpr char PlaySound[] = "PlaySound";
inline constexpr char IEForce[] = "IEForce";
inline constexpr char BigNum[] = "BigNum";
inline constexpr char SePriceAdd[] = "SePriceAdd";
inline constexpr char AutoUpdate[] = "AutoUpdate";
inline constexpr char AutoStart[] = "AutoStart";
inline constexpr char PopMsg[] = "PopMsg";
inline constexpr char AutoSms[] = "AutoSms";
inline constexpr char AutoQZone[] = "AutoQZone";
inline constexpr char AutoWeibo[] = "AutoWeibo";
inline constexpr char ShopName[] = "ShopName";
inline constexpr char ShopContact[] = "ShopContact";
inline constexpr char NoPreview[] = "NoPreview";
inline constexpr char PrinterName[] = "PrinterName";
inline constexpr char SucSound[] = "SucSound";
inline constexpr char FailSound[] = "FailSound";
inline constexpr char NoSafeInfo[] = "NoSafeInfo";
// Host overrides: a bare host or host:port replacing the compiled-in default.
inline constexpr char PrimaryApiHost[] = "PrimaryApiHost";
inline constexpr char BackupApiHost[] = "BackupApiHost";
inline constexpr char PortalHost[] = "PortalHost";
inline constexpr char AuxApiHost[] = "AuxApiHost";
// The USB key's find code; empty means the compiled-in code.
inline constexpr char VardoFindCode[] = "VardoFindCode";
} // namespace IniKey

// config.ini beside the executable, section "Setting". Every read goes to the
// file, so a change by another window is seen at once; every write replaces
// the file atomically, so a crash mid-write keeps the previous file.
class Settings
{
public:
    explicit Settings(const QString &iniPath);

    // config.ini in the folder of the running executable.
    static QString defaultPath();

    QString path() const { return m_path; }

    // The value, NULs removed and blanks trimmed; "" when the key or file is missing.
    QString ReadIni(const QString &key) const;
    // Creates the file or key as needed. A failure (read-only folder, a file
    // that exists but cannot be read, which is then left as it is) is
    // reported by the result and otherwise ignored: the value does not persist.
    bool WriteIni(const QString &key, const QString &value) const;

    // A key read as a 16-bit integer; nothing when empty or not a number.
    std::optional<qint16> ReadIniInt(const QString &key) const;
    // A check-box key: set only when it converts to 1.
    bool ReadIniFlag(const QString &key) const;

    // Copies kept by the main window, loaded at start and replaced by the
    // settings dialog's Apply.
    qint16 HidePrice = 0;
    qint16 PlaySound = 0;
    qint16 IEForce = 0;
    qint16 BigNum = 0;
    qint16 SePriceAdd = 0;
    void loadFlags();

private:
    QString m_path;
};

// VB's integer conversion of setting text: blanks allowed, decimals rounded
// half to even, out of the 16-bit range or not a number gives nothing.
std::optional<qint16> toInt16(const QString &text);
