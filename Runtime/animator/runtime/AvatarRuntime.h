#pragma once
// The avatar side of an animator's runtime: its frame input, the memory kept from frame to frame,
// the scratch poses and the output, and the passes run after the controller has mixed its result:
// advancing the avatar root, turning the human pose into skeleton poses, the feet goals, the IK
// pass and the move of the human skeleton pose onto the avatar skeleton.
#include <cstdint>

#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/runtime/RootMotion.h"

namespace tarvel
{
struct ControllerRunMemory;
struct ControllerRunWorkspace;
struct GotoStateRequest;

struct AvatarFrameInput
{
    GotoStateRequest* m_GotoStateRequests = nullptr;
    float m_DeltaTime = 0.0F;
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1.0F;
    float m_FeetPivotActive = 1.0F;
    bool m_StabilizeFeet = false;
    bool m_SecondFlag = false;
    uint32_t m_Word = 0;
    bool m_LayersAffectMassCenter = false;
};

struct alignas(16) AvatarRunMemory
{
    OffsetPtr<ControllerRunMemory> m_ControllerMemory;
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight;
    bool m_FirstEval;
    bool m_SkeletonPoseOutputReady;
};

static_assert(sizeof(AvatarRunMemory) == 192 && offsetof(AvatarRunMemory, m_AvatarX) == 16 &&
                  offsetof(AvatarRunMemory, m_PivotWeight) == 176 &&
                  offsetof(AvatarRunMemory, m_FirstEval) == 180,
              "avatar run memory layout");

enum
{
    kFootSpeedLeftT = 0,
    kFootSpeedLeftQ = 1,
    kFootSpeedRightT = 2,
    kFootSpeedRightQ = 3,
};

struct alignas(16) AvatarRunWorkspace
{
    SkeletonPose* m_PoseA = nullptr;
    SkeletonPose* m_PoseB = nullptr;
    SkeletonPose* m_PoseC = nullptr;
    SkeletonPose* m_RootMotionPoseA = nullptr;
    SkeletonPose* m_RootMotionPoseB = nullptr;
    HumanPose* m_ReferencePose = nullptr;
    ControllerRunWorkspace* m_ControllerWorkspace = nullptr;
    math::xform m_PredictedAvatarX = math::IdentityXform();
    math::float4 m_FootSpeeds = math::float4{0.0F, 0.0F, 0.0F, 0.0F};
    bool m_IKOnFeet = false;
};

struct AvatarRunOutput
{
    ValueArray* m_Values = nullptr;
    SkeletonPose* m_AvatarSkeletonPose = nullptr;
    RootMotionRecord* m_Motion = nullptr;
    HumanPose* m_MassCenterPose = nullptr;
    HumanPose* m_FullPose = nullptr;
};

// Indices of one bone's position, rotation and scale among a value array's vectors; -1 unbound.
struct BoneBinding
{
    int32_t m_Position = -1;
    int32_t m_Rotation = -1;
    int32_t m_Scale = -1;
};

// An avatar constant over existing parts, with its node maps; all parts may be null.
AvatarConstant* BuildAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* skeletonPose,
                                    SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                    int32_t rootMotionBoneIndex, const math::xform& rootMotionBoneX,
                                    memory::Allocator& allocator);
// Frees the node maps and the record, not the parts.
void FreeAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

AvatarFrameInput* NewAvatarFrameInput(memory::Allocator& allocator);
void FreeAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator);
AvatarRunMemory* NewAvatarRunMemory(memory::Allocator& allocator);
// The controller memory is freed on its own.
void FreeAvatarRunMemory(AvatarRunMemory* memory, memory::Allocator& allocator);
AvatarRunWorkspace* NewAvatarRunWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
void FreeAvatarRunWorkspace(AvatarRunWorkspace* workspace, memory::Allocator& allocator);
AvatarRunOutput* NewAvatarRunOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                    memory::Allocator& allocator);
// Also frees the output values.
void FreeAvatarRunOutput(AvatarRunOutput* output, memory::Allocator& allocator);

// Only for a human avatar or one with a root-motion bone.
void AdvanceAvatarX(const AvatarConstant& avatar, const AvatarFrameInput& input,
                    const AvatarRunOutput& output, AvatarRunMemory& memory, AvatarRunWorkspace& workspace);
void HumanPosePass(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarRunOutput& output,
                   AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                   const ControllerConstant* controller);
// Sets one foot goal of the full pose (left: goal 0), limited by the previous foot when the feet
// are stabilized, and offset by the feet spacing.
void StabilizeFootGoal(bool left, const AvatarConstant& avatar, const AvatarFrameInput& input,
                       AvatarRunMemory& memory, AvatarRunWorkspace& workspace, AvatarRunOutput& output);
void IKPass(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarRunOutput& output,
            AvatarRunMemory& memory, AvatarRunWorkspace& workspace, const ControllerConstant* controller);
// An avatar whose first human node has no avatar counterpart is left untouched.
void HumanToAvatarSkeleton(const AvatarConstant& avatar, const AvatarFrameInput& input,
                           AvatarRunOutput& output, AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                           const ControllerConstant* controller);

// Local transforms of bones firstBone.. from the values; an unbound channel (or an index outside the
// values) takes the default pose's. A skip entry other than -1 leaves its bone alone.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const BoneBinding* bindings, SkeletonPose& destination, const int32_t* skip,
                          uint32_t firstBone);
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const BoneBinding* bindings,
                          ValueArray& values);
} // namespace tarvel
