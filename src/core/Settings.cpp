#include "core/Settings.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {
const QString kSection = QStringLiteral("Setting");
// The private-profile reader fills a buffer of 50,000 characters, one of them the NUL.
constexpr qsizetype kMaxValueLength = 49999;
} // namespace

Settings::Settings(const QString &iniPath)
    : m_path(iniPath)
{
}

QString Settings::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config.ini"));
}

QString Settings::ReadIni(const QString &key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString value;
    if (!IniFile::fromBytes(file.readAll()).value(kSection, key, &value))
        return QString();
    value.truncate(kMaxValueLength);
    value.remove(QChar(0));
    return value.trimmed();
}

bool Settings::WriteIni(const QString &key, const QString &value) const
{
    // A file that is there but cannot be read is left alone: a write would
    // replace every setting in it with this one key.
    QByteArray current;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        current = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return false;
    }
    IniFile ini = IniFile::fromBytes(current);
    if (!ini.setValue(kSection, key, value))
        return false;

    // Unbuffered, so a full disk shows in write(): a buffered write that fails
    // later can still be committed as a cut-off file.
    const QByteArray bytes = ini.toBytes();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

std::optional<qint16> Settings::ReadIniInt(const QString &key) const
{
    return toInt16(ReadIni(key));
}

bool Settings::ReadIniFlag(const QString &key) const
{
    return ReadIniInt(key) == 1;
}

void Settings::loadFlags()
{
    auto load = [this](const char *key, qint16 &flag) {
        if (const auto v = ReadIniInt(QString::fromLatin1(key)))
            flag = *v;
    };
    load(IniKey::ShowPrice, HidePrice);
    load(IniKey::PlaySound, PlaySound);
    load(IniKey::IEForce, IEForce);
    load(IniKey::BigNum, BigNum);
    load(IniKey::SePriceAdd, SePriceAdd);
}

std::optional<qint16> toInt16(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number); // default rounding: half to even
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return static_cast<qint16>(rounded);
}
