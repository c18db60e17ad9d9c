/*
 * Plays sound for a game object through one main channel, fed by the clip or by a script filter's
 * unit, and through further one-shot channels with a heap record each. Channels feed the dry
 * group, which hangs under the wet group with the filter units or, with effects bypassed, directly
 * under the manager's routing group. Play prepares a channel completely, then sets its pause state
 * and enters the source in a manager list; Update3D keeps positions and velocities current, and
 * Stop or ChannelEnded takes channels down. A channel's user data points at the source or the
 * one-shot record, so a channel must stop before either is freed.
 */
#include "Runtime/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/audio/AudioCustomFilter.h"
#include "Runtime/audio/AudioFilter.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
void LogKitFailure(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}

// Fills only curves without keys, so authored curves survive. The defaults are a rolloff falling
// from 1 to 0 over the normalised distance 0 to 1, a constant pan level of 1 and a constant spread
// of 0.
void DefaultCurves(AnimationCurve& rolloff, AnimationCurve& panLevel, AnimationCurve& spread)
{
    if (rolloff.GetKeyCount() == 0)
    {
        rolloff.AddKey(AnimationCurve::Keyframe(0.0F, 1.0F));
        rolloff.AddKey(AnimationCurve::Keyframe(1.0F, 0.0F));
    }
    if (panLevel.GetKeyCount() == 0)
        panLevel.AddKey(AnimationCurve::Keyframe(0.0F, 1.0F));
    if (spread.GetKeyCount() == 0)
        spread.AddKey(AnimationCurve::Keyframe(0.0F, 0.0F));
}

audiokit::Vector3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// A component added later may be a filter, so the source rebuilds its chain. ApplyFilters does
// nothing while the source has no wet group.
void HandleDidAddComponent(Object* receiver, int, MessageData*)
{
    if (AudioSource* source = DynamicObjectCast<AudioSource>(receiver))
        source->ApplyFilters();
}

// x clamped to the curve's time range, as the source's curves are read by distance.
float EvaluateClamped(AnimationCurve& curve, float x)
{
    // Without keys there is no time range to clamp to.
    if (curve.GetKeyCount() == 0)
        return 0.0F;
    const std::pair<float, float> range = curve.GetRange();
    // Beyond the keys the curve is read at its end: with keys from 0 to 1, an x of 1.5 is read at
    // 1.
    return curve.Evaluate(std::max(range.first, std::min(range.second, x)));
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)

AudioSource::AudioSource(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_PlayOnAwake(true), m_Volume(1.0F), m_Pitch(1.0F), m_Loop(false),
      m_Mute(false), m_Priority(128), m_DopplerLevel(1.0F), m_MinDistance(1.0F), m_MaxDistance(500.0F),
      m_Pan2D(0.0F), m_RolloffMode(0), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false), m_OneShots(kMemAudio), m_StartTime(0.0), m_DryGroup(nullptr),
      m_WetGroup(nullptr), m_IgnoreListenerVolume(false), m_HasScheduledStart(false),
      m_HasScheduledEnd(false), m_LastPosition(0, 0, 0), m_StartPosition(0), m_OwnPause(true),
      m_IgnoreListenerPause(false), m_VelocityUpdateMode(0), m_CustomFilters(kMemAudio),
      m_DSPPlayedAsSource(nullptr)
{
    // The lists are links of void, so the owner pointer is the way back from a node to its source.
    m_PlayingNode.owner = this;
    m_ScheduledNode.owner = this;
    DefaultCurves(m_RolloffCustomCurve, m_PanLevelCustomCurve, m_SpreadCustomCurve);
}

AudioSource::~AudioSource()
{
    // The channels stop before their one-shot records go: a live channel's user data points at
    // its record, and the kit's rolloff callback reads it.
    m_Channel.Stop();
    m_Channel = audiokit::Channel();
    for (OneShot* oneShot : m_OneShots)
    {
        oneShot->channel.Stop();
        delete oneShot;
    }
    m_OneShots.Clear();
    // Filters hold a plain pointer back to their playing source; clearing it keeps them from
    // reaching a destroyed one.
    for (AudioCustomFilter* filter : m_CustomFilters)
        filter->SetPlayingSource(nullptr);
    m_CustomFilters.Clear();
    ReleaseGroups();
    m_PlayingNode.Unlink();
    m_ScheduledNode.Unlink();
}

void AudioSource::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDAudioSource, kOnDidAddComponent,
                                               &HandleDidAddComponent, kClassIDComponent);
}

// Appends the units in component order and returns true when at least one was found. `create`
// matters only to script filters: a built-in filter's unit is made on demand either way.
bool AudioSource::GetFilterDSPs(DynamicArray<audiokit::DSP*>& units, bool create)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return false;
    bool found = false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Velto::Component* component = gameObject->GetComponentAtIndex(i);
        audiokit::DSP* dsp = nullptr;
        if (AudioFilter* filter = DynamicObjectCast<AudioFilter>(component))
            dsp = filter->GetOrCreateDSP();
        else if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(component))
        {
            if (AudioCustomFilter* custom = GetOrCreateCustomFilter(*behaviour, create))
                dsp = create ? custom->GetOrCreateDSP() : custom->GetDSP();
        }
        if (dsp != nullptr)
        {
            units.PushBack(dsp);
            found = true;
        }
    }
    return found;
}

