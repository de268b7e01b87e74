#include "net/GbkByteDecoder.h"
#include "net/GbkCodec.h"
#include "net/Http.h"
#include "net/Utf16Words.h"

#include <array>
#include <optional>

namespace {

// The service's decoder returns at most this many bytes of a decoded text.
constexpr qsizetype kMaxDecodedBytes = 999999;

bool passesUnencoded(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'*' || c == u'-' || c == u'.' || c == u'@' || c == u'_';
}

// The value of each ASCII character as a hexadecimal digit, -1 for none.
constexpr auto kHexDigits = [] {
    std::array<signed char, 128> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i)
        digits['a' + i] = digits['A' + i] = static_cast<signed char>(10 + i);
    return digits;
}();

int hexDigit(QChar c)
{
    return c.unicode() < 128 ? kHexDigits[c.unicode()] : -1;
}

// ASCII characters that decode to themselves: all but '%' and '+'.
bool isPlain(QChar c)
{
    return c.unicode() < 0x80 && c != u'%' && c != u'+';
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

namespace {

// The replies the service sends: ASCII text, every percent group two
// hexadecimal digits, the bytes GBK that ByteDecoder reads. Decoded in one
// pass straight into the text, or no value for anything else.
std::optional<QString> decodeRegular(const QString &text)
{
    if (text.size() > kMaxDecodedBytes)
        return std::nullopt;
    QString decoded(text.size(), Qt::Uninitialized);
    Gbk::ByteDecoder gbk(decoded.data());
    const QChar *at = text.constBegin();
    const QChar *const end = text.constEnd();
    while (at != end) {
        const QChar *const run = at;
        while (end - at >= Utf16Words::Width) {
            const quint64 word = Utf16Words::load(at);
            if (Utf16Words::containsNonAscii(word) || Utf16Words::contains(word, u'%')
                || Utf16Words::contains(word, u'+'))
                break;
            at += Utf16Words::Width;
        }
        while (at != end && isPlain(*at))
            ++at;
        if (!gbk.putAscii(QStringView(run, at)))
            return std::nullopt;
        if (at == end)
            break;
        int byte = ' ';
        if (*at == u'%') {
            const int high = end - at > 2 ? hexDigit(at[1]) : -1;
            const int low = high >= 0 ? hexDigit(at[2]) : -1;
            if (low < 0)
                return std::nullopt;
            byte = high * 16 + low;
            at += 2;
        } else if (*at != u'+') {
            return std::nullopt;
        }
        ++at;
        if (!gbk.put(static_cast<unsigned char>(byte)))
            return std::nullopt;
    }
    if (!gbk.finished())
        return std::nullopt;
    decoded.truncate(gbk.end() - decoded.constData());
    return decoded;
}

} // namespace

// Replies as the service sends them are decoded by decodeRegular. Any other
// text in one pass over it: characters outside percent groups are taken as
// their GBK bytes (so plain Chinese text survives a decode unchanged), each
// group gives its byte, and the bytes are read as GBK once at the end.
QString UrlDecode(const QString &text)
{
    if (!text.contains(u'%')) {
        QString plain = text;
        return plain.replace(u'+', u' ');
    }
    if (std::optional<QString> regular = decodeRegular(text))
        return *std::move(regular);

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
