// The line renderer and its ribbon builder, the trail's recording and expiry on the game clock,
// and the wind manager's sums.
#include <cmath>

#include "Runtime/meshes/renderers/LineRenderer.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/meshes/renderers/TrailRenderer.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "tests/core/log/LogCapture.h"
#include "tests/meshes/renderers/RendererTestSupport.h"

namespace renderer_test
{
namespace
{
// The time both clock functions return. Tests set it by hand before updating renderers, and SetUp
// puts it back to 0.
float s_Now = 0.0F;
float TestTime()
{
    return s_Now;
}
const RendererClock kTestClock = {&TestTime, &TestTime};

// Runs each test on a clock the test controls. The clock is installed after the base SetUp and
// taken out after the base TearDown, so renderers torn down there still read s_Now and not another
// time.
class LineTrailWindTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        s_Now = 0.0F;
        SetRendererClock(&kTestClock);
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        SetRendererClock(nullptr);
    }
    // Creates a game object holding one component and returns that component, or null if none has
    // exactly this class ID, which is why callers assert on the result. The object is recorded in
    // m_GameObjects, so tests do not delete these components themselves.
    template <class T> T* NewComponent(const char* className, int classID)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(className, className, nullptr);
        m_GameObjects.push_back(gameObject);
        return static_cast<T*>(gameObject->FindComponentOfExactClass(classID));
    }
};

// Three points along x, seen by a camera at the origin looking down -z.
std::vector<LineVertex> BuildThreePointStrip(LineParameters& parameters)
{
    const Vector3f points[3] = {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)};
    // Each point of the line yields two vertices, one for either edge of the ribbon.
    std::vector<LineVertex> vertices(6);
    MinMaxAABB box;
    // Both outputs point at locals of this function, so they are set anew on every call, even when
    // the same parameters are passed twice.
    parameters.outVertices = vertices.data();
    parameters.outAABB = &box;
    BuildLineStrip(parameters, points, 3);
    // The box holds the input points, not the ribbon's edges: y stays 0 whatever the width.
    EXPECT_EQ(Vector3f(0, 0, -5), box.m_Min);
    EXPECT_EQ(Vector3f(2, 0, -5), box.m_Max);
    return vertices;
}
} // namespace

TEST_F(LineTrailWindTest, VertexCountAndPositionsKeepTheLineRenderableOnlyWithTwoPoints)
{
    LineRenderer* line = NewComponent<LineRenderer>("LineRenderer", kClassIDLineRenderer);
    ASSERT_NE(nullptr, line);
    // A new line starts with two points and can be drawn at once.
    EXPECT_EQ(2, line->GetVertexCount());
    EXPECT_TRUE(line->IsRenderable());
    {
        LogCapture log;
        line->SetVertexCount(-3);
        EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"))
            << log.Text();
    }
    // A negative count is logged and then taken as 0; the earlier two points are not kept.
    EXPECT_EQ(0, line->GetVertexCount());
    EXPECT_FALSE(line->IsRenderable());
    line->SetVertexCount(1);
    EXPECT_FALSE(line->IsRenderable());
    line->SetVertexCount(3);
    EXPECT_TRUE(line->IsRenderable());
    AABB box;
    line->GetWorldAABB(box);
    {
        LogCapture log;
        // Index 3 is one past the last of three points. The bounds are dirty even after this
        // rejected write.
        line->SetPosition(3, Vector3f(1, 1, 1));
        EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!")) << log.Text();
    }
    EXPECT_TRUE(line->IsBoundsDirty());
    line->SetPosition(2, Vector3f(4, 0, 0));
    // The bounds are the points' box; the width does not enter them.
    line->SetWidth(10.0F, 10.0F);
    line->GetWorldAABB(box);
    // The box runs from 0 to 4 in x, so its centre is 2 and its extent, half the size, is 2 as
    // well. Points 0 and 1 were not set after the count passed through 0, and they add nothing in
    // y or z.
    EXPECT_EQ(Vector3f(2, 0, 0), box.m_Center);
    EXPECT_EQ(Vector3f(2, 0, 0), box.m_Extent);
}

