#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The executable that the version offer points to, and its Ed25519
// signature made at start with the release key (when one is given). The file
// stays open from then on and is served from disk, piece by piece, so that
// the bytes served are the bytes signed, and no download holds it in memory.
class UpdatePackage
{
public:
    // An empty file path serves a small stand-in executable.
    UpdatePackage(const QString &filePath, const QString &keyPath);

    qint64 size() const { return m_size; }
    // Up to length bytes from offset; empty when the file cannot be read there.
    QByteArray read(qint64 offset, qint64 length) const;
    // Base64 of the signature of the bytes; empty without a key.
    const QByteArray &signature() const { return m_signature; }
    // A valid signature of other bytes, for testing the client's refusal.
    const QByteArray &wrongSignature() const { return m_wrongSignature; }

private:
    QFile m_file;          // not opened for the stand-in
    QByteArray m_standIn;
    qint64 m_size = 0;
    QByteArray m_signature;
    QByteArray m_wrongSignature;
};
