/*
 * Edits a clip's curves and events, validates and repairs loaded data, and works out the clip's
 * time range and the events passed in a playback step. SetCurve, ClearCurves, AddEvent and
 * SetEvents finish in ClipWasModified, which forgets the cached range, notifies the users and
 * hands the state list to a process-wide callback. Curve edits made that way also discard the
 * compiled clip, while event edits keep it. Code that changes curves or events through the
 * reference getters has to call ClipWasModified itself, because those getters tell nobody. Events
 * are kept in time order by AddEvent and SetEvents, and GetRange relies on that order.
 */
#include "Runtime/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/serialize/FiniteValueTransfer.h"

namespace
{
// Both hooks are shared by all clips and stay null until installed; while one is null, its
// notification or event dispatch is silently skipped.
ClipModifiedCallback s_ClipModified = nullptr;
AnimationEventDispatch s_EventDispatch = nullptr;

const float kInfinity = std::numeric_limits<float>::infinity();
// A streamed key: curve index and four coefficients.
const uint64_t kStreamedKeyBytes = 20;

bool BeginsWith(const core::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void LogClipError(const core::string& message)
{
    LogMessage(message.c_str(), 0, "", __LINE__, 1);
}

// Writes one channel of a vector or quaternion curve from a float curve: the keys become the union
// of both key sets' times, the other channels keep the values the old curve has at those times.
template <class T>
void MergeComponentCurve(AnimationCurveTpl<T>& target, const AnimationCurve& source, int channel)
{
    typedef KeyframeTpl<T> Key;
    std::vector<float> times;
    for (const Key& key : target.GetKeys())
        times.push_back(key.time);
    for (const Keyframe& key : source.GetKeys())
        times.push_back(key.time);
    std::sort(times.begin(), times.end());
    // Keys that share a time collapse into one here, and the searches below then take the first
    // key found at that time.
    times.erase(std::unique(times.begin(), times.end()), times.end());

    // Evaluation runs on a copy, so the caller's curve is left as it was.
    AnimationCurve sourceCopy = source;
    std::vector<Key> merged;
    merged.reserve(times.size());
    for (float t : times)
    {
        Key key;
        key.time = t;
        // The target keeps its old keys until Assign after the loop, so evaluating it in between
        // still gives the old curve.
        const std::vector<Key>& old = target.GetKeys();
        // Exact float comparison is enough, since t was copied unchanged from one of the two key
        // sets.
        auto found = std::find_if(old.begin(), old.end(), [t](const Key& k) { return k.time == t; });
        if (found != old.end())
            key = *found;
        else if (!old.empty())
            key.value = target.EvaluateClamp(t);
        const auto& sourceKeys = sourceCopy.GetKeys();
        auto own = std::find_if(sourceKeys.begin(), sourceKeys.end(),
                                [t](const Keyframe& k) { return k.time == t; });
        if (own != sourceKeys.end())
        {
            CurveValueTraits<T>::Component(key.value, channel) = own->value;
            CurveValueTraits<T>::Component(key.inSlope, channel) = own->inSlope;
            CurveValueTraits<T>::Component(key.outSlope, channel) = own->outSlope;
        }
        else
        {
            // The source has no key at this time, so the channel takes the sampled value with flat
            // tangents.
            CurveValueTraits<T>::Component(key.value, channel) = sourceCopy.EvaluateUncached(t);
            CurveValueTraits<T>::Component(key.inSlope, channel) = 0.0F;
            CurveValueTraits<T>::Component(key.outSlope, channel) = 0.0F;
        }
        merged.push_back(key);
    }
    target.Assign(merged.data(), merged.data() + merged.size());
    // The keys were replaced as a whole, so anything cached from the old ones must not be used for
    // the next evaluation.
    target.InvalidateCache();
}

// Picks the channel by the last letter of the attribute: "m_LocalPosition.y" gives 1. With three
// channels a trailing 'w' is not considered and gives -1, like any other unmatched ending.
int ChannelOf(const core::string& attribute, int channels)
{
    // back() must not be called on an empty string.
    if (attribute.empty())
        return -1;
    static const char kLetters[] = {'x', 'y', 'z', 'w'};
    for (int c = 0; c < channels; ++c)
        if (attribute.back() == kLetters[c])
            return c;
    return -1;
}

// The common rule of the three transform curve lists.
template <class Record, class Curve>
void SetTransformCurve(std::vector<Record>& records, const core::string& path, const core::string& attribute,
                       const AnimationCurve* curve, int channels, const char* wholeName,
                       const char* scriptName, const char* removalMessage, bool& changed)
{
    // Records are looked up by path alone, so one record holds all channels of that path, and
    // setting x, y and z in turn fills the same curve.
    auto found =
        std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.path == path; });
    if (curve != nullptr)
    {
        if (found == records.end())
        {
            Record record;
            record.path = path;
            record.curve.SetInternalPreInfinity(Curve::kInternalClamp);
            record.curve.SetInternalPostInfinity(Curve::kInternalClamp);
            records.push_back(record);
            // push_back may have moved the storage, so the iterator is taken again from the end.
            found = records.end() - 1;
        }
        const int channel = ChannelOf(attribute, channels);
        if (channel < 0)
            LogClipError("Can't assign curve because " + attribute + " is not a valid Transform property.");
        else
            MergeComponentCurve(found->curve, *curve, channel);
        changed = true;
        return;
    }
    // The channels share their keys in one curve, so a null curve is accepted only for the whole
    // property: "m_LocalScale" removes the record, "m_LocalScale.x" is refused with an error.
    if (attribute != wholeName && attribute != scriptName)
    {
        LogClipError(
            core::string(removalMessage).replace(core::string(removalMessage).find("%s"), 2, attribute));
        return;
    }
    // Nothing was there to remove, so `changed` stays false and the caller neither drops the
    // compiled clip nor notifies anyone.
    if (found == records.end())
        return;
    records.erase(found);
    changed = true;
}
} // namespace

