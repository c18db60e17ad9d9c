// The heightmap: resolutions and levels, sample encoding, clamped and refused reads, clipped
// edits, normals and patch errors, deferred edits, and stored maps whose counts do not fit.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/Heightmap.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// Keeps the flags in call order, so one comparison checks both how many notifications came and of
// which kind. SetResolution notifies too, so tests that look at later edits clear the list after
// set-up.
class RecordingOwner : public TerrainChangeListener
{
public:
    void NotifyUsers(int flags) override { flags_.push_back(flags); }
    std::vector<int> flags_;
};

int Sample(const Heightmap& map, int x, int y)
{
    // Samples are stored column by column: in a 33 x 33 map, (3, 4) sits at 3 * 33 + 4 = 103. The
    // blocks passed to SetHeights run the other way, in rows along x. Nothing is bounds-checked
    // here, so callers must stay inside the map.
    return map.GetSamples()[size_t(x) * size_t(map.GetHeightmapHeight()) + size_t(y)];
}
} // namespace

TEST(HeightmapTest, ResolutionsRoundToPatchPyramids)
{
    struct Case
    {
        int resolution, samples, levels;
    };
    // Each side is 16 * 2^levels + 1 samples: one level gives 33, five give 513. The rounding does
    // not go to the nearest size, since 600 becomes 1025 although 513 is closer, and the step from
    // 33 to 65 lies between 50 and 51. Zero and negative requests end at the smallest map.
    const Case cases[] = {{0, 33, 1},    {33, 33, 1},    {50, 33, 1},  {51, 65, 2},    {513, 513, 5},
                          {514, 513, 5}, {600, 1025, 6}, {-40, 33, 1}, {4097, 4097, 8}};
    for (const Case& c : cases)
    {
        RecordingOwner owner;
        Heightmap map(&owner);
        ASSERT_TRUE(map.SetResolution(c.resolution)) << c.resolution;
        EXPECT_EQ(c.samples, map.GetHeightmapWidth()) << c.resolution;
        EXPECT_EQ(c.samples, map.GetHeightmapHeight()) << c.resolution;
        EXPECT_EQ(c.levels, map.GetLevels()) << c.resolution;
        EXPECT_EQ(c.samples, Heightmap::GetAdjustedSize(c.resolution)) << c.resolution;
        EXPECT_EQ(size_t(c.samples) * size_t(c.samples), map.GetSamples().size());
        // Every patch has a minimum and a maximum. At 33 x 33 that is 4 fine patches plus 1 coarse
        // one, so 5 patches and 10 values.
        EXPECT_EQ(map.GetPatchCount() * 2, int(map.MinMaxPatchHeights().size()));
        for (int16_t s : map.GetSamples())
            ASSERT_EQ(0, s);
        EXPECT_EQ(std::vector<int>{kTerrainHeightsChanged}, owner.flags_);
    }
}

TEST(HeightmapTest, OversizedResolutionIsRefusedAndTheMapKept)
{
    LogListenerCapture log;
    RecordingOwner owner;
    Heightmap map(&owner, "Hills");
    ASSERT_TRUE(map.SetResolution(65));
    // The accepted resolution has already notified the owner. Clearing here makes the empty list
    // below show that a refusal notifies nobody.
    owner.flags_.clear();
    // The largest int is included because any addition made before the limit test would overflow.
    for (int resolution : {4098 * 17 + 1, 100000, std::numeric_limits<int>::max()})
    {
        EXPECT_FALSE(map.SetResolution(resolution)) << resolution;
        EXPECT_EQ(65, map.GetHeightmapWidth());
        EXPECT_EQ(size_t(65 * 65), map.GetSamples().size());
    }
    EXPECT_TRUE(owner.flags_.empty());
    EXPECT_TRUE(
        log.Contains("Terrain data 'Hills': Heightmap resolution 100000 is above the largest, 4097."));
}

TEST(HeightmapTest, SizeAndScaleFollowEachOther)
{
    Heightmap map;
    map.SetResolution(513);
    map.SetSize(Vector3f(1024.0F, 600.0F, 1024.0F));
    // The horizontal scale is the distance between samples, and 513 samples have 512 gaps: 1024 /
    // 512 = 2. The vertical scale is the full height itself, so 600 passes through undivided.
    EXPECT_EQ(2.0F, map.GetScale().x);
    EXPECT_EQ(600.0F, map.GetScale().y);
    EXPECT_EQ(2.0F, map.GetScale().z);
    const Vector3f size = map.GetSize();
    EXPECT_EQ(1024.0F, size.x);
    EXPECT_EQ(600.0F, size.y);
    EXPECT_EQ(1024.0F, size.z);
}

