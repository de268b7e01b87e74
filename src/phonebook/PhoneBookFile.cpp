#include "phonebook/PhoneBookFile.h"

#include "net/GbkCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

QList<PhoneEntry> PhoneBookText::parse(const QString &text)
{
    // Line breaks separate like blanks, so a downloaded book never splits pb.db's one line.
    static const QRegularExpression separators(QStringLiteral("[ \r\n]"));
    QList<PhoneEntry> entries;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(QLatin1Char('/'));
        entries.append({parts.at(0), parts.value(1)});
    }
    return entries;
}

QString PhoneBookText::compose(const QList<PhoneEntry> &entries)
{
    QStringList pieces;
    pieces.reserve(entries.size());
    for (const PhoneEntry &entry : entries)
        pieces << entry.name + QLatin1Char('/') + entry.number;
    QString text = pieces.join(QLatin1Char(' '));
    // Only blanks are trimmed, as the book's own separator.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    qsizetype end = text.size();
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QList<PhoneEntry> PhoneBookFile::fromBytes(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    for (const char lineEnd : {'\r', '\n'}) {
        const qsizetype at = bytes.indexOf(lineEnd);
        if (at >= 0 && at < end)
            end = at;
    }
    return PhoneBookText::parse(Gbk::decode(bytes.left(end)));
}

std::optional<QList<PhoneEntry>> PhoneBookFile::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QList<PhoneEntry>();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readLine();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return fromBytes(line);
}

bool PhoneBookFile::write(const QString &path, const QList<PhoneEntry> &entries)
{
    const QByteArray bytes = Gbk::encode(PhoneBookText::compose(entries)) + "\r\n";
    // Unbuffered, so a full disk shows in write(): a buffered write that fails
    // later can still be committed as a cut-off file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
