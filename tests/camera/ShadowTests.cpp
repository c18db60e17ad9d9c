// Shadows without a device: the fade constants and shadow range, the caster culling volume, the
// cascade masks, the map sizes and cascade splits, the shadow keywords and the soft-shadow switch,
// the blur kernel scale, and the depth keys of casters and collected receivers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ForwardShadows.h"
#include "Runtime/camera/shadows/ShadowCasterDrawing.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "tests/camera/QualityHost.h"

namespace
{
// A reference and not a copy: what a test writes here is what the code under test sees through the
// host.
RenderQualityValues& s_Quality = rendertest::TestQualityValues();
const RenderingHost& kQualityHost = rendertest::StoppedClockQualityHost();

class ShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values are shared by all tests, so each one starts from the defaults and not from
        // what the last one left.
        s_Quality = RenderQualityValues();
        SetRenderingHost(&kQualityHost);
    }
    void TearDown() override
    {
        // Host, caps override and keywords are global. The override is the address of a test's
        // local ShadowDeviceCaps, so it must not stay set for the next test.
        SetRenderingHost(nullptr);
        SetShadowDeviceCapsOverride(nullptr);
        SetNoShadowsKeywords();
    }
};

// A camera at the origin looking down -z with a 60 degree field of view, near 1 and far 100.
struct TestFrustum
{
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Plane planes[6];
    // The half width at depth d is d * tan 30, so 0.577 at the near plane and 57.7 at the far
    // plane. A projection is not affine and therefore needs the full inverse.
    TestFrustum()
    {
        worldToClip.SetPerspective(60.0F, 1.0F, 1.0F, 100.0F);
        InvertMatrix4x4Full(worldToClip, clipToWorld);
        ExtractFrustumPlanes(worldToClip, planes);
    }
};

// Orientation counts: the same plane with its normal reversed is a different one, as it would cull
// the other side.
bool PlanesEqual(const Plane& a, const Plane& b)
{
    return std::fabs(a.m_Normal.x - b.m_Normal.x) < 1e-5F && std::fabs(a.m_Normal.y - b.m_Normal.y) < 1e-5F &&
           std::fabs(a.m_Normal.z - b.m_Normal.z) < 1e-5F && std::fabs(a.m_Distance - b.m_Distance) < 1e-4F;
}

float Distance(const Plane& plane, const Vector3f& p)
{
    return plane.GetDistanceToPoint(p);
}

