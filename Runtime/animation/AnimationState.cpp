/*
 * Advances one clip's playback from the global clock, keeping an unbounded play time next to the
 * clip time wrapped into the key range. UpdateTime derives both from the elapsed time, lets
 * FireEventsOfStep split the step into legs that FireEvents walks, then moves the weight fade,
 * which may stop the state. Event handlers can stop, re-time or reverse the state in mid-step, so
 * the scan reports whether the step still stands. Two bits in m_Flags say whether m_EventIndex is
 * valid, must be sought again, has nothing ahead or rests on a paused event. Init registers the
 * state with its clip and Cleanup removes it.
 */
#include "Runtime/animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Only the pointer is kept, so the host must stay alive until it is replaced or set to null.
const AnimationHost* s_Host = nullptr;
void (*s_ReleaseWrapper)(AnimationState& state) = nullptr;
const float kInfinity = std::numeric_limits<float>::infinity();

int SignOf(float v)
{
    return v > 0.0F ? 1 : (v < 0.0F ? -1 : 0);
}

// The ping-pong rule of a clip range; a range of no length keeps the start.
float PingPong(double t, float s, float e)
{
    const float length = e - s;
    if (!(length > 0.0F))
        return s;
    // The subtraction is done in double before narrowing, so a long play time loses less
    // precision. For the range 0 to 2, t = 3 gives 2 - |3 - 0 - 2| = 1, on the way back down.
    const float a = float(t - double(s));
    return s + (length - std::fabs(a - 2.0F * length * std::floor(a / (2.0F * length)) - length));
}

// Ping-pong pass index of x; 0 for a range of no length.
int PassIndex(double x, float s, float e)
{
    // Even passes run from start to end and odd ones back. For the range 0 to 2, x = 3 is pass 1
    // and x = 5 is pass 2; floor makes x = -1 pass -1, which is also odd.
    const double length = double(e) - double(s);
    if (!(length > 0.0))
        return 0;
    return int(std::floor((x - double(s)) / length));
}
} // namespace

void SetAnimationHost(const AnimationHost* host)
{
    s_Host = host;
}

const AnimationHost* GetAnimationHost()
{
    return s_Host;
}

double AnimationCurrentTime()
{
    // Without a host the clock stands at 0, so elapsed times come out as 0 too.
    return s_Host != nullptr && s_Host->currentTime != nullptr ? s_Host->currentTime() : 0.0;
}

void AnimationState::SetScriptWrapperRelease(void (*release)(AnimationState& state))
{
    s_ReleaseWrapper = release;
}

AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Curves(nullptr), m_Weight(0.0F), m_WrappedTime(0.0F), m_Time(0.0),
      m_LastUpdateTime(0.0), m_Layer(0), m_Speed(1.0F), m_PlayingSpeed(1.0F), m_StopTime(kInfinity),
      m_FadeOutLength(0.0F), m_FadeTarget(0.0F), m_Flags(0), m_EventIndex(-1), m_ChangeBits(0), m_WrapMode(0),
      m_BlendMode(0), m_FadeSpeed(0.0F), m_TimeAtStop(0.0F), m_SavedWeight(0.0F), m_RangeStart(0.0F),
      m_RangeEnd(0.0F), m_Clip(nullptr)
{
}

AnimationState::~AnimationState()
{
    Cleanup();
}

