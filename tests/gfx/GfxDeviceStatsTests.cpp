/*
 * Checks how drawing statistics are counted, timed, saved and restored, first on the plain stats
 * object and then through a test device that holds a live and a saved copy. Index counts are
 * turned into primitive counts by topology, and draw calls add those to running totals until a
 * reset. The last tests cover the reference count of thread-shared objects, where the final
 * release destroys the object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/gfx/GfxDeviceStats.h"
#include "Runtime/gfx/ThreadSharedObject.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
TEST(PrimitiveCount, ByTopology)
{
    struct Case
    {
        int topology;
        int count;
        int primitives;
    };
    // Incomplete primitives are dropped: 7 indices make 7 / 3 = 2 triangles, and a strip of 5
    // makes 5 - 2 = 3. Topologies 6 and -1 are not among the known ones and count as zero.
    const Case cases[] = {
        {kPrimitiveTriangles, 7, 2},
        {kPrimitiveTriangleStripDeprecated, 5, 3},
        {kPrimitiveTriangleStripDeprecated, 2, 0},
        {kPrimitiveQuads, 6, 2}, // 6 / 4 = 1 quad, two triangles
        {kPrimitiveQuads, 8, 4},
        {kPrimitiveLines, 5, 2},
        {kPrimitiveLineStrip, 4, 3},
        {kPrimitivePoints, 9, 9},
        {6, 12, 0},
        {-1, 12, 0},
        // Too few indices for one primitive never count negative.
        {kPrimitiveTriangleStripDeprecated, 1, 0},
        {kPrimitiveLineStrip, 0, 0},
        {kPrimitiveTriangles, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.primitives, GetPrimitiveCount(c.count, c.topology)) << c.topology << " " << c.count;
}

TEST(GfxDeviceStats, DrawAddsToBothPrimitiveCounters)
{
    GfxDeviceStats stats;
    // 9 indices make 3 triangles and 6 quad indices make 2, so both primitive counters reach 5.
    // Vertices add up to 5 + 4 = 9 and ticks to 100 + 20 = 120.
    stats.AddDrawCall(kPrimitiveTriangles, 9, 5, 100);
    stats.AddDrawCall(kPrimitiveQuads, 6, 4, 20);
    EXPECT_EQ(2, stats.counters.drawCalls);
    EXPECT_EQ(5, stats.counters.primitives);
    EXPECT_EQ(5, stats.counters.primitivesTotal);
    EXPECT_EQ(9, stats.counters.vertices);
    EXPECT_EQ(120u, stats.counters.drawTicks);
}

TEST(GfxDeviceStats, FrameTimeAccumulatesOnlyInsideTheTimer)
{
    GfxDeviceStats stats;
    stats.EndFrameTiming(1000.0); // no begin: must not add the time since start-up
    EXPECT_EQ(0.0f, stats.frameTime);

    stats.BeginFrameTiming(10.0);
    EXPECT_TRUE(stats.timing);
    EXPECT_EQ(10.0, stats.frameStartTime);
    stats.EndFrameTiming(10.5);
    EXPECT_FALSE(stats.timing);
    EXPECT_FLOAT_EQ(0.5f, stats.frameTime);
    // A second timed span adds to the first instead of replacing it: 0.5 + 0.25 = 0.75.
    stats.BeginFrameTiming(20.0);
    stats.EndFrameTiming(20.25);
    EXPECT_FLOAT_EQ(0.75f, stats.frameTime);

    // Resetting the counters keeps the frame time.
    stats.ResetCounters();
    EXPECT_FLOAT_EQ(0.75f, stats.frameTime);
}

class DeviceStatsTest : public ::testing::Test
{
protected:
    // Writes the counters as raw bytes, so a field added later is covered without changing the
    // tests. This needs Counters to stay plain data. Seeds 3 and 9 differ at every byte, so a
    // counter that was not restored shows up.
    void FillCounters(int seed)
    {
        GfxDeviceStats::Counters& c = device.GetFrameStats().counters;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&c);
        for (size_t i = 0; i < sizeof(c); ++i)
            bytes[i] = (unsigned char)(seed + i);
    }
    static bool SameCounters(const GfxDeviceStats& a, const GfxDeviceStats& b)
    {
        // memcmp looks at padding too, so a copy has to carry over the whole block. The frame
        // times compare exactly because they are copied, not recomputed.
        return std::memcmp(&a.counters, &b.counters, sizeof(a.counters)) == 0 && a.frameTime == b.frameTime;
    }

    TestGfxDevice device;
};

TEST_F(DeviceStatsTest, ResetZeroesEveryCounter)
{
    FillCounters(1);
    device.ResetFrameStats();
    const GfxDeviceStats::Counters& c = device.GetFrameStats().counters;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    for (size_t i = 0; i < sizeof(c); ++i)
        ASSERT_EQ(0, bytes[i]) << i;
}

TEST_F(DeviceStatsTest, SaveThenRestoreBringsBackTheSavedCounters)
{
    FillCounters(3);
    device.GetFrameStats().frameTime = 1.5f;
    GfxDeviceStats before;
    // The reference copy must include the frame time as well, since SameCounters compares it.
    before.CopyCountersFrom(device.GetFrameStats());

    device.SaveStats();
    device.RestoreStats();
    EXPECT_TRUE(SameCounters(before, device.GetFrameStats()));

    device.SaveStats();
    // Changes the live stats after the save, so the restore has something to undo. The saved copy
    // must survive being restored from.
    FillCounters(9);
    device.GetFrameStats().frameTime = 4.0f;
    device.RestoreStats();
    EXPECT_TRUE(SameCounters(before, device.GetFrameStats()));
    EXPECT_TRUE(SameCounters(before, device.GetSavedStats()));
}

TEST_F(DeviceStatsTest, BatchingStatsCountOneBatch)
{
    // The arguments are primitives, vertices and the draw calls merged into the batch: 12 + 2, 30
    // + 3 and 4 + 1. Each call counts as one batch and leaves drawCalls alone.
    device.AddBatchingStats(12, 30, 4);
    device.AddBatchingStats(2, 3, 1);
    const GfxDeviceStats::Counters& c = device.GetFrameStats().counters;
    EXPECT_EQ(2, c.batches);
    EXPECT_EQ(5, c.batchedDrawCalls);
    EXPECT_EQ(14, c.batchedPrimitives);
    EXPECT_EQ(33, c.batchedVertices);
    EXPECT_EQ(0, c.drawCalls);
}

TEST_F(DeviceStatsTest, FrameStatsTimerRunsOnTheMachineClock)
{
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().timing);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().timing);
    // The real clock is used, so no exact duration can be expected.
    EXPECT_GE(device.GetFrameStats().frameTime, 0.0f);
}

// Reports its own destruction through a flag owned by the test, which must outlive the object.
// After the last release the flag may be read, but the object may not.
struct SharedThing : ThreadSharedObject
{
    explicit SharedThing(bool& deleted) : deleted(deleted) {}
    ~SharedThing() override { deleted = true; }
    bool& deleted;
};

TEST(ThreadSharedObject, LastReleaseDeletes)
{
    bool deleted = false;
    SharedThing* thing = new SharedThing(deleted);
    // A new object already carries one reference, held by its creator, so a single Release without
    // an AddRef would delete it.
    EXPECT_EQ(1, thing->GetRefCount());
    thing->AddRef();
    EXPECT_EQ(2, thing->GetRefCount());
    thing->Release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(1, thing->GetRefCount());
    thing->Release();
    EXPECT_TRUE(deleted);
}
} // namespace

namespace
{
// Four threads make 20000 balanced pairs each while the creator keeps its own reference, so the
// count should not reach zero during the run. A lost update would leave a final count other than 1
// or delete the object early.
TEST(ThreadSharedObject, CountsStayExactAcrossThreads)
{
    bool deleted = false;
    SharedThing* thing = new SharedThing(deleted);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [thing]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    thing->AddRef();
                    thing->Release();
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(1, thing->GetRefCount());
    thing->Release();
    EXPECT_TRUE(deleted);
}
} // namespace
