/*
 * Builds and frees the records an avatar is evaluated with, and runs the steps that carry root
 * motion and a human pose to the avatar's bones. AdvanceAvatarX applies the frame's root motion to
 * the run memory. For a human, HumanPosePass fills workspace.m_PoseA, IKPass adjusts it towards
 * its goals, and HumanToAvatarSkeleton spreads it over the avatar skeleton, so they depend on that
 * order. Foot transforms in the run memory carry over from one frame to the next. The last two
 * functions copy between value arrays and bone poses through per-bone bindings.
 */
#include "Runtime/animator/runtime/AvatarRuntime.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/animator/human/HumanIK.h"
#include "Runtime/animator/human/HumanSetup.h"

namespace tarvel
{
using math::float4;
using math::xform;
namespace simd = math::simd;

namespace
{
// Passes a null from the allocator on to the caller. The matching release only returns the memory
// and runs no destructor, so T must not own anything that a destructor would have to free.
template <class T> T* NewRecord(memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(T), alignof(T));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(T));
    return new (block) T();
}

template <class T> void FreeRecord(T* record, memory::Allocator& allocator)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void FreePose(SkeletonPose*& pose, memory::Allocator& allocator)
{
    if (pose != nullptr)
        FreeSkeletonPose(pose, allocator);
    pose = nullptr;
}

// Ignores w, which may hold anything.
float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Twice the arc tangent of each axis component over w, w made non-negative first.
float4 AngleVector(const float4& q)
{
    // q and -q are the same rotation; flipping to a non-negative w picks the shorter turn and
    // keeps each result within -pi to pi. A quarter turn about y, (0, 0.7071, 0, 0.7071), gives
    // 2·atan(1) = 1.5708 in y.
    const float sign = q.w < 0.0F ? -1.0F : 1.0F;
    const float w = q.w * sign;
    return math::make4(2.0F * std::atan2(q.x * sign, w), 2.0F * std::atan2(q.y * sign, w),
                       2.0F * std::atan2(q.z * sign, w), 0.0F);
}

// Inverse of AngleVector: each tangent restores the ratio of an axis component to w, and
// normalising restores unit length. An x of 1.5708 gives (1, 0, 0, 1), then (0.7071, 0, 0,
// 0.7071). Components must stay clear of ±pi, where the tangent of the half angle grows without
// bound.
float4 RotationFromAngleVector(const float4& v)
{
    return simd::normalize(
        math::make4(std::tan(0.5F * v.x), std::tan(0.5F * v.y), std::tan(0.5F * v.z), 1.0F));
}

// How far (in the units of `distance`) one frame may move: nothing below the dead zone, twice the
// speed above the fast threshold, never more than the animated distance.
float AllowedStep(float distance, float deltaTime, float speed, float deadZone, float fast)
{
    // Written as a negated test so that a NaN time step is also caught; the result 0 holds the
    // foot where it was.
    if (!(deltaTime > 0.0F))
        return 0.0F;
    // The distance must be above zero, as both callers check; otherwise the final division would
    // be 0/0.
    const float wanted = distance / deltaTime;
    float allowed = speed > deadZone ? speed : 0.0F;
    if (allowed > fast)
        allowed = 2.0F * allowed;
    // Capping at the wanted speed keeps the result at 1 or below, so a step never passes its
    // target.
    if (allowed > wanted)
        allowed = wanted;
    // The result is a fraction of the distance, not a length. For distance 0.2, time step 0.1 and
    // speed 0.5, the wanted speed is 2 and the fraction 0.25, which moves 0.05, just what speed
    // 0.5 covers in that time.
    return allowed / wanted;
}
} // namespace

