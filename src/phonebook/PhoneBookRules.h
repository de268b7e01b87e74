#pragma once

#include "phonebook/PhoneBookFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The checks and limits of phone-book entries, apart from the window.
namespace PhoneBookRules {

inline constexpr int MaxEntries = 100;
inline constexpr int MaxNameLength = 8;
inline constexpr int MinNumberLength = 11;
inline constexpr int MaxNumberLength = 13;

// What the name box keeps of a text: no line breaks, blanks or "/".
QString cleanName(QString name);
// What the number box keeps: no line breaks or blanks.
QString cleanNumber(QString number);
// Digits only, once every "-" is removed; "" is not a number.
bool isNumber(const QString &number);

// The warning that refuses an entry added by hand to a book of `count`
// entries, or "" when it is taken.
QString addRefusal(const QString &name, const QString &number, qsizetype count);

// Reading an import file: lines of "name number" or "name,number".
struct Import
{
    QList<PhoneEntry> taken;
    // A line with neither a blank nor a comma stopped the import.
    bool formatError = false;
};
// The text of an import file: UTF-8 when it starts with the UTF-8 byte-order
// mark or is valid UTF-8 throughout, GBK otherwise (as Windows editors save).
QString decodeImportFile(const QByteArray &fileBytes);
// Appends to a book of `count` entries until it holds MaxEntries; lines
// whose name is too long or whose number is not a number are skipped.
Import importLines(const QByteArray &fileBytes, qsizetype count);

} // namespace PhoneBookRules
