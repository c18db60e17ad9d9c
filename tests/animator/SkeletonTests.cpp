// Skeleton poses: local and global transforms, node maps, copies and the two limb tools; the
// transform operations of both float4 twins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Runtime/animation/Motion.h"
#include "Runtime/animator/human/Skeleton.h"

using namespace tarvel;
using math::float4;
using math::xform;

namespace
{
// Builds a unit quaternion for a turn of angle radians about an axis of any non-zero length.
// Dividing by l normalises the axis, so callers may pass (1, i, 0.5) as it stands. A zero axis
// would divide by zero. For the z axis and 0.7 the result is (0, 0, 0.343, 0.939).
float4 Rotation(float ax, float ay, float az, float angle)
{
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle * 0.5F) / l;
    return float4{ax * s, ay * s, az * s, std::cos(angle * 0.5F)};
}

// Compares lane by lane, so a tolerance of 0 demands equal values. The quaternions q and -q are
// the same rotation but fail here, which means results must also agree in sign.
void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// A chain 0 <- 1 <- 2 plus a second child 3 of node 1, with turned, scaled, shifted locals.
struct Rig
{
    // Holds the skeleton and each pose that a test adds; neither the rig nor the tests using it
    // free them one by one.
    ChainedAllocator allocator{4096};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;

    Rig()
    {
        skeleton = NewSkeleton(4, 1, allocator);
        // A parent has a lower index than its children, and -1 marks the root. The chain from node
        // 3 runs through 1 and 0 and does not touch node 2.
        const int32_t parents[4] = {-1, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
        {
            skeleton->m_Node[size_t(i)].m_ParentId = parents[i];
            skeleton->m_ID[size_t(i)] = uint32_t(100 + i);
        }
        local = NewSkeletonPose(*skeleton, allocator);
        for (int i = 0; i < 4; ++i)
        {
            xform& x = local->m_X[size_t(i)];
            // Each node gets a different transform, so a mixed-up index shows. Node 2 has t = (1,
            // 1, -0.5), an angle of 0.7 and s = (1.2, 1, 0.8). No scale lane is 0, which keeps
            // each local recoverable from the globals.
            x.t = float4{0.5F * float(i), 1.0F, -0.25F * float(i), 0.0F};
            x.q = Rotation(1.0F, float(i), 0.5F, 0.3F + 0.2F * float(i));
            x.s = float4{1.0F + 0.1F * float(i), 1.0F, 0.8F, 1.0F};
        }
    }
};
} // namespace

TEST(SkeletonPoseTest, NewRecordsAreIdentityAndEmptyCountsHaveNoArrays)
{
    ChainedAllocator allocator(4096);
    Skeleton* skeleton = NewSkeleton(2, 0, allocator);
    ASSERT_NE(nullptr, skeleton);
    // Both links start at -1, so a new node is a root without axes until a test sets them. The
    // last node is checked to show that the whole array is filled.
    EXPECT_EQ(-1, skeleton->m_Node[1].m_ParentId);
    EXPECT_EQ(-1, skeleton->m_Node[1].m_AxesId);
    EXPECT_TRUE(skeleton->m_AxesArray.IsNull());
    SkeletonPose* pose = NewSkeletonPose(*skeleton, allocator);
    EXPECT_EQ(2u, pose->m_Count);
    EXPECT_EQ(1.0F, pose->m_X[1].q.w);
    EXPECT_EQ(1.0F, pose->m_X[1].s.y);
    Skeleton* empty = NewSkeleton(0, 0, allocator);
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull());
    // Freeing a null pose must be harmless.
    FreeSkeletonPose(nullptr, allocator);
    // A fresh Axes record carries the limits that make angles equal muscle values.
    Skeleton* withAxes = NewSkeleton(1, 1, allocator);
    EXPECT_EQ(3u, withAxes->m_AxesArray[0].m_Type);
    // A fresh minimum is 1 and a fresh maximum is -1, so the minimum is the larger of the two.
    EXPECT_EQ(1.0F, withAxes->m_AxesArray[0].m_Limit.m_Min.x);
    EXPECT_EQ(-1.0F, withAxes->m_AxesArray[0].m_Limit.m_Max.z);
}

