/*
 * Checks a hash map from integer texture ids to native texture values, using only its public
 * calls. Small cases pin down the bucket counts, the counting of deleted buckets and the refusal
 * of reserved keys. A long random run then applies the same operations to the map and to a
 * std::map and compares them after each step, so an error in probing or rehashing shows up near
 * the step that caused it.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Runtime/gfx/TextureIdMap.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
TEST(TextureIdMap, StartsWithThirtyTwoEmptyBuckets)
{
    TextureIdMap map;
    EXPECT_FALSE(map.IsInitialized());
    EXPECT_EQ(nullptr, map.Find(5));
    EXPECT_EQ(0u, map.QueryNativeTexture(5));
    map.Initialize();
    EXPECT_EQ(32u, map.BucketCount());
    EXPECT_EQ(0u, map.Size());
}

TEST(TextureIdMap, InsertReplacesAndEraseRemoves)
{
    TextureIdMap map;
    map.Initialize();
    EXPECT_TRUE(map.Insert(11, 100));
    EXPECT_TRUE(map.Insert(11, 101));
    EXPECT_EQ(1u, map.Size());
    ASSERT_NE(nullptr, map.Find(11));
    EXPECT_EQ(101u, map.Find(11)->value);
    EXPECT_TRUE(map.Erase(11));
    EXPECT_FALSE(map.Erase(11));
    EXPECT_EQ(nullptr, map.Find(11));
    EXPECT_EQ(1u, map.DeletedCount());
    // A deleted bucket is reused by the next insert on its path.
    EXPECT_TRUE(map.Insert(11, 102));
    EXPECT_EQ(0u, map.DeletedCount());
    EXPECT_EQ(102u, map.QueryNativeTexture(11));
}

TEST(TextureIdMap, ReservedKeysAreRefused)
{
    LogRecorder log;
    TextureIdMap map;
    // The map has not been initialized here, and a reserved key must still be refused and logged.
    // The log is counted before Find and Erase run, so the two entries come from the inserts
    // alone.
    EXPECT_FALSE(map.Insert(TextureIdMap::kEmptyKey, 1));
    EXPECT_FALSE(map.Insert(TextureIdMap::kDeletedKey, 1));
    EXPECT_EQ(0u, map.Size());
    EXPECT_EQ(2u, log.entries.size());
    EXPECT_EQ(nullptr, map.Find(TextureIdMap::kEmptyKey));
    EXPECT_FALSE(map.Erase(TextureIdMap::kDeletedKey));
}

TEST(TextureIdMap, GrowsPastHalfFullAndShrinksAfterDeletions)
{
    TextureIdMap map;
    map.Initialize();
    for (int id = 1; id <= 16; ++id)
        map.Insert(id, uint32_t(id) * 10);
    EXPECT_EQ(32u, map.BucketCount()); // exactly half full
    map.Insert(17, 170);
    EXPECT_EQ(64u, map.BucketCount());
    for (int id = 1; id <= 200; ++id)
        map.Insert(id, uint32_t(id) * 10);
    // The count doubles whenever more than half is taken: the 129th id no longer fits half of 256,
    // which gives 512.
    EXPECT_EQ(512u, map.BucketCount());

    for (int id = 1; id <= 195; ++id)
        EXPECT_TRUE(map.Erase(id));
    EXPECT_EQ(512u, map.BucketCount()); // shrinking waits for the next insert
    // Only 5 live ids remain beside 195 deleted buckets, so this insert rebuilds the table at 32
    // and drops the deleted marks.
    map.Insert(1000, 1);
    EXPECT_EQ(32u, map.BucketCount());
    EXPECT_EQ(0u, map.DeletedCount());
    for (int id = 196; id <= 200; ++id)
        EXPECT_EQ(uint32_t(id) * 10, map.QueryNativeTexture(id));
    EXPECT_EQ(1u, map.QueryNativeTexture(1000));
}

// Random inserts and erases against an ordered map, so probing through deleted buckets,
// rehashing and shrinking are all exercised.
TEST(TextureIdMap, AgreesWithAReferenceMap)
{
    TextureIdMap map;
    std::map<int32_t, uint32_t> reference;
    std::mt19937 random(1234);
    std::uniform_int_distribution<int32_t> ids(0, 400);
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t id = ids(random);
        if (random() % 3 == 0)
        {
            EXPECT_EQ(reference.erase(id) == 1, map.Erase(id));
        }
        else
        {
            const uint32_t value = random();
            ASSERT_TRUE(map.Insert(id, value));
            reference[id] = value;
        }
        ASSERT_EQ(reference.size(), map.Size());
        ASSERT_LE(map.Size() + map.DeletedCount(), map.BucketCount() / 2 + 1);
    }
    size_t visited = 0;
    map.ForEach(
        [&](int32_t id, uint32_t value)
        {
            ++visited;
            // A failed assertion leaves only the lambda. It also keeps reference[id] from adding a
            // missing id, which would change the size compared below.
            ASSERT_TRUE(reference.count(id));
            EXPECT_EQ(reference[id], value);
        });
    EXPECT_EQ(reference.size(), visited);
    for (int32_t id = 0; id <= 400; ++id)
    {
        const auto it = reference.find(id);
        EXPECT_EQ(it == reference.end() ? 0u : it->second, map.QueryNativeTexture(id));
    }
}
} // namespace
