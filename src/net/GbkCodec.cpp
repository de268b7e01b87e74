#include "net/GbkCodec.h"

#include "net/GbkByteDecoder.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

// The system's converter, for the sequences ByteDecoder leaves to it.
QString decodeWithConverter(const QByteArray &bytes)
{
    // A lead byte cut off at the end would be dropped silently; a NUL after
    // it (never a GBK trail byte) turns it into a replacement character, and
    // the NUL itself is the last character decoded.
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes + '\0');
    text.chop(1);
    return text;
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
            const QString chars = decodeWithConverter(sequences);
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
            return decodeWithConverter(bytes);
    }
    if (!decoder.finished())
        return decodeWithConverter(bytes);
    text.truncate(decoder.end() - text.constData());
    return text;
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

bool canEncode(const QString &text)
{
    // A GBK character's bytes never include '?' (trail bytes start at 0x40),
    // so every '?' encoded beyond those of the text stands for a lost character.
    return encode(text).count('?') == text.count(u'?');
}

} // namespace Gbk
