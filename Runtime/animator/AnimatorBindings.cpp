/*
 * Connects a controller's clip values and an avatar's skeleton to the transforms and component
 * properties below a root. Paths are compared as CRC-32 hashes, built name by name while walking
 * the hierarchy, and the matches are stored in a binding set or in skeleton bindings. Building a
 * binding set also fills its default values, and the write functions later push evaluated values
 * or poses back through the stored pointers. Bound objects are watched, so a destroyed one is
 * cleared from the records, and the matching Free function must run to take the watches off.
 * Writes through the deferred transform setters are followed by FlushTransformChanges.
 */
#include "Runtime/animator/AnimatorBindings.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

namespace tarvel
{
namespace
{
// Gives null for a count of 0, so callers keep the count beside the pointer. Elements are
// value-initialized, which makes pointers null and bools false, and the binding code relies on
// that for entries it does not fill. The Free functions below return the memory without running
// destructors, so T must not own anything.
template <class T> T* NewArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) < 4 ? 4 : alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (&items[i]) T();
    return items;
}

// Marks where another animator's part of the hierarchy begins. Collect and BindExposedTransforms
// stop at such a child.
bool HoldsAnimator(const Transform& transform)
{
    const Velto::GameObject* go = transform.GetGameObject();
    if (go == nullptr)
        return false;
    for (int c = 0; c < go->GetComponentCount(); ++c)
        if (go->GetComponentClassIDAtIndex(c) == kClassIDAnimator)
            return true;
    return false;
}

// Adds one record for the transform, then recurses into its children, so parents come before their
// descendants and the root's record is first. reg is the CRC register of the path so far, not yet
// inverted, because a child's path has to be continued from it.
void Collect(Transform& transform, uint32_t reg, const AvatarConstant* avatar,
             std::vector<TransformPathRecord>& out)
{
    TransformPathRecord record;
    record.m_PathHash = ~reg;
    record.m_Transform = &transform;
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // The first skeleton node with this path hash gives the index. A transform outside the
    // skeleton still gets a record, since clip bindings may reach it by path.
    if (skeleton != nullptr)
        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
            if (skeleton->m_ID[n] == record.m_PathHash)
            {
                record.m_Index = int32_t(n);
                break;
            }
    out.push_back(record);
    for (int c = 0; c < transform.GetChildCount(); ++c)
    {
        Transform* child = transform.GetChild(c);
        // The child is left out together with its whole subtree. The root passed in is not tested,
        // so the object that holds this animator is kept.
        if (child == nullptr || HoldsAnimator(*child))
            continue;
        Collect(*child, AppendPathHash(reg, child->GetName()), avatar, out);
    }
}

// The first match wins. Two siblings of the same name have the same path hash, so the one earlier
// in the child order is bound and the later one is not reached.
const TransformPathRecord* FindRecord(const std::vector<TransformPathRecord>& records, uint32_t hash)
{
    for (const TransformPathRecord& record : records)
        if (record.m_PathHash == hash)
            return &record;
    return nullptr;
}

// Reads type 1 as position and type 2 as rotation; anything else reads as scale. Callers that
// index by type have to filter types of 4 and above themselves.
math::float4 SceneValue(const Transform& transform, uint32_t type)
{
    if (type == 1)
    {
        const Vector3f& p = transform.GetLocalPosition();
        return math::float4{p.x, p.y, p.z, 0.0F};
    }
    if (type == 2)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        return math::float4{q.x, q.y, q.z, q.w};
    }
    const Vector3f& s = transform.GetLocalScale();
    return math::float4{s.x, s.y, s.z, 0.0F};
}

// Keeps the animated transform bindings and the constant ones up to the last whose value the
// scene does not hold yet.
uint32_t CountTransformBindingsToKeep(const ControllerClipBindings& clipBindings,
                                      const std::vector<const TransformPathRecord*>& mapped)
{
    uint32_t keep = clipBindings.m_AnimatedTransformCount;
    // Position in m_DefaultValues, where the constant bindings' values lie packed one after
    // another. A position, a rotation and a scale in that order start at 0, 3 and 7, and the next
    // binding starts at 10.
    uint32_t cursor = 0;
    for (uint32_t i = clipBindings.m_AnimatedTransformCount; i < clipBindings.m_TransformBindingCount; ++i)
    {
        const uint32_t type = clipBindings.m_TransformBindings[i].attribute;
        const uint32_t width = type == 2 ? 4 : (type == 1 || type == 3) ? 3 : 1;
        // A binding without a transform has no scene value to differ from, so it does not extend
        // the kept range. The second test keeps the read inside the default values.
        if (mapped[i] != nullptr && cursor + width <= clipBindings.m_DefaultValueCount)
        {
            const math::float4 scene = SceneValue(*mapped[i]->m_Transform, type);
            const float values[4] = {scene.x, scene.y, scene.z, scene.w};
            // The negated comparison makes a NaN count as a difference. Quaternions are compared
            // by component, so q and -q differ here although they are the same rotation; that
            // costs one kept binding and nothing else.
            for (uint32_t k = 0; k < width && k < 4; ++k)
                if (!(std::fabs(values[k] - clipBindings.m_DefaultValues[cursor + k]) < 1e-5F))
                {
                    // What is kept is a prefix, so a constant that already matches stays when a
                    // later one differs. With 5 animated bindings and constants at 5 to 8 of which
                    // 6 alone differs, keep becomes 7, and 7 and 8 are dropped.
                    keep = i + 1;
                    break;
                }
        }
        // Advances for unmapped bindings too; otherwise the bindings after them would be compared
        // with the wrong values.
        cursor += width;
    }
    return keep;
}