// Goes from local to global and back, once into separate poses and once over the same pose, and
// expects the in-place translations to equal the separate ones exactly.
TEST(SkeletonPoseTest, GlobalToLocalRoundTripsInPlaceAndApart)
{
    Rig rig;
    SkeletonPose* global = NewSkeletonPose(*rig.skeleton, rig.allocator);
    SkeletonPose* back = NewSkeletonPose(*rig.skeleton, rig.allocator);
    ComputeGlobalPose(*rig.skeleton, *rig.local, *global);
    // Node 2's global is its parents' composition.
    const xform expected =
        math::simd::xmul(math::simd::xmul(rig.local->m_X[0], rig.local->m_X[1]), rig.local->m_X[2]);
    ExpectNear4(global->m_X[2].t, expected.t, 1e-5F, "t");
    ExpectNear4(global->m_X[2].q, expected.q, 1e-6F, "q");
    ComputeLocalPose(*rig.skeleton, *global, *back);

    SkeletonPose* inPlace = NewSkeletonPose(*rig.skeleton, rig.allocator);
    // Works on a copy, because rig.local is still needed below as the reference for the round
    // trip.
    CopySkeletonPose(*rig.local, *inPlace);
    // Input and output are the same pose. A node needs its parent's finished global but its own
    // old local, so the parent must be done first.
    ComputeGlobalPose(*rig.skeleton, *inPlace, *inPlace);
    for (uint32_t i = 0; i < 4; ++i)
        ExpectNear4(inPlace->m_X[i].t, global->m_X[i].t, 0.0F, "in-place global");
    // Here the need is reversed: a node's local is derived from its parent's global, which must be
    // used before the pass overwrites it with the parent's local.
    ComputeLocalPose(*rig.skeleton, *inPlace, *inPlace);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ExpectNear4(back->m_X[i].t, rig.local->m_X[i].t, 1e-5F, "t");
        ExpectNear4(back->m_X[i].q, rig.local->m_X[i].q, 1e-6F, "q");
        ExpectNear4(back->m_X[i].s, rig.local->m_X[i].s, 1e-6F, "s");
        ExpectNear4(inPlace->m_X[i].t, back->m_X[i].t, 0.0F, "in-place local");
    }
}

// Dividing by a parent scale of 0 must give the largest finite float instead of infinity, since
// infinity times 0 further on would turn into NaN.
TEST(SkeletonPoseTest, ZeroScaleLaneGivesTheLargestFloat)
{
    xform parent = math::IdentityXform();
    parent.s = float4{0.0F, 2.0F, 1.0F, 1.0F};
    xform child = math::IdentityXform();
    child.t = float4{1.0F, 1.0F, 1.0F, 0.0F};
    // Runs the same checks on both twins. In x, 1 over 0 becomes 3.4028235e38 and the translation
    // stays finite; in y, 1 over 2 gives 0.5 for scale and translation alike.
    for (const xform& local : {math::scalar::xinvmul(parent, child), math::simd::xinvmul(parent, child)})
    {
        EXPECT_EQ(3.4028235e38F, local.s.x);
        EXPECT_TRUE(std::isfinite(local.t.x));
        EXPECT_FLOAT_EQ(0.5F, local.s.y);
        EXPECT_FLOAT_EQ(0.5F, local.t.y);
    }
    // Puts zero, negative zero and two ordinary values in one vector, so the special lanes must
    // not disturb their neighbours. For negative zero only a finite result is required, and its
    // sign is left open.
    const float4 r = math::simd::rcp(float4{0.0F, -0.0F, 4.0F, -2.0F});
    EXPECT_EQ(3.4028235e38F, r.x);
    EXPECT_FALSE(std::isnan(r.y) || std::isinf(r.y));
    EXPECT_FLOAT_EQ(0.25F, r.z);
    EXPECT_FLOAT_EQ(-0.5F, r.w);
}

