// Box and capsule colliders on the real kit, the collider base's shared behaviour, and the scene
// queries of the manager and the raycast service.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/PhysicsQueries.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace
{
// Builds colliders in a kit scene and compares the kit's shape state, the bounds and the query
// results with hand-computed numbers. Each test places objects through the shared fixture, changes
// a collider through its setters and then reads the kit shape, or casts through the manager or the
// raycast service. Boxes are mostly unit cubes, so a surface lies 0.5 from the object's position.
// The manager's list queries return references to arrays it keeps, so a result has to be read
// before the next call of the same query.
const float kInfinity = std::numeric_limits<float>::infinity();

class ColliderTest : public PhysicsTest
{
};

// Adds a way to flip the trigger flag of the manager and a short box factory. The flag belongs to
// the manager and not to the test, so it is put back after each one.
class QueryTest : public PhysicsTest
{
protected:
    // Switches m_RaycastsHitTriggers as loading does: it has no setter.
    void SetRaycastsHitTriggers(bool value)
    {
        // The manager is written to memory, one byte is patched and the result is read back, so
        // the flag arrives by the same transfer that loading uses while the other settings return
        // unchanged.
        DynamicArray<uint8_t> bytes(kMemTempAlloc);
        {
            // The inner scope ends the writer before the buffer is measured and patched;
            // CompleteWriting has to run first, or the size would not yet be final.
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().Init(&cacher);
            Manager().TransferEntry(transfer);
            transfer.GetCachedWriter().CompleteWriting();
        }
        // The flag is the byte before the aligned layer matrix (a 4-byte count and 32 words).
        const size_t flagAt = bytes.Size() - 4 - 32 * 4 - 4;
        // The tail is the flag with its padding (4 bytes), the count (4) and the words (128), so
        // the flag sits 136 bytes before the end. This holds only while the layer matrix is the
        // last thing transferred and the flag comes directly before it; a new field there shifts
        // the offset.
        bytes[flagAt] = value ? 1 : 0;
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        Manager().TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
        // Catches a wrong offset. A failing ASSERT leaves only this helper, so the calling test
        // would still run on.
        ASSERT_EQ(Manager().GetRaycastsHitTriggers(), value);
    }
    void TearDown() override
    {
        // Restored before the base teardown, while the manager is still certain to be usable, so
        // that a test which switched the flag off does not affect the next one.
        SetRaycastsHitTriggers(true);
        PhysicsTest::TearDown();
    }

    // Unit box with identity rotation and scale 1: a box at z = 5 has its front face at z = 4.5,
    // which is where the expected distances below come from.
    BoxCollider* Box(const Vector3f& position, int layer = 0, bool trigger = false)
    {
        BoxCollider* box = Add<BoxCollider>(
            MakeObject("box", position, Quaternionf::identity(), Vector3f(1.0F, 1.0F, 1.0F), layer));
        box->SetIsTrigger(trigger);
        return box;
    }
};
} // namespace

TEST_F(ColliderTest, BoxHalfExtentsFollowTheScaleAndItsSetters)
{
    // Half extents are half of size times the absolute scale, per axis: size (1, 2, 3) with scale
    // (2, 1, -1) gives (1, 1, 1.5). The negative z scale must not produce a negative extent.
    Velto::GameObject* object =
        MakeObject("box", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(2.0F, 1.0F, -1.0F));
    BoxCollider* box = Add<BoxCollider>(object);
    box->SetSize(Vector3f(1.0F, 2.0F, 3.0F));
    ASSERT_NE(box->GetKitShape(), nullptr);
    const NxVec3 half = box->GetKitShape()->getDimensions();
    EXPECT_EQ(half.x, 1.0F);
    EXPECT_EQ(half.y, 1.0F);
    EXPECT_EQ(half.z, 1.5F);
    // Changing the scale on the transform has to reach the existing collider with no call on it:
    // 0.5 * 1 * 4 = 2.
    object->GetTransform()->SetLocalScale(Vector3f(4.0F, 1.0F, 1.0F));
    EXPECT_EQ(box->GetKitShape()->getDimensions().x, 2.0F);
    // A centre change moves the static shape.
    box->SetCenter(Vector3f(0.0F, 5.0F, 0.0F));
    EXPECT_NEAR(box->GetKitShape()->getGlobalPose().t.y, 5.0F, 1e-5F);
    // The bounds have to follow both changes, the centre at y = 5 and the half width of 2 from the
    // new scale.
    const AABB bounds = box->GetBounds();
    EXPECT_NEAR(bounds.m_Center.y, 5.0F, 1e-4F);
    EXPECT_NEAR(bounds.m_Extent.x, 2.0F, 1e-4F);
}