// Stores into the array of the given type. A negative or out-of-range index, or a type other than
// 1 to 3, is ignored.
void SetVector(ValueArray& values, uint32_t type, int32_t index, const math::float4& v)
{
    if (index < 0)
        return;
    if (type == 1 && uint32_t(index) < values.m_PositionCount)
        values.m_PositionValues[index] = v;
    else if (type == 2 && uint32_t(index) < values.m_QuaternionCount)
        values.m_QuaternionValues[index] = v;
    else if (type == 3 && uint32_t(index) < values.m_ScaleCount)
        values.m_ScaleValues[index] = v;
}

// Object-destruction watch: the structure's records of the object become unbound.
void OnBoundObjectEvent(void* userData, Object* sender, int kind)
{
    if (kind != kEventObjectWillBeDestroyed)
        return;
    AnimatorBindingSet& set = *static_cast<AnimatorBindingSet*>(userData);
    // The record is emptied in place, not removed. A binding's value index follows from its
    // position in the array, so removing one would shift the values of those behind it.
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
        if (set.m_Transforms[i].m_Transform == sender)
            set.m_Transforms[i].m_Transform = nullptr;
    for (BoundValue* list : {set.m_Floats, set.m_References})
    {
        const uint32_t count = list == set.m_Floats ? set.m_FloatCount : set.m_ReferenceCount;
        for (uint32_t i = 0; i < count; ++i)
            if (list[i].target == sender)
                list[i] = BoundValue();
    }
}

// The same watch for skeleton bindings. WriteSkeletonLocalPose and WriteExposedTransforms pass
// over the entries this sets to null.
void OnSkeletonObjectEvent(void* userData, Object* sender, int kind)
{
    if (kind != kEventObjectWillBeDestroyed)
        return;
    SkeletonTransformBindings& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    for (uint32_t n = 0; n < bindings.m_NodeCount; ++n)
        if (bindings.m_NodeTransforms[n] == sender)
            bindings.m_NodeTransforms[n] = nullptr;
    for (uint32_t e = 0; e < bindings.m_ExposedCount; ++e)
        if (bindings.m_Exposed[e].m_Transform == sender)
            bindings.m_Exposed[e].m_Transform = nullptr;
}

// One object can appear in several records, for example with its position, rotation and scale. The
// test registers the callback once for each object and owner, so a single Unwatch takes it off
// again.
void Watch(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr && !object->HasEventCallback(callback, userData))
        object->AddEventCallback(callback, userData);
}

// Accepts null and repeated calls: the first record of an object removes the callback, and further
// records of the same object find nothing to remove.
void Unwatch(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr && object->HasEventCallback(callback, userData))
        object->RemoveEventCallback(callback, userData);
}

// Positions and scales are tested without w, which carries no value for them; rotations need all
// four components.
bool Finite(const math::float4& v, bool withW)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && (!withW || std::isfinite(v.w));
}

// The comparison is written so that a NaN length also takes the early return, which gives a
// default quaternion instead of dividing by zero or NaN.
Quaternionf Normalized(const math::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0F))
        return Quaternionf();
    Quaternionf r;
    r.x = q.x / length;
    r.y = q.y / length;
    r.z = q.z / length;
    r.w = q.w / length;
    return r;
}
} // namespace

// Continues a CRC-32 register over one more path element. A '/' goes in first unless the parent is
// still the start value, so appending "Hips" and then "Spine" covers the bytes of "Hips/Spine".
// The result is the raw register: invert it to compare with a stored hash, pass it on as it is to
// go one level deeper. A null name adds no characters.
uint32_t AppendPathHash(uint32_t parentRegister, const char* name)
{
    const uint32_t* table = GetCrc32Table();
    uint32_t reg = parentRegister;
    if (reg != kPathHashStart)
        reg = table[(reg ^ uint8_t('/')) & 0xFFu] ^ (reg >> 8);
    for (const char* c = name; c != nullptr && *c != 0; ++c)
        reg = table[(reg ^ uint8_t(*c)) & 0xFFu] ^ (reg >> 8);
    return reg;
}

