#pragma once

#include <QByteArray>
#include <QString>

// Signing update files in tests, with the development key whose public half
// is built into the client (tests/keys/update-test.pem) or with a stranger's.
namespace UpdateSigning {

// Base64 of the Ed25519 signature of bytes offered as version, by the
// development key.
QString signWithTestKey(qint64 version, const QByteArray &bytes);
// The same with a key made up on the spot, which the client must not trust.
QString signWithOtherKey(qint64 version, const QByteArray &bytes);

} // namespace UpdateSigning