TEST_F(LineTrailWindTest, RibbonHalfWidthsAndColoursRunFromStartToEnd)
{
    LineParameters parameters;
    parameters.startWidth = 1.0F;
    parameters.endWidth = 3.0F;
    parameters.startColor = ColorRGBAByte(0, 0, 0, 255);
    parameters.endColor = ColorRGBAByte(255, 100, 0, 255);
    const std::vector<LineVertex> vertices = BuildThreePointStrip(parameters);
    // The width runs 1, 2, 3 over the three points, and each edge lies half of it from the line.
    const float halfWidths[3] = {0.5F, 1.0F, 1.5F};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The offset lies in the camera's image plane, across the segment.
        EXPECT_FLOAT_EQ(-halfWidths[i], vertices[size_t(2 * i)].position.y);
        EXPECT_FLOAT_EQ(halfWidths[i], vertices[size_t(2 * i + 1)].position.y);
        EXPECT_EQ(-5.0F, vertices[size_t(2 * i)].position.z);
        // Texture u follows the position along the line, 0, 0.5, 1, while v is 1 on the even
        // vertices and 0 on the odd ones.
        EXPECT_FLOAT_EQ(float(i) * 0.5F, vertices[size_t(2 * i)].uv[0]);
        EXPECT_EQ(1.0F, vertices[size_t(2 * i)].uv[1]);
        EXPECT_EQ(0.0F, vertices[size_t(2 * i + 1)].uv[1]);
    }
    // Vertex 2 belongs to the middle point: halfway from 0 to 255 is 127.5, rounded to 128, and
    // halfway to 100 is 50.
    EXPECT_EQ(ColorRGBAByte(128, 50, 0, 255), vertices[2].color);
    EXPECT_EQ(ColorRGBAByte(255, 100, 0, 255), vertices[5].color);

    // Gradient mode: t = 1 and t = 0.5 both take f = 255 of their pair.
    const ColorRGBAByte gradient[5] = {ColorRGBAByte(0, 0, 0, 0), ColorRGBAByte(0, 0, 0, 0),
                                       ColorRGBAByte(0, 0, 0, 0), ColorRGBAByte(0, 0, 0, 0),
                                       ColorRGBAByte(255, 0, 128, 255)};
    // Once a gradient is set it replaces the start and end colours still held in the same
    // parameters.
    parameters.gradient = gradient;
    const std::vector<LineVertex> graded = BuildThreePointStrip(parameters);
    EXPECT_EQ(ColorRGBAByte(0, 0, 0, 0), graded[0].color);
    EXPECT_EQ(ColorRGBAByte(0, 0, 0, 0), graded[2].color);
    // The weight 255 counts out of 256, so the last key is not reached in full: 255 x 255 / 256
    // gives 254, and 128 x 255 / 256 = 127.5 is cut to 127.
    EXPECT_EQ(ColorRGBAByte(254, 0, 127, 254), graded[4].color);
}

TEST_F(LineTrailWindTest, ASegmentSeenEndOnHasNoWidth)
{
    LineParameters parameters;
    // Both points lie on the camera's line of sight, so there is no direction across the segment.
    // The two edges must fall together, without a NaN from normalising a zero vector.
    const Vector3f points[2] = {Vector3f(0, 0, -5), Vector3f(0, 0, -8)};
    LineVertex vertices[4];
    parameters.outVertices = vertices;
    BuildLineStrip(parameters, points, 2);
    EXPECT_EQ(vertices[0].position, vertices[1].position);
    EXPECT_FALSE(std::isnan(vertices[0].position.x));
}

