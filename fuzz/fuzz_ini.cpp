// config.ini may hold anything a user or another program wrote: reading it,
// changing one key and writing it back must work for any bytes, the key
// written must read back, and a file read and written unchanged keeps every byte.
#include "core/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);
    if (ini.toBytes() != bytes)
        std::abort();
    QString value;
    ini.value(QStringLiteral("Setting"), QStringLiteral("LoginName"), &value);
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("PassWord"), QStringLiteral("0123abcd"));

    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    if (!reread.value(QStringLiteral("Setting"), QStringLiteral("PassWord"), &value)
        || value != QLatin1String("0123abcd"))
        std::abort();
    return 0;
}
