/*
 * Supplies bone matrices for skinned meshes whose Animator keeps no bone transforms.
 * MapBonesToSkeleton first turns bone hashes into skeleton node indices; CalculateBoneMatrices or
 * SkinMatricesJob then reads those nodes from a global pose. The host's setter and getter must be
 * in place before CreateAnimationModule, which otherwise creates no module and only installs the
 * skinned mesh hooks.
 */
#include "Runtime/animator/AnimationModule.h"

#include <cmath>
#include <string>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/human/Skeleton.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

using namespace tarvel;

namespace
{
AnimationModuleSetter s_SetModule = nullptr;
AnimationModuleGetter s_GetModule = nullptr;

Matrix4x4f TRS(const math::xform& x)
{
    const float length = std::sqrt(x.q.x * x.q.x + x.q.y * x.q.y + x.q.z * x.q.z + x.q.w * x.q.w);
    // Rescales the rotation to unit length; an all-zero quaternion becomes identity instead of
    // dividing by zero.
    const Quaternionf q = length > 0.0F
                              ? Quaternionf(x.q.x / length, x.q.y / length, x.q.z / length, x.q.w / length)
                              : Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), q, Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}

// An index outside the pose (a mapping made for another skeleton) gives identity and false.
bool PoseMatrices(const SkeletonPose& pose, const uint16_t* nodeIndices, Matrix4x4f* matrices, int count)
{
    bool inside = true;
    for (int k = 0; k < count; ++k)
    {
        if (nodeIndices[k] < pose.m_Count)
            matrices[k] = TRS(pose.m_X[nodeIndices[k]]);
        else
        {
            matrices[k].SetIdentity();
            inside = false;
        }
    }
    return inside;
}

IAnimation* RegisteredModule()
{
    return s_GetModule != nullptr ? s_GetModule() : nullptr;
}

// The nearest Animator on the object or a parent; its bones are transforms unless its hierarchy is
// optimized away.
Animator* OptimizedAnimatorAbove(Transform& transform)
{
    for (Transform* at = &transform; at != nullptr; at = at->GetParent())
    {
        Velto::GameObject* gameObject = at->GetGameObject();
        Velto::Component* found =
            gameObject != nullptr ? gameObject->FindComponentOfClass(kClassIDAnimator) : nullptr;
        if (found != nullptr)
        {
            Animator* animator = static_cast<Animator*>(found);
            // The search ends at the first Animator found. If that one has its transform
            // hierarchy, the result is null even when an optimized Animator sits further up.
            return animator->GetHasTransformHierarchy() ? nullptr : animator;
        }
    }
    return nullptr;
}

const SkinnedMeshAnimation s_SkinnedMeshAnimation = {&RegisteredModule, &OptimizedAnimatorAbove};

// Builds the runtime set on first need, so bones can be mapped before the animator has been
// evaluated. The result can still be null, and the caller checks for that.
const AvatarConstant* RuntimeAvatarConstant(Animator& animator)
{
    if (animator.GetRuntimeSet().m_Memory == nullptr)
        animator.BuildRuntimeSet();
    return animator.GetRuntimeSet().m_AvatarConstant;
}
} // namespace

const SkeletonPose* TarvelAnimation::GetSkeletonPose(Animator& animator)
{
    const AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    // The output pose counts only once its ready flag is set. Until then null sends
    // CalculateBoneMatrices to the default pose.
    if (set.m_Memory == nullptr || set.m_Output == nullptr || !set.m_Memory->m_SkeletonPoseOutputReady)
        return nullptr;
    return set.m_Output->m_AvatarSkeletonPose;
}

