#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <openssl/types.h>

#include <memory>
#include <mutex>

// The executable that the version offer points to, and its Ed25519
// signatures by the release key (when one is given). A signature covers the
// version the file is offered as together with the file:
// "tovalu-update " + version in decimal + "\n" + the file's bytes.
// The file stays open and is served from disk, piece by piece, so that no
// download holds it in memory; a signature is made once per version offered
// and kept.
class UpdatePackage
{
public:
    // An empty file path serves a small stand-in executable.
    UpdatePackage(const QString &filePath, const QString &keyPath);

    qint64 size() const { return m_size; }
    // Up to length bytes from offset; empty when the file cannot be read there.
    QByteArray read(qint64 offset, qint64 length) const;

    // Base64 of the signature that an offer of version carries; empty without
    // a key. sign: "good", the file as version; "bad" and "stale", valid
    // signatures that the client must refuse, for testing it: of other bytes
    // as version, and of this file as an older version; "none", none.
    QByteArray signature(qint64 version, const QString &sign) const;

private:
    enum class Bytes { Served, Tampered };
    QByteArray cachedSignature(qint64 version, Bytes bytes) const;
    QByteArray sign(qint64 version, Bytes bytes) const;

    QFile m_file; // not opened for the stand-in
    QByteArray m_standIn;
    qint64 m_size = 0;
    std::shared_ptr<EVP_PKEY> m_key;

    mutable std::mutex m_cacheLock;
    mutable QHash<QPair<qint64, int>, QByteArray> m_signatures;
};