namespace
{
// Skeleton nodes below `node` reached from `transform`, each through a child whose path (register
// `reg` relative to the candidate) is the node's id. A node's search starts at the child after
// the siblings matched so far.
uint32_t CountMatchedSkeletonNodes(const Skeleton& skeleton, uint32_t node, Transform& transform,
                                   uint32_t reg)
{
    uint32_t count = 0;
    int matchedSiblings = 0;
    const int children = transform.GetChildCount();
    if (children == 0)
        return 0;
    // Children are looked for behind their parent only, so the skeleton must store parents before
    // children. This also makes the recursion end, because node grows with each level.
    for (uint32_t n = node + 1; n < skeleton.m_Count; ++n)
    {
        if (skeleton.m_Node[n].m_ParentId != int32_t(node))
            continue;
        for (int k = 0; k < children; ++k)
        {
            // The search wraps around, so all children are tried whatever their order. With 3
            // children and 1 match so far the order is 1, 2, 0; when scene and skeleton agree in
            // order, the first try usually hits.
            Transform* child = transform.GetChild((matchedSiblings + k) % children);
            if (child == nullptr)
                continue;
            const uint32_t childReg = AppendPathHash(reg, child->GetName());
            if (~childReg == skeleton.m_ID[n])
            {
                count += 1 + CountMatchedSkeletonNodes(skeleton, n, *child, childReg);
                ++matchedSiblings;
                break;
            }
        }
    }
    return count;
}

// Score of a candidate when the hierarchy is optimized. Direct children alone are looked at, and
// their names are hashed as if they were whole paths, so several children of the same name each
// add to the score.
uint32_t CountChildrenWithNameIds(Transform& transform, const uint32_t* nameIDs, uint32_t nameIDCount)
{
    uint32_t count = 0;
    for (int c = 0; c < transform.GetChildCount(); ++c)
        if (Transform* child = transform.GetChild(c))
        {
            const uint32_t hash = ~AppendPathHash(kPathHashStart, child->GetName());
            for (uint32_t i = 0; i < nameIDCount; ++i)
                count += nameIDs[i] == hash ? 1 : 0;
        }
    return count;
}

// Lists the transform and everything below it, including parts under other animators, which
// Collect would leave out.
void CollectTransformsDepthFirst(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int c = 0; c < transform.GetChildCount(); ++c)
        if (Transform* child = transform.GetChild(c))
            CollectTransformsDepthFirst(*child, out);
}
} // namespace

// Scores every transform from the animator's down and returns the best one. With a hierarchy the
// score is the number of skeleton nodes matched below the candidate; without one it is the number
// of children named in nameIDs. On a tie the earlier candidate stays, and null comes back when
// nothing scores above 0.
Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& animatorTransform, bool hasTransformHierarchy)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectTransformsDepthFirst(animatorTransform, candidates);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    // Depth-first order puts a candidate's descendants behind it in the list, so the number left
    // bounds what it can still match. With 10 transforms and a best score of 6, the loop ends at i
    // = 4.
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // No later candidate can beat a score this high.
        if (best != nullptr && bestScore >= candidates.size() - i)
            break;
        Transform& candidate = *candidates[i];
        const uint32_t score = hasTransformHierarchy
                                   ? CountMatchedSkeletonNodes(skeleton, 0, candidate, kPathHashStart)
                                   : CountChildrenWithNameIds(candidate, nameIDs, nameIDCount);
        if (score > bestScore)
        {
            best = &candidate;
            bestScore = score;
        }
    }
    return best;
}

// Replaces the contents of out. Pass a null avatar when no skeleton indices are needed.
void CollectTransformPaths(Transform& root, const AvatarConstant* avatar,
                           std::vector<TransformPathRecord>& out)
{
    out.clear();
    Collect(root, kPathHashStart, avatar, out);
}

// Binds the transforms of the human bones and of what lies above the first of them; the other
// nodes keep a null transform, so WriteSkeletonLocalPose leaves them alone.
SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const AvatarConstant& avatar,
                                                  memory::Allocator& allocator)
{
    std::vector<TransformPathRecord> records;
    CollectTransformPaths(root, &avatar, records);
    SkeletonTransformBindings* bindings = NewArray<SkeletonTransformBindings>(1, allocator);
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // An avatar without a skeleton gives an empty record, not null, and it still has to be freed.
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return bindings;
    bindings->m_NodeCount = skeleton->m_Count;
    bindings->m_NodeTransforms = NewArray<Transform*>(skeleton->m_Count, allocator);
    std::vector<uint8_t> marked(skeleton->m_Count, 0);
    const int32_t* human = avatar.m_HumanSkeletonIndexArray.Get();
    for (uint32_t h = 0; human != nullptr && h < avatar.m_HumanSkeletonIndexCount; ++h)
    {
        int32_t node = human[h];
        if (node < 0 || uint32_t(node) >= skeleton->m_Count)
            continue;
        marked[size_t(node)] = 1;
        // The first human bone's ancestors up to the skeleton root place the whole body.
        while (h == 0 && node >= 0 && uint32_t(node) < skeleton->m_Count)
        {
            marked[size_t(node)] = 1;
            const int32_t parent = skeleton->m_Node[node].m_ParentId;
            // A parent must have a lower index than its child. The walk stops at a root's negative
            // parent, and also at a parent index that does not decrease, which would otherwise
            // loop forever.
            node = parent < node ? parent : -1;
        }
    }
    for (const TransformPathRecord& record : records)
    {
        // When several transforms share a node's path, the first in depth-first order is bound and
        // the others are ignored.
        if (record.m_Index < 0 || !marked[size_t(record.m_Index)] ||
            bindings->m_NodeTransforms[record.m_Index] != nullptr)
            continue;
        bindings->m_NodeTransforms[record.m_Index] = record.m_Transform;
        bindings->m_ChangeBits = 3;
        Watch(record.m_Transform, &OnSkeletonObjectEvent, bindings);
    }
    return bindings;
}

