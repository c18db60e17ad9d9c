#pragma once
// The playback record of one clip inside an Animation component: time, speed, weight, layer, wrap
// and blend mode, fades, the event-scan position and the mixing-transform filter. States are plain
// objects owned by their component, never serialized.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/core/strings/String.h"

class AnimationClip;
class Animation;
class Transform;
struct BoundAnimationCurve;

class AnimationState
{
public:
    enum
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kDestroyAfterPlay = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeStarted = 0x20,
        kMarkedForDestruction = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventScanMask = 0x600,
        kEventSeek = 0x200,
        kEventNoneAhead = 0x400,
        kEventPaused = 0x600,
    };
    enum
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8,
    };
    enum
    {
        kBlend = 0,
        kAdditive = 1
    };
    // One curve pointer per bound curve of the component; null where this clip has none.
    typedef void* CurvePointer;

    AnimationState();
    ~AnimationState();

    void Init(const core::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);
    void Cleanup();

    static float WrapTime(float t, float start, float end, int wrapMode);

    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetEnabled(bool enabled);
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetTime() const { return float(m_Time); }
    double GetDoubleTime() const { return m_Time; }
    void SetTime(float t);
    float GetWrappedTime() const { return m_WrappedTime; }
    // Time and speed over the range end (the state's length), 0 for a clip of no length.
    float GetNormalizedTime() const;
    void SetNormalizedTime(float t);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    void SetPlayingSpeed(float speed) { m_PlayingSpeed = speed; }
    float GetNormalizedSpeed() const;
    void SetNormalizedSpeed(float speed);
    float GetLength() const { return m_RangeEnd; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_ChangeBits |= 2;
    }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    const core::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const core::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    int GetChangeBits() const { return m_ChangeBits; }
    void ClearChangeBits() { m_ChangeBits = 0; }

    void AddMixingTransform(Transform* transform, bool recursive);
    void RemoveMixingTransform(Transform* transform);
    bool ShouldMixTransform(Transform* transform) const;

    void Stop();
    void SetupFade(float target, float length, bool stopWhenDone);
    void SetWeightImmediate(float weight);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    // Advances to `now` (global time); true when a fade-out stopped the state.
    bool UpdateTime(double now, Animation& owner);

    void BeginFinalSample();
    void EndFinalSample();

    void AllocateCurves(int count);
    void ReleaseCurves();
    void ShareCurves(const AnimationState& source);
    CurvePointer* GetCurves() const { return m_Curves; }

    // The clip-modified notification: (clip, its states) or (null, its states) when it goes away.
    static void OnClipChanged(AnimationClip* clip, std::vector<AnimationState*>& states);

    // The script wrapper (a GC handle), 0 when scripts never asked for the state.
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }
    // Clears the wrapper's reference to the state (installed by the bindings).
    static void SetScriptWrapperRelease(void (*release)(AnimationState& state));

private:
    bool StepFade(float dt, bool force);
    bool UpdateFading(float dt);
    void RecomputeStopTime();
    int EventScan() const { return int(m_Flags & kEventScanMask); }
    void SetEventScan(int scan) { m_Flags = (m_Flags & ~uint32_t(kEventScanMask)) | uint32_t(scan); }
    // The event scan of one time step (see Animation events).
    bool FireEvents(float target, bool forward, Animation& owner, float anchorClipTime, double anchorPlayTime,
                    bool mirrored);
    void FireEventsOfStep(double t0, double t, float w, float w1, Animation& owner);

    uint32_t m_ScriptHandle;
    CurvePointer* m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    int m_Layer;
    float m_Speed;
    float m_PlayingSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint32_t m_Flags;
    int m_EventIndex;
    int m_ChangeBits;
    int m_WrapMode;
    int m_BlendMode;
    float m_FadeSpeed;
    float m_TimeAtStop;
    float m_SavedWeight;
    float m_RangeStart;
    float m_RangeEnd;
    AnimationClip* m_Clip;
    core::string m_Name;
    core::string m_ParentName;
    std::map<int, bool> m_MixingTransforms;
};

// The component clock: the time manager's current time (fixed-step time inside a fixed step).
struct AnimationHost
{
    double (*currentTime)();
    bool (*insideFixedStep)();
    // Stores the manager's update into the player loop's animation slot.
    void (*installLoopHook)(void (*update)());
    // Publishes the network provider (null removes it) where the network views look for it.
    void (*setNetworkProvider)(class IAnimationStateNetworkProvider* provider);
};
void SetAnimationHost(const AnimationHost* host);
const AnimationHost* GetAnimationHost();
double AnimationCurrentTime();
