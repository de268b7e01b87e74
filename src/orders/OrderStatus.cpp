/*
 * Maps the five status codes to their list texts and back through one table whose index is the
 * code, and gives each text its colour and whether it is pending.
 */
#include "orders/OrderStatus.h"

#include <array>

namespace OrderStatus {

namespace {

const std::array<const QString *, 5> kTexts = {&Submitted, &Recharging, &Succeeded, &Failed, &PartlyDone};

} // namespace

QString text(QStringView ostatus)
{
    // One character from '0' to '4' only: "3" indexes entry 3, Failed, while "03" or "5" give an
    // empty text.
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

} // namespace OrderStatus
