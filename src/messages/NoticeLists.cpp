#include "messages/NoticeLists.h"

#include "core/ListTime.h"
#include "net/Reply.h"

#include <algorithm>

namespace {
// A missing tag gives an empty string, which leaves the cell empty.
QString value(const QString &record, const char *name)
{
    return TagValue(record, QLatin1String(name)).value_or(QString());
}
} // namespace

QColor NoticeRow::titleColour() const
{
    // Today's colour wins over pinned: a pinned notice of today is blue.
    if (today)
        return NoticeLists::TodayColour;
    if (pinned)
        return NoticeLists::PinnedColour;
    return {};
}

QList<NoticeRow> NoticeLists::noticeRows(const QString &reply, const QDate &today)
{
    QList<NoticeRow> rows;
    for (const QString &record : splitRecords(reply, QStringLiteral("<notice>"))) {
        NoticeRow row;
        row.id = value(record, "noticeid");
        row.title = value(record, "title");
        const QString added = value(record, "addtime");
        row.time = ListTime::monthDayTime(added);
        row.pinned = value(record, "istop").trimmed() == QLatin1String("1");
        const auto addedAt = ListTime::parse(added);
        // An "addtime" that ListTime::parse cannot read marks the row as not of today.
        row.today = addedAt && addedAt->date() == today;
        rows << row;
    }
    // stable_partition keeps the order inside each group: rows A, B (pinned), C, D (pinned) become
    // B, D, A, C.
    std::stable_partition(rows.begin(), rows.end(), [](const NoticeRow &row) { return row.pinned; });
    return rows;
}

bool NoticeLists::isAnswer(const QString &reply)
{
    // Compares the optional value, so a reply without "<status>" is false. The match is exact and
    // untrimmed.
    return TagValue(reply, QStringLiteral("status")) == QLatin1String("0");
}

QList<BulletinRow> NoticeLists::bulletinRows(const QString &reply)
{
    QList<BulletinRow> rows;
    for (const QString &record : splitRecords(reply, QStringLiteral("<ma>"))) {
        // The reason comes from "mlevel", and the recovery time passes through
        // ListTime::dateMinutes.
        rows << BulletinRow{value(record, "corp"), value(record, "amount"),
                            ListTime::dateMinutes(value(record, "recovertime")), value(record, "mlevel")};
    }
    return rows;
}