// Puts the game object's filter units on the wet group. It can be run again at any time, as each
// unit is removed before it is added.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    DynamicArray<audiokit::DSP*> units(kMemTempAlloc);
    GetFilterDSPs(units, true);
    for (audiokit::DSP* dsp : units)
    {
        // This unit is the source's signal and already feeds the groups through the main channel,
        // so it must not also sit in the chain behind itself.
        if (dsp == m_DSPPlayedAsSource)
            continue;
        // Taken out first, so that running this again does not insert a unit twice.
        LogKitFailure(dsp->Remove());
        LogKitFailure(m_WetGroup->AddDSP(dsp));
        void* user = nullptr;
        if (dsp->GetUserData(&user) == audiokit::kOK && user != nullptr)
        {
            // A custom filter's unit: the filter learns that this source's chain holds it.
            AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
            // A filter that already belongs to this source is skipped, which keeps it from being
            // listed twice in m_CustomFilters.
            if (filter->GetPlayingSource() != this)
            {
                if (filter->GetPlayingSource() != nullptr)
                    filter->GetPlayingSource()->CustomFilterGoing(*filter);
                filter->SetPlayingSource(this);
                m_CustomFilters.PushBack(filter);
            }
        }
    }
}

// Makes the first filter unit the source's signal when there is no clip. The result says whether
// there was a script filter to play, not whether it plays: if the kit refuses, the error is logged
// and true comes back with a null channel, so Play leaves without its message about a missing
// filter.
bool AudioSource::PlayCustomFilterAsSource()
{
    AudioManager* manager = GetAudioManagerIfExists();
    DynamicArray<audiokit::DSP*> units(kMemTempAlloc);
    if (manager == nullptr || manager->GetSystem() == nullptr || !GetFilterDSPs(units, true))
        return false;
    void* user = nullptr;
    // Only the first unit is looked at. A unit without user data is not a script filter's, so a
    // built-in filter placed first makes this fail.
    if (units[0]->GetUserData(&user) != audiokit::kOK || user == nullptr)
        return false;
    // The first unit is a script filter's: it becomes the source's signal.
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
    if (filter->GetPlayingSource() != this)
    {
        // A filter serves one source at a time, so the previous one stops and lets go of it before
        // this source takes over.
        if (filter->GetPlayingSource() != nullptr)
            filter->GetPlayingSource()->CustomFilterGoing(*filter);
        filter->SetPlayingSource(this);
        m_CustomFilters.PushBack(filter);
    }
    m_DSPPlayedAsSource = units[0];
    // An earlier ApplyFilters may have left the unit in a group's chain; it has to leave that
    // place before it is played on a channel.
    LogKitFailure(m_DSPPlayedAsSource->Remove());
    const int result = manager->GetSystem()->PlayDSP(-1, m_DSPPlayedAsSource, true, &m_Channel);
    LogKitFailure(result);
    if (result != audiokit::kOK)
    {
        m_Channel = audiokit::Channel();
        m_DSPPlayedAsSource = nullptr;
        return true;
    }
    // There is no clip to choose between 2D and 3D, and AssignProps sets that mode only with a
    // clip, so the choice is made here.
    m_Channel.SetMode(audiokit::kMode3D);
    return true;
}

// Asks for existing units only: stopping a source should not build script filter units just to
// remove them.
void AudioSource::RemoveFiltersFromGraph()
{
    DynamicArray<audiokit::DSP*> units(kMemTempAlloc);
    GetFilterDSPs(units, false);
    for (audiokit::DSP* dsp : units)
        LogKitFailure(dsp->Remove());
}

// Cuts the link between a filter and this source, either because another source takes the filter
// or because the filter goes away. Everything stops first, since the unit may be the main
// channel's signal.
void AudioSource::CustomFilterGoing(AudioCustomFilter& filter)
{
    Stop(true);
    if (filter.GetDSP() != nullptr)
        LogKitFailure(filter.GetDSP()->Remove());
    // The list has no meaningful order, so the last entry fills the gap. Stop may already have
    // dropped the filter through ForgetDSPPlayedAsSource, and then nothing is found here.
    for (uint32_t i = 0; i < m_CustomFilters.Size(); ++i)
        if (m_CustomFilters[i] == &filter)
        {
            m_CustomFilters[i] = m_CustomFilters.Back();
            m_CustomFilters.PopBack();
            break;
        }
    filter.SetPlayingSource(nullptr);
}

// Each run of bools is followed by Align, so the next value starts on a boundary; a new bool
// belongs before the Align of its run. The listener pause and volume flags, the start position and
// the velocity update mode are not transferred.
template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::max(0.0F, std::min(1.0F, m_Volume));
    m_Priority = std::max(0, std::min(255, m_Priority));
    m_Pitch = std::max(-3.0F, std::min(3.0F, m_Pitch));
    m_DopplerLevel = std::max(0.0F, std::min(5.0F, m_DopplerLevel));
    m_MinDistance = std::max(0.0F, m_MinDistance);
    // Keeps the maximum a little above the minimum where float precision allows: a minimum of 1
    // gives at least about 1.000001, but 500 plus the same step is still 500. CalculateRolloff
    // therefore checks for an empty range as well.
    m_MaxDistance = std::max(m_MinDistance + 0.000001F, m_MaxDistance);
    DefaultCurves(m_RolloffCustomCurve, m_PanLevelCustomCurve, m_SpreadCustomCurve);
}

