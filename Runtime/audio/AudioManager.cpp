/*
 * Brings up the sound library, shuts it down, restarts it, and drives everything that plays
 * through it. InitAudioKit builds the system and a small tree of channel groups; CloseAudioKit
 * takes that apart but keeps the system object, so ReinitAudioKit can start it again with new
 * settings. Sources, listeners and reverb zones hang in circular lists through nodes of their own,
 * and Update walks those lists once per call before it updates the library. Pausing keeps a count
 * of paused mixer ticks, which GetDSPTime and scheduled starts both depend on. Microphone
 * recording and sound creation use the same system and do nothing without it.
 */
#include "Runtime/audio/AudioManager.h"

#include <cmath>
#include <cstdio>
#include <cstdint>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioCustomFilter.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/audio/AudioReverbZone.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/audio/ScriptSampleBuffers.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/CommandLine.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// Compares only the low 16 bits of the type, so bits set above them do not change the label.
// Unlisted types fall under the general label.
int LabelForKitMemory(uint32_t type)
{
    switch (type & 0xFFFF)
    {
    case audiokit::kMemoryStreamFile:
    case audiokit::kMemoryStreamDecode:
        return kMemFMODStream;
    case audiokit::kMemorySampleData:
        return kMemFMODSample;
    case audiokit::kMemoryDSPBuffer:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* KitAllocate(unsigned int size, uint32_t type)
{
    // Every block is requested with 16-byte alignment; KitReallocate has to ask for the same.
    return MallocWithLabel(size, 16, LabelForKitMemory(type), 0, __FILE__, __LINE__);
}

void* KitReallocate(void* pointer, unsigned int size, uint32_t type)
{
    return ReallocWithLabel(pointer, size, 16, LabelForKitMemory(type), 0, __FILE__, __LINE__);
}

void KitFree(void* pointer, uint32_t type)
{
    // The label is worked out again from the type given at free time, so the mapping must give the
    // same answer here as it did at allocation.
    FreeWithLabel(pointer, LabelForKitMemory(type));
}

// Reacts to kind 0 and accepts every other kind without acting. With no driver left there is
// nothing to switch to, so it returns the result of the count and leaves the current driver alone.
audiokit::Result DeviceChanged(audiokit::System* system, int kind, void*, void*)
{
    if (kind != 0)
        return audiokit::kOK;
    int drivers = 0;
    const audiokit::Result counted = system->GetNumDrivers(&drivers);
    if (counted != audiokit::kOK || drivers == 0)
        return counted;
    // Driver 0 is selected again so that output moves to the new default device.
    const audiokit::Result result = system->SetDriver(0);
    if (result != audiokit::kOK)
    {
        char message[1024];
        snprintf(
            message, sizeof(message),
            "Default audio device was changed, but the audio system failed to initialize it (%s). This may "
            "be "
            "because the audio device that Velto was started on and the device switched to have different "
            "sampling rates or speaker configurations. To get sound back you can either adjust the sampling "
            "rate "
            "on the new device (on Windows using the control panel, on Mac via the Audio MIDI Setup "
            "application), switch back to the old device or restart Velto.",
            audiokit::ErrorText(result));
        VELTO_LOG_ERROR(message);
    }
    return result;
}

AudioEngineHooks s_EngineHooks;

// Collects the pointers first and visits them afterwards. The cast is unchecked, so classID must
// name T or a class derived from it. The visitor is a plain function pointer: lambdas passed here
// cannot capture, and T must be written out at the call.
template <class T> void ForEachObject(int classID, void (*visit)(T&))
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(classID, objects, false);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}
} // namespace

void SetAudioEngineHooks(const AudioEngineHooks& hooks)
{
    // Copies the whole set, so hooks absent from the new set are dropped rather than kept from the
    // old one.
    s_EngineHooks = hooks;
}

const AudioEngineHooks& GetAudioEngineHooks()
{
    return s_EngineHooks;
}

float GetAudioInverseDeltaTime()
{
    // Without a hook the answer is 60, as if frames took 1/60 of a second.
    return s_EngineHooks.inverseDeltaTime != nullptr ? s_EngineHooks.inverseDeltaTime() : 60.0F;
}

// Creates no audio system; that waits for OnLoaded. Requested and set-up speaker modes start out
// equal, so a first load that asks for stereo does not trigger a restart.
AudioManager::AudioManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Volume(1.0F), m_RolloffScale(1.0F), m_SpeedOfSound(347.0F),
      m_DopplerFactor(1.0F), m_RequestedSpeakerMode(audiokit::kSpeakerModeStereo), m_DSPBufferSize(0),
      m_DisableAudio(false), m_CurrentVolume(1.0F), m_Paused(false), m_System(nullptr),
      m_MasterGroup(nullptr), m_FXIgnoreVolume(nullptr), m_FXUseVolume(nullptr), m_NoFXIgnoreVolume(nullptr),
      m_NoFXUseVolume(nullptr), m_SetUpSpeakerMode(audiokit::kSpeakerModeStereo), m_DriverCaps(0),
      m_DriverSpeakerMode(audiokit::kSpeakerModeStereo), m_LastErrorCode(0), m_PausedTicks(0), m_PauseStart(0)
{
    m_ScriptSampleBuffers = nullptr;
    // Each list is a ring whose head points to itself when empty, which is why the loops stop on
    // the address of the head and not on null. The heads must be made before anything links in.
    m_Listeners.MakeHead();
    m_ReverbZones.MakeHead();
    m_PlayingSources.MakeHead();
    m_PausedSources.MakeHead();
    m_ScheduledSources.MakeHead();
}

