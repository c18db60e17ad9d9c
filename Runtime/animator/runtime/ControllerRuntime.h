#pragma once
// The controller side of an animator's runtime: the memory kept from frame to frame (state
// machines, layer weights, parameters, transition snapshots), the scratch workspace sized once so
// that evaluation never allocates, and the state-machine pass of a frame.
#include <cstdint>

#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/RootMotion.h"
#include "Runtime/animator/runtime/StateMachine.h"

namespace tarvel
{
struct InterruptionSnapshot
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueMask> m_DynamicValuesBlendingMask;
    OffsetPtr<RootMotionRecord> m_MotionBlending; // null without root motion
    OffsetPtr<HumanPose> m_HumanPoseBlending;     // null without a human
    float m_BlendFactor;
};

struct ControllerRunMemory
{
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<StateMachineRunMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount;
    OffsetPtr<InterruptionSnapshot> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
};

static_assert(sizeof(InterruptionSnapshot) == 36 && sizeof(ControllerRunMemory) == 40 &&
                  offsetof(ControllerRunMemory, m_LayerWeights) == 24,
              "controller run memory layout");

struct ClipPlaybackRecord
{
    int32_t m_ClipID = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0F;
    float m_PreviousTime = 0.0F;
    float m_Time = 0.0F;
    bool m_Reverse = false;
};

struct ClipSlots
{
    ValueArray** m_Values = nullptr;
    RootMotionRecord** m_Motion = nullptr; // null without root motion
    HumanPose** m_Poses = nullptr;         // null without a human
    float* m_Weights = nullptr;
    uint32_t m_Capacity = 0;
};

struct ControllerRunWorkspace
{
    StateMachineScratch** m_Scratches = nullptr;
    StateMachineFrameOutput** m_Outputs = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr;
    ClipSlots* m_ClipSlots = nullptr;
    OffsetPtr<ValueArray> m_LayerValues;
    OffsetPtr<RootMotionRecord> m_LayerMotion;
    OffsetPtr<HumanPose> m_LayerPose;
    uint32_t m_PlaybackCount = 0;
    ClipPlaybackRecord* m_Playback = nullptr;
    ValueArray* m_ReferenceStartValues = nullptr;
    ValueArray* m_ReferenceStopValues = nullptr;
    ValueMask* m_ClipMask = nullptr;
    ValueMask* m_LayerMask = nullptr;
    ValueMask* m_UnwrittenMask = nullptr;
    uint8_t* m_TriggerConsumed = nullptr; // one per bool parameter; null without any
    uint32_t m_TriggerCount = 0;
    bool m_IKPending = false;
    bool m_PoseOutputPending = false;
};

// A one-layer set-up builds these at run time. The layer's binding and default weight are the caller's.
LayerConstant* BuildLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                  memory::Allocator& allocator);
// Numbers the leaves of every layer's states in one run across the whole controller.
ControllerConstant* BuildControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
                                            uint32_t stateMachineCount,
                                            StateMachineConstant* const* stateMachines,
                                            ValueArrayConstant* values, ValueArray* defaultValues,
                                            memory::Allocator& allocator);

ControllerRunMemory* NewControllerRunMemory(const ControllerConstant& controller,
                                            const AvatarConstant& avatar, const AnimationSet& set,
                                            const ValueArrayConstant& animatedValues,
                                            memory::Allocator& allocator);
void FreeControllerRunMemory(ControllerRunMemory* memory, memory::Allocator& allocator);
ControllerRunWorkspace* NewControllerRunWorkspace(const ControllerConstant& controller,
                                                  const AvatarConstant& avatar, const AnimationSet& set,
                                                  const ValueArrayConstant& animatedValues,
                                                  memory::Allocator& allocator);
void FreeControllerRunWorkspace(ControllerRunWorkspace* workspace, memory::Allocator& allocator);
ClipSlots* NewClipSlots(uint32_t clipCount, const ValueArrayConstant& animatedValues, bool withMotion,
                        bool withHuman, memory::Allocator& allocator);
void FreeClipSlots(ClipSlots* slots, memory::Allocator& allocator);
ClipPlaybackRecord* NewClipPlaybackRecords(uint32_t count, memory::Allocator& allocator);

// Advances every state machine once; triggers consumed by any of them are reset after all have run.
void EvaluateStateMachines(const AvatarConstant* avatar, const AvatarFrameInput& input,
                           AvatarRunOutput* output, AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                           const ControllerConstant* controller, const AnimationSet& set);
} // namespace tarvel
