/*
 * Hashes the text's GBK bytes with MD5; mid(8, 16) keeps sixteen of the 32 hex characters.
 */
#include "account/Md5.h"

#include "net/GbkCodec.h"

#include <QCryptographicHash>

QString Md5ShortForm(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex().mid(8, 16));
}
