// Bodies of VeltoEngine.AudioSettings, AudioClip, AudioListener and AudioSource over the audio
// manager and the clip, listener and source components. Static bodies do nothing (and answer 0)
// without an audio manager; instance bodies raise NullReferenceException for a null or destroyed
// self, before they create anything with a destructor.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/audio/ScriptSampleBuffers.h"
#include "Runtime/core/log/Log.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Carries script calls to the audio manager and to clips, listeners and sources, converting
// arrays, strings, booleans and wrapped objects on the way. Script clips also work in the other
// direction: AudioClip_Init_Internal records the current domain and installs two callbacks,
// through which ReadFromScript and TellScriptPosition later call the managed clip, possibly on a
// kit thread. That domain is shared by all script clips. The three play calls funnel into one Play
// method with a signed time: delays go in as negative seconds, scheduled times as positive ones.
const int kLogModeWarning = 0x200;

// A null and an empty array both give a null pointer and count 0, so callers test only the
// pointer. The pointer leads into the managed array itself, so whatever native code writes there
// is what the script sees. The count is in floats, not in frames: 8 floats of stereo sound are 4
// frames.
float* FloatArrayData(MonoArray* array, int& count)
{
    count = array != nullptr ? ScriptingArrayLength(array) : 0;
    return count > 0 ? static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float))) : nullptr;
}

// ---- AudioSettings ----

int AudioSettings_get_driverCaps()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetDriverSpeakerMode() : 0;
}
int AudioSettings_get_speakerMode()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetSpeakerMode() : 0;
}
void AudioSettings_set_speakerMode(int mode)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetSpeakerMode(mode);
}
double AudioSettings_get_dspTime()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}
int AudioSettings_get_outputSampleRate()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetOutputRate() : 0;
}
// The current rate is no change: the output keeps running.
void AudioSettings_set_outputSampleRate(int rate)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager != nullptr && rate != manager->GetOutputRate())
        manager->SetOutputSampleRate(rate);
}
// The order matters: close the kit, offer it the new size, then start it again. The restart
// happens on failure too, otherwise a refused size would leave the game without sound output.
void AudioSettings_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return;
    // Only the length is clamped: 16 becomes 64, 1024 stays and 10000 becomes 4096. The number of
    // buffers goes to the kit as given, and the kit may refuse it.
    const int length = bufferLength < 64 ? 64 : (bufferLength > 4096 ? 4096 : bufferLength);
    // The kit takes a buffer size only while its output is shut down.
    manager->CloseAudioKit();
    // A missing system takes the same path as a refusal by the kit; the null test comes first so
    // that the call is never made on a null pointer.
    audiokit::System* system = manager->GetSystem();
    if (system == nullptr || system->SetDSPBufferSize(unsigned(length), numBuffers) != audiokit::kOK)
    {
        // The message reports the clamped length, not the one the script asked for.
        char message[160];
        snprintf(message, sizeof(message), "DSP ringbuffer of %d samples (x %d) is invalid for this platform",
                 length, numBuffers);
        VELTO_LOG_ERROR(message);
    }
    else
    {
        // The kit keeps what it was given; a stored setting would override it at set-up.
        manager->SetDSPBufferSizeSetting(0);
    }
    manager->ReinitAudioKit();
}
void AudioSettings_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    AudioManager* manager = GetAudioManagerIfExists();
    audiokit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr || bufferLength == nullptr || numBuffers == nullptr)
        return;
    // The kit writes the length into an unsigned local, so the caller's bufferLength changes only
    // after success. numBuffers is handed to the kit directly and has no such local.
    unsigned int length = 0;
    const audiokit::Result result = system->GetDSPBufferSize(&length, numBuffers);
    if (result != audiokit::kOK)
    {
        // The kit's text is asked for only with codes 0 to 95; a code outside that range gets the
        // generic text.
        VELTO_LOG_ERROR(result >= 0 && result <= 95 ? audiokit::ErrorText(result) : "Unknown error.");
        return;
    }
    *bufferLength = int(length);
}

// ---- AudioClip ----

AudioClip& ClipOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<AudioClip>(self);
}

// The domain the clips' readers run in, taken on the main thread when a script clip is set up.
std::atomic<MonoDomain*> s_ReaderDomain{nullptr};

