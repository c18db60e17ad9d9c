#include "Host/crypto/Digest.h"

#include <cstdlib>

#include <openssl/evp.h>

namespace
{
void ComputeDigest(const EVP_MD* type, const void* data, size_t length, unsigned char* output)
{
    // The one-shot EVP call keeps no state between calls. It fails only when libcrypto itself
    // is broken (no memory for a context); digests have no failure case for their callers.
    static const unsigned char kNothing = 0;
    if (EVP_Digest(data != nullptr ? data : &kNothing, length, output, nullptr, type, nullptr) != 1)
        abort();
}

std::string ToLowerHex(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(count * 2, '0');
    for (size_t i = 0; i < count; ++i)
    {
        text[i * 2] = kDigits[bytes[i] >> 4];
        text[i * 2 + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}
} // namespace

void ComputeMD5Hash(const void* data, size_t length, unsigned char output[kMD5DigestSize])
{
    ComputeDigest(EVP_md5(), data, length, output);
}

void ComputeSHA1Hash(const void* data, size_t length, unsigned char output[kSHA1DigestSize])
{
    ComputeDigest(EVP_sha1(), data, length, output);
}

std::string ComputeSHA1HexString(const void* data, size_t length)
{
    unsigned char digest[kSHA1DigestSize];
    ComputeSHA1Hash(data, length, digest);
    return ToLowerHex(digest, kSHA1DigestSize);
}