// Stores the given skeletons, poses and human by pointer and builds only the index maps itself. A
// map that cannot be allocated leaves its count unset, so code reading the maps must test the
// count or the pointer first.
AvatarConstant* BuildAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* skeletonPose,
                                    SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                    int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                    memory::Allocator& allocator)
{
    AvatarConstant* constant = NewRecord<AvatarConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // A skeleton without nodes gets no map, and the allocator is not called for zero bytes.
    auto map = [&allocator](uint32_t count) -> int32_t*
    { return count == 0 ? nullptr : static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * count, 4)); };
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (humanSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // The forward map has one entry per human node and the reverse map one per avatar node.
        // Each is sized by the skeleton it is indexed with, not the one it points into.
        int32_t* forward = map(humanSkeleton->m_Count);
        int32_t* reverse = map(avatarSkeleton->m_Count);
        if (forward != nullptr)
        {
            BuildSkeletonNodeMap(forward, *humanSkeleton, *avatarSkeleton);
            constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
            constant->m_HumanSkeletonIndexArray.Set(forward);
        }
        if (reverse != nullptr)
        {
            BuildSkeletonNodeMap(reverse, *avatarSkeleton, *humanSkeleton);
            constant->m_HumanSkeletonReverseIndexCount = avatarSkeleton->m_Count;
            constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr &&
             avatarSkeleton != nullptr)
    {
        // Only avatars without a human get this map, and only when a root motion bone is set.
        int32_t* chain = map(rootMotionSkeleton->m_Count);
        if (chain != nullptr)
        {
            BuildSkeletonNodeMap(chain, *rootMotionSkeleton, *avatarSkeleton);
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
            constant->m_RootMotionSkeletonIndexArray.Set(chain);
        }
    }
    return constant;
}

// Releases the maps and the constant itself. The skeletons, poses and human handed to
// BuildAvatarConstant are left alone and must be freed by their owner. The allocator must be the
// one used for building.
void FreeAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    for (int32_t* map :
         {constant->m_HumanSkeletonIndexArray.Get(), constant->m_HumanSkeletonReverseIndexArray.Get(),
          constant->m_RootMotionSkeletonIndexArray.Get()})
        if (map != nullptr)
            allocator.Deallocate(map);
    allocator.Deallocate(constant);
}

AvatarFrameInput* NewAvatarFrameInput(memory::Allocator& allocator)
{
    return NewRecord<AvatarFrameInput>(allocator);
}

void FreeAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    // The request array is freed together with the input, so it must come from this same
    // allocator.
    if (input->m_GotoStateRequests != nullptr)
        allocator.Deallocate(input->m_GotoStateRequests);
    allocator.Deallocate(input);
}

AvatarRunMemory* NewAvatarRunMemory(memory::Allocator& allocator)
{
    AvatarRunMemory* memory = NewRecord<AvatarRunMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // The transforms need identity rather than zero: AdvanceAvatarX multiplies the scale each
    // frame, so a zero scale would stay zero, and a zero quaternion cannot be normalised.
    memory->m_AvatarX = math::IdentityXform();
    memory->m_LeftFootX = math::IdentityXform();
    memory->m_RightFootX = math::IdentityXform();
    memory->m_Pivot = math::splat4(0.0F);
    memory->m_PivotWeight = 0.5F;
    // Tells StabilizeFootGoal that the stored foot transforms are still placeholders and must not
    // hold the feet back.
    memory->m_FirstEval = true;
    memory->m_SkeletonPoseOutputReady = false;
    return memory;
}

void FreeAvatarRunMemory(AvatarRunMemory* memory, memory::Allocator& allocator)
{
    FreeRecord(memory, allocator);
}

// A human gets three poses on its own skeleton and a reference pose; other avatars get two poses
// on the root motion skeleton, if they have one. A failed inner allocation still returns the
// workspace with that field null, which the human passes check for before they run.
AvatarRunWorkspace* NewAvatarRunWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarRunWorkspace* workspace = NewRecord<AvatarRunWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    if (avatar.IsHuman())
    {
        const Skeleton& skeleton = *avatar.m_Human->m_Skeleton;
        workspace->m_PoseA = NewSkeletonPose(skeleton, allocator);
        workspace->m_PoseB = NewSkeletonPose(skeleton, allocator);
        workspace->m_PoseC = NewSkeletonPose(skeleton, allocator);
        workspace->m_ReferencePose = NewRecord<HumanPose>(allocator);
    }
    else if (avatar.m_RootMotionBoneIndex != -1 && !avatar.m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionPoseA = NewSkeletonPose(*avatar.m_RootMotionSkeleton, allocator);
        workspace->m_RootMotionPoseB = NewSkeletonPose(*avatar.m_RootMotionSkeleton, allocator);
    }
    return workspace;
}