// The kit's read of a script clip, on whatever thread reads it: the clip's managed reader fills
// the reader array, which is copied into the kit's buffer only when no exception came back.
void ReadFromScript(AudioClip& clip, float* data, int count)
{
    // The domain stays null until the first script clip is set up, and until then there is nothing
    // to call. Each early return in this function leaves the rest of the kit's buffer as it was.
    MonoDomain* domain = s_ReaderDomain.load();
    AudioManager* manager = GetAudioManagerIfExists();
    if (domain == nullptr || manager == nullptr || data == nullptr || count <= 0)
        return;
    // The calling thread may be unknown to Mono, so it is attached before the wrapper or any
    // managed array is touched.
    ScriptingThreadAttachScope attach(domain);
    if (!attach.IsAttached())
        return;
    // Only an existing wrapper is used and none is created here. The managed reader belongs to
    // that object, so a fresh wrapper would have no reader to call.
    MonoObject* wrapper = clip.GetCachedScriptingObject();
    if (wrapper == nullptr)
        return;
    ScriptSampleBuffers& buffers = manager->GetScriptSampleBuffers();
    // Long reads are split to fit the reader array. With a reader length of 4096, a read of 10000
    // floats runs as 4096, 4096 and 1808.
    const int piece = buffers.GetReaderLength();
    for (int done = 0; done < count; done += piece)
    {
        const int n = count - done < piece ? count - done : piece;
        MonoArray* array = buffers.GetReaderBuffer(n);
        float* samples = ScriptSampleBuffers::Data(array);
        if (samples == nullptr)
            return;
        // The kit's present contents go into the array first, so samples that the managed reader
        // leaves untouched come back unchanged instead of showing data from an earlier read.
        std::memcpy(samples, data + done, size_t(n) * sizeof(float));
        ScriptingInvocation invocation(mono_object_get_class(wrapper), "InvokePCMReaderCallback_Internal");
        invocation.object = wrapper;
        invocation.logContext = clip.GetInstanceID();
        invocation.arguments.AddArray(array);
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        // Pieces already copied stay in the kit's buffer; the failed piece and those after it keep
        // what the kit had there.
        if (exception != nullptr)
            return;
        std::memcpy(data + done, samples, size_t(n) * sizeof(float));
    }
}

// The kit moved a script clip's read position (a seek or a loop), possibly on its own thread.
void TellScriptPosition(AudioClip& clip, int position)
{
    MonoDomain* domain = s_ReaderDomain.load();
    if (domain == nullptr)
        return;
    ScriptingThreadAttachScope attach(domain);
    // The wrapper is looked up only once the thread is attached; a failed attach and a missing
    // wrapper both end in the null test below.
    MonoObject* wrapper = attach.IsAttached() ? clip.GetCachedScriptingObject() : nullptr;
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(mono_object_get_class(wrapper), "InvokePCMSetPositionCallback_Internal");
    invocation.object = wrapper;
    invocation.logContext = clip.GetInstanceID();
    invocation.arguments.AddInt(position);
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
}