namespace
{
// Looks up the hash of a bare name, not of a path. Callers use the result as a skeleton node
// index, so the name table must run parallel to the skeleton's nodes. Gives -1 for an unknown
// name.
int32_t NameIndex(const AvatarConstant& avatar, uint32_t hash)
{
    for (uint32_t i = 0; i < avatar.m_SkeletonNameIDCount; ++i)
        if (avatar.m_SkeletonNameIDArray[i] == hash)
            return int32_t(i);
    return -1;
}
} // namespace

// Chooses, for each direct child of the root, the skeleton node whose global pose places it. The
// name decides first, and a skinned mesh's root bone can replace that choice. Children left
// without a node are dropped, and so are children with an animator of their own.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                                 memory::Allocator& allocator)
{
    SkeletonTransformBindings* bindings = NewArray<SkeletonTransformBindings>(1, allocator);
    std::vector<ExposedTransform> kept;
    for (int c = 0; c < root.GetChildCount(); ++c)
    {
        Transform* child = root.GetChild(c);
        if (child == nullptr || HoldsAnimator(*child))
            continue;
        ExposedTransform record;
        record.m_Transform = child;
        record.m_NameIndex = NameIndex(avatar, ~AppendPathHash(kPathHashStart, child->GetName()));
        record.m_PoseIndex = record.m_NameIndex;
        // A skinned mesh on the child is placed by its root bone, whatever the child's name.
        if (Velto::GameObject* go = child->GetGameObject())
            for (int k = 0; k < go->GetComponentCount(); ++k)
                if (go->GetComponentClassIDAtIndex(k) == kClassIDSkinnedMeshRenderer)
                {
                    // The first skinned mesh renderer alone is considered. Without a mesh, a root
                    // bone hash or a matching node, the index found by name stays.
                    const auto* skin = static_cast<const SkinnedMeshRenderer*>(go->GetComponentAtIndex(k));
                    const Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
                    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
                    if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0 && skeleton != nullptr)
                        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
                            if (skeleton->m_ID[n] == mesh->GetRootBoneNameHash())
                            {
                                record.m_PoseIndex = int32_t(n);
                                break;
                            }
                    break;
                }
        if (record.m_PoseIndex >= 0)
            kept.push_back(record);
    }
    // The records were gathered in a temporary vector because the block is allocated at its final
    // size.
    bindings->m_ExposedCount = uint32_t(kept.size());
    bindings->m_Exposed = NewArray<ExposedTransform>(bindings->m_ExposedCount, allocator);
    for (uint32_t e = 0; e < bindings->m_ExposedCount; ++e)
    {
        bindings->m_Exposed[e] = kept[e];
        Watch(kept[e].m_Transform, &OnSkeletonObjectEvent, bindings);
    }
    return bindings;
}

// Takes a pose in global space, unlike WriteSkeletonLocalPose. Position and rotation are written
// together, so a non-finite value in either one leaves the transform as it was. Scale is not
// written.
void WriteExposedTransforms(const SkeletonTransformBindings& bindings, const SkeletonPose& globalPose)
{
    for (uint32_t e = 0; e < bindings.m_ExposedCount; ++e)
    {
        const ExposedTransform& record = bindings.m_Exposed[e];
        if (record.m_Transform == nullptr || record.m_PoseIndex < 0 ||
            uint32_t(record.m_PoseIndex) >= globalPose.m_Count)
            continue;
        const math::xform& x = globalPose.m_X[record.m_PoseIndex];
        if (Finite(x.t, false) && Finite(x.q, true))
            record.m_Transform->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), Normalized(x.q));
    }
}

// The watches come off first: the callback holds this record as its user data and would otherwise
// reach freed memory. Use the allocator the bindings were made with.
void FreeSkeletonTransformBindings(SkeletonTransformBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (uint32_t n = 0; n < bindings->m_NodeCount; ++n)
        Unwatch(bindings->m_NodeTransforms[n], &OnSkeletonObjectEvent, bindings);
    for (uint32_t e = 0; e < bindings->m_ExposedCount; ++e)
        Unwatch(bindings->m_Exposed[e].m_Transform, &OnSkeletonObjectEvent, bindings);
    allocator.Deallocate(bindings->m_Exposed);
    allocator.Deallocate(bindings->m_NodeTransforms);
    allocator.Deallocate(bindings);
}

// Takes a pose in local space and starts at node 1, so the skeleton's root node is left to others.
// Position and rotation are checked separately, so one can be written when the other is not
// finite. The setters are deferred; FlushTransformChanges belongs after this.
void WriteSkeletonLocalPose(const SkeletonTransformBindings& bindings, const SkeletonPose& pose)
{
    for (uint32_t n = 1; n < bindings.m_NodeCount && n < pose.m_Count; ++n)
    {
        Transform* transform = bindings.m_NodeTransforms[n];
        if (transform == nullptr)
            continue;
        // A degenerate pose (NaN) leaves the transform as it was.
        const math::xform& x = pose.m_X[n];
        if (Finite(x.t, false))
            transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
        if (Finite(x.q, true))
            transform->SetLocalRotationDeferred(Normalized(x.q));
    }
}