// Maps a play time to clip time. Once and clamp-forever hold the nearer end, loop and ping-pong
// fold, and the default mode returns the time unchanged even outside the range. For the range 0 to
// 2, t = 5 loops to 1 and t = -0.5 loops to 1.5, because floor rounds towards minus infinity.
float AnimationState::WrapTime(float t, float s, float e, int wrapMode)
{
    if (s <= t && t < e)
        return t;
    if (wrapMode == kWrapOnce || wrapMode == kWrapClampForever)
        return t < s ? s : e;
    const float length = e - s;
    if (wrapMode != kWrapLoop && wrapMode != kWrapPingPong)
        return t;
    // A range of no length (every key at one time) has nowhere to wrap to.
    if (!(length > 0.0F))
        return s;
    const float a = t - s;
    if (wrapMode == kWrapLoop)
        return s + (a - length * std::floor(a / length));
    return s + (length - std::fabs(a - 2.0F * length * std::floor(a / (2.0F * length)) - length));
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, double globalTime, int wrapMode,
                          bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    SetFlag(kHasEvents, false);
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeEnd = range.second;
        // The clip holds a bare pointer to this state from here on, which is how OnClipChanged
        // reaches it. Cleanup must take it out before the state's memory goes.
        clip->GetStateList().push_back(this);
        m_Name = name;
        SetFlag(kHasEvents, clip->HasEvents());
    }
    m_BlendMode = kBlend;
    m_Weight = 0.0F;
    m_WrappedTime = 0.0F;
    m_FadeOutLength = 0.0F;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastUpdateTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0F;
    m_PlayingSpeed = 1.0F;
    m_Flags &= ~uint32_t(kFading | kEnabled | kStopWhenFaded | kDestroyAfterPlay | kAutoFadeStarted |
                         kMarkedForDestruction);
    SetEventScan(kEventSeek);
    // Range and speed must already be set, as this derives the stop time from both.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0F, m_RangeStart, m_RangeEnd, m_WrapMode);
    SetEventScan(kEventSeek);
    m_ChangeBits = 3;
}

void AnimationState::Cleanup()
{
    // The clip is null here if OnClipChanged already announced its end, and then there is no list
    // left to touch.
    if (m_Clip != nullptr)
    {
        AnimationClipStateList& list = m_Clip->GetStateList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_Clip = nullptr;
    }
    m_MixingTransforms.clear();
    ReleaseCurves();
    // The callback runs before the handle is zeroed, since it receives the state and may need the
    // handle to find the wrapper.
    if (m_ScriptHandle != 0 && s_ReleaseWrapper != nullptr)
        s_ReleaseWrapper(*this);
    m_ScriptHandle = 0;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarting the clock on the off-to-on change keeps the disabled interval out of the next
    // step. Last updated at 10 and enabled at 15, an update at 15.02 advances 0.02 and not 5.02.
    // Enabling a running state leaves its clock alone.
    if (enabled && !GetEnabled())
        m_LastUpdateTime = AnimationCurrentTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetTime(float t)
{
    m_Time = t;
    m_WrappedTime = WrapTime(t, m_RangeStart, m_RangeEnd, m_WrapMode);
    // The old event index means nothing at the new time, so the next step searches again from
    // there.
    SetEventScan(kEventSeek);
}

float AnimationState::GetNormalizedTime() const
{
    // Uses the unwrapped play time, so a looping state passes 1: time 3 with a range end of 2
    // gives 1.5.
    return m_RangeEnd != 0.0F ? float(m_Time) / m_RangeEnd : 0.0F;
}

void AnimationState::SetNormalizedTime(float t)
{
    SetTime(t * m_RangeEnd);
}

float AnimationState::GetNormalizedSpeed() const
{
    return m_RangeEnd != 0.0F ? m_Speed / m_RangeEnd : 0.0F;
}

void AnimationState::SetNormalizedSpeed(float speed)
{
    m_Speed = speed * m_RangeEnd;
    m_PlayingSpeed = m_Speed;
}

// Finds the play time at which UpdateFading ends the state: the range end when playing forwards,
// the range start when playing backwards. The other modes never end by themselves and get an
// infinity on the side they play towards. It depends on wrap mode, speed sign and range.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0.0F ? m_RangeEnd : m_RangeStart;
    else
        m_StopTime = m_Speed >= 0.0F ? kInfinity : -kInfinity;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_RangeStart, m_RangeEnd, m_WrapMode);
    RecomputeStopTime();
}

