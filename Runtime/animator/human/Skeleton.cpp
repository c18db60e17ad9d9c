/*
 * Creates skeletons and poses, carries poses between skeletons with different node layouts,
 * converts them between parent-relative and global space, and adjusts single limbs and bones. The
 * whole-pose conversions rest on the node order: parents come before children, so an upward pass
 * builds globals and a downward pass takes them apart. The chain versions follow parent ids
 * instead and touch one branch only. StretchLimb reads globals but changes locals, so globals must
 * be current before it and computed again after it.
 */
#include "Runtime/animator/human/Skeleton.h"

#include <new>

namespace tarvel
{
namespace simd = math::simd;
using math::float4;
using math::xform;

namespace
{
// Runs constructors over raw memory, so ids start at 0 and nodes with parent -1. Null means a zero
// count or a failed allocation; callers tell them apart by the count.
template <class T> T* NewArray(memory::Allocator& allocator, uint32_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment));
    if (items != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (&items[i]) T();
    return items;
}

int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[size_t(node)].m_ParentId;
}
} // namespace

Skeleton* NewSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Skeleton), alignof(Skeleton));
    if (memory == nullptr)
        return nullptr;
    Skeleton* skeleton = new (memory) Skeleton();
    Node* nodes = NewArray<Node>(allocator, nodeCount, 4);
    uint32_t* ids = NewArray<uint32_t>(allocator, nodeCount, 4);
    Axes* axes = NewArray<Axes>(allocator, axesCount, 16);
    // A null array is a failure only if its count is not zero. The caller then gets null, never a
    // partly built skeleton.
    if ((nodeCount != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
    {
        allocator.Deallocate(nodes);
        allocator.Deallocate(ids);
        allocator.Deallocate(axes);
        allocator.Deallocate(skeleton);
        return nullptr;
    }
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(axes);
    return skeleton;
}

SkeletonPose* NewSkeletonPose(uint32_t count, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(SkeletonPose), alignof(SkeletonPose));
    if (memory == nullptr)
        return nullptr;
    SkeletonPose* pose = new (memory) SkeletonPose();
    xform* transforms =
        static_cast<xform*>(count == 0 ? nullptr : allocator.Allocate(sizeof(xform) * count, 16));
    if (count != 0 && transforms == nullptr)
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    // With identity transforms, a node that is not written later simply follows its parent in
    // ComputeGlobalPose.
    for (uint32_t i = 0; i < count; ++i)
        transforms[i] = math::IdentityXform();
    pose->m_Count = count;
    pose->m_X.Set(transforms);
    return pose;
}

SkeletonPose* NewSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return NewSkeletonPose(skeleton.m_Count, allocator);
}

void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The array goes first, because its pointer is stored in the pose record.
    allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    // Nodes beyond the smaller count keep their old values in the destination.
    const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* map)
{
    // With map {2, -1, 0}, source 0 goes to node 2, source 1 is dropped and source 2 goes to node
    // 0. If two entries name one target, the later source wins.
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
    {
        const int32_t target = map[i];
        if (target >= 0 && uint32_t(target) < destination.m_Count)
            destination.m_X[size_t(target)] = source.m_X[i];
    }
}

void CopySkeletonPoseById(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination)
{
    for (uint32_t i = 0; i < sourceSkeleton.m_Count && i < source.m_Count; ++i)
    {
        // This searches the destination for every source node. For repeated copies,
        // BuildSkeletonNodeMap followed by ScatterSkeletonPose gives the same result with a single
        // search pass.
        const int32_t target = FindSkeletonNodeById(destinationSkeleton, sourceSkeleton.m_ID[i]);
        if (target >= 0 && uint32_t(target) < destination.m_Count)
            destination.m_X[size_t(target)] = source.m_X[i];
    }
}

// Returns the first match, so a later node with a duplicate id is not found. In a fresh skeleton
// all ids are 0, and a search for 0 gives node 0.
int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

