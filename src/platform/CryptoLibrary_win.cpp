/*
 * Gives the signature check the libcrypto functions linked into the program, in one table built on
 * the first call.
 */
#include "platform/CryptoLibrary.h"

const CryptoLibrary *CryptoLibrary::get()
{
    static const CryptoLibrary linked{&::d2i_PUBKEY,      &::EVP_PKEY_get_id,      &::EVP_PKEY_free,
                                      &::EVP_MD_CTX_new,  &::EVP_MD_CTX_free,      &::EVP_DigestVerifyInit,
                                      &::EVP_DigestVerify};
    return &linked;
}
