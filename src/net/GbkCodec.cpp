#include "net/GbkCodec.h"

#include "net/GbkByteDecoder.h"
#include "platform/SystemGbk.h"

#include <array>
#include <cstring>

namespace Gbk {

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;
constexpr int kTrailSlots = 0xFF - 0x40 + 1;

bool isAscii(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= quint8(data[i]);
    return !(seen & 0x8080808080808080ULL);
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

const char16_t *pairTable()
{
    // Read from the system's converter once, a lead byte's 190 pairs per call.
    static const auto table = [] {
        std::array<char16_t, kLeads * kTrailSlots> pairs{};
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            QByteArray sequences;
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail != 0x7F)
                    sequences.append(char(lead)).append(char(trail));
            }
            const QString chars = SystemGbk::decode(sequences);
            char16_t *row = pairs.data() + (lead - 0x81) * kTrailSlots;
            // Only where every pair gave one character do they line up.
            if (chars.size() != sequences.size() / 2)
                continue;
            qsizetype at = 0;
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const QChar c = chars.at(at++);
                if (!c.isSurrogate())
                    row[trail - 0x40] = c.unicode();
            }
        }
        return pairs;
    }();
    return table.data();
}

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // The service's replies are ASCII with their texts percent-encoded.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    ByteDecoder decoder(text.data());
    for (const char byte : bytes) {
        if (!decoder.put(quint8(byte)))
            return SystemGbk::decode(bytes);
    }
    if (!decoder.finished())
        return SystemGbk::decode(bytes);
    text.truncate(decoder.end() - text.constData());
    return text;
}

QByteArray encode(const QString &text)
{
    // Addresses and most form values are ASCII, which GBK keeps byte for
    // byte; the system's converter is loaded only for other text.
    if (isAscii(text))
        return text.toLatin1();
    return SystemGbk::encode(text);
}

bool canEncode(const QString &text)
{
    // A GBK character's bytes never include '?' (trail bytes start at 0x40),
    // so every '?' encoded beyond those of the text stands for a lost character.
    return encode(text).count('?') == text.count(u'?');
}

} // namespace Gbk
