#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A Windows private-profile (INI) file held in memory as its lines, so that a
// write changes one line and leaves every other section, key, comment and
// blank line exactly as it was. Section and key names match case-insensitively;
// values are raw text (no escapes), trimmed of blanks, with one pair of
// enclosing quotes removed, as GetPrivateProfileString returns them.
class IniFile
{
public:
    static IniFile fromBytes(const QByteArray &gbkBytes);
    QByteArray toBytes() const;

    // Returns false when the section or the key is missing.
    bool value(const QString &section, const QString &key, QString *out) const;
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    int findSection(const QString &section) const;
    int sectionEnd(int headerLine) const;
    int findKey(int headerLine, const QString &key) const;

    QStringList m_lines;
};