namespace
{
// What the bindings' paths reach: with a hierarchy the transforms below the root by path; without
// one (optimized) the root and its children, each with the skeleton node its name selects.
class BindingTargets
{
public:
    BindingTargets(Transform& root, const AvatarConstant& avatar, bool optimized)
        : m_Skeleton(avatar.m_AvatarSkeleton.Get()), m_Optimized(optimized)
    {
        if (!optimized)
        {
            CollectTransformPaths(root, &avatar, m_Records);
            return;
        }
        // The root goes in first, because RecordOf returns entry 0 for path 0.
        TransformPathRecord own;
        own.m_Transform = &root;
        m_Records.push_back(own);
        for (int c = 0; c < root.GetChildCount(); ++c)
            if (Transform* child = root.GetChild(c))
            {
                TransformPathRecord record;
                record.m_PathHash = ~AppendPathHash(kPathHashStart, child->GetName());
                record.m_Transform = child;
                record.m_Index = NameIndex(avatar, record.m_PathHash);
                m_Records.push_back(record);
            }
    }

    // Without a hierarchy a binding reaches the node its path names.
    int32_t NodeOf(uint32_t path) const
    {
        if (m_Skeleton == nullptr)
            return -1;
        for (uint32_t n = 0; n < m_Skeleton->m_Count; ++n)
            if (m_Skeleton->m_ID[n] == path)
                return int32_t(n);
        return -1;
    }

    // With a hierarchy the path selects the record directly. Without one it goes through the
    // skeleton: the full path gives a node, and the record whose name selected the same node is
    // the answer. A binding to "Hips/Spine/Head" can so reach a direct child of the root called
    // "Head".
    const TransformPathRecord* RecordOf(uint32_t path) const
    {
        if (!m_Optimized)
            return FindRecord(m_Records, path);
        if (path == 0)
            return &m_Records[0];
        const int32_t node = NodeOf(path);
        for (const TransformPathRecord& record : m_Records)
            if (node >= 0 && record.m_Index == node)
                return &record;
        return nullptr;
    }

    // The transform each transform binding reaches (none without a hierarchy).
    std::vector<const TransformPathRecord*>
    MapTransformBindings(const ControllerClipBindings& clipBindings) const
    {
        // The pointers refer into m_Records, so they are valid while this object lives and its
        // records are not changed.
        std::vector<const TransformPathRecord*> mapped(clipBindings.m_TransformBindingCount, nullptr);
        for (uint32_t i = 0; i < clipBindings.m_TransformBindingCount && !m_Optimized; ++i)
            mapped[i] = FindRecord(m_Records, clipBindings.m_TransformBindings[i].path);
        return mapped;
    }

private:
    std::vector<TransformPathRecord> m_Records;
    const Skeleton* m_Skeleton;
    bool m_Optimized;
};

// The set's bound transforms: each binding's transform and its index among those of its type; the
// change bits, and where the root's own position, rotation and scale are.
void BindTransforms(AnimatorBindingSet& set, const ControllerClipBindings& clipBindings,
                    const std::vector<const TransformPathRecord*>& mapped, const Transform& root)
{
    uint32_t running[4] = {};
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
    {
        BoundTransform& bound = set.m_Transforms[i];
        bound.m_Type = clipBindings.m_TransformBindings[i].attribute;
        // A binding's value index is the number of earlier bindings of its type: types 1, 2, 1, 3
        // give 0, 0, 1, 0. It is counted before the null test because an unbound transform still
        // takes up its value. WriteTransformValues repeats this count and must stay in step with
        // it.
        const uint32_t index = bound.m_Type < 4 ? running[bound.m_Type]++ : 0;
        if (mapped[i] == nullptr)
            continue;
        bound.m_Transform = mapped[i]->m_Transform;
        // The bits are gathered at binding time, not at each write; FlushTransformChanges tests
        // whether there are any.
        set.m_TransformChangeBits |= bound.m_Type == 3 ? 11u : 3u;
        set.m_HasRectTransform =
            set.m_HasRectTransform || bound.m_Transform->IsDerivedFrom(kClassIDRectTransform);
        if (bound.m_Transform == &root)
            (bound.m_Type == 1   ? set.m_OwnPosition
             : bound.m_Type == 2 ? set.m_OwnRotation
                                 : set.m_OwnScale) = int32_t(index);
    }
}

// Properties of the game object at each binding's path, float or reference, watched for the set.
BoundValue* BindGenericValues(const BindingTargets& targets, uint32_t count, const GenericBindingKey* keys,
                              bool reference, AnimatorBindingSet* set, memory::Allocator& allocator)
{
    // Entry i belongs to value i, so a path that reaches nothing leaves a default entry in its
    // place instead of being left out.
    BoundValue* out = NewArray<BoundValue>(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformPathRecord* record = targets.RecordOf(keys[i].path);
        if (record == nullptr)
            continue;
        ClipGenericBinding binding;
        binding.path = keys[i].path;
        binding.attribute = keys[i].attribute;
        binding.script = PPtr<Object>::FromInstanceID(keys[i].script);
        binding.classID = keys[i].classID;
        binding.customType = keys[i].customType;
        binding.isPPtrCurve = keys[i].isPPtrCurve;
        if (reference)
            BindGenericPPtrValue(binding, *record->m_Transform, out[i]);
        else
            BindGenericFloatValue(binding, *record->m_Transform, out[i]);
        if (out[i].target != nullptr)
            Watch(out[i].target, &OnBoundObjectEvent, set);
    }
    return out;
}

// The layers whose skeleton mask weighs the avatar's root motion bone.
bool* NewLayerRootMotion(const AvatarConstant& avatar, const ControllerConstant& controller,
                         memory::Allocator& allocator)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // Stays 0 when the avatar has no root motion bone or no skeleton, and is then compared with
    // the mask entries like any other hash.
    uint32_t rootBone = 0;
    if (skeleton != nullptr && avatar.m_RootMotionBoneIndex >= 0 &&
        uint32_t(avatar.m_RootMotionBoneIndex) < skeleton->m_Count)
        rootBone = skeleton->m_ID[avatar.m_RootMotionBoneIndex];
    bool* layers = NewArray<bool>(controller.m_LayerCount, allocator);
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        // A layer without a mask, or whose mask gives the bone no positive weight, keeps the false
        // that NewArray put there.
        const SkeletonMask* mask = controller.m_LayerArray[l]->m_SkeletonMask.Get();
        for (uint32_t e = 0; mask != nullptr && e < mask->m_Count; ++e)
            if (mask->m_Data[e].m_PathHash == rootBone && mask->m_Data[e].m_Weight > 0.0F)
            {
                layers[l] = true;
                break;
            }
    }
    return layers;
}

