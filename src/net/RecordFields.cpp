#include "net/RecordFields.h"

#include "net/Utf16Words.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// The next '<' from at, or end.
const QChar *findTagStart(const QChar *at, const QChar *end)
{
    while (end - at >= Utf16Words::Width && !Utf16Words::contains(Utf16Words::load(at), u'<'))
        at += Utf16Words::Width;
    return std::find(at, end, u'<');
}

// Compared inline: this runs at every tag of a 2000-order list.
bool beginsWith(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// text begins with name, then '>'.
bool beginsWithTag(QStringView text, QStringView name)
{
    return text.size() > name.size() && text[name.size()] == u'>' && beginsWith(text, name);
}

} // namespace

QList<QStringView> recordFields(QStringView reply, QStringView recordOpenTag, std::span<const QStringView> names,
                                qsizetype maxRecords)
{
    QList<QStringView> fields;
    if (!recordOpenTag.startsWith(u'<'))
        return fields;
    const qsizetype count = qsizetype(names.size());
    // Per name in the current record: where its value starts once its first
    // open tag is read, kUnread before, kDone once its close tag is read.
    constexpr qsizetype kUnread = -1;
    constexpr qsizetype kDone = -2;
    QVarLengthArray<qsizetype, 16> valueStart(count);
    QStringView *record = nullptr; // the current record's fields
    const QChar *const begin = reply.begin();
    const QChar *const end = reply.end();
    for (const QChar *at = findTagStart(begin, end); at != end; at = findTagStart(at + 1, end)) {
        const QStringView tag(at, end);
        if (beginsWith(tag, recordOpenTag)) {
            if (fields.size() / qMax(count, qsizetype(1)) >= maxRecords)
                break;
            fields.resize(fields.size() + count);
            record = fields.data() + fields.size() - count;
            std::fill(valueStart.begin(), valueStart.end(), kUnread);
            at += recordOpenTag.size() - 1;
            continue;
        }
        if (!record)
            continue;
        // "</name>" after the name's value, or the name's first "<name>".
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        const QStringView rest = tag.sliced(closing ? 2 : 1);
        const qsizetype position = at - begin;
        for (qsizetype i = 0; i < count; ++i) {
            const QStringView name = names[size_t(i)];
            const bool wanted = closing ? valueStart[i] >= 0 : valueStart[i] == kUnread;
            if (!wanted || !beginsWithTag(rest, name))
                continue;
            if (closing) {
                record[i] = reply.sliced(valueStart[i], position - valueStart[i]);
                valueStart[i] = kDone;
            } else {
                valueStart[i] = position + 1 + name.size() + 1;
            }
            break;
        }
    }
    return fields;
}