TEST_F(ColliderTest, CapsuleDimensionsClampAndScaleByYAndTheWiderOfXAndZ)
{
    // Kit radius is radius times the larger of |x| and |z| scale. Kit height is the cylinder part
    // only, height times y scale less two kit radii. Both have a floor of 0.00001. Scale (2, 1, 1)
    // gives radius 1 and 3 - 2 = 1; scale (1, 1, -3) gives radius 1.5 and 3 - 3 = 0, raised to the
    // floor.
    struct Case
    {
        float radius, height;
        Vector3f scale;
        float kitRadius, kitHeight;
    } cases[] = {
        {0.5F, 0.6F, Vector3f(1, 1, 1), 0.5F, 0.00001F}, {0.5F, 3.0F, Vector3f(1, 1, 1), 0.5F, 2.0F},
        {0.5F, 3.0F, Vector3f(2, 1, 1), 1.0F, 1.0F},     {0.5F, 3.0F, Vector3f(1, 1, -3), 1.5F, 0.00001F},
        {0.5F, 3.0F, Vector3f(1, 2, 1), 0.5F, 5.0F},     {0.0F, 0.0F, Vector3f(1, 1, 1), 0.00001F, 0.00001F},
    };
    for (const Case& c : cases)
    {
        CapsuleCollider* capsule =
            Add<CapsuleCollider>(MakeObject("capsule", Vector3f(0, 0, 0), Quaternionf::identity(), c.scale));
        capsule->SetRadius(c.radius);
        capsule->SetHeight(c.height);
        capsule->ScaleChanged();
        // The tolerance is a tenth of the 0.00001 floor, so a plain zero would still fail.
        EXPECT_NEAR(capsule->GetKitRadius(), c.kitRadius, 1e-6F) << c.radius << " " << c.height;
        EXPECT_NEAR(capsule->GetKitHeight(), c.kitHeight, 1e-6F) << c.radius << " " << c.height;
        ASSERT_NE(capsule->GetKitShape(), nullptr);
        // The numbers are read from the kit shape as well, since the component could compute them
        // correctly without passing them on.
        EXPECT_NEAR(capsule->GetKitShape()->getRadius(), c.kitRadius, 1e-6F);
        EXPECT_NEAR(capsule->GetKitShape()->getHeight(), c.kitHeight, 1e-6F);
    }
}

// A live capsule of height 2 given radius 1 alone is 2 tall, as a new one would be: the end caps
// come out of the kit height whichever setter ran last.
TEST_F(ColliderTest, CapsuleRadiusAloneReshapesTheKitHeight)
{
    CapsuleCollider* capsule = Add<CapsuleCollider>(MakeObject("capsule"));
    capsule->SetHeight(2.0F);
    // With the default radius of 0.5, the cylinder part is 2 - 2 * 0.5 = 1.
    ASSERT_NEAR(capsule->GetKitShape()->getHeight(), 1.0F, 1e-6F);
    capsule->SetRadius(1.0F);
    // Radius 1 uses up the whole height, 2 - 2 * 1 = 0, so the floor applies. If the old kit
    // height of 1 were kept, the top would be at 1.5 and the ray below would hit there instead of
    // at 1.
    EXPECT_NEAR(capsule->GetKitShape()->getHeight(), 0.00001F, 1e-6F);
    RaycastHit hit;
    ASSERT_TRUE(Manager().Raycast(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), kInfinity, -1, &hit));
    EXPECT_NEAR(hit.point.y, 1.0F, 1e-3F);
    EXPECT_NEAR(capsule->GetBounds().m_Extent.y, 1.0F, 1e-3F);
}