// The clip is reset before its wrapper is made, so script never sees it without its defaults. It
// has no length or channels from the script until AudioClip_Init_Internal runs.
MonoObject* AudioClip_Construct_Internal()
{
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    return GetOrCreateScriptingWrapper(clip);
}
void AudioClip_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels,
                             int frequency, MonoBoolean is3D, MonoBoolean stream)
{
    // The check below limits the clip to 0x7FFFFFFF bytes at 4 bytes a sample. It multiplies in 64
    // bits, where two positive ints times 4 cannot wrap. In stereo, 268435455 samples need
    // 2147483640 bytes and pass, while 268435456 need 2147483648 and are refused.
    AudioClip& clip = ClipOrThrow(self);
    // Create refuses these first; a direct call is refused the same way, before any allocation.
    if (lengthSamples <= 0 || channels <= 0 ||
        uint64_t(lengthSamples) * uint64_t(channels) * 4u > 0x7FFFFFFFull)
        RaiseArgumentException("AudioClip.Create failed; invalid length or channel count");
    // Stored before the callbacks are installed, because both of them give up while the domain is
    // null. A later clip overwrites the value for all clips.
    s_ReaderDomain.store(mono_domain_get());
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->GetScriptSampleBuffers();
    // Both callbacks are in place before InitScriptClip, so a read or seek that happens during
    // set-up already reaches the script.
    clip.SetScriptReader(&ReadFromScript);
    clip.SetScriptSetPosition(&TellScriptPosition);
    // The string is created only after the last check that can raise, since a raised managed
    // exception may pass over C++ destructors.
    const core::string text = name != nullptr ? ScriptingStringToEngineString(name) : core::string();
    clip.InitScriptClip(text.c_str(), lengthSamples, channels, frequency, is3D != 0, stream != 0);
}
float AudioClip_get_length(MonoObject* self)
{
    return ClipOrThrow(self).GetLengthSeconds();
}
int AudioClip_get_samples(MonoObject* self)
{
    // A length not known yet is -1.
    const unsigned int samples = ClipOrThrow(self).GetSampleCount();
    return samples == audiokit::kLengthUnknown ? -1 : int(samples);
}
int AudioClip_get_channels(MonoObject* self)
{
    return ClipOrThrow(self).GetChannelCount();
}
int AudioClip_get_frequency(MonoObject* self)
{
    return ClipOrThrow(self).GetFrequency();
}
MonoBoolean AudioClip_get_isReadyToPlay(MonoObject* self)
{
    return ClipOrThrow(self).ReadyToPlay() ? 1 : 0;
}
// Whole frames only; a clip without sound (0 channels) reads nothing. The clip keeps the offset
// and the frame count inside itself.
void AudioClip_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ClipOrThrow(self);
    int count = 0;
    float* samples = FloatArrayData(data, count);
    const int channels = clip.GetChannelCount();
    if (samples == nullptr || channels <= 0)
        return;
    // The division turns floats into frames and drops the remainder: 1000 floats for a 3-channel
    // clip ask for 333 frames, and the last float of the array is not asked for.
    clip.GetData(samples, count / channels, offsetSamples);
}
void AudioClip_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ClipOrThrow(self);
    // The negative test must come first, because the cast would turn -1 into a huge unsigned
    // number. For a clip of 100 samples, offset 99 is accepted and 100 is refused; a clip with 0
    // samples refuses every offset.
    if (offsetSamples < 0 || unsigned(offsetSamples) >= clip.GetSampleCount())
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    int count = 0;
    const float* samples = FloatArrayData(data, count);
    // Unlike GetData, which returns quietly, a null or empty array is an error here.
    if (samples == nullptr)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    const int channels = clip.GetChannelCount();
    // This also guards the division, as a clip without sound reports 0 channels. An incomplete
    // last frame is left out: 5 floats in stereo write 2 frames.
    if (channels > 0)
        clip.SetData(samples, count / channels, offsetSamples);
}

// ---- AudioListener ----

float AudioListener_get_volume()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetVolume() : 0.0F;
}
// Volume and pause are static and live in the audio manager, so they apply to the whole output and
// not to one listener component. The velocity update mode below belongs to a single listener and
// needs a live self.
void AudioListener_set_volume(float volume)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetVolume(volume);
}
MonoBoolean AudioListener_get_pause()
{
    AudioManager* manager = GetAudioManagerIfExists();
    // The && binds tighter than the ?:, so a missing manager gives 0 without GetPause being
    // called.
    return manager != nullptr && manager->GetPause() ? 1 : 0;
}
void AudioListener_set_pause(MonoBoolean pause)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetPause(pause != 0);
}
int AudioListener_get_velocityUpdateMode(MonoObject* self)
{
    return ToNativeOrThrow<AudioListener>(self)->GetVelocityUpdateMode();
}
void AudioListener_set_velocityUpdateMode(MonoObject* self, int mode)
{
    ToNativeOrThrow<AudioListener>(self)->SetVelocityUpdateMode(mode);
}
// The kit's code, or 0 without a master group; the array is filled only when the kit accepts.
int AudioListener_GetOutputDataHelper(MonoArray* samples, int channel)
{
    AudioManager* manager = GetAudioManagerIfExists();
    audiokit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    int count = 0;
    float* data = FloatArrayData(samples, count);
    // The system test has to stay first: a non-null system implies a non-null manager, which is
    // what makes the call to GetMasterGroup valid.
    if (system == nullptr || manager->GetMasterGroup() == nullptr || data == nullptr)
        return 0;
    return system->GetWaveData(data, count, channel);
}
int AudioListener_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    AudioManager* manager = GetAudioManagerIfExists();
    audiokit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    int count = 0;
    float* data = FloatArrayData(samples, count);
    // Same order as in AudioListener_GetOutputDataHelper, for the same reason. Channel and window
    // go to the kit unchecked.
    if (system == nullptr || manager->GetMasterGroup() == nullptr || data == nullptr)
        return 0;
    return system->GetSpectrum(data, count, channel, window);
}

