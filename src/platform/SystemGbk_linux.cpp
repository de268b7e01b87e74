#include "platform/SystemGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString SystemGbk::decode(const QByteArray &bytes)
{
    // A lead byte cut off at the end would be dropped silently; a NUL after
    // it (never a GBK trail byte) turns it into a replacement character, and
    // the NUL itself is the last character decoded.
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes + '\0');
    text.chop(1);
    return text;
}

QByteArray SystemGbk::encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}
