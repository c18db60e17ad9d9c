#pragma once
// Animation (111): plays a list of legacy clips on its game object without a state machine. One
// AnimationState per clip, played by name with immediate starts, cross-fades, additive blends,
// layers and queues; every update advances the states and samples the clips' curves into the
// animated properties. The AnimationManager updates the registered components from the player
// loop, once per frame or once per fixed step.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationState.h"
#include "Runtime/animation/LegacyCurveBinder.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class Transform;
class Renderer;

class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kStopSameLayer = 0,
        kQueueAfterOthers = 1,
        kStopAll = 4
    };
    enum
    {
        kCompleteOthers = 0,
        kPlayNow = 2
    };

    Animation(int memLabel, int creationMode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    AnimationClip* GetClip() const { return m_Animation; }
    void SetDefaultClip(AnimationClip* clip) { m_Animation = clip; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool on) { m_PlayAutomatically = on; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool on);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);

    // Culling type 1: the renderers of the hierarchy decide whether the component is updated.
    void RegisterRenderers();
    void ClearRenderers();
    void UpdateVisibility();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const std::vector<Renderer*>& GetRenderers() const { return m_Renderers; }

    bool Play(const core::string& name, int mode);
    void PlayState(AnimationState& state, int mode);
    bool PlayDefaultAnimation(int mode);
    void CrossFade(const core::string& name, float fadeLength, int mode);
    void CrossFadeState(AnimationState& target, float fadeLength, int mode, bool purgeQueue);
    void Blend(const core::string& name, float targetWeight, float fadeLength);
    AnimationState* QueueByName(const core::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueState(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void StopByName(const core::string& name);
    void Rewind();
    void RewindByName(const core::string& name);
    bool IsPlaying();
    bool IsPlaying(const core::string& name);
    void SyncLayer(int layer) { m_SyncedLayers.insert(layer); }

    void AddClip(AnimationClip* clip, const core::string& newName, int firstFrame, int lastFrame,
                 bool addLoopFrame);
    void RemoveClip(AnimationClip* clip);
    void RemoveClip(const core::string& name);
    int GetClipCount() const { return int(m_Animations.size()); }
    void SetClips(const std::vector<AnimationClip*>& clips);

    AnimationState* GetState(const core::string& name);
    AnimationState* GetStateAtIndex(int index);
    int GetStateCount();
    void BuildStates();

    // Advances every enabled state to `now`, starts queued clips and samples.
    void UpdateAnimation(double now);
    void SampleIfNeeded();
    void SampleAnimation();

    // The manager's two lists: frame and fixed step.
    bool IsLinked() const { return m_Linked; }
    const std::vector<BoundAnimationCurve>& GetBoundCurves() const { return m_BoundCurves; }
    // The topmost animated transforms: a descendant of an animated transform is not listed.
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    // Bit 1 positions, 2 rotations, 8 scales: what the affected transforms are told changed.
    int GetAffectedChangeMask() const { return m_AffectedChangeMask; }
    int GetActiveCacheCount() const { return m_ActiveCacheCount; }

private:
    struct QueueEntry
    {
        int playMode;
        float fadeLength;
        AnimationState* clone;
    };

    AnimationClip* CheckLegacyClip(AnimationClip* clip);
    AnimationState* CreateQueuedClone(AnimationState& state);
    AnimationState* MakeState(AnimationClip* clip, const core::string& name);
    void DestroyState(AnimationState* state);
    bool HasState(const AnimationState* state) const;
    void ProcessQueue(bool& sampleNeeded);
    float RemainingTime(int layer, bool allLayers) const;
    void ValidateBindings();
    void RebuildBindings();
    void SortStates();
    bool BuildActiveCache();
    // The share of each state (in sorted order) in one bound curve; false when none takes part.
    bool CalculateWeights(size_t curve, bool cached, std::vector<float>& weights) const;
    void BlendCurve(size_t curve, const std::vector<float>& weights, Object*& fieldOwner);
    void BlendCached();
    void BlendGeneral();
    void BlendAdditive();
    void ReleaseBindings();
    void ReportNotFound(const core::string& name);
    void ReportNotAttached(const AnimationState& state);
    static void OnRendererEvent(void* userData, Object* sender, int eventKind);
    void CollectRenderers(Transform& transform);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int m_CullingType;

    bool m_Visible;
    std::vector<Renderer*> m_Renderers;
    bool m_Linked;
    int m_ChangeBits;
    std::vector<BoundAnimationCurve> m_BoundCurves;
    std::vector<Transform*> m_AffectedTransforms;
    int m_AffectedChangeMask;
    // The blend states of the last sample, in sorted order; each bound curve's state mask refers to them.
    enum
    {
        kActiveCacheSize = 32
    };
    AnimationState* m_ActiveCache[kActiveCacheSize];
    int m_ActiveCacheCount;
    std::vector<AnimationState*> m_States;
    std::set<int> m_SyncedLayers;
    std::vector<QueueEntry> m_Queue;
};

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = 1;
}

// The script object a handler taking an AnimationEvent receives, made and retired by the bindings.
typedef struct _MonoObject MonoObject;
void SetAnimationEventLending(MonoObject* (*lend)(AnimationEvent& event), void (*giveBack)(MonoObject* lent));

// The manager of playing animations: the player loop's animation slot.
void AnimationManagerUpdate();
// Registers Motion, AnimationClip and Animation; the animator's classes keep their placeholders.
void RegisterAnimationClasses(const AnimationHost* host);
