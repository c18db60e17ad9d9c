// The animator's root, body and IK goals as scripts see them, target matching requests, and the
// transforms bound to human bones.
#include <cmath>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

using namespace tarvel;

namespace
{
math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4{q.x, q.y, q.z, q.w};
}

Quaternionf ToQuaternion(const math::float4& q)
{
    Quaternionf rotation;
    rotation.x = q.x;
    rotation.y = q.y;
    rotation.z = q.z;
    rotation.w = q.w;
    return rotation;
}

Vector3f ToVector(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Scales a quaternion to unit length. The test is written as a negated comparison so that a NaN
// length fails it as well as a zero one: both give the identity instead of a division that would
// spread NaN into the pose.
math::float4 NormalizedQ(const math::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0F))
        return math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    return math::float4{q.x / length, q.y / length, q.z / length, q.w / length};
}

void InvalidGoal(const Animator& animator)
{
    LogMessage("Invalid Goal Index", 0, "", __LINE__, 1, animator.GetInstanceID());
}

// Layer 0's state machine memory and its current state, when the controller has them.
const StateMachineRunMemory* LayerZero(const AnimatorRuntimeSet& set, const StateConstant** state)
{
    *state = nullptr;
    if (set.m_Controller == nullptr || set.m_Memory == nullptr || set.m_Memory->m_ControllerMemory.IsNull() ||
        set.m_Controller->m_LayerCount == 0)
        return nullptr;
    const ControllerConstant& controller = *set.m_Controller;
    const ControllerRunMemory& run = *set.m_Memory->m_ControllerMemory;
    const LayerConstant* layer = controller.m_LayerArray[0].Get();
    // The same index goes into the asset's state machine array and the run memory's, so it has to
    // fit both counts before either is read.
    if (layer == nullptr || layer->m_StateMachineIndex >= controller.m_StateMachineCount ||
        layer->m_StateMachineIndex >= run.m_StateMachineCount)
        return nullptr;
    const StateMachineConstant* machine = controller.m_StateMachineArray[layer->m_StateMachineIndex].Get();
    const StateMachineRunMemory* memory = run.m_StateMachineMemory[layer->m_StateMachineIndex].Get();
    // The state is filled in only when the current index fits the machine. The memory is returned
    // either way, so a caller can get a machine with a null state and must test the two
    // separately.
    if (machine != nullptr && memory != nullptr &&
        memory->m_CurrentStateIndex < machine->m_StateConstantCount)
        *state = machine->m_StateConstantArray[memory->m_CurrentStateIndex].Get();
    return memory;
}
} // namespace

// The fixed rotation between a goal's stored frame and the one scripts see. The index is clamped
// rather than rejected: -2 reads entry 0 and 7 reads entry 3. Callers that need an error for a bad
// goal must check it first, as IKGoal does.
const math::float4& AnimatorGoalAxis(int goal)
{
    static const math::float4 kAxes[4] = {
        {0.5F, -0.5F, 0.5F, 0.5F},
        {0.5F, -0.5F, 0.5F, 0.5F},
        {0.70710677F, 0.0F, 0.70710677F, 0.0F},
        {0.0F, 0.70710677F, 0.0F, 0.70710677F},
    };
    return kAxes[goal < 0 ? 0 : (goal > 3 ? 3 : goal)];
}

bool Animator::IsHumanRuntime() const
{
    return m_Set.m_Memory != nullptr && m_Set.m_AvatarConstant != nullptr &&
           m_Set.m_AvatarConstant->IsHuman();
}

// The gate for the body, goal and look-at accessors: null unless a human avatar is bound and the
// output exists. Through it the getters fall back to defaults and the setters do nothing on a
// generic rig.
HumanPose* Animator::IKPose() const
{
    return IsHumanRuntime() && m_Set.m_Output != nullptr ? m_Set.m_Output->m_FullPose : nullptr;
}

HumanGoal* Animator::IKGoal(int goal) const
{
    // A cast enum can be negative as well as too large.
    if (goal < 0 || goal >= kHumanGoalCount)
    {
        InvalidGoal(*this);
        return nullptr;
    }
    // The range check above comes first, so a bad index is logged even when there is no human
    // pose. A null from here is silent.
    HumanPose* pose = IKPose();
    return pose != nullptr ? &pose->m_GoalArray[goal] : nullptr;
}