// Takes a clip-space point with w = 1 back to the world. The matrix is stored by columns, and the
// division undoes the projection: for TestFrustum, (-1, 0, -1) becomes (-0.577, 0, -1) and (-1, 0,
// 1) becomes (-57.7, 0, -100).
Vector3f ClipCorner(const Matrix4x4f& clipToWorld, float x, float y, float z)
{
    const float* m = clipToWorld.GetPtr();
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    return Vector3f((m[0] * x + m[4] * y + m[8] * z + m[12]) / w,
                    (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
                    (m[2] * x + m[6] * y + m[10] * z + m[14]) / w);
}

// Whether some plane of the volume that is not a camera plane holds both ends of an edge of the
// frustum's left face.
bool VolumeHasLeftFaceSilhouette(const ShadowCasterCullVolume& volume, const TestFrustum& frustum)
{
    // Two side edges running from near to far, then the face's near edge and its far edge.
    const Vector3f edges[4][2] = {
        {ClipCorner(frustum.clipToWorld, -1, -1, -1), ClipCorner(frustum.clipToWorld, -1, -1, 1)},
        {ClipCorner(frustum.clipToWorld, -1, 1, -1), ClipCorner(frustum.clipToWorld, -1, 1, 1)},
        {ClipCorner(frustum.clipToWorld, -1, -1, -1), ClipCorner(frustum.clipToWorld, -1, 1, -1)},
        {ClipCorner(frustum.clipToWorld, -1, -1, 1), ClipCorner(frustum.clipToWorld, -1, 1, 1)},
    };
    for (int i = 0; i < volume.count; ++i)
    {
        // The left camera plane itself holds all four edges, so without this exclusion its mere
        // presence would count as a silhouette.
        bool camera = false;
        for (const Plane& plane : frustum.planes)
            camera = camera || PlanesEqual(plane, volume.planes[i]);
        if (camera)
            continue;
        for (const auto& edge : edges)
        {
            // Rounding error grows with the coordinates, so the tolerance does too: a far corner
            // lies about 129 units from the origin, which allows 0.13, while a near corner allows
            // about 0.002.
            const float scale = 1.0F + Magnitude(edge[1]);
            if (std::fabs(Distance(volume.planes[i], edge[0])) < 1e-3F * scale &&
                std::fabs(Distance(volume.planes[i], edge[1])) < 1e-3F * scale)
                return true;
        }
    }
    return false;
}

TEST_F(ShadowTest, LightShadowFadeFollowsTheShadowDistance)
{
    const Vector3f eye(0.0F, 0.0F, 0.0F), forward(0.0F, 0.0F, 1.0F);
    float data[4], center[4];
    // No shadow distance: no fade at all.
    for (float distance : {0.0F, -3.0F})
    {
        // With slope 0 and offset 1 the sum slope * depth + offset is 1 at every depth, the value
        // the other cases reach at the end of their range. The first entry is one minus the
        // strength, 1 - 0.25.
        CalculateLightShadowFadeValues(0, 100.0F, distance, 60.0F, eye, forward, 0.25F, data, center);
        EXPECT_FLOAT_EQ(0.75F, data[0]);
        EXPECT_EQ(std::numeric_limits<float>::infinity(), data[1]);
        EXPECT_EQ(0.0F, data[2]);
        EXPECT_EQ(1.0F, data[3]);
    }
    // Close fit: the fade runs over the last 20% of min(far, distance) and reaches 1 exactly there.
    struct
    {
        float far, distance;
    } const cases[] = {{100.0F, 20.0F}, {10.0F, 20.0F}, {1000.0F, 150.0F}};
    for (const auto& c : cases)
    {
        // For far 100 and distance 20, d is 20 and the ramp runs from 16 to 20: slope 0.25 and
        // offset -4 give 0 at 16 and 1 at 20, and the second entry is 100 / 20 = 5. In the second
        // case the far plane is the nearer limit, so d is 10.
        CalculateLightShadowFadeValues(0, c.far, c.distance, 60.0F, eye, forward, 1.0F, data, center);
        const float d = std::min(c.far, c.distance);
        EXPECT_FLOAT_EQ(1.0F, data[2] * d + data[3]) << c.far << " " << c.distance;
        EXPECT_NEAR(0.0F, data[2] * 0.8F * d + data[3], 1e-5F);
        EXPECT_FLOAT_EQ(c.far / d, data[1]);
        EXPECT_EQ(0.0F, center[3]);
    }
    // Stable fit: the sphere's centre moves along the view and the type says sphere.
    CalculateLightShadowFadeValues(1, 100.0F, 20.0F, 90.0F, eye, forward, 1.0F, data, center);
    EXPECT_EQ(1.0F, center[3]);
    EXPECT_FLOAT_EQ(0.2F * 20.0F, center[2]);
}

TEST_F(ShadowTest, ShadowRangeIsTheFarPlaneOrTheFadeSphere)
{
    ShadowCullData data;
    const Plane far(Vector3f(0.0F, 0.0F, -1.0F), 20.0F); // z <= 20
    // Without the fade sphere the outcome hangs on plane 5, so this is the one the test fills in.
    data.shadowCullPlanes[5] = far;
    const AABB inside(Vector3f(5.0F, 0.0F, 10.0F), Vector3f(1, 1, 1));
    const AABB farAside(Vector3f(60.0F, 0.0F, 10.0F), Vector3f(1, 1, 1));
    const AABB behind(Vector3f(0.0F, 0.0F, 30.0F), Vector3f(1, 1, 1));
    const AABB reaching(Vector3f(0.0F, 0.0F, 20.5F), Vector3f(1, 1, 1));
    data.useFadeSphere = false;
    EXPECT_TRUE(IsObjectWithinShadowRange(data, inside));
    EXPECT_TRUE(IsObjectWithinShadowRange(data, farAside)); // anything inside the far plane
    EXPECT_FALSE(IsObjectWithinShadowRange(data, behind));
    // The centre lies 0.5 beyond the plane but the box reaches back over it; a box counts as soon
    // as part of it is in range.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, reaching));
    data.useFadeSphere = true;
    data.fadeSphereCenter = Vector3f(0.0F, 0.0F, 10.0F);
    data.fadeSphereRadius = 10.0F;
    // Radius and squared radius are separate fields that have to be set together: 10 and 10 * 10.
    data.fadeSphereRadiusSq = 100.0F;
    EXPECT_TRUE(IsObjectWithinShadowRange(data, inside));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, farAside));
    // The centre is 10.5 from the sphere's centre, outside the radius of 10, yet the box reaches
    // back inside. A test of the centre alone would lose this caster.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(10.5F, 0.0F, 10.0F), Vector3f(1, 1, 1))));
}