TEST_F(ColliderTest, CapsuleDirectionTurnsTheShapeWithoutRecreatingIt)
{
    CapsuleCollider* capsule = Add<CapsuleCollider>(MakeObject("capsule"));
    capsule->SetHeight(4.0F);
    capsule->SetDirection(0);
    // Kept to compare after the next direction change: the same pointer means the shape was turned
    // in place.
    NxShape* shape = capsule->GetKitShape();
    ASSERT_NE(shape, nullptr);
    // Half of height 4 lies along the chosen axis and the radius of 0.5 across it, so X gets 2 and
    // Y gets 0.5.
    AABB bounds = capsule->GetBounds();
    EXPECT_NEAR(bounds.m_Extent.x, 2.0F, 1e-4F);
    EXPECT_NEAR(bounds.m_Extent.y, 0.5F, 1e-4F);
    // The kit sees it along X too: a ray along Y at x = 1.8 hits, one at z = 1.8 does not.
    RaycastHit hit;
    EXPECT_TRUE(Manager().Raycast(Ray(Vector3f(1.8F, 5, 0), Vector3f(0, -1, 0)), kInfinity, -1, &hit));
    EXPECT_FALSE(Manager().Raycast(Ray(Vector3f(0, 5, 1.8F), Vector3f(0, -1, 0)), kInfinity, -1, &hit));
    // Direction 2 is Z, so the ray at z = 1.8 that missed before now hits: the half length of 2
    // reaches past it.
    capsule->SetDirection(2);
    EXPECT_EQ(capsule->GetKitShape(), shape);
    bounds = capsule->GetBounds();
    EXPECT_NEAR(bounds.m_Extent.z, 2.0F, 1e-4F);
    EXPECT_TRUE(Manager().Raycast(Ray(Vector3f(0, 5, 1.8F), Vector3f(0, -1, 0)), kInfinity, -1, &hit));
    EXPECT_EQ(hit.collider, capsule);
}

TEST_F(ColliderTest, EnablingTriggersLayersAndMaterialsReachTheShape)
{
    Velto::GameObject* object =
        MakeObject("box", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1.0F, 1.0F, 1.0F), 4);
    BoxCollider* box = Add<BoxCollider>(object);
    ASSERT_NE(box->GetKitShape(), nullptr);
    // The kit group is the layer of the game object, and it has to follow a later SetLayer on the
    // live shape.
    EXPECT_EQ(box->GetKitShape()->getGroup(), 4);
    // The back pointer from a kit shape to its collider; it must name this component.
    EXPECT_EQ(box->GetKitShape()->userData, box);
    // A collider without a Rigidbody on its object reports no attached body, with or without a
    // shape.
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    object->SetLayer(7);
    EXPECT_EQ(box->GetKitShape()->getGroup(), 7);
    box->SetIsTrigger(true);
    EXPECT_TRUE(box->GetKitShape()->getFlag(NX_TRIGGER_ENABLE));
    box->SetIsTrigger(false);
    // NX_TRIGGER_ENABLE combines the enter, stay and leave flags; one of them is looked at here to
    // see that switching off clears it.
    EXPECT_FALSE(box->GetKitShape()->getFlag(NX_TRIGGER_ON_ENTER));
    PhysicMaterial* material = NewMaterial("Mat");
    box->SetMaterial(material);
    EXPECT_EQ(box->GetKitShape()->getMaterial(), material->GetMaterialIndex());
    EXPECT_GT(material->GetMaterialIndex(), 2);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetKitShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    // Disabled: bounds and closest point come from the transform.
    object->GetTransform()->SetPosition(Vector3f(3.0F, 0.0F, 0.0F));
    Vector3f closest;
    float squared = 0.0F;
    // With no shape the bounds shrink to the transform's position, so the closest point is (3, 0,
    // 0) and the squared distance 3 * 3 = 9.
    box->ClosestPointOnBounds(Vector3f(0.0F, 0.0F, 0.0F), closest, squared);
    EXPECT_EQ(closest.x, 3.0F);
    EXPECT_EQ(squared, 9.0F);
    box->SetEnabled(true);
    ASSERT_NE(box->GetKitShape(), nullptr);
    // The new shape is built at the moved position, with its near face at 3 - 0.5 = 2.5.
    box->ClosestPointOnBounds(Vector3f(0.0F, 0.0F, 0.0F), closest, squared);
    EXPECT_NEAR(closest.x, 2.5F, 1e-4F);
    // The material was set on the shape that disabling dropped, so the collider has to hand it to
    // the new one.
    EXPECT_EQ(box->GetKitShape()->getMaterial(), material->GetMaterialIndex());
    // An inactive game object has no shape.
    object->SetActive(false);
    EXPECT_EQ(box->GetKitShape(), nullptr);
}

