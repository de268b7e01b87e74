#include "update/UpdatePackage.h"

#include "BuildConfig.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace UpdatePackage {

bool isPlatformExecutable(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return bytes.startsWith("MZ");
#else
    return bytes.startsWith("\x7f" "ELF");
#endif
}

namespace {
// The built-in update key, or null when it is not an Ed25519 public key.
EVP_PKEY *updateKey()
{
    const QByteArray der = QByteArray::fromBase64(QByteArray(BuildConfig::UpdatePublicKey));
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *key = d2i_PUBKEY(nullptr, &bytes, der.size());
    if (key && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}
} // namespace

QByteArray signedMessage(qint64 version, const QByteArray &bytes)
{
    return "tovalu-update " + QByteArray::number(version) + '\n' + bytes;
}

bool isSigned(qint64 version, const QByteArray &bytes, const QString &signatureBase64)
{
    constexpr qsizetype kSignatureSize = 64;
    const auto decoded = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureSize)
        return false;

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(updateKey(), &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                         &EVP_MD_CTX_free);
    if (!key || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const QByteArray message = signedMessage(version, bytes);
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                            kSignatureSize,
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            static_cast<size_t>(message.size()))
        == 1;
}

} // namespace UpdatePackage
