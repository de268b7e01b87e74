/*
 * Turns version parts into one whole number and back into dotted text. It reads the service's
 * offered version and release time leniently: a bad version gives nothing, and a release time in
 * no known form is returned unchanged.
 */
#include "update/UpdateVersion.h"

#include "BuildConfig.h"

#include <QDateTime>

#include <cmath>

namespace UpdateVersion {

qint64 number(int major, int minor, int revision)
{
    // The parts are joined as decimal text, not multiplied: (1, 6, 10) gives "1610", which is
    // 1610.
    return (QString::number(major) + QString::number(minor) + QString::number(revision)).toLongLong();
}

qint64 clientNumber()
{
    return number(BuildConfig::VersionMajor, BuildConfig::VersionMinor, BuildConfig::VersionRevision);
}

QString text(qint64 number)
{
    // Padding to three digits gives room for both dots. 7 becomes "007", then "00.7" after the
    // first insert, then "0.0.7" after the second.
    QString digits = QString::number(number).rightJustified(3, QLatin1Char('0'));
    digits.insert(digits.size() - 1, QLatin1Char('.'));
    digits.insert(digits.size() - 3, QLatin1Char('.'));
    return digits;
}

std::optional<qint64> offeredNumber(const QString &verid)
{
    // Above 2^53 a double no longer holds every whole number.
    constexpr double kLargest = 9007199254740992.0;
    bool ok = false;
    const double value = verid.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= kLargest)
        return std::nullopt;
    // Only the whole part counts: "167.9" gives 167, and "-0.5" gives -1.
    return static_cast<qint64>(std::floor(value));
}

QString releaseDate(const QString &vertime)
{
    const QString trimmed = vertime.trimmed();
    static const char *const formats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d",
                                          "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"};
    // The formats are tried in order. The first that parses wins, and only its date part is kept.
    for (const char *format : formats) {
        const QDateTime when = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (when.isValid())
            return when.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // The untrimmed original is returned, as the service sent it.
    return vertime;
}

} // namespace UpdateVersion