// Sweeps a 9 x 9 x 9 grid from -160 to 160, each point once as a position and once as a direction,
// which makes 1458 volumes around and inside the frustum.
TEST_F(ShadowTest, CasterVolumeNeverHoldsMoreThanTenPlanes)
{
    TestFrustum frustum;
    const bool noSkip[6] = {};
    int most = 0;
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
            {
                const Vector3f p(float(x) * 40.0F, float(y) * 40.0F, float(z) * 40.0F);
                for (int directional = 0; directional < 2; ++directional)
                {
                    // The grid's origin has no direction to normalise, so a fixed one takes its
                    // place.
                    const Vector3f light =
                        directional ? (SqrMagnitude(p) > 0 ? Normalize(p) : Vector3f(0, 0, 1)) : p;
                    ShadowCasterCullVolume volume;
                    CalculateShadowCasterCullPlanes(frustum.planes, noSkip, light, directional != 0,
                                                    frustum.clipToWorld, Vector3f(0, 0, 0), 1.0F, 1.0F,
                                                    volume);
                    ASSERT_LE(volume.count, 10);
                    most = std::max(most, volume.count);
                }
            }
    // Shows that the limit is really reached; a sweep that never filled the volume would prove
    // little about the bound.
    EXPECT_EQ(10, most); // lights behind the camera fill the whole volume
}