bool TarvelAnimation::CalculateBoneMatrices(Animator& animator, const uint16_t* nodeIndices,
                                            Matrix4x4f* matrices, int count)
{
    if (const SkeletonPose* pose = GetSkeletonPose(animator))
        return PoseMatrices(*pose, nodeIndices, matrices, count);
    // No evaluated pose yet: take the constant from the runtime set if it has one, else straight
    // from the avatar. Nothing is built here, unlike in RuntimeAvatarConstant.
    const AvatarConstant* constant = animator.GetRuntimeSet().m_AvatarConstant;
    if (constant == nullptr)
        if (Avatar* avatar = animator.GetAvatar())
            constant = avatar->GetConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_DefaultPose.IsNull() ||
        animator.GetGameObject() == nullptr)
        return false;
    // The default pose placed at the animator's transform.
    const Skeleton& skeleton = *constant->m_AvatarSkeleton;
    memory::TarvelAllocator allocator(kMemAnimation);
    SkeletonPose* pose = NewSkeletonPose(skeleton, allocator);
    if (pose == nullptr)
        return false;
    // Work on a copy, because the root is overwritten and the pose converted in place below, while
    // the avatar's default pose has to stay as it is.
    CopySkeletonPose(*constant->m_DefaultPose, *pose);
    if (pose->m_Count != 0)
    {
        // Node 0 takes the animator's world position, rotation and scale, so the global pose
        // computed from it comes out in world space, with the other nodes following the root.
        Transform& own = *animator.GetGameObject()->GetTransform();
        const Vector3f p = own.GetPosition();
        const Quaternionf q = own.GetRotation();
        const Vector3f s = own.GetLossyScale();
        pose->m_X[0].t = math::float4{p.x, p.y, p.z, 0.0F};
        pose->m_X[0].q = math::float4{q.x, q.y, q.z, q.w};
        pose->m_X[0].s = math::float4{s.x, s.y, s.z, 1.0F};
    }
    ComputeGlobalPose(skeleton, *pose, *pose);
    // The matrices are written out before the temporary pose is freed; nothing returned points
    // into it.
    const bool inside = PoseMatrices(*pose, nodeIndices, matrices, count);
    FreeSkeletonPose(pose, allocator);
    return inside;
}

IAnimation::SkinningJob TarvelAnimation::GetSkinningJob()
{
    return &SkinMatricesJob;
}

bool TarvelAnimation::MapBonesToSkeleton(Animator& animator, const uint32_t* hashes, int count,
                                         int16_t* indices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const AvatarConstant* constant = RuntimeAvatarConstant(animator);
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    const Skeleton& skeleton = *constant->m_AvatarSkeleton;
    bool all = true;
    // Stops at the first hash without a node. Entries after it are not written, so the indices are
    // usable only when the result is true.
    for (int i = 0; i < count && all; ++i)
    {
        indices[i] = int16_t(FindSkeletonNodeById(skeleton, hashes[i]));
        all = indices[i] != -1;
    }
    if (all)
        return true;
    Avatar* avatar = animator.GetAvatar();
    const std::string message =
        std::string("The input bones do not match the skeleton of the Avatar(") +
        (avatar != nullptr ? avatar->GetName() : "") +
        ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the "
        "attached SkinnedMeshRenderer.";
    LogMessage(message.c_str(), 0, "", __LINE__, 1, avatar != nullptr ? avatar->GetInstanceID() : 0);
    return false;
}

// Returns 0 on success and 1 on failure. A bone count of 0 succeeds even without a pose or output;
// a null record or a negative count fails. A node index outside the pose also gives 1, but every
// matrix is still written, with identity standing in for that node.
int SkinMatricesJob(SkinMatricesRecord* record)
{
    if (record == nullptr || record->m_Pose == nullptr || record->m_Output == nullptr ||
        record->m_BoneCount <= 0)
        return record != nullptr && record->m_BoneCount == 0 ? 0 : 1;
    const bool inside =
        PoseMatrices(*record->m_Pose, record->m_NodeIndices, record->m_Output, record->m_BoneCount);
    for (int k = 0; k < record->m_BoneCount; ++k)
    {
        // The output array already holds the node matrices from PoseMatrices, so each is copied
        // before its slot is overwritten. The product is base * node * bind pose: a vertex goes
        // through the bind pose first and the base last. Without bind poses it is base * node.
        Matrix4x4f skin = record->m_Output[k];
        if (record->m_BindPoses != nullptr)
            skin *= record->m_BindPoses[k];
        Matrix4x4f world = record->m_Base;
        world *= skin;
        record->m_Output[k] = world;
    }
    return inside ? 0 : 1;
}

void SetAnimationModuleHost(AnimationModuleSetter set, AnimationModuleGetter get)
{
    s_SetModule = set;
    s_GetModule = get;
}

void CreateAnimationModule()
{
    // A second call keeps the module that is already registered and merely sets the hooks again.
    if (s_SetModule != nullptr && s_GetModule != nullptr && s_GetModule() == nullptr)
        s_SetModule(new TarvelAnimation());
    SetSkinnedMeshAnimation(&s_SkinnedMeshAnimation);
}

int DestroyAnimationModule()
{
    // The hooks go first, so skinned meshes can't reach the module through them while it is being
    // deleted.
    SetSkinnedMeshAnimation(nullptr);
    if (s_SetModule == nullptr || s_GetModule == nullptr)
        return 0;
    delete s_GetModule();
    // Clears the host's pointer after the delete, so the getter no longer yields the freed module
    // and a later CreateAnimationModule can make a new one.
    s_SetModule(nullptr);
    return 0;
}
