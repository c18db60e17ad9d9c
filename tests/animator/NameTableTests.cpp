// The muscle-clip curve slots and the node plug names with their CRC-32 ids.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/MuscleClipCurveNames.h"
#include "Runtime/animator/PlugNames.h"

using namespace tarvel;

namespace
{
// Hashes the characters without the terminating zero.
uint32_t Crc(const char* text)
{
    return AnimationCRC32(text, std::strlen(text));
}

TEST(Crc32Test, StandardCheckValues)
{
    // This is the published check value of the common CRC-32, so ids made here match those of any
    // tool using the same variant.
    EXPECT_EQ(0xCBF43926u, Crc("123456789"));
    EXPECT_EQ(0u, Crc(""));
    const uint32_t* table = GetCrc32Table();
    EXPECT_EQ(0x77073096u, table[1]);
    EXPECT_EQ(table, GetCrc32Table());
}

TEST(MuscleClipCurveNamesTest, SlotNamesAndSortedKeys)
{
    BuildMuscleClipCurveNames();
    // The borders between groups are sampled because a missing or extra name shifts everything
    // after it. Each hand, for example, takes 20 finger slots: 94 to 113 on the left and 114 to
    // 133 on the right.
    const struct
    {
        int slot;
        const char* name;
    } slots[] = {
        {0, "MotionT.x"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {17, "LeftFootQ.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const auto& s : slots)
        EXPECT_STREQ(s.name, GetMuscleClipCurveName(s.slot)) << s.slot;
    // The slot after the last gives an empty string, not a null pointer.
    EXPECT_STREQ("", GetMuscleClipCurveName(134));

    const MuscleClipCurveKey* keys = GetMuscleClipCurveKeys();
    std::vector<bool> seen(kMuscleClipSlotCount, false);
    for (int k = 0; k < kMuscleClipSlotCount; ++k)
    {
        if (k > 0)
        {
            // Strictly rising keys allow a binary search and also prove that no two names share a
            // CRC.
            EXPECT_LT(keys[k - 1].key, keys[k].key);
        }
        // A fatal check, because the slot is used as an index into seen on the next line.
        ASSERT_LT(keys[k].slot, uint32_t(kMuscleClipSlotCount));
        seen[keys[k].slot] = true;
        EXPECT_EQ(Crc(GetMuscleClipCurveName(int(keys[k].slot))), keys[k].key);
    }
    // As many keys as slots with every slot seen means that each one occurs exactly once.
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(0, FindMuscleClipCurveSlot(Crc("MotionT.x")));
    EXPECT_EQ(133, FindMuscleClipCurveSlot(Crc("RightHand.Little.3 Stretched")));
    EXPECT_EQ(-1, FindMuscleClipCurveSlot(Crc("Nothing")));
}

TEST(PlugNamesTest, IdsAreTheNamesCrcAndTheTableIsBuiltOnce)
{
    // The first calls race from several threads; all see one table.
    std::vector<const PlugName*> tables(4, nullptr);
    std::vector<std::thread> threads;
    // Every thread writes its own element of a vector that already has its full size, so no lock
    // is needed; the joins come before the reads. The index is captured by value because i moves
    // on while the threads run.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&tables, i] { tables[size_t(i)] = GetPlugNameTable(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const PlugName* table : tables)
        EXPECT_EQ(tables[0], table);

    const PlugName* table = GetPlugNameTable();
    const struct
    {
        int index;
        const char* name;
    } landmarks[] = {{0, "T"},
                     {11, "W"},
                     {12, "Result"},
                     {15, "Value"},
                     {40, "DampTime"},
                     {43, "GravityWeight"},
                     {66, "RootX"},
                     {67, "LeftFoot.WeightT"},
                     {102, "DynamicCurve"}};
    for (const auto& l : landmarks)
    {
        EXPECT_STREQ(l.name, table[l.index].name) << l.index;
        // The id has to be the hash of the name at the same index, so names and ids cannot drift
        // apart.
        EXPECT_EQ(Crc(l.name), PlugId(l.index)) << l.name;
    }
    EXPECT_EQ(0x7D7FBE84u, PlugId(kPlugGravityWeight));
    EXPECT_EQ(0x8A28AAFDu, PlugId(67)); // hashed with its dot, 16 bytes
    // A single character without a terminator: the hash goes by the length passed in and must not
    // look for a zero.
    const char t = 'T';
    EXPECT_EQ(AnimationCRC32(&t, 1), PlugId(0));
    // The last plug is 102, and an index past it yields 0.
    EXPECT_EQ(0u, PlugId(103));
}
} // namespace
