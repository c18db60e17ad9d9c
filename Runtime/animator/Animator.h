#pragma once
// Animator (95): plays a controller against an optional avatar on its game object's hierarchy.
// It keeps the runtime set the evaluation works from (avatar and controller records, the clip
// memories and the bindings to the scene), built lazily and torn down whenever the controller,
// the avatar or the hierarchy mode changes; the AnimatorManager updates it every frame.
#include <cstdint>
#include <vector>

#include "Runtime/animation/AnimatorOverrideController.h"
#include "Runtime/animator/AnimatorBindings.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/memory/Allocators.h"
#include "Runtime/animator/runtime/AvatarPlayback.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

namespace tarvel
{
struct StateMachineConstant;
struct StateMachineRunMemory;
} // namespace tarvel

struct AnimatorRuntimeSet
{
    tarvel::AvatarConstant* m_AvatarConstant = nullptr;
    tarvel::AvatarFrameInput* m_Input = nullptr;
    tarvel::AvatarRunOutput* m_Output = nullptr;
    tarvel::AvatarRunMemory* m_Memory = nullptr;
    tarvel::AvatarRunWorkspace* m_Workspace = nullptr;
    const tarvel::ControllerConstant* m_Controller = nullptr;
    tarvel::AnimatorClipMemories* m_ClipMemories = nullptr;
    tarvel::AnimatorBindingSet* m_Bindings = nullptr;
    tarvel::SkeletonTransformBindings* m_SkeletonBindings = nullptr;
    const tarvel::ControllerClipBindings* m_ClipBindings = nullptr; // not owned
    uint32_t m_FlattenedSize = 0;
    bool m_OwnsAvatarConstant = false;
};

enum AnimatorParameterResult
{
    kParameterOK = 0,
    kParameterTypeMismatch = 1,
    kParameterDoesNotExist = 2,
    kParameterNotInitialized = 3,
    kParameterControlledByCurve = 4,
    kParameterReplaying = 5,
};

// The id of a parameter name.
uint32_t AnimatorParameterId(const char* name);
// The text a script call gives for a result, empty for none: `name` or else "Hash <id>".
core::string AnimatorParameterResultText(int result, const char* name, uint32_t id);

// The frame of IK goal `goal` (0..3) relative to its limb's end bone.
const tarvel::math::float4& AnimatorGoalAxis(int goal);