// Defaults: the unbound values keep the neutral ones, the bound ones read the scene (without a
// hierarchy, the avatar's pose); the first `keep` transform bindings also give each skeleton node
// the index of its value.
void FillBindingDefaults(const AnimatorBindingSet& set, AnimatorBindingValues& values,
                         const ControllerClipBindings& clipBindings, const BindingTargets& targets,
                         const std::vector<const TransformPathRecord*>& mapped, uint32_t keep,
                         const AvatarConstant& avatar, const ControllerConstant& controller, bool optimized)
{
    const AnimationSet* animationSet = clipBindings.m_AnimationSet;
    ValueArray& defaults = *values.m_Defaults;
    // The neutral values go in first and the bound ones overwrite them below, so the order
    // matters.
    for (uint32_t i = 0; i < defaults.m_QuaternionCount; ++i)
        defaults.m_QuaternionValues[i] = math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    for (uint32_t i = 0; i < defaults.m_ScaleCount; ++i)
        defaults.m_ScaleValues[i] = math::float4{1.0F, 1.0F, 1.0F, 0.0F};
    // The same count per type as in BindTransforms, so both give a binding the same value index.
    uint32_t typeIndex[4] = {};
    for (uint32_t i = 0; i < keep; ++i)
    {
        const uint32_t type = clipBindings.m_TransformBindings[i].attribute;
        if (type >= 4)
            continue;
        const int32_t index = int32_t(typeIndex[type]++);
        const int32_t nodeIndex = optimized ? targets.NodeOf(clipBindings.m_TransformBindings[i].path)
                                  : mapped[i] != nullptr ? mapped[i]->m_Index
                                                         : -1;
        if (nodeIndex >= 0 && values.m_NodeIndices != nullptr)
        {
            BoneBinding& node = values.m_NodeIndices[nodeIndex];
            (type == 1 ? node.m_Position : type == 2 ? node.m_Rotation : node.m_Scale) = index;
        }
        const math::xform* pose = optimized && nodeIndex >= 0 && !avatar.m_AvatarSkeletonPose.IsNull() &&
                                          uint32_t(nodeIndex) < avatar.m_AvatarSkeletonPose->m_Count
                                      ? &avatar.m_AvatarSkeletonPose->m_X[nodeIndex]
                                      : nullptr;
        // Without a hierarchy set.m_Transforms is null, so the scene must not be read in that
        // mode. A node the avatar's pose does not cover keeps its neutral value.
        if (pose != nullptr)
            SetVector(defaults, type, index,
                      type == 1   ? pose->t
                      : type == 2 ? pose->q
                                  : math::float4{pose->s.x, pose->s.y, pose->s.z, 0.0F});
        else if (!optimized && set.m_Transforms[i].m_Transform != nullptr)
            SetVector(defaults, type, index, SceneValue(*set.m_Transforms[i].m_Transform, type));
    }
    for (uint32_t i = 0; i < set.m_FloatCount && i < defaults.m_FloatCount; ++i)
        if (set.m_Floats[i].kind != BoundValue::kUnbound)
            defaults.m_FloatValues[i] = GetBoundFloatValue(set.m_Floats[i]);
    for (uint32_t i = 0; i < set.m_ReferenceCount && i < defaults.m_IntCount; ++i)
        if (set.m_References[i].kind != BoundValue::kUnbound)
            defaults.m_IntValues[i] = GetBoundPPtrValue(set.m_References[i]);
    // Parameters a curve animates start at their controller defaults.
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    const ValueArray* parameterDefaults = controller.m_DefaultValues.Get();
    // The map gives the float value a parameter's curve writes to, negative for none. If parameter
    // 2 maps to value 7 and its m_Index is 1, default 7 becomes the controller's float default 1.
    // This comes after the bound floats, so the parameter's default wins where both apply.
    if (parameters != nullptr && parameterDefaults != nullptr && animationSet->m_ParameterCurveMap != nullptr)
        for (uint32_t p = 0; p < parameters->m_Count && p < animationSet->m_ParameterCount; ++p)
        {
            const int32_t value = animationSet->m_ParameterCurveMap[p];
            const ValueConstant& parameter = parameters->m_ValueArray[p];
            if (value >= 0 && uint32_t(value) < defaults.m_FloatCount && parameter.m_Type == kFloatType &&
                parameter.m_Index < parameterDefaults->m_FloatCount)
                defaults.m_FloatValues[value] = parameterDefaults->m_FloatValues[parameter.m_Index];
        }
}

