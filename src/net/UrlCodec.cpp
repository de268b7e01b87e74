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

// Characters outside percent groups are taken as their GBK bytes, so plain
// Chinese text survives a decode unchanged.
void appendBytes(QByteArray &out, QStringView piece)
{
    for (const QChar c : piece) {
        if (c.unicode() >= 0x80) {
            out += Gbk::encode(piece.toString());
            return;
        }
    }
    for (const QChar c : piece)
        out += static_cast<char>(c.unicode());
}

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

QString UrlDecode(const QString &text)
{
    QString plain = text;
    plain.replace(u'+', u' ');
    if (!plain.contains(u'%'))
        return plain;

    QByteArray bytes;
    bytes.reserve(qMin(plain.size(), kMaxDecodedBytes));
    const QStringView view(plain);
    qsizetype percent = view.indexOf(u'%');
    appendBytes(bytes, view.left(percent));
    while (percent >= 0 && bytes.size() < kMaxDecodedBytes) {
        const qsizetype next = view.indexOf(u'%', percent + 1);
        const QStringView piece = view.sliced(percent + 1, (next < 0 ? view.size() : next) - percent - 1);
        if (piece.size() == 1) {
            appendBytes(bytes, piece);
        } else if (piece.size() >= 2) {
            // The two characters after "%" are read as hexadecimal as far as they
            // are hexadecimal digits: "%4G" gives 0x04, "%GG" a NUL byte.
            int value = 0;
            const int high = hexDigit(piece.at(0));
            if (high >= 0) {
                value = high;
                const int low = hexDigit(piece.at(1));
                if (low >= 0)
                    value = value * 16 + low;
            }
            bytes += static_cast<char>(value);
            appendBytes(bytes, piece.sliced(2));
        }
        percent = next;
    }
    bytes.truncate(kMaxDecodedBytes);
    return Gbk::decode(bytes);
}