AudioManager::~AudioManager()
{
    // Must come before Release, because it uses the live system to free channels, groups and
    // sounds.
    CloseAudioKit();
    if (m_System != nullptr)
        m_System->Release();
    m_System = nullptr;
    // The nodes belong to sources, listeners and zones that may outlive the manager. Unlinking
    // them keeps their pointers from leading into destroyed list heads.
    while (m_PlayingSources.next != &m_PlayingSources)
        m_PlayingSources.next->Unlink();
    while (m_PausedSources.next != &m_PausedSources)
        m_PausedSources.next->Unlink();
    while (m_ScheduledSources.next != &m_ScheduledSources)
        m_ScheduledSources.next->Unlink();
    while (m_Listeners.next != &m_Listeners)
        m_Listeners.next->Unlink();
    while (m_ReverbZones.next != &m_ReverbZones)
        m_ReverbZones.next->Unlink();
}

// The strings are the stored names and some differ from the members, such as "Rolloff Scale" for
// m_RolloffScale, so renaming a member should leave its string as it is. Runtime state such as the
// pause counters and current volume is not transferred.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_RequestedSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

bool AudioManager::CheckKitResult(int code, const char* message)
{
    if (code == audiokit::kOK)
        return true;
    StoreError(code);
    core::string text(message);
    text += m_LastErrorText;
    VELTO_LOG_ERROR(text.c_str());
    return false;
}

// Records without logging, for callers that report the failure themselves. A later success does
// not clear the stored error.
void AudioManager::StoreError(int code)
{
    m_LastErrorCode = code;
    m_LastErrorText = audiokit::ErrorText(code);
}