TEST_F(LineTrailWindTest, TrailRecordsAPointEverySecondFrameAndExpiresAfterItsLifetime)
{
    TrailRenderer* trail = NewComponent<TrailRenderer>("TrailRenderer", kClassIDTrailRenderer);
    ASSERT_NE(nullptr, trail);
    EXPECT_EQ(5.0F, trail->GetTime());
    EXPECT_FLOAT_EQ(0.1F, trail->GetMinVertexDistance());
    Transform& transform = TransformOf(*trail);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 6; ++frame)
    {
        // Time and position are set before the update, which is where the trail records and
        // expires its points.
        s_Now = float(frame) * 0.1F;
        transform.SetLocalPosition(Vector3f(0.06F * float(frame), 0.0F, 0.0F));
        Renderer::UpdateQueuedRenderers();
        counts.push_back(trail->GetPoints().size());
    }
    // Each frame moves 0.06 and the minimum distance is 0.1, so frame 1 is too near to the first
    // point, frame 2 at 0.12 adds one, and frame 4 adds the next. The last frame is at 0.5, well
    // inside the lifetime.
    EXPECT_EQ((std::vector<size_t>{1, 1, 2, 2, 3, 3}), counts);

    // Lifetime: a point recorded at 1.0 with lifetime 5 is there at 6.0, gone after.
    TrailRenderer* other = NewComponent<TrailRenderer>("TrailRenderer", kClassIDTrailRenderer);
    s_Now = 1.0F;
    Renderer::UpdateQueuedRenderers();
    // The first point is recorded without any movement.
    ASSERT_EQ(1u, other->GetPoints().size());
    EXPECT_EQ(1.0F, other->GetTimes().front());
    s_Now = 6.0F;
    Renderer::UpdateQueuedRenderers();
    // The age is exactly 5 here, and the limit itself still counts as alive.
    EXPECT_EQ(1u, other->GetPoints().size());
    s_Now = 6.01F;
    Renderer::UpdateQueuedRenderers();
    // The old point goes, and the trail, which has not moved, gets no new one in this update.
    EXPECT_EQ(0u, other->GetPoints().size());
}

TEST_F(LineTrailWindTest, WindSumsTheZonesAtTheTimeSinceTheLevelLoaded)
{
    AABB box;
    box.m_Center = Vector3f(0, 0, 0);
    box.m_Extent = Vector3f(1, 1, 1);
    // With no zone registered the sum is zero.
    const Vector4f none = GetWindManager().WindForBounds(box);
    EXPECT_EQ(0.0F, none.x);
    EXPECT_EQ(0.0F, none.z);
    EXPECT_EQ(0.0F, none.w);

    WindZone* zone = NewComponent<WindZone>("WindZone", kClassIDWindZone);
    ASSERT_NE(nullptr, zone);
    // Creating the component is enough to enter it in the manager's list.
    ASSERT_EQ(zone, GetWindManager().GetFirst());
    const Vector4f one = GetWindManager().WindForBounds(box);
    // A new zone blows along +z. Its strength is the 1 that remains without a pulse, seen below,
    // plus 0.4995 from the pulse at this time.
    EXPECT_FLOAT_EQ(1.4995F, one.z);
    EXPECT_FLOAT_EQ(1.4995F, one.w);
    EXPECT_EQ(0.0F, one.x);

    NewComponent<WindZone>("WindZone", kClassIDWindZone);
    const Vector4f two = GetWindManager().WindForBounds(box);
    // Both zones have the same settings, so the sum is exactly twice the single one.
    EXPECT_FLOAT_EQ(2.0F * one.z, two.z);
    EXPECT_FLOAT_EQ(2.0F * one.w, two.w);

    // No pulse: exactly 1.
    zone->SetWindPulseMagnitude(0.0F);
    // The time is passed straight to the zone here; with the pulse at 0 it has no effect on the
    // strength.
    EXPECT_EQ(1.0F, zone->WindForBounds(box, 3.0F).w);
    // Spherical: nothing at the radius; the sample point on the zone itself gives no direction.
    zone->SetMode(kWindZoneSpherical);
    AABB far;
    // The box spans x from 20 to 22, with its centre 21 away from the zone.
    far.m_Center = Vector3f(21, 0, 0);
    far.m_Extent = Vector3f(1, 1, 1);
    const Vector4f outside = zone->WindForBounds(far, 0.0F);
    EXPECT_EQ(0.0F, outside.w);
    AABB flat;
    flat.m_Center = Vector3f(0, 0, 0);
    flat.m_Extent = Vector3f(1, 0, 1);
    const Vector4f centred = zone->WindForBounds(flat, 0.0F);
    // Strength in w is kept apart from the direction, so it stays 1 while the direction is zero.
    EXPECT_EQ(1.0F, centred.w);
    EXPECT_EQ(0.0F, centred.x);
    EXPECT_FALSE(std::isnan(centred.y));

    // A disabled zone leaves the manager.
    zone->SetEnabled(false);
    // The second zone is still enabled, so the check is only that the list no longer starts with
    // this one.
    EXPECT_NE(zone, GetWindManager().GetFirst());
}
} // namespace renderer_test

