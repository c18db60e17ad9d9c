#pragma once
// AudioBehaviour, the abstract base of sources and listeners, and AudioSource: the component that
// plays its clip on one main kit channel and any number of one-shot channels, routed through its
// own dry and wet groups into the audio manager's routing groups.
#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class AudioCustomFilter;

class AudioBehaviour : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(AudioBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // A new source or listener is enabled; a loaded one takes its file's flag.
    AudioBehaviour(int memLabel, int creationMode) : Super(memLabel, creationMode) { m_Enabled = 1; }
    ~AudioBehaviour() override {}
};

// In the header: the listener's transfer reaches it from its own file.
template <class TransferFunction> void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioSource(int memLabel, int creationMode);
    ~AudioSource() override;

    // Registers the "OnDidAddComponent" handler that runs ApplyFilters.
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Play(double startTime);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool all);
    void Pause();
    bool IsPlaying();
    void PauseOneShots();
    void SetOneShotsPaused();
    void ShiftScheduledTimes(uint64_t ticks);
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);

    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    float GetTime();
    void SetTime(float seconds);
    unsigned int GetTimeSamples();
    void SetTimeSamples(unsigned int samples);

    // Script settings: stored clamped, then applied to every channel (or the routing rebuilt).
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    // One-key curves: the value at key 0 (spread in degrees, stored as a fraction of 360).
    float GetPanLevel() const;
    void SetPanLevel(float level);
    float GetSpread() const;
    void SetSpread(float degrees);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }

    void SetupGroups();
    // The filter units of the game object in component order: AudioFilter units (made when
    // needed) and script custom filters' units (made only when create is set).
    bool GetFilterDSPs(DynamicArray<audiokit::DSP*>& units, bool create);
    // Puts every filter unit on the wet group's chain, in component order.
    void ApplyFilters();
    // A custom filter in this source's chain is being deleted: stop, drop its unit.
    void CustomFilterGoing(AudioCustomFilter& filter);
    void AssignProps();
    void ReleaseGroups();
    void ReleaseKitResources();
    void ChannelEnded(audiokit::Channel channel);
    const audiokit::Channel& GetChannel() const { return m_Channel; }
    int GetOneShotCount() const { return int(m_OneShots.Size()); }

    static AudioSource* GetSourceFromChannel(audiokit::Channel channel);
    // The kit's rolloff, on the main thread inside the kit's update.
    static float RolloffCallback(audiokit::Channel channel, float distance);
    static float CalculateRolloff(AudioSource& source, float distance);

    void Update3D();
    // The 3D update of one channel; false when it has none or the kit no longer knows it.
    bool ApplyChannel3D(audiokit::Channel& channel);

    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    // The kit's output or spectrum of the main channel; false without one.
    bool GetOutputData(float* samples, int count, int channel);
    bool GetSpectrumData(float* samples, int count, int channel, int window);

private:
    friend class AudioManager;
    struct OneShot
    {
        audiokit::Channel channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* source;
    };
    void ComputePositionAndVelocity(Vector3f& position, Vector3f& velocity);
    bool ApplyChannel3D(audiokit::Channel& channel, const Vector3f& position, const Vector3f& velocity);
    void RemoveFiltersFromGraph();
    // Without a clip: the first filter unit, when a script filter's, plays as the source.
    bool PlayCustomFilterAsSource();
    void ForgetDSPPlayedAsSource();
    void ForEachChannel(void (*apply)(AudioSource&, audiokit::Channel&, float scale));
    void FinishStopIfIdle();

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    DynamicArray<OneShot*> m_OneShots;
    AudioLink m_PlayingNode;
    audiokit::Channel m_Channel;
    AudioLink m_ScheduledNode;
    double m_StartTime;
    audiokit::ChannelGroup* m_DryGroup;
    audiokit::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_HasScheduledStart;
    bool m_HasScheduledEnd;
    Vector3f m_LastPosition;
    uint32_t m_StartPosition;
    bool m_OwnPause;
    bool m_IgnoreListenerPause;
    int m_VelocityUpdateMode;
    // Custom filters whose units sit in this source's chain; each points back here.
    DynamicArray<AudioCustomFilter*> m_CustomFilters;
    audiokit::DSP* m_DSPPlayedAsSource;
};