TEST(HeightmapTest, ValuesStoreRoundedAndClamped)
{
    struct Case
    {
        float value;
        int stored;
    };
    // Full height is stored as 32766, so 0.5 gives exactly 16383. Values beyond either end are
    // clamped before conversion, and NaN needs its own outcome, zero, because it fails every
    // ordered comparison.
    const Case cases[] = {{1.0F, 32766}, {0.5F, 16383},      {1.3F, 32766},
                          {-0.2F, 0},    {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 32766}};
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, HeightToSample(c.value)) << c.value;

    RecordingOwner owner;
    Heightmap map(&owner);
    map.SetResolution(0);
    map.SetSize(Vector3f(32.0F, 100.0F, 32.0F));
    owner.flags_.clear();
    const float value = 0.5F;
    map.SetHeights(3, 4, 1, 1, &value, false);
    EXPECT_EQ(16383, Sample(map, 3, 4));
    // Reads come back in world units: 16383 / 32766 of a height of 100 is 50.
    EXPECT_FLOAT_EQ(50.0F, map.GetHeight(3, 4));
    map.SetHeights(5, 5, 1, 1, &value, true);
    // The last argument of SetHeights selects the flag: false reports a finished change, true one
    // whose level-of-detail data is still to be recomputed.
    EXPECT_EQ((std::vector<int>{kTerrainHeightsChanged, kTerrainHeightsChangedLodDeferred}), owner.flags_);
}

TEST(HeightmapTest, ReadsClampOrRefuseOutsideTheMap)
{
    LogListenerCapture log;
    Heightmap map;
    map.SetResolution(0);
    // The values peak at (32 + 32) / 64 = 1, so none is clamped on storing, and neighbours differ
    // along both axes, so a read from the wrong sample shows up.
    std::vector<float> ramp(33 * 33);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            ramp[size_t(j * 33 + i)] = float(i + j) / 64.0F;
    map.SetHeights(0, 0, 33, 33, ramp.data(), false);

    EXPECT_EQ(map.GetHeight(0, 3), map.GetHeight(-5, 3));
    EXPECT_EQ(map.GetHeight(32, 7), map.GetHeight(33 + 10, 7));

    std::vector<float> out(33 * 33, -1.0F);
    // The block is 3 wide and 2 high from (1, 2), written in rows along x. Index 5 is therefore
    // column 2 of row 1, sample (3, 3), whose ramp value is 6 / 64.
    ASSERT_TRUE(map.GetHeights(1, 2, 3, 2, out.data()));
    EXPECT_FLOAT_EQ(float(HeightToSample(3.0F / 64.0F)) / 32766.0F, out[0]); // sample (1, 2)
    EXPECT_FLOAT_EQ(float(HeightToSample(6.0F / 64.0F)) / 32766.0F, out[5]); // sample (3, 3)
    EXPECT_TRUE(log.messages().empty());

    struct Rect
    {
        int x, y, w, h;
    };
    // The rectangles run past the right edge, start below zero, are too tall, and have a height
    // that overflows when added to the origin: 30 plus the largest int would wrap negative and
    // look as if it fitted.
    const Rect bad[] = {
        {1, 0, 33, 1}, {-1, 0, 2, 2}, {0, 0, 1, 34}, {0, 30, 1, std::numeric_limits<int>::max()}};
    for (const Rect& r : bad)
    {
        EXPECT_FALSE(map.GetHeights(r.x, r.y, r.w, r.h, out.data())) << r.x << "," << r.y;
    }
    // Each refused call logs one message. Clamped single reads and the valid block logged none.
    EXPECT_EQ(4U, log.Count());
    EXPECT_TRUE(log.Contains("Trying to access out-of-bounds terrain height information."));
}

