/*
 * Switches an animated character between a full bone hierarchy and a flattened one, in both
 * directions. Optimizing detaches skinned meshes from their bones, lifts every descendant it can
 * to the avatar root and destroys the transforms nobody needs. Deoptimizing walks the avatar's
 * skeleton, finds or creates a transform for its paths, then reconnects the meshes through the
 * bone name hashes. Both directions start from the same animator lookup and are gated by the
 * animator's hierarchy flag, which is flipped last, so a second call in the same direction does
 * nothing.
 */
#include "Runtime/animator/AnimatorUtility.h"

#include <map>
#include <vector>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/human/Skeleton.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

using namespace tarvel;

namespace
{
// The animator whose avatar root the operations work below, when its avatar resolves.
Animator* AnimatorWithAvatar(Velto::GameObject& gameObject)
{
    Animator* animator = nullptr;
    // The search ends at the first Animator in component order; if that one has no avatar the
    // result is null, even when another follows.
    for (int i = 0; i < gameObject.GetComponentCount() && animator == nullptr; ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == kClassIDAnimator)
            animator = static_cast<Animator*>(gameObject.GetComponentAtIndex(i));
    if (animator == nullptr || animator->GetAvatar() == nullptr || gameObject.GetTransform() == nullptr)
        return nullptr;
    return animator;
}

// Depth first, the transform itself first; inactive objects included.
void CollectTransforms(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectTransforms(*child, out);
}

// Lists the transforms first and the renderers second, so the result is in hierarchy order and a
// caller may move transforms while going through it.
std::vector<SkinnedMeshRenderer*> SkinnedMeshesBelow(Transform& root)
{
    std::vector<Transform*> transforms;
    CollectTransforms(root, transforms);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (Transform* transform : transforms)
    {
        Velto::GameObject* go = transform->GetGameObject();
        for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
            if (go->GetComponentClassIDAtIndex(i) == kClassIDSkinnedMeshRenderer)
                renderers.push_back(static_cast<SkinnedMeshRenderer*>(go->GetComponentAtIndex(i)));
    }
    return renderers;
}

// Moves each child to the root and then empties that child in turn, so a chain a/b/c under the
// root ends as the siblings a, b and c, with world poses kept.
void FlattenDescendantsUnder(Transform& transform, Transform& root)
{
    while (transform.GetChildCount() > 0)
    {
        // A successful move takes the child out of this list, so index 0 is the next one each
        // time. A failed move has to end the loop, which would otherwise retry the same child
        // forever.
        Transform* child = transform.GetChild(0);
        if (child == nullptr || !child->SetParent(&root, kSetParentKeepWorldPose))
            return;
        FlattenDescendantsUnder(*child, root);
    }
}

void RemoveUnneededTransforms(Velto::GameObject& gameObject, const core::string* exposedPaths, size_t count)
{
    Transform& top = *gameObject.GetTransform();
    std::vector<Transform*> transforms;
    CollectTransforms(top, transforms);
    std::map<Transform*, bool> keep;
    for (Transform* transform : transforms)
    {
        Velto::GameObject* go = transform->GetGameObject();
        // The transform itself counts as one component, so more than one means the object carries
        // something else. The top object has at least its Animator too and is therefore kept.
        keep[transform] = go != nullptr && go->GetComponentCount() > 1;
    }
    for (size_t i = 0; i < count; ++i)
        if (Transform* exposed = top.FindByPath(exposedPaths[i].c_str()))
            keep[exposed] = true;
    // Backwards through a depth-first list, children come before their parents, so one pass
    // carries the mark all the way up: with only c kept in a/b/c, c marks b and then b marks a.
    for (size_t i = transforms.size(); i-- > 0;)
        if (keep[transforms[i]] && transforms[i]->GetParent() != nullptr)
            keep[transforms[i]->GetParent()] = true;
    // Backwards again, so no child in the list is visited after its parent has been destroyed. An
    // unmarked transform has no marked descendant by now.
    for (size_t i = transforms.size(); i-- > 0;)
        if (!keep[transforms[i]])
            DestroyObjectChecked(transforms[i]->GetGameObject());
}

core::string LastPart(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string::npos ? path : path.substr(slash + 1);
}

core::string ParentPart(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string::npos ? core::string() : path.substr(0, slash);
}
} // namespace

