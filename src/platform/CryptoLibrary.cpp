/*
 * Supplies the libcrypto calls of the signature check: on Windows the table points at linked
 * functions, elsewhere the system library is loaded and each function is resolved by name. get
 * builds the table on its first call, and later calls return that same table, or null again when
 * loading failed.
 */
#include "platform/CryptoLibrary.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

const CryptoLibrary *CryptoLibrary::get()
{
    static const CryptoLibrary linked{&::d2i_PUBKEY,      &::EVP_PKEY_get_id,      &::EVP_PKEY_free,
                                      &::EVP_MD_CTX_new,  &::EVP_MD_CTX_free,      &::EVP_DigestVerifyInit,
                                      &::EVP_DigestVerify};
    return &linked;
}

#else

#include <openssl/opensslv.h>

#include <QLibrary>

#include <optional>

namespace {

// The library of the major version the client was built against.
std::optional<CryptoLibrary> load()
{
    QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    if (!library.load())
        return std::nullopt;
    const auto resolve = [&library](auto &function, const char *name) {
        // The field's own pointer type is the cast target, so one lambda serves all seven
        // signatures.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        return function != nullptr;
    };
    CryptoLibrary crypto{};
    // The chain stops at the first name that does not resolve, and the partial table is then
    // discarded.
    const bool complete = resolve(crypto.readPublicKey, "d2i_PUBKEY") && resolve(crypto.keyType, "EVP_PKEY_get_id")
        && resolve(crypto.freeKey, "EVP_PKEY_free") && resolve(crypto.newVerification, "EVP_MD_CTX_new")
        && resolve(crypto.freeVerification, "EVP_MD_CTX_free")
        && resolve(crypto.startVerification, "EVP_DigestVerifyInit") && resolve(crypto.verify, "EVP_DigestVerify");
    // The library stays loaded for the rest of the run.
    return complete ? std::optional(crypto) : std::nullopt;
}

} // namespace

const CryptoLibrary *CryptoLibrary::get()
{
    static const std::optional<CryptoLibrary> loaded = load();
    return loaded ? &*loaded : nullptr;
}

#endif