// At (0.75, 0.25) in the cell the triangle gives 75 + 150 = 225, where bilinear blending would
// give 206.25. At the centre both triangle formulas give 350 against a bilinear 275, so the
// surface stays continuous across the diagonal.
TEST(HeightmapTest, InterpolatedHeightSplitsTheCellOnItsDiagonal)
{
    Heightmap map;
    map.SetResolution(0);
    map.SetSize(Vector3f(32.0F, 32766.0F, 32.0F)); // one world unit per stored step
    const float values[4] = {0.0F, 100.0F / 32766.0F, 300.0F / 32766.0F, 700.0F / 32766.0F};
    // Samples (0,0)=0 (1,0)=100 (0,1)=300 (1,1)=700, in rows of width 2 along x.
    map.SetHeights(0, 0, 2, 2, values, false);
    // Interpolated reads take coordinates from 0 to 1 over the whole map, and 33 samples make 32
    // cells.
    const float cell = 1.0F / 32.0F;
    EXPECT_FLOAT_EQ(700.0F, map.GetInterpolatedHeight(cell, cell));
    // dx > dy: h00 + dx (h10 - h00) + dy (h11 - h10)
    EXPECT_FLOAT_EQ(0.75F * 100.0F + 0.25F * 600.0F, map.GetInterpolatedHeight(0.75F * cell, 0.25F * cell));
    // dx = dy takes the other half: h00 + dy (h01 - h00) + dx (h11 - h01)
    EXPECT_FLOAT_EQ(0.5F * 300.0F + 0.5F * 400.0F, map.GetInterpolatedHeight(0.5F * cell, 0.5F * cell));
}

TEST(HeightmapTest, FlatMapHasUpNormalsNoSteepnessAndNoErrors)
{
    Heightmap map;
    map.SetResolution(65);
    std::vector<float> flat(65 * 65, 0.25F);
    map.SetHeights(0, 0, 65, 65, flat.data(), false);
    // Both ends of the range are covered, along with 0.3, which falls between samples: 0.3 * 64 =
    // 19.2.
    for (float u : {0.0F, 0.3F, 1.0F})
    {
        const Vector3f n = map.GetInterpolatedNormal(u, 0.6F);
        EXPECT_EQ(0.0F, n.x);
        EXPECT_EQ(1.0F, n.y);
        EXPECT_EQ(0.0F, n.z);
        EXPECT_EQ(0.0F, map.GetSteepness(u, 0.6F));
    }
    for (float e : map.PrecomputedError())
        ASSERT_EQ(0.0F, e);
    float minimum = 0.0F, maximum = 0.0F;
    // Levels count from 0 up to and including GetLevels(). At 65 samples that is level 2, whose
    // single patch spans the whole map.
    map.GetPatchMinMax(0, 0, map.GetLevels(), minimum, maximum);
    // 0.25 * 32766 is 8191.5, so the expected value goes through HeightToSample rather than fixing
    // here which way the half is rounded.
    EXPECT_FLOAT_EQ(float(HeightToSample(0.25F)) / 32766.0F, minimum);
    EXPECT_FLOAT_EQ(minimum, maximum);
}

TEST(HeightmapTest, SlopeTiltsTheNormalAndASpikeRaisesCoarseErrors)
{
    Heightmap map;
    map.SetResolution(65);
    map.SetSize(Vector3f(64.0F, 64.0F, 64.0F));
    // Rising one unit per sample along x: a 45 degree slope.
    std::vector<float> ramp(65 * 65);
    for (int j = 0; j < 65; ++j)
        for (int i = 0; i < 65; ++i)
            ramp[size_t(j * 65 + i)] = float(i) / 64.0F;
    map.SetHeights(0, 0, 65, 65, ramp.data(), false);
    const Vector3f n = map.GetNormalAtSample(10, 10);
    EXPECT_NEAR(-std::sqrt(0.5F), n.x, 1e-3F);
    EXPECT_NEAR(std::sqrt(0.5F), n.y, 1e-3F);
    // The middle of the map is sample 32, well inside the ramp. Stored steps make each rise
    // slightly uneven, hence the tolerance in degrees.
    EXPECT_NEAR(45.0F, map.GetSteepness(0.5F, 0.5F), 0.05F);
    for (float e : map.PrecomputedError())
        ASSERT_NEAR(0.0F, e, 5e-3F); // a plane is drawn exactly at every level

    // A spike on an odd sample is skipped by level 1 and above.
    const float spike = 1.0F;
    // The spike reaches 64 units where the ramp stands at 11, about 53 above its surroundings, so
    // the coarse errors must exceed 40.
    map.SetHeights(11, 11, 1, 1, &spike, false);
    // Level 0 draws every sample and so has no error, even with the spike inside this patch.
    EXPECT_EQ(0.0F, map.GetPatchError(0, 0, 0));
    EXPECT_GT(map.GetPatchError(0, 0, 1), 40.0F);
    EXPECT_GT(map.GetPatchError(0, 0, 2), 40.0F);
    // This level 1 patch covers samples 32 to 64 on both axes, so the spike at 11 must leave its
    // error alone.
    EXPECT_NEAR(0.0F, map.GetPatchError(1, 1, 1), 1e-3F);
}