void AudioSource::Reset()
{
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1.0F;
    m_Pitch = 1.0F;
    m_Loop = m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0F;
    m_MinDistance = 1.0F;
    m_MaxDistance = 500.0F;
    m_Pan2D = 0.0F;
    m_RolloffMode = 0;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    // The curves must be emptied here, because CheckConsistency below refills only curves that
    // have no keys.
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_PanLevelCustomCurve.RemoveKeys(0, m_PanLevelCustomCurve.GetKeyCount());
    m_SpreadCustomCurve.RemoveKeys(0, m_SpreadCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioSource::OnLoaded(int loadMode)
{
    Velto::GameObject* gameObject = GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (active)
        SetupGroups();
    AssignProps();
    // Seeds the previous position so that the first velocity is not measured from the origin. An
    // object loaded at x = 100 would otherwise seem to move at 6000 units per second with a step
    // of 1/60 s.
    if (active && (loadMode & 0xD) != 0)
        m_LastPosition = gameObject->GetTransform()->GetPosition();
    Super::OnLoaded(loadMode);
}

// Starts a play-on-awake source. The IsPlaying check keeps a source that is already started from
// beginning again when it is added a second time.
void AudioSource::AddToManager()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (m_PlayOnAwake && IsApplicationPlaying() && !IsPlaying() && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && GetEnabled())
        Play(0.0);
}

// One-shots end too, so a source taken off the manager leaves no channel behind.
void AudioSource::RemoveFromManager()
{
    Stop(true);
}

// Operation 1 leaves channels and groups as they are. For the others the groups are released after
// the base class has done its part, and the next SetupGroups creates new ones.
void AudioSource::Deactivate(int operation)
{
    if (operation == 1)
        return;
    Super::Deactivate(operation);
    ReleaseGroups();
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

// Setting the same clip again leaves playback alone; a different one, null included, ends the main
// channel and the one-shots.
void AudioSource::SetClip(AudioClip* clip)
{
    if (GetClip() == clip)
        return;
    Stop(true);
    m_AudioClip = clip;
}

// Creates the two groups once and hangs them in the mixer tree according to the bypass flags. It
// is safe to repeat, so the flag setters, Play and AssignProps simply call it again. Without a
// system or master group it does nothing.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetSystem() == nullptr || manager->GetMasterGroup() == nullptr)
        return;
    audiokit::System* system = manager->GetSystem();
    if (m_DryGroup == nullptr)
        LogKitFailure(system->CreateChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitFailure(system->CreateChannelGroup("Wet Group", &m_WetGroup));
    audiokit::ChannelGroup* target =
        manager->GetRoutingGroup(m_BypassListenerEffects, m_IgnoreListenerVolume);
    // Also catches a failed creation above, which leaves nothing to connect; the next call tries
    // again.
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || target == nullptr)
        return;
    // Bypassed, the path is dry group to target, which leaves out the wet group and its filter
    // units. Otherwise it is dry group to wet group to target.
    if (m_BypassEffects)
        LogKitFailure(target->AddGroup(m_DryGroup));
    else
    {
        LogKitFailure(m_WetGroup->AddGroup(m_DryGroup));
        LogKitFailure(target->AddGroup(m_WetGroup));
    }
    // Built-in filter units are switched off along with the rerouting and switched on again when
    // the bypass ends.
    if (Velto::GameObject* gameObject = GetGameObject())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioFilter* filter = DynamicObjectCast<AudioFilter>(gameObject->GetComponentAtIndex(i)))
                if (audiokit::DSP* dsp = filter->GetOrCreateDSP())
                    dsp->SetActive(!m_BypassEffects);
    // Sent to the main channel and to the one-shots. AssignProps begins with this method, which is
    // how a newly created channel receives the setting.
    const int reverb[4] = {0, m_BypassReverbZones ? -10000 : 0, 0, 0};
    m_Channel.SetReverbProperties(reverb);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.SetReverbProperties(reverb);
}

// Visits the main channel, if there is one, and then the one-shots. A scale of -1 marks the main
// channel, while one-shots pass their own volume scale; the callbacks tell the two apart by the
// sign. The callback is a plain function pointer, so it cannot capture and gets the source as an
// argument.
void AudioSource::ForEachChannel(void (*apply)(AudioSource&, audiokit::Channel&, float scale))
{
    if (!m_Channel.IsNull())
        apply(*this, m_Channel, -1.0F);
    for (OneShot* oneShot : m_OneShots)
        apply(*this, oneShot->channel, oneShot->volumeScale);
}