// ---- AudioSource ----

AudioSource& SourceOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<AudioSource>(self);
}

void AudioSource_Play(MonoObject* self, uint64_t delay)
{
    AudioSource& source = SourceOrThrow(self);
    // The warning does not stop playback. The source is resolved before it, so a null self raises
    // instead of logging, and the message can carry the source's ID.
    if (delay != 0)
        LogMessage(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0,
            "", __LINE__, kLogModeWarning, source.GetInstanceID());
    // The delay counts samples at a fixed 44100 per second, whatever the output rate is: 22050
    // becomes -0.5, half a second. The minus sign marks it as a delay.
    source.Play(-(double(delay) / 44100.0));
}
void AudioSource_PlayDelayed(MonoObject* self, float delay)
{
    AudioSource& source = SourceOrThrow(self);
    // A delay of 2 becomes -2.0. A negative delay must not simply be negated, since -2 would turn
    // into 2.0 and be taken as a scheduled time; it becomes 0 instead.
    source.Play(delay < 0.0F ? 0.0 : -double(delay));
}
void AudioSource_PlayScheduled(MonoObject* self, double time)
{
    AudioSource& source = SourceOrThrow(self);
    // A negative time would be taken as a delay, so it is replaced by 0.
    source.Play(time < 0.0 ? 0.0 : time);
}
// The time goes on unchanged here and in AudioSource_SetScheduledEndTime; negative values are not
// clamped as they are in AudioSource_PlayScheduled.
void AudioSource_SetScheduledStartTime(MonoObject* self, double time)
{
    SourceOrThrow(self).SetScheduledStartTime(time);
}
void AudioSource_SetScheduledEndTime(MonoObject* self, double time)
{
    SourceOrThrow(self).SetScheduledEndTime(time);
}
void AudioSource_Stop(MonoObject* self)
{
    SourceOrThrow(self).Stop(true);
}
void AudioSource_INTERNAL_CALL_Pause(MonoObject* self)
{
    SourceOrThrow(self).Pause();
}
MonoBoolean AudioSource_get_isPlaying(MonoObject* self)
{
    return SourceOrThrow(self).IsPlaying() ? 1 : 0;
}
void AudioSource_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    AudioSource& source = SourceOrThrow(self);
    // A clip that does not resolve to a native AudioClip is skipped silently, whereas a bad self
    // has already raised above.
    if (AudioClip* native = ScriptingObjectToObjectOf<AudioClip>(clip))
        source.PlayOneShot(*native, volumeScale);
}
MonoObject* AudioSource_get_clip(MonoObject* self)
{
    AudioClip* clip = SourceOrThrow(self).GetClip();
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}
void AudioSource_set_clip(MonoObject* self, MonoObject* clip)
{
    AudioSource& source = SourceOrThrow(self);
    // No test for null here: a clip that does not resolve reaches SetClip as null.
    source.SetClip(ScriptingObjectToObjectOf<AudioClip>(clip));
}
float AudioSource_get_time(MonoObject* self)
{
    return SourceOrThrow(self).GetTime();
}
void AudioSource_set_time(MonoObject* self, float seconds)
{
    SourceOrThrow(self).SetTime(seconds);
}
int AudioSource_get_timeSamples(MonoObject* self)
{
    return int(SourceOrThrow(self).GetTimeSamples());
}
void AudioSource_set_timeSamples(MonoObject* self, int samples)
{
    // Negative positions go to the start. Without the test, -1 would become 4294967295 in the
    // cast.
    SourceOrThrow(self).SetTimeSamples(samples > 0 ? unsigned(samples) : 0u);
}
void AudioSource_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
{
    // Resolved before the array is looked at, so a destroyed source raises even when the array is
    // null or empty. The array is filled in place.
    AudioSource& source = SourceOrThrow(self);
    int count = 0;
    if (float* data = FloatArrayData(samples, count))
        source.GetOutputData(data, count, channel);
}
void AudioSource_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
{
    AudioSource& source = SourceOrThrow(self);
    int count = 0;
    if (float* data = FloatArrayData(samples, count))
        source.GetSpectrumData(data, count, channel, window);
}