Vector3f Animator::GetRootPosition() const
{
    return m_Set.m_Memory != nullptr ? ToVector(m_Set.m_Memory->m_AvatarX.t) : Vector3f();
}

void Animator::SetRootPosition(const Vector3f& position)
{
    // Only the translation of the root is replaced; its rotation stays as it was. The unused
    // fourth component is written as zero.
    if (m_Set.m_Memory != nullptr)
        m_Set.m_Memory->m_AvatarX.t = math::float4{position.x, position.y, position.z, 0.0F};
}

Quaternionf Animator::GetRootRotation() const
{
    // SetRootRotation stores what it is given without normalizing, so the length is corrected on
    // each read: a stored (0, 0, 0, 2) comes back as (0, 0, 0, 1), and an all-zero one as the
    // identity.
    return m_Set.m_Memory != nullptr ? ToQuaternion(NormalizedQ(m_Set.m_Memory->m_AvatarX.q)) : Quaternionf();
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (m_Set.m_Memory != nullptr)
        m_Set.m_Memory->m_AvatarX.q = ToFloat4(rotation);
}

Vector3f Animator::GetBodyPosition() const
{
    const HumanPose* pose = IKPose();
    return pose != nullptr ? ToVector(pose->m_RootX.t) : Vector3f();
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (HumanPose* pose = IKPose())
        pose->m_RootX.t = math::float4{position.x, position.y, position.z, 0.0F};
}

Quaternionf Animator::GetBodyRotation() const
{
    const HumanPose* pose = IKPose();
    // Normalized on read for the same reason as the root rotation: the setter below keeps the
    // script's values as they come.
    return pose != nullptr ? ToQuaternion(NormalizedQ(pose->m_RootX.q)) : Quaternionf();
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (HumanPose* pose = IKPose())
        pose->m_RootX.q = ToFloat4(rotation);
}

float Animator::GetPivotWeight() const
{
    return m_Set.m_Memory != nullptr ? m_Set.m_Memory->m_PivotWeight : 0.0F;
}

float Animator::GetGravityWeight() const
{
    return m_Set.m_Output != nullptr && m_Set.m_Output->m_Motion != nullptr
               ? m_Set.m_Output->m_Motion->m_GravityWeight
               : 0.0F;
}

float Animator::GetFeetPivotActive() const
{
    // Reading needs the run memory as well as the input, while the setter needs only the input.
    // Without the memory the answer is 0 whatever the input holds.
    return m_Set.m_Memory != nullptr && m_Set.m_Input != nullptr ? m_Set.m_Input->m_FeetPivotActive : 0.0F;
}

void Animator::SetFeetPivotActive(float value)
{
    if (m_Set.m_Input != nullptr)
        m_Set.m_Input->m_FeetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const
{
    return m_Set.m_Input != nullptr && m_Set.m_Input->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool on)
{
    if (m_Set.m_Input != nullptr)
        m_Set.m_Input->m_StabilizeFeet = on;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_Set.m_Input != nullptr && m_Set.m_Input->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool on)
{
    if (m_Set.m_Input != nullptr)
        m_Set.m_Input->m_LayersAffectMassCenter = on;
}

Vector3f Animator::GetIKPosition(int goal) const
{
    const HumanGoal* g = IKGoal(goal);
    return g != nullptr ? ToVector(g->m_X.t) : Vector3f();
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    if (HumanGoal* g = IKGoal(goal))
        g->m_X.t = math::float4{position.x, position.y, position.z, 0.0F};
}

// Goal rotations are kept in the limb's own frame; scripts see them in the bone's.
Quaternionf Animator::GetIKRotation(int goal) const
{
    const HumanGoal* g = IKGoal(goal);
    if (g == nullptr)
        return Quaternionf();
    // Multiplying by the goal's axis on the right undoes the conjugate that SetIKRotation applied,
    // so a rotation that was set reads back the same apart from its length, which becomes one.
    return ToQuaternion(NormalizedQ(math::simd::qmul(g->m_X.q, NormalizedQ(AnimatorGoalAxis(goal)))));
}

void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    // The conjugate is the inverse only for a unit quaternion, hence the normalized axis. For goal
    // 2 and an identity rotation this stores about (-0.707, 0, -0.707, 0); GetIKRotation
    // multiplies that by (0.707, 0, 0.707, 0) and gets the identity back.
    if (HumanGoal* g = IKGoal(goal))
        g->m_X.q = NormalizedQ(
            math::simd::qmul(ToFloat4(rotation), math::simd::qconj(NormalizedQ(AnimatorGoalAxis(goal)))));
}