void AnimationState::SetSpeed(float speed)
{
    // Paused means a handler set the speed to 0 and m_EventIndex still names the event that did
    // it. Resuming steps off that event so it does not fire twice.
    if (EventScan() == kEventPaused)
    {
        if (speed != 0.0F)
        {
            int direction = speed > 0.0F ? 1 : -1;
            // On an odd ping-pong pass clip time runs against play time, so the next event lies on
            // the other side.
            if (m_WrapMode == kWrapPingPong && (PassIndex(m_Time, m_RangeStart, m_RangeEnd) & 1) != 0)
                direction = -direction;
            SetEventScan(0);
            m_EventIndex += direction;
        }
    }
    else if (SignOf(m_Speed) != SignOf(speed))
        SetEventScan(kEventSeek);
    m_Speed = speed;
    m_PlayingSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    const int id = transform != nullptr ? transform->GetInstanceID() : 0;
    // insert leaves an existing entry as it is: adding the same transform again with another
    // recursive value changes nothing until it is removed. A null transform is stored under id 0.
    m_MixingTransforms.insert(std::make_pair(id, recursive));
    m_ChangeBits |= 1;
}

void AnimationState::RemoveMixingTransform(Transform* transform)
{
    const int id = transform != nullptr ? transform->GetInstanceID() : 0;
    if (m_MixingTransforms.erase(id) == 0)
    {
        const std::string message = FormatString("RemoveMixingTransform couldn't find transform '%s' in a "
                                                 "list of mixing transforms. You can only remove "
                                                 "transforms that have been added through AddMixingTransform",
                                                 transform != nullptr ? transform->GetName() : "");
        LogMessage(message.c_str(), 0, "", __LINE__, 1);
    }
    m_ChangeBits |= 1;
}

bool AnimationState::ShouldMixTransform(Transform* transform) const
{
    // An empty filter lets everything through, even a null transform; once it has an entry, null
    // is refused.
    if (m_MixingTransforms.empty())
        return true;
    if (transform == nullptr)
        return false;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.first == transform->GetInstanceID())
            return true;
        if (entry.second)
        {
            // The filter stores ids and not pointers, so a root that no longer resolves is
            // skipped.
            Transform* root = static_cast<Transform*>(Object::IDToPointer(entry.first));
            if (root != nullptr && transform->IsChildOf(root))
                return true;
        }
    }
    return false;
}

void AnimationState::Stop()
{
    // Must come before kEnabled is cleared: only a state that was playing is marked for
    // destruction.
    if (GetEnabled() && (m_Flags & kDestroyAfterPlay) != 0)
        m_Flags |= kMarkedForDestruction;
    m_Flags &= ~uint32_t(kEnabled | kFading | kStopWhenFaded);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0F, m_RangeStart, m_RangeEnd, m_WrapMode);
    SetEventScan(kEventSeek);
}

void AnimationState::SetupFade(float target, float length, bool stopWhenDone)
{
    const float delta = target - m_Weight;
    // The rate is in weight per second: from weight 1 to 0 over 0.5 s it is -2. Lengths up to
    // 0.001 get a very steep rate in place of a division by nearly zero.
    const float speed = double(length) > 0.001 ? delta / length : delta * 100000.0F;
    if ((m_Flags & kFading) != 0 && std::fabs(m_FadeTarget - target) < 0.0001F &&
        std::fabs(m_FadeSpeed) > std::fabs(speed))
    {
        // Keep the faster of the two fades towards the same weight.
    }
    else
        m_FadeSpeed = speed;
    // A rate near zero, as when the weight is already at its target, would never cross the target
    // and the fade would not finish. The large positive rate overshoots on the next step with time
    // in it, and StepFade then sets the exact target.
    if (std::fabs(m_FadeSpeed) < 0.0001F)
        m_FadeSpeed = 100000.0F;
    m_FadeTarget = target;
    m_Flags &= ~uint32_t(kAutoFadeStarted);
    // The latest call decides whether the state stops at the end, even when the older, faster rate
    // was kept.
    SetFlag(kStopWhenFaded, stopWhenDone);
    m_Flags |= kFading;
}

void AnimationState::SetWeightImmediate(float weight)
{
    m_Weight = weight;
    m_Flags &= ~uint32_t(kFading | kStopWhenFaded | kAutoFadeStarted);
}