// The accessors from here to AudioSource_set_velocityUpdateMode forward to the component without
// any range check of their own. Pitch is the exception, where infinite and NaN values are turned
// away first.
float AudioSource_get_volume(MonoObject* self)
{
    return SourceOrThrow(self).GetVolume();
}
void AudioSource_set_volume(MonoObject* self, float value)
{
    SourceOrThrow(self).SetVolume(value);
}
float AudioSource_get_pitch(MonoObject* self)
{
    return SourceOrThrow(self).GetPitch();
}
void AudioSource_set_pitch(MonoObject* self, float value)
{
    // This test runs before self is resolved with a throw, so a NaN or infinite pitch on a
    // destroyed source logs a warning with ID 0 and does not raise. A finite pitch on the same
    // source raises.
    const bool infinite = std::isinf(value);
    if (infinite || std::isnan(value))
    {
        AudioSource* source = ScriptingObjectToObjectOf<AudioSource>(self);
        LogMessage(infinite ? "Attempt to set pitch to infinite value from script ignored!"
                            : "Attempt to set pitch to NaN value from script ignored!",
                   0, "", __LINE__, kLogModeWarning, source != nullptr ? source->GetInstanceID() : 0);
        return;
    }
    SourceOrThrow(self).SetPitch(value);
}
float AudioSource_get_dopplerLevel(MonoObject* self)
{
    return SourceOrThrow(self).GetDopplerLevel();
}
void AudioSource_set_dopplerLevel(MonoObject* self, float value)
{
    SourceOrThrow(self).SetDopplerLevel(value);
}
int AudioSource_get_priority(MonoObject* self)
{
    return SourceOrThrow(self).GetPriority();
}
void AudioSource_set_priority(MonoObject* self, int value)
{
    SourceOrThrow(self).SetPriority(value);
}
float AudioSource_get_minDistance(MonoObject* self)
{
    return SourceOrThrow(self).GetMinDistance();
}
void AudioSource_set_minDistance(MonoObject* self, float value)
{
    SourceOrThrow(self).SetMinDistance(value);
}
float AudioSource_get_maxDistance(MonoObject* self)
{
    return SourceOrThrow(self).GetMaxDistance();
}
void AudioSource_set_maxDistance(MonoObject* self, float value)
{
    SourceOrThrow(self).SetMaxDistance(value);
}
float AudioSource_get_pan(MonoObject* self)
{
    return SourceOrThrow(self).GetPan();
}
void AudioSource_set_pan(MonoObject* self, float value)
{
    SourceOrThrow(self).SetPan(value);
}
float AudioSource_get_panLevel(MonoObject* self)
{
    return SourceOrThrow(self).GetPanLevel();
}
void AudioSource_set_panLevel(MonoObject* self, float value)
{
    SourceOrThrow(self).SetPanLevel(value);
}
float AudioSource_get_spread(MonoObject* self)
{
    return SourceOrThrow(self).GetSpread();
}
void AudioSource_set_spread(MonoObject* self, float value)
{
    SourceOrThrow(self).SetSpread(value);
}
MonoBoolean AudioSource_get_loop(MonoObject* self)
{
    return SourceOrThrow(self).GetLoop() ? 1 : 0;
}
void AudioSource_set_loop(MonoObject* self, MonoBoolean value)
{
    // MonoBoolean is a byte-sized integer, so it is compared with 0 to make any non-zero value
    // true. The other boolean setters do the same.
    SourceOrThrow(self).SetLoop(value != 0);
}
MonoBoolean AudioSource_get_mute(MonoObject* self)
{
    return SourceOrThrow(self).GetMute() ? 1 : 0;
}
void AudioSource_set_mute(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetMute(value != 0);
}
int AudioSource_get_rolloffMode(MonoObject* self)
{
    return SourceOrThrow(self).GetRolloffMode();
}
void AudioSource_set_rolloffMode(MonoObject* self, int value)
{
    // The mode crosses as a plain int and is not checked against the known modes here.
    SourceOrThrow(self).SetRolloffMode(value);
}
MonoBoolean AudioSource_get_bypassEffects(MonoObject* self)
{
    return SourceOrThrow(self).GetBypassEffects() ? 1 : 0;
}
void AudioSource_set_bypassEffects(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetBypassEffects(value != 0);
}
MonoBoolean AudioSource_get_bypassListenerEffects(MonoObject* self)
{
    return SourceOrThrow(self).GetBypassListenerEffects() ? 1 : 0;
}
void AudioSource_set_bypassListenerEffects(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetBypassListenerEffects(value != 0);
}
MonoBoolean AudioSource_get_bypassReverbZones(MonoObject* self)
{
    return SourceOrThrow(self).GetBypassReverbZones() ? 1 : 0;
}
void AudioSource_set_bypassReverbZones(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetBypassReverbZones(value != 0);
}
MonoBoolean AudioSource_get_ignoreListenerVolume(MonoObject* self)
{
    return SourceOrThrow(self).GetIgnoreListenerVolume() ? 1 : 0;
}
void AudioSource_set_ignoreListenerVolume(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetIgnoreListenerVolume(value != 0);
}
MonoBoolean AudioSource_get_ignoreListenerPause(MonoObject* self)
{
    return SourceOrThrow(self).GetIgnoreListenerPause() ? 1 : 0;
}
void AudioSource_set_ignoreListenerPause(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetIgnoreListenerPause(value != 0);
}
MonoBoolean AudioSource_get_playOnAwake(MonoObject* self)
{
    return SourceOrThrow(self).GetPlayOnAwake() ? 1 : 0;
}
void AudioSource_set_playOnAwake(MonoObject* self, MonoBoolean value)
{
    SourceOrThrow(self).SetPlayOnAwake(value != 0);
}
int AudioSource_get_velocityUpdateMode(MonoObject* self)
{
    return SourceOrThrow(self).GetVelocityUpdateMode();
}
void AudioSource_set_velocityUpdateMode(MonoObject* self, int value)
{
    SourceOrThrow(self).SetVelocityUpdateMode(value);
}