TEST(SkeletonPoseTest, SingleNodeAndChainOperationsStopWhereTold)
{
    Rig rig;
    SkeletonPose* global = NewSkeletonPose(*rig.skeleton, rig.allocator);
    ComputeGlobalPose(*rig.skeleton, *rig.local, *global);

    // With stop = node only the node is recomputed, from its parent's current global.
    SkeletonPose* partial = NewSkeletonPose(*rig.skeleton, rig.allocator);
    CopySkeletonPose(*global, *partial);
    // Moves node 1 away from what its local would give. Node 2 then shows whether it was computed
    // from this shifted global or from a rebuilt parent.
    partial->m_X[1].t.x += 5.0F;
    ComputeGlobalNode(*rig.skeleton, *rig.local, *partial, 2, 2);
    EXPECT_NEAR(math::simd::xmul(partial->m_X[1], rig.local->m_X[2]).t.x, partial->m_X[2].t.x, 1e-6F);
    // Guards the check above: had the parent been rebuilt, node 2 would have come out at its old
    // place.
    EXPECT_NE(global->m_X[2].t.x, partial->m_X[2].t.x);
    // Without a stop the whole chain is rebuilt from the root.
    ComputeGlobalNode(*rig.skeleton, *rig.local, *partial, 2, -1);
    // The shift of 5 on node 1 is gone, and both nodes match the full pass exactly.
    ExpectNear4(partial->m_X[1].t, global->m_X[1].t, 0.0F);
    ExpectNear4(partial->m_X[2].t, global->m_X[2].t, 0.0F);
    // Wipes the rotation first, so that the check below cannot pass on the value left by the
    // previous call.
    partial->m_X[2].q = float4{0, 0, 0, 1};
    ComputeGlobalNodeRotation(*rig.skeleton, *rig.local, *partial, 2, -1);
    ExpectNear4(partial->m_X[2].q, global->m_X[2].q, 0.0F);

    // The local chain from node 2 up to node 1 leaves node 0's local alone.
    SkeletonPose* local = NewSkeletonPose(*rig.skeleton, rig.allocator);
    // The stop node is included: locals are written for node 2 and for node 1.
    ComputeLocalChain(*rig.skeleton, *global, *local, 2, 1);
    ExpectNear4(local->m_X[2].t, rig.local->m_X[2].t, 1e-5F);
    ExpectNear4(local->m_X[1].q, rig.local->m_X[1].q, 1e-6F);
    EXPECT_EQ(0.0F, local->m_X[0].t.x);
    ComputeLocalChainRotation(*rig.skeleton, *global, *local, 3, -1);
    ExpectNear4(local->m_X[3].q, rig.local->m_X[3].q, 1e-6F);
    // The root has no parent to divide out, so its local rotation is its global rotation
    // unchanged.
    ExpectNear4(local->m_X[0].q, global->m_X[0].q, 0.0F);
}

TEST(SkeletonPoseTest, MapsAndCopiesSkipNodesWithoutCounterpart)
{
    ChainedAllocator allocator(4096);
    Skeleton* a = NewSkeleton(3, 0, allocator);
    Skeleton* b = NewSkeleton(2, 0, allocator);
    const uint32_t idsA[3] = {7, 8, 9};
    const uint32_t idsB[2] = {9, 7};
    for (int i = 0; i < 3; ++i)
        a->m_ID[size_t(i)] = idsA[i];
    for (int i = 0; i < 2; ++i)
        b->m_ID[size_t(i)] = idsB[i];
    int32_t map[3];
    // Entry i holds the index in b of the node with the same id as a's node i, or -1. Id 7 is
    // second in b and gives 1, id 8 is absent and gives -1, id 9 is first and gives 0.
    BuildSkeletonNodeMap(map, *a, *b);
    EXPECT_EQ(1, map[0]);
    EXPECT_EQ(-1, map[1]);
    EXPECT_EQ(0, map[2]);

    // Two sources on one destination: the later wins.
    const int32_t doubled[3] = {1, 1, -1};
    int32_t inverse[2];
    // Destination 0 is named by no source and becomes -1. Destination 1 is named by sources 0 and
    // 1 and keeps 1.
    InvertSkeletonNodeMap(inverse, doubled, 3, 2);
    EXPECT_EQ(-1, inverse[0]);
    EXPECT_EQ(1, inverse[1]);

    SkeletonPose* source = NewSkeletonPose(*a, allocator);
    SkeletonPose* destination = NewSkeletonPose(*b, allocator);
    for (int i = 0; i < 3; ++i)
        source->m_X[size_t(i)].t.x = float(i + 1);
    destination->m_X[0].t.x = -5.0F;
    // The variable names run against the call: the pose called destination is read and the one
    // called source is written. The -5 at b's index 0 (id 9) arrives at a's index 2.
    CopySkeletonPoseById(*b, *destination, *a, *source); // b's ids 9, 7 land on a's 2 and 0
    EXPECT_EQ(-5.0F, source->m_X[2].t.x);
    EXPECT_EQ(2.0F, source->m_X[1].t.x); // unmatched: kept

    // A map entry of -1 (a human node without an avatar node) is skipped, never written at -1.
    alignas(16) xform guard[3] = {math::IdentityXform(), math::IdentityXform(), math::IdentityXform()};
    // The window exposes only the middle element, so a write at index -1 or 1 would land in a
    // neighbouring guard and show up there.
    SkeletonPose window;
    window.m_Count = 1;
    window.m_X.Set(&guard[1]);
    // Source 0 is skipped for its -1, source 1 (x = 2) goes to window index 0, and source 2 is
    // skipped because 5 lies beyond the window's count of 1.
    const int32_t scatter[3] = {-1, 0, 5};
    ScatterSkeletonPose(*source, window, 3, scatter);
    EXPECT_EQ(2.0F, guard[1].t.x);
    EXPECT_EQ(0.0F, guard[0].t.x);
    EXPECT_EQ(0.0F, guard[2].t.x);
}

