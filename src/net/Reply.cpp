#include "net/Reply.h"

std::optional<QString> TagValue(const QString &reply, const QString &openTag,
                                const QString &closeTag)
{
    const qsizetype open = reply.indexOf(openTag);
    if (open < 0)
        return std::nullopt;
    const qsizetype start = open + openTag.size();
    const qsizetype close = reply.indexOf(closeTag, start);
    if (close < 0)
        return std::nullopt;
    return reply.mid(start, close - start);
}

std::optional<QString> TagValue(const QString &reply, const QString &name)
{
    return TagValue(reply, u'<' + name + u'>', QLatin1String("</") + name + u'>');
}

QStringList splitRecords(const QString &reply, const QString &recordOpenTag)
{
    QStringList records;
    if (recordOpenTag.isEmpty())
        return records;
    qsizetype at = reply.indexOf(recordOpenTag);
    while (at >= 0) {
        const qsizetype start = at + recordOpenTag.size();
        at = reply.indexOf(recordOpenTag, start);
        records.append(reply.mid(start, (at < 0 ? reply.size() : at) - start));
    }
    return records;
}
