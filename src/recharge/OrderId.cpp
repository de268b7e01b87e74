/*
 * Builds client order numbers from the time read through Clock: 14 digits of date and time, digits
 * cut from the millisecond count, then either one random digit or a two-digit index.
 */
#include "recharge/OrderId.h"

#include "core/Clock.h"

#include <QRandomGenerator>

namespace {
QString lastDigits(qint64 count, int digits)
{
    // Keeps the last digits and left-pads if the count is shorter: 1234567 with 3 digits gives
    // "567".
    return QString::number(count).right(digits).rightJustified(digits, QLatin1Char('0'));
}
} // namespace

QString MakeOrderId()
{
    const QDateTime now = Clock::now();
    const int random = int(QRandomGenerator::global()->bounded(10));
    return now.toString(QStringLiteral("yyyyMMddhhmmss")) + lastDigits(now.toMSecsSinceEpoch(), 3)
        + QString::number(random);
}

QString MakeBatchOrderId(int index)
{
    const QDateTime now = Clock::now();
    return now.toString(QStringLiteral("yyyyMMddhhmmss")) + lastDigits(now.toMSecsSinceEpoch(), 2)
        + QString::number(index).rightJustified(2, QLatin1Char('0'));
}
