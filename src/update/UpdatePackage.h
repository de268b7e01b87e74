#pragma once

#include <QByteArray>
#include <QString>

// What a downloaded update must be before it may replace the client.
namespace UpdatePackage {

// Starts with this platform's executable signature: "\x7fELF" on Linux and
// other ELF systems, "MZ" on Windows. An error page or a truncated download
// fails here.
bool isPlatformExecutable(const QByteArray &bytes);

// True when signatureBase64 is a valid Ed25519 signature of bytes by the
// compiled-in update key.
bool isSigned(const QByteArray &bytes, const QString &signatureBase64);

} // namespace UpdatePackage
