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
    // The lines (counted from 1) passed over because their bytes are not
    // text of the file's encoding.
    QList<int> unreadableLines;
};

// The lines of an import file, each without its line end, and those of them
// (counted from 1) whose bytes could not be read, which are empty here.
struct ImportText
{
    QStringList lines;
    QList<int> unreadable;
};
// Reads an import file as Windows editors save it: UTF-16 ("Unicode", little
// or big endian) after its byte-order mark; UTF-8 after its mark or when its
// lines read as UTF-8 (a line that does not, a stray byte in it, is
// unreadable and the others are kept); GBK otherwise.
ImportText decodeImportFile(const QByteArray &fileBytes);
// "第3、7行含有无法识别的字符，未导入" for the lines passed over.
QString unreadableLinesText(const QList<int> &lines);
// Appends to a book of `count` entries until it holds MaxEntries; lines
// whose name is too long or whose number is not a number are skipped.
Import importLines(const QByteArray &fileBytes, qsizetype count);

} // namespace PhoneBookRules
