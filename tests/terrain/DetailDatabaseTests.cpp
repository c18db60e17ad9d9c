// The detail layers: resolutions, byte counts per prototype slot, the rectangle walk over patches
// (clipped at every edge), refused writes, and the detail random generator.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/DetailDatabase.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
class RecordingOwner : public TerrainChangeListener
{
public:
    void NotifyUsers(int flags) override { flags_.push_back(flags); }
    std::vector<int> flags_;
};

struct Details
{
    explicit Details(int resolution = 16, int perPatch = 8, int prototypeCount = 2)
        : trees(&owner, nullptr), database(&owner, trees)
    {
        database.SetDetailResolution(resolution, perPatch);
        database.prototypes.resize(size_t(prototypeCount));
    }
    void Set(int x, int y, int width, int height, int layer, const std::vector<int>& values)
    {
        database.SetLayer(x, y, width, height, layer, values.data(), values.size());
    }
    std::vector<int> Get(int x, int y, int width, int height, int layer) const
    {
        std::vector<int> values(size_t(width) * size_t(height), -1);
        database.GetLayer(x, y, width, height, layer, values.data());
        return values;
    }
    RecordingOwner owner;
    TreeDatabase trees;
    DetailDatabase database;
};
} // namespace

TEST(DetailDatabaseTest, ResolutionSplitsIntoPatches)
{
    struct Case
    {
        int resolution, perPatch, patches, samples;
    };
    const Case cases[] = {
        {1024, 16, 64, 16},   {1024, 4, 256, 8}, {4000, 8, 500, 8},
        {512, 2000, 0, 1000}, {64, 0, 8, 8}, // a per-patch value of 0 is clamped before it divides
        {-64, 8, 0, 8},
    };
    for (const Case& c : cases)
    {
        Details details(0, 8);
        details.database.SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(c.patches, details.database.patchCount) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(c.samples, details.database.patchSamples) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(size_t(c.patches) * size_t(c.patches), details.database.patches.size());
    }
    // 10000 x 10000 patch records would not fit in memory: refused, the grid kept.
    Details details(64, 8);
    LogListenerCapture log;
    details.database.SetDetailResolution(100000, 8);
    EXPECT_TRUE(log.Contains("more than 4194304; the detail resolution is left as it was."));
    EXPECT_EQ(8, details.database.patchCount);
    EXPECT_EQ(64U, details.database.patches.size());
}

TEST(DetailDatabaseTest, LayersAreByteCountsPerPrototypeSlot)
{
    Details details; // 2 x 2 patches of 8 x 8 cells
    // One row across the patch boundary: 300 stores 255, -5 stores 0.
    details.Set(6, 3, 4, 1, 1, {300, -5, 7, 1});
    EXPECT_EQ((std::vector<int>{255, 0, 7, 1}), details.Get(6, 3, 4, 1, 1));
    EXPECT_EQ(std::vector<int>{kTerrainDetailLayersChanged}, details.owner.flags_);
    const DetailPatch& first = details.database.patches[0];
    EXPECT_EQ(std::vector<uint8_t>{1}, first.layerIndices);
    EXPECT_EQ(size_t(64), first.numberOfObjects.size());
    EXPECT_EQ(255, first.numberOfObjects[3 * 8 + 6]);
    EXPECT_FALSE(details.database.IsPatchDirty(0, 0)); // consumed by the notification
    EXPECT_TRUE(details.database.IsPatchEmpty(0, 1));

    // Cells of a patch without that prototype are left as they were.
    EXPECT_EQ((std::vector<int>{-1, -1}), details.Get(0, 0, 2, 1, 0));
    int layers[2] = {-1, -1};
    EXPECT_EQ(1, details.database.GetSupportedLayers(0, 0, 16, 16, layers));
    EXPECT_EQ(1, layers[0]);

    // All zeros over a slot removes it; the patch becomes empty.
    details.Set(0, 0, 8, 8, 1, std::vector<int>(64, 0));
    EXPECT_TRUE(details.database.IsPatchEmpty(0, 0));
    EXPECT_TRUE(details.database.patches[0].layerIndices.empty());
    EXPECT_FALSE(details.database.IsPatchEmpty(1, 0));
}

