/*
 * Makes update signatures for tests. The signed message is what UpdatePackage::signedMessage forms
 * from the version and the bytes, not the bytes alone. sign() turns that message into a Base64
 * Ed25519 signature, using either the development key read from the source tree or a key generated
 * on each call.
 */
#include "UpdateSigning.h"

#include "update/UpdatePackage.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr testKey()
{
    QFile file(QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem"));
    // An unreadable key file gives an empty PEM, then a null key, and so the qFatal in sign().
    const QByteArray pem = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

QString sign(EVP_PKEY *key, const QByteArray &bytes)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                         &EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. Ed25519 takes no separate digest, hence the null digest in
    // the init and the one-shot EVP_DigestSign.
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign(context.get(), signature, &length,
                          reinterpret_cast<const unsigned char *>(bytes.constData()),
                          size_t(bytes.size()))
            != 1)
        qFatal("UpdateSigning: cannot sign");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(signature), qsizetype(length)).toBase64());
}

} // namespace

namespace UpdateSigning {

QString signWithTestKey(qint64 version, const QByteArray &bytes)
{
    return sign(testKey().get(), UpdatePackage::signedMessage(version, bytes));
}

QString signWithOtherKey(qint64 version, const QByteArray &bytes)
{
    const KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    return sign(key.get(), UpdatePackage::signedMessage(version, bytes));
}

} // namespace UpdateSigning
