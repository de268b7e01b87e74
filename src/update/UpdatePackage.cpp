/*
 * Decides whether downloaded bytes may become the new executable. The first check is a cheap look
 * at the file's first bytes. The second is an Ed25519 check through CryptoLibrary: the compiled-in
 * key is read from its base64 DER form, and the signature is verified over signedMessage(version,
 * bytes). Each failure along the way, whether bad base64, a wrong signature length, no crypto
 * library, a key of another type or a failed verification, gives false.
 */
#include "update/UpdatePackage.h"

#include "BuildConfig.h"
#include "platform/CryptoLibrary.h"

#include <memory>

namespace UpdatePackage {

bool isPlatformExecutable(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return bytes.startsWith("MZ");
#else
    // The adjacent literals keep the hex escape from running into the letters that follow it.
    return bytes.startsWith("\x7f" "ELF");
#endif
}

namespace {
// The built-in update key, or null when it is not an Ed25519 public key.
EVP_PKEY *updateKey(const CryptoLibrary &crypto)
{
    const QByteArray der = QByteArray::fromBase64(QByteArray(BuildConfig::UpdatePublicKey));
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    // The reader moves bytes forward as it parses. A null result, from an empty or malformed key,
    // is returned as it is.
    EVP_PKEY *key = crypto.readPublicKey(nullptr, &bytes, der.size());
    if (key && crypto.keyType(key) != EVP_PKEY_ED25519) {
        crypto.freeKey(key);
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
    // Ed25519 signatures are always 64 bytes. Stray base64 characters or any other length are
    // refused before the crypto library is needed.
    if (!decoded || decoded.decoded.size() != kSignatureSize)
        return false;

    const CryptoLibrary *crypto = CryptoLibrary::get();
    // Without the crypto library no download can be verified, so every update is refused.
    if (!crypto)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(crypto->freeKey)> key(updateKey(*crypto), crypto->freeKey);
    const std::unique_ptr<EVP_MD_CTX, decltype(crypto->freeVerification)> context(crypto->newVerification(),
                                                                                 crypto->freeVerification);
    // The digest argument is null because Ed25519 signs the whole message in one pass, with no
    // separate hash.
    if (!key || !context || crypto->startVerification(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const QByteArray message = signedMessage(version, bytes);
    return crypto->verify(context.get(), reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                          kSignatureSize, reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<size_t>(message.size()))
        == 1;
}

} // namespace UpdatePackage