// Everything inside the frustum can receive shadows, so it is inside the caster volume for every
// light; silhouette planes oriented by the difference of their two planes' normals cut parts of
// it away for some directions.
TEST_F(ShadowTest, CasterVolumeHoldsTheWholeFrustum)
{
    TestFrustum frustum;
    const bool noSkip[6] = {};
    std::vector<Vector3f> inside;
    // 27 samples just inside the faces, as points on a face could fail through rounding alone.
    // Clip depth is not linear: 0.95 lies only about 28.8 units from the camera, not 95.
    for (float x : {-0.95F, 0.0F, 0.95F})
        for (float y : {-0.95F, 0.0F, 0.95F})
            for (float z : {-0.95F, 0.0F, 0.95F})
                inside.push_back(ClipCorner(frustum.clipToWorld, x, y, z));
    for (int a = 0; a < 12; ++a)
        for (int b = -5; b <= 5; ++b)
        {
            // Twelve yaws 30 degrees apart and eleven pitches from -1.5 to 1.5 radians, which
            // stops just short of straight up and down, where all yaws would give the same
            // direction.
            const float yaw = float(a) * 0.5235988F, pitch = float(b) * 0.3F;
            const Vector3f direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                     std::cos(pitch) * std::cos(yaw));
            for (int directional = 0; directional < 2; ++directional)
            {
                // The positions lie on a sphere of radius 30 around a point on the view axis at
                // depth 50, where the frustum is 28.9 wide to each side, so some lights are inside
                // it and others outside.
                const Vector3f light =
                    directional ? direction : direction * 30.0F + Vector3f(0.0F, 0.0F, -50.0F);
                ShadowCasterCullVolume volume;
                CalculateShadowCasterCullPlanes(frustum.planes, noSkip, light, directional != 0,
                                                frustum.clipToWorld, Vector3f(0, 0, 0), 1.0F, 1.0F, volume);
                // Planes face inwards, so a point they keep has a distance of zero or more. The
                // small negative allowance grows with the point's distance from the origin to
                // absorb rounding.
                for (int i = 0; i < volume.count; ++i)
                    for (const Vector3f& p : inside)
                        ASSERT_GE(Distance(volume.planes[i], p), -1e-3F * (1.0F + Magnitude(p)))
                            << "light " << a << " " << b << " " << directional << " plane " << i;
            }
        }
}

TEST_F(ShadowTest, LightOnACameraPlaneKeepsThePlaneWithoutSilhouettes)
{
    TestFrustum frustum;
    const bool noSkip[6] = {};
    // A point on the left plane, in front of the camera, then the same point moved outside it.
    const Vector3f onPlane = ClipCorner(frustum.clipToWorld, -1.0F, 0.0F, 0.5F);
    // Guards the set-up: plane 0 must be the left one and the point, about (-2.24, 0, -3.88), must
    // lie on it. Otherwise the checks below would say nothing about this case.
    ASSERT_NEAR(0.0F, Distance(frustum.planes[0], onPlane), 1e-4F);
    ShadowCasterCullVolume volume;
    CalculateShadowCasterCullPlanes(frustum.planes, noSkip, onPlane, false, frustum.clipToWorld,
                                    Vector3f(0, 0, 0), 1.0F, 1.0F, volume);
    // A light exactly on a plane has to count as inside it: the plane is kept, and no planes are
    // raised from the light through the edges of its face.
    bool keeps = false;
    for (int i = 0; i < volume.count; ++i)
        keeps = keeps || PlanesEqual(frustum.planes[0], volume.planes[i]);
    EXPECT_TRUE(keeps);
    EXPECT_FALSE(VolumeHasLeftFaceSilhouette(volume, frustum));

    // Two units to the left put the light about 2 * cos 30 = 1.73 outside the slanted plane, well
    // clear of any tolerance. Now planes through the light and the left face's edges must appear.
    const Vector3f outside(onPlane.x - 2.0F, onPlane.y, onPlane.z);
    ASSERT_LT(Distance(frustum.planes[0], outside), -0.01F);
    CalculateShadowCasterCullPlanes(frustum.planes, noSkip, outside, false, frustum.clipToWorld,
                                    Vector3f(0, 0, 0), 1.0F, 1.0F, volume);
    EXPECT_TRUE(VolumeHasLeftFaceSilhouette(volume, frustum));
}

// The direction runs along the frustum's lower left side edge. A plane spanned by that edge and
// the light direction has a cross product of zero for its normal, and normalising it would give a
// useless plane, so the check is that each normal has unit length.
TEST_F(ShadowTest, DirectionalLightParallelToAnEdgeMakesNoPlaneForIt)
{
    TestFrustum frustum;
    const bool noSkip[6] = {};
    // Straight down the view: parallel to no side edge but every far-plane silhouette is fine.
    const Vector3f edge =
        Normalize(ClipCorner(frustum.clipToWorld, -1, -1, 1) - ClipCorner(frustum.clipToWorld, -1, -1, -1));
    ShadowCasterCullVolume volume;
    CalculateShadowCasterCullPlanes(frustum.planes, noSkip, edge, true, frustum.clipToWorld,
                                    Vector3f(0, 0, 0), 1.0F, 1.0F, volume);
    for (int i = 0; i < volume.count; ++i)
    {
        EXPECT_NEAR(1.0F, Magnitude(volume.planes[i].m_Normal), 1e-4F); // every plane made has a real normal
    }
}