// Builds both halves of a set: the scene bindings and the value block the evaluation works on. The
// bindings must be in place before FillBindingDefaults, which reads the current scene values
// through them. Returns null when the clips have no animation set or no dynamic values.
AnimatorBindingSet* BindValues(const ControllerClipBindings& clipBindings, Transform& root,
                               const AvatarConstant& avatar, const ControllerConstant& controller,
                               bool allowConstantSampling, bool optimized, memory::Allocator& allocator)
{
    const AnimationSet* animationSet = clipBindings.m_AnimationSet;
    if (animationSet == nullptr || animationSet->m_DynamicValues == nullptr)
        return nullptr;
    const BindingTargets targets(root, avatar, optimized);
    const uint32_t transformCount = clipBindings.m_TransformBindingCount;
    const std::vector<const TransformPathRecord*> mapped = targets.MapTransformBindings(clipBindings);
    // Without a hierarchy every value is kept: the pose, not the scene, holds the defaults.
    const uint32_t keep = allowConstantSampling && !optimized
                              ? CountTransformBindingsToKeep(clipBindings, mapped)
                              : transformCount;

    AnimatorBindingSet* set = NewArray<AnimatorBindingSet>(1, allocator);
    // An optimized set binds no transforms; its transform values are tied to skeleton nodes
    // through m_NodeIndices.
    set->m_TransformCount = optimized ? 0 : keep;
    set->m_Transforms = NewArray<BoundTransform>(set->m_TransformCount, allocator);
    BindTransforms(*set, clipBindings, mapped, root);
    set->m_FloatCount = clipBindings.m_FloatBindingCount;
    set->m_Floats =
        BindGenericValues(targets, set->m_FloatCount, clipBindings.m_FloatBindings, false, set, allocator);
    set->m_ReferenceCount = clipBindings.m_ReferenceBindingCount;
    set->m_References = BindGenericValues(targets, set->m_ReferenceCount, clipBindings.m_ReferenceBindings,
                                          true, set, allocator);
    for (uint32_t i = 0; i < set->m_TransformCount; ++i)
        Watch(set->m_Transforms[i].m_Transform, &OnBoundObjectEvent, set);

    // The value block: the set's values without the dropped constant transforms.
    AnimatorBindingValues* values = NewArray<AnimatorBindingValues>(1, allocator);
    set->m_Values = values;
    const ValueArrayConstant& dynamic = *animationSet->m_DynamicValues;
    // Each dropped constant binding takes one value with it: of 100 values with 40 transform
    // bindings and 34 kept, 94 remain.
    const uint32_t kept = dynamic.m_Count - (transformCount - keep);
    values->m_Constant = CloneValueConstant(dynamic, kept, allocator);
    values->m_Values = NewValueArray(*values->m_Constant, allocator);
    values->m_Defaults = NewValueArray(*values->m_Constant, allocator);
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (skeleton != nullptr && skeleton->m_Count != 0)
    {
        values->m_NodeCount = skeleton->m_Count;
        values->m_NodeIndices = NewArray<BoneBinding>(skeleton->m_Count, allocator);
    }
    values->m_LayerRootMotion = NewLayerRootMotion(avatar, controller, allocator);

    FillBindingDefaults(*set, *values, clipBindings, targets, mapped, keep, avatar, controller, optimized);
    // The working values start out equal to the defaults, which is possible because both arrays
    // were made from the same constant.
    AssignValueArray(*values->m_Defaults, *values->m_Values);
    // True when no constant transform binding is left in the set. With 5 animated and 4 constant
    // bindings that takes a keep of 5.
    set->m_ConstantBindingsSatisfied = allowConstantSampling && keep == clipBindings.m_AnimatedTransformCount;

    // The evaluation record borrows its pointers. The controller, the avatar and the animation set
    // must outlive the binding set, and FreeAnimatorBindingSet does not release them.
    ControllerBindingValues& evaluation = values->m_Evaluation;
    evaluation.m_Controller = &controller;
    evaluation.m_Avatar = &avatar;
    evaluation.m_Set = animationSet;
    evaluation.m_AnimatedValues = values->m_Constant;
    evaluation.m_DefaultValues = values->m_Defaults;
    evaluation.m_LayerRootMotion = values->m_LayerRootMotion;
    evaluation.m_NodeBindings = values->m_NodeIndices;
    evaluation.m_NodeBindingCount = values->m_NodeCount;
    return set;
}
} // namespace

// For an animator whose skeleton exists as transforms: paths are matched over the hierarchy and
// defaults come from the scene.
AnimatorBindingSet* BindAnimatorValues(const ControllerClipBindings& clipBindings, Transform& root,
                                       const AvatarConstant& avatar, const ControllerConstant& controller,
                                       bool allowConstantSampling, memory::Allocator& allocator)
{
    return BindValues(clipBindings, root, avatar, controller, allowConstantSampling, false, allocator);
}