// out needs room for from.m_Count entries; nodes without a counterpart get -1.
void BuildSkeletonNodeMap(int32_t* out, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < from.m_Count; ++i)
        out[i] = FindSkeletonNodeById(to, from.m_ID[i]);
}

void InvertSkeletonNodeMap(int32_t* out, const int32_t* map, uint32_t fromCount, uint32_t toCount)
{
    // Clearing first marks the targets that no source reaches, and means out must not share memory
    // with map. Map {1, 2, -1} with toCount 4 gives {-1, 0, 1, -1}.
    for (uint32_t i = 0; i < toCount; ++i)
        out[i] = -1;
    for (uint32_t i = 0; i < fromCount; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < toCount)
            out[map[i]] = int32_t(i);
}

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t n = skeleton.m_Count;
    if (n == 0)
        return;
    global.m_X[0] = local.m_X[0];
    // Parents come first, so the parent read here is already global, even when both poses are the
    // same object. Later nodes with a negative parent are further roots and are copied.
    for (uint32_t i = 1; i < n; ++i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        global.m_X[i] = parent < 0 ? local.m_X[i] : simd::xmul(global.m_X[size_t(parent)], local.m_X[i]);
    }
}

void ComputeLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const uint32_t n = skeleton.m_Count;
    // n is unsigned, so without this return n - 1 would wrap round for an empty skeleton.
    if (n == 0)
        return;
    // Children first, so that in place every parent still holds its global.
    for (uint32_t i = n - 1; i >= 1; --i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        local.m_X[i] = parent < 0 ? global.m_X[i] : simd::xinvmul(global.m_X[size_t(parent)], global.m_X[i]);
    }
    local.m_X[0] = global.m_X[0];
}

void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                       int32_t node, int32_t stop)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent < 0)
    {
        global.m_X[size_t(node)] = local.m_X[size_t(node)];
        return;
    }
    // Recursion reaches the topmost node first, so each parent is refreshed before its child. In a
    // chain 0-1-2-3 with node 3 and stop 2, node 2 is rebuilt from the stored global of 1, then
    // node 3. A stop that is not on the path lets it run to the root.
    if (node != stop)
        ComputeGlobalNode(skeleton, local, global, parent, stop);
    global.m_X[size_t(node)] = simd::xmul(global.m_X[size_t(parent)], local.m_X[size_t(node)]);
}

void ComputeGlobalNodeRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                               int32_t node, int32_t stop)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent < 0)
    {
        global.m_X[size_t(node)].q = local.m_X[size_t(node)].q;
        return;
    }
    if (node != stop)
        ComputeGlobalNodeRotation(skeleton, local, global, parent, stop);
    // Normalising at every level keeps rounding errors from building up along the chain. The
    // translation in global is left as it was.
    global.m_X[size_t(node)].q =
        simd::normalize(simd::qmul(global.m_X[size_t(parent)].q, local.m_X[size_t(node)].q));
}

void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stop)
{
    // Walks upwards, so each parent's global is read before the next step replaces it when both
    // poses are the same. The global of stop's parent is read too and must be valid.
    for (int32_t i = node;;)
    {
        const int32_t parent = ParentOf(skeleton, i);
        if (parent < 0)
        {
            local.m_X[size_t(i)] = global.m_X[size_t(i)];
            return;
        }
        local.m_X[size_t(i)] = simd::xinvmul(global.m_X[size_t(parent)], global.m_X[size_t(i)]);
        if (i == stop)
            return;
        i = parent;
    }
}

void ComputeLocalChainRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stop)
{
    for (int32_t i = node;;)
    {
        const int32_t parent = ParentOf(skeleton, i);
        if (parent < 0)
        {
            local.m_X[size_t(i)].q = global.m_X[size_t(i)].q;
            return;
        }
        // The conjugate serves as the inverse, which holds only for unit rotations in the global
        // pose.
        local.m_X[size_t(i)].q =
            simd::normalize(simd::qmul(simd::qconj(global.m_X[size_t(parent)].q), global.m_X[size_t(i)].q));
        if (i == stop)
            return;
        i = parent;
    }
}