// Stops at the first step that fails and returns false. The system object can remain after such a
// failure, so a non-null m_System alone does not mean that audio is running; OnLoaded checks the
// master group as well.
bool AudioManager::InitAudioKit()
{
    const core::string level = GetFirstValueForArgument("fmoddebuglevel");
    // A missing argument gives level 0, and so does text that does not start with a number, since
    // atoi returns 0 for it.
    const int debugLevel = level.empty() ? 0 : atoi(level.c_str());
    if (m_System == nullptr)
    {
        // The hooks go in before the system is created, so that its own first allocations already
        // pass through them. A restart reuses the system and skips this block.
        audiokit::SetMemoryHooks(&KitAllocate, &KitReallocate, &KitFree, 0xFFFFFFFFu);
        if (!CheckKitResult(audiokit::CreateSystem(&m_System), "FMOD failed to initialize ... "))
        {
            // Null is what the other methods test to find out that there is no audio.
            m_System = nullptr;
            return false;
        }
    }
    m_System->SetDebugLevel(debugLevel);
    int drivers = 0;
    if (!CheckKitResult(m_System->GetNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // A machine without an output device still gets a working system, whose mixer runs with no
    // sound coming out.
    if (drivers == 0 && !CheckKitResult(m_System->SetOutput(audiokit::kOutputNoSound),
                                        "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_System->GetDriver(&driver);
    if (!CheckKitResult(
            m_System->GetDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode),
            "FMOD failed to get driver capabilities ... "))
        return false;
    // Takes the smaller of the requested and the driver's mode by enum value, except that a
    // request of 7 goes through unchanged. A request of 5 on a driver reporting 2 gives 2; a
    // request of 2 on a driver reporting 5 stays 2.
    const int mode = (m_DriverSpeakerMode >= m_RequestedSpeakerMode || m_RequestedSpeakerMode == 7)
                         ? m_RequestedSpeakerMode
                         : m_DriverSpeakerMode;
    // A refused mode is not fatal: stereo is tried next, and only its failure ends the start-up.
    if (m_System->SetSpeakerMode(mode) != audiokit::kOK)
    {
        VELTO_LOG_ERROR(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
            "stereo.");
        if (!CheckKitResult(m_System->SetSpeakerMode(audiokit::kSpeakerModeStereo),
                            "FMOD failed to set speaker mode ... "))
            return false;
    }
    const bool profiler = HasCommandLineArgument("fmodprofiler");
    // The session record: ambient, no forced speaker, mixing with other audio.
    static int s_SessionRecord[3] = {1, 0, 1};
    // Zero means the library keeps its own buffer size. Like the output and speaker mode above,
    // this has to be set before Init.
    if (m_DSPBufferSize != 0 && !CheckKitResult(m_System->SetDSPBufferSize(unsigned(m_DSPBufferSize), 4),
                                                "FMOD failed to set DSP Buffer size ... "))
        return false;
    if (!CheckKitResult(m_System->Init(100, profiler ? 0x20 : 0, s_SessionRecord),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_System->SetStreamBufferSize(64000, audiokit::kTimeUnitRawBytes),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_System->SetCallback(&DeviceChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    // AudioSource computes distance attenuation itself through this callback, for sounds opened
    // with custom rolloff.
    if (!CheckKitResult(m_System->Set3DRolloffCallback(&AudioSource::RolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* kGroups = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master group, one with listener effects and one without. In
    // each, the UseVol group sits inside the IgnoreVol group, so a volume set on UseVol leaves
    // sounds routed straight to IgnoreVol untouched. The || chain stops at the first failing call.
    if (!CheckKitResult(m_System->GetMasterChannelGroup(&m_MasterGroup), kGroups) ||
        !CheckKitResult(m_System->CreateChannelGroup("FX_IgnoreVol", &m_FXIgnoreVolume), kGroups) ||
        !CheckKitResult(m_System->CreateChannelGroup("FX_UseVol", &m_FXUseVolume), kGroups) ||
        !CheckKitResult(m_System->CreateChannelGroup("NoFX_IgnoreVol", &m_NoFXIgnoreVolume), kGroups) ||
        !CheckKitResult(m_System->CreateChannelGroup("NoFX_UseVol", &m_NoFXUseVolume), kGroups) ||
        !CheckKitResult(m_MasterGroup->AddGroup(m_FXIgnoreVolume), kGroups) ||
        !CheckKitResult(m_FXIgnoreVolume->AddGroup(m_FXUseVolume), kGroups) ||
        !CheckKitResult(m_MasterGroup->AddGroup(m_NoFXIgnoreVolume), kGroups) ||
        !CheckKitResult(m_NoFXIgnoreVolume->AddGroup(m_NoFXUseVolume), kGroups))
        return false;
    // The reverb zones return through the listener's effects.
    m_System->SetReverbReturnGroup(m_FXIgnoreVolume);
    // Stores the request, not the mode actually used. If 5 was requested and the driver allowed
    // only 2, storing 2 would make every later load see a difference and restart the audio again.
    m_SetUpSpeakerMode = m_RequestedSpeakerMode;
    int rate = 0;
    m_System->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr);
    int output = 0;
    m_System->GetOutput(&output);
    int recordDrivers = 0;
    m_System->GetRecordNumDrivers(&recordDrivers);
    ConsolePrintf("Audio: %d Hz, %s output, speaker mode %d, %d driver(s), %d recording driver(s)\n", rate,
                  output == audiokit::kOutputNoSound ? "no-sound" : "device", mode, drivers, recordDrivers);
    return true;
}

// Tears down from the users to the resources: channels and filters go first, then groups, then
// sounds, and the system is closed last. The system object itself survives, so that settings can
// be changed before the next Init. With no system, only the sample buffers and microphone names
// are dropped.
void AudioManager::CloseAudioKit()
{
    if (m_System != nullptr)
    {
        ForEachObject<AudioSource>(kClassIDAudioSource,
                                   [](AudioSource& source) { source.ReleaseKitResources(); });
        ForEachObject<AudioListener>(kClassIDAudioListener,
                                     [](AudioListener& listener) { listener.ReleaseListenerFilters(); });
        ForEachObject<AudioReverbZone>(kClassIDAudioReverbZone,
                                       [](AudioReverbZone& zone) { zone.ReleaseReverb(); });
        ForEachObject<MonoBehaviour>(kClassIDMonoBehaviour,
                                     [](MonoBehaviour& behaviour)
                                     {
                                         // Passing false asks for an existing filter without
                                         // making one, so behaviours that have none yield null and
                                         // are skipped.
                                         if (AudioCustomFilter* filter =
                                                 GetOrCreateCustomFilter(behaviour, false))
                                             filter->ReleaseDSP();
                                     });
        // Holds the addresses of the members, so that the loop can release each group and also
        // null the member behind it. Groups never created, after a partial start-up, are still
        // null and are passed over.
        audiokit::ChannelGroup** groups[] = {&m_FXIgnoreVolume, &m_NoFXIgnoreVolume, &m_FXUseVolume,
                                             &m_NoFXUseVolume};
        for (audiokit::ChannelGroup** group : groups)
        {
            if (*group != nullptr)
                (*group)->Release();
            *group = nullptr;
        }
        // Only forgotten, not released: this group came from the system and was not created here.
        // Null also tells OnLoaded that audio has to be started again.
        m_MasterGroup = nullptr;
        ForEachObject<AudioClip>(kClassIDAudioClip,
                                 [](AudioClip& clip)
                                 {
                                     // The samples must be saved while the sound still exists,
                                     // because ReloadAfterAudioRestart needs to bring the clip
                                     // back after the restart.
                                     clip.KeepSamplesForRestart();
                                     clip.ReleaseSoundInstances();
                                 });
        m_System->Close();
    }
    // The buffers were sized from the mixer's format, which may differ after a restart.
    // GetScriptSampleBuffers makes new ones on demand, so no reference to the old ones may be kept
    // across a close.
    delete m_ScriptSampleBuffers;
    m_ScriptSampleBuffers = nullptr;
    m_MicrophoneNames.clear();
}

void AudioManager::RestartAudioKit()
{
    CloseAudioKit();
    ReinitAudioKit();
}

// Rebuilds in the order of dependence: clips get their sounds back before the sources that play
// them are loaded again, and listeners and zones follow. Closing covers all objects of a class,
// whereas listeners and zones are restored only if they are linked in the lists.
void AudioManager::ReinitAudioKit()
{
    InitAudioKit();
    ForEachObject<AudioClip>(kClassIDAudioClip, [](AudioClip& clip) { clip.ReloadAfterAudioRestart(); });
    ForEachObject<MonoBehaviour>(kClassIDMonoBehaviour,
                                 [](MonoBehaviour& behaviour)
                                 {
                                     if (!HasAudioFilterRead(behaviour))
                                         return;
                                     if (AudioCustomFilter* filter = GetOrCreateCustomFilter(behaviour, true))
                                         if (audiokit::DSP* dsp = filter->GetOrCreateDSP())
                                             dsp->SetBypass(!behaviour.GetEnabled());
                                 });
    ForEachObject<AudioSource>(kClassIDAudioSource, [](AudioSource& source) { source.OnLoaded(0); });
    for (AudioLink* link = m_Listeners.next; link != &m_Listeners; link = link->next)
        static_cast<AudioListener*>(link->owner)->ApplyListenerFilters();
    for (AudioLink* link = m_ReverbZones.next; link != &m_ReverbZones; link = link->next)
        static_cast<AudioReverbZone*>(link->owner)->ActivateZoneReverb();
}

// Starts audio on the first load, or again if an earlier attempt left no master group. A later
// load restarts it only when the requested speaker mode changed; volume and 3D settings are
// applied on each successful load.
void AudioManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (m_System == nullptr || m_MasterGroup == nullptr)
    {
        InitAudioKit();
        m_Paused = false;
    }
    if (m_System == nullptr || m_MasterGroup == nullptr)
        return;
    if (m_RequestedSpeakerMode != m_SetUpSpeakerMode)
    {
        RestartAudioKit();
        if (m_System == nullptr || m_MasterGroup == nullptr)
            return;
    }
    // Set here as well because SetVolume returns before recording anything when the groups are
    // missing.
    m_CurrentVolume = m_Volume;
    SetVolume(m_Volume);
    m_System->Set3DSettings(m_DopplerFactor, 1.0F, m_RolloffScale);
}

// The library accepts a new mixer format only while closed, hence the change between closing and
// starting again. A rejected rate is logged, and the start-up goes ahead regardless.
void AudioManager::SetOutputSampleRate(int rate)
{
    CloseAudioKit();
    if (m_System != nullptr &&
        m_System->SetSoftwareFormat(rate, audiokit::kFormatPCM16, 0, 8, 1) != audiokit::kOK)
    {
        char message[128];
        snprintf(message, sizeof(message), "%dHz is an invalid output samplerate for this platform", rate);
        VELTO_LOG_ERROR(message);
    }
    ReinitAudioKit();
}

// Compares with the mode last set up, so asking again for the same mode costs nothing and does not
// interrupt playback.
void AudioManager::SetSpeakerMode(int mode)
{
    m_RequestedSpeakerMode = mode;
    if (mode != m_SetUpSpeakerMode)
        RestartAudioKit();
}

// Returns 0 without a system; callers that divide by the rate must check for that.
int AudioManager::GetOutputRate() const
{
    int rate = 0;
    if (m_System != nullptr)
        m_System->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr);
    return rate;
}

// Gives seconds of mixer time with all paused time taken out, and stands still during a pause. At
// 48000 Hz, pausing at tick 96000 holds it at 2.0. Resuming at 144000 makes m_PausedTicks 48000,
// so tick 192000 reads (192000 - 48000) / 48000 = 3.0.
double AudioManager::GetDSPTime()
{
    if (m_System == nullptr)
        return 0.0;
    const int rate = GetOutputRate();
    uint64_t clock = 0;
    m_System->GetDSPClock(&clock);
    const uint64_t ticks = m_Paused ? m_PauseStart - m_PausedTicks : clock - m_PausedTicks;
    return rate > 0 ? double(ticks) / double(rate) : 0.0;
}

// Changes the running volume only; m_Volume, the stored setting, stays as it was and returns at
// the next load. Both UseVol groups are created together, so testing one of them stands for both.
void AudioManager::SetVolume(float volume)
{
    if (m_System == nullptr || m_FXUseVolume == nullptr)
        return;
    m_FXUseVolume->SetVolume(volume);
    m_NoFXUseVolume->SetVolume(volume);
    m_CurrentVolume = volume;
}

// Picks one of the four groups built in InitAudioKit. The result is null while audio is closed,
// and a pointer kept from before a restart is no longer valid.
audiokit::ChannelGroup* AudioManager::GetRoutingGroup(bool bypassListenerEffects,
                                                      bool ignoreListenerVolume) const
{
    if (bypassListenerEffects)
        return ignoreListenerVolume ? m_NoFXIgnoreVolume : m_NoFXUseVolume;
    return ignoreListenerVolume ? m_FXIgnoreVolume : m_FXUseVolume;
}

// Repeating the current state does nothing, which keeps m_PauseStart and m_PausedTicks from being
// counted twice.
void AudioManager::SetPause(bool pause)
{
    if (pause == m_Paused)
        return;
    // Set before any source is touched, so that code reading the flag meanwhile, as
    // PlaySoundPaused does, sees the new state.
    m_Paused = pause;
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->GetDSPClock(&clock);
    if (pause)
    {
        m_PauseStart = clock;
        for (AudioLink* link = m_PlayingSources.next; link != &m_PlayingSources;)
        {
            AudioSource* source = static_cast<AudioSource*>(link->owner);
            // The next link is read first, because moving the source relinks its node into the
            // other list and the walk would continue there.
            link = link->next;
            if (source->IsPlaying())
            {
                source->Pause();
                MoveSourceToList(*source, true);
            }
            // Done even when the main sound is not playing, since one-shots can still be sounding
            // on their own.
            source->PauseOneShots();
        }
        return;
    }
    const uint64_t paused = clock - m_PauseStart;
    // Adds up over several pauses. This sum lets GetDSPTime continue from the value at which it
    // stopped.
    m_PausedTicks += paused;
    for (AudioLink* link = m_PausedSources.next; link != &m_PausedSources;)
    {
        AudioSource* source = static_cast<AudioSource*>(link->owner);
        link = link->next;
        source->Play(0.0);
        // Start times already given to the channel are raw mixer ticks, and the mixer clock kept
        // running, so they have to move later by the length of the pause.
        source->ShiftScheduledTimes(paused);
    }
    for (AudioLink* link = m_PlayingSources.next; link != &m_PlayingSources; link = link->next)
        static_cast<AudioSource*>(link->owner)->SetOneShotsPaused();
}

// Resuming mirrors pausing: the sources are set going first and the mixer is released last.
void AudioManager::SetApplicationPause(bool pause)
{
    // What played until the pause is mixed before its sources pause.
    if (pause && m_System != nullptr)
        m_System->SetSuspended(true);
    SetPause(pause);
    if (!pause && m_System != nullptr)
        m_System->SetSuspended(false);
}

// The order matters: scheduled sources join the playing or paused list before the lists are
// walked, and the library's own update comes last, so that it takes in what listeners, sources and
// zones set during this call.
void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // Scheduled sources get their start delay on the paused-corrected clock.
    uint64_t clock = 0;
    m_System->GetDSPClock(&clock);
    const int rate = GetOutputRate();
    for (AudioLink* link = m_ScheduledSources.next; link != &m_ScheduledSources; link = link->next)
    {
        AudioSource* source = static_cast<AudioSource*>(link->owner);
        const double t = source->m_StartTime;
        if (t != 0.0)
        {
            // A positive time is a point on the GetDSPTime scale, so the paused ticks are added
            // back to reach the raw clock: at 48000 Hz with 48000 paused ticks, 3.0 becomes
            // 192000. A negative time is a delay from now: -0.5 becomes clock + 24000. Zero sets
            // no delay and starts at once.
            const uint64_t ticks = t > 0.0 ? uint64_t(t * rate) + m_PausedTicks : uint64_t(-t * rate) + clock;
            source->m_Channel.SetDelay(audiokit::kDelayStart, ticks);
            source->m_HasScheduledStart = true;
        }
    }
    // Runs after all delays are set, so no channel starts before its delay is known. Sources
    // scheduled with the same delay also share a single clock reading and so begin on the same
    // tick.
    while (m_ScheduledSources.next != &m_ScheduledSources)
    {
        AudioLink* link = m_ScheduledSources.next;
        AudioSource* source = static_cast<AudioSource*>(link->owner);
        link->Unlink();
        // The source's own pause always holds. The global pause holds too, unless the source is
        // marked to ignore it.
        const bool paused = source->m_OwnPause || (m_Paused && !source->m_IgnoreListenerPause);
        source->m_Channel.SetPaused(paused);
        MoveSourceToList(*source, paused);
    }
    for (AudioLink* link = m_Listeners.next; link != &m_Listeners;)
    {
        AudioListener* listener = static_cast<AudioListener*>(link->owner);
        // Reading the next link before the call lets a listener unlink itself during its update;
        // the loops over sources and zones do the same.
        link = link->next;
        listener->Update();
    }
    for (AudioLink* link = m_PlayingSources.next; link != &m_PlayingSources;)
    {
        AudioSource* source = static_cast<AudioSource*>(link->owner);
        link = link->next;
        source->Update();
    }
    for (AudioLink* link = m_ReverbZones.next; link != &m_ReverbZones;)
    {
        AudioReverbZone* zone = static_cast<AudioReverbZone*>(link->owner);
        link = link->next;
        zone->Update();
    }
    m_System->Update();
}

// The fixed-step counterpart of Update, for listeners and playing sources only. Scheduling, reverb
// zones and the library's update are left to Update.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    for (AudioLink* link = m_Listeners.next; link != &m_Listeners;)
    {
        AudioListener* listener = static_cast<AudioListener*>(link->owner);
        link = link->next;
        listener->FixedUpdate();
    }
    for (AudioLink* link = m_PlayingSources.next; link != &m_PlayingSources;)
    {
        AudioSource* source = static_cast<AudioSource*>(link->owner);
        link = link->next;
        source->FixedUpdate();
    }
}

void AudioManager::AddListener(AudioListener& listener)
{
    listener.m_Node.LinkAtTail(m_Listeners);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    listener.m_Node.Unlink();
}

// Listeners are added at the tail, so this is the one that has been registered longest, or null if
// there is none.
AudioListener* AudioManager::GetFirstListener() const
{
    return m_Listeners.next != &m_Listeners ? static_cast<AudioListener*>(m_Listeners.next->owner) : nullptr;
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    zone.m_Node.LinkAtTail(m_ReverbZones);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    zone.m_Node.Unlink();
}

// Mind the order: the parameters come as up, forward, while the library call takes forward before
// up. Values always go to listener 0.
void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity,
                                         const Vector3f& up, const Vector3f& forward)
{
    if (m_System == nullptr)
        return;
    const audiokit::Vector3 p = {position.x, position.y, position.z};
    const audiokit::Vector3 v = {velocity.x, velocity.y, velocity.z};
    const audiokit::Vector3 f = {forward.x, forward.y, forward.z};
    const audiokit::Vector3 u = {up.x, up.y, up.z};
    m_System->Set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Searches the object and all its parents for a rigidbody. Finding one gives 1, the fixed step,
// since physics moves such objects there; otherwise the result is 2, the frame update.
int AudioManager::GetAutomaticUpdateMode(Velto::GameObject& gameObject)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        Velto::GameObject* owner = transform->GetGameObject();
        if (owner != nullptr && owner->FindComponentOfClass(kClassIDRigidbody) != nullptr)
            return 1;
    }
    return 2;
}

// Mode 0 means automatic and is replaced in the caller's variable, so the parents are searched
// once and a rigidbody added later goes unnoticed until the mode is set back to 0. Below a
// rigidbody, 0 becomes 1: true for the fixed step, false for the frame update. Without an object,
// 0 stays and matches neither.
bool AudioManager::IsVelocityUpdateStep(int& mode, Velto::GameObject* gameObject, bool fixedStep)
{
    if (mode == 0 && gameObject != nullptr)
        mode = GetAutomaticUpdateMode(*gameObject);
    return mode == (fixedStep ? 1 : 2);
}

// Created on first use and owned by the manager until the next close. Without a system it assumes
// 1024 samples and 2 channels.
ScriptSampleBuffers& AudioManager::GetScriptSampleBuffers()
{
    if (m_ScriptSampleBuffers == nullptr)
    {
        unsigned int length = 1024;
        int outputChannels = 2;
        int maxInputChannels = 2;
        if (m_System != nullptr)
        {
            m_System->GetDSPBufferSize(&length, nullptr);
            m_System->GetSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels);
        }
        // The second size holds one mixer block at the larger of the two channel counts: 1024
        // samples with 6 output and 2 input channels give 6144. The inner max keeps it from
        // dropping to zero.
        m_ScriptSampleBuffers = new ScriptSampleBuffers(
            4096, int(length) * std::max(1, std::max(outputChannels, maxInputChannels)));
    }
    return *m_ScriptSampleBuffers;
}

// ---- Microphones ----

namespace
{
// A missing hook counts as not granted, so recording stays off until the engine supplies one.
bool MicrophoneGranted()
{
    const AudioEngineHooks& hooks = GetAudioEngineHooks();
    return hooks.grantedAuthorizations != nullptr && (hooks.grantedAuthorizations() & 2) != 0;
}

// Links a capability bit of a recording device to the sample format to request and the bytes one
// sample takes in it.
struct RecordFormat
{
    uint32_t flag;
    int format;
    int bytes;
};
// The order is the preference, as CreateRecordSound takes the first row the device supports: a
// device offering both 16-bit and float records in 16-bit.
const RecordFormat kRecordFormats[] = {
    {audiokit::kRecordCaps16Bit, audiokit::kFormatPCM16, 2},
    {audiokit::kRecordCaps8Bit, audiokit::kFormatPCM8, 1},
    {audiokit::kRecordCaps24Bit, audiokit::kFormatPCM24, 3},
    {audiokit::kRecordCaps32Bit, audiokit::kFormatPCM32, 4},
    {audiokit::kRecordCapsFloat, audiokit::kFormatPCMFloat, 4},
};

// The most a recording sound may hold; the kit's lengths are 32-bit.
const uint64_t kMaxRecordBytes = 0x7FFFFFFFull;
} // namespace

// Logs only; unlike CheckKitResult it leaves the stored last error unchanged.
void AudioManager::LogRecordError(const char* message, int code)
{
    char text[512];
    snprintf(text, sizeof(text), "%s. result=%d (%s)", message, code, audiokit::ErrorText(code));
    VELTO_LOG_ERROR(text);
}

// Lists the devices and rebuilds the map from name to driver index, which is emptied even when
// permission is missing, so old entries never linger. Names are made unique because they are the
// map's keys: three devices called "Mic" become "Mic", "Mic 1" and "Mic 2".
std::vector<core::string> AudioManager::GetRecordDevices()
{
    std::vector<core::string> names;
    m_MicrophoneNames.clear();
    int count = 0;
    if (m_System == nullptr || !MicrophoneGranted() || m_System->GetRecordNumDrivers(&count) != audiokit::kOK)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        // The buffer is zeroed and the library is told one byte less than its size, so the name
        // always ends in a zero.
        m_System->GetRecordDriverInfo(i, name, 255);
        core::string unique(name);
        for (int suffix = 1; m_MicrophoneNames.find(unique) != m_MicrophoneNames.end(); ++suffix)
        {
            char numbered[300];
            snprintf(numbered, sizeof(numbered), "%s %d", name, suffix);
            unique = numbered;
        }
        names.push_back(unique);
        m_MicrophoneNames[unique] = i;
    }
    return names;
}