void FreeAvatarRunWorkspace(AvatarRunWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    FreePose(workspace->m_PoseA, allocator);
    FreePose(workspace->m_PoseB, allocator);
    FreePose(workspace->m_PoseC, allocator);
    FreePose(workspace->m_RootMotionPoseA, allocator);
    FreePose(workspace->m_RootMotionPoseB, allocator);
    FreeRecord(workspace->m_ReferencePose, allocator);
    allocator.Deallocate(workspace);
}

AvatarRunOutput* NewAvatarRunOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                    memory::Allocator& allocator)
{
    AvatarRunOutput* output = NewRecord<AvatarRunOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const bool human = avatar.m_Human.Get() != nullptr;
    // With a transform hierarchy the skeleton pose is left out, except for a human, because
    // HumanToAvatarSkeleton writes its result there.
    if (skeleton != nullptr && skeleton->m_Count != 0 && (!hasTransformHierarchy || human))
        output->m_AvatarSkeletonPose = NewSkeletonPose(*skeleton, allocator);
    if (human || avatar.m_RootMotionBoneIndex != -1)
    {
        output->m_Motion = NewRecord<RootMotionRecord>(allocator);
        if (output->m_Motion != nullptr)
            InitRootMotionRecord(*output->m_Motion);
    }
    if (human)
    {
        output->m_MassCenterPose = NewRecord<HumanPose>(allocator);
        output->m_FullPose = NewRecord<HumanPose>(allocator);
    }
    return output;
}

void FreeAvatarRunOutput(AvatarRunOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The values are not created by NewAvatarRunOutput; whoever attaches them must use this same
    // allocator, since they are released here.
    if (output->m_Values != nullptr)
        FreeValueArray(output->m_Values, allocator);
    FreePose(output->m_AvatarSkeletonPose, allocator);
    FreeRecord(output->m_Motion, allocator);
    FreeRecord(output->m_MassCenterPose, allocator);
    FreeRecord(output->m_FullPose, allocator);
    allocator.Deallocate(output);
}

void AdvanceAvatarX(const AvatarConstant& avatar, const AvatarFrameInput&, const AvatarRunOutput& output,
                    AvatarRunMemory& memory, AvatarRunWorkspace&)
{
    const bool human = avatar.IsHuman();
    if ((!human && avatar.m_RootMotionBoneIndex == -1) || output.m_Motion == nullptr)
        return;
    xform dx = output.m_Motion->m_DX;
    // For a human the root motion translation is multiplied by the human's scale first; rotation
    // and scale deltas are used as they are.
    if (human)
        dx.t = simd::mul(dx.t, avatar.m_Human->m_Scale);
    xform& x = memory.m_AvatarX;
    // The delta is in the avatar's own frame, so it is scaled and rotated into place by the
    // transform from before this step. Updating q or s first would bend the path. With scale 2 and
    // no rotation, a delta of 0.1 moves the avatar by 0.2.
    x.t = simd::add(x.t, simd::qrotate(x.q, simd::mul(x.s, dx.t)));
    // Normalising each frame stops rounding errors from building up in the accumulated rotation.
    x.q = simd::normalize(simd::qmul(x.q, dx.q));
    x.s = simd::mul(x.s, dx.s);
}