class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kUpdateNormal = 0,
        kUpdatePhysics = 1,
        kUpdateUnscaled = 2,
    };

    Animator(int memLabel, int creationMode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    int GetCullingMode() const { return m_CullingMode; }
    // 1: animate only while a renderer of the hierarchy is visible.
    void SetCullingMode(int mode);
    // Watches the first renderer of each object of the hierarchy (culling mode 1 only).
    void RegisterCullingRenderers();
    void SetVisible(bool visible) { m_Visible = visible; }
    // The avatar root follows the transform's world position (0x1), rotation (0x2) and scale (0x8).
    void TransformChanged(int mask);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool on) { m_ApplyRootMotion = on; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // False once the hierarchy is optimized: the skeleton lives in the pose, and only the root's
    // exposed children are placed from it.
    void SetHasTransformHierarchy(bool on);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool on) { m_AllowConstantClipSamplingOptimization = on; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool IsVisible() const { return m_Visible; }

    // Builds the set from the current controller and avatar; nothing without an active game object.
    // Asked for while an update pass runs, both wait for the pass to end.
    void BuildRuntimeSet();
    void ClearRuntimeSet();
    // Counts the set's builds and clears, so a pass can tell that the set it holds is gone.
    uint32_t GetRuntimeSetGeneration() const { return m_SetGeneration; }
    bool HasDeferredRuntimeSetChange() const { return m_DeferredSetChange != kNoSetChange; }
    // Runs the clear or build deferred by a pass.
    void ApplyDeferredRuntimeSetChange();
    // True when the set holds a controller memory, building it first when it does not.
    bool EnsureRuntimeSet();
    AnimatorRuntimeSet& GetRuntimeSet() { return m_Set; }
    const AnimatorRuntimeSet& GetRuntimeSet() const { return m_Set; }
    Transform& GetAvatarRoot();

    // Poses the hierarchy with one clip made for the animator at `time` (seconds), through a private
    // one-state controller on this animator's avatar and bindings; the runtime set is not touched.
    // False when the clip is not made for the animator or has no compiled curves (a humanoid is then
    // put in its default pose), and for a call made while a sample is being written.
    bool SampleSingleClip(AnimationClip& clip, float time);
    // Drops the set the last sample was made with, all at once.
    void ClearSamplingSet();
    const AnimatorRuntimeSet& GetSamplingSet() const { return m_SamplingSet; }

    // Last evaluation's root motion in world space.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    void SetDeltas(const Vector3f& position, const Quaternionf& rotation)
    {
        m_DeltaPosition = position;
        m_DeltaRotation = rotation;
    }

    // Parameters by id (the CRC-32 of the name); each returns an AnimatorParameterResult.
    int SetFloat(uint32_t id, float value);
    int SetFloatDamped(uint32_t id, float target, float dampTime, float deltaTime);
    int GetFloat(uint32_t id, float& value);
    int SetInteger(uint32_t id, int32_t value);
    int GetInteger(uint32_t id, int32_t& value);
    // Bools and triggers alike.
    int SetBool(uint32_t id, bool value);
    int GetBool(uint32_t id, bool& value);
    int SetTrigger(uint32_t id) { return SetBool(id, true); }
    int ResetTrigger(uint32_t id) { return SetBool(id, false); }
    // kParameterControlledByCurve when a clip curve drives it, kParameterOK when none does.
    int IsParameterControlledByCurve(uint32_t id);

    // Root motion, body and the IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand). Goals
    // and the body live in the pose the IK pass reads, so scripts set them from "OnAnimatorIK".
    bool IsHumanRuntime() const;
    Vector3f GetRootPosition() const;
    void SetRootPosition(const Vector3f& position);
    Quaternionf GetRootRotation() const;
    void SetRootRotation(const Quaternionf& rotation);
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    float GetPivotWeight() const;
    float GetGravityWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool on);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool on);
    Vector3f GetIKPosition(int goal) const;
    void SetIKPosition(int goal, const Vector3f& position);
    Quaternionf GetIKRotation(int goal) const;
    void SetIKRotation(int goal, const Quaternionf& rotation);
    float GetIKPositionWeight(int goal) const;
    void SetIKPositionWeight(int goal, float weight);
    float GetIKRotationWeight(int goal) const;
    void SetIKRotationWeight(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                         float clampWeight);
    // The transform bound to a human bone (0..53), or null.
    Transform* GetBoneTransform(int humanBone);
    bool IsBoneTransform(const Transform* transform) const;

    // Target matching: target 0 root, 1 body, 2..5 the goals; the window is in normalized time of
    // layer 0's state and is moved into its current loop.
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                     const tarvel::math::float4& weightMask, float startNormalizedTime,
                     float targetNormalizedTime);
    // complete: the next evaluation ends the match at its target; else it stops now.
    void InterruptMatchTarget(bool complete);
    bool IsMatchingTarget() const { return !(m_Match.startTime < 0.0F); }
    void SetTarget(int target, float targetNormalizedTime);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    // The set rebuilt from the current controller, avatar and hierarchy.
    void Rebind();

    // States and layers. An invalid layer gives the empty result; one out of range is logged.
    struct StateInfo
    {
        uint32_t m_NameID = 0;
        uint32_t m_PathID = 0;
        float m_NormalizedTime = 0.0F;
        float m_Length = 0.0F;
        uint32_t m_TagID = 0;
        int32_t m_Loop = 0;
    };
    struct TransitionInfo
    {
        uint32_t m_ID = 0;
        uint32_t m_UserID = 0;
        float m_NormalizedTime = 0.0F;
    };
    struct ClipInfo
    {
        AnimationClip* m_Clip = nullptr;
        float m_Weight = 0.0F;
    };
    bool ValidateLayer(int layer) const;
    int GetLayerCount() const;
    core::string GetLayerName(int layer) const;
    // 1 for an invalid layer 0, else 0 when invalid.
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool IsInTransition(int layer) const;
    // The next state only while in transition; the zeroed record otherwise.
    StateInfo GetAnimatorStateInfo(int layer, bool next) const;
    TransitionInfo GetAnimatorTransitionInfo(int layer) const;
    std::vector<ClipInfo> GetAnimationClipState(int layer, bool next) const;
    // Layer -1 searches the layers; a time of minus infinity leaves a layer already in the state.
    void GotoState(int layer, uint32_t stateId, float normalizedTime, float transitionDuration,
                   float transitionTime);
    void Play(uint32_t stateId, int layer, float normalizedTime)
    {
        GotoState(layer, stateId, normalizedTime, 0.0F, 0.0F);
    }
    void CrossFade(uint32_t stateId, float transitionDuration, int layer, float normalizedTime)
    {
        GotoState(layer, stateId, normalizedTime, transitionDuration, 0.0F);
    }
    // Curve counts of the controller's clips, by kind and by storage; "Not initialized" without
    // a controller memory.
    core::string GetStats();

    // The recorder. Recorded frames belong to one runtime set: rebuilding the set discards them.
    enum
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecording = 2,
    };
    int GetRecorderMode() const { return m_RecorderMode; }
    void StartRecording(int frameCount);
    void StopRecording() { m_RecorderMode = kRecorderOff; }
    // Recording continues when it is on.
    void StartPlayback();
    void StopPlayback() { m_RecorderMode = kRecorderOff; }
    float GetRecorderStartTime() const { return m_Recorder.GetStartTime(); }
    float GetRecorderStopTime() const { return m_Recorder.GetStopTime(); }
    // -1 outside playback.
    float GetPlaybackTime() const { return m_RecorderMode == kRecorderPlayback ? m_PlaybackTime : -1.0F; }
    // Seeks only in playback.
    void SetPlaybackTime(float time);
    // True when the run memory is (now) one relocatable block.
    bool FlattenRunMemory();
    // Restores the recorded frame for `time`; the next evaluation steps by what lies between.
    void SeekRecordedFrame(float time);
    // The pass's hooks: the delta the next evaluation uses, and one recorded frame after a write.
    float TakePendingPlaybackDelta();
    void RecordAnimatorFrame(float deltaTime);
    const tarvel::AvatarPlayback& GetRecorder() const { return m_Recorder; }

    // What the evaluation job reads and writes of the match and the human outputs.
    struct MatchState
    {
        float startTime = -1.0F;
        int32_t stateID = -1;
        tarvel::math::float4 position = tarvel::math::float4{0.0F, 0.0F, 0.0F, 0.0F};
        tarvel::math::float4 rotation = tarvel::math::float4{0.0F, 0.0F, 0.0F, 1.0F};
        tarvel::math::float4 weightMask = tarvel::math::float4{1.0F, 1.0F, 1.0F, 0.0F};
        bool completeRequest = false;
    };
    MatchState& GetMatchState() { return m_Match; }
    void SetHumanOutputs(const Vector3f& pivot, const Vector3f& targetPosition,
                         const Quaternionf& targetRotation)
    {
        m_PivotPosition = pivot;
        m_TargetPosition = targetPosition;
        m_TargetRotation = targetRotation;
    }

    int32_t m_NormalListIndex = -1;
    int32_t m_PhysicsListIndex = -1;

