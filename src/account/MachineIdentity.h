#pragma once

#include <QString>

class MachineSources;
class Settings;
class UsbKey;

// The machine's identifier for account bindings: 16 capital hexadecimal
// characters, the MD5 short form of the serial of the lowest-numbered disk
// that has one, else of the first real network adapter's address written
// "00-1A-2B-3C-4D-5E"; "" when the machine offers neither. Computed afresh.
QString HardwareAddress(const MachineSources &sources);

// The plugged-in USB key's id: at most 32 characters of the text the key
// wrote (read as GBK, up to its terminating NUL); "" when no key answers or
// the key library is missing. Read afresh, with the find code of settings.
QString VardoKeyId(const UsbKey &key, const Settings &settings);

// config.ini's "VardoFindCode", or the compiled-in code when that is empty.
QString VardoFindCode(const Settings &settings);
