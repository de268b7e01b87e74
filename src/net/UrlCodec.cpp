#include "net/GbkCodec.h"
#include "net/Http.h"

namespace {

// The service's decoder returns at most this many bytes of a decoded text.
constexpr qsizetype kMaxDecodedBytes = 999999;

bool passesUnencoded(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'*' || c == u'-' || c == u'.' || c == u'@' || c == u'_';
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The decoded bytes, written by index: appending byte by byte to a
// QByteArray costs more than the rest of decoding a 2000-order list.
class ByteSink
{
public:
    explicit ByteSink(qsizetype expected)
        : m_bytes(expected, Qt::Uninitialized)
    {
    }
    qsizetype size() const { return m_size; }
    void put(char byte)
    {
        if (m_size == m_bytes.size())
            m_bytes.resize(2 * m_size + 16);
        m_bytes.data()[m_size++] = byte;
    }
    void put(const QByteArray &bytes)
    {
        for (const char byte : bytes)
            put(byte);
    }
    QByteArray take(qsizetype limit)
    {
        m_bytes.truncate(qMin(m_size, limit));
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

} // namespace

QString UrlEncode(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        if (c == u' ') {
            out += u'+';
            ++i;
        } else if (passesUnencoded(c)) {
            out += QChar(c);
            ++i;
        } else {
            // A run of characters to encode, converted at once.
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end) != u' ' && !passesUnencoded(text.at(end).unicode()))
                ++end;
            for (const char byte : Gbk::encode(text.mid(i, end - i))) {
                const auto b = static_cast<unsigned char>(byte);
                out += u'%';
                out += QLatin1Char(hex[b >> 4]);
                out += QLatin1Char(hex[b & 0x0F]);
            }
            i = end;
        }
    }
    return out;
}

// One pass over the text: characters outside percent groups are taken as
// their GBK bytes (so plain Chinese text survives a decode unchanged), each
// group gives its byte, and the bytes are read as GBK once at the end.
QString UrlDecode(const QString &text)
{
    if (!text.contains(u'%')) {
        QString plain = text;
        return plain.replace(u'+', u' ');
    }

    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    // Every character outside a run of non-ASCII ones gives at most one byte.
    ByteSink bytes(qMin(size, kMaxDecodedBytes));
    qsizetype i = 0;
    while (i < size && bytes.size() < kMaxDecodedBytes) {
        const char16_t c = chars[i].unicode();
        if (c == u'%') {
            // The characters up to the next "%" after a "%": two are read as
            // hexadecimal as far as they are hexadecimal digits ("%4G" gives
            // 0x04, "%GG" a NUL byte); a lone one is kept as it is.
            const bool first = i + 1 < size && chars[i + 1] != u'%';
            const bool second = first && i + 2 < size && chars[i + 2] != u'%';
            if (second) {
                int value = 0;
                if (const int high = hexDigit(chars[i + 1]); high >= 0) {
                    value = high;
                    if (const int low = hexDigit(chars[i + 2]); low >= 0)
                        value = value * 16 + low;
                }
                bytes.put(static_cast<char>(value));
                i += 3;
            } else {
                i += 1;
            }
            continue;
        }
        if (c < 0x80) {
            // A character outside a percent group: ASCII as its byte ("+" is a blank).
            bytes.put(c == u'+' ? ' ' : static_cast<char>(c));
            ++i;
            continue;
        }
        // A run of other characters, converted at once.
        qsizetype end = i + 1;
        while (end < size && chars[end].unicode() >= 0x80)
            ++end;
        bytes.put(Gbk::encode(text.mid(i, end - i)));
        i = end;
    }
    return Gbk::decode(bytes.take(kMaxDecodedBytes));
}