// Sends the stored settings to the channels, for use after loading and when a channel starts or
// resumes. A one-shot must already be in m_OneShots to be reached.
void AudioSource::AssignProps()
{
    SetupGroups();
    ForEachChannel(
        [](AudioSource& source, audiokit::Channel& channel, float scale)
        {
            const bool oneShot = scale >= 0.0F;
            channel.Set3DDopplerLevel(source.m_DopplerLevel);
            audiokit::Sound* sound = nullptr;
            // Pitch multiplies the sound's default frequency, not the channel's current one, so
            // repeated calls do not add up: 44100 Hz at pitch 0.5 gives 22050 Hz each time.
            float frequency = 0.0F;
            if (channel.GetCurrentSound(&sound) == audiokit::kOK && sound != nullptr &&
                sound->GetDefaults(&frequency, nullptr) == audiokit::kOK)
                channel.SetFrequency(frequency * source.m_Pitch);
            channel.SetPriority(source.m_Priority);
            channel.Set3DMinMaxDistance(source.m_MinDistance, source.m_MaxDistance);
            channel.SetPan(source.m_Pan2D);
            // A one-shot's scale is applied on top of the source volume: volume 0.5 and scale 0.8
            // give 0.4.
            channel.SetVolume(oneShot ? source.m_Volume * scale : source.m_Volume);
            // One-shots do not loop even on a looping source, as a looping one would not reach its
            // end and its record would stay.
            channel.SetMode(!oneShot && source.m_Loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
            channel.SetMute(source.m_Mute);
        });
    AudioClip* clip = GetClip();
    // Applies to the main channel only. One-shots may play other clips, and a script filter's
    // channel keeps the 3D mode it was given at its start.
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.SetMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::max(0.0F, std::min(1.0F, volume));
    // Live one-shots follow the source volume too, each with its own scale.
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float scale)
                   { channel.SetVolume(scale >= 0.0F ? source.m_Volume * scale : source.m_Volume); });
}

