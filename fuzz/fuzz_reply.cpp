// Tagged replies come from the network: reading values and splitting records
// must cope with any text, every value found must stand in the reply, and the
// one-pass reading of a list's fields must read what TagValue reads.
#include "net/GbkCodec.h"
#include "net/RecordFields.h"
#include "net/Reply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requireWithin(const std::optional<QString> &value, const QString &text)
{
    if (value && !text.contains(*value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = Gbk::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    requireWithin(TagValue(reply, QStringLiteral("status")), reply);
    requireWithin(TagValue(reply, QStringLiteral("<msg>"), QStringLiteral("</msg>")), reply);
    for (const QString &record : splitRecords(reply, QStringLiteral("<order>"))) {
        if (record.contains(QLatin1String("<order>")))
            std::abort();
        requireWithin(TagValue(record, QStringLiteral("orderid")), record);
    }
    const QStringView names[] = {u"orderid", u"order", u"a"};
    const QList<QStringView> fields = recordFields(reply, u"<order>", names);
    qsizetype at = 0;
    for (const QStringView record : splitRecordViews(reply, u"<order>")) {
        for (const QStringView name : names) {
            const std::optional<QString> value = TagValue(record, name);
            if (at >= fields.size() || fields[at].isNull() != !value || (value && fields[at] != *value))
                std::abort();
            ++at;
        }
    }
    if (at != fields.size())
        std::abort();
    return 0;
}