TEST_F(ShadowTest, CascadeMasksStayAtOneUnderCloseFitWithOneCascade)
{
    // The first box sits at the centre of the cascade's sphere, the second 500 units away. The
    // casters keep pointers to these boxes, so the array has to outlive them.
    const AABB boxes[2] = {AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)),
                           AABB(Vector3f(500, 0, 5), Vector3f(1, 1, 1))};
    ShadowCasters casters(kMemTempAlloc);
    for (const AABB& box : boxes)
        casters.PushBack(ShadowCaster{nullptr, &box, 0, 1, 1u});
    ShadowCascadeInfo cascade;
    cascade.enabled = true;
    cascade.sphereCenter = Vector3f(0, 0, 5);
    cascade.sphereRadius = 10.0F;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    ShadowCullData data;
    // Close fit with a single cascade leaves the masks as they came in, even for the caster far
    // outside the sphere.
    s_Quality.shadowProjection = 0;
    CullShadowCastersPerCascade(casters, &cascade, 1, data, axes);
    EXPECT_EQ(1u, casters[0].cascadeMask);
    EXPECT_EQ(1u, casters[1].cascadeMask);
    // Under the stable fit the far caster leaves the cascade's sphere.
    s_Quality.shadowProjection = 1;
    // Runs on the same casters again. Their masks are still 1, so the 0 that follows for the
    // second one comes from this call.
    CullShadowCastersPerCascade(casters, &cascade, 1, data, axes);
    EXPECT_EQ(1u, casters[0].cascadeMask);
    EXPECT_EQ(0u, casters[1].cascadeMask);
}

TEST_F(ShadowTest, ShadowMapSizesFollowViewLightAndMemory)
{
    ShadowDeviceCaps caps;
    caps.maxRenderBufferSize = 8192;
    caps.maxCubeMapSize = 8192;
    // The directional estimate 2432 is 3.8 * 640, and the clamp is 2048 with 200 MB but 4096 with
    // 512 MB. For the spot light 640 is twice the 320 pixels its rectangle spans, while the point
    // light takes the 320 as they are. A shift of 1 halves the result, as from 4096 to 2048.
    struct
    {
        float memory;
        int type;
        float width, height, rectW, rectH;
        int shift, size;
    } const cases[] = {
        {200.0F, kLightDirectional, 640, 480, 1, 1, 0, 2048}, // nextPow2(2432) = 4096, clamped
        {512.0F, kLightDirectional, 640, 480, 1, 1, 0, 4096},
        {512.0F, kLightDirectional, 640, 480, 1, 1, 1, 2048},
        {200.0F, kLightDirectional, 4, 4, 1, 1, 0, 32},        // at least 32
        {200.0F, kLightSpot, 640, 480, 0.001F, 0.001F, 0, 16}, // at least 16
        {200.0F, kLightSpot, 640, 480, 0.5F, 0.25F, 0, 1024},  // nextPow2(640) = 1024
        {512.0F, kLightSpot, 640, 480, 0.5F, 0.25F, 1, 512},
        {200.0F, kLightPoint, 640, 480, 0.5F, 0.5F, 0, 512}, // nextPow2(320) = 512
        {200.0F, kLightPoint, 640, 480, 0.001F, 0.001F, 0, 16},
        {200.0F, 3, 640, 480, 1, 1, 0, 128},
    };
    for (const auto& c : cases)
    {
        caps.graphicsMemoryMB = c.memory;
        EXPECT_EQ(c.size, CalculateShadowMapSize(caps, c.type, c.width, c.height, c.rectW, c.rectH, c.shift))
            << c.type << " " << c.width << " " << c.rectW << " " << c.shift;
    }
    caps.graphicsMemoryMB = 200.0F;
    caps.maxRenderBufferSize = 1024;
    // The same view as the first row, which gave 2048, so the smaller render buffer limit is what
    // brings it down to 1024.
    EXPECT_EQ(1024, CalculateShadowMapSize(caps, kLightDirectional, 640, 480, 1, 1, 0));
}