void AudioSource::SetPitch(float pitch)
{
    // Infinite and NaN values are refused before they are stored, since the pitch is multiplied
    // into channel frequencies. Finite values are kept as given; the range of -3 to 3 is applied
    // in CheckConsistency.
    if (std::isinf(pitch))
    {
        VELTO_LOG_ERROR("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        VELTO_LOG_ERROR("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
    if (GetClip() == nullptr)
        return;
    ForEachChannel(
        [](AudioSource& source, audiokit::Channel& channel, float)
        {
            audiokit::Sound* sound = nullptr;
            float frequency = 0.0F;
            if (channel.GetCurrentSound(&sound) == audiokit::kOK && sound != nullptr &&
                sound->GetDefaults(&frequency, nullptr) == audiokit::kOK)
                channel.SetFrequency(frequency * source.m_Pitch);
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // Only the main channel: one-shots keep looping off.
    m_Channel.SetMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.SetMute(source.m_Mute); });
}

// Prefers the velocity of a Rigidbody on the same game object and otherwise derives it from the
// movement since m_LastPosition. It does not advance m_LastPosition; the caller does that once the
// velocity has been used.
void AudioSource::ComputePositionAndVelocity(Vector3f& position, Vector3f& velocity)
{
    Velto::GameObject* gameObject = GetGameObject();
    position = gameObject != nullptr && gameObject->GetTransform() != nullptr
                   ? gameObject->GetTransform()->GetPosition()
                   : Vector3f(0.0F, 0.0F, 0.0F);
    const AudioEngineHooks& hooks = GetAudioEngineHooks();
    Velto::Component* body =
        gameObject != nullptr ? gameObject->FindComponentOfClass(kClassIDRigidbody) : nullptr;
    if (body != nullptr && hooks.rigidbodyVelocity != nullptr && hooks.rigidbodyVelocity(*body, velocity))
        return;
    // Distance moved times steps per second: 0.5 units in a step of 1/60 s is 30 units per second.
    velocity = (position - m_LastPosition) * GetAudioInverseDeltaTime();
}

// For a single channel, as when Play starts one. It advances m_LastPosition, so a second call in
// the same step would derive a velocity of zero. Update3D therefore computes the values once and
// hands them to the other overload.
bool AudioSource::ApplyChannel3D(audiokit::Channel& channel)
{
    Vector3f position, velocity;
    ComputePositionAndVelocity(position, velocity);
    const bool applied = ApplyChannel3D(channel, position, velocity);
    m_LastPosition = position;
    return applied;
}

bool AudioSource::ApplyChannel3D(audiokit::Channel& channel, const Vector3f& position,
                                 const Vector3f& velocity)
{
    bool playing = false;
    // Only an invalid handle means the channel is gone; other query errors are let through. The
    // false result makes Update3D drop a one-shot.
    if (channel.IsNull() || channel.IsPlaying(&playing) == audiokit::kErrInvalidHandle)
        return false;
    const audiokit::Vector3 p = ToKit(position);
    const audiokit::Vector3 v = ToKit(velocity);
    channel.Set3DAttributes(&p, &v);
    AudioManager* manager = GetAudioManagerIfExists();
    AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    // Position and velocity are already set; what follows depends on the distance to a listener.
    if (listener == nullptr)
        return true;
    const float distance = Magnitude(position - listener->GetLastPosition());
    // The curves run over distance as a share of the maximum distance: 125 units with a maximum of
    // 500 reads them at 0.25.
    const float x = m_MaxDistance > 0.0F ? distance / m_MaxDistance : 0.0F;
    channel.Set3DPanLevel(std::max(0.0F, std::min(1.0F, EvaluateClamped(m_PanLevelCustomCurve, x))));
    // The spread curve holds fractions of a full circle, so a value of 0.25 becomes 90 degrees.
    if (GetClip() != nullptr)
        channel.Set3DSpread(
            std::max(0.0F, std::min(360.0F, EvaluateClamped(m_SpreadCustomCurve, x) * 360.0F)));
    if (Velto::GameObject* gameObject = GetGameObject())
        if (AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(
                gameObject->FindComponentOfClass(kClassIDAudioLowPassFilter)))
        {
            AnimationCurve& curve = lowPass->GetCustomLowpassLevelCurve();
            // With two or more keys the curve drives the low-pass cutoff by distance: level 0
            // gives 22000, 0.5 gives 11005 and 1 gives 10. With fewer keys the filter's own cutoff
            // stays untouched.
            if (curve.GetKeyCount() >= 2)
                lowPass->SetCutoffFrequency(22000.0F - 21990.0F * EvaluateClamped(curve, x));
        }
    return true;
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(0.0F, distance);
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.Set3DMinMaxDistance(source.m_MinDistance, source.m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum may equal the minimum here; linear rolloff then treats the empty range as full
    // gain.
    m_MaxDistance = std::max(m_MinDistance, distance);
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.Set3DMinMaxDistance(source.m_MinDistance, source.m_MaxDistance); });
}

// Reads the main channel only; one-shots do not contribute, and without a main channel the result
// is false.
bool AudioSource::GetOutputData(float* samples, int count, int channel)
{
    return !m_Channel.IsNull() && m_Channel.GetWaveData(samples, count, channel) == audiokit::kOK;
}

bool AudioSource::GetSpectrumData(float* samples, int count, int channel, int window)
{
    return !m_Channel.IsNull() && m_Channel.GetSpectrum(samples, count, channel, window) == audiokit::kOK;
}

// Resumes a paused main channel where it stood, or ends a running one and starts a new channel.
// The start time is handed on only for a new channel; resuming ignores it.
void AudioSource::Play(double startTime)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    Velto::GameObject* gameObject = GetGameObject();
    if (!GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        LogMessage("Can not play a disabled audio source", 0, "", __LINE__, 0x200, GetInstanceID());
        return;
    }
    SetupGroups();
    AudioClip* clip = GetClip();
    // A clip that is not ready starts nothing and logs nothing, and the source is not queued to
    // start later.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (!m_Channel.IsNull())
    {
        // SetupGroups may just have created a new dry group, so the existing channel is attached
        // again.
        m_Channel.SetChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel.GetPaused(&paused) == audiokit::kOK && paused)
        {
            AssignProps();
            const bool listenerPause = manager->GetPause() && !m_IgnoreListenerPause;
            // Under a listener pause the channel stays silent, yet m_OwnPause is cleared below.
            // The source then counts as playing and waits in the manager's paused list.
            m_Channel.SetPaused(listenerPause);
            if (clip != nullptr)
                m_Channel.SetMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
            m_OwnPause = false;
            manager->MoveSourceToList(*this, listenerPause);
            return;
        }
        // Ends only the main channel; one-shots that are still sounding go on over the restart.
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else if (!PlayCustomFilterAsSource())
    {
        char message[512];
        snprintf(message, sizeof(message),
                 "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                 "audiosource (%s).",
                 gameObject->GetName());
        LogMessage(message, 0, "", __LINE__, 0x200);
        return;
    }
    // Reached when no channel could be had from the clip, or when the kit refused the script
    // filter's unit.
    if (m_Channel.IsNull())
        return;
    // Group, filters, user data, properties, position and schedule are all in place before
    // SetPaused decides whether the channel sounds, so it does not start with wrong routing or
    // volume.
    m_Channel.SetChannelGroup(m_DryGroup);
    ApplyFilters();
    // The untagged pointer marks a main channel. RolloffCallback finds its source through it.
    m_Channel.SetUserData(this);
    AssignProps();
    ApplyChannel3D(m_Channel);
    // The start position persists across plays: a position set earlier, with or without a channel,
    // is where each new channel begins.
    m_Channel.SetPosition(m_StartPosition, audiokit::kTimeUnitFrames);
    manager->ScheduleSource(*this, startTime);
    m_OwnPause = false;
    const bool paused = manager->GetPause() && !m_IgnoreListenerPause;
    m_Channel.SetPaused(paused);
    manager->MoveSourceToList(*this, paused);
}

// Plays a clip over whatever the source is doing, on its own channel. The record stores the volume
// scale and the way back to the source, and is owned by m_OneShots once it has been added.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    Velto::GameObject* gameObject = GetGameObject();
    if (!GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        LogMessage("Can not play a disabled audio source", 0, "", __LINE__, 0x200, GetInstanceID());
        return;
    }
    SetupGroups();
    OneShot* oneShot = new OneShot{clip.CreateChannel(), &clip, volumeScale, this};
    ApplyFilters();
    if (oneShot->channel.IsNull())
    {
        delete oneShot;
        return;
    }
    // The low bit marks a one-shot record in the channel's user data (and tells the kit which
    // channels to end first when every channel is busy).
    oneShot->channel.SetUserData(
        reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | audiokit::kUserDataOneShotBit));
    // Routed like the main channel, so the source's filters and bypass flags act on one-shots as
    // well.
    if (m_DryGroup != nullptr)
        oneShot->channel.SetChannelGroup(m_DryGroup);
    if (Velto::GameObject* gameObject = GetGameObject())
        if (gameObject->GetTransform() != nullptr)
        {
            const audiokit::Vector3 position = ToKit(gameObject->GetTransform()->GetPosition());
            // Only the position is sent. The velocity follows with the next Update3D, and
            // m_LastPosition stays as it was.
            oneShot->channel.Set3DAttributes(&position, nullptr);
        }
    // Must come before AssignProps, which finds one-shots through this list; otherwise the new
    // channel would miss its volume, pitch and distances.
    m_OneShots.PushBack(oneShot);
    AssignProps();
    const bool paused = manager->GetPause() && !m_IgnoreListenerPause;
    oneShot->channel.SetPaused(paused);
    manager->MoveSourceToList(*this, paused);
}

