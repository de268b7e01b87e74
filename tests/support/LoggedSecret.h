#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// How the service's request log shows a secret value it was sent (a
// password, payment password or session token): its length and the first
// eight hex digits of the SHA-256 of its bytes.
inline QByteArray loggedSecret(const QByteArray &value)
{
    return "hidden-" + QByteArray::number(value.size()) + '-'
           + QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex().left(8);
}

inline QString loggedSecret(const QString &value)
{
    return QString::fromLatin1(loggedSecret(value.toLatin1()));
}
