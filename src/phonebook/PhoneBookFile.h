#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One customer of the phone book.
struct PhoneEntry
{
    QString name;
    QString number;

    bool operator==(const PhoneEntry &) const = default;
};

// The phone book's text form, shared by pb.db and the cloud copy: the entries
// as name + "/" + number, joined by single blanks.
namespace PhoneBookText {

// Every piece between blanks (or line breaks) is an entry: the name before the
// first "/", the number after it up to the next "/"; a piece without "/" is a
// name without a number. Any text gives a result.
QList<PhoneEntry> parse(const QString &text);
QString compose(const QList<PhoneEntry> &entries);

} // namespace PhoneBookText

// pb.db: the text form as one GBK line ended by CR LF.
namespace PhoneBookFile {

// The first line of the file; a missing file is an empty book. Nothing when
// the file exists but cannot be read: such a book must not be written over.
std::optional<QList<PhoneEntry>> read(const QString &path);
QList<PhoneEntry> fromBytes(const QByteArray &bytes);
// Replaces the file whole and atomically: on failure (full disk, read-only
// folder) the previous file stays as it was and false comes back.
bool write(const QString &path, const QList<PhoneEntry> &entries);

} // namespace PhoneBookFile
