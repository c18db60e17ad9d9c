#pragma once
// AudioManager: the global manager of sound (manager slot 3). It owns the audio kit's system for
// the whole run, sets it up from its settings, tears it down and sets it up again when the output
// rate, the speaker mode or the DSP buffer changes, and keeps the registries the per-frame audio
// update walks: playing, paused and scheduled sources. It also keeps the paused-clock book-keeping
// that lets the audio clock stand still while the listener is paused.
// Main thread only, apart from the kit memory hooks.
#include <cstdint>
#include <map>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/core/containers/ListLink.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

class AudioClip;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class ScriptSampleBuffers;
namespace Velto
{
class Component;
class GameObject;
} // namespace Velto

// What the audio layer asks of the layers above it; the player installs them at start-up. Each
// may stay null: the time step is then 1 / 60 s, no game object has a body velocity, and the
// microphone is not granted.
struct AudioEngineHooks
{
    // The inverse of the current time step (the fixed step during the fixed update).
    float (*inverseDeltaTime)() = nullptr;
    // The velocity of the Rigidbody component; false when it has none.
    bool (*rigidbodyVelocity)(Velto::Component& body, Vector3f& velocity) = nullptr;
    // The granted user-authorization modes (2: the microphone).
    int (*grantedAuthorizations)() = nullptr;
};
void SetAudioEngineHooks(const AudioEngineHooks& hooks);
const AudioEngineHooks& GetAudioEngineHooks();
float GetAudioInverseDeltaTime();

// The manager's lists of listeners, sources and zones.
using AudioLink = ListLink<void>;

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioManager(int memLabel, int creationMode);
    ~AudioManager() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;

    bool InitAudioKit();
    void CloseAudioKit();
    void RestartAudioKit();
    // The set-up half of a restart, for callers that closed the kit to change it in between.
    void ReinitAudioKit();
    void SetOutputSampleRate(int rate);
    void SetSpeakerMode(int mode);
    int GetSpeakerMode() const { return m_RequestedSpeakerMode; }
    double GetDSPTime();
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    void SetPause(bool pause);
    bool GetPause() const { return m_Paused; }
    // The application's pause: the listener's pause, and the output's clock stands until it ends.
    void SetApplicationPause(bool pause);
    bool IsAudioDisabled() const { return m_DisableAudio; }

    void Update();
    void FixedUpdate();

    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetFirstListener() const;
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                               const Vector3f& forward);
    // 1 (fixed step) when the game object or an ancestor has a Rigidbody, else 2 (every frame).
    static int GetAutomaticUpdateMode(Velto::GameObject& gameObject);
    // A listener's or source's velocity update mode (0 automatic, 1 fixed step, 2 every frame):
    // resolves automatic once the object has a game object, and says whether this step updates it.
    static bool IsVelocityUpdateStep(int& mode, Velto::GameObject* gameObject, bool fixedStep);
    ScriptSampleBuffers& GetScriptSampleBuffers();

    // Microphones.
    std::vector<core::string> GetRecordDevices();
    int GetMicrophoneDeviceID(const core::string& name);
    void GetRecordDeviceCaps(int index, int& minFrequency, int& maxFrequency);
    AudioClip* StartRecording(int index, bool loop, int lengthSeconds, int frequency);
    bool EndRecording(int index);
    bool IsRecording(int index);
    unsigned int GetRecordPosition(int index);

    void ScheduleSource(AudioSource& source, double time);
    void MoveSourceToList(AudioSource& source, bool paused);
    void RemoveSource(AudioSource& source);

    // Sound services for clips; none without a system or on a kit failure (stored, not logged).
    audiokit::Sound* CreateSound(const char* nameOrData, audiokit::CreateSoundInfo& info, uint32_t mode,
                                 bool hardware);
    audiokit::Sound* CreateDownloadSound(void* download, bool is3D, int soundType, int format, int frequency,
                                         int channels, bool realtime);
    audiokit::Channel PlaySoundPaused(audiokit::Sound* sound, bool paused);

    bool CheckKitResult(int code, const char* message);
    const core::string& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }

    audiokit::System* GetSystem() const { return m_System; }
    audiokit::ChannelGroup* GetRoutingGroup(bool bypassListenerEffects, bool ignoreListenerVolume) const;
    audiokit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }
    int GetOutputRate() const;
    float GetRolloffScale() const { return m_RolloffScale; }
    // Stored; handed to the kit at the next OnLoaded.
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    void SetDSPBufferSizeSetting(int size) { m_DSPBufferSize = size; }

private:
    void StoreError(int code);
    audiokit::Sound* CreateRecordSound(int index, int lengthSeconds, int frequency);
    void LogRecordError(const char* message, int code);

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_RequestedSpeakerMode;
    int m_DSPBufferSize;
    bool m_DisableAudio;

    float m_CurrentVolume;
    bool m_Paused;
    AudioLink m_PlayingSources;
    AudioLink m_PausedSources;
    AudioLink m_ScheduledSources;
    AudioLink m_Listeners;
    AudioLink m_ReverbZones;
    std::map<core::string, int> m_MicrophoneNames;
    ScriptSampleBuffers* m_ScriptSampleBuffers;
    audiokit::System* m_System;
    audiokit::ChannelGroup* m_MasterGroup;
    audiokit::ChannelGroup* m_FXIgnoreVolume;
    audiokit::ChannelGroup* m_FXUseVolume;
    audiokit::ChannelGroup* m_NoFXIgnoreVolume;
    audiokit::ChannelGroup* m_NoFXUseVolume;
    int m_SetUpSpeakerMode;
    uint32_t m_DriverCaps;
    int m_DriverSpeakerMode;
    core::string m_LastErrorText;
    int m_LastErrorCode;
    uint64_t m_PausedTicks;
    uint64_t m_PauseStart;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerIfExists();