// The source leaves the manager's lists only when neither a main channel nor a one-shot is left.
void AudioSource::FinishStopIfIdle()
{
    if (!m_OneShots.Empty() || !m_Channel.IsNull())
        return;
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveSource(*this);
}

// Ends the main channel and, with `all`, the one-shots. If one-shots remain, the filters stay in
// the graph and the source stays in the manager's lists, because those channels still need both.
void AudioSource::Stop(bool all)
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    m_Channel.Stop();
    m_Channel = audiokit::Channel();
    ForgetDSPPlayedAsSource();
    if (all)
    {
        for (OneShot* oneShot : m_OneShots)
        {
            // The channel stops before its record is deleted, since its user data points at the
            // record.
            oneShot->channel.Stop();
            delete oneShot;
        }
        m_OneShots.Clear();
    }
    if (m_OneShots.Empty())
    {
        RemoveFiltersFromGraph();
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->RemoveSource(*this);
    }
}

// Takes the script filter's unit that served as the signal out of the graph and gives the filter
// up, so another source can use it. Filters that merely sit in the wet group's chain are left
// alone.
void AudioSource::ForgetDSPPlayedAsSource()
{
    if (m_DSPPlayedAsSource == nullptr)
        return;
    LogKitFailure(m_DSPPlayedAsSource->Remove());
    void* user = nullptr;
    if (m_DSPPlayedAsSource->GetUserData(&user) == audiokit::kOK && user != nullptr)
    {
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
        for (uint32_t i = 0; i < m_CustomFilters.Size(); ++i)
            if (m_CustomFilters[i] == filter)
            {
                m_CustomFilters[i] = m_CustomFilters.Back();
                m_CustomFilters.PopBack();
                filter->SetPlayingSource(nullptr);
                break;
            }
    }
    // Once this is cleared, ApplyFilters may put the unit into the wet group again.
    m_DSPPlayedAsSource = nullptr;
}

// Clears up after a channel that has ended, whether it is the main one or a one-shot. The handle
// is passed by value, so it stays usable after the matching record is deleted; an unknown handle
// changes nothing.
void AudioSource::ChannelEnded(audiokit::Channel channel)
{
    if (channel == m_Channel)
    {
        m_HasScheduledStart = m_HasScheduledEnd = false;
        m_Channel.Stop();
        m_Channel = audiokit::Channel();
        ForgetDSPPlayedAsSource();
    }
    else
        for (uint32_t i = 0; i < m_OneShots.Size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                channel.Stop();
                delete m_OneShots[i];
                // The last record fills the gap, so the order of the one-shots may change here.
                m_OneShots[i] = m_OneShots.Back();
                m_OneShots.PopBack();
                break;
            }
    FinishStopIfIdle();
}

// Holds the main channel only; one-shots have their own call. m_OwnPause records that the source
// itself asked for the pause, which sets it apart from a listener pause.
void AudioSource::Pause()
{
    m_OwnPause = true;
    m_Channel.SetPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.SetPaused(true);
}

// Brings the one-shots in line with the listener's pause: they resume unless the listener is
// paused and this source does not ignore that.
void AudioSource::SetOneShotsPaused()
{
    AudioManager* manager = GetAudioManagerIfExists();
    const bool paused = manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause;
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.SetPaused(paused);
}

bool AudioSource::IsPlaying()
{
    if (m_Channel.IsNull())
        return false;
    bool paused = false;
    if (m_Channel.GetPaused(&paused) != audiokit::kOK)
        return false;
    bool playing = false;
    m_Channel.IsPlaying(&playing);
    // A started source held by a listener pause still counts as playing, because m_OwnPause is
    // false. After the source's own Pause the channel's actual state decides. One-shots are not
    // considered.
    return !m_OwnPause || (playing && !paused);
}

// Moves the scheduled times later by the given number of clock ticks: a start due at tick 96000,
// shifted by 4800, becomes 100800. Delays that were not scheduled are left alone.
void AudioSource::ShiftScheduledTimes(uint64_t ticks)
{
    if (m_Channel.IsNull())
        return;
    uint64_t delay = 0;
    if (m_HasScheduledStart && m_Channel.GetDelay(audiokit::kDelayStart, &delay) == audiokit::kOK)
        m_Channel.SetDelay(audiokit::kDelayStart, delay + ticks);
    if (m_HasScheduledEnd && m_Channel.GetDelay(audiokit::kDelayEnd, &delay) == audiokit::kOK)
        m_Channel.SetDelay(audiokit::kDelayEnd, delay + ticks);
}