// Moves the weight and, on crossing the target or when forced, pins it there and ends the fade.
// Returns true only if that also stopped the state.
bool AnimationState::StepFade(float dt, bool force)
{
    m_Weight += dt * m_FadeSpeed;
    const bool arrived = force || (m_FadeSpeed > 0.0F && m_Weight > m_FadeTarget) ||
                         (m_FadeSpeed <= 0.0F && m_Weight < m_FadeTarget);
    if (!arrived)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= ~uint32_t(kFading | kAutoFadeStarted);
    if ((m_Flags & kStopWhenFaded) != 0)
    {
        // Saved before Stop rewinds m_WrappedTime, so that BeginFinalSample can show the pose at
        // which the state ended.
        m_TimeAtStop = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if ((m_Flags & kAutoFadeStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Measures how far play time is past the point where the closing fade should begin. With
        // stop time 2, fade-out 0.5 and time 1.6 the fade began at 1.5, so it is credited with
        // 0.1. Backwards play mirrors the sum.
        const double overshoot = m_Speed >= 0.0F ? m_Time - double(m_StopTime - m_FadeOutLength)
                                                 : double(m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            SetupFade(0.0F, m_FadeOutLength, true);
            // Set after SetupFade, which clears this flag. Without it the fade would be set up
            // anew on every update past that point.
            m_Flags |= kAutoFadeStarted;
            // With no fade-out length the step is forced, so the state stops as soon as it passes
            // the stop time.
            stopped = StepFade(float(overshoot), m_FadeOutLength == 0.0F);
        }
    }
    if ((m_Flags & kFading) != 0)
        stopped = StepFade(dt, false);
    return stopped;
}

bool AnimationState::UpdateTime(double now, Animation& owner)
{
    const float dt = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float scaled = dt * m_PlayingSpeed;
    if (scaled != 0.0F)
    {
        const double t0 = m_Time;
        m_Time += double(scaled);
        // Kept unwrapped next to w, because the loop case of the event scan tells from it which
        // end was crossed.
        const float w1 = m_WrappedTime + scaled;
        float w = w1;
        const float s = m_RangeStart;
        const float e = m_RangeEnd;
        const double length = double(e) - double(s);
        bool known = true;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            break;
        case kWrapOnce:
        case kWrapClampForever:
            w = float(std::min(std::max(m_Time, double(s)), double(e)));
            break;
        case kWrapLoop:
            if (w >= e || w < s)
                w = length > 0.0
                        ? float(double(s) + ((m_Time - s) - length * std::floor((m_Time - s) / length)))
                        : s;
            break;
        case kWrapPingPong:
            w = PingPong(m_Time, s, e);
            break;
        default:
            LogMessage("Unknown wrapMode", 0, "", __LINE__, 1);
            known = false;
            break;
        }
        const float before = m_WrappedTime;
        // Runs before m_WrappedTime takes its new value, since the scan needs the time at which
        // the step began.
        if (known && (m_Flags & kHasEvents) != 0 && m_Clip != nullptr)
            FireEventsOfStep(t0, m_Time, w, w1, owner);
        // If a handler or the scan moved the clip time, that value wins over the one computed for
        // the step.
        if (m_WrappedTime == before)
            m_WrappedTime = w;
    }
    // Fades take unscaled time, so they go on while the speed is 0.
    return UpdateFading(dt);
}

// Fires the events from the current index up to and including target, moving through clip time in
// the given direction. Returns true when the leg was completed and false when a handler took the
// state elsewhere, in which case the caller must not run a second leg. The anchor pair ties a clip
// time to a play time so an event's play time can be worked out. Events must be sorted by time.
bool AnimationState::FireEvents(float target, bool forward, Animation& owner, float anchorClipTime,
                                double anchorPlayTime, bool mirrored)
{
    if (m_Clip == nullptr)
        return true;
    AnimationClip::Events& events = m_Clip->GetEvents();
    const int n = int(events.size());
    const float w0 = m_WrappedTime;
    // Picks the nearest event at or beyond the current time. With events at 0.2, 0.8 and 1.5 and a
    // clip time of 0.8, both directions pick index 1, so an event exactly at the start time fires.
    // From 1.6 forwards nothing is ahead and the index becomes 3.
    if (EventScan() == kEventSeek)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < n && found < 0; ++i)
                if (events[size_t(i)].time >= w0)
                    found = i;
        }
        else
            for (int i = n - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= w0)
                    found = i;
        if (found >= 0)
        {
            m_EventIndex = found;
            SetEventScan(0);
        }
        else
        {
            SetEventScan(kEventNoneAhead);
            m_EventIndex = forward ? n : -1;
        }
    }
    if (m_EventIndex < 0)
        return true;
    const int oldSign = SignOf(m_PlayingSpeed);
    // List and size are read again on every turn, because a handler can add or remove events.
    while (m_EventIndex < int(m_Clip->GetEvents().size()))
    {
        AnimationClip::Events& current = m_Clip->GetEvents();
        const float time = current[size_t(m_EventIndex)].time;
        // The index stays on the first event beyond the target, which is where the next step picks
        // up.
        if ((forward && time > target) || (!forward && time < target))
            return true;
        // A handler may change the list: fire a copy's owner record by index.
        FireAnimationEvent(current[size_t(m_EventIndex)], this, &owner);
        // The handler made the clip go away, and its event list with it.
        if (m_Clip == nullptr)
            return false;
        // Stop, SetTime and a change of speed sign all set the seek state, so anything else means
        // the handler left playback alone.
        if (EventScan() != kEventSeek)
        {
            m_EventIndex += forward ? 1 : -1;
            if (m_EventIndex < 0)
                return true;
            continue;
        }
        // The handler stopped, re-timed or reversed this state.
        const int newSign = SignOf(m_PlayingSpeed);
        // A stop or new time stands as the handler left it. Only a changed speed sign at an
        // unchanged clip time goes on to place the state exactly on the event.
        if (newSign == oldSign || m_WrappedTime != w0)
            return false;
        // Example: on the second leg of a loop over 0 to 2, clip time 0 is anchored to play time
        // 2, so an event at 0.3 puts m_Time at 2.3.
        const double offset = double(time) - double(anchorClipTime);
        m_Time = mirrored ? anchorPlayTime - offset : anchorPlayTime + offset;
        m_WrappedTime = time;
        if (m_PlayingSpeed != 0.0F)
        {
            // After a reversal the scan continues on the other side of this event, so it does not
            // fire again at once.
            m_EventIndex -= forward ? 1 : -1;
            SetEventScan(0);
        }
        else
            SetEventScan(kEventPaused);
        return false;
    }
    return true;
}