// Width and height are passed in and changed in place, and the result says whether a map is left.
// With ample memory they must come back untouched.
TEST_F(ShadowTest, MemoryBudgetHalvesTheMapUntilItFits)
{
    int width = 2048, height = 2048;
    EXPECT_TRUE(FitShadowMapToMemoryBudget(100000.0F, 0, kShadowMapFormatDepth, false, width, height));
    EXPECT_EQ(2048, width);
    // 1 MB of memory: 30% is about 307 KB.
    width = height = 2048;
    // At four bytes a pixel, 2048 squared takes 16384 KB, 1024 squared 4096, 512 squared 1024 and
    // 256 squared 256, so halving ends at 256, the first size under 307 KB.
    EXPECT_TRUE(FitShadowMapToMemoryBudget(1.0F, 0, kShadowMapFormatDepth, false, width, height));
    EXPECT_LT(int64_t(width) * height * 4 / 1024, 308);
    EXPECT_EQ(width, height);
    // Nothing left: below 5 pixels, no map.
    width = height = 2048;
    // The amount passed as already in use is 4 << 20, beyond the whole budget, so no size can fit
    // and the halving runs out.
    EXPECT_FALSE(FitShadowMapToMemoryBudget(1.0F, 4 << 20, kShadowMapFormatDepth, false, width, height));
}

