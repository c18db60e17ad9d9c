#pragma once
// AnimationClip (74): one animation. Curves keyed by a path in the animated hierarchy (rotation,
// position and scale per path, float and object-reference curves per property), events sorted by
// time, a sample rate, a wrap mode and local bounds. Legacy clips (type 1) are played by the
// Animation component; clips of types 2 and 3 belong to the state-machine animator.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/animation/AnimationEvent.h"
#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animation/Motion.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/meshes/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/objects/PPtr.h"

class AnimationState;
namespace Velto
{
class Component;
}

struct Vector3Curve
{
    core::string path;
    AnimationCurveVec3 curve;
    uint32_t hash = 0; // the curve identity's hash, computed on first binding

    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    AnimationCurve curve;
    core::string attribute;
    core::string path;
    int classID = 0;
    PPtr<MonoScript> script;
    uint32_t hash = 0; // the curve identity's hash, computed on first binding

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0F;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::vector<PPtrKeyframe> curve;
    core::string attribute;
    core::string path;
    int classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// One bound value of a clip made for the animator: 20 bytes in files, no padding.
struct ClipGenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

struct AnimationClipBindingConstant
{
    std::vector<ClipGenericBinding> genericBindings;
    std::vector<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// The states using a clip; the clip tells them when it changes and when it goes away.
typedef std::vector<AnimationState*> AnimationClipStateList;
typedef void (*ClipModifiedCallback)(class AnimationClip* clip, AnimationClipStateList& states);
void SetClipModifiedCallback(ClipModifiedCallback callback);

// Fires one event on the target component's game object (the event dispatch lives with the
// component, which installs it).
typedef void (*AnimationEventDispatch)(AnimationEvent& event, AnimationState* state,
                                       Velto::Component* target);
void SetAnimationEventDispatch(AnimationEventDispatch dispatch);
void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Velto::Component* target);

// What the animator reads about a compiled clip before it builds its bindings: eleven counters.
struct MuscleClipInfo
{
    uint32_t muscleClipSize = 0;
    uint32_t positionCurves = 0;
    uint32_t rotationCurves = 0;
    uint32_t scaleCurves = 0;
    uint32_t muscleCurves = 0;
    uint32_t genericCurves = 0;
    uint32_t pptrCurves = 0;
    uint32_t totalCurves = 0;
    uint32_t constantCurves = 0;
    uint32_t denseCurves = 0;
    uint32_t streamedCurves = 0;
};

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3
    };
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<PPtrCurve> PPtrCurves;
    typedef std::vector<AnimationEvent> Events;

    AnimationClip(int memLabel, int creationMode);
    ~AnimationClip() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    // An unknown animation type becomes legacy, without compiled data.
    void CheckConsistency() override;
    // After a read: non-finite values and curve keys out of time order in the curves, the
    // events, the sample rate and the bounds are repaired, with one error naming the clip.
    void RepairLoadedValues();

    bool IsLegacy() const { return m_AnimationType == kLegacy; }
    bool IsAnimatorMotion() const { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }

    // Adds, replaces or (null curve) removes a curve; legacy clips only. scriptInstanceID is a
    // MonoScript or 0.
    void SetCurve(const core::string& path, int classID, int scriptInstanceID, const core::string& attribute,
                  const AnimationCurve* curve);
    void ClearCurves();
    void EnsureQuaternionContinuity();
    void AddEvent(const AnimationEvent& event);

    // (start, stop), cached until the next change.
    std::pair<float, float> GetRange();
    float GetLength();
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }

    bool HasEvents() const { return !m_Events.empty(); }
    const Events& GetEvents() const { return m_Events; }
    Events& GetEvents() { return m_Events; }
    void SetEvents(const AnimationEvent* events, int count);
    // The events passed when the play time moves from `from` to `to`, with no state.
    void FireAnimationEvents(float from, float to, Velto::Component& target);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

    AnimationClipStateList& GetStateList() { return m_States; }

    // The compiled clip, treated as absent while m_MuscleClipSize is 0.
    ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClipSize != 0 ? m_MuscleClip.get() : nullptr; }
    // Kept even without a size: what the last transfer made or read.
    ClipMuscleConstant* GetMuscleClipStorage() const { return m_MuscleClip.get(); }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    // Fresh compiled curves of `size` bytes, for tools that build clips in memory.
    ClipMuscleConstant& NewMuscleClip(uint32_t size)
    {
        m_MuscleClip.reset(new ClipMuscleConstant());
        m_MuscleClipSize = size;
        return *m_MuscleClip;
    }
    // Zeros (apart from the size) without a compiled clip.
    void GetMuscleClipInfo(MuscleClipInfo& info) const;

    // Compressed form of every rotation curve (the negative-time notice is given at most once).
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed);
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    // The modification step: the users and states are told, the range is computed afresh.
    void ClipWasModified(bool clearMuscleClip);

private:
    ChainedAllocator m_MuscleAllocator;
    AnimationClipStateList m_States;
    float m_SampleRate;
    bool m_Compressed;
    bool m_UseHighQualityCurve;
    int m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int m_AnimationType;
    uint32_t m_MuscleClipSize;
    // Owned by the clip itself rather than carved from the chained allocator: the reader never
    // reserves a block of the file's m_MuscleClipSize.
    std::unique_ptr<ClipMuscleConstant> m_MuscleClip;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
};

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", 0x10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 0x10);
    transfer.Align();
    if (transfer.IsWriting() && m_Compressed)
    {
        QuaternionCurves none;
        std::vector<CompressedAnimationCurve> compressed;
        CompressRotationCurves(compressed);
        transfer.Transfer(none, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    else if (transfer.IsReading())
    {
        QuaternionCurves read;
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_Compressed ? read : m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        // Plain curves under a compressed flag (hand-made data) are kept rather than dropped.
        if (m_Compressed && !(compressed.empty() && !read.empty()))
            DecompressRotationCurves(compressed);
        else if (m_Compressed)
            m_RotationCurves.swap(read);
        for (QuaternionCurve& curve : m_RotationCurves)
            curve.curve.InvalidateCache();
    }
    else
    {
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if (!m_MuscleClip)
        m_MuscleClip.reset(new ClipMuscleConstant());
    transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", 1);
    if (transfer.IsReading())
    {
        for (Vector3Curve& curve : m_PositionCurves)
            curve.curve.InvalidateCache();
        for (Vector3Curve& curve : m_ScaleCurves)
            curve.curve.InvalidateCache();
    }
    if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
        RepairLoadedValues();
}

void RegisterAnimationClipClasses();