// Fills the map only when it is empty, so a device plugged in later is found after the next
// GetRecordDevices call. An unknown name gives 0, which is also the index of the first device.
int AudioManager::GetMicrophoneDeviceID(const core::string& name)
{
    if (m_MicrophoneNames.empty())
        GetRecordDevices();
    const std::map<core::string, int>::const_iterator found = m_MicrophoneNames.find(name);
    return found != m_MicrophoneNames.end() ? found->second : 0;
}

// Works on local copies, so the caller's values stay as they were when the query fails.
void AudioManager::GetRecordDeviceCaps(int index, int& minFrequency, int& maxFrequency)
{
    if (m_System == nullptr)
        return;
    int low = minFrequency;
    int high = maxFrequency;
    const int result = m_System->GetRecordDriverCaps(index, nullptr, &low, &high);
    if (result != audiokit::kOK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return;
    }
    minFrequency = low;
    maxFrequency = high;
}

// Expects a valid system and positive length and frequency, which StartRecording has checked. The
// caller owns the sound returned; null means the failure has already been logged.
audiokit::Sound* AudioManager::CreateRecordSound(int index, int lengthSeconds, int frequency)
{
    uint32_t caps = 0;
    const int result = m_System->GetRecordDriverCaps(index, &caps, nullptr, nullptr);
    if (result != audiokit::kOK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return nullptr;
    }
    // 16-bit is also the fallback when the device reports none of the listed formats.
    int format = audiokit::kFormatPCM16;
    int bytes = 2;
    for (const RecordFormat& row : kRecordFormats)
        if (caps & row.flag)
        {
            format = row.format;
            bytes = row.bytes;
            break;
        }
    // In 64 bits: frequency x seconds x bytes overflows 32 bits for long or fast recordings.
    const uint64_t length = uint64_t(frequency) * uint64_t(lengthSeconds) * uint64_t(bytes);
    // At 48000 Hz and 2 bytes per sample, 22369 seconds need 2147424000 bytes and pass, while
    // 22370 seconds need 2147520000 and are refused. This check is also what makes the later cast
    // to unsigned lossless.
    if (length > kMaxRecordBytes)
    {
        char text[256];
        snprintf(text, sizeof(text),
                 "The recording is too long: %d seconds at %d Hz need %llu bytes, more than %llu",
                 lengthSeconds, frequency, static_cast<unsigned long long>(length),
                 static_cast<unsigned long long>(kMaxRecordBytes));
        VELTO_LOG_ERROR(text);
        return nullptr;
    }
    // The kit's creation record: the 136-byte record of the device, widened for 64-bit pointers.
    audiokit::CreateSoundInfo info = {};
    info.size = sizeof(info);
    info.channelCount = 1;
    info.format = format;
    info.defaultFrequency = frequency;
    info.length = unsigned(length);
    audiokit::Sound* sound = nullptr;
    // Opened as a user sound, so there is no file or data to name and the info record alone sets
    // format and size. The recording fills it later.
    const int created = m_System->CreateSound(
        nullptr, audiokit::kModeOpenUser | audiokit::kModeSoftware | audiokit::kMode2D, &info, &sound);
    if (created != audiokit::kOK)
    {
        LogRecordError("Failed to create sound clip for recording", created);
        return nullptr;
    }
    return sound;
}

