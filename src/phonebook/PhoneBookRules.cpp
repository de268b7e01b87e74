#include "phonebook/PhoneBookRules.h"

#include "net/GbkCodec.h"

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

PhoneBookRules::Import PhoneBookRules::importLines(const QByteArray &fileBytes, qsizetype count)
{
    Import result;
    QList<QByteArray> lines = fileBytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QByteArray bytes : lines) {
        if (count + result.taken.size() >= MaxEntries)
            break;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = trimBlanks(Gbk::decode(bytes));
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
