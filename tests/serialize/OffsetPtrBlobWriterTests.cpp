/*
 * Drives OffsetPtrBlobWriter by hand and checks the bytes it leaves in a DynamicArray. BeginBlock
 * reserves a sized, aligned stretch at the output's end, transfers fill it at the cursor, and
 * EndBlock goes back to the enclosing block. TransferOffsetPtr stores the distance from the
 * pointer's own position to the output's end, so the block it refers to has to be begun next. The
 * OffsetPtrRecord carries both positions on to ReuseIdenticalBlock. The word checks assume a
 * little-endian host.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/OffsetPtrBlobWriter.h"

namespace
{
// A structure as an animator routine writes it: an int32 and an offset pointer to floats.
struct Node
{
    int32_t value = 0;
    const float* floats = nullptr;
    size_t floatCount = 0;

    void Write(OffsetPtrBlobWriter& writer) const
    {
        // Kept in a local so that BeginBlock and the last EndBlock stay paired: asking again at
        // the end, after another block has come and gone, could give a different answer.
        const bool began = writer.IsNewBlock();
        if (began)
            writer.BeginBlock(4 + writer.GetOffsetPtrSize(), this, 4);
        int32_t copy = value;
        writer.TransferBasicData(copy);
        OffsetPtrRecord record;
        writer.TransferOffsetPtr(floats != nullptr, record, 4);
        if (floats != nullptr)
        {
            // TransferOffsetPtr has already fixed the target as the aligned end of the output, so
            // nothing may be appended between the two calls, and both use alignment 4.
            writer.BeginBlock(floatCount * 4, floats, 4);
            for (size_t i = 0; i < floatCount; ++i)
                writer.TransferBasicData(floats[i]);
            writer.EndBlock();
            // Follows EndBlock because it compares a finished block; the record says which pointer
            // to redirect if the block is dropped.
            writer.ReuseIdenticalBlock(record, 4);
        }
        if (began)
            writer.EndBlock();
    }
};

uint32_t WordAt(const DynamicArray<uint8_t>& bytes, size_t offset)
{
    uint32_t word;
    // Copying avoids an unaligned or aliased read. There is no bounds check, so offset + 4 must
    // lie within the output; the tests check or fix the size beforehand.
    std::memcpy(&word, bytes.Data() + offset, 4);
    return word;
}
} // namespace

TEST(OffsetPtrBlobWriter, NullPointerIsZero)
{
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, 9); // a 32-bit target
    EXPECT_FALSE(writer.IsNativeLayout());
    EXPECT_EQ(writer.GetOffsetPtrSize(), 4u);
    writer.BeginBlock(12, nullptr, 4);
    int32_t a = 5;
    writer.TransferBasicData(a);
    OffsetPtrRecord record;
    // A null pointer still takes its four bytes, so b lands at 8 and fills the 12-byte block
    // exactly.
    writer.TransferOffsetPtr(false, record, 4);
    int32_t b = 6;
    writer.TransferBasicData(b);
    writer.EndBlock();
    ASSERT_EQ(output.Size(), 12u);
    EXPECT_EQ(WordAt(output, 4), 0u);
    EXPECT_EQ(WordAt(output, 8), 6u);
    EXPECT_TRUE(record.IsNull());
    EXPECT_EQ(record.pointerPosition, 0xfffffu);
    EXPECT_FALSE(writer.IsNewBlock());
}

TEST(OffsetPtrBlobWriter, NativeLayoutPointsAtTheFollowingBlock)
{
    const float floats[3] = {1.0F, 2.0F, 3.0F};
    Node node;
    node.value = 9;
    node.floats = floats;
    node.floatCount = 3;
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, OffsetPtrBlobWriter::kNativeTargetPlatform);
    node.Write(writer);
    // 4 bytes of value plus an 8-byte pointer, then three floats: the native layout is expected to
    // be 64-bit.
    ASSERT_EQ(output.Size(), 12u + 12u);
    EXPECT_EQ(WordAt(output, 0), 9u);
    EXPECT_EQ(WordAt(output, 4), 8u); // 12 - 4
    EXPECT_EQ(WordAt(output, 8), 0u);
    float second;
    std::memcpy(&second, output.Data() + 16, 4);
    EXPECT_EQ(second, 2.0F);
    // Relocatable: the pointer resolves from its own address.
    const uint8_t* target = output.Data() + 4 + WordAt(output, 4);
    EXPECT_EQ(std::memcmp(target, floats, sizeof(floats)), 0);
}

TEST(OffsetPtrBlobWriter, AlignedBlocksStartPastZeroPadding)
{
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, 9);
    writer.BeginBlock(20, nullptr, 4);
    for (int i = 0; i < 5; ++i)
        writer.TransferBasicData(int32_t(-1));
    writer.EndBlock();
    // The output ends at 20 and the next multiple of 16 is 32, so bytes 20 to 31 are padding and
    // the block makes the total 36.
    writer.BeginBlock(4, nullptr, 16);
    writer.TransferBasicData(int32_t(7));
    writer.EndBlock();
    ASSERT_EQ(output.Size(), 36u);
    for (size_t i = 20; i < 32; ++i)
        EXPECT_EQ(output[i], 0) << i;
    EXPECT_EQ(WordAt(output, 32), 7u);
    EXPECT_EQ(output.Capacity(), 36u);
}

TEST(OffsetPtrBlobWriter, CursorAlignmentAndSwappedValues)
{
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, kSwapEndianess, 9);
    EXPECT_TRUE(writer.IsSwapping());
    writer.BeginBlock(16, nullptr, 4);
    writer.TransferBasicData(uint8_t(1));
    // Moves the cursor from 1 to 4, which is where the integer's first byte is checked below.
    writer.AlignCursor(3);
    writer.TransferBasicData(int32_t(0x01020304));
    OffsetPtrRecord record;
    writer.TransferOffsetPtr(true, record, 4);
    writer.EndBlock();
    EXPECT_EQ(output[4], 0x01);
    EXPECT_EQ(output[7], 0x04);
    // The pointer at 8 targets 16: an offset of 8 is stored as 00 00 00 08.
    EXPECT_EQ(record.pointerPosition, 8u);
    EXPECT_EQ(record.targetPosition, 16u);
    EXPECT_EQ(output[8], 0);
    EXPECT_EQ(output[11], 8);
}

TEST(OffsetPtrBlobWriter, SixtyFourBitTargetsWriteTwoWords)
{
    EXPECT_TRUE(OffsetPtrBlobWriter::IsTargetPlatform64Bit(19));
    EXPECT_TRUE(OffsetPtrBlobWriter::IsTargetPlatform64Bit(25));
    EXPECT_FALSE(OffsetPtrBlobWriter::IsTargetPlatform64Bit(-2));
    EXPECT_FALSE(OffsetPtrBlobWriter::IsTargetPlatform64Bit(9));

    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, 19);
    EXPECT_EQ(writer.GetOffsetPtrSize(), 8u);
    writer.BeginBlock(24, nullptr, 4);
    // Writes at an explicit position and leaves the cursor alone: the pointer that follows still
    // lands at 0.
    writer.WriteOffsetValue(16, 0x11, 0x22);
    OffsetPtrRecord record;
    writer.TransferOffsetPtr(true, record, 4);
    writer.TransferBasicData(int32_t(3));
    writer.EndBlock();
    EXPECT_EQ(WordAt(output, 0), 24u); // to the output's end
    EXPECT_EQ(WordAt(output, 4), 0u);
    EXPECT_EQ(WordAt(output, 8), 3u); // the pointer took 8 bytes
    EXPECT_EQ(WordAt(output, 16), 0x11u);
    EXPECT_EQ(WordAt(output, 20), 0x22u);

    DynamicArray<uint8_t> swapped;
    OffsetPtrBlobWriter swapper(swapped, kSwapEndianess, 19);
    swapper.BeginBlock(8, nullptr, 4);
    swapper.WriteOffsetValue(0, 0x11, 0x22);
    swapper.EndBlock();
    // Swapping reverses the order of the two words as well as the bytes in them, so the eight
    // bytes read as one big-endian value with 0x22 in the upper half.
    EXPECT_EQ(swapped[3], 0x22);
    EXPECT_EQ(swapped[7], 0x11);
}

TEST(OffsetPtrBlobWriter, FieldsPastTheBlockAreRefused)
{
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, 9);
    writer.BeginBlock(4, nullptr, 4);
    writer.TransferBasicData(int32_t(1));
    // The size given to BeginBlock is a hard limit: the value is dropped, the output does not
    // grow, and the block can still be ended normally.
    writer.TransferBasicData(int32_t(2)); // no room
    writer.EndBlock();
    EXPECT_EQ(output.Size(), 4u);
    EXPECT_EQ(WordAt(output, 0), 1u);
}

TEST(OffsetPtrBlobWriter, ReuseSwitchSharesIdenticalTargets)
{
    const float floats[2] = {4.0F, 5.0F};
    DynamicArray<uint8_t> output;
    OffsetPtrBlobWriter writer(output, 0, 9);
    writer.SetReuseIdenticalBlocks(true);
    writer.BeginBlock(8, nullptr, 4);
    for (int i = 0; i < 2; ++i)
    {
        OffsetPtrRecord record;
        writer.TransferOffsetPtr(true, record, 4);
        writer.BeginBlock(8, floats, 4);
        writer.TransferBasicData(floats[0]);
        writer.TransferBasicData(floats[1]);
        writer.EndBlock();
        // On the second pass the pointer at 4 first targets 16, where the copy begins. The copy
        // equals the block at 8, so the output shrinks from 24 to 16 and the pointer becomes 8 - 4
        // = 4.
        writer.ReuseIdenticalBlock(record, 4);
    }
    writer.EndBlock();
    // The second copy is dropped and its pointer aims at the first.
    ASSERT_EQ(output.Size(), 16u);
    EXPECT_EQ(WordAt(output, 0), 8u);
    EXPECT_EQ(WordAt(output, 4), 4u);
}
