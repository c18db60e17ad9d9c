/*
 * Turns a transform tree and a human description into one AvatarConstant and installs it in an
 * Avatar. CollectHierarchy flattens the tree into nodes with every parent ahead of its children,
 * an order that path building, parent linking and pose computation rely on. Build checks the
 * description, selects the nodes to keep as entries, lays out the skeleton and its poses in a
 * temporary allocator, then adds either the human part or the root motion chain. An entry's
 * position in the list is also its node index in the avatar skeleton. Failures come back as text,
 * an empty string means success, and the avatar is touched only by the last step.
 */
#include "Runtime/animator/assets/AvatarBuilder.h"

#include <cstdio>
#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/human/HumanSetup.h"
#include "Runtime/animator/human/MuscleSpace.h"
#include "Runtime/objects/Transform.h"

namespace tarvel
{
using math::float4;
using math::xform;

namespace
{
// Limits in the description are in degrees while axes store radians, so 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292F;

// One kept transform. Its position in the entry vector is its avatar skeleton node index, which
// differs from `node` as soon as a filter has dropped an earlier transform.
struct Entry
{
    std::string name;
    std::string path;
    int node; // index in the hierarchy
};

// Each format may use up to three %s and nothing else. Arguments beyond those the format names are
// ignored.
std::string Format(const char* format, const std::string& a, const std::string& b = std::string(),
                   const std::string& c = std::string())
{
    // A message longer than 1023 characters is cut, not written past the buffer, so long paths or
    // names may lose their end.
    char text[1024];
    std::snprintf(text, sizeof(text), format, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// Human bone names in bone index order, fingers composed.
const std::string& HumanBoneName(int bone)
{
    // Built once, on the first call. The order body, left fingers, right fingers must match the
    // bone numbering, because BuildHuman subtracts kFirstLeftFingerBone or kFirstRightFingerBone
    // to get a finger index. The index passed in is not range checked.
    static const std::vector<std::string> s_Names = []
    {
        std::vector<std::string> names;
        for (int b = 0; b < human::kBodyBoneCount; ++b)
            names.push_back(human::BodyBoneName(b));
        for (int f = 0; f < human::kFingerBoneCount; ++f)
            names.push_back(human::LeftHandBoneName(f));
        for (int f = 0; f < human::kFingerBoneCount; ++f)
            names.push_back(human::RightHandBoneName(f));
        return names;
    }();
    return s_Names[size_t(bone)];
}

// The first entry with an exactly equal name wins. The result points into the description and is
// valid only while that vector stays unchanged; null means the bone is not listed.
const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& name)
{
    for (const HumanBone& bone : description.m_HumanBones)
        if (bone.m_HumanBoneName == name)
            return &bone;
    return nullptr;
}

// The first match in hierarchy order wins when several transforms share a name. `from` lets a
// caller keep the root entry out of the search.
int FindEntry(const std::vector<Entry>& entries, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].name == name)
            return int(i);
    return -1;
}

// A null filter keeps every node. Otherwise nodes are kept by bare name, not by path, so all
// transforms sharing a listed name are kept. Paths are computed for dropped nodes too, since their
// children build on them.
std::vector<Entry> CollectEntries(const Hierarchy& hierarchy, const std::vector<std::string>* filter)
{
    std::vector<std::string> paths(hierarchy.m_Nodes.size());
    std::vector<Entry> entries;
    for (size_t i = 0; i < hierarchy.m_Nodes.size(); ++i)
    {
        const HierarchyNode& node = hierarchy.m_Nodes[i];
        // Reads a path filled in by an earlier turn of this loop, hence the need for parents
        // first. The conditional yields a temporary copy, which the reference keeps alive for this
        // iteration.
        const std::string& parentPath = node.m_Parent < 0 ? std::string() : paths[size_t(node.m_Parent)];
        // The top node's path is the root path, not its own name. With an empty root path, Hips
        // below it gets "Hips" and its child "Hips/Spine"; with the root path "Rig/Body" they get
        // "Rig/Body/Hips" and "Rig/Body/Hips/Spine".
        if (node.m_Parent < 0)
            paths[i] = hierarchy.m_RootPath;
        else
            paths[i] = parentPath.empty() ? node.m_Name : parentPath + "/" + node.m_Name;
        bool included = filter == nullptr;
        for (size_t f = 0; filter != nullptr && f < filter->size() && !included; ++f)
            included = (*filter)[f] == node.m_Name;
        if (included)
            entries.push_back(Entry{node.m_Name, paths[i], int(i)});
    }
    return entries;
}

// Climbs from `node` to the top, so a node counts as its own ancestor and the cost is the depth of
// the node.
bool IsAncestorOrSelf(const Hierarchy& hierarchy, int ancestor, int node)
{
    for (int n = node; n >= 0; n = hierarchy.m_Nodes[size_t(n)].m_Parent)
        if (n == ancestor)
            return true;
    return false;
}

// Hashes only the last path component: "Hips/Spine" gives the id of "Spine". These ids are not
// unique when transforms share a name, unlike the full path ids kept in the skeleton.
uint32_t NameId(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return AnimationCRC32(last.c_str(), last.size());
}

// Elements are value-initialised, so integers start at zero. Null means either a count of zero or
// a failed allocation; callers treat null as out of memory and so must pass a nonzero count. No
// destructor is run for the elements.
template <class T> T* NewArray(memory::Allocator& allocator, uint32_t count)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) < 4 ? 4 : alignof(T)));
    if (items != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (&items[i]) T();
    return items;
}

