#include "orders/OrderStatus.h"

#include <array>

namespace OrderStatus {

namespace {

const std::array<const QString *, 5> kTexts = {&Submitted, &Recharging, &Succeeded, &Failed, &PartlyDone};

// Reads up to maxDigits digits at pos (at least one); -1 when none.
int readNumber(QStringView text, qsizetype &pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos].isDigit() && text[pos].unicode() < 0x80) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool readSeparator(QStringView text, qsizetype &pos, std::initializer_list<char16_t> separators)
{
    if (pos >= text.size())
        return false;
    for (const char16_t separator : separators) {
        if (text[pos] == separator) {
            ++pos;
            return true;
        }
    }
    return false;
}

// The service's date-time forms, read by hand: this runs for every row of a
// 2000-order list.
QDateTime parseServiceTime(QStringView text)
{
    qsizetype pos = 0;
    const int year = readNumber(text, pos, 4);
    if (pos != 4 || !readSeparator(text, pos, {u'-', u'/'}))
        return {};
    const int month = readNumber(text, pos, 2);
    if (month < 0 || !readSeparator(text, pos, {u'-', u'/'}))
        return {};
    const int day = readNumber(text, pos, 2);
    const QDate date(year, month, day);
    if (day < 0 || !date.isValid())
        return {};
    if (pos == text.size())
        return QDateTime(date, QTime(0, 0));
    if (!readSeparator(text, pos, {u' ', u'T'}))
        return {};
    const int hour = readNumber(text, pos, 2);
    if (hour < 0 || !readSeparator(text, pos, {u':'}))
        return {};
    const int minute = readNumber(text, pos, 2);
    int second = 0;
    if (minute >= 0 && readSeparator(text, pos, {u':'}))
        second = readNumber(text, pos, 2);
    const QTime time(hour, minute, second);
    if (minute < 0 || second < 0 || pos != text.size() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QString text(const QString &ostatus)
{
    if (ostatus.size() == 1 && ostatus[0] >= u'0' && ostatus[0] <= u'4')
        return *kTexts[ostatus[0].unicode() - u'0'];
    return QString();
}

QString code(const QString &statusText)
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (*kTexts[i] == statusText)
            return QString::number(i);
    }
    return QString();
}

QColor colour(const QString &statusText)
{
    if (statusText == Succeeded)
        return SucceededColour;
    if (statusText == Failed || statusText == PartlyDone)
        return FailedColour;
    return QColor();
}

bool isPending(const QString &statusText)
{
    return statusText == Submitted || statusText == Recharging;
}

QString listTime(const QString &addtime)
{
    const QDateTime time = parseServiceTime(addtime.trimmed());
    if (time.isValid())
        return listTime(time);
    QString shown = addtime;
    return shown.replace(u'-', u'/');
}

QString listTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("MM/dd hh:mm"));
}

} // namespace OrderStatus