TEST_F(ColliderTest, IllegalSizesLeaveTheColliderWithoutAShape)
{
    BoxCollider* box = Add<BoxCollider>(MakeObject("box"));
    // Capturing starts before SetSize, so the message counts whether the setter or the ReCreate
    // call logs it.
    LogCapture log;
    box->SetSize(Vector3f(std::nanf(""), 1.0F, 1.0F));
    box->ReCreate();
    EXPECT_EQ(box->GetKitShape(), nullptr);
    EXPECT_TRUE(log.Contains("This collider has some illegal parameters.")) << log.Text();
}

TEST_F(ColliderTest, ColliderRaycastTestsOnlyItsOwnShape)
{
    BoxCollider* near = Add<BoxCollider>(MakeObject("near", Vector3f(0, 0, 5)));
    BoxCollider* far = Add<BoxCollider>(MakeObject("far", Vector3f(0, 0, 10)));
    RaycastHit hit;
    // The near box stands in the ray's way but is ignored, and the hit is the far front face at 10
    // - 0.5 = 9.5.
    ASSERT_TRUE(far->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit));
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.distance, 9.5F, 1e-3F);
    // The near face is 4.5 away, just outside the range of 4.
    EXPECT_FALSE(near->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4.0F, hit));
}

TEST_F(QueryTest, RaycastsReachAnyRangeHonourTheMaskAndListTheirHits)
{
    BoxCollider* far = Box(Vector3f(0, 0, 10000), 3);
    BoxCollider* near = Box(Vector3f(0, 0, 5), 5);
    RaycastHit hit;
    const Ray forward(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    // The mask has one bit per layer: 1 << 3 lets through only the far box, although the near one
    // is in front of it.
    ASSERT_TRUE(Manager().Raycast(forward, kInfinity, 1 << 3, &hit));
    EXPECT_EQ(hit.collider, far);
    // The wider tolerance allows for float steps of about 0.001 at this distance.
    EXPECT_NEAR(hit.distance, 9999.5F, 0.05F);
    EXPECT_NEAR(hit.normal.z, -1.0F, 1e-3F);
    // Mask 0 selects no layer and -1 has the bits of all 32 set.
    EXPECT_FALSE(Manager().Raycast(forward, kInfinity, 0, &hit));
    EXPECT_FALSE(Manager().RaycastTest(forward, kInfinity, 0));
    EXPECT_TRUE(Manager().RaycastTest(forward, kInfinity, -1));
    ASSERT_TRUE(Manager().Raycast(forward, kInfinity, -1, &hit));
    EXPECT_EQ(hit.collider, near);

    // Hits come nearest first although the far box was created first, so the order does not follow
    // creation.
    const DynamicArray<RaycastHit>& all = Manager().RaycastAll(forward, kInfinity, -1);
    ASSERT_EQ(all.Size(), 2u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, far);
    // A second call overwrites the first list.
    const DynamicArray<RaycastHit>& again =
        Manager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), kInfinity, -1);
    EXPECT_EQ(&again, &all);
    EXPECT_EQ(all.Size(), 0u);
}