// The checks on the description alone.
std::string CheckDescription(const HumanDescription& d)
{
    // Only asks that each required bone is listed. Whether its transform exists is settled later,
    // against the collected entries.
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        if (human::RequiredBone(bone) && FindHumanBone(d, HumanBoneName(bone)) == nullptr)
            return Format("Required human bone '%s' not found", HumanBoneName(bone));
    const std::vector<HumanBone>& bones = d.m_HumanBones;
    for (size_t i = 0; i < bones.size(); ++i)
        if (!bones[i].m_TransformName.empty())
            for (size_t j = i + 1; j < bones.size(); ++j)
                if (bones[j].m_HumanBoneName == bones[i].m_HumanBoneName)
                    return Format("Found duplicate human bone '%s' with transform '%s' and '%s'",
                                  bones[i].m_HumanBoneName, bones[j].m_TransformName,
                                  bones[i].m_TransformName);
    // One transform may not serve two human bones: BuildHuman would count it twice while giving it
    // one set of axes. Empty transform names are skipped, so several unassigned bones do not
    // clash.
    for (size_t i = 0; i < bones.size(); ++i)
        if (!bones[i].m_TransformName.empty())
            for (size_t j = i + 1; j < bones.size(); ++j)
                if (bones[j].m_TransformName == bones[i].m_TransformName)
                    return Format("Found duplicate transform '%s' for human bone '%s' and '%s'",
                                  bones[i].m_TransformName, bones[j].m_HumanBoneName,
                                  bones[i].m_HumanBoneName);
    return std::string();
}

// Checks the mapping against the kept entries, after any filtering, and returns the first problem
// found. Entries supply the names and hierarchy supplies the parent links.
std::string CheckAgainstList(const Hierarchy& hierarchy, const std::vector<Entry>& entries,
                             const HumanDescription& d)
{
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
    {
        if (!human::RequiredBone(bone))
            continue;
        const HumanBone* mapped = FindHumanBone(d, HumanBoneName(bone));
        if (mapped == nullptr)
            return Format("Required human bone '%s' not found", HumanBoneName(bone));
        if (FindEntry(entries, mapped->m_TransformName) < 0)
            return Format("Transform '%s' for human bone '%s' not found", mapped->m_TransformName,
                          HumanBoneName(bone));
    }
    // Neither lookup is tested because the loop above has already returned if a required bone or
    // its transform is missing. This holds as long as RequiredBone covers Hips.
    const HumanBone* hips = FindHumanBone(d, "Hips");
    const Entry& hipsEntry = entries[size_t(FindEntry(entries, hips->m_TransformName))];
    const int hipsParent = hierarchy.m_Nodes[size_t(hipsEntry.node)].m_Parent;
    // Node 0 of the human skeleton takes the id of the hips' parent, so that parent has to be
    // among the entries. When the hips are the collected root, the name comes from the transform
    // above the root instead.
    std::string parentName;
    if (hipsParent >= 0)
        parentName = hierarchy.m_Nodes[size_t(hipsParent)].m_Name;
    else if (hierarchy.m_RootHasParent)
        parentName = hierarchy.m_RootParentName;
    else
        return Format("Hips bone '%s' must have a parent", hipsEntry.name);
    if (FindEntry(entries, parentName) < 0)
        return Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", parentName);

    for (int bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        const HumanBone* mapped = FindHumanBone(d, HumanBoneName(bone));
        const int t = mapped == nullptr ? -1 : FindEntry(entries, mapped->m_TransformName);
        if (t < 0)
            continue;
        // The nearest required bone above this one must hold it.
        int a = human::GetParentBone(bone);
        // Optional bones may be unmapped, so they are stepped over until a required one is
        // reached. A bone with no required bone above it has nothing to be checked against.
        while (a >= 0 && !human::RequiredBone(a))
            a = human::GetParentBone(a);
        if (a < 0)
            continue;
        const HumanBone* required = FindHumanBone(d, HumanBoneName(a));
        const int s = required == nullptr ? -1 : FindEntry(entries, required->m_TransformName);
        if (s < 0)
            continue;
        // Uses the full hierarchy's parent links, so a transform between the two that the filter
        // dropped does not break the relation.
        if (!IsAncestorOrSelf(hierarchy, entries[size_t(s)].node, entries[size_t(t)].node))
            return Format("Transform '%s' is not an ancestor of '%s'", entries[size_t(s)].name,
                          entries[size_t(t)].name);
    }
    return std::string();
}