TEST(LimbToolsTest, StretchLimbReachesItsFactorAtTheLimbLength)
{
    ChainedAllocator allocator(4096);
    Skeleton* skeleton = NewSkeleton(3, 0, allocator);
    SkeletonPose* global = NewSkeletonPose(*skeleton, allocator);
    SkeletonPose* local = NewSkeletonPose(*skeleton, allocator);
    // A straight limb hanging from the origin: two bones of length 1, so the limb length is 2.
    global->m_X[1].t = float4{0.0F, -1.0F, 0.0F, 0.0F};
    global->m_X[2].t = float4{0.0F, -2.0F, 0.0F, 0.0F};
    local->m_X[1].t = float4{0.0F, -1.0F, 0.0F, 0.0F};
    local->m_X[2].t = float4{0.0F, -1.0F, 0.0F, 0.0F};

    struct Case
    {
        float goalDistance;
        float factor;
    } cases[] = {{2.0F, 1.0125F}, {1.5F, 1.0F}, {2.1F, 1.05F}, {5.0F, 1.05F}};
    // The limit is 0.05. A goal at 1.5 leaves the limb alone and one at 2.1 or 5 gives the full
    // 1.05. At exactly 2 a quarter of the limit is already applied, 1 + 0.05 / 4 = 1.0125, so
    // stretching sets in before the goal is out of reach.
    for (const Case& c : cases)
    {
        // The stretch is written into the local pose, so each case starts from a fresh copy and
        // factors do not multiply up from case to case.
        SkeletonPose* work = NewSkeletonPose(*skeleton, allocator);
        CopySkeletonPose(*local, *work);
        StretchLimb(0, 1, 2, float4{0.0F, -c.goalDistance, 0.0F, 0.0F}, math::splat4(0.05F), *work, *global);
        EXPECT_NEAR(-c.factor, work->m_X[1].t.y, 1e-6F) << c.goalDistance;
        EXPECT_NEAR(-c.factor, work->m_X[2].t.y, 1e-6F) << c.goalDistance;
    }
}

TEST(LimbToolsTest, AlignBoneAxisTakesTheSwingAndKeepsTheTwist)
{
    ChainedAllocator allocator(4096);
    Skeleton* skeleton = NewSkeleton(2, 1, allocator);
    // Only node 1 gets axes. Node 0 keeps -1 and serves below as the node that must be left alone.
    skeleton->m_Node[1].m_AxesId = 0;
    const float4 reference = Rotation(0.0F, 0.0F, 1.0F, 0.7F);
    const float4 twisted =
        math::simd::qmul(Rotation(0.0F, 1.0F, 0.0F, 0.4F), Rotation(1.0F, 0.0F, 0.0F, 0.5F));
    float4 q = twisted;
    AlignBoneAxis(*skeleton, reference, q, 1);
    // Compares the x axes only, here (0.765, 0.644, 0) for the reference, since the turn about
    // that axis may differ from the reference.
    ExpectNear4(QuaternionXAxis(q), QuaternionXAxis(reference), 1e-5F, "axis");
    // Without axes nothing changes; with q = reference nothing changes either.
    float4 untouched = twisted;
    AlignBoneAxis(*skeleton, reference, untouched, 0);
    ExpectNear4(untouched, twisted, 0.0F);
    float4 same = reference;
    AlignBoneAxis(*skeleton, reference, same, 1);
    ExpectNear4(same, reference, 1e-6F);
}

TEST(FloatTwinsTest, TransformOperationsAgreeWithinTheTolerance)
{
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
    for (int i = 0; i < 200; ++i)
    {
        xform p, g;
        for (xform* x : {&p, &g})
        {
            x->t = float4{unit(random), unit(random), unit(random), 0.0F};
            // Four random lanes are not a rotation until they are normalised.
            x->q = math::scalar::normalize(float4{unit(random), unit(random), unit(random), unit(random)});
            // Scales stay between 0.5 and 1.5, so the division in xinvmul never meets the
            // zero-lane case tested above.
            x->s = float4{1.0F + 0.5F * unit(random), 1.0F + 0.5F * unit(random), 1.0F + 0.5F * unit(random),
                          1.0F};
        }
        const xform a = math::scalar::xinvmul(p, g);
        const xform b = math::simd::xinvmul(p, g);
        const xform c = math::scalar::xmul(p, g);
        const xform d = math::simd::xmul(p, g);
        // Translations get four times the tolerance: they pass through a rotation and a scale, and
        // dividing by 0.5 doubles a rounding error.
        ExpectNear4(a.t, b.t, 4 * math::kTwinTolerance);
        ExpectNear4(a.q, b.q, math::kTwinTolerance);
        ExpectNear4(a.s, b.s, math::kTwinTolerance);
        ExpectNear4(c.t, d.t, 4 * math::kTwinTolerance);
        ExpectNear4(c.q, d.q, math::kTwinTolerance);
    }
}
