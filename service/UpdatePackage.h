#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

#include <memory>

// The executable that the version offer points to, and its Ed25519
// signatures by the release key (when one is given). A signature covers the
// version the file is offered as together with the file:
// "tovalu-update " + version in decimal + "\n" + the file's bytes.
class UpdatePackage
{
public:
    // An empty file path serves a small stand-in executable.
    UpdatePackage(const QString &filePath, const QString &keyPath);

    const QByteArray &bytes() const { return m_bytes; }
    // Base64 of the signature of the file offered as version; empty without a key.
    QByteArray signature(qint64 version) const;
    // Valid signatures that the client must refuse, for testing it: of other
    // bytes as version, and of this file as an older version.
    QByteArray wrongSignature(qint64 version) const;
    QByteArray staleSignature(qint64 version) const;

private:
    QByteArray sign(qint64 version, const QByteArray &bytes) const;

    QByteArray m_bytes;
    std::shared_ptr<EVP_PKEY> m_key;
};
