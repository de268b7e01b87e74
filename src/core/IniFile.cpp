#include "core/IniFile.h"

#include "net/GbkCodec.h"

namespace {

// Windows strips blanks and tabs around names and values.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool sectionName(const QString &line, QString *name)
{
    const QString trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    *name = trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
    return true;
}

bool keyOfLine(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimBlanks(line.left(eq));
    if (key->isEmpty() || key->startsWith(u';'))
        return false;
    if (value)
        *value = trimBlanks(line.mid(eq + 1));
    return true;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray &gbkBytes)
{
    IniFile file;
    if (gbkBytes.isEmpty())
        return file;
    QString text = Gbk::decode(gbkBytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    file.m_lines = text.split(u'\n');
    if (file.m_lines.size() > 1 && file.m_lines.back().isEmpty())
        file.m_lines.removeLast();
    return file;
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes;
    for (const QString &line : m_lines) {
        bytes += Gbk::encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (sectionName(m_lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    int i = headerLine + 1;
    QString ignored;
    while (i < m_lines.size() && !sectionName(m_lines.at(i), &ignored))
        ++i;
    return i;
}

int IniFile::findKey(int headerLine, const QString &key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QString name;
        if (keyOfLine(m_lines.at(i), &name, nullptr) && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::value(const QString &section, const QString &key, QString *out) const
{
    const int header = findSection(section);
    if (header < 0)
        return false;
    const int line = findKey(header, key);
    if (line < 0)
        return false;
    QString name;
    keyOfLine(m_lines.at(line), &name, out);
    *out = unquote(*out);
    return true;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + u'=' + value;
    const int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !trimBlanks(m_lines.back()).isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(entry);
        return;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        m_lines[line] = entry;
        return;
    }
    // A new key goes after the section's last non-blank line, before the blank
    // lines that separate it from the next section.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && trimBlanks(m_lines.at(insertAt - 1)).isEmpty())
        --insertAt;
    m_lines.insert(insertAt, entry);
}