// Returns a clip whose sound the device is still filling, or null. Each failure undoes what was
// made before it, so neither a clip nor a sound is left behind.
AudioClip* AudioManager::StartRecording(int index, bool loop, int lengthSeconds, int frequency)
{
    if (m_System == nullptr || !MicrophoneGranted())
        return nullptr;
    if (lengthSeconds < 1)
    {
        VELTO_LOG_ERROR("Length of the recording must be greater than zero (0)");
        return nullptr;
    }
    if (frequency < 1)
    {
        VELTO_LOG_ERROR("Frequency must be greater than zero (0)");
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    if (clip == nullptr)
        return nullptr;
    audiokit::Sound* sound = CreateRecordSound(index, lengthSeconds, frequency);
    if (sound == nullptr)
    {
        DeleteObject(clip);
        return nullptr;
    }
    const int started = m_System->RecordStart(index, sound, loop);
    if (started != audiokit::kOK)
    {
        sound->Release();
        DeleteObject(clip);
        LogRecordError("Starting Microphone failed", started);
        return nullptr;
    }
    // Reset runs before the sound and name are set, so it cannot undo either of them.
    clip->Reset();
    clip->SetSound(sound);
    clip->SetName("Microphone");
    return clip;
}

bool AudioManager::EndRecording(int index)
{
    return m_System != nullptr && m_System->RecordStop(index) == audiokit::kOK;
}

// True only if the system exists, the query succeeds and the device is recording, so an error
// reads as not recording.
bool AudioManager::IsRecording(int index)
{
    bool recording = false;
    return m_System != nullptr && m_System->IsRecording(index, &recording) == audiokit::kOK && recording;
}

// Zero can mean the very start of a recording as well as no system; IsRecording tells them apart.
unsigned int AudioManager::GetRecordPosition(int index)
{
    unsigned int position = 0;
    if (m_System != nullptr)
        m_System->GetRecordPosition(index, &position);
    return position;
}

// Only queues the source; the channel is started by the next Update, which also defines how the
// sign of the time is read. Unlinking first means that scheduling twice keeps one entry with the
// latest time.
void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    source.m_ScheduledNode.Unlink();
    source.m_StartTime = time;
    source.m_ScheduledNode.LinkAtTail(m_ScheduledSources);
}