// Turns the blended human pose into a skeleton pose in m_PoseA. If layers affect the mass centre,
// the full pose replaces the mass centre pose. Otherwise, with two or more layers, the full pose
// is passed beside it as an extra source; with fewer, the mass centre pose is used alone.
void HumanPosePass(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarRunOutput& output,
                   AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                   const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar.IsHuman() || output.m_FullPose == nullptr ||
        output.m_MassCenterPose == nullptr || workspace.m_PoseA == nullptr || workspace.m_PoseB == nullptr)
        return;
    const xform avatarX = memory.m_AvatarX;
    HumanPose limbs;
    InitHumanPose(limbs);
    const HumanPose* extra = nullptr;
    if (input.m_LayersAffectMassCenter)
        CopyHumanPose(*output.m_MassCenterPose, *output.m_FullPose, false);
    else if (controller->m_LayerCount >= 2)
    {
        // A copy is needed because m_FullPose itself goes into the same call as a separate
        // argument.
        CopyHumanPose(limbs, *output.m_FullPose, false);
        extra = &limbs;
    }
    HumanPoseToSkeletonPose(*avatar.m_Human, *output.m_MassCenterPose, extra, avatarX, *output.m_FullPose,
                            *workspace.m_PoseA, *workspace.m_PoseB);
    // Has to follow the conversion and come before IKPass, which consumes the goals adjusted here.
    if (workspace.m_IKOnFeet)
    {
        StabilizeFootGoal(true, avatar, input, memory, workspace, output);
        StabilizeFootGoal(false, avatar, input, memory, workspace, output);
    }
}

// Limits how far a foot goal may move from the last frame's foot, so that a foot moves only about
// as fast as the root and its own animation call for. The foot spacing offset and full goal
// weights are applied even when stabilisation is off or this is the first evaluation.
void StabilizeFootGoal(bool left, const AvatarConstant& avatar, const AvatarFrameInput& input,
                       AvatarRunMemory& memory, AvatarRunWorkspace& workspace, AvatarRunOutput& output)
{
    if (!avatar.IsHuman() || output.m_FullPose == nullptr)
        return;
    HumanGoal& goal = output.m_FullPose->m_GoalArray[left ? 0 : 1];
    xform& previous = left ? memory.m_LeftFootX : memory.m_RightFootX;
    // Foot speeds are packed as left travel, left turn, right travel, right turn.
    const float footSpeedT = left ? workspace.m_FootSpeeds.x : workspace.m_FootSpeeds.z;
    const float footSpeedQ = left ? workspace.m_FootSpeeds.y : workspace.m_FootSpeeds.w;
    const float dt = input.m_DeltaTime;

    // Full weights make IKPass run the solver for this foot; it sets them back to zero afterwards.
    goal.m_WeightT = 1.0F;
    goal.m_WeightR = 1.0F;
    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // The change from the current to the predicted avatar transform, divided by the time step,
        // gives the root's own speed. It is added to the foot speed so that a moving avatar does
        // not leave its feet behind.
        const xform root = simd::xinvmul(memory.m_AvatarX, workspace.m_PredictedAvatarX);
        const float rootSpeedT = dt > 0.0F ? Length3(root.t) / dt : 0.0F;
        const float rootSpeedQ = dt > 0.0F ? Length3(AngleVector(root.q)) / dt : 0.0F;

        xform x = goal.m_X;
        const float4 d = simd::sub(goal.m_X.t, previous.t);
        const float distance = Length3(d);
        if (distance > 0.0F)
        {
            // Below 0.1 units per second the foot stays planted, and above 1.0 it may move at
            // twice the speed to catch up. At a combined speed of 0.5 over 0.02 seconds, a goal
            // 0.1 away has a wanted speed of 5, so the foot covers a tenth of the gap, 0.01.
            const float step = AllowedStep(distance, dt, rootSpeedT + footSpeedT, 0.1F, 1.0F);
            x.t = simd::add(previous.t, simd::mul(d, step));
        }
        // The turn is expressed in the previous foot's frame, which is why the limited rotation is
        // multiplied on the right of previous.q below.
        const float4 turn = AngleVector(simd::normalize(simd::qmul(simd::qconj(previous.q), goal.m_X.q)));
        const float angle = Length3(turn);
        if (angle > 0.0F)
        {
            // The angular limits are in radians per second, equal to 10 and 100 degrees per
            // second.
            const float step = AllowedStep(angle, dt, rootSpeedQ + footSpeedQ, 0.17453292F, 1.7453293F);
            float4 v = simd::mul(turn, step);
            // Keeps each component near a quarter turn at most, so the half-angle tangents in
            // RotationFromAngleVector stay close to 1 or below.
            v = simd::min(simd::max(v, math::splat4(-1.5707954F)), math::splat4(1.5707973F));
            x.q = simd::normalize(simd::qmul(previous.q, RotationFromAngleVector(v)));
        }
        previous = x;
        goal.m_X = x;
    }
    const Human& human = *avatar.m_Human;
    // Shifts the goal along the foot's own z axis, in opposite directions for the two feet. With
    // scale 1.2 and spacing 0.1 the left foot moves by -0.12 and the right by 0.12.
    const float offset = human.m_Scale * human.m_FeetSpacing * (left ? -1.0F : 1.0F);
    goal.m_X.t = simd::add(goal.m_X.t, simd::qrotate(goal.m_X.q, math::make4(0.0F, 0.0F, offset, 0.0F)));
}

