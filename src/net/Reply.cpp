/*
 * Reads values out of the service's tagged replies by plain substring search, with no handling of
 * nesting or attributes. Every TagValue overload ends in valueBetween: the QString overloads
 * forward to it, and the view overload first builds "<name>" and "</name>" on the stack.
 * splitRecordViews cuts a reply into record pieces for the view overload of TagValue to read, and
 * splitRecords copies those pieces into strings.
 */
#include "net/Reply.h"

#include <QVarLengthArray>

namespace {

std::optional<QString> valueBetween(QStringView reply, QStringView openTag, QStringView closeTag)
{
    const qsizetype open = reply.indexOf(openTag);
    if (open < 0)
        return std::nullopt;
    const qsizetype start = open + openTag.size();
    // The close tag is searched for only from the end of the open tag: for "<a>x</a>", open is 0,
    // start is 3, close is 4, and the value is "x".
    const qsizetype close = reply.indexOf(closeTag, start);
    if (close < 0)
        return std::nullopt;
    return reply.mid(start, close - start).toString();
}

} // namespace

std::optional<QString> TagValue(const QString &reply, const QString &openTag,
                                const QString &closeTag)
{
    return valueBetween(reply, openTag, closeTag);
}

std::optional<QString> TagValue(const QString &reply, const QString &name)
{
    return TagValue(QStringView(reply), QStringView(name));
}

std::optional<QString> TagValue(QStringView reply, QStringView name)
{
    // The tags are built on the stack: this runs for every field of every record.
    QVarLengthArray<QChar, 32> openTag;
    openTag.append(u'<');
    openTag.append(name.constData(), name.size());
    openTag.append(u'>');
    QVarLengthArray<QChar, 32> closeTag;
    closeTag.append(u'<');
    closeTag.append(u'/');
    closeTag.append(name.constData(), name.size());
    closeTag.append(u'>');
    return valueBetween(reply, QStringView(openTag.constData(), openTag.size()),
                        QStringView(closeTag.constData(), closeTag.size()));
}

QStringList splitRecords(const QString &reply, const QString &recordOpenTag)
{
    QStringList records;
    for (const QStringView record : splitRecordViews(reply, recordOpenTag))
        records.append(record.toString());
    return records;
}

QList<QStringView> splitRecordViews(QStringView reply, QStringView recordOpenTag)
{
    QList<QStringView> records;
    // With an empty tag, indexOf would match at start every time and the loop would never move
    // forward.
    if (recordOpenTag.isEmpty())
        return records;
    qsizetype at = reply.indexOf(recordOpenTag);
    while (at >= 0) {
        const qsizetype start = at + recordOpenTag.size();
        at = reply.indexOf(recordOpenTag, start);
        // Each piece runs from the end of its open tag to the next open tag or to the reply's end:
        // "x<r>a<r>b" gives "a" and "b".
        records.append(reply.sliced(start, (at < 0 ? reply.size() : at) - start));
    }
    return records;
}

bool isSessionRefused(const QString &reply)
{
    const std::optional<QString> status = TagValue(reply, QStringLiteral("status"));
    // An empty optional never equals a string, so a reply without a status counts as not refused.
    return status == QLatin1String("100") || status == QLatin1String("101");
}
