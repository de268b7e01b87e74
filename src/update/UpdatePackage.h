#pragma once

#include <QByteArray>
#include <QString>

// What a downloaded update must be before it may replace the client.
namespace UpdatePackage {

// Starts with this platform's executable signature: "\x7fELF" on Linux and
// other ELF systems, "MZ" on Windows. An error page or a truncated download
// fails here.
bool isPlatformExecutable(const QByteArray &bytes);

// What an update's signature covers: the version the file is offered as, then
// the file, so that a build signed as one version cannot be offered as
// another. "tovalu-update " + the whole version number in decimal (168 for
// 1.6.8) + "\n" + the file's bytes.
QByteArray signedMessage(qint64 version, const QByteArray &bytes);

// True when signatureBase64 is a valid Ed25519 signature, by the compiled-in
// update key, of bytes offered as version.
bool isSigned(qint64 version, const QByteArray &bytes, const QString &signatureBase64);

} // namespace UpdatePackage