TEST(HeightmapTest, DeferredEditsWaitForRecomputation)
{
    Heightmap map;
    map.SetResolution(65);
    const float value = 0.8F;
    // A patch spans 16, 32 and 64 cells at levels 0, 1 and 2, so sample 40 lies in patches 2, 1
    // and 0. It is on no border between patches, so just one patch per level is affected.
    map.SetHeights(40, 40, 1, 1, &value, true);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(inf, map.GetPatchError(2, 2, 0));
    EXPECT_EQ(inf, map.GetPatchError(1, 1, 1));
    EXPECT_EQ(inf, map.GetPatchError(0, 0, 2));
    EXPECT_EQ(0.0F, map.GetPatchError(0, 0, 0));
    std::vector<int> done;
    map.RecomputeDeferredPatches(done);
    // The recomputed patches are listed from the finest level to the coarsest.
    EXPECT_EQ((std::vector<int>{map.GetPatchIndex(2, 2, 0), map.GetPatchIndex(1, 1, 1),
                                map.GetPatchIndex(0, 0, 2)}),
              done);
    EXPECT_EQ(0.0F, map.GetPatchError(2, 2, 0));
    // Level 2 steps four samples at a time and does draw sample 40. The error comes from its flat
    // neighbours: sample 41 is drawn three quarters of the way up the spike.
    EXPECT_GT(map.GetPatchError(0, 0, 2), 0.0F);
    EXPECT_LT(map.GetPatchError(0, 0, 2), inf);
    // The list still holds three entries from the first call, so finding it empty shows that the
    // call clears it as well as having nothing left to do.
    map.RecomputeDeferredPatches(done);
    EXPECT_TRUE(done.empty());
}

TEST(HeightmapTest, EditsPastTheEdgeAreClippedNotPiledOnTheLastSample)
{
    Heightmap map;
    map.SetResolution(0);
    // A 3 x 3 block whose last column and row fall outside the map at (31..33, 31..33).
    const float values[9] = {0.1F, 0.2F, 0.9F, 0.3F, 0.4F, 0.9F, 0.9F, 0.9F, 0.9F};
    map.SetHeights(31, 31, 3, 3, values, false);
    // Clipping must keep the source row width of 3. The second row starts at index 3 with 0.3;
    // stepping by the clipped width of 2 would pick up a 0.9 meant for outside.
    EXPECT_EQ(HeightToSample(0.1F), Sample(map, 31, 31));
    EXPECT_EQ(HeightToSample(0.2F), Sample(map, 32, 31));
    EXPECT_EQ(HeightToSample(0.3F), Sample(map, 31, 32));
    EXPECT_EQ(HeightToSample(0.4F), Sample(map, 32, 32));
    // Negative origins keep the values that land inside.
    const float corner[4] = {0.9F, 0.9F, 0.9F, 0.6F};
    // Only the last value lands, at (0, 0). Sample (1, 0) keeps its zero because the clipped
    // values are dropped, not moved inwards.
    map.SetHeights(-1, -1, 2, 2, corner, false);
    EXPECT_EQ(HeightToSample(0.6F), Sample(map, 0, 0));
    EXPECT_EQ(0, Sample(map, 1, 0));
    map.SetHeights(40, 0, 2, 2, corner, false); // wholly outside: nothing
}

TEST(HeightmapTest, EmptyMapAnswersZero)
{
    Heightmap map;
    // A map with no samples is a valid state and is not replaced by the 33 x 33 reset.
    EXPECT_TRUE(map.CheckConsistency());
    EXPECT_EQ(0.0F, map.GetHeight(0, 0));
    EXPECT_EQ(0.0F, map.GetHeight(-3, 7));
    EXPECT_EQ(0.0F, map.GetInterpolatedHeight(0.5F, 0.5F));
    const Vector3f size = map.GetSize();
    // The size is not taken blindly as samples minus one times scale, which would give -1 here.
    EXPECT_EQ(0.0F, size.x);
    EXPECT_EQ(0.0F, size.z);
    const float value = 1.0F;
    map.SetHeights(0, 0, 1, 1, &value, false);
    EXPECT_TRUE(map.GetSamples().empty());
}

