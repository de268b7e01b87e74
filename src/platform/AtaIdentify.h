#pragma once

#include <QByteArrayView>
#include <QString>

// How the text fields of ATA IDENTIFY DEVICE data reach us: as the drive sends
// them, each 16-bit word with its two bytes swapped (Windows' SMART read), or
// already in reading order (Linux's HDIO_GET_IDENTITY fixes the strings).
enum class AtaTextOrder { SwappedWords, Reading };

// The serial number of 512 bytes of identify data: bytes 20 to 39 (words 10
// to 19), read up to the first NUL, blanks trimmed at both ends. "" when the
// data is too short to hold the field.
QString ataSerialNumber(QByteArrayView identify, AtaTextOrder order);