TEST(DetailDatabaseTest, RectanglesAreClippedAtEveryEdge)
{
    Details details;
    // From x = -4 with width 8: buffer columns 4 to 7 land in cells 0 to 3.
    details.Set(-4, 0, 8, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8, 0}), details.Get(0, 0, 5, 1, 0));
    // Starting on a patch boundary leaves the previous patch alone.
    details.Set(8, 0, 1, 1, 1, {9});
    EXPECT_EQ(std::vector<uint8_t>{0}, details.database.patches[0].layerIndices);
    // Past the far edge, or wholly left of or below the map: nothing written, still one notification.
    details.owner.flags_.clear();
    details.Set(16, 0, 4, 1, 0, {1, 1, 1, 1});
    details.Set(0, 20, 1, 1, 0, {1});
    details.Set(-10, -10, 2, 2, 0, {1, 1, 1, 1});
    EXPECT_EQ(3U, details.owner.flags_.size());
    EXPECT_EQ((std::vector<int>{-1}), details.Get(15, 0, 1, 1, 0));
    std::vector<int> far(4, -1);
    details.database.GetLayer(16, 16, 2, 2, 0, far.data());
    EXPECT_EQ(std::vector<int>(4, -1), far);
    // A rectangle reaching past the far edge writes the cells inside only.
    details.Set(14, 15, 4, 2, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ((std::vector<int>{1, 2}), details.Get(14, 15, 2, 1, 0));
}

TEST(DetailDatabaseTest, BadWritesAreRefused)
{
    struct Case
    {
        const char* what;
        int resolution, layer, width, height;
        size_t values;
        const char* message;
    };
    const Case cases[] = {
        {"layer past the prototypes", 16, 2, 1, 1, 1,
         "Detail index out of bounds in DetailDatabase.SetLayers"},
        {"negative layer", 16, -1, 1, 1, 1, "Detail index out of bounds in DetailDatabase.SetLayers"},
        {"no resolution", 0, 0, 1, 1, 1, "Terrain has zero detail resolution"},
        {"array shorter than the rectangle", 16, 0, 4, 4, 15, "does not hold width x height values"},
        {"array longer than the rectangle", 16, 0, 2, 2, 5, "does not hold width x height values"},
    };
    for (const Case& c : cases)
    {
        Details details(c.resolution);
        LogListenerCapture log;
        const std::vector<int> values(c.values, 3);
        details.database.SetLayer(0, 0, c.width, c.height, c.layer, values.data(), values.size());
        EXPECT_TRUE(log.Contains(c.message)) << c.what;
        EXPECT_TRUE(details.owner.flags_.empty()) << c.what;
        for (const DetailPatch& patch : details.database.patches)
            EXPECT_TRUE(patch.numberOfObjects.empty()) << c.what;
    }
    Details none(0);
    LogListenerCapture log;
    EXPECT_EQ(0, none.database.GetSupportedLayers(0, 0, 4, 4, nullptr));
    EXPECT_TRUE(log.Contains("Terrain has zero detail resolution"));
}

TEST(DetailDatabaseTest, SlotsOfRemovedPrototypesAreSkipped)
{
    Details details(16, 8, 3);
    details.Set(0, 0, 1, 1, 2, {4});
    details.Set(0, 0, 1, 1, 0, {5});
    // The list shrinks below the stored slot's prototype.
    details.database.prototypes.resize(1);
    int layers[3] = {-1, -1, -1};
    EXPECT_EQ(1, details.database.GetSupportedLayers(0, 0, 8, 8, layers));
    EXPECT_EQ(0, layers[0]);
    EXPECT_EQ(std::vector<int>{5}, details.Get(0, 0, 1, 1, 0));
    // A stored patch whose counts fall short of its slots is read as lacking them and completed on write.
    DetailPatch& patch = details.database.patches[1];
    patch.layerIndices = {0};
    patch.numberOfObjects.clear();
    EXPECT_EQ(std::vector<int>{-1}, details.Get(8, 0, 1, 1, 0));
    details.Set(8, 0, 1, 1, 0, {6});
    EXPECT_EQ(std::vector<int>{6}, details.Get(8, 0, 1, 1, 0));
}

TEST(DetailDatabaseTest, RandomGeneratorIsSeededXorshift)
{
    DetailRandom random(0);
    EXPECT_EQ(0U, random.x);
    EXPECT_EQ(1U, random.y);
    EXPECT_EQ(0x6C078966U, random.z);
    EXPECT_EQ(0x714ACB3FU, random.w);
    // One step by hand: t = x ^ (x << 11) = 0; w' = w ^ (w >> 19) ^ t ^ (t >> 8).
    const uint32_t w = 0x714ACB3FU;
    EXPECT_EQ(w ^ (w >> 19), random.Get());
    EXPECT_EQ(0x6C078966U, random.y);
    for (int i = 0; i < 100; ++i)
    {
        const float value = random.GetFloat();
        EXPECT_GE(value, 0.0F);
        EXPECT_LE(value, 1.0F);
    }
}