// Fixes the unused fourth lanes, translation to 0 and scale to 1, whatever the source holds there.
// The rotation is copied whole.
void SetXform(xform& x, const xform& from)
{
    x.t = float4{from.t.x, from.t.y, from.t.z, 0.0F};
    x.q = from.q;
    x.s = float4{from.s.x, from.s.y, from.s.z, 1.0F};
}

// The human part of the build; null when memory ran out.
Human* BuildHuman(const HumanDescription& d, const std::vector<Entry>& entries,
                  const Skeleton& avatarSkeleton, const SkeletonPose& avatarGlobal,
                  memory::Allocator& allocator)
{
    const uint32_t n = uint32_t(entries.size());
    // Indexed by entry, with -1 for unmapped. `body` holds a body bone index, while `left` and
    // `right` hold finger indices counted from 0 within their own hand.
    std::vector<int> body(n, -1), left(n, -1), right(n, -1);
    uint32_t bodyCount = 0, leftCount = 0, rightCount = 0;
    for (int bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        const HumanBone* mapped = FindHumanBone(d, HumanBoneName(bone));
        if (mapped == nullptr)
            continue;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (entries[i].name != mapped->m_TransformName)
                continue;
            if (bone < human::kBodyBoneCount)
                body[i] = bone, ++bodyCount;
            else if (bone < human::kFirstRightFingerBone)
                left[i] = bone - human::kFirstLeftFingerBone, ++leftCount;
            else
                right[i] = bone - human::kFirstRightFingerBone, ++rightCount;
        }
    }
    int hips = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (body[i] == human::kHips)
            hips = int(i);
    // Marks every mapped entry and the nodes between it and the hips, so unmapped joints in
    // between stay in the human skeleton. With hips at 1, spine at 2, an unmapped joint at 3 and
    // an arm at 4 in one chain, the arm marks 4, 3, 2 and 1, then stops, leaving node 0 unmarked.
    // An entry outside the hips' subtree marks up to its root.
    std::vector<bool> marked(n, false);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (body[i] < 0 && left[i] < 0 && right[i] < 0)
            continue;
        for (int k = int(i); k >= 0; k = avatarSkeleton.m_Node[size_t(k)].m_ParentId)
        {
            marked[size_t(k)] = true;
            if (k == hips)
                break;
        }
    }
    uint32_t markedCount = 0;
    for (bool m : marked)
        markedCount += m ? 1 : 0;

    // Must equal the number of entries that receive an axes id below. The duplicate transform
    // check keeps this to one count per entry.
    const uint32_t axesCount = bodyCount + leftCount + rightCount;
    // The extra node is node 0, which stands for the hips' parent and comes before the marked
    // nodes.
    Skeleton* skeleton = NewSkeleton(1 + markedCount, axesCount, allocator);
    if (skeleton == nullptr)
        return nullptr;
    const int hipsParent = hips < 0 ? -1 : avatarSkeleton.m_Node[size_t(hips)].m_ParentId;
    skeleton->m_ID[0] = hipsParent < 0 ? 0 : avatarSkeleton.m_ID[size_t(hipsParent)];
    uint32_t k = 1;
    int32_t nextAxes = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!marked[i])
            continue;
        skeleton->m_ID[k] = avatarSkeleton.m_ID[i];
        const int parent = avatarSkeleton.m_Node[i].m_ParentId;
        // The parent is looked up by path id among nodes already written, so a parent index is
        // smaller than its child's. Hips find node 0 because it carries their parent's id. For a
        // chain Root, Hips, Spine the human nodes are 0, 1, 2 with Hips under 0 and Spine under 1.
        int32_t humanParent = -1;
        if (parent >= 0)
            for (uint32_t h = 0; h < k && humanParent < 0; ++h)
                if (skeleton->m_ID[h] == avatarSkeleton.m_ID[size_t(parent)])
                    humanParent = int32_t(h);
        skeleton->m_Node[k].m_ParentId = humanParent;
        const bool mapped = body[i] >= 0 || left[i] >= 0 || right[i] >= 0;
        // Axes ids are handed out in entry order to mapped nodes only. Hips, an unmapped joint and
        // a spine in that order get 0, -1 and 1.
        skeleton->m_Node[k].m_AxesId = mapped ? nextAxes++ : -1;
        ++k;
    }
    SkeletonPose* pose = NewSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(*skeleton, allocator);
    Human* human =
        pose == nullptr || global == nullptr ? nullptr : NewHuman(skeleton, pose, 0, axesCount, allocator);
    if (human == nullptr)
        return nullptr;
    // A hand exists only if at least one of its fingers is mapped. Later code tests these pointers
    // before using a hand.
    Hand* leftHand = leftCount != 0 ? NewHand(allocator) : nullptr;
    Hand* rightHand = rightCount != 0 ? NewHand(allocator) : nullptr;
    human->m_LeftHand.Set(leftHand);
    human->m_RightHand.Set(rightHand);
    human->m_HasLeftHand = leftHand != nullptr;
    human->m_HasRightHand = rightHand != nullptr;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The bone arrays hold human skeleton nodes, not entry indices, so each entry is
        // translated through its path id.
        const int32_t node = FindSkeletonNodeById(*skeleton, avatarSkeleton.m_ID[i]);
        if (body[i] >= 0)
            human->m_HumanBoneIndex[body[i]] = node;
        if (left[i] >= 0 && leftHand != nullptr)
            leftHand->m_HandBoneIndex[left[i]] = node;
        if (right[i] >= 0 && rightHand != nullptr)
            rightHand->m_HandBoneIndex[right[i]] = node;
    }
    human->m_ArmTwist = d.m_ArmTwist;
    human->m_ForeArmTwist = d.m_ForeArmTwist;
    human->m_UpperLegTwist = d.m_UpperLegTwist;
    human->m_LegTwist = d.m_LegTwist;
    human->m_ArmStretch = d.m_ArmStretch;
    human->m_LegStretch = d.m_LegStretch;
    human->m_FeetSpacing = d.m_FeetSpacing;

    for (uint32_t h = 0; h < skeleton->m_Count; ++h)
    {
        // Global transforms are carried over by id, so joints left out of the human skeleton still
        // contribute to the placement of those below them.
        const int32_t a = FindSkeletonNodeById(avatarSkeleton, skeleton->m_ID[h]);
        global->m_X[h] = a < 0 ? math::IdentityXform() : avatarGlobal.m_X[size_t(a)];
    }
    // Overwrites what the loop copied for node 0. The other nodes keep their global transforms
    // from the avatar pose.
    global->m_X[0] = math::IdentityXform();

    RedistributeHumanMasses(*human);
    SetupHumanFromPose(*human, *global);
    BuildHumanColliders(*human, *global);
    if (leftHand != nullptr)
        SetupHandAxes(*leftHand, *global, *skeleton, 1);
    if (rightHand != nullptr)
        SetupHandAxes(*rightHand, *global, *skeleton, 0);

    // Runs after all setup calls, so the description's limits replace whatever those calls left. A
    // bone that is unlisted, does not use its own limit, or has no node or axes is left alone. A
    // minimum of -40 degrees is stored as about -0.698.
    auto applyLimit = [&](int bone, int32_t node)
    {
        const HumanBone* mapped = FindHumanBone(d, HumanBoneName(bone));
        if (mapped == nullptr || !mapped->m_UseLimit || node < 0)
            return;
        Axes* axes = skeleton->GetAxes(node);
        if (axes == nullptr)
            return;
        const float4& lo = mapped->m_Limit.m_Min;
        const float4& hi = mapped->m_Limit.m_Max;
        axes->m_Limit.m_Min =
            float4{lo.x * kDegreesToRadians, lo.y * kDegreesToRadians, lo.z * kDegreesToRadians, 0.0F};
        axes->m_Limit.m_Max =
            float4{hi.x * kDegreesToRadians, hi.y * kDegreesToRadians, hi.z * kDegreesToRadians, 0.0F};
    };
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        applyLimit(bone, human->m_HumanBoneIndex[bone]);
    for (int f = 0; f < human::kFingerBoneCount; ++f)
    {
        if (leftHand != nullptr)
            applyLimit(human::kFirstLeftFingerBone + f, leftHand->m_HandBoneIndex[f]);
        if (rightHand != nullptr)
            applyLimit(human::kFirstRightFingerBone + f, rightHand->m_HandBoneIndex[f]);
    }
    return human;
}