// Converts seconds on the audio clock to output samples and adds the ticks spent paused, which
// that clock leaves out: 2 s at 48000 Hz with 24000 paused ticks gives 120000. The time must not
// be negative, as the product is converted to an unsigned count. A main channel must exist first.
void AudioSource::SetScheduledStartTime(double time)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (m_Channel.IsNull() || manager == nullptr)
        return;
    m_HasScheduledStart = true;
    m_Channel.SetDelay(audiokit::kDelayStart,
                       uint64_t(time * manager->GetOutputRate()) + manager->GetPausedTicks());
}

void AudioSource::SetScheduledEndTime(double time)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (m_Channel.IsNull() || manager == nullptr)
        return;
    // Set even if the kit refuses the delay; ShiftScheduledTimes uses it to decide whether an end
    // time has to move.
    m_HasScheduledEnd = true;
    m_Channel.SetDelay(audiokit::kDelayEnd,
                       uint64_t(time * manager->GetOutputRate()) + manager->GetPausedTicks());
}

// Without a readable channel this reports where the next play would begin: 22050 frames in a clip
// of 44100 Hz is 0.5 s.
float AudioSource::GetTime()
{
    unsigned int position = 0;
    if (!m_Channel.IsNull() &&
        m_Channel.GetPosition(&position, audiokit::kTimeUnitMilliseconds) == audiokit::kOK)
        return float(position) / 1000.0F;
    AudioClip* clip = GetClip();
    return clip != nullptr && clip->GetFrequency() > 0 ? float(m_StartPosition) / float(clip->GetFrequency())
                                                       : 0.0F;
}

// The resolved mode lets either this or FixedUpdate do the work, so the distance moved is matched
// with the step it was measured over. The mode is passed by reference, so an automatic mode stays
// resolved.
void AudioSource::Update()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObject(), false))
        Update3D();
}

void AudioSource::FixedUpdate()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObject(), true))
        Update3D();
}

// Sends the step's position and velocity to the channels and clears away those that have ended.
// Both values are computed once, so the channels of one source agree.
void AudioSource::Update3D()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (!GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    Vector3f position, velocity;
    ComputePositionAndVelocity(position, velocity);
    bool applied = false;
    // The index advances only past a channel that is kept; after a removal the next record has
    // moved into the same slot.
    for (uint32_t i = 0; i < m_OneShots.Size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = true;
        // A failed query counts as playing.
        if (oneShot->channel.IsPlaying(&playing) != audiokit::kOK)
            playing = true;
        if (playing && ApplyChannel3D(oneShot->channel, position, velocity))
        {
            applied = true;
            ++i;
            continue;
        }
        oneShot->channel.Stop();
        delete oneShot;
        // Keep the order of the others.
        for (uint32_t j = i + 1; j < m_OneShots.Size(); ++j)
            m_OneShots[j - 1] = m_OneShots[j];
        m_OneShots.PopBack();
    }
    bool paused = false;
    if (!m_Channel.IsNull())
    {
        if (m_Channel.GetPaused(&paused) == audiokit::kErrInvalidHandle)
        {
            // The sound ended or the channel was taken: forget it.
            m_HasScheduledStart = m_HasScheduledEnd = false;
            m_Channel = audiokit::Channel();
        }
        else if (!paused && ApplyChannel3D(m_Channel, position, velocity))
            applied = true;
    }
    // Left alone when no channel took the values, so the next derived velocity is measured from
    // the last position that was sent.
    if (applied)
        m_LastPosition = position;
}

void AudioSource::ReleaseGroups()
{
    if (m_DryGroup != nullptr)
        LogKitFailure(m_DryGroup->Release());
    if (m_WetGroup != nullptr)
        LogKitFailure(m_WetGroup->Release());
    // Null pointers let SetupGroups create new groups later and make a second release harmless.
    m_DryGroup = m_WetGroup = nullptr;
}

// Gives back the source's kit objects while the component lives on: channels first, then the
// filter units, then the groups. The serialized settings stay, so the source can play again once
// SetupGroups has run.
void AudioSource::ReleaseKitResources()
{
    Stop(true);
    if (Velto::GameObject* gameObject = GetGameObject())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Velto::Component* component = gameObject->GetComponentAtIndex(i);
            if (AudioFilter* filter = DynamicObjectCast<AudioFilter>(component))
                filter->ReleaseDSP();
            else if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(component))
                if (AudioCustomFilter* custom = GetOrCreateCustomFilter(*behaviour, false))
                    custom->ReleaseDSP();
        }
    ReleaseGroups();
}