// Solves the look-at and limb goals on m_PoseA only if one of their weights is above zero. The
// root, the stored foot transforms and the weight reset are handled either way.
void IKPass(const AvatarConstant& avatar, const AvatarFrameInput&, AvatarRunOutput& output,
            AvatarRunMemory& memory, AvatarRunWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar.IsHuman() || output.m_FullPose == nullptr ||
        workspace.m_PoseA == nullptr || workspace.m_PoseB == nullptr || workspace.m_PoseC == nullptr ||
        workspace.m_PoseA->m_Count == 0)
        return;
    HumanPose& pose = *output.m_FullPose;
    const float4& look = pose.m_LookAtWeight;
    bool needed = look.x > 0.0F || look.y > 0.0F || look.z > 0.0F || look.w > 0.0F;
    for (int g = 0; g < kHumanGoalCount && !needed; ++g)
        needed = pose.m_GoalArray[g].m_WeightT > 0.0F || pose.m_GoalArray[g].m_WeightR > 0.0F;

    // Set even when no goal is active, because HumanToAvatarSkeleton reads m_PoseA next. The node
    // count test above guarantees that element 0 exists.
    workspace.m_PoseA->m_X[0] = pose.m_RootX;
    if (needed)
    {
        const Human& human = *avatar.m_Human;
        // The solver takes the global pose in m_PoseB along with the local one, so it has to be
        // computed after the root is set.
        ComputeGlobalPose(*human.m_Skeleton, *workspace.m_PoseA, *workspace.m_PoseB);
        HumanIK(human, pose, *workspace.m_PoseA, *workspace.m_PoseB, *workspace.m_PoseC);
    }
    // These are the starting points for StabilizeFootGoal in the next frame.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // Weights last for one pass only; a goal that should stay active has to be weighted again
    // before the next one.
    pose.m_LookAtWeight = math::splat4(0.0F);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0F;
        goal.m_WeightR = 0.0F;
    }
}

// Writes the human pose into the avatar's skeleton pose. Avatar bones the scatter does not write
// keep m_AvatarSkeletonPose, apart from the root, which takes the avatar transform. m_PoseB is a
// working copy, so m_PoseA is not written here.
void HumanToAvatarSkeleton(const AvatarConstant& avatar, const AvatarFrameInput&, AvatarRunOutput& output,
                           AvatarRunMemory& memory, AvatarRunWorkspace& workspace, const ControllerConstant*)
{
    if (!avatar.IsHuman() || output.m_AvatarSkeletonPose == nullptr || workspace.m_PoseA == nullptr ||
        workspace.m_PoseB == nullptr || workspace.m_PoseC == nullptr || avatar.m_AvatarSkeleton.IsNull() ||
        avatar.m_AvatarSkeletonPose.IsNull() || avatar.m_HumanSkeletonIndexCount == 0)
        return;
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& avatarPose = *output.m_AvatarSkeletonPose;
    // Without an avatar node for the human root there is nothing to hang the human pose from.
    const int32_t i0 = avatar.m_HumanSkeletonIndexArray[0];
    // Also rejects an index beyond either the skeleton or the pose, since it is used below to
    // address both.
    if (i0 < 0 || uint32_t(i0) >= avatarSkeleton.m_Count || uint32_t(i0) >= avatarPose.m_Count)
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    SkeletonPose& poseB = *workspace.m_PoseB;
    const bool hasHips = humanSkeleton.m_Count > 1;

    CopySkeletonPose(*workspace.m_PoseA, poseB);
    DistributeLimbTwist(human, poseB, *workspace.m_PoseC);
    CopySkeletonPose(*avatar.m_AvatarSkeletonPose, avatarPose);
    avatarPose.m_X[0] = memory.m_AvatarX;

    // The human root is about to be replaced by the avatar node it maps to, so that node is first
    // brought to global space, and the hips are too while the old human root is still in place.
    ComputeGlobalNode(avatarSkeleton, avatarPose, avatarPose, i0, 0);
    if (hasHips)
        ComputeGlobalNode(humanSkeleton, poseB, poseB, 1, 1);
    // The swap has to sit between the global and local conversions: the hips then become local to
    // the new root, which makes up for the change of parent.
    poseB.m_X[0] = avatarPose.m_X[i0];
    ComputeLocalChain(avatarSkeleton, avatarPose, avatarPose, i0, 0);
    if (hasHips)
        ComputeLocalChain(humanSkeleton, poseB, poseB, 1, 1);
    // The root now takes the node's local transform, so the scatter writes back to node i0 what it
    // already holds.
    poseB.m_X[0] = avatarPose.m_X[i0];

    // The map and the pose may differ in length, and the scatter must not read past the shorter
    // one.
    const uint32_t count =
        avatar.m_HumanSkeletonIndexCount < poseB.m_Count ? avatar.m_HumanSkeletonIndexCount : poseB.m_Count;
    ScatterSkeletonPose(poseB, avatarPose, count, avatar.m_HumanSkeletonIndexArray.Get());
}

