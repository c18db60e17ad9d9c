// The renderer base data: lightmap index limits and the property-block hash.
#include <gtest/gtest.h>

#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/core/strings/String.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// Checks a bare renderer's lightmap index, property-block hash and cached world bounds, with no
// scene around it. The subclass counts its transform updates, so a test can tell a bounds read
// served from the cache from one that recomputes.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(kRendererMesh) {}
    void UpdateTransformInfo() override { ++updates; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int updates = 0;
};

TEST(BaseRendererTest, LightmapIndexLimits)
{
    CountingRenderer renderer;
    EXPECT_EQ(-1, renderer.GetLightmapIndex());
    {
        LogCapture log;
        // 300 is refused outright: the index stays -1 instead of being cut to a byte, which would
        // give 44.
        renderer.SetLightmapIndex(300);
        EXPECT_TRUE(log.Contains("Lightmap index must be less than 256")) << log.Text();
    }
    EXPECT_EQ(-1, renderer.GetLightmapIndex());
    EXPECT_FALSE(renderer.HasLightmapIndex());

    struct Case
    {
        int index;
        bool hasIndex, lightmapped;
    };
    // 254 is stored and counts as an index, yet not as lightmapped; 253 counts as both, and -1 as
    // neither.
    const Case cases[] = {{254, true, false}, {253, true, true}, {0, true, true}, {-1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        renderer.SetLightmapIndex(c.index);
        EXPECT_EQ(c.index, renderer.GetLightmapIndex());
        EXPECT_EQ(c.hasIndex, renderer.HasLightmapIndex());
        EXPECT_EQ(c.lightmapped, renderer.IsLightmapped());
    }
}

TEST(BaseRendererTest, PropertyBlocksOfEqualFloatsHashEquallyAndBoundsUpdateOncePerChange)
{
    CountingRenderer a, b;
    EXPECT_EQ(0u, a.UpdatePropertyBlockHash());
    const float first[] = {1.0F, 0.5F, 0.25F, 2.0F};
    const float same[] = {1.0F, 0.5F, 0.25F, 2.0F};
    const float other[] = {1.0F, 0.5F, 0.25F, 3.0F};
    a.SetPropertyBlockFloats(first, 4);
    b.SetPropertyBlockFloats(same, 4);
    EXPECT_EQ(a.GetPropertyBlockHash(), b.GetPropertyBlockHash());
    // The hash covers the 16 raw bytes of the four floats, so equal content in another array
    // hashes alike. An empty block gives 0.
    EXPECT_EQ(MurmurHash2A(first, sizeof(first), 0x9747b28c), a.GetPropertyBlockHash());
    b.SetPropertyBlockFloats(other, 4);
    EXPECT_NE(a.GetPropertyBlockHash(), b.GetPropertyBlockHash());
    b.SetPropertyBlockFloats(nullptr, 0);
    EXPECT_EQ(0u, b.GetPropertyBlockHash());

    AABB box;
    a.GetWorldAABB(box);
    a.GetWorldAABB(box);
    // The first read updates, the second reuses the result. SetTransformDirty costs one more
    // update, however many reads follow.
    EXPECT_EQ(1, a.updates);
    a.SetTransformDirty();
    a.GetWorldAABB(box);
    a.GetWorldAABB(box);
    EXPECT_EQ(2, a.updates);
}
} // namespace
