/*
 * Pure helpers for the login. Parsing service time is handed to ListTime, the clock check compares
 * whole hours, and the shown name is chosen by two patterns.
 */
#include "account/LoginRules.h"

#include "core/ListTime.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {
qint64 hourNumber(const QDateTime &time)
{
    // Hours are counted from the Julian day, so crossings of midnight count: 23:30 on one day and
    // 05:10 on the next differ by 6, which is not beyond the limit.
    return time.date().toJulianDay() * 24 + time.time().hour();
}
} // namespace

std::optional<QDateTime> LoginRules::parseServiceTime(const QString &text)
{
    return ListTime::parse(text);
}

bool LoginRules::clockOffBeyondSixHours(const QDateTime &serviceTime, const QDateTime &localTime)
{
    return std::llabs(hourNumber(localTime) - hourNumber(serviceTime)) > 6;
}

QString LoginRules::shownLoginName(const QString &typed, const QString &serviceName)
{
    static const QRegularExpression mobile(QStringLiteral("^1[3458][0-9]{5,9}$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(QStringLiteral("^[0-9a-z_]{2,18}@[0-9a-z]{2,6}.[a-z]{2,3}$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool typedIsBetter = mobile.match(serviceName).hasMatch() || email.match(serviceName).hasMatch();
    return typedIsBetter ? typed : serviceName;
}