private:
    // The state machine memory and constant of a valid layer; null otherwise.
    tarvel::StateMachineRunMemory* LayerMachine(int layer,
                                                const tarvel::StateMachineConstant*& constant) const;
    // The goal of the IK pose, or null (logged) for an index outside 0..3.
    tarvel::HumanGoal* IKGoal(int goal) const;
    tarvel::HumanPose* IKPose() const;
    // The parameter's entry and position for a setter (setter) or a getter; a result code.
    int FindParameter(uint32_t id, bool setter, uint32_t kindA, uint32_t kindB,
                      const tarvel::ValueConstant*& parameter);
    void SyncManagerMembership();
    void ClearCullingRenderers();
    static void OnRendererEvent(void* animator, Object* renderer, int kind);
    static void OnControllerModified(Object* user, RuntimeAnimatorController* controller);
    static void OnAvatarModified(Object* user, Avatar* avatar);
    void BuildRuntimeSetNow();
    void ClearRuntimeSetNow();
    // The avatar half of a set: the avatar's constant (or a default one), run records shaped by it,
    // the skeleton bindings and the root taken from the transform. The game object must have one.
    void BuildAvatarRuntime(AnimatorRuntimeSet& set, tarvel::AvatarConstant* avatar,
                            tarvel::memory::Allocator& allocator);
    // The controller half over an avatar half; the set keeps no controller memory when binding fails.
    void BuildControllerRuntime(AnimatorRuntimeSet& set, const tarvel::ControllerConstant& controller,
                                const tarvel::ControllerClipBindings& clipBindings,
                                tarvel::memory::Allocator& allocator);
    // True (and the change remembered) when a pass is running.
    bool DeferRuntimeSetChange(int change);

    enum
    {
        kNoSetChange,
        kDeferredClear,
        kDeferredBuild,
    };
    int m_DeferredSetChange = kNoSetChange;
    uint32_t m_SetGeneration = 0;
    bool m_Visible = true;
    std::vector<Object*> m_CullingRenderers;
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    tarvel::memory::TarvelAllocator m_Allocator;
    AnimatorRuntimeSet m_Set;
    ChainedAllocator m_SamplingAllocator;
    AnimatorRuntimeSet m_SamplingSet;
    // A sample is being written: what that sets off may not drop the set under it.
    bool m_Sampling = false;
    bool m_SamplingClearPending = false;
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    MatchState m_Match;
    tarvel::AvatarPlayback m_Recorder;
    int32_t m_RecorderMode = kRecorderOff;
    float m_PendingPlaybackDelta = 0.0F;
    float m_PlaybackTime = 0.0F;
    bool m_ApplyRootMotion = true;
    float m_Speed = 1.0F;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    // Subscriptions, so that they are dropped from what they were made on.
    int m_SubscribedAvatar = 0;
    int m_SubscribedController = 0;
};

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}

