/*
 * Checks the text helpers and the labelled string types: formatting, number parsing, comparison,
 * hex and version packing, hashing, and where string memory comes from. Most tests feed literal
 * inputs to a function and compare with a fixed result, often in a table whose failures print the
 * input. The allocation tests depend on the process-wide memory manager and ask it which allocator
 * owns a string's buffer. The copy buffer is process-wide as well, so its test empties it at the
 * end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"

TEST(FormatString, FormatsLikePrintf)
{
    EXPECT_EQ("7-abc-0x1f", FormatString("%d-%s-0x%x", 7, "abc", 31));
    EXPECT_EQ("", FormatString("%s", ""));
    // 2.25 is exact in binary, so one decimal is a tie and goes to the even digit, 2.2; the width
    // of 5 then pads it with zeros.
    const core::temp_string temp = FormatTempString("%05.1f|%c", 2.25, 'z');
    EXPECT_STREQ("002.2|z", temp.c_str());
}

TEST(FormatString, LongExpansionKeepsFirst10239Characters)
{
    std::string long_text(20000, 'x');
    // A repeating alphabet makes dropped or shifted characters visible, which a run of one letter
    // would hide.
    for (size_t i = 0; i < long_text.size(); ++i)
        long_text[i] = char('a' + i % 26);
    const std::string formatted = FormatString("%s", long_text.c_str());
    // The excess is cut silently: from 20000 characters the caller gets the first 10239 and no
    // sign of the loss.
    ASSERT_EQ(10239u, formatted.size());
    EXPECT_EQ(long_text.substr(0, 10239), formatted);
    EXPECT_EQ(10239u, FormatTempString("%s", long_text.c_str()).size());
}

TEST(StringToFloat, ParsesSignDigitsAndFraction)
{
    struct Case
    {
        const char* text;
        float value;
        int count;
    };
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {".5", 0.5f, 2},  {"1e3", 1.0f, 1}, {"+3", 3.0f, 2},
        {"7.", 7.0f, 1},       {"abc", 0.0f, 0}, {"-", 0.0f, 0},   {"0.125", 0.125f, 5},
    };
    for (const Case& c : cases)
    {
        // -1 is not a possible count, so a call that leaves it unwritten is noticed.
        int count = -1;
        EXPECT_FLOAT_EQ(c.value, StringToFloat(c.text, &count)) << c.text;
        EXPECT_EQ(c.count, count) << c.text;
    }
    EXPECT_FLOAT_EQ(2.5f, StringToFloat("2.5"));
}

TEST(StringToInt, ParsesAndSaturatesAt32Bits)
{
    EXPECT_EQ(123, StringToInt("123abc"));
    EXPECT_EQ(-45, StringToInt("  -45"));
    EXPECT_EQ(0, StringToInt("x"));
    // The value does not fit in 32 bits; it is clamped to the nearest limit instead of wrapping.
    EXPECT_EQ(INT32_MAX, StringToInt("99999999999"));
    EXPECT_EQ(INT32_MIN, StringToInt("-99999999999"));
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
    // overflow.
    EXPECT_EQ("-2147483648", IntToString(INT32_MIN));
}

TEST(CompareString, CaseFoldingOnlyForAsciiLetters)
{
    EXPECT_LT(CompareStringNoCase("ABC", "abd"), 0);
    EXPECT_EQ(0, CompareStringNoCase("Hello World", "hELLO wORLD"));
    // These two differ by 0x20, just like a letter and its other case. Folding that bit without
    // testing for a letter would make them equal.
    EXPECT_NE(0, CompareStringNoCase("[", "{"));
    // When one text is a prefix of the other, the shorter sorts first, whatever the case.
    EXPECT_LT(CompareStringNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareStringNoCase("abc", "AB"), 0);

    EXPECT_EQ(0, CompareString("same", "same"));
    EXPECT_EQ(-1, CompareString("a", "b"));
    EXPECT_NE(0, CompareString("A", "a"));
    // Characters compare as signed: a byte above 127 sorts before ASCII.
    EXPECT_LT(CompareString("\x80", "a"), 0);
    // 0xC3 reads as -61 when signed, against 97 for a.
    EXPECT_LT(CompareStringNoCase("\xC3", "a"), 0);

    EXPECT_TRUE(StartsWith("Assets/x", "Assets/"));
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_FALSE(StartsWith("Ass", "Assets"));
}

TEST(ConcatStrings, JoinsTexts)
{
    EXPECT_EQ("foobar", ConcatCStrings("foo", "bar"));
    EXPECT_EQ("", ConcatCStrings("", ""));
    EXPECT_EQ("path/file", AppendCString(std::string("path/"), "file"));
}

TEST(HexString, ConvertsBothWays)
{
    unsigned char bytes[2] = {0, 0};
    // The number counts output bytes, not digits: 2 consumes four characters, so the text must
    // hold at least twice that many.
    HexStringToBytes("0aFF", 2, bytes);
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);

    const unsigned char data[] = {0x00, 0x0f, 0xa5, 0xff};
    // Each byte gives exactly two lower-case digits, so 0x0f keeps its leading zero and the text
    // can be converted back.
    EXPECT_EQ("000fa5ff", BytesToHexString(data, sizeof(data)));
    EXPECT_EQ("", BytesToHexString(data, 0));

    unsigned char back[4] = {};
    HexStringToBytes("000FA5ff", 4, back);
    EXPECT_EQ(0, memcmp(data, back, 4));
}

TEST(PackVersionString, PacksBcdWord)
{
    struct Case
    {
        const char* text;
        uint32_t word;
    };
    // Each decimal digit takes four bits: 10.2.3f456 becomes 10, 2, 3, then 8 for f, then 456. The
    // release letter sets that middle digit: d is 2, a is 4, b is 6, f and r are 8, p is A, c and
    // e are 0. Absent parts are 0 and an absent letter counts as 8, so 4.6 gives 0x04608000; only
    // the empty text gives 0.
    const Case cases[] = {
        {"4.6.1f1", 0x04618001u},  {"2.6.1f3", 0x02618003u},
        {"4.6.1", 0x04618000u},    {"4.6.1p2", 0x0461A002u},
        {"4.6.1b12", 0x04616012u}, {"4.6.1P2", 0x0461A002u},
        {"4.6.1d7", 0x04612007u},  {"4.6.1a3", 0x04614003u},
        {"4.6.1r5", 0x04618005u},  {"4.6.1c1", 0x04610001u},
        {"4.6.1e1", 0x04610001u},  {"10.2.3f456", 0x10238456u},
        {"4.6", 0x04608000u},      {"4.", 0x04008000u},
        {"4.6.", 0x04608000u},     {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, PackVersionString(c.text)) << c.text;

    // A 9 is not taken as the major version's second digit.
    EXPECT_EQ(0x01u, PackVersionString("19.1.0f1") >> 24);
    // Words order like versions.
    EXPECT_LT(PackVersionString("4.5.5f1"), PackVersionString("4.6.0b1"));
    EXPECT_LT(PackVersionString("4.6.1b3"), PackVersionString("4.6.1f1"));
}

TEST(MurmurHash, MatchesReferenceValues)
{
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t hash32;
        uint64_t hash64;
    };
    // Lengths 0, 1, 3, 4, 13 and 43 cover input with no whole word, exactly one, and several with
    // bytes left over. Values computed with one seed say nothing about another, so the seed is
    // part of each case.
    const Case cases[] = {
        {"", 0x9747b28cu, 0xe37c4f59u, 0x8397626cd6895052ull},
        {"a", 0, 0x0803888bu, 0x071717d2d36b6b11ull},
        {"abc", 0x12345678u, 0x6f8436d9u, 0x7deb7c9038e82ca1ull},
        {"abcd", 0, 0x5c193c47u, 0xec1044c45cc5097aull},
        {"Hello, world!", 0x9747b28cu, 0x182ff3e5u, 0x710583fa7f802a84ull},
        {"The quick brown fox jumps over the lazy dog", 0, 0x53e1b5e5u, 0x5589ca33042a861bull},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.hash32, MurmurHash2A(c.text, strlen(c.text), c.seed)) << c.text;
        EXPECT_EQ(c.hash64, MurmurHash64A(c.text, strlen(c.text), c.seed)) << c.text;
    }
}

TEST(MurmurHash, EmptyInputIsFinalMixOfSeedTimesMSquared)
{
    const uint32_t m = 0x5bd1e995u;
    for (uint32_t seed : {0u, 1u, 0xdeadbeefu})
    {
        // With no data, the mixing steps for the tail and for the length both mix in zero, and
        // each is then just a multiplication by m. A seed of 0 therefore hashes to 0.
        uint32_t h = seed * m * m;
        h ^= h >> 13;
        h *= m;
        h ^= h >> 15;
        EXPECT_EQ(h, MurmurHash2A("", 0, seed));
    }
}

TEST(MurmurHash, ReadsUnalignedData)
{
    alignas(8) char buffer[40];
    const char* text = "unaligned words of text";
    const size_t length = strlen(text);
    memcpy(buffer, text, length);
    // The buffer is aligned to 8, so an offset of 3 is misaligned for both 4-byte and 8-byte
    // words. Equal hashes show that the result depends on the bytes and not on their address.
    memcpy(buffer + 3, text, length);
    EXPECT_EQ(MurmurHash2A(text, length, 7), MurmurHash2A(buffer + 3, length, 7));
    EXPECT_EQ(MurmurHash64A(text, length, 7), MurmurHash64A(buffer + 3, length, 7));
}

TEST(EngineString, LabelledStringsBehaveAsStrings)
{
    core::string s("short");
    s += std::string(200, 'y').c_str();
    core::string copy = s;
    // Writing to the copy must leave s alone, so the two cannot share a buffer. The length is 5 +
    // 200 = 205.
    copy[0] = 'S';
    EXPECT_EQ('s', s[0]);
    EXPECT_EQ(205u, copy.size());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s.data()) % 16);

    core::static_string st(300, 'q');
    EXPECT_EQ(300u, st.size());
    // This thread may have no stack allocator: the request falls back to the default label.
    core::temp_string temp(500, 't');
    temp.append("end");
    EXPECT_EQ(503u, temp.size());
}

TEST(EngineString, EachKindAllocatesUnderItsLabel)
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsActive())
        GTEST_SKIP() << "the memory manager has not been set up";
    // Long enough to leave the in-place buffer.
    const core::string text(100, 's');
    const core::static_string staticText(100, 'p');
    const core::temp_string tempText(100, 't');
    // Asking which allocator contains the characters tests where they really lie, not just which
    // label was requested.
    EXPECT_EQ(manager.GetAllocator(kMemString), manager.GetAllocatorContainingPtr(text.data()));
    EXPECT_EQ(manager.GetAllocator(kMemStaticString), manager.GetAllocatorContainingPtr(staticText.data()));
    EXPECT_EQ(manager.GetAllocator(kMemTempAlloc), manager.GetAllocatorContainingPtr(tempText.data()));
    EXPECT_NE(manager.GetAllocatorContainingPtr(text.data()),
              manager.GetAllocatorContainingPtr(staticText.data()));
}

TEST(EngineString, FailedAllocationThrowsInsteadOfWritingThroughNull)
{
    core::string s;
    // A request of 2 to the power 50 bytes is meant to be beyond what the allocator can supply.
    // The standard string does not test for null, so the failure has to arrive as an exception,
    // and the string must stay empty.
    EXPECT_THROW(s.reserve(size_t(1) << 50), std::bad_alloc);
    EXPECT_TRUE(s.empty());
}

TEST(SystemCopyBuffer, HoldsACopy)
{
    SetSystemCopyBuffer(core::string("clipboard text"));
    core::string read = GetSystemCopyBuffer();
    // Editing the returned string must not reach the stored one, which the second read confirms.
    read[0] = 'C';
    EXPECT_STREQ("clipboard text", GetSystemCopyBuffer().c_str());
    SetSystemCopyBuffer(core::string());
    EXPECT_TRUE(GetSystemCopyBuffer().empty());
}
