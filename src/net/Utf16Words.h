#pragma once

#include <QChar>
#include <QtGlobal>

#include <cstring>

// Reading UTF-16 text four characters at a time, for the long texts of list
// replies, where a character-by-character scan is the larger part of reading.
namespace Utf16Words {

constexpr qsizetype Width = 4;

// The four characters from at.
inline quint64 load(const QChar *at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether any of the four characters is c.
constexpr bool contains(quint64 word, char16_t c)
{
    constexpr quint64 ones = 0x0001000100010001ULL;
    const quint64 x = word ^ (ones * c);
    return (x - ones) & ~x & 0x8000800080008000ULL;
}

// Whether any of the four characters is outside ASCII.
constexpr bool containsNonAscii(quint64 word)
{
    return word & 0xFF80FF80FF80FF80ULL;
}

} // namespace Utf16Words
