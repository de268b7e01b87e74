#include "phonebook/PhoneBookRules.h"

#include "net/GbkCodec.h"

#include <QStringDecoder>

namespace {
// Only blanks are trimmed from an import line, not tabs.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString PhoneBookRules::cleanName(QString name)
{
    return name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
}

QString PhoneBookRules::cleanNumber(QString number)
{
    return number.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
}

bool PhoneBookRules::isNumber(const QString &number)
{
    QString digits = number;
    digits.remove(QLatin1Char('-'));
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString PhoneBookRules::addRefusal(const QString &name, const QString &number, qsizetype count)
{
    if (name.isEmpty() || number.isEmpty())
        return QStringLiteral("客户名或手机号为空");
    if (name.size() > MaxNameLength)
        return QStringLiteral("客户名过长");
    if (number.size() < MinNumberLength || number.size() > MaxNumberLength || !isNumber(number))
        return QStringLiteral("号码格式有误");
    if (count >= MaxEntries)
        return QStringLiteral("本地号簿最多能存储100条记录");
    return QString();
}

QString PhoneBookRules::decodeImportFile(const QByteArray &fileBytes)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    if (fileBytes.startsWith(utf8Mark))
        return QString::fromUtf8(fileBytes.sliced(utf8Mark.size()));
    // GBK text is almost never valid UTF-8 once it holds a Chinese character,
    // and plain ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(fileBytes);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(fileBytes);
}

PhoneBookRules::Import PhoneBookRules::importLines(const QByteArray &fileBytes, qsizetype count)
{
    Import result;
    QStringList lines = decodeImportFile(fileBytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QString text : lines) {
        if (count + result.taken.size() >= MaxEntries)
            break;
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const QString line = trimBlanks(text);
        QStringList fields;
        if (line.contains(QLatin1Char(' ')))
            fields = line.split(QLatin1Char(' '));
        else if (line.contains(QLatin1Char(',')))
            fields = line.split(QLatin1Char(','));
        else {
            result.formatError = true;
            break;
        }
        // A "/" or blank in a name would split the entry when the book is read back.
        const QString name = cleanName(fields.at(0));
        const QString number = fields.at(1);
        if (name.size() <= MaxNameLength && isNumber(number))
            result.taken.append({name, number});
    }
    return result;
}
