/*
 * Serves an executable's bytes and Ed25519 signatures over them. The constructor either opens the
 * file unbuffered and keeps it open or, for an empty path, holds the bytes of standInExecutable in
 * memory. m_size records the length of whichever source applies. read serves byte ranges from
 * either source. sign reads the whole content through read, prefixes the version line and signs it
 * with the key loaded from a PEM file. signature maps the requested mode to a version and a byte
 * variant, and cachedSignature keeps one result per pair under a mutex.
 */
#include "UpdatePackage.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Looks like an ELF executable to a first-bytes check, and is not one.
QByteArray standInExecutable()
{
    QByteArray bytes("\x7f" "ELF\x02\x01\x01", 7);
    bytes += QByteArray(9, '\0');
    bytes += "tovalu update stand-in, served by tovalu-service\n";
    return bytes;
}

std::shared_ptr<EVP_PKEY> loadKey(const QString &path)
{
    const QByteArray pem = readFile(path);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::shared_ptr<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // Any other key type is refused here, so sign can size its buffer for a 64-byte Ed25519
    // signature.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error("not an Ed25519 private key: " + path.toStdString());
    return key;
}

} // namespace

UpdatePackage::UpdatePackage(const QString &filePath, const QString &keyPath)
    : m_file(filePath)
    , m_standIn(filePath.isEmpty() ? standInExecutable() : QByteArray())
{
    // The handle is read with pread rather than through QFile, so no QFile buffer is involved.
    if (!filePath.isEmpty() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot read " + filePath.toStdString());
    m_size = filePath.isEmpty() ? m_standIn.size() : m_file.size();
    if (!keyPath.isEmpty())
        m_key = loadKey(keyPath);
}

QByteArray UpdatePackage::read(qint64 offset, qint64 length) const
{
    // Clamps length to what remains after offset. For example, size 100, offset 90 and length 50
    // gives 10.
    length = qBound<qint64>(0, length, m_size - offset);
    // Without an open file, the range is cut from the in-memory bytes.
    if (!m_file.isOpen())
        return m_standIn.mid(offset, length);
    // pread leaves the file's position alone, so that downloads may read at once.
    QByteArray piece(length, Qt::Uninitialized);
    // A failed read (negative n) leaves an empty piece. A short read is truncated to the bytes
    // actually read.
    const ssize_t n = pread(m_file.handle(), piece.data(), size_t(length), off_t(offset));
    piece.truncate(n < 0 ? 0 : qsizetype(n));
    return piece;
}

QByteArray UpdatePackage::signature(qint64 version, const QString &sign) const
{
    if (sign == QLatin1String("good"))
        return cachedSignature(version, Bytes::Served);
    if (sign == QLatin1String("bad"))
        return cachedSignature(version, Bytes::Tampered);
    // Signs this file as version - 1, which is cached under its own key, separately from a "good"
    // signature of that version.
    if (sign == QLatin1String("stale"))
        return cachedSignature(version - 1, Bytes::Served);
    return QByteArray();
}

// Signing reads the whole file: done once per offered version, not per check.
QByteArray UpdatePackage::cachedSignature(qint64 version, Bytes bytes) const
{
    if (!m_key)
        return QByteArray();
    // The lock is held while sign runs, so concurrent first requests for one pair sign only once.
    // Requests for other pairs wait meanwhile.
    const std::lock_guard<std::mutex> lock(m_cacheLock);
    const QPair<qint64, int> key(version, int(bytes));
    auto found = m_signatures.constFind(key);
    if (found == m_signatures.constEnd())
        found = m_signatures.insert(key, sign(version, bytes));
    return *found;
}

QByteArray UpdatePackage::sign(qint64 version, Bytes bytes) const
{
    QByteArray message = "tovalu-update " + QByteArray::number(version) + '\n' + read(0, m_size);
    if (bytes == Bytes::Tampered)
        message += "tampered";
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is passed to init, because Ed25519 signs the whole message in one pass. length
    // starts at the 64-byte signature size and comes back as the size actually written.
    size_t length = 64;
    QByteArray signature(int(length), '\0');
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
            != 1)
        throw std::runtime_error("cannot sign the update file");
    signature.resize(qsizetype(length));
    return signature.toBase64();
}
