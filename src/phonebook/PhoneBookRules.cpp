/*
 * Checks entries typed by hand and turns an import file's bytes into entries. decodeImportFile
 * chooses the encoding, splits the file into lines and marks lines whose bytes cannot be decoded.
 * importLines walks those lines in order, splits each into name and number, and cleans and checks
 * them with the same helpers as the add path. It stops when the book reaches MaxEntries or at the
 * first line with no separator.
 */
#include "phonebook/PhoneBookRules.h"

#include "net/GbkCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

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
    // Dashes are dropped before the check, so "138-0013-8000" passes, while "---" leaves nothing
    // and is refused.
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
    // Checks run in order and the first failure decides. The length limits count dashes too, so
    // "138-0013-8000" is 13 characters and passes, while a 14-character number is refused before
    // its digits are looked at.
    if (number.size() < MinNumberLength || number.size() > MaxNumberLength || !isNumber(number))
        return QStringLiteral("号码格式有误");
    if (count >= MaxEntries)
        return QStringLiteral("本地号簿最多能存储100条记录");
    return QString();
}

namespace {
bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

std::optional<QString> utf8Line(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QStringList textLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and "", and the empty last piece is dropped. A "\r" before
    // each "\n" stays, for importLines to chop.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}
} // namespace

PhoneBookRules::ImportText PhoneBookRules::decodeImportFile(const QByteArray &fileBytes)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    static const QByteArray utf16LittleMark("\xFF\xFE");
    static const QByteArray utf16BigMark("\xFE\xFF");
    ImportText result;
    // UTF-16 is chosen on its mark alone, and none of its lines is ever marked unreadable.
    for (const auto &[mark, encoding] : {std::pair{utf16LittleMark, QStringDecoder::Utf16LE},
                                         std::pair{utf16BigMark, QStringDecoder::Utf16BE}}) {
        if (fileBytes.startsWith(mark)) {
            QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
            result.lines = textLines(utf16.decode(fileBytes.sliced(mark.size())));
            return result;
        }
    }
    const bool markedUtf8 = fileBytes.startsWith(utf8Mark);
    QList<QByteArray> byteLines = (markedUtf8 ? fileBytes.sliced(utf8Mark.size()) : fileBytes).split('\n');
    if (!byteLines.isEmpty() && byteLines.last().isEmpty())
        byteLines.removeLast();

    // GBK text is almost never valid UTF-8 once it holds a Chinese character,
    // and plain ASCII reads the same either way: the file is UTF-8 when no
    // fewer of its lines read as UTF-8 than fail to.
    QList<std::optional<QString>> utf8(byteLines.size());
    int utf8Lines = 0;
    int brokenLines = 0;
    for (qsizetype i = 0; i < byteLines.size(); ++i) {
        utf8[i] = utf8Line(byteLines.at(i));
        // Lines that decode but are pure ASCII count for neither side.
        if (!utf8[i])
            ++brokenLines;
        else if (!isAscii(byteLines.at(i)))
            ++utf8Lines;
    }
    if (!markedUtf8 && brokenLines > 0 && utf8Lines < brokenLines) {
        result.lines = textLines(Gbk::decode(fileBytes));
        return result;
    }
    for (qsizetype i = 0; i < byteLines.size(); ++i) {
        result.lines << utf8[i].value_or(QString());
        if (!utf8[i])
            result.unreadable << int(i + 1);
    }
    return result;
}

QString PhoneBookRules::unreadableLinesText(const QList<int> &lines)
{
    QStringList numbers;
    for (const int line : lines)
        numbers << QString::number(line);
    return QStringLiteral("第%1行含有无法识别的字符，未导入").arg(numbers.join(QStringLiteral("、")));
}

PhoneBookRules::Import PhoneBookRules::importLines(const QByteArray &fileBytes, qsizetype count)
{
    Import result;
    const ImportText file = decodeImportFile(fileBytes);
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        // The limit is checked before each line, so lines after the book fills are not looked at,
        // not even to report them as unreadable or malformed.
        if (count + result.taken.size() >= MaxEntries)
            break;
        if (file.unreadable.contains(int(i + 1))) {
            result.unreadableLines << int(i + 1);
            continue;
        }
        QString text = file.lines.at(i);
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const QString line = trimBlanks(text);
        QStringList fields;
        // A blank wins over a comma, so "张三 138,1" splits on the blank. Doubled blanks make empty
        // fields: in "张三  13800138000" the number field is "", so the line is skipped.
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