void SetClipModifiedCallback(ClipModifiedCallback callback)
{
    s_ClipModified = callback;
}

void SetAnimationEventDispatch(AnimationEventDispatch dispatch)
{
    s_EventDispatch = dispatch;
}

void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Velto::Component* target)
{
    if (s_EventDispatch != nullptr && target != nullptr)
        s_EventDispatch(event, state, target);
}

AnimationClip::AnimationClip(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_SampleRate(60.0F), m_Compressed(false), m_UseHighQualityCurve(true),
      m_WrapMode(0), m_AnimationType(kLegacy), m_MuscleClipSize(0), m_CachedRange(0.0F, 0.0F)
{
}

AnimationClip::~AnimationClip()
{
    // A null clip in the callback means the clip is going away. The call has to come before
    // m_States is cleared, since the list is how the callback reaches the states.
    if (s_ClipModified != nullptr)
        s_ClipModified(nullptr, m_States);
    // With the size at 0, GetMuscleClip returns null, so users notified below no longer get the
    // compiled clip through it.
    m_MuscleClipSize = 0;
    m_MuscleAllocator.Release();
    NotifyObjectUsers();
    m_States.clear();
}

void AnimationClip::InitializeClass()
{
    // Older data names two fields differently.
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::CleanupClass() {}

// Passes false because the compiled clip has just been loaded and must survive; only the cached
// range is reset and the users are told.
void AnimationClip::OnLoaded(int)
{
    ClipWasModified(false);
}

void AnimationClip::CheckConsistency()
{
    if (m_AnimationType == kLegacy || m_AnimationType == kGeneric || m_AnimationType == kHumanoid)
    {
        // The animator samples humanoid slots by these indices on worker threads, unchecked.
        const ClipMuscleConstant* muscle = GetMuscleClip();
        // No compiled data means there is nothing to check, which is a normal state for a clip.
        if (muscle == nullptr)
            return;
        const muscle::Clip& clip = muscle->m_Clip.data;
        // Removes the compiled clip together with its bindings, which describe that clip's curves.
        // The animation type and the editable curves are kept, so GetLength falls back to the
        // curve range afterwards.
        auto drop = [this](const std::string& problem)
        {
            const std::string message = FormatString("Animation clip '%s': %s; its compiled clip is dropped.",
                                                     GetName(), problem.c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
            m_MuscleClipSize = 0;
            m_MuscleClip.reset();
            m_MuscleAllocator.Release();
            m_ClipBindingConstant.genericBindings.clear();
            m_ClipBindingConstant.pptrCurveMapping.clear();
        };
        // Samplers size their caches by these counts: each streamed curve needs at least one key
        // in the stream, each dense curve one sample per frame.
        const muscle::StreamedClip& streamed = clip.m_StreamedClip;
        const muscle::DenseClip& dense = clip.m_DenseClip;
        const uint64_t streamBytes = uint64_t(streamed.data.size()) * 4;
        // Three curves need at least 60 bytes, so a stream of 14 words (56 bytes) is rejected. The
        // product is taken in 64 bits because a large count from a file could wrap in 32.
        if (uint64_t(streamed.curveCount) * kStreamedKeyBytes > streamBytes)
            return drop(FormatString("its stream of %llu bytes cannot hold %u curves",
                                     (unsigned long long)streamBytes, streamed.curveCount));
        // A frame count of zero or less is treated as one, so dense curves without frames still
        // need a sample each. Four curves of 10 frames need 40 samples.
        const uint64_t frames = dense.m_FrameCount > 0 ? uint64_t(dense.m_FrameCount) : 1;
        if (uint64_t(dense.m_CurveCount) * frames > dense.m_SampleArray.size())
            return drop(FormatString("its %llu dense samples cannot hold %u curves of %d frames",
                                     (unsigned long long)dense.m_SampleArray.size(), dense.m_CurveCount,
                                     int(dense.m_FrameCount)));
        // Slot indices run over the streamed, dense and constant curves as one numbering, so the
        // limit is the sum of the three counts.
        const uint64_t curves =
            uint64_t(streamed.curveCount) + dense.m_CurveCount + clip.m_ConstantClip.data.size();
        for (int32_t slot = 0; slot < muscle->m_IndexArray.size; ++slot)
        {
            const int index = muscle->m_IndexArray.data[slot];
            // An index of -1 is accepted as a slot without a curve; other negative values are
            // rejected before the unsigned conversion could turn them into huge numbers.
            if (index == -1 || (index >= 0 && uint64_t(index) < curves))
                continue;
            return drop(FormatString("humanoid slot %d names curve %d of %llu", int(slot), index,
                                     (unsigned long long)curves));
        }
        return;
    }
    // Reached only for an unknown animation type. The compiled data goes and the clip becomes
    // legacy, so later type tests see one of the three known values.
    m_MuscleClipSize = 0;
    m_MuscleClip.reset();
    m_MuscleAllocator.Release();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
    m_AnimationType = kLegacy;
}

// One FiniteValueTransfer visits all the lists, so its count and first message cover the whole
// clip, and a single log entry reports them however many values were bad.
void AnimationClip::RepairLoadedValues()
{
    FiniteValueTransfer repair;
    repair.Transfer(m_RotationCurves, "m_RotationCurves");
    repair.Transfer(m_PositionCurves, "m_PositionCurves");
    repair.Transfer(m_ScaleCurves, "m_ScaleCurves");
    repair.Transfer(m_FloatCurves, "m_FloatCurves");
    repair.Transfer(m_PPtrCurves, "m_PPtrCurves");
    repair.Transfer(m_Bounds, "m_Bounds");
    repair.Transfer(m_Events, "m_Events");
    std::string first = repair.GetFirstRepair();
    int count = repair.GetRepairCount();
    // The rate divides times: a non-finite one takes the default rather than 0.
    if (!std::isfinite(m_SampleRate))
    {
        m_SampleRate = 60.0F;
        // The message names the first problem found, so the sample rate is named only when nothing
        // before it was repaired. It is added to the count either way.
        if (count++ == 0)
            first = "m_SampleRate is not finite";
    }
    if (count == 0)
        return;
    const std::string message =
        FormatString("Animation clip '%s' was loaded with invalid values (%s; %d repair%s in all). They are "
                     "replaced with usable ones.",
                     GetName(), first.c_str(), count, count == 1 ? "" : "s");
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

void AnimationClip::ClipWasModified(bool clearMuscleClip)
{
    // The compiled clip was built from the earlier curves, so a curve change makes it stale. The
    // size is zeroed first, which makes GetMuscleClip return null at once.
    if (clearMuscleClip)
    {
        m_MuscleClipSize = 0;
        m_MuscleClip.reset();
        m_MuscleAllocator.Release();
        // Swapping with an empty vector also gives the memory back, which clear() would not do.
        std::vector<ClipGenericBinding>().swap(m_ClipBindingConstant.genericBindings);
        std::vector<PPtr<Object>>().swap(m_ClipBindingConstant.pptrCurveMapping);
    }
    NotifyObjectUsers();
    // An inverted infinite range marks the cache as not computed. It is set before the callback,
    // so a state that asks for the range there gets a fresh one.
    m_CachedRange = std::make_pair(kInfinity, -kInfinity);
    if (s_ClipModified != nullptr)
        s_ClipModified(this, m_States);
}

// Sorts the request by class and attribute prefix: rotation, position and scale go to one record
// per path, everything else to a float curve. Each branch reports through `changed` whether
// ClipWasModified has to run, so rejected types and removals that find nothing leave the clip
// untouched.
void AnimationClip::SetCurve(const core::string& path, int classID, int scriptInstanceID,
                             const core::string& attribute, const AnimationCurve* curve)
{
    if (m_AnimationType != kLegacy)
    {
        LogClipError("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        LogClipError("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    bool changed = false;
    // Rotation and scale of a RectTransform share the Transform lists. Its position does not: the
    // next test asks for a plain Transform, so such a curve falls through to the float curves.
    const bool transformLike = classID == kClassIDTransform || classID == kClassIDRectTransform;
    if (transformLike && (BeginsWith(attribute, "m_LocalRotation") || BeginsWith(attribute, "localRotation")))
        SetTransformCurve<QuaternionCurve, AnimationCurveQuat>(
            m_RotationCurves, path, attribute, curve, 4, "m_LocalRotation", "localRotation",
            "Can't remove individual animation rotation curve %s you must remove the entire animation curve "
            "with "
            "m_LocalRotation.",
            changed);
    else if (classID == kClassIDTransform &&
             (BeginsWith(attribute, "m_LocalPosition") || BeginsWith(attribute, "localPosition")))
        SetTransformCurve<Vector3Curve, AnimationCurveVec3>(
            m_PositionCurves, path, attribute, curve, 3, "m_LocalPosition", "localPosition",
            "Can't remove individual position animation curve %s you must remove the entire animation curve "
            "with "
            "m_LocalPosition.",
            changed);
    else if (transformLike && (BeginsWith(attribute, "m_LocalScale") || BeginsWith(attribute, "localScale")))
        SetTransformCurve<Vector3Curve, AnimationCurveVec3>(
            m_ScaleCurves, path, attribute, curve, 3, "m_LocalScale", "localScale",
            "Can't remove individual scale animation curve %s you must remove the entire animation curve "
            "with "
            "m_LocalScale.",
            changed);
    else
    {
        // A float curve is identified by class, path, attribute and script together; the same
        // attribute on two scripts at one path makes two records.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(),
                                  [&](const FloatCurve& c)
                                  {
                                      return c.classID == classID && c.path == path &&
                                             c.attribute == attribute &&
                                             c.script.GetInstanceID() == scriptInstanceID;
                                  });
        if (curve == nullptr)
        {
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else if (found == m_FloatCurves.end())
        {
            FloatCurve record;
            record.path = path;
            record.attribute = attribute;
            record.classID = classID;
            record.script.SetInstanceID(scriptInstanceID);
            record.curve = *curve;
            m_FloatCurves.push_back(record);
        }
        else
            found->curve = *curve;
        changed = true;
    }
    if (changed)
        ClipWasModified(true);
}

// Removes all five curve lists but leaves the events, which therefore still count in GetRange.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// q and -q are the same rotation, but interpolating between opposite signs swings the long way
// round. Each key is flipped when its dot product with the previous one is negative: after (0, 0,
// 0, 1), a key of (0, 0, 0, -1) becomes (0, 0, 0, 1).
void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
    {
        AnimationCurveQuat::Keyframes& keys = record.curve.GetKeys();
        if (keys.size() < 2)
            continue;
        // Starting from the last key aligns the first key with the end of the curve, which matters
        // when the clip loops.
        Quaternionf last = keys.back().value;
        for (auto& key : keys)
        {
            Quaternionf q = key.value;
            if (Dot(q, last) < 0.0F)
                q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
            key.value = q;
            last = q;
        }
        // Catmull-Rom style slopes, as a smoothed tangent with no bias.
        const size_t n = keys.size();
        // Slopes need a second pass, because they read the following key and its sign must be
        // settled first. For keys at 0, 1 and 3 the middle slope is (v2 - v0) / 3, and the end
        // keys use their single neighbour.
        for (size_t i = 0; i < n; ++i)
        {
            const size_t a = i == 0 ? 0 : i - 1;
            const size_t b = i + 1 == n ? n - 1 : i + 1;
            const float dt = keys[b].time - keys[a].time;
            Quaternionf slope(0.0F, 0.0F, 0.0F, 0.0F);
            // Neighbours at the same time leave the slope at zero instead of dividing by zero.
            if (dt > 0.0F)
                for (int c = 0; c < 4; ++c)
                    slope[c] = (keys[b].value[c] - keys[a].value[c]) / dt;
            keys[i].inSlope = slope;
            keys[i].outSlope = slope;
        }
        record.curve.InvalidateCache();
    }
    // Key times did not change, so the cached range is still valid and only the states are told.
    if (s_ClipModified != nullptr)
        s_ClipModified(this, m_States);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // lower_bound finds the first event that is not earlier, so a new event goes in front of
    // existing ones with the same time.
    auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](const AnimationEvent& e, float t) { return e.time < t; });
    AnimationEvent copy = event;
    // The stored copy must not carry a pointer to the state that sent the caller's event.
    copy.stateSender = nullptr;
    m_Events.insert(at, copy);
    ClipWasModified(false);
}

void AnimationClip::SetEvents(const AnimationEvent* events, int count)
{
    // A negative count acts as zero and empties the list. Otherwise `events` must point to at
    // least `count` entries.
    m_Events.assign(events, events + std::max(count, 0));
    // A stable sort keeps events with equal times in the order the caller gave them.
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    ClipWasModified(false);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    float start = kInfinity;
    float stop = -kInfinity;
    auto widen = [&](std::pair<float, float> range)
    {
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    };
    for (const QuaternionCurve& c : m_RotationCurves)
        widen(c.curve.GetRange());
    for (const Vector3Curve& c : m_PositionCurves)
        widen(c.curve.GetRange());
    for (const Vector3Curve& c : m_ScaleCurves)
        widen(c.curve.GetRange());
    for (const FloatCurve& c : m_FloatCurves)
        widen(c.curve.GetRange());
    for (const PPtrCurve& c : m_PPtrCurves)
    {
        // front() and back() need at least one key.
        if (c.curve.empty())
            continue;
        start = std::min(start, c.curve.front().time);
        // An object reference holds for a whole frame, so the last key extends the range by one:
        // at 60 samples a second, a last key at 1.0 ends the range at about 1.017.
        stop = std::max(stop, c.curve.back().time + 1.0F / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    // Nothing widened the range. Storing (0, 1) gives a clip without content a usable length and
    // also replaces the marker, so the next call returns early.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0F;
        stop = 1.0F;
    }
    m_CachedRange = std::make_pair(start, stop);
    return m_CachedRange;
}

float AnimationClip::GetLength()
{
    // Animator clips take their length from the compiled clip. Otherwise it is the end of the
    // range, not its span: keys from 0.5 to 2 give 2.
    if (m_AnimationType != kLegacy && m_MuscleClip)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

void AnimationClip::FireAnimationEvents(float from, float to, Velto::Component& target)
{
    if (from == to || m_Events.empty())
        return;
    // A handler may add events: walk by index over a stable count.
    const size_t count = m_Events.size();
    // Forward steps cover times after `from` up to and including `to`. A step from 0.2 to 0.5
    // fires an event at 0.5, and the next step, starting at 0.5, does not repeat it.
    if (from < to)
    {
        // The open lower bound below would pass over an event at time 0 when play starts there, so
        // it is fired separately.
        if (from == 0.0F && m_Events[0].time == 0.0F)
            FireAnimationEvent(m_Events[0], nullptr, &target);
        // `count` keeps the loop from running on into a list that a handler makes longer, and the
        // size test covers one that it makes shorter.
        for (size_t i = 0; i < count && i < m_Events.size(); ++i)
            if (from < m_Events[i].time && m_Events[i].time <= to)
                FireAnimationEvent(m_Events[i], nullptr, &target);
        return;
    }
    // `to` before `from` means play wrapped round: the tail of the clip fires first, then its
    // beginning. From 0.9 to 0.1, an event at 0.95 comes before one at 0.05.
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time > from)
            FireAnimationEvent(m_Events[i], nullptr, &target);
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time < to)
            FireAnimationEvent(m_Events[i], nullptr, &target);
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed)
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        EncodeRotationCurve(compressed[i], m_RotationCurves[i]);
        const auto& keys = m_RotationCurves[i].curve.GetKeys();
        // Testing the first key is enough, as keys run in time order. Times down to -0.00001 pass
        // as rounding noise, and the flag limits the warning to one per call.
        if (!warned && !keys.empty() && keys.front().time < -1e-5F)
        {
            warned = true;
            const std::string message =
                FormatString("Animation Clip %s contains negative time keys. This may cause your animation "
                             "to look wrong, as "
                             "negative time keys are not supported in compressed animation clips!",
                             GetName());
            LogMessage(message.c_str(), 0, "", __LINE__, 4, GetInstanceID());
        }
    }
}

// Replaces the whole rotation list, matching entries by index. Transfer invalidates the curve
// caches after calling this.
void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
        DecodeRotationCurve(compressed[i], m_RotationCurves[i]);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

void RegisterAnimationClipClasses()
{
    AttachBuiltClass(Motion::GetClassIDStatic(), &DescribeBuiltClass<Motion>);
    AttachBuiltClass(AnimationClip::GetClassIDStatic(), &DescribeBuiltClass<AnimationClip>);
}

// Counts the same clip in two ways: the bindings are sorted by what they animate, while the last
// three counters tell how the compiled curves are stored. The two sets need not add up to the same
// number.
void AnimationClip::GetMuscleClipInfo(MuscleClipInfo& info) const
{
    info = MuscleClipInfo();
    info.muscleClipSize = m_MuscleClipSize;
    const ClipMuscleConstant* muscle = GetMuscleClip();
    if (muscle == nullptr)
        return;
    for (const ClipGenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        ++info.totalCurves;
        // Each binding raises the total and at most one category. A Transform binding with an
        // attribute outside 1 to 3 is counted in the total alone.
        if (binding.classID == kClassIDTransform)
        {
            if (binding.attribute == 1)
                ++info.positionCurves;
            else if (binding.attribute == 2)
                ++info.rotationCurves;
            else if (binding.attribute == 3)
                ++info.scaleCurves;
        }
        else if (binding.isPPtrCurve != 0)
            ++info.pptrCurves;
        else if (binding.classID == kClassIDAnimator && binding.customType == 8)
            ++info.muscleCurves;
        else
            ++info.genericCurves;
    }
    const muscle::Clip& clip = muscle->m_Clip.data;
    info.constantCurves = uint32_t(clip.m_ConstantClip.data.size());
    info.denseCurves = clip.m_DenseClip.m_CurveCount;
    info.streamedCurves = clip.m_StreamedClip.curveCount;
}
