/*
 * Checks the byte layout of binary transfer and that reading undoes writing. Each test struct has
 * one templated Transfer routine that serves both directions, so the order of its calls is the
 * format, and an Align call pads on writing and skips on reading. Layout tests compare sizes and
 * single words with hand-counted values, and round trips also compare the number of bytes
 * consumed. Other tests feed hand-made bytes with bad counts, or with size and offset pairs that
 * point into a separate resource image, and check both the values left behind and the messages
 * logged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
// The int after the string shows where the string's padding ends.
struct StringThenInt
{
    core::string text;
    int32_t number = 0;
    static const char* GetTypeString() { return "StringThenInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Transfer(number, "number");
    }
};

// The parameter decides whether the routine aligns between a one-byte field and a four-byte one,
// so both layouts can be compared with the same fields.
template <bool kAlign> struct BoolThenInt
{
    bool flag = false;
    int32_t number = 0;
    static const char* GetTypeString() { return "BoolThenInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        if (kAlign)
            transfer.Align();
        transfer.Transfer(number, "number");
    }
};

struct Inner
{
    int16_t a = 0;
    float b = 0;
    core::string c;
    // Needed to compare whole vectors of Inner after a round trip.
    bool operator==(const Inner& o) const { return a == o.a && b == o.b && c == o.c; }
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

// One of every primitive, array and string form.
struct Everything
{
    bool b = false;
    char c = 0;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    core::string name;
    std::string stdName;
    std::vector<float> floats;
    DynamicArray<int32_t> ints;
    std::vector<uint8_t> byteVector;
    DynamicArray<uint8_t> byteArray;
    std::vector<core::string> strings;
    std::vector<Inner> inners;
    std::vector<std::vector<int16_t>> nested;

    static const char* GetTypeString() { return "Everything"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(u8, "u8");
        // The four one-byte fields before this already fill offsets 0 to 3, so this call adds no
        // bytes. The two 16-bit fields then bring s32 to offset 8.
        transfer.Align();
        transfer.Transfer(s16, "s16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(s32, "s32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(s64, "s64");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
        transfer.Transfer(name, "name");
        transfer.Transfer(stdName, "stdName");
        transfer.Transfer(floats, "floats");
        transfer.Transfer(ints, "ints");
        transfer.Transfer(byteVector, "byteVector");
        transfer.Transfer(byteArray, "byteArray");
        transfer.Transfer(strings, "strings");
        transfer.Transfer(inners, "inners");
        transfer.Transfer(nested, "nested");
    }
};

// Copies instead of casting, because the offset may be unaligned for an int. The word is taken in
// the machine's byte order, and the caller must make sure that four bytes exist at the offset.
int32_t WordAt(const DynamicArray<uint8_t>& bytes, size_t offset)
{
    int32_t word;
    std::memcpy(&word, bytes.Data() + offset, 4);
    return word;
}
} // namespace

TEST(BinaryTransferLayout, StringIsLengthBytesAndPadding)
{
    // Four bytes of length, three of text, one of padding and four of number make 12, so the
    // number sits at offset 8. Its four bytes all differ, so a shifted or swapped read would show.
    StringThenInt value;
    value.text = "abc";
    value.number = 0x01020304;
    DynamicArray<uint8_t> bytes = WriteToBytes(value);
    ASSERT_EQ(bytes.Size(), 12u);
    EXPECT_EQ(WordAt(bytes, 0), 3);
    EXPECT_EQ(std::memcmp(bytes.Data() + 4, "abc", 3), 0);
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(WordAt(bytes, 8), 0x01020304);

    // An empty string is its zero length alone, with no padding: 4 bytes, or 8 with the int behind
    // it.
    StringThenInt empty;
    EXPECT_EQ(WriteToBytes(empty.text).Size(), 4u);
    EXPECT_EQ(WriteToBytes(empty).Size(), 8u);
}

TEST(BinaryTransferLayout, AlignmentOnlyWhereTheRoutineAsks)
{
    // Packed is 1 + 4 = 5 bytes; aligned is 1 + 3 of padding + 4 = 8.
    BoolThenInt<false> packed;
    BoolThenInt<true> aligned;
    packed.flag = aligned.flag = true;
    packed.number = aligned.number = 77;
    DynamicArray<uint8_t> packedBytes = WriteToBytes(packed);
    DynamicArray<uint8_t> alignedBytes = WriteToBytes(aligned);
    ASSERT_EQ(packedBytes.Size(), 5u);
    ASSERT_EQ(alignedBytes.Size(), 8u);
    EXPECT_EQ(alignedBytes[1], 0);

    // Reading runs the same Align call and skips the three padding bytes. Without that the number
    // would be read from offset 1 and not be 77.
    BoolThenInt<true> back;
    EXPECT_EQ(ReadFromBytes(back, alignedBytes), 8u);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.number, 77);
}

TEST(BinaryTransferLayout, ArraysAreCountThenElements)
{
    // 4 bytes of count and 3 * 2 of elements make 10, which is left unrounded.
    std::vector<int16_t> shorts = {1, -2, 3};
    DynamicArray<uint8_t> bytes = WriteToBytes(shorts);
    ASSERT_EQ(bytes.Size(), 10u); // no alignment after a non-byte array
    EXPECT_EQ(WordAt(bytes, 0), 3);

    // 4 + 5 = 9 bytes, rounded up to 12.
    std::vector<uint8_t> raw = {9, 8, 7, 6, 5};
    EXPECT_EQ(WriteToBytes(raw).Size(), 12u); // byte arrays align after themselves

    // Each string pads itself: "a" takes 4 + 1 + 3 = 8 bytes and "bcdef" 4 + 5 + 3 = 12. The
    // second length therefore lies at 4 + 8 = 12.
    std::vector<core::string> strings = {"a", "bcdef"};
    DynamicArray<uint8_t> stringBytes = WriteToBytes(strings);
    ASSERT_EQ(stringBytes.Size(), 4u + 8u + 12u);
    EXPECT_EQ(WordAt(stringBytes, 12), 5);
}

TEST(BinaryTransfer, EverythingRoundTrips)
{
    // The values are picked so that a wrong width or sign shows: 250 and 60000 do not fit the
    // signed types of their size, and the 64-bit values need more than 32 bits. Empty strings and
    // an empty inner vector cover zero counts in the middle of the stream.
    Everything in;
    in.b = true;
    in.c = 'x';
    in.s8 = -5;
    in.u8 = 250;
    in.s16 = -30000;
    in.u16 = 60000;
    in.s32 = std::numeric_limits<int32_t>::min();
    in.u32 = 0xDEADBEEF;
    in.s64 = -1234567890123LL;
    in.u64 = 0xFEDCBA9876543210ULL;
    in.f = 3.5F;
    in.d = -2.25;
    in.name = "engine";
    in.stdName = std::string(300, 'q'); // crosses blocks
    in.floats = {1.0F, 2.0F, -0.0F};
    in.ints.PushBack(7);
    in.ints.PushBack(-9);
    in.byteVector = {1, 2, 3};
    in.byteArray.PushBack(4);
    in.strings = {"", "one", "three"};
    in.inners = {Inner{1, 2.0F, "x"}, Inner{-3, 4.0F, ""}};
    in.nested = {{}, {5, 6}};

    DynamicArray<uint8_t> bytes = WriteToBytes(in);
    Everything out;
    out.floats = {99.0F}; // replaced, not appended to
    const size_t consumed = ReadFromBytes(out, bytes);
    EXPECT_EQ(consumed, bytes.Size());

    EXPECT_EQ(out.b, in.b);
    EXPECT_EQ(out.c, in.c);
    EXPECT_EQ(out.s8, in.s8);
    EXPECT_EQ(out.u8, in.u8);
    EXPECT_EQ(out.s16, in.s16);
    EXPECT_EQ(out.u16, in.u16);
    EXPECT_EQ(out.s32, in.s32);
    EXPECT_EQ(out.u32, in.u32);
    EXPECT_EQ(out.s64, in.s64);
    EXPECT_EQ(out.u64, in.u64);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.stdName, in.stdName);
    EXPECT_EQ(out.floats, in.floats);
    ASSERT_EQ(out.ints.Size(), 2u);
    EXPECT_EQ(out.ints[1], -9);
    EXPECT_EQ(out.byteVector, in.byteVector);
    ASSERT_EQ(out.byteArray.Size(), 1u);
    EXPECT_EQ(out.byteArray[0], 4);
    EXPECT_EQ(out.strings, in.strings);
    EXPECT_EQ(out.inners, in.inners);
    EXPECT_EQ(out.nested, in.nested);

    // Writing what was read gives the same bytes.
    DynamicArray<uint8_t> again = WriteToBytes(out);
    // The byte comparison sees more than the field checks do: -0.0F equals 0.0F under ==, so a
    // lost sign in floats would show only here.
    ASSERT_EQ(again.Size(), bytes.Size());
    EXPECT_EQ(std::memcmp(again.Data(), bytes.Data(), bytes.Size()), 0);
}

// Counts from the stream are checked before anything grows.
TEST(BinaryTransfer, CorruptCountsAreRejected)
{
    // One malformed stream, read as several types. Each begins with a little-endian count.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool badForBytes; // also too many for one-byte elements
    };
    // The counts are -1, 3 and 0x7FFFFFFF. Three floats need 12 bytes and only 8 follow, but three
    // one-byte elements would fit, so that case is not bad for bytes.
    const std::vector<Case> cases = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, true},
        {"more floats than bytes", {3, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0}, false},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DynamicArray<uint8_t> bytes = BytesOf(c.bytes);
        {
            // The inner scope ends this capture before the next one starts, so the single message
            // expected here is not mixed with the three counted below.
            TransferLogCapture log;
            // Starts non-empty, so the check shows that a refused count clears the target and does
            // not leave the old elements.
            std::vector<float> floats = {1.0F};
            ReadFromBytes(floats, bytes);
            EXPECT_TRUE(floats.empty());
            ASSERT_EQ(log.messages().size(), 1u);
            EXPECT_TRUE(
                log.Contains("The file 'MemoryStream' is corrupted! Remove it and launch velto again!\n"
                             "[Position out of bounds! "));
        }
        if (!c.badForBytes)
            continue;
        // The same bytes are read from the start three times, as a string, as structs and as raw
        // bytes. Each read empties its target and logs one message.
        TransferLogCapture log;
        core::string text = "kept?";
        ReadFromBytes(text, bytes);
        EXPECT_TRUE(text.empty());
        std::vector<Inner> inners(2);
        ReadFromBytes(inners, bytes);
        EXPECT_TRUE(inners.empty());
        std::vector<uint8_t> raw(3);
        ReadFromBytes(raw, bytes);
        EXPECT_TRUE(raw.empty());
        EXPECT_EQ(log.messages().size(), 3u);
    }
}

TEST(BinaryTransfer, CountThatFitsExactlyIsAccepted)
{
    // The limit itself: a count of 2 and exactly 2 * 4 bytes after it, holding 1.0 and 2.0. A
    // bounds check that is off by one would refuse this.
    DynamicArray<uint8_t> bytes = BytesOf({2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40});
    TransferLogCapture log;
    std::vector<float> floats;
    EXPECT_EQ(ReadFromBytes(floats, bytes), 12u);
    EXPECT_TRUE(log.messages().empty());
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[1], 2.0F);
}

namespace
{
// Raw data whose count and bytes are transferred in separate steps, so the routine itself has to
// size the buffer between them.
struct Blob
{
    std::vector<uint8_t> data;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // On writing this is the count to store; on reading it is replaced by the stored count.
        // The resize has to come before data() is taken, since it can move the buffer.
        unsigned size = unsigned(data.size());
        transfer.TransferTypeless(&size, "m_Blob");
        if (transfer.IsReading())
            data.resize(size);
        transfer.TransferTypelessData(size, data.empty() ? nullptr : data.data());
    }
};

struct ImageString
{
    core::string text = "before";
    int32_t after = 0;
    static const char* GetTypeString() { return "ImageString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // With an image active, the string's stored words are taken as a size and an offset, not
        // as a length and text.
        transfer.GetCachedReader().SetActiveResourceImage(kResourceImage);
        transfer.Transfer(text, "text");
        transfer.Transfer(after, "after");
    }
};
} // namespace

TEST(BinaryTransfer, TypelessDataWritesCountBytesAndPadding)
{
    // 4 bytes of count, 5 of data and 3 of padding make 12.
    Blob in;
    in.data = {1, 2, 3, 4, 5};
    DynamicArray<uint8_t> bytes = WriteToBytes(in);
    ASSERT_EQ(bytes.Size(), 12u);
    EXPECT_EQ(WordAt(bytes, 0), 5);
    Blob out;
    EXPECT_EQ(ReadFromBytes(out, bytes), 12u);
    EXPECT_EQ(out.data, in.data);

    // A count past the data is refused before the routine sizes its buffer.
    bytes[0] = 200;
    TransferLogCapture log;
    Blob corrupt;
    ReadFromBytes(corrupt, bytes);
    // Only 8 bytes follow the count of 200. The vector stays empty because the size handed back to
    // the routine is 0, not 200.
    EXPECT_TRUE(corrupt.data.empty());
    EXPECT_TRUE(log.Contains("Position out of bounds!"));
}

namespace
{
// Mixes inline and image-backed fields in one stream. The label is transferred twice, so after
// reading it holds the second text, which shows that the stream was still in step behind the
// arrays.
struct ImageBacked
{
    core::string label;
    std::vector<uint8_t> pixels;
    std::vector<Keyframe> keys;
    int kind = kResourceImage;
    static const char* GetTypeString() { return "ImageBacked"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "label");
        transfer.GetCachedReader().SetActiveResourceImage(kind);
        transfer.Transfer(pixels, "pixels");
        // The image has to be chosen again for each array, because a transfer uses up the
        // selection. The second label relies on the same rule: it is read inline with no call to
        // switch the image off.
        transfer.GetCachedReader().SetActiveResourceImage(kind);
        transfer.Transfer(keys, "keys");
        transfer.Transfer(label, "label2");
    }
};

// Builds a stream of 32-bit words in the machine's byte order, so text has to be packed by hand:
// on a little-endian machine 0x00006261 is 'a', 'b' and two zero bytes.
DynamicArray<uint8_t> Words(std::initializer_list<int32_t> words)
{
    DynamicArray<uint8_t> bytes;
    for (int32_t word : words)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        for (int i = 0; i < 4; ++i)
            bytes.PushBack(p[i]);
    }
    return bytes;
}

// Reads with an image attached and returns the number of stream bytes consumed. The reader needs
// both its source and the image group before the transfer starts. The group holds the address of
// the caller's image, which must outlive the call. Afterwards no image may still be active, or a
// later field would be read from it.
size_t ReadWithImage(ImageBacked& value, const DynamicArray<uint8_t>& bytes, ResourceImage& image)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    ResourceImageGroup group;
    group.resourceImages[kResourceImage] = &image;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    transfer.GetCachedReader().SetResourceImageGroup(group);
    transfer.Transfer(value, "value");
    EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr);
    return transfer.GetCachedReader().EndReading();
}
} // namespace

TEST(BinaryTransfer, ResourceImageArraysReadFromTheImage)
{
    // Each byte holds its own index, so a value read from the image tells its offset: 32 to 47 for
    // the pixels.
    std::vector<uint8_t> imageBytes(128);
    for (size_t i = 0; i < imageBytes.size(); ++i)
        imageBytes[i] = uint8_t(i);
    ResourceImage image(imageBytes.data(), imageBytes.size(), "file.res");

    // label "ab", pixels (size 16, offset 32), keys (count 1, offset 64), label2 inline "cd".
    DynamicArray<uint8_t> bytes = Words({2, 0x00006261, 16, 32, 1, 64, 2, 0x00006463});
    ImageBacked value;
    // Eight words are 32 bytes. Each array takes only its size and offset from the stream, and
    // bytes fetched from the image do not count as consumed.
    EXPECT_EQ(ReadWithImage(value, bytes, image), bytes.Size());
    ASSERT_EQ(value.pixels.size(), 16u);
    EXPECT_EQ(value.pixels[0], 32);
    EXPECT_EQ(value.pixels[15], 47);
    ASSERT_EQ(value.keys.size(), 1u);
    // The expected time is taken from the image at offset 64, the first four bytes of the
    // keyframe.
    float expectedTime;
    std::memcpy(&expectedTime, imageBytes.data() + 64, 4);
    EXPECT_EQ(value.keys[0].time, expectedTime);
    EXPECT_EQ(value.label, "cd");
}

TEST(BinaryTransfer, ResourceImageRangeOutsideTheImageReadsNothing)
{
    // The image has 40 bytes. Pixels ask for 16 at offset 32 and would end at 48; keys ask for
    // offset -4. So one range runs past the end and the other starts before the beginning.
    std::vector<uint8_t> imageBytes(40, 1);
    ResourceImage image(imageBytes.data(), imageBytes.size(), "file.res");
    DynamicArray<uint8_t> bytes = Words({0, 16, 32, 1, -4, 0});
    ImageBacked value;
    value.pixels = {5};
    TransferLogCapture log;
    // A refused range still uses up its two words, so the empty label behind it is read from the
    // right place and all 24 bytes are consumed.
    EXPECT_EQ(ReadWithImage(value, bytes, image), bytes.Size());
    EXPECT_TRUE(value.pixels.empty());
    EXPECT_TRUE(value.keys.empty());
    EXPECT_EQ(log.messages().size(), 2u);
    EXPECT_TRUE(log.Contains("Resource image data of 'file.res' out of range"));
}

TEST(BinaryTransfer, ResourceImageStringKeepsContents)
{
    std::vector<uint8_t> imageBytes(8);
    ResourceImage image(imageBytes.data(), imageBytes.size(), "file.res");
    ResourceImageGroup group;
    group.resourceImages[kResourceImage] = &image;
    // Size 4 at offset 0 lies inside the 8-byte image, so the string is not left alone because of
    // a bad range. Both words are skipped, the text stays "before", and 99 goes to the next field.
    DynamicArray<uint8_t> bytes = Words({4, 0, 99});
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    transfer.GetCachedReader().SetResourceImageGroup(group);
    ImageString value;
    transfer.Transfer(value, "value");
    EXPECT_EQ(value.text, "before");
    EXPECT_EQ(value.after, 99);
    EXPECT_EQ(transfer.GetCachedReader().EndReading(), 12u);
}

namespace
{
// Puts an empty raw block at an unaligned offset, with an int behind it to show whether reader and
// writer still agree.
struct FlagThenEmptyBlob
{
    uint8_t flag = 0;
    int32_t after = 0;
    static const char* GetTypeString() { return "FlagThenEmptyBlob"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        unsigned size = 0;
        transfer.TransferTypeless(&size, "m_Blob");
        // Called even for size 0, because this step also handles the padding. If one direction
        // left it out, the next field would be three bytes off.
        transfer.TransferTypelessData(size, nullptr);
        transfer.Transfer(after, "after");
    }
};
} // namespace

TEST(BinaryTransfer, EmptyTypelessDataAfterAnUnalignedFieldStaysInStep)
{
    FlagThenEmptyBlob in;
    in.flag = 1;
    in.after = 1234;
    DynamicArray<uint8_t> bytes = WriteToBytes(in);
    // The flag takes 1 byte and the count 4, ending at offset 5; 3 bytes of padding lead to offset
    // 8, where the last int begins.
    ASSERT_EQ(bytes.Size(), 1u + 4 + 3 + 4);
    FlagThenEmptyBlob out;
    EXPECT_EQ(ReadFromBytes(out, bytes), bytes.Size());
    EXPECT_EQ(out.after, 1234);
}

// A bool object may hold only true or false, so a stored byte such as 0x80 or 7 cannot just be
// copied into it. Any non-zero byte has to read as true.
TEST(BinaryTransfer, StoredBoolBytesBecomeValidBools)
{
    bool single = false;
    ReadFromBytes(single, BytesOf({0x80}));
    EXPECT_TRUE(single);
    DynamicArray<bool> flags;
    // The count takes 4 bytes and the two flags one each, so 6 are consumed; the input ends there,
    // without padding.
    EXPECT_EQ(ReadFromBytes(flags, BytesOf({2, 0, 0, 0, 0, 7})), 6u);
    ASSERT_EQ(flags.Size(), 2u);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
}