// For an optimized hierarchy: transform defaults come from the avatar's pose, and generic
// properties are reached on the root or its direct children. All transform values are kept,
// whatever allowConstantSampling says.
AnimatorBindingSet* BindAnimatorValuesOptimized(const ControllerClipBindings& clipBindings, Transform& root,
                                                const AvatarConstant& avatar,
                                                const ControllerConstant& controller,
                                                bool allowConstantSampling, memory::Allocator& allocator)
{
    return BindValues(clipBindings, root, avatar, controller, allowConstantSampling, true, allocator);
}

// Accepts the null that binding can return. The watches are removed while the arrays are still
// there, since the callback works on this set; the allocator must be the one used for binding.
void FreeAnimatorBindingSet(AnimatorBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_TransformCount; ++i)
        Unwatch(set->m_Transforms[i].m_Transform, &OnBoundObjectEvent, set);
    for (uint32_t i = 0; i < set->m_FloatCount; ++i)
        Unwatch(set->m_Floats[i].target, &OnBoundObjectEvent, set);
    for (uint32_t i = 0; i < set->m_ReferenceCount; ++i)
        Unwatch(set->m_References[i].target, &OnBoundObjectEvent, set);
    if (AnimatorBindingValues* values = set->m_Values)
    {
        FreeValueArray(values->m_Values, allocator);
        FreeValueArray(values->m_Defaults, allocator);
        FreeValueConstant(values->m_Constant, allocator);
        allocator.Deallocate(values->m_NodeIndices);
        allocator.Deallocate(values->m_LayerRootMotion);
        allocator.Deallocate(values);
    }
    allocator.Deallocate(set->m_Transforms);
    allocator.Deallocate(set->m_Floats);
    allocator.Deallocate(set->m_References);
    allocator.Deallocate(set);
}

// Writes the evaluated local values to the bound transforms, leaving out skip when given. A
// non-finite value leaves that property of the transform as it was. The setters are deferred, so
// FlushTransformChanges belongs after this.
void WriteTransformValues(const AnimatorBindingSet& set, const ValueArray& values, const Transform* skip)
{
    uint32_t running[4] = {};
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
    {
        const BoundTransform& bound = set.m_Transforms[i];
        if (bound.m_Type >= 4)
            continue;
        // Counted before any entry is skipped, so a destroyed or skipped transform does not shift
        // the values of the later ones.
        const uint32_t index = running[bound.m_Type]++;
        Transform* transform = bound.m_Transform;
        if (transform == nullptr || transform == skip)
            continue;
        if (bound.m_Type == 1 && index < values.m_PositionCount &&
            Finite(values.m_PositionValues[index], false))
        {
            const math::float4& p = values.m_PositionValues[index];
            transform->SetLocalPositionDeferred(Vector3f(p.x, p.y, p.z));
        }
        else if (bound.m_Type == 2 && index < values.m_QuaternionCount &&
                 Finite(values.m_QuaternionValues[index], true))
            transform->SetLocalRotationDeferred(Normalized(values.m_QuaternionValues[index]));
        else if (bound.m_Type == 3 && index < values.m_ScaleCount &&
                 Finite(values.m_ScaleValues[index], false))
        {
            const math::float4& s = values.m_ScaleValues[index];
            transform->SetLocalScaleDeferred(Vector3f(s.x, s.y, s.z));
        }
    }
}

namespace
{
// Each bound value goes through write; a target is told once per run of values it owns.
template <class Value, class Write>
void WriteBound(const BoundValue* bound, uint32_t boundCount, const Value* values, uint32_t valueCount,
                Write write)
{
    Object* changed = nullptr;
    for (uint32_t i = 0; i < boundCount && i < valueCount; ++i)
    {
        // A write that returns false does not count as a change and does not end the run.
        // Successful writes to targets A, A, B, A notify A, B and A; bindings grouped by target
        // therefore cause the fewest notifications.
        if (bound[i].kind == BoundValue::kUnbound || !write(bound[i], values[i]))
            continue;
        if (changed != nullptr && changed != bound[i].target)
            NotifyBoundObject(changed);
        changed = bound[i].target;
    }
    if (changed != nullptr)
        NotifyBoundObject(changed);
}
} // namespace

void WriteBoundFloats(const AnimatorBindingSet& set, const ValueArray& values)
{
    WriteBound(set.m_Floats, set.m_FloatCount, values.m_FloatValues.Get(), values.m_FloatCount,
               [](const BoundValue& bound, float value) { return SetBoundFloatValue(bound, value); });
}

// References travel as integers, so they use the int array that FillBindingDefaults filled through
// GetBoundPPtrValue.
void WriteBoundReferences(const AnimatorBindingSet& set, const ValueArray& values)
{
    WriteBound(set.m_References, set.m_ReferenceCount, values.m_IntValues.Get(), values.m_IntCount,
               [](const BoundValue& bound, int32_t value) { return SetBoundPPtrValue(bound, value); });
}

// Called after the deferred writes, once for both kinds of bindings, and either pointer may be
// null. Nothing is flushed when no transform was bound. BindExposedTransforms sets no change bits,
// as exposed transforms are not written through the deferred setters.
void FlushTransformChanges(Transform& animatorTransform, const AnimatorBindingSet* set,
                           const SkeletonTransformBindings* skeleton)
{
    if ((set != nullptr && set->m_TransformChangeBits != 0) ||
        (skeleton != nullptr && skeleton->m_ChangeBits != 0))
        animatorTransform.FlushPendingChanges();
}
} // namespace tarvel