// Finds the source behind a channel from its user data. A set one-shot bit means the data is a
// record, so the bit is masked off before the pointer is used; otherwise the data is the source
// itself. Null comes back when the channel carries no data.
AudioSource* AudioSource::GetSourceFromChannel(audiokit::Channel channel)
{
    void* data = nullptr;
    if (channel.GetUserData(&data) != audiokit::kOK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if (bits & audiokit::kUserDataOneShotBit)
        return reinterpret_cast<OneShot*>(bits & ~audiokit::kUserDataOneShotBit)->source;
    return static_cast<AudioSource*>(data);
}

float AudioSource::RolloffCallback(audiokit::Channel channel, float distance)
{
    // The kit calls this on the main thread inside its update, so the source, its one-shot
    // records and its curve's evaluation cache are only ever touched there.
    AudioSource* source = GetSourceFromChannel(channel);
    // A channel that leads to no source is made silent.
    if (source == nullptr)
        return 0.0F;
    return CalculateRolloff(*source, distance);
}

// Turns a distance into a gain from 0 to 1 by the source's rolloff mode. An unknown mode gives
// full gain.
float AudioSource::CalculateRolloff(AudioSource& source, float distance)
{
    const float minDistance = source.m_MinDistance;
    const float maxDistance = source.m_MaxDistance;
    float gain;
    switch (source.m_RolloffMode)
    {
    case 0:
    {
        const AudioManager* manager = GetAudioManagerIfExists();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0F;
        float d = distance;
        // The scale stretches only the part beyond the minimum distance. With minimum 1, distance
        // 4 and scale 2, d becomes 7 and the gain about 0.14; with scale 1 the gain is 0.25.
        if (d > minDistance && scale != 1.0F)
            d = minDistance + scale * (d - minDistance);
        // The small floor avoids a division by zero. Inside the minimum distance the ratio exceeds
        // 1 and is cut to 1 at the end.
        gain = minDistance / std::max(d, 0.000001F);
        break;
    }
    case 1:
    {
        const float range = maxDistance - minDistance;
        // Falls in a straight line: with distances from 10 to 110, a source 60 away gets 0.5. An
        // empty range gives full gain.
        gain = range > 0.0F ? (maxDistance - distance) / range : 1.0F;
        break;
    }
    case 2:
        gain =
            maxDistance > 0.0F ? EvaluateClamped(source.m_RolloffCustomCurve, distance / maxDistance) : 1.0F;
        break;
    default:
        gain = 1.0F;
        break;
    }
    // A NaN or infinite gain becomes silence instead of reaching the mixer.
    return std::isfinite(gain) ? std::max(0.0F, std::min(1.0F, gain)) : 0.0F;
}

// Converts seconds to frames of the current clip: 1.5 s at 44100 Hz is 66150. Without a clip the
// frequency is 0, so the position becomes 0.
void AudioSource::SetTime(float seconds)
{
    AudioClip* clip = GetClip();
    const int frequency = clip != nullptr ? clip->GetFrequency() : 0;
    // A negative or non-finite time starts from the beginning.
    const double frames =
        seconds > 0.0F && std::isfinite(seconds) ? double(seconds) * double(frequency) : 0.0;
    // Capped before the cast, because converting a double beyond the range of unsigned is
    // undefined.
    SetTimeSamples(frames < 4294967295.0 ? unsigned(frames) : 0xFFFFFFFFu);
}

unsigned int AudioSource::GetTimeSamples()
{
    unsigned int position = 0;
    if (!m_Channel.IsNull() && m_Channel.GetPosition(&position, audiokit::kTimeUnitFrames) == audiokit::kOK)
        return position;
    return m_StartPosition;
}

void AudioSource::SetTimeSamples(unsigned int samples)
{
    // Stored even while a channel is live, so the next new channel starts from here too.
    m_StartPosition = samples;
    if (!m_Channel.IsNull())
        m_Channel.SetPosition(samples, audiokit::kTimeUnitFrames);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::max(0, std::min(255, priority));
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.SetPriority(source.m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::max(0.0F, std::min(5.0F, level));
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.Set3DDopplerLevel(source.m_DopplerLevel); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::max(-1.0F, std::min(1.0F, pan));
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.SetPan(source.m_Pan2D); });
}

namespace
{
// Pan level and spread are stored as curves over distance, while the plain getters report only the
// first key.
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0F;
}

// Replaces the curve with a single key, which makes the value the same at all distances and
// discards an authored curve.
void MakeOneKeyCurve(AnimationCurve& curve, float value)
{
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(AnimationCurve::Keyframe(0.0F, value));
}
} // namespace

float AudioSource::GetPanLevel() const
{
    return FirstKeyValue(m_PanLevelCustomCurve);
}

void AudioSource::SetPanLevel(float level)
{
    // Live channels hear of the new level at the next ApplyChannel3D, which reads the curve.
    MakeOneKeyCurve(m_PanLevelCustomCurve, std::max(0.0F, std::min(1.0F, level)));
}

float AudioSource::GetSpread() const
{
    return FirstKeyValue(m_SpreadCustomCurve) * 360.0F;
}

void AudioSource::SetSpread(float degrees)
{
    // Stored as a fraction of 360, the reverse of what ApplyChannel3D does: 90 degrees is kept as
    // 0.25.
    MakeOneKeyCurve(m_SpreadCustomCurve, std::max(0.0F, std::min(360.0F, degrees)) / 360.0F);
}

// The routing flags decide which groups the source's groups hang under: rebuild them.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    // This flag does not change the routing; SetupGroups is called because it also sends the
    // reverb setting to the channels.
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    // Stored first, since SetupGroups passes the flag to GetRoutingGroup to pick the target group.
    m_IgnoreListenerVolume = ignore;
    SetupGroups();
}