// Both lists use the same node, so a source is in at most one of them.
void AudioManager::MoveSourceToList(AudioSource& source, bool paused)
{
    source.m_PlayingNode.LinkAtTail(paused ? m_PausedSources : m_PlayingSources);
}

// Takes the source out of the schedule as well, otherwise the next Update would still try to start
// it.
void AudioManager::RemoveSource(AudioSource& source)
{
    source.m_PlayingNode.Unlink();
    source.m_ScheduledNode.Unlink();
}

// Opens a file path or a block of data, depending on the mode. The caller's info may come back
// changed, as the codec choice is written into it. Failure returns null with the error stored but
// not logged.
audiokit::Sound* AudioManager::CreateSound(const char* nameOrData, audiokit::CreateSoundInfo& info,
                                           uint32_t mode, bool hardware)
{
    if (m_System == nullptr)
        return nullptr;
    core::string wide;
    // These flags mark input that is not a narrow path, such as memory data or text already in
    // UTF-16, and it must pass through unconverted.
    if ((mode & (audiokit::kModeOpenUser | audiokit::kModeOpenMemory | audiokit::kModeOpenMemoryPoint |
                 audiokit::kModeUnicode)) == 0 &&
        nameOrData != nullptr)
    {
        // A file path goes to the kit as UTF-16 with two zero code units after it.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(nameOrData); *c != 0;)
        {
            uint32_t code = *c++;
            // The lead byte tells how many bytes follow, and the mask strips its length bits. C3
            // A9 has one extra byte: C3 leaves 3, and (3 << 6) | 0x29 gives E9.
            int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            // Stops at any byte that is not a continuation, including the final zero, so a cut-off
            // sequence cannot run past the end of the string.
            while (extra-- > 0 && (*c & 0xC0) == 0x80)
                code = (code << 6) | (*c++ & 0x3F);
            auto put = [&wide](uint32_t unit)
            {
                // Low byte first, as UTF-16 little-endian.
                wide += char(unit & 0xFF);
                wide += char(unit >> 8);
            };
            if (code >= 0x10000)
            {
                // Code points above FFFF need a surrogate pair: for 1F600 the remainder is F600,
                // which gives D83D and DE00.
                put(0xD800 + ((code - 0x10000) >> 10));
                put(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            else
                put(code);
        }
        wide.append(4, '\0');
        // The pointer now leads into wide, which is declared outside this block so that it lives
        // through both CreateSound calls below.
        nameOrData = wide.c_str();
        mode |= audiokit::kModeUnicode;
    }
    if (mode & audiokit::kModeCreateStream)
    {
        // Streamed MPEG first asks for the hardware decoder; if that is refused with a format
        // error, the retry below returns to plain MPEG.
        if (info.suggestedSoundType == audiokit::kSoundTypeMPEG)
            info.suggestedSoundType = audiokit::kSoundTypeHardwareDecoder;
        info.decoderPolicy = hardware ? 0 : 1;
    }
    audiokit::Sound* sound = nullptr;
    audiokit::Result result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    if (result == audiokit::kErrFormat)
    {
        info.suggestedSoundType = audiokit::kSoundTypeMPEG;
        result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    }
    if (result != audiokit::kOK)
    {
        StoreError(result);
        return nullptr;
    }
    // Looping starts off whatever the mode said, so a caller that wants it has to switch it on.
    sound->SetMode(audiokit::kModeLoopOff);
    return sound;
}

// Opens a sound whose bytes come from a download through the AudioClip callbacks. A stream goes on
// reading while it plays, so the download must live as long as the sound does.
audiokit::Sound* AudioManager::CreateDownloadSound(void* download, bool is3D, int soundType, int format,
                                                   int frequency, int channels, bool realtime)
{
    if (m_System == nullptr)
        return nullptr;
    audiokit::CreateSoundInfo info = {};
    info.size = sizeof(info);
    info.decodeBufferSize = 16384;
    info.suggestedSoundType = soundType;
    info.format = format;
    info.defaultFrequency = frequency;
    info.channelCount = channels;
    info.fileOpen = &AudioClip::DownloadOpen;
    info.fileClose = &AudioClip::DownloadClose;
    info.fileRead = &AudioClip::DownloadRead;
    info.fileSeek = &AudioClip::DownloadSeek;
    info.userData = download;
    uint32_t mode = audiokit::kModeLoopNormal | audiokit::kMode3DCustomRolloff | audiokit::kModeSoftware;
    mode |= is3D ? audiokit::kMode3D : audiokit::kMode2D;
    mode |= realtime ? audiokit::kModeCreateStream : audiokit::kModeCreateSample;
    // Raw data has no header, so the format, frequency and channel count given in info are all the
    // library has to go by.
    if (soundType == audiokit::kSoundTypeRaw)
        mode |= audiokit::kModeOpenRaw;
    mode |= soundType == audiokit::kSoundTypeMPEG ? audiokit::kModeMPEGSearch : audiokit::kModeIgnoreTags;
    // An exact MPEG length requires scanning the whole file, which is possible for a sample loaded
    // in full but not for a stream whose data may still be arriving.
    if (soundType == audiokit::kSoundTypeMPEG && !realtime)
        mode |= audiokit::kModeAccurateTime;
    audiokit::Sound* sound = nullptr;
    const audiokit::Result result =
        m_System->CreateSound(static_cast<const char*>(download), mode, &info, &sound);
    if (result != audiokit::kOK)
    {
        StoreError(result);
        return nullptr;
    }
    sound->SetMode(audiokit::kModeLoopOff);
    return sound;
}

// Starts the sound paused if the caller asks for it or the whole manager is paused, so nothing
// becomes audible during a global pause. On failure it returns a default-made channel and stores
// any error from the library.
audiokit::Channel AudioManager::PlaySoundPaused(audiokit::Sound* sound, bool paused)
{
    audiokit::Channel channel;
    if (m_System == nullptr || sound == nullptr)
        return channel;
    const audiokit::Result result = m_System->PlaySound(-1, sound, paused || m_Paused, &channel);
    if (result != audiokit::kOK)
    {
        StoreError(result);
        return audiokit::Channel();
    }
    return channel;
}

// The cast is unchecked and relies on this slot holding the audio manager. Use
// GetAudioManagerIfExists where it may not have been created yet, and test the result for null.
AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetGameManagerByIndex(kAudioManagerSlot));
}

AudioManager* GetAudioManagerIfExists()
{
    return DynamicObjectCast<AudioManager>(GetGameManagerIfExists(kAudioManagerSlot));
}