TEST_F(ShadowTest, CascadeSplitsAndLayouts)
{
    // Four cascades have five bounds, hence five entries; the first is the near end.
    float distances[5] = {}, fractions[5] = {};
    // Each cascade is twice as long as the one before: lengths 1, 2, 4 and 8 add up to 15, so the
    // bounds are 1/15, 3/15, 7/15 and 1. The second ends at 1 + 30 * 0.2 = 7.
    CalculateCascadeSplits(1.0F, 31.0F, 4, distances, fractions);
    EXPECT_EQ(0.06666667F, fractions[1]);
    EXPECT_EQ(0.2F, fractions[2]);
    EXPECT_EQ(0.46666667F, fractions[3]);
    EXPECT_EQ(1.0F, fractions[4]);
    EXPECT_EQ(1.0F, distances[0]);
    EXPECT_FLOAT_EQ(1.0F + 30.0F * 0.2F, distances[2]);
    EXPECT_EQ(31.0F, distances[4]);

    // With two cascades the lengths are 1 and 2, so the first bound is at one third of the range.
    CalculateCascadeSplits(0.5F, 40.0F, 2, distances, fractions);
    EXPECT_EQ(1.0F / 3.0F, fractions[1]);
    EXPECT_EQ(40.0F, distances[2]);
    // Fills the entries beyond the cascades in use, each 1.1 times the last: 40, 44, 48.4. The
    // distances keep rising, so no unused cascade begins before the range has ended.
    ContinueCascadeSplits(2, distances, fractions);
    EXPECT_FLOAT_EQ(40.0F * 1.1F, distances[3]);
    EXPECT_FLOAT_EQ(40.0F * 1.1F * 1.1F, distances[4]);
    EXPECT_FLOAT_EQ(1.1F, fractions[3]);
    EXPECT_FLOAT_EQ(1.21F, fractions[4]);

    struct
    {
        int count, columns, rows;
    } const layouts[] = {{1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {3, 1, 1}};
    // Two cascades lie side by side and four form a square; three have no arrangement of their own
    // and get a single tile.
    for (const auto& l : layouts)
    {
        int columns = 0, rows = 0;
        GetCascadeAtlasLayout(l.count, columns, rows);
        EXPECT_EQ(l.columns, columns) << l.count;
        EXPECT_EQ(l.rows, rows) << l.count;
    }
    // The OpenGL ES kinds always take one cascade.
    for (int kind : {8, 11, 12})
        EXPECT_EQ(1, GetShadowCascadeCount(kind, 4)) << kind;
    // Other device kinds keep the count asked for.
    EXPECT_EQ(4, GetShadowCascadeCount(10, 4));
    EXPECT_EQ(2, GetShadowCascadeCount(0, 2));
}

TEST_F(ShadowTest, ShadowKeywordRules)
{
    const auto on = [](int keyword)
    { return GlobalShaderKeywords.IsEnabled(GetShadowKeywordIndex(keyword)); };
    // The override keeps the address, so the later changes to caps take effect without setting it
    // again.
    ShadowDeviceCaps caps;
    caps.nativeShadowMaps = true;
    SetShadowDeviceCapsOverride(&caps);
    // Turns several keywords on first, so that the call after it has something to clear.
    SetShadowsKeywords(kLightSpot, 2, true, true);
    SetNoShadowsKeywords();
    EXPECT_TRUE(on(kShadowKeywordOff));
    // Relies on the enum's order: the off keyword comes before kShadowKeywordDepth, and the loop
    // covers everything from there to the end.
    for (int k = kShadowKeywordDepth; k < kShadowKeywordCount; ++k)
        EXPECT_FALSE(on(k)) << k;

    for (int projection = 0; projection < 2; ++projection)
        for (int type = 0; type < 3; ++type)
            for (int shadows = 0; shadows < 3; ++shadows)
                for (int screen = 0; screen < 2; ++screen)
                    for (int soft = 0; soft < 2; ++soft)
                    {
                        s_Quality.shadowProjection = projection;
                        SetShadowsKeywords(type, shadows, screen != 0, soft != 0);
                        // Holds even for shadows 0: SetShadowsKeywords does not bring the off
                        // keyword back, which is left to SetNoShadowsKeywords.
                        EXPECT_FALSE(on(kShadowKeywordOff));
                        // Screen-space maps are directional ones; a point light's own map never
                        // samples natively.
                        if (type == kLightPoint && screen == 0)
                        {
                            EXPECT_FALSE(on(kShadowKeywordNative));
                        }
                        EXPECT_EQ(shadows != 0 && type == kLightDirectional && projection == 1,
                                  on(kShadowKeywordSplitSpheres));
                        EXPECT_EQ(shadows == 2 && soft != 0, on(kShadowKeywordSoft));
                        // These three checks together mean that exactly one of screen, cube and
                        // depth is on. Screen wins for every light type; otherwise a point light
                        // takes cube and the other types depth.
                        EXPECT_EQ(screen != 0, on(kShadowKeywordScreen));
                        EXPECT_EQ(screen == 0 && type == kLightPoint, on(kShadowKeywordCube));
                        EXPECT_EQ(screen == 0 && type != kLightPoint, on(kShadowKeywordDepth));
                    }
    // Native sampling: not for a screen-space map on a collecting device, nor for unusable spot maps.
    caps.screenSpaceShadows = true;
    SetShadowsKeywords(kLightDirectional, 1, true, false);
    EXPECT_FALSE(on(kShadowKeywordNative));
    // Only the screen argument differs from the call before, so a directional light's own map may
    // still be sampled natively on such a device.
    SetShadowsKeywords(kLightDirectional, 1, false, false);
    EXPECT_TRUE(on(kShadowKeywordNative));
    caps.nativeSpotShadowMapsUnusable = true;
    SetShadowsKeywords(kLightSpot, 1, false, false);
    EXPECT_FALSE(on(kShadowKeywordNative));
    caps.nativeShadowMaps = false;
    // The same call gave native sampling above, so the missing device support is what turns it
    // off; the flag for spot maps does not concern a directional light.
    SetShadowsKeywords(kLightDirectional, 1, false, false);
    EXPECT_FALSE(on(kShadowKeywordNative));
}

TEST_F(ShadowTest, SoftShadowsNeedTheDeviceAndTheQualityLevel)
{
    ShadowDeviceCaps caps;
    SetShadowDeviceCapsOverride(&caps);
    // The first row meets every condition and each other row breaks one: the device switch, the
    // quality setting, which must be 2, and a shadow distance above zero.
    struct
    {
        bool disabled;
        int shadows;
        float distance;
        bool soft;
    } const cases[] = {
        {false, 2, 10.0F, true}, {true, 2, 10.0F, false}, {false, 1, 10.0F, false}, {false, 2, 0.0F, false}};
    for (const auto& c : cases)
    {
        caps.softShadowsDisabled = c.disabled;
        s_Quality.shadows = c.shadows;
        s_Quality.shadowDistance = c.distance;
        EXPECT_EQ(c.soft, SoftShadowsEnabled()) << c.disabled << " " << c.shadows << " " << c.distance;
    }
}

// The expected values fit width / 640 held between 1 and 2: 320 gives 0.5 and is raised to 1, 960
// gives 1.5, and 2048 gives 3.2 and is cut to 2.
TEST_F(ShadowTest, BlurKernelScaleIsCappedBetweenOneAndTwo)
{
    EXPECT_EQ(1.0F, ShadowBlurKernelScale(320.0F, 240.0F));
    EXPECT_EQ(2.0F, ShadowBlurKernelScale(2048.0F, 1536.0F));
    EXPECT_NEAR(1.0F, ShadowBlurKernelScale(640.0F, 480.0F), 1e-6F);
    EXPECT_NEAR(1.5F, ShadowBlurKernelScale(960.0F, 480.0F), 1e-5F);
}

TEST_F(ShadowTest, DepthKeysClampBehindTheLightAndBeyondItsFarPlane)
{
    Matrix4x4f projection;
    projection.SetOrtho(-5.0F, 5.0F, -5.0F, 5.0F, 1.0F, 11.0F);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    // Multiplied on the right, the flip acts on the point before the projection does, so positive
    // z lies in front of the light, with near at 1 and far at 11.
    projection *= flip; // looks down +z
    struct
    {
        float z;
        uint32_t bits;
    } const cases[] = {{-5.0F, 0u}, {0.5F, 0u}, {50.0F, 16383u}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bits, ShadowCasterDepthBits(projection, Vector3f(0, 0, c.z))) << c.z;
        // The collector key holds its depth in the low 14 bits, and it must clamp just as the
        // caster's does, from 0 up to 16383.
        EXPECT_EQ(c.bits, ShadowCollectorKey(0, 0, projection, Vector3f(0, 0, c.z)) & 0x3fffu) << c.z;
    }
    // z/w as clip space gives it: -1 at the near plane, 1 at the far plane.
    const uint32_t middle = ShadowCasterDepthBits(projection, Vector3f(0, 0, 8.5F));
    EXPECT_NEAR(16383.0 * 0.5, double(middle), 2.0);
    // The collector key keeps the mesh id in its upper half and the transform type below it.
    EXPECT_EQ((7u << 16) | (2u << 14), ShadowCollectorKey(7, 6, projection, Vector3f(0, 0, -5.0F)));
    // Pins both sides of the limit: 165 items still fit on the stack and one more does not.
    EXPECT_TRUE(ShadowCollectorItemsOnStack(165));
    EXPECT_FALSE(ShadowCollectorItemsOnStack(166));
}
} // namespace
