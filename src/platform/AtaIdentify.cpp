/*
 * Pulls the serial number out of raw ATA identify data, undoing the byte swap within each word
 * when the caller says the bytes come as the drive sent them.
 */
#include "platform/AtaIdentify.h"

#include "net/GbkCodec.h"

#include <utility>

namespace {
constexpr qsizetype kSerialOffset = 20;
constexpr qsizetype kSerialLength = 20;
} // namespace

QString ataSerialNumber(QByteArrayView identify, AtaTextOrder order)
{
    if (identify.size() < kSerialOffset + kSerialLength)
        return QString();
    QByteArray field = identify.sliced(kSerialOffset, kSerialLength).toByteArray();
    if (order == AtaTextOrder::SwappedWords) {
        // Each pair is swapped, so "BADC" becomes "ABCD". The field is 20 bytes, an even count, so
        // i + 1 stays inside it.
        for (qsizetype i = 0; i < field.size(); i += 2)
            std::swap(field[i], field[i + 1]);
    }
    const qsizetype end = field.indexOf('\0');
    if (end >= 0)
        field.truncate(end);
    return Gbk::decode(field).trimmed();
}
