#pragma once

#include <QChar>
#include <QStringView>

#include <algorithm>

namespace Gbk {

// The characters of the two-byte sequences, lead byte 0x81-0xFE by trail
// byte 0x40-0xFF, as decode() reads each pair; 0 where a pair is not one
// character (the trail bytes 0x7F and 0xFF). Built on first use.
const char16_t *pairTable();

// Decodes GBK a byte at a time into a buffer, for readers that produce the
// bytes themselves (percent-decoding), with no converter call per character.
// It reads ASCII and two-byte characters exactly as decode() does, and
// refuses what it leaves to decode(): put() is false for the single bytes
// 0x80 and 0xFF and for a lead byte followed by no trail byte, and
// finished() is false while a lead byte still waits for its trail byte.
class ByteDecoder
{
public:
    explicit ByteDecoder(QChar *out)
        : m_out(out)
        , m_pairs(pairTable())
    {
    }

    bool put(unsigned char byte)
    {
        if (m_lead) {
            const char16_t pair = byte >= 0x40 ? m_pairs[(m_lead - 0x81) * 0xC0 + (byte - 0x40)] : 0;
            m_lead = 0;
            if (!pair)
                return false;
            *m_out++ = QChar(pair);
            return true;
        }
        if (byte < 0x80) {
            *m_out++ = QChar(byte);
            return true;
        }
        if (byte == 0x80 || byte == 0xFF)
            return false;
        m_lead = byte;
        return true;
    }

    // ASCII bytes, the bulk of a reply, as they are; the first may end a
    // two-byte character.
    bool putAscii(QStringView run)
    {
        if (run.isEmpty())
            return true;
        if (m_lead) {
            if (!put(static_cast<unsigned char>(run.front().unicode())))
                return false;
            run = run.sliced(1);
        }
        m_out = std::copy(run.begin(), run.end(), m_out);
        return true;
    }

    bool finished() const { return !m_lead; }
    // Past the last character written.
    QChar *end() const { return m_out; }

private:
    QChar *m_out;
    const char16_t *m_pairs;
    unsigned char m_lead = 0;
};

} // namespace Gbk