TEST(HeightmapTest, StoredMapsWhoseCountsDoNotFitAreReset)
{
    struct Case
    {
        const char* what;
        // Patch counts add up over the levels: 4 + 1 = 5 for one, 16 + 4 + 1 = 21 for two. In the
        // case with levels past the size, the 21 errors and 42 extremes agree with two levels, so
        // only comparing the level count with the 33 samples exposes it.
        int width, height, levels, samples, errors, minmax;
    };
    // 33 x 33 with one level has 5 patches.
    const Case cases[] = {
        {"sample count", 33, 33, 1, 33 * 33 - 1, 5, 10},
        {"samples without sizes", 0, 0, 0, 10, 0, 0},
        {"sizes without samples", 33, 33, 1, 0, 5, 10},
        {"error list", 33, 33, 1, 33 * 33, 4, 10},
        {"min/max list", 33, 33, 1, 33 * 33, 5, 9},
        {"levels past the size", 33, 33, 2, 33 * 33, 21, 42},
        {"negative levels", 33, 33, -1, 33 * 33, 5, 10},
        {"huge levels", 33, 33, 40, 33 * 33, 5, 10},
        {"negative size", -33, -33, 1, 0, 5, 10},
        // An empty map has no levels: a count on it is checked before anything shifts by it.
        {"empty with levels", 0, 0, 3, 0, 0, 0},
        {"empty with a damaged level count", 0, 0, 0x7FFFFFFF, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        LogListenerCapture log;
        Heightmap map(nullptr, "Stored");
        // These accessors write the stored fields directly, past the rounding and allocation in
        // SetResolution, which lets the counts disagree.
        map.Width() = c.width;
        map.Height() = c.height;
        map.Levels() = c.levels;
        // The non-zero fill lets the later zero height show that a reset clears old samples rather
        // than just resizing the list.
        map.Heights().assign(size_t(c.samples), 100);
        map.PrecomputedError().assign(size_t(c.errors), 0.0F);
        map.MinMaxPatchHeights().assign(size_t(c.minmax), 0.0F);
        EXPECT_FALSE(map.CheckConsistency()) << c.what;
        EXPECT_EQ(33, map.GetHeightmapWidth()) << c.what;
        EXPECT_EQ(size_t(33 * 33), map.GetSamples().size()) << c.what;
        EXPECT_EQ(0.0F, map.GetHeight(32, 32)) << c.what;
        EXPECT_TRUE(log.Contains("Terrain data 'Stored': the stored heightmap")) << c.what;
        EXPECT_TRUE(log.Contains("it is reset to 33 x 33.")) << c.what;
    }

    Heightmap good;
    good.SetResolution(65);
    EXPECT_TRUE(good.CheckConsistency());
    EXPECT_EQ(65, good.GetHeightmapWidth());
}

TEST(HeightmapTest, StoredScalesThatAreNotFiniteAndPositiveAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero, negative, NaN and infinite values each get a turn, spread over all three axes. NaN is
    // the one that a plain "not above zero is bad" test written as <= 0 would let through.
    const Vector3f scales[] = {Vector3f(0.0F, 1.0F, 1.0F), Vector3f(1.0F, -2.0F, 1.0F),
                               Vector3f(1.0F, 1.0F, nan), Vector3f(inf, 1.0F, 1.0F)};
    for (const Vector3f& scale : scales)
    {
        LogListenerCapture log;
        Heightmap map(nullptr, "Stored");
        map.SetResolution(33);
        map.Scale() = scale;
        EXPECT_FALSE(map.CheckConsistency()) << scale.x << " " << scale.y << " " << scale.z;
        EXPECT_TRUE(log.Contains("Terrain data 'Stored': the stored heightmap scale")) << log.Count();
        // One bad component replaces the whole scale: (1, -2, 1) and (inf, 1, 1) both become 1 on
        // every axis. The samples are kept, which is why the size is 32 gaps wide.
        EXPECT_EQ(Vector3f(1.0F, 1.0F, 1.0F), map.GetScale());
        EXPECT_EQ(Vector3f(32.0F, 1.0F, 32.0F), map.GetSize());
    }
}
