#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

// The few calls into libcrypto that the update's signature check makes. On
// Linux the system's libcrypto is loaded on the first check, so the start
// does not load it (1.5 MiB and its relocations); on Windows it is linked in.
struct CryptoLibrary
{
    decltype(&::d2i_PUBKEY) readPublicKey;
    decltype(&::EVP_PKEY_get_id) keyType;
    decltype(&::EVP_PKEY_free) freeKey;
    decltype(&::EVP_MD_CTX_new) newVerification;
    decltype(&::EVP_MD_CTX_free) freeVerification;
    decltype(&::EVP_DigestVerifyInit) startVerification;
    decltype(&::EVP_DigestVerify) verify;

    // Null when the library cannot be loaded: nothing verifies then.
    static const CryptoLibrary *get();
};