// Fills the bones from firstBone on, one channel at a time, so a bone may take its rotation from
// the values and its position from the default pose. The bindings, and skip when given, need an
// entry for every bone visited.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const BoneBinding* bindings, SkeletonPose& destination, const int32_t* skip,
                          uint32_t firstBone)
{
    // The smallest of the three counts bounds the loop; with 50 skeleton nodes, 48 pose slots and
    // 40 defaults, 40 bones are visited at most.
    uint32_t count = skeleton.m_Count < destination.m_Count ? skeleton.m_Count : destination.m_Count;
    if (defaultPose.m_Count < count)
        count = defaultPose.m_Count;
    // A negative index means unbound, and one past the end is treated alike: index 7 with 7 values
    // takes the fallback.
    auto pick = [](int32_t index, uint32_t size, const OffsetPtr<float4>& source, const float4& fallback)
    { return index >= 0 && uint32_t(index) < size ? source[size_t(index)] : fallback; };
    for (uint32_t i = firstBone; i < count; ++i)
    {
        // Any entry other than -1 leaves the bone's existing transform untouched, without even
        // applying the default.
        if (skip != nullptr && skip[i] != -1)
            continue;
        const BoneBinding& binding = bindings[i];
        const xform& fallback = defaultPose.m_X[i];
        xform& x = destination.m_X[i];
        x.t = pick(binding.m_Position, values.m_PositionCount, values.m_PositionValues, fallback.t);
        x.q = pick(binding.m_Rotation, values.m_QuaternionCount, values.m_QuaternionValues, fallback.q);
        x.s = pick(binding.m_Scale, values.m_ScaleCount, values.m_ScaleValues, fallback.s);
    }
}

// The reverse copy, from bones to values. Channels with no valid binding are dropped and value
// slots that no bone is bound to keep their contents. If two bones share a slot, the one with the
// higher index wins.
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const BoneBinding* bindings,
                          ValueArray& values)
{
    const uint32_t count = skeleton.m_Count < pose.m_Count ? skeleton.m_Count : pose.m_Count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoneBinding& binding = bindings[i];
        const xform& x = pose.m_X[i];
        if (binding.m_Position >= 0 && uint32_t(binding.m_Position) < values.m_PositionCount)
            values.m_PositionValues[size_t(binding.m_Position)] = x.t;
        if (binding.m_Rotation >= 0 && uint32_t(binding.m_Rotation) < values.m_QuaternionCount)
            values.m_QuaternionValues[size_t(binding.m_Rotation)] = x.q;
        if (binding.m_Scale >= 0 && uint32_t(binding.m_Scale) < values.m_ScaleCount)
            values.m_ScaleValues[size_t(binding.m_Scale)] = x.s;
    }
}
} // namespace tarvel