// Retired settings: self is not resolved, nothing is stored, reads give 0.
void LogRetired(const char* name)
{
    // Each read and each write of a retired property logs its own error. snprintf cuts a longer
    // name to fit the buffer, so the message always ends properly.
    char message[160];
    snprintf(message, sizeof(message),
             "%s is not supported anymore. Use min-, maxDistance and rolloffMode instead.", name);
    VELTO_LOG_ERROR(message);
}
// As self is ignored, the retired accessors log and return even for a null or destroyed source,
// where the live properties would raise.
float AudioSource_get_minVolume(MonoObject*)
{
    LogRetired("minVolume");
    return 0.0F;
}
void AudioSource_set_minVolume(MonoObject*, float)
{
    LogRetired("minVolume");
}
float AudioSource_get_maxVolume(MonoObject*)
{
    LogRetired("maxVolume");
    return 0.0F;
}
void AudioSource_set_maxVolume(MonoObject*, float)
{
    LogRetired("maxVolume");
}
float AudioSource_get_rolloffFactor(MonoObject*)
{
    LogRetired("rolloffFactor");
    return 0.0F;
}
void AudioSource_set_rolloffFactor(MonoObject*, float)
{
    LogRetired("rolloffFactor");
}
} // namespace

// The four groups stand outside the unnamed namespace but in the same source file, because the
// bodies they refer to by class name cannot be reached from elsewhere.
VELTO_DEFINE_ICALL_GROUP(AudioSettings)
VELTO_DEFINE_ICALL_GROUP(AudioClip)
VELTO_DEFINE_ICALL_GROUP(AudioListener)
VELTO_DEFINE_ICALL_GROUP(AudioSource)
