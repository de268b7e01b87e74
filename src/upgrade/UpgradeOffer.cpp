/*
 * Pure helpers behind the upgrade window: listing the upgrade paths open to an edition code, and
 * converting between the service's yuan strings, whole fen and displayed text. Prices travel as
 * integer fen, so differences of two editions and the coupon cut are exact integer arithmetic.
 */
#include "upgrade/UpgradeOffer.h"

#include <cmath>

namespace {
const char *const kEditions[] = {"Tavo版", "Pelin版", "Zorin版", "Cadra版", "Quill版"};
constexpr int kTopTarget = 4; // editions above this one are not sold as upgrades
} // namespace

QList<UpgradeOffer::Path> UpgradeOffer::pathsFrom(const QString &level)
{
    bool isNumber = false;
    const int current = level.toInt(&isNumber);
    QList<Path> paths;
    if (!isNumber || current < 0 || current >= kTopTarget)
        return paths;
    // Counts down from the top target, so code "1" gives targets 4, 3, 2 in that order;
    // kEditions[current] is only read after the range check has passed.
    for (int target = kTopTarget; target > current; --target)
        paths.append({QString::fromUtf8(kEditions[current]) + QLatin1String("->") + QString::fromUtf8(kEditions[target]),
                      target});
    return paths;
}

std::optional<qint64> UpgradeOffer::toFen(const QString &price)
{
    bool ok = false;
    const double yuan = price.trimmed().toDouble(&ok);
    // The 1e12 bound keeps yuan * 100 well inside qint64 before llround; "1280.00" becomes 128000.
    if (!ok || !std::isfinite(yuan) || std::abs(yuan) > 1e12)
        return std::nullopt;
    return qint64(std::llround(yuan * 100));
}

QString UpgradeOffer::plainYuan(qint64 fen)
{
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = fen < 0 ? -fen : fen;
    QString text = QString::number(magnitude / 100);
    if (const qint64 cents = magnitude % 100; cents != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        // 9950 fen gives "99" plus ".50", chopped to "99.5"; whole amounts get no decimal point at
        // all.
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return sign + text;
}

qint64 UpgradeOffer::couponFen(qint64 listDifferenceFen)
{
    // Integer division truncates toward zero: 12345 fen gives 86415 / 10 = 8641.
    return listDifferenceFen * 7 / 10;
}

QString UpgradeOffer::cleanCoupon(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
}