// Returns an empty string on success. The cheap checks come before any allocation, and any kind
// other than kHumanAvatar takes the generic path.
std::string Build(Avatar& avatar, const Hierarchy& hierarchy, const HumanDescription& d, int kind, int flags)
{
    const bool isHuman = kind == kHumanAvatar;
    if (isHuman)
    {
        const std::string problem = CheckDescription(d);
        if (!problem.empty())
            return problem;
    }
    const std::vector<Entry> all = CollectEntries(hierarchy, nullptr);
    if (all.empty())
        return "The root has no transform";
    if (isHuman)
    {
        // Looks in the whole hierarchy, before filtering, so a transform that does not exist is
        // reported as such and not as missing from the skeleton list. CheckDescription has already
        // ensured that required bones are listed.
        const HumanBone* hips = FindHumanBone(d, "Hips");
        if (FindEntry(all, hips->m_TransformName) < 0)
            return Format("Transform '%s' for human bone '%s' not found", hips->m_TransformName, "Hips");
    }
    else if (!d.m_RootMotionName.empty() && FindEntry(all, d.m_RootMotionName) < 0)
        return Format("Cannot find root motion transform '%s'", d.m_RootMotionName);

    std::vector<std::string> names;
    for (const SkeletonBone& bone : d.m_SkeletonBones)
        names.push_back(bone.m_TransformName);
    // With an empty bone list the flag has no effect and the whole hierarchy is kept.
    const bool filtered = (flags & kBuildFilterBySkeletonBones) != 0 && !names.empty();
    const std::vector<Entry> entries = filtered ? CollectEntries(hierarchy, &names) : all;
    if (entries.empty())
        return "No transform of the hierarchy is in the HumanDescription Skeleton";
    if (isHuman)
    {
        const std::string problem = CheckAgainstList(hierarchy, entries, d);
        if (!problem.empty())
            return problem;
    }

    // Every block of the build comes from this local allocator and lasts no longer than this call,
    // which is why SetAsset has to take its own copy.
    ChainedAllocator allocator(30720);
    Avatar::TOS tos;
    const uint32_t n = uint32_t(entries.size());
    // The avatar skeleton has no axes; those belong to the human skeleton.
    Skeleton* skeleton = NewSkeleton(n, 0, allocator);
    uint32_t* nameIds = NewArray<uint32_t>(allocator, n);
    SkeletonPose* local = skeleton == nullptr ? nullptr : NewSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = skeleton == nullptr ? nullptr : NewSkeletonPose(*skeleton, allocator);
    SkeletonPose* scene = skeleton == nullptr ? nullptr : NewSkeletonPose(*skeleton, allocator);
    AvatarConstant* constant = NewArray<AvatarConstant>(allocator, 1);
    // One test covers all the allocations above; the poses are requested only if the skeleton they
    // are sized from exists.
    if (skeleton == nullptr || nameIds == nullptr || local == nullptr || global == nullptr ||
        scene == nullptr || constant == nullptr)
        return "Out of memory";
    for (uint32_t i = 0; i < n; ++i)
    {
        const int parentNode = hierarchy.m_Nodes[size_t(entries[i].node)].m_Parent;
        // Only the direct hierarchy parent counts. If the filter keeps Root and Tip but drops Mid
        // between them, Tip becomes a root with parent -1 and is not attached to Root.
        int32_t parent = -1;
        for (uint32_t p = 0; p < i && parentNode >= 0; ++p)
            if (entries[p].node == parentNode)
                parent = int32_t(p);
        skeleton->m_Node[i].m_ParentId = parent;
        // The id comes from the full path and the table keeps the path behind it. Siblings with
        // the same name have the same path and therefore share one id.
        skeleton->m_ID[i] = AddPathToTOS(tos, entries[i].path.c_str());
        nameIds[i] = NameId(entries[i].path);
        SetXform(scene->m_X[i], hierarchy.m_Nodes[size_t(entries[i].node)].m_Local);
        // Without this flag the local pose keeps its initial values wherever the description below
        // supplies no transform.
        if ((flags & kBuildSkeletonPoseFromScene) != 0)
            local->m_X[i] = scene->m_X[i];
    }
    // The description's transforms override the scene's, so this follows the loop above. The first
    // bone may only set entry 0 and is dropped if the names differ. The rest search from entry 1,
    // so a descendant that shares the root's name cannot overwrite the root.
    if (!d.m_SkeletonBones.empty())
    {
        if (d.m_SkeletonBones[0].m_TransformName == entries[0].name)
            SetXform(local->m_X[0], d.m_SkeletonBones[0].m_X);
        for (size_t k = 1; k < d.m_SkeletonBones.size(); ++k)
        {
            const int match = FindEntry(entries, d.m_SkeletonBones[k].m_TransformName, 1);
            if (match >= 0)
                SetXform(local->m_X[size_t(match)], d.m_SkeletonBones[k].m_X);
        }
    }
    // Must follow the overrides: the human setup and the root motion transform are both taken from
    // this global pose.
    ComputeGlobalPose(*skeleton, *local, *global);

    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(local);
    // The default pose keeps the hierarchy's own local transforms, whatever the flags and the
    // description did to the skeleton pose.
    constant->m_DefaultPose.Set(scene);
    constant->m_SkeletonNameIDCount = n;
    constant->m_SkeletonNameIDArray.Set(nameIds);
    if (isHuman)
    {
        Human* human = BuildHuman(d, entries, *skeleton, *global, allocator);
        if (human == nullptr)
            return "Out of memory";
        constant->m_Human.Set(human);
        const Skeleton& humanSkeleton = *human->m_Skeleton;
        int32_t* toAvatar = NewArray<int32_t>(allocator, humanSkeleton.m_Count);
        int32_t* toHuman = NewArray<int32_t>(allocator, n);
        if (toAvatar == nullptr || toHuman == nullptr)
            return "Out of memory";
        // The two maps run in opposite directions and differ in length: the first has one element
        // per human node, the second one per avatar node.
        BuildSkeletonNodeMap(toAvatar, humanSkeleton, *skeleton);
        BuildSkeletonNodeMap(toHuman, *skeleton, humanSkeleton);
        constant->m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
        constant->m_HumanSkeletonIndexArray.Set(toAvatar);
        constant->m_HumanSkeletonReverseIndexCount = n;
        constant->m_HumanSkeletonReverseIndexArray.Set(toHuman);
    }
    else if (!d.m_RootMotionName.empty())
    {
        const int f = FindEntry(entries, d.m_RootMotionName);
        // The name was found in the whole hierarchy, but the filter may have dropped it. The build
        // then succeeds with the root motion fields left at their defaults.
        if (f >= 0)
        {
            std::vector<int32_t> chain;
            // Walks up from the root motion node and inserts at the front, so the chain runs from
            // the top down. If node 5 has parent 2 and node 2 has parent 0, the chain is 0, 2, 5.
            for (int k = f; k >= 0; k = skeleton->m_Node[size_t(k)].m_ParentId)
                chain.insert(chain.begin(), k);
            const uint32_t count = uint32_t(chain.size());
            Skeleton* motion = NewSkeleton(count, 0, allocator);
            SkeletonPose* motionPose = motion == nullptr ? nullptr : NewSkeletonPose(*motion, allocator);
            int32_t* indices = NewArray<int32_t>(allocator, count);
            if (motionPose == nullptr || indices == nullptr)
                return "Out of memory";
            for (uint32_t i = 0; i < count; ++i)
            {
                motion->m_ID[i] = skeleton->m_ID[size_t(chain[i])];
                // The chain has no branches, so each parent is the previous element: three nodes
                // get -1, 0 and 1.
                motion->m_Node[i].m_ParentId = int32_t(i) - 1;
                motionPose->m_X[i] = local->m_X[size_t(chain[i])];
                indices[i] = chain[i];
            }
            // This index refers to the avatar skeleton, not to the short chain skeleton, and the
            // transform beside it is global.
            constant->m_RootMotionBoneIndex = f;
            constant->m_RootMotionBoneX = global->m_X[size_t(f)];
            constant->m_RootMotionSkeleton.Set(motion);
            constant->m_RootMotionSkeletonPose.Set(motionPose);
            constant->m_RootMotionSkeletonIndexCount = count;
            constant->m_RootMotionSkeletonIndexArray.Set(indices);
        }
    }
    // The avatar is first changed here, so any earlier return leaves its previous constant in
    // place.
    avatar.SetAsset(constant, tos);
    return std::string();
}
} // namespace

