#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the request log keeps of secrets. A password, payment password or
// session token replayed from the log would log in or pay, so their values
// are kept as "hidden-LENGTH-HASH": their length in bytes and the first eight
// hex digits of the SHA-256 of the bytes as sent. Requests stay told apart,
// and a test that knows the value it expects computes its mask. Every other
// byte stays as it was.
namespace SecretMask {

QByteArray mask(QByteArrayView value);
// A query or form body with the value of every secret field (password,
// paypass, token, old, new; keys read as the service reads them) masked.
QByteArray form(QByteArrayView encoded);
// A Cookie header with the session cookie's value masked.
QByteArray cookie(QByteArrayView header);
// An address with the secret fields of its query masked.
QByteArray address(QByteArrayView url);

} // namespace SecretMask
