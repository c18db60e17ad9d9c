#include "Runtime/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
void LogKitFailure(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}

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
} // namespace

template <class TransferFunction> void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)

AudioSource::AudioSource(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_PlayOnAwake(true), m_Volume(1.0F), m_Pitch(1.0F), m_Loop(false),
      m_Mute(false), m_Priority(128), m_DopplerLevel(1.0F), m_MinDistance(1.0F), m_MaxDistance(500.0F),
      m_Pan2D(0.0F), m_RolloffMode(0), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false), m_OneShots(kMemAudio), m_StartTime(0.0), m_DryGroup(nullptr),
      m_WetGroup(nullptr), m_IgnoreListenerVolume(false), m_HasScheduledStart(false),
      m_HasScheduledEnd(false), m_LastPosition(0, 0, 0), m_StartPosition(0), m_OwnPause(true),
      m_IgnoreListenerPause(false)
{
    m_PlayingNode.owner = this;
    m_ScheduledNode.owner = this;
    DefaultCurves(m_RolloffCustomCurve, m_PanLevelCustomCurve, m_SpreadCustomCurve);
}

AudioSource::~AudioSource()
{
    ReleaseGroups();
    m_PlayingNode.Unlink();
    m_ScheduledNode.Unlink();
    for (OneShot* oneShot : m_OneShots)
        delete oneShot;
    m_OneShots.Clear();
}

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
    if (active && (loadMode & 0xD) != 0)
        m_LastPosition = gameObject->GetTransform()->GetPosition();
    Super::OnLoaded(loadMode);
}

void AudioSource::AddToManager()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (m_PlayOnAwake && IsApplicationPlaying() && !IsPlaying() && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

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

void AudioSource::SetClip(AudioClip* clip)
{
    if (GetClip() == clip)
        return;
    Stop(true);
    m_AudioClip = clip;
}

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
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || target == nullptr)
        return;
    if (m_BypassEffects)
        LogKitFailure(target->AddGroup(m_DryGroup));
    else
    {
        LogKitFailure(m_WetGroup->AddGroup(m_DryGroup));
        LogKitFailure(target->AddGroup(m_WetGroup));
    }
    const int reverb[4] = {0, m_BypassReverbZones ? -10000 : 0, 0, 0};
    m_Channel.SetReverbProperties(reverb);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.SetReverbProperties(reverb);
}

void AudioSource::ForEachChannel(void (*apply)(AudioSource&, audiokit::Channel&, float scale))
{
    if (!m_Channel.IsNull())
        apply(*this, m_Channel, -1.0F);
    for (OneShot* oneShot : m_OneShots)
        apply(*this, oneShot->channel, oneShot->volumeScale);
}

void AudioSource::AssignProps()
{
    SetupGroups();
    ForEachChannel(
        [](AudioSource& source, audiokit::Channel& channel, float scale)
        {
            const bool oneShot = scale >= 0.0F;
            channel.Set3DDopplerLevel(source.m_DopplerLevel);
            audiokit::Sound* sound = nullptr;
            float frequency = 0.0F;
            if (channel.GetCurrentSound(&sound) == audiokit::kOK && sound != nullptr &&
                sound->GetDefaults(&frequency, nullptr) == audiokit::kOK)
                channel.SetFrequency(frequency * source.m_Pitch);
            channel.SetPriority(source.m_Priority);
            channel.Set3DMinMaxDistance(source.m_MinDistance, source.m_MaxDistance);
            channel.SetPan(source.m_Pan2D);
            channel.SetVolume(oneShot ? source.m_Volume * scale : source.m_Volume);
            channel.SetMode(!oneShot && source.m_Loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
            channel.SetMute(source.m_Mute);
        });
    AudioClip* clip = GetClip();
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.SetMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::max(0.0F, std::min(1.0F, volume));
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float scale)
                   { channel.SetVolume(scale >= 0.0F ? source.m_Volume * scale : source.m_Volume); });
}

void AudioSource::SetPitch(float pitch)
{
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
    m_Channel.SetMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([](AudioSource& source, audiokit::Channel& channel, float)
                   { channel.SetMute(source.m_Mute); });
}