// The animators to update, in two lists by update mode, and the staged update pass.
class AnimatorManager
{
public:
    void Add(Animator& animator);
    void Remove(Animator& animator);
    const std::vector<Animator*>& GetNormalList() const { return m_Normal; }
    const std::vector<Animator*>& GetPhysicsList() const { return m_Physics; }

    // The four player-loop points; each does nothing for an empty list.
    void PhysicsEvaluate(float fixedDeltaTime);
    void PhysicsWrite(float fixedDeltaTime);
    // Due when the frame's delta time is above 0, or time is stopped and unscaled time runs.
    void NormalEvaluate(float deltaTime, float unscaledDeltaTime, float timeScale);
    void NormalWrite(float deltaTime, float unscaledDeltaTime, float timeScale);
    bool IsInPass() const { return m_InPass; }
    // The culling result; an animator that comes into view is brought up to date at once (evaluated
    // too when it never was).
    void SetAnimatorVisible(Animator& animator, bool visible);
    // Remembers an animator whose set change waits for the end of the pass.
    void DeferRuntimeSetChange(Animator& animator) { m_Deferred.push_back(animator.GetInstanceID()); }

    // The staged update of a batch: evaluate (controllers, events, root motion), then write (human pose,
    // pose output, write-back to the scene).
    void UpdateBatch(Animator* const* animators, size_t count, float deltaTime, bool evaluate, bool write,
                     float unscaledDeltaTime);

private:
    std::vector<Animator*> m_Normal;
    std::vector<Animator*> m_Physics;
    std::vector<int> m_Deferred;
    bool m_InPass = false;
};

// Null outside the animator classes' lifetime.
AnimatorManager* GetAnimatorManager();
// The player loop's four hooks, reading the frame's times from the caller.
struct AnimatorLoopTimes
{
    float deltaTime;
    float unscaledDeltaTime;
    float timeScale;
    float fixedDeltaTime;
};
typedef AnimatorLoopTimes (*AnimatorLoopTimeSource)();
// Returns the source it replaces.
AnimatorLoopTimeSource SetAnimatorLoopTimeSource(AnimatorLoopTimeSource source);
void AnimatorLoopPhysicsEvaluate();
void AnimatorLoopPhysicsWrite();
void AnimatorLoopNormalEvaluate();
void AnimatorLoopNormalWrite();

void RegisterAnimatorComponentClass();