bool IsRelativeAvatarPath(const core::string& path)
{
    if (!path.empty() && path[0] == '/')
        return false;
    // Looks at each part between slashes: "a/../b" is refused at its second part, while "a..b" is
    // one part of four characters and passes. An empty path has one empty part and passes.
    for (size_t start = 0; start <= path.size();)
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

Transform* FindAvatarPath(Transform& root, const core::string& path)
{
    return IsRelativeAvatarPath(path) ? root.FindByPath(path.c_str()) : nullptr;
}

void OptimizeTransformHierarchy(Velto::GameObject& gameObject, const core::string* exposedPaths, size_t count)
{
    Animator* animator = AnimatorWithAvatar(gameObject);
    if (animator == nullptr || !animator->GetHasTransformHierarchy())
        return;
    Transform& root = animator->GetAvatarRoot();
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root))
    {
        // The renderer's own transform takes over the root bone's world pose, which must be read
        // before the bone reference is cleared.
        if (Transform* rootBone = renderer->GetRootBone())
            if (Transform* own = renderer->GetGameObject() != nullptr
                                     ? renderer->GetGameObject()->GetTransform()
                                     : nullptr)
                own->SetPositionAndRotation(rootBone->GetPosition(), rootBone->GetRotation());
        renderer->SetRootBone(PPtr<Transform>());
        renderer->SetBones(std::vector<PPtr<Transform>>());
    }
    // Flattening adds children to the root, so the loop below runs over a copy of the direct
    // children taken beforehand.
    std::vector<Transform*> children;
    for (int i = 0; i < root.GetChildCount(); ++i)
        children.push_back(root.GetChild(i));
    for (Transform* child : children)
        if (child != nullptr)
            FlattenDescendantsUnder(*child, root);
    RemoveUnneededTransforms(gameObject, exposedPaths, count);
    animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Velto::GameObject& gameObject)
{
    Animator* animator = AnimatorWithAvatar(gameObject);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return;
    Avatar& avatar = *animator->GetAvatar();
    const AvatarConstant* constant = avatar.GetConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return;
    Transform& root = animator->GetAvatarRoot();
    const Skeleton& skeleton = *constant->m_AvatarSkeleton;
    const SkeletonPose* defaults = constant->m_DefaultPose.Get();
    std::vector<core::string> paths(skeleton.m_Count);
    std::map<uint32_t, size_t> nodeOfId;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Avatar::TOS::const_iterator it = avatar.GetTOS().find(skeleton.m_ID[i]);
        if (it != avatar.GetTOS().end())
            paths[i] = it->second;
        // emplace keeps the first node when an id occurs twice.
        nodeOfId.emplace(skeleton.m_ID[i], i);
    }
    // Node 0 is skipped because the avatar root stands in for it. Parents are looked up in the
    // hierarchy being built, so a node is placed only if its parent was already there when its
    // turn came.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        // Every node lands below the avatar root: a path that would leave it, or whose parent is
        // not there, places nothing.
        if (!IsRelativeAvatarPath(paths[i]))
            continue;
        const core::string parentPath = ParentPart(paths[i]);
        Transform* parent = parentPath.empty() ? &root : root.FindByPath(parentPath.c_str());
        if (parent == nullptr)
            continue;
        const core::string name = LastPart(paths[i]);
        // A transform that survived optimizing is found by its last path part and moved back under
        // its parent, keeping its components; a new object is made only when none is found.
        Transform* transform = root.FindDescendantByName(name.c_str());
        if (transform == nullptr)
        {
            Velto::GameObject* created = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr);
            transform = created != nullptr ? created->GetTransform() : nullptr;
        }
        if (transform == nullptr || transform == &root ||
            !transform->SetParent(parent, kSetParentKeepWorldPose))
            continue;
        // The default pose replaces the local values left by the reparenting. Nodes beyond the
        // pose's count keep the world pose they had.
        if (defaults != nullptr && i < defaults->m_Count)
        {
            const math::xform& x = defaults->m_X[i];
            transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
            transform->SetLocalRotationDeferred(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
            transform->SetLocalScaleDeferred(Vector3f(x.s.x, x.s.y, x.s.z));
            transform->ClassifyScale();
        }
    }
    // Goes from a name hash to the skeleton node, to its path, to the transform below the root;
    // null when a step finds nothing.
    auto pathOf = [&](uint32_t id) -> Transform*
    {
        const std::map<uint32_t, size_t>::const_iterator node = nodeOfId.find(id);
        return node != nodeOfId.end() ? FindAvatarPath(root, paths[node->second]) : nullptr;
    };
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root))
    {
        Mesh* mesh = renderer->GetMesh();
        Transform* own =
            renderer->GetGameObject() != nullptr ? renderer->GetGameObject()->GetTransform() : nullptr;
        Transform* candidate = mesh != nullptr && mesh->GetRootBoneNameHash() != 0
                                   ? pathOf(mesh->GetRootBoneNameHash())
                                   : nullptr;
        if (candidate != own)
            renderer->SetRootBone(PPtr<Transform>(candidate));
        if (mesh == nullptr)
            continue;
        std::vector<PPtr<Transform>> bones;
        // Unresolved bones are stored as null instead of being left out, so position i in the list
        // still belongs to the mesh's bone hash i.
        for (uint32_t hash : mesh->GetBoneNameHashes())
            bones.push_back(PPtr<Transform>(pathOf(hash)));
        renderer->SetBones(bones);
    }
    animator->SetHasTransformHierarchy(true);
}
