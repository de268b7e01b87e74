#pragma once

#include <QByteArray>
#include <QString>

// The executable that the version offer points to, and its Ed25519
// signature made at start with the release key (when one is given).
class UpdatePackage
{
public:
    // An empty file path serves a small stand-in executable.
    UpdatePackage(const QString &filePath, const QString &keyPath);

    const QByteArray &bytes() const { return m_bytes; }
    // Base64 of the signature of the bytes; empty without a key.
    const QByteArray &signature() const { return m_signature; }
    // A valid signature of other bytes, for testing the client's refusal.
    const QByteArray &wrongSignature() const { return m_wrongSignature; }

private:
    QByteArray m_bytes;
    QByteArray m_signature;
    QByteArray m_wrongSignature;
};