// Splits a step at the range ends, where clip time jumps or turns. t0 and t are the play times
// before and after, w is the new clip time and w1 the clip time before wrapping.
void AnimationState::FireEventsOfStep(double t0, double t, float w, float w1, Animation& owner)
{
    const float s = m_RangeStart;
    const float e = m_RangeEnd;
    const float length = e - s;
    const bool fwd = m_PlayingSpeed >= 0.0F;
    const int n = int(m_Clip->GetEvents().size());
    switch (m_WrapMode)
    {
    case kWrapDefault:
        FireEvents(w1, fwd, owner, s, s, false);
        break;
    case kWrapOnce:
    case kWrapClampForever:
        FireEvents(float(t), fwd, owner, s, s, false);
        break;
    case kWrapLoop:
        if (s <= w1 && w1 < e)
            FireEvents(w1, fwd, owner, s, t - (w - s), false);
        else if (w1 >= e)
        {
            // The play time at which the finished pass began. For the range 0 to 2 and t = 2.5, w
            // is 0.5 and c is 0; the next pass is then anchored at c + length = 2.
            const double c = t - (w - s) - length;
            if (FireEvents(e, fwd, owner, s, c, false))
            {
                // The first leg ran the index off the end of the list, so the new pass starts at
                // the first event again. Clearing the scan state also drops a "none ahead" result.
                m_EventIndex = 0;
                SetEventScan(0);
                FireEvents(w, fwd, owner, s, c + length, false);
            }
        }
        else
        {
            // Backwards counterpart: t = -0.5 gives w = 1.5 and c = 0, and the pass being entered
            // starts at -2.
            const double c = t + (e - w);
            if (FireEvents(s, fwd, owner, s, c, false))
            {
                m_EventIndex = n - 1;
                SetEventScan(0);
                FireEvents(w, fwd, owner, s, c - length, false);
            }
        }
        break;
    case kWrapPingPong:
    {
        const int pass0 = PassIndex(t0, s, e);
        const int pass = PassIndex(t, s, e);
        // Direction in clip time: play direction, flipped on odd passes.
        const bool d = fwd != ((pass & 1) != 0);
        if (pass0 == pass)
            FireEvents(w, d, owner, s, t - (w - s), false);
        else if (d)
        {
            const double m = fwd ? t - (w - s) : t + (w - s);
            if (FireEvents(s, false, owner, s, m, fwd))
            {
                // The leg down to the start already covered an event sitting exactly on the turn,
                // so the way up begins behind it.
                m_EventIndex = (n > 0 && m_Clip->GetEvents()[0].time == s) ? 1 : 0;
                SetEventScan(0);
                FireEvents(w, true, owner, e, m, !fwd);
            }
        }
        else
        {
            const double m = fwd ? t - (e - w) : t + (e - w);
            if (FireEvents(e, true, owner, e, m, !fwd))
            {
                // Same rule at the upper turn. With a single event on the end this gives -1, and
                // FireEvents returns without firing.
                m_EventIndex = (n > 0 && m_Clip->GetEvents()[size_t(n - 1)].time == e) ? n - 2 : n - 1;
                SetEventScan(0);
                FireEvents(w, false, owner, s, m, fwd);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Puts a stopped state back at the time where its fade ended, with a tiny weight, so it can be
// sampled once more. EndFinalSample must follow, as it undoes the swap, restores the weight and
// disables the state.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001F;
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_Weight = m_SavedWeight;
    m_Flags &= ~uint32_t(kEnabled);
}

void AnimationState::AllocateCurves(int count)
{
    // Released before kOwnsCurves is set; the other way round, a borrowed array would be freed
    // here.
    ReleaseCurves();
    m_Flags |= kOwnsCurves;
    if (count <= 0)
        return;
    m_Curves = static_cast<CurvePointer*>(MallocWithLabel(
        sizeof(CurvePointer) * size_t(count), alignof(CurvePointer), kMemAnimation, 0, __FILE__, __LINE__));
    if (m_Curves != nullptr)
        std::fill(m_Curves, m_Curves + count, nullptr);
}

void AnimationState::ReleaseCurves()
{
    // A borrowed array is only forgotten, since the state it came from frees it.
    if ((m_Flags & kOwnsCurves) != 0 && m_Curves != nullptr)
        FreeWithLabel(m_Curves, kMemAnimation);
    m_Curves = nullptr;
}

void AnimationState::ShareCurves(const AnimationState& source)
{
    // Released while the ownership flag still describes the old array; clearing the flag first
    // would leak it. The source must keep its array for as long as this state reads it.
    ReleaseCurves();
    m_Flags &= ~uint32_t(kOwnsCurves);
    m_Curves = source.m_Curves;
}

void AnimationState::OnClipChanged(AnimationClip* clip, std::vector<AnimationState*>& states)
{
    for (AnimationState* state : states)
    {
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state->m_RangeStart = range.first;
            state->m_RangeEnd = range.second;
            state->SetFlag(kHasEvents, clip->HasEvents());
        }
        else
        {
            state->m_Clip = nullptr;
            state->SetFlag(kHasEvents, false);
        }
        state->m_ChangeBits |= 1;
    }
    if (clip == nullptr)
        states.clear();
}