TEST_F(QueryTest, TriggersKeepTheRaycastFlagsTheyWereMadeWith)
{
    // One trigger is made while raycasts hit triggers and one after the switch, on opposite sides
    // of the origin so that each ray can meet only one of them.
    BoxCollider* before = Box(Vector3f(0, 0, 5), 0, true);
    SetRaycastsHitTriggers(false);
    BoxCollider* after = Box(Vector3f(0, 0, -5), 0, true);
    RaycastHit hit;
    EXPECT_TRUE(Manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, -1, &hit));
    EXPECT_EQ(hit.collider, before);
    EXPECT_FALSE(Manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), kInfinity, -1, &hit));
    // Turning the trigger off clears the exclusion; the overlap queries saw it all along.
    EXPECT_TRUE(Manager().CheckSphere(Vector3f(0, 0, -5), 0.1F, -1));
    // The manager's flag is still off here, so the hit that follows comes from the box no longer
    // being a trigger.
    after->SetIsTrigger(false);
    EXPECT_TRUE(Manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), kInfinity, -1, &hit));
    EXPECT_EQ(hit.collider, after);
}

TEST_F(QueryTest, CapsuleCastsSweepAndReportDistancesAlongTheMotion)
{
    BoxCollider* first = Box(Vector3f(10, 0, 0));
    Box(Vector3f(20, 0, 0));
    // So far out that an infinite distance cut to a modest range would lose it.
    BoxCollider* beyond = Box(Vector3f(900000, 0, 0));
    RaycastHit hit;
    const Vector3f p1(0, -0.5F, 0), p2(0, 0.5F, 0);
    ASSERT_TRUE(Manager().CapsuleCast(p1, p2, 0.5F, Vector3f(1, 0, 0), kInfinity, -1, &hit));
    EXPECT_EQ(hit.collider, first);
    // The box face is at 9.5 and the capsule's own radius is 0.5, so it travels 9 before touching.
    EXPECT_NEAR(hit.distance, 9.0F, 0.05F);
    // A sweep fills in no barycentric coordinates, and the field must read 0 instead of an earlier
    // value.
    EXPECT_EQ(hit.barycentricU, 0.0F);
    EXPECT_FALSE(Manager().CapsuleCast(p1, p2, 0.5F, Vector3f(1, 0, 0), 5.0F, -1, &hit));
    const DynamicArray<RaycastHit>& all =
        Manager().CapsuleCastAll(p1, p2, 0.5F, Vector3f(1, 0, 0), kInfinity, -1);
    ASSERT_EQ(all.Size(), 3u);
    EXPECT_LT(all[0].distance, all[1].distance);
    EXPECT_EQ(all[2].collider, beyond);
    EXPECT_TRUE(Manager().CheckCapsule(Vector3f(10, -3, 0), Vector3f(10, 3, 0), 0.1F, -1));
    // At x = 12 the thin capsule stands between the box ending at 10.5 and the one starting at
    // 19.5.
    EXPECT_FALSE(Manager().CheckCapsule(Vector3f(12, -3, 0), Vector3f(12, 3, 0), 0.1F, -1));
}