// Walks depth first with an explicit stack, so deep trees do not use up the call stack. `stack`
// and `parents` are pushed and popped together. A root with children A and B, where A has a child
// A1, yields Root, A, A1, B with parents -1, 0, 1, 0.
Hierarchy CollectHierarchy(const Transform& root)
{
    Hierarchy hierarchy;
    std::vector<const Transform*> stack;
    std::vector<int> parents;
    stack.push_back(&root);
    parents.push_back(-1);
    while (!stack.empty())
    {
        const Transform* t = stack.back();
        const int parent = parents.back();
        stack.pop_back();
        parents.pop_back();
        HierarchyNode node;
        node.m_Name = t->GetName();
        node.m_Parent = parent;
        const Vector3f& p = t->GetLocalPosition();
        const Quaternionf& q = t->GetLocalRotation();
        const Vector3f& s = t->GetLocalScale();
        node.m_Local.t = float4{p.x, p.y, p.z, 0.0F};
        node.m_Local.q = float4{q.x, q.y, q.z, q.w};
        node.m_Local.s = float4{s.x, s.y, s.z, 1.0F};
        // Taken before the push, so it is the index the new node is about to get and the one its
        // children record as their parent.
        const int index = int(hierarchy.m_Nodes.size());
        hierarchy.m_Nodes.push_back(node);
        // Children in child order: pushed last first.
        for (int c = t->GetChildCount() - 1; c >= 0; --c)
            if (const Transform* child = t->GetChild(c))
            {
                stack.push_back(child);
                parents.push_back(index);
            }
    }
    // Applies only when the root is not itself the top of its tree; otherwise the root path keeps
    // its initial value.
    if (const Transform* parent = root.GetParent())
    {
        hierarchy.m_RootHasParent = true;
        hierarchy.m_RootParentName = parent->GetName();
        std::string path = root.GetName();
        // Stops before the topmost ancestor, whose name is left out of the path. For
        // World/Rig/Body with Body as the root, the path is "Rig/Body"; directly under World it is
        // just "Body".
        for (const Transform* up = parent; up != nullptr && up->GetParent() != nullptr; up = up->GetParent())
            path = std::string(up->GetName()) + "/" + path;
        hierarchy.m_RootPath = path;
    }
    return hierarchy;
}

// Passes success through as an empty string and prefixes a failure with the root's name, as in
// "AvatarBuilder 'Rig': Out of memory".
std::string BuildAvatar(Avatar& avatar, const Hierarchy& hierarchy, const HumanDescription& description,
                        int kind, int flags)
{
    const std::string problem = Build(avatar, hierarchy, description, kind, flags);
    if (problem.empty())
        return problem;
    // An empty hierarchy is itself one of the failures reported here, so node 0 may not exist.
    const std::string root = hierarchy.m_Nodes.empty() ? std::string() : hierarchy.m_Nodes[0].m_Name;
    return "AvatarBuilder '" + root + "': " + problem;
}
} // namespace tarvel
