/*
 * Checks the MD5 and SHA-1 functions by turning raw digest bytes into hex text and comparing it
 * with known values. The same functions are then called with a null pointer and length zero, and
 * SHA-1 is run by four threads at once, whose results are compared with digests computed
 * afterwards on the main thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Host/crypto/Digest.h"

namespace
{
std::string ToHex(const unsigned char* bytes, size_t count)
{
    std::string text;
    // Room for two hex digits and the terminator. The bytes are unsigned, so 0xd4 gives d4 without
    // sign extension.
    char pair[3];
    for (size_t i = 0; i < count; ++i)
    {
        snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

struct DigestCase
{
    std::string input;
    const char* md5;
    const char* sha1;
};

TEST(DigestTest, KnownVectors)
{
    // The 56-character input needs a second 64-byte block: 56 bytes, one padding byte and the
    // 8-byte length make 65. The last input contains a zero byte, so its length is passed as 3;
    // hashing up to the zero would cover just the a.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b",
         "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const DigestCase& c : cases)
    {
        unsigned char md5[kMD5DigestSize];
        ComputeMD5Hash(c.input.data(), c.input.size(), md5);
        EXPECT_EQ(ToHex(md5, sizeof(md5)), c.md5) << c.input;

        unsigned char sha1[kSHA1DigestSize];
        ComputeSHA1Hash(c.input.data(), c.input.size(), sha1);
        EXPECT_EQ(ToHex(sha1, sizeof(sha1)), c.sha1) << c.input;
        EXPECT_EQ(ComputeSHA1HexString(c.input.data(), c.input.size()), c.sha1) << c.input;
    }
}

TEST(DigestTest, EmptyRangeMayHaveNoData)
{
    EXPECT_EQ(ComputeSHA1HexString(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    unsigned char md5[kMD5DigestSize];
    ComputeMD5Hash(nullptr, 0, md5);
    EXPECT_EQ(ToHex(md5, sizeof(md5)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(DigestTest, ThreadsGetTheirOwnDigests)
{
    // Each thread hashes its own text; shared state would mix them up.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
    {
        threads.emplace_back(
            [t, &results]
            {
                const std::string input(1000 + t, static_cast<char>('a' + t));
                std::string last;
                for (int i = 0; i < 200; ++i)
                    last = ComputeSHA1HexString(input.data(), input.size());
                // Each thread writes its own element of a vector that is not resized, so no lock
                // is needed. The joins below must come before the results are read.
                results[t] = last;
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < results.size(); ++t)
    {
        const std::string input(1000 + t, static_cast<char>('a' + t));
        EXPECT_EQ(results[t], ComputeSHA1HexString(input.data(), input.size()));
    }
}
} // namespace