void AudioSource::ApplyChannel3D(audiokit::Channel& channel)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || gameObject->GetTransform() == nullptr)
        return;
    const audiokit::Vector3 position = ToKit(gameObject->GetTransform()->GetPosition());
    channel.Set3DAttributes(&position, nullptr);
}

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
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (!m_Channel.IsNull())
    {
        m_Channel.SetChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel.GetPaused(&paused) == audiokit::kOK && paused)
        {
            AssignProps();
            const bool listenerPause = manager->GetPause() && !m_IgnoreListenerPause;
            m_Channel.SetPaused(listenerPause);
            if (clip != nullptr)
                m_Channel.SetMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
            m_OwnPause = false;
            manager->MoveSourceToList(*this, listenerPause);
            return;
        }
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else
    {
        char message[512];
        snprintf(message, sizeof(message),
                 "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                 "audiosource (%s).",
                 gameObject->GetName());
        LogMessage(message, 0, "", __LINE__, 0x200);
        return;
    }
    if (m_Channel.IsNull())
        return;
    m_Channel.SetChannelGroup(m_DryGroup);
    m_Channel.SetUserData(this);
    AssignProps();
    ApplyChannel3D(m_Channel);
    m_Channel.SetPosition(m_StartPosition, audiokit::kTimeUnitFrames);
    manager->ScheduleSource(*this, startTime);
    m_OwnPause = false;
    const bool paused = manager->GetPause() && !m_IgnoreListenerPause;
    m_Channel.SetPaused(paused);
    manager->MoveSourceToList(*this, paused);
}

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
    if (oneShot->channel.IsNull())
    {
        delete oneShot;
        return;
    }
    // The low bit marks a one-shot record in the channel's user data.
    oneShot->channel.SetUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | 1u));
    if (m_DryGroup != nullptr)
        oneShot->channel.SetChannelGroup(m_DryGroup);
    ApplyChannel3D(oneShot->channel);
    m_OneShots.PushBack(oneShot);
    AssignProps();
    const bool paused = manager->GetPause() && !m_IgnoreListenerPause;
    oneShot->channel.SetPaused(paused);
    manager->MoveSourceToList(*this, paused);
}

void AudioSource::FinishStopIfIdle()
{
    if (!m_OneShots.Empty() || !m_Channel.IsNull())
        return;
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveSource(*this);
}

void AudioSource::Stop(bool all)
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    m_Channel.Stop();
    m_Channel = audiokit::Channel();
    if (all)
    {
        for (OneShot* oneShot : m_OneShots)
        {
            oneShot->channel.Stop();
            delete oneShot;
        }
        m_OneShots.Clear();
    }
    if (m_OneShots.Empty())
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->RemoveSource(*this);
}

void AudioSource::ChannelEnded(audiokit::Channel channel)
{
    if (channel == m_Channel)
    {
        m_HasScheduledStart = m_HasScheduledEnd = false;
        m_Channel.Stop();
        m_Channel = audiokit::Channel();
    }
    else
        for (uint32_t i = 0; i < m_OneShots.Size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                channel.Stop();
                delete m_OneShots[i];
                m_OneShots[i] = m_OneShots.Back();
                m_OneShots.PopBack();
                break;
            }
    FinishStopIfIdle();
}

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
    return !m_OwnPause || (playing && !paused);
}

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
    m_HasScheduledEnd = true;
    m_Channel.SetDelay(audiokit::kDelayEnd,
                       uint64_t(time * manager->GetOutputRate()) + manager->GetPausedTicks());
}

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

void AudioSource::Update()
{
    // A channel the kit ended or gave away answers "invalid handle": forget it.
    bool playing = false;
    if (!m_Channel.IsNull() && m_Channel.IsPlaying(&playing) == audiokit::kErrInvalidHandle)
    {
        m_Channel = audiokit::Channel();
        m_HasScheduledStart = m_HasScheduledEnd = false;
    }
    for (uint32_t i = 0; i < m_OneShots.Size();)
    {
        if (m_OneShots[i]->channel.IsPlaying(&playing) == audiokit::kErrInvalidHandle)
        {
            delete m_OneShots[i];
            m_OneShots[i] = m_OneShots.Back();
            m_OneShots.PopBack();
        }
        else
            ++i;
    }
    if (!m_Channel.IsNull())
        ApplyChannel3D(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyChannel3D(oneShot->channel);
    FinishStopIfIdle();
}

void AudioSource::FixedUpdate() {}

void AudioSource::ReleaseGroups()
{
    if (m_DryGroup != nullptr)
        LogKitFailure(m_DryGroup->Release());
    if (m_WetGroup != nullptr)
        LogKitFailure(m_WetGroup->Release());
    m_DryGroup = m_WetGroup = nullptr;
}

void AudioSource::ReleaseKitResources()
{
    Stop(true);
    ReleaseGroups();
}

AudioSource* AudioSource::GetSourceFromChannel(audiokit::Channel channel)
{
    void* data = nullptr;
    if (channel.GetUserData(&data) != audiokit::kOK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if (bits & 1u)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(data);
}

float AudioSource::RolloffCallback(audiokit::Channel channel, float distance)
{
    AudioSource* source = GetSourceFromChannel(channel);
    if (source == nullptr)
        return 1.0F;
    const float minDistance = source->m_MinDistance;
    const float maxDistance = source->m_MaxDistance;
    switch (source->m_RolloffMode)
    {
    case 1:
        if (distance <= minDistance)
            return 1.0F;
        return std::max(0.0F, (maxDistance - distance) / std::max(0.000001F, maxDistance - minDistance));
    case 2:
        return std::max(0.0F, std::min(1.0F, source->m_RolloffCustomCurve.Evaluate(distance / maxDistance)));
    default:
    {
        const AudioManager* manager = GetAudioManagerIfExists();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0F;
        const float d = std::min(distance, maxDistance);
        if (d <= minDistance)
            return 1.0F;
        return minDistance / (minDistance + scale * (d - minDistance));
    }
    }
}