namespace
{
float Length(const float4& v)
{
    // Length as squared * 1/sqrt(squared); the test avoids 0 times infinity for a zero vector.
    const float squared = simd::dot(v, v);
    return squared > 0.0F ? squared * simd::rsqrt(squared) : 0.0F;
}
} // namespace

void StretchLimb(int32_t top, int32_t middle, int32_t end, const float4& goal, const float4& stretch,
                 SkeletonPose& local, const SkeletonPose& global)
{
    const float4 topT = global.m_X[size_t(top)].t;
    const float4 midT = global.m_X[size_t(middle)].t;
    const float4 endT = global.m_X[size_t(end)].t;
    const float a =
        Length(simd::sub(float4{midT.x, midT.y, midT.z, 0.0F}, float4{topT.x, topT.y, topT.z, 0.0F}));
    const float b =
        Length(simd::sub(float4{endT.x, endT.y, endT.z, 0.0F}, float4{midT.x, midT.y, midT.z, 0.0F}));
    const float d =
        Length(simd::sub(float4{goal.x, goal.y, goal.z, 0.0F}, float4{topT.x, topT.y, topT.z, 0.0F}));
    // r is the distance to the goal as a fraction of the limb's length: 1 means exactly a straight
    // limb.
    const float4 r = simd::mul(math::splat4(d), simd::rcp(math::splat4(a + b)));
    const float4 one = math::splat4(1.0F);
    const float4 start = simd::sub(one, stretch);
    // Only lane x decides, and the scale below works per lane, so stretch should hold the same
    // value in x, y and z. The negated test also returns when r is NaN.
    if (!(r.x > start.x))
        return;
    float4 e = simd::mul(simd::sub(r, start), simd::rcp(simd::add(stretch, stretch)));
    e = simd::max(simd::min(e, one), math::splat4(0.0F));
    // With k = 0.1 and r = 1, e is 0.5 and f = 1.025; at r = 1.1, e is 1 and f = 1.1. The square
    // makes the stretch start without a jump, and f exceeds r by k * (1 - e)^2, so up to 1 + k the
    // limb is never shorter than the distance.
    const float4 f = simd::add(one, simd::mul(stretch, simd::mul(e, e)));
    // Scaling the local offsets lengthens the bones without turning them. The globals are not
    // updated here.
    local.m_X[size_t(middle)].t = simd::mul(local.m_X[size_t(middle)].t, f);
    local.m_X[size_t(end)].t = simd::mul(local.m_X[size_t(end)].t, f);
}

float4 QuaternionXAxis(const float4& q)
{
    // First column of the rotation matrix.
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    // Needs a unit quaternion. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives (0, 1, 0).
    return float4{1.0F - (q.y * y2 + q.z * z2), q.x * y2 + q.w * z2, q.x * z2 - q.w * y2, 0.0F};
}

void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
        return;
    // m_PostQ carries the bone's main axis on x, so these are the bone directions under both
    // rotations, which must be given in the same space.
    const float4 a = QuaternionXAxis(simd::normalize(simd::qmul(rotation, axes->m_PostQ)));
    const float4 b = QuaternionXAxis(simd::normalize(simd::qmul(reference, axes->m_PostQ)));
    const float lengths = simd::dot(a, a) * simd::dot(b, b);
    const float product = lengths > 0.0F ? lengths * simd::rsqrt(lengths) : 0.0F;
    const float4 c = simd::cross(a, b);
    // The cross product with |a||b| + a·b as w is the shortest turn from a to b once normalised.
    // From (1, 0, 0) to (0, 1, 0) it is (0, 0, 1, 1) before normalising, a quarter turn about z.
    const float4 w = simd::normalize(float4{c.x, c.y, c.z, product + simd::dot(a, b)});
    // The correction multiplies from the left because a and b are expressed outside the bone's own
    // frame.
    rotation = simd::normalize(simd::qmul(w, rotation));
}
} // namespace tarvel
