// The strict UTF-8 walker of the host layer, which the host's property lists and the engine's text
// share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Host/app/Utf8.h"

// Only the shortest form of a code point is well-formed; each byte of anything else is U+FFFD.
TEST(Utf8, StrictSequencesBecomeTheirUtf16AndEveryOtherByteOneReplacement)
{
    const struct
    {
        std::string bytes;
        std::vector<uint16_t> units;
    } cases[] = {
        {"a\xC3\xA9", {0x61, 0xE9}},
        {"\xE6\x97\xA5", {0x65E5}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {std::string("\xC0\x80", 2), {0xFFFD, 0xFFFD}},         // overlong NUL
        {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},             // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // a surrogate code point
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"\xE6\x97", {0xFFFD, 0xFFFD}},                         // cut short
        {"\x80x", {0xFFFD, 0x78}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint16_t> units;
        host::AppendUtf8AsUtf16(c.bytes.data(), c.bytes.size(), units);
        EXPECT_EQ(c.units, units) << ::testing::PrintToString(c.bytes);
    }
}