float Animator::GetIKPositionWeight(int goal) const
{
    const HumanGoal* g = IKGoal(goal);
    return g != nullptr ? g->m_WeightT : 0.0F;
}

void Animator::SetIKPositionWeight(int goal, float weight)
{
    if (HumanGoal* g = IKGoal(goal))
        g->m_WeightT = weight;
}

float Animator::GetIKRotationWeight(int goal) const
{
    const HumanGoal* g = IKGoal(goal);
    return g != nullptr ? g->m_WeightR : 0.0F;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    if (HumanGoal* g = IKGoal(goal))
        g->m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (HumanPose* pose = IKPose())
        pose->m_LookAtPosition = math::float4{position.x, position.y, position.z, 0.0F};
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight)
{
    // The clamp weight goes first and is not scaled; the overall weight is already multiplied into
    // the other three. Weight 0.5 with body 0.4, head 1, eyes 0.2 and clamp 0.6 is stored as (0.6,
    // 0.2, 0.5, 0.1). Nothing is limited to the range 0 to 1 here.
    if (HumanPose* pose = IKPose())
        pose->m_LookAtWeight =
            math::float4{clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight};
}

// Resolves a bone in three steps: human bone to human skeleton node, that node to one of the
// avatar's skeleton, and that one to a bound Transform. A gap at any step gives null.
Transform* Animator::GetBoneTransform(int humanBone)
{
    Avatar* avatar = m_Avatar;
    if (m_Set.m_Memory == nullptr || avatar == nullptr || avatar->GetConstant() == nullptr ||
        !avatar->IsHuman())
        return nullptr;
    const int humanNode = avatar->GetSkeletonIndex(humanBone);
    const AvatarConstant& constant = *m_Set.m_AvatarConstant;
    if (humanNode < 0 || uint32_t(humanNode) >= constant.m_HumanSkeletonIndexCount)
        return nullptr;
    // The table entry can itself be negative, which means that the human node has no counterpart
    // in the skeleton; the test below must come before the value is used as an index.
    const int32_t node = constant.m_HumanSkeletonIndexArray[size_t(humanNode)];
    const SkeletonTransformBindings* bindings = m_Set.m_SkeletonBindings;
    if (node < 0 || bindings == nullptr)
        return nullptr;
    // Without a transform hierarchy the lookup goes through the exposed transforms alone, each of
    // which records the skeleton node it follows. With one, the node indexes the transform table
    // directly.
    if (!m_HasTransformHierarchy)
    {
        for (uint32_t e = 0; e < bindings->m_ExposedCount; ++e)
            if (bindings->m_Exposed[e].m_PoseIndex == node)
                return bindings->m_Exposed[e].m_Transform;
        return nullptr;
    }
    return uint32_t(node) < bindings->m_NodeCount ? bindings->m_NodeTransforms[node] : nullptr;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const SkeletonTransformBindings* bindings = m_Set.m_SkeletonBindings;
    if (m_Set.m_Memory == nullptr || bindings == nullptr || transform == nullptr)
        return false;
    for (uint32_t i = 0; i < bindings->m_NodeCount; ++i)
        if (bindings->m_NodeTransforms[i] == transform)
            return true;
    // An exposed transform counts as a bone only when it is tied to a skeleton node; a pose index
    // of -1 marks one that is not.
    for (uint32_t e = 0; e < bindings->m_ExposedCount; ++e)
        if (bindings->m_Exposed[e].m_Transform == transform && bindings->m_Exposed[e].m_PoseIndex != -1)
            return true;
    return false;
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                           const math::float4& weightMask, float start, float end)
{
    if (target > 5)
    {
        LogMessage("Invalid Target Index", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    const StateConstant* state = nullptr;
    const StateMachineRunMemory* layer = LayerZero(m_Set, &state);
    // A request is dropped without a message while another match is running or layer 0 is in a
    // transition. The running match keeps its window and target.
    if (IsMatchingTarget() || layer == nullptr || layer->m_InTransition || m_Set.m_Input == nullptr)
        return;
    // State time counts whole loops before the point, while start and end are fractions of one
    // loop. At 2.3, a window of 0.5 to 0.8 becomes 2.5 to 2.8; one of 0.1 to 0.6 is already open
    // and becomes 2.3 to 2.6; one of 0.1 to 0.2 has passed and becomes 3.1 to 3.2.
    const float t = layer->m_CurrentStatePreviousTime;
    const float loops = std::floor(t);
    const float f = t - loops;
    float e = end + loops;
    float s = start + loops;
    if (start < f)
    {
        if (end > f)
            s = f + loops; // open now
        else
        {
            e += 1.0F; // passed in this loop: the next one
            s += 1.0F;
        }
    }
    const bool loop = state != nullptr && state->m_Loop;
    // A state that does not loop gets no next pass. The unshifted end is compared on purpose: at
    // 0.5 a window of 0.1 to 0.2 was moved to start at 1.1, and 0.2 lies before that, so the
    // request is dropped.
    if (!loop && end < s)
        return;
    m_Match.weightMask = weightMask;
    m_Match.startTime = s;
    m_Match.stateID = state != nullptr ? int32_t(state->m_NameID) : 0;
    m_Match.position = math::float4{position.x, position.y, position.z, 0.0F};
    const float squared =
        rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // Only an all-zero rotation is replaced by the identity. Others are kept at the length they
    // came with.
    m_Match.rotation = squared > 0.0F ? ToFloat4(rotation) : math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    m_Set.m_Input->m_TargetIndex = target;
    // An end before the start means a window that runs across the loop boundary. At 2.3, a window
    // of 0.8 to 0.2 starts at 2.8, and its end of 2.2 is moved to 3.2.
    m_Set.m_Input->m_TargetTime = e < s ? e + 1.0F : e;
}

// Completing only raises a flag and leaves the request in place. Otherwise the request is
// cancelled at once by putting -1 in its start time and state.
void Animator::InterruptMatchTarget(bool complete)
{
    if (complete)
    {
        m_Match.completeRequest = true;
        return;
    }
    m_Match.startTime = -1.0F;
    m_Match.stateID = -1;
}

void Animator::SetTarget(int target, float targetNormalizedTime)
{
    if (target > 5)
    {
        LogMessage("Invalid Target Index", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    if (m_Set.m_Memory == nullptr || m_Set.m_Memory->m_ControllerMemory.IsNull() || m_Set.m_Input == nullptr)
        return;
    if (IsMatchingTarget())
        LogMessage("Calling Animator::SetTarget while already Matching Target does not have any effect", 0,
                   "", __LINE__, 1, GetInstanceID());
    m_Set.m_Input->m_TargetIndex = target;
    // The time is stored as given, without the loop count that MatchTarget adds to its own.
    m_Set.m_Input->m_TargetTime = targetNormalizedTime;
}

// Target indices 2 to 5 stand for goals 0 to 3, so index 4 uses the axis of goal 2. For these the
// stored rotation is turned into the script's frame as in GetIKRotation; for the others it is
// returned as it is.
Quaternionf Animator::GetTargetRotation() const
{
    if (m_Set.m_Input == nullptr || m_Set.m_Input->m_TargetIndex < 2 || m_Set.m_Input->m_TargetIndex > 5)
        return m_TargetRotation;
    return ToQuaternion(math::simd::qmul(ToFloat4(m_TargetRotation),
                                         NormalizedQ(AnimatorGoalAxis(m_Set.m_Input->m_TargetIndex - 2))));
}

void Animator::Rebind()
{
    BuildRuntimeSet();
    RegisterCullingRenderers();
    SyncManagerMembership();
}
