#pragma once
// MD5 and SHA-1 digests of byte ranges. Stateless: safe to call from several threads at once.
#include <cstddef>
#include <string>

const size_t kMD5DigestSize = 16;
const size_t kSHA1DigestSize = 20;

// The digest bytes in digest order into output (16 or 20 bytes).
void ComputeMD5Hash(const void* data, size_t length, unsigned char output[kMD5DigestSize]);
void ComputeSHA1Hash(const void* data, size_t length, unsigned char output[kSHA1DigestSize]);

// The SHA-1 digest as 40 lower-case hexadecimal digits, two per byte, high digit first.
std::string ComputeSHA1HexString(const void* data, size_t length);
