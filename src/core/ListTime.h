#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Times as the service sends them ("2024-03-05 14:07:00", also with "/" or
// without seconds) and as the client's lists show them.
namespace ListTime {

std::optional<QDateTime> parse(const QString &text);

// "03/05 14:07": two-digit month and day, 24-hour time. A text that is not a
// time is shown as it came, with "-" written as "/".
QString monthDayTime(QStringView text);

// "03/05 14:07" of a local time, as the list shows a new order's time.
QString monthDayTime(const QDateTime &time);

// "2024-03-05 14:07"; a text that is not a time is shown as it came.
QString dateMinutes(const QString &text);

} // namespace ListTime
