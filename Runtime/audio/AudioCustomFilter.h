#pragma once
// AudioCustomFilter: the native half of a script behaviour whose class defines
// "OnAudioFilterRead". It owns one custom DSP unit whose read callback hands every block that
// passes the behaviour's game object to the script as an interleaved float array and copies the
// script's result back. The callback runs where the kit mixes: on the SDL2 audio thread (attached
// to the scripting runtime for the call) or, with the null device, on the main thread inside the
// kit's update. Releasing the unit takes the mixer lock and so waits for a callback in flight.
#include "Host/audiokit/AudioKit.h"
#include "Runtime/Mono/ScriptingTypes.h"

class AudioSource;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The unit, made when there is none (none on a kit failure or without a system).
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Releases the unit (kit shutdown); the next request makes a new one.
    void ReleaseDSP();
    // The source whose chain plays this unit; it sets and clears this.
    AudioSource* GetPlayingSource() const { return m_Source; }
    void SetPlayingSource(AudioSource* source) { m_Source = source; }

    static audiokit::Result FilterReadCallback(audiokit::DSP* dsp, float* in, float* out, unsigned int length,
                                               int inChannels, int outChannels);

private:
    ScriptingDomainPtr m_Domain;
    audiokit::DSP* m_DSP;
    MonoBehaviour& m_Behaviour;
    AudioSource* m_Source;
};

// Whether the behaviour's class has "OnAudioFilterRead".
bool HasAudioFilterRead(const MonoBehaviour& behaviour);
// The behaviour's filter, made at the first request when its class has "OnAudioFilterRead" and
// its game object is active; null otherwise.
AudioCustomFilter* GetOrCreateCustomFilter(MonoBehaviour& behaviour, bool create);
// Installs the behaviour-side hooks (destroy with the behaviour, bypass on enable and disable).
void RegisterAudioCustomFilterHooks();
