#include "core/ListTime.h"

std::optional<QDateTime> ListTime::parse(const QString &text)
{
    static const char *const formats[] = {"yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m",
                                          "yyyy/M/d H:m",   "yyyy-M-d",       "yyyy/M/d"};
    const QString trimmed = text.trimmed();
    for (const char *format : formats) {
        const QDateTime time = QDateTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString ListTime::monthDayTime(const QString &text)
{
    const auto time = parse(text);
    QString shown = time ? time->toString(QStringLiteral("MM/dd HH:mm")) : text;
    return shown.replace(QLatin1Char('-'), QLatin1Char('/'));
}

QString ListTime::dateMinutes(const QString &text)
{
    const auto time = parse(text);
    return time ? time->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : text;
}
