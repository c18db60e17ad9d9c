/*
 * Checks how a GUID is written as text and which bits CreateGUID fixes. One helper packs sixteen
 * bytes into the four 32-bit words, low byte first, and the other reads a byte back in the same
 * order, so the tests can speak of bytes 0 to 15 on a host of either endianness.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/core/utility/GUID.h"

namespace
{
GUID FromBytes(const unsigned char (&bytes)[16])
{
    GUID guid;
    for (int word = 0; word < 4; ++word)
    {
        const unsigned char* b = bytes + word * 4;
        // Each byte is widened before its shift: as a plain int, one of 0x80 or more shifted by 24
        // would not fit.
        guid.data[word] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return guid;
}

unsigned char ByteOf(const GUID& guid, int index)
{
    // Byte 6 is in word 1, shifted down by 16; the cast drops what lies above it.
    return static_cast<unsigned char>(guid.data[index / 4] >> (index % 4 * 8));
}

TEST(GUIDText, EachByteIsWrittenLowNibbleFirst)
{
    struct Case
    {
        unsigned char bytes[16];
        const char* text;
    };
    const Case cases[] = {
        {{0}, "00000000000000000000000000000000"},
        {{0x1A, 0x2B}, "a1b20000000000000000000000000000"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10},
         "102030405060708090a0b0c0d0e0f001"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "ffffffffffffffffffffffffffffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIDToString(FromBytes(c.bytes)), c.text);

    // Each word's nibbles from the lowest to the highest.
    const GUID words = {{0x12345678u, 0, 0, 0x9ABCDEF0u}};
    EXPECT_EQ(GUIDToString(words), "8765432100000000000000000fedcba9");
}

TEST(CreateGUID, GivesDistinctVersionFourUUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        GUID guid;
        CreateGUID(guid);
        EXPECT_EQ(ByteOf(guid, 6) >> 4, 4);
        // The top two bits are binary 10, so byte 8 is 0x80 to 0xBF.
        EXPECT_EQ(ByteOf(guid, 8) >> 6, 2);

        core::string text = GUIDToString(guid);
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), core::string::npos) << text.c_str();
        // The version nibble is the high one of byte 6, so it comes second in that byte's pair.
        EXPECT_EQ(text[13], '4');
        // The set drops a repeated text, which would leave fewer than 200.
        seen.insert(std::string(text.c_str()));
    }
    EXPECT_EQ(seen.size(), 200u);
}
} // namespace