TEST_F(QueryTest, OverlapSphereListsEveryTouchingColliderAndCheckSphereIsExact)
{
    BoxCollider* a = Box(Vector3f(0, 0, 0), 1);
    BoxCollider* b = Box(Vector3f(2, 0, 0), 2);
    Box(Vector3f(10, 0, 0), 1);
    // The sphere spans x from 0.25 to 1.75, which reaches box a (ends at 0.5) and box b (starts at
    // 1.5) but not the third.
    const DynamicArray<Collider*>& found = Manager().OverlapSphere(Vector3f(1, 0, 0), 0.75F, -1);
    ASSERT_EQ(found.Size(), 2u);
    // The kit gives no order for overlaps, so either one is accepted.
    EXPECT_TRUE((found[0] == a && found[1] == b) || (found[0] == b && found[1] == a));
    EXPECT_EQ(Manager().OverlapSphere(Vector3f(1, 0, 0), 0.75F, 1 << 2).Size(), 1u);
    // The corner of a box: the bounds touch, the box does not.
    EXPECT_FALSE(Manager().CheckSphere(Vector3f(1.0F, 1.0F, 1.0F), 0.8F, -1));
    // The nearest corner, (0.5, 0.5, 0.5), is sqrt(0.75), about 0.866, away: radius 0.8 falls
    // short of it and 0.9 reaches it.
    EXPECT_TRUE(Manager().CheckSphere(Vector3f(1.0F, 1.0F, 1.0F), 0.9F, -1));
    EXPECT_FALSE(Manager().CheckSphere(Vector3f(0, 0, 0), 1.0F, 0));
}

TEST_F(QueryTest, TheRaycastServiceCastsSegmentBatchesPastTriggersAndEmptySegments)
{
    BoxCollider* solid = Box(Vector3f(0, 0, 5));
    Box(Vector3f(5, 0, 5), 0, true);
    PhysXRaycast service;
    IRaycast::Hit single;
    ASSERT_TRUE(service.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, -1, single));
    EXPECT_EQ(single.colliderInstanceID, solid->GetInstanceID());
    // With no Rigidbody on the object, the body ID is the collider's own ID.
    EXPECT_EQ(single.bodyInstanceID, solid->GetInstanceID());

    IRaycast::BatchSegment segments[3];
    segments[0] = {0, Vector3f(0, 0, 0), Vector3f(0, 0, 10)}; // the solid box
    segments[1] = {0, Vector3f(5, 0, 0), Vector3f(5, 0, 10)}; // only the trigger
    segments[2] = {0, Vector3f(0, 0, 5), Vector3f(0, 0, 5)};  // zero length, inside the box
    IRaycast::BatchResult results[3];
    // The return value counts hits and not segments; segmentIndex leads from a result back to its
    // segment.
    ASSERT_EQ(service.BatchIntersect(segments, 3, results, -1, false), 1);
    EXPECT_EQ(results[0].segmentIndex, 0);
    EXPECT_NEAR(results[0].hit.point.z, 4.5F, 1e-3F);
    EXPECT_EQ(results[0].hit.colliderInstanceID, solid->GetInstanceID());
    // The empty segment is sent alone too, so its lack of a hit cannot be hidden by the other
    // segments.
    EXPECT_EQ(service.BatchIntersect(segments + 2, 1, results, -1, false), 0);
    // More than 256 candidates: every one stays in reach.
    for (int i = 0; i < 300; ++i)
        Box(Vector3f(float(i % 20) * 1.5F + 20.0F, float(i / 20) * 1.5F, 0.0F));
    // Aimed at the last box made, i = 299: column 299 % 20 = 19 and row 299 / 20 = 14. The boxes
    // are 1.5 apart and 1 wide, so this segment meets no neighbour.
    IRaycast::BatchSegment lastBox = {0, Vector3f(20.0F + 19 * 1.5F, 14 * 1.5F, -5.0F),
                                      Vector3f(20.0F + 19 * 1.5F, 14 * 1.5F, 5.0F)};
    IRaycast::BatchSegment batch[2] = {segments[0], lastBox};
    EXPECT_EQ(service.BatchIntersect(batch, 2, results, -1, false), 2);
}