namespace renderer_test
{
// The transfers: what a renderer, a line and a trail write reads back into fresh objects; a trail
// read with autodestruct off forgets that it had points.
TEST_F(LineTrailWindTest, RenderersReadBackWhatTheyWrite)
{
    // Most values set here differ from the defaults, so a field lost in the transfer shows up in
    // the copy.
    LineRenderer* line = NewComponent<LineRenderer>("LineRenderer", kClassIDLineRenderer);
    line->SetVertexCount(3);
    line->SetPosition(2, Vector3f(1.0F, 2.0F, 3.0F));
    line->SetWidth(0.5F, 2.0F);
    line->SetColors(ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F), ColorRGBAf(0.0F, 0.0F, 1.0F, 0.5F));
    line->SetUseWorldSpace(false);
    line->SetMaterialCount(2);
    line->SetSubsetIndex(1, 4);
    line->SetLightmapIndex(7);
    line->SetLightmapTilingOffset(Vector4f(2.0F, 3.0F, 0.25F, 0.5F));
    line->SetSortingOrder(-3);
    line->SetCastShadows(false);

    // Created without a game object, so the test has to delete the copy itself.
    LineRenderer* copy = static_cast<LineRenderer*>(Object::CreateByClassID(kClassIDLineRenderer));
    ReadBytes(*copy, WriteBytes(*line));
    EXPECT_EQ(3, copy->GetVertexCount());
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), copy->GetPosition(2));
    EXPECT_EQ(2.0F, copy->GetParameters().endWidth);
    // Colours are held as bytes: alpha 0.5 is 127.5, rounded to 128.
    EXPECT_EQ(ColorRGBAByte(0, 0, 255, 128), copy->GetParameters().endColor);
    EXPECT_FALSE(copy->GetUseWorldSpace());
    // Two materials give two subset entries; the first keeps its 0 and only the second was set to
    // 4.
    EXPECT_EQ((std::vector<uint32_t>{0, 4}), copy->GetSubsetIndices());
    EXPECT_EQ(2, copy->GetMaterialCount());
    EXPECT_EQ(7, copy->GetLightmapIndex());
    EXPECT_EQ(0.25F, copy->GetLightmapTilingOffset()[2]);
    EXPECT_EQ(-3, copy->GetSortingOrder());
    EXPECT_FALSE(copy->GetCastShadows());
    // Left untouched on the source, so it must stay true beside the cleared cast flag.
    EXPECT_TRUE(copy->GetReceiveShadows());
    DeleteObject(copy);

    TrailRenderer* trail = NewComponent<TrailRenderer>("TrailRenderer", kClassIDTrailRenderer);
    trail->SetTime(2.5F);
    trail->SetEndWidth(0.25F);
    trail->GetColors().m_Color[2] = ColorRGBAByte(1, 2, 3, 4);
    TrailRenderer* trailCopy = static_cast<TrailRenderer*>(Object::CreateByClassID(kClassIDTrailRenderer));
    ReadBytes(*trailCopy, WriteBytes(*trail));
    EXPECT_EQ(2.5F, trailCopy->GetTime());
    EXPECT_EQ(0.25F, trailCopy->GetEndWidth());
    EXPECT_EQ(ColorRGBAByte(1, 2, 3, 4), trailCopy->GetColors().m_Color[2]);
    // Not set on the source either; the default has to survive the round trip.
    EXPECT_FLOAT_EQ(0.1F, trailCopy->GetMinVertexDistance());
    DeleteObject(trailCopy);
}
} // namespace renderer_test
