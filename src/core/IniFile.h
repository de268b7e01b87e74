#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A Windows private-profile (INI) file held in memory as the bytes of its
// lines, each with its own line end, so that a write changes one line and
// leaves every other byte exactly as it was (including bytes that are not
// valid GBK, and LF or CR line ends). Section and key names match case-insensitively;
// values are raw text (no escapes), trimmed of blanks, with one pair of
// enclosing quotes removed, as GetPrivateProfileString returns them.
class IniFile
{
public:
    static IniFile fromBytes(const QByteArray &gbkBytes);
    QByteArray toBytes() const;

    // Returns false when the section or the key is missing.
    bool value(const QString &section, const QString &key, QString *out) const;
    // Refuses (returns false, changes nothing) a section, key or value that
    // holds a line break or a NUL: written out, it would end its line and
    // start another entry of the file.
    bool setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", "\r", or none for a last line without one
        QString decoded; // text read as GBK, for finding sections and keys
    };

    QString lineText(int line) const;
    int findSection(const QString &section) const;
    int sectionEnd(int headerLine) const;
    int findKey(int headerLine, const QString &key) const;
    void insertLine(int at, const QString &text);

    QList<Line> m_lines;
};
