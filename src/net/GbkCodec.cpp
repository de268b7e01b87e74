#include "net/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // A lead byte cut off at the end would be dropped silently; a NUL after
    // it (never a GBK trail byte) turns it into a replacement character, and
    // the NUL itself is the last character decoded.
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes + '\0');
    text.chop(1);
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
