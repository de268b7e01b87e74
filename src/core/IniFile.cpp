/*
 * Reads and edits an INI file as its own lines of bytes. fromBytes splits the input at each CR, LF
 * or CRLF and keeps each line's end, decoding the line as GBK only to match names. Lookups walk
 * the decoded lines: findSection finds a header, sectionEnd the next header, and findKey the first
 * key line between them. setValue changes or inserts one line, or appends a whole section, so
 * toBytes writes every other byte back as it was read.
 */
#include "core/IniFile.h"

#include "net/GbkCodec.h"

#include <QRegularExpression>
#include <QStringList>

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

// A line whose blank-trimmed text starts with '[' is a header, whatever follows. Its name is the
// text up to the first ']', trimmed, or the whole rest when no ']' follows: "  [ Main ] x" gives
// "Main".
bool sectionName(const QString &line, QString *name)
{
    const QString trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    *name = trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
    return true;
}

// Splits at the first '=', so a value may itself hold '='. A line without '=', with an empty name,
// or whose name starts with ';' (a comment) is no entry. value may be null when only the name is
// wanted.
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

// Only a matching pair comes off: "\"a\"" gives a, while "'a\"" and a lone quote stay as they are.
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
    // A GBK character's bytes are never CR or LF, so lines split on bytes.
    IniFile file;
    qsizetype start = 0;
    // Bytes after the last line end form a final line with an empty end. A file that ends in a
    // line end gets no empty line after it, and empty input gives no lines.
    while (start < gbkBytes.size()) {
        qsizetype end = start;
        while (end < gbkBytes.size() && gbkBytes.at(end) != '\r' && gbkBytes.at(end) != '\n')
            ++end;
        qsizetype next = end;
        // CR followed by LF is one line end; any other CR or LF ends its line alone. So "a\r\n\rb"
        // gives three lines: "a", "" and "b".
        if (next < gbkBytes.size())
            next += gbkBytes.mid(next, 2) == "\r\n" ? 2 : 1;
        file.m_lines.append({gbkBytes.mid(start, end - start), gbkBytes.mid(end, next - end), QString()});
        start = next;
    }
    // Decoded at once, the text splits into the same lines, unless a broken
    // character swallowed a line end; then each line is decoded on its own.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList texts = Gbk::decode(gbkBytes).split(lineEnd);
    if (!file.m_lines.isEmpty() && !file.m_lines.back().end.isEmpty())
        texts.removeLast(); // the empty piece after the last line end
    // For "a\r\nb", the text splits into "a" and "b" to match the two byte lines, so each line
    // takes its piece of the whole decode.
    const bool aligned = texts.size() == file.m_lines.size();
    for (qsizetype i = 0; i < file.m_lines.size(); ++i) {
        Line &line = file.m_lines[i];
        line.decoded = aligned ? texts.at(i) : Gbk::decode(line.text);
    }
    return file;
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes;
    for (const Line &line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

QString IniFile::lineText(int line) const
{
    return m_lines.at(line).decoded;
}

void IniFile::insertLine(int at, const QString &text)
{
    // The line before a new one gets a line end if it was the last without one.
    if (at > 0 && m_lines.at(at - 1).end.isEmpty())
        m_lines[at - 1].end = "\r\n";
    // Each inserted line ends in CRLF, whatever ends the file's other lines.
    m_lines.insert(at, {Gbk::encode(text), "\r\n", text});
}

int IniFile::findSection(const QString &section) const
{
    // The first matching header wins; a later section of the same name is never read or written.
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (sectionName(lineText(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    // Returns the next header's index, or the line count when the section runs to the end of the
    // file.
    int i = headerLine + 1;
    QString ignored;
    while (i < m_lines.size() && !sectionName(lineText(i), &ignored))
        ++i;
    return i;
}

int IniFile::findKey(int headerLine, const QString &key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QString name;
        if (keyOfLine(lineText(i), &name, nullptr) && name.compare(key, Qt::CaseInsensitive) == 0)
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
    // out must not be null: the value is written through it and unquoted in place.
    keyOfLine(lineText(line), &name, out);
    *out = unquote(*out);
    return true;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    static const auto endsLine = [](const QString &text) {
        return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
    };
    if (endsLine(section) || endsLine(key) || endsLine(value))
        return false;
    const QString entry = key + u'=' + value;
    const int header = findSection(section);
    if (header < 0) {
        // A missing section is appended at the end, after one blank line unless the file is empty
        // or already ends blank. For a file ending in "x=1", the lines "", "[section]" and
        // "key=value" are added.
        if (!m_lines.isEmpty() && !trimBlanks(lineText(int(m_lines.size()) - 1)).isEmpty())
            insertLine(int(m_lines.size()), QString());
        insertLine(int(m_lines.size()), u'[' + section + u']');
        insertLine(int(m_lines.size()), entry);
        return true;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        // The line is rewritten as key=value: the key takes the caller's spelling, blanks and
        // quotes are dropped, and the line end stays.
        m_lines[line].text = Gbk::encode(entry);
        m_lines[line].decoded = entry;
        return true;
    }
    // A new key goes after the section's last non-blank line, before the blank
    // lines that separate it from the next section.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && trimBlanks(lineText(insertAt - 1)).isEmpty())
        --insertAt;
    insertLine(insertAt, entry);
    return true;
}
