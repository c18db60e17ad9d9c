/*
 * Turns clip data from one of three sources into kit sounds and hands out paused channels to play
 * them: a serialized or in-memory image, a download, or script callbacks. Loading and the Init
 * methods fill the fields, from which ComputeSoundMode and FillCreateInfo derive what
 * CreateKitSound asks of the AudioManager; ReadFormatFromSound then copies the sound's real format
 * back. A software stream gets one sound per simultaneous playback, kept in m_Instances, while
 * other clips own just m_Sound. The Download functions let the kit read a file that may still be
 * arriving, sharing its bytes under the download's lock.
 */
#include "Runtime/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
// A script clip's byte length (channels x frames x 4) is computed in 64 bits and refused above
// this, so that script values cannot wrap it.
const uint64_t kMaxScriptClipBytes = 0x7FFFFFFFull;

// One reader's view of a download. DownloadOpen allocates it, DownloadRead and DownloadSeek move
// its position, and DownloadClose deletes it. It points to the download without owning it, and
// estimatedSize stays as it was at opening even while more bytes arrive.
struct DownloadHandle
{
    uint32_t reserved;
    AudioDownload* download;
    uint32_t position;
    uint32_t estimatedSize;
};

bool IsTracker(int type)
{
    return type == audiokit::kSoundTypeIT || type == audiokit::kSoundTypeMOD ||
           type == audiokit::kSoundTypeS3M || type == audiokit::kSoundTypeXM;
}

// The types a clip set to stream (`m_Stream` 1 or 2) keeps as a compressed sample, which the kit
// decodes whole when it is made; every other type is streamed. A tracker song is rendered as it
// plays: decoded whole it would hold up to half an hour of samples, cut at the kit's budget.
bool KeptCompressed(int type)
{
    return type == audiokit::kSoundTypeAIFF || type == audiokit::kSoundTypeMPEG ||
           type == audiokit::kSoundTypeWAV || type == audiokit::kSoundTypeXMA;
}

// SetData and GetData pass this same value as a literal, so a change here has to reach them too.
const int kWarningMode = 0x200;

void LogWithContext(const char* message, int mode, const Object* context)
{
    LogMessage(message, 0, "", __LINE__, mode, context != nullptr ? context->GetInstanceID() : 0);
}

// Converts one float into a saturated sample of the format.
void StoreFloat(uint8_t* at, int format, float value)
{
    // NaN becomes silence, because the clamps and integer conversions below need an ordinary
    // number.
    const float v = std::isnan(value) ? 0.0F : std::max(-1.0F, std::min(1.0F, value));
    switch (format)
    {
    // Scaling by 128 maps -1 exactly to -128, but +1 would give 128, one more than int8_t holds,
    // so the upper clamp makes it 127. The wider integer formats follow the same pattern.
    case audiokit::kFormatPCM8:
        *reinterpret_cast<int8_t*>(at) = int8_t(std::max(-128.0F, std::min(127.0F, v * 128.0F)));
        break;
    case audiokit::kFormatPCM16:
    {
        const int16_t s = int16_t(std::max(-32768.0F, std::min(32767.0F, v * 32768.0F)));
        memcpy(at, &s, 2);
        break;
    }
    case audiokit::kFormatPCM24:
    {
        // Writes the low three bytes, lowest first: 0.5 gives 4194304, or 0x400000, stored as 00
        // 00 40.
        const int32_t s = int32_t(std::max(-8388608.0, std::min(8388607.0, double(v) * 8388608.0)));
        at[0] = uint8_t(s);
        at[1] = uint8_t(s >> 8);
        at[2] = uint8_t(s >> 16);
        break;
    }
    // The scaling is done in double because a float cannot hold 2147483647; it would round up to
    // 2147483648, which does not fit int32_t. With the inverted sign, +1 is stored as -2147483648
    // and -1 is clamped to 2147483647.
    case audiokit::kFormatPCM32:
    {
        // The sign of 32-bit integer samples is inverted; GetData inverts it back.
        const int32_t s = int32_t(std::max(-2147483648.0, std::min(2147483647.0, double(v) * -2147483648.0)));
        memcpy(at, &s, 4);
        break;
    }
    // Float samples are copied from the original value and not from the clamped one, so they keep
    // values beyond -1 and 1.
    default:
        memcpy(at, &value, 4);
        break;
    }
}
} // namespace

// Gives the kit's type for the text after the last dot of the last path part, ignoring ASCII case,
// or 0 for null, a missing extension or an unlisted one. "music/Song.MP3" gives the MPEG type. A
// query string counts as part of the extension, so "a.ogg?x=1" gives 0.
int AudioTypeFromExtension(const char* url)
{
    if (url == nullptr)
        return 0;
    const size_t length = strlen(url);
    size_t dot = length;
    for (size_t i = length; i > 0; --i)
    {
        const char c = url[i - 1];
        // Stopping at the slash keeps a dot in a folder or host name from being taken for an
        // extension: "v1.2/song" has none.
        if (c == '/')
            break;
        if (c == '.')
        {
            dot = i - 1;
            break;
        }
    }
    // dot still equals length only when no dot was found; a trailing dot passes this test and ends
    // as an empty extension, which matches no type.
    if (dot == length)
        return 0;
    core::string extension;
    for (size_t i = dot + 1; i < length; ++i)
    {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        extension += c;
    }
    if (extension == "ogg")
        return audiokit::kSoundTypeOggVorbis;
    if (extension == "mp2" || extension == "mp3")
        return audiokit::kSoundTypeMPEG;
    if (extension == "wav")
        return audiokit::kSoundTypeWAV;
    if (extension == "it")
        return audiokit::kSoundTypeIT;
    if (extension == "xm")
        return audiokit::kSoundTypeXM;
    if (extension == "s3m")
        return audiokit::kSoundTypeS3M;
    if (extension == "mod")
        return audiokit::kSoundTypeMOD;
    return 0;
}

// Load state 3 means that no sound is made yet and 0 that it is; ReadyToPlay relies on this for
// downloads.
AudioClip::AudioClip(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Frequency(0), m_Type(0), m_Format(0), m_Channels(0), m_3D(true),
      m_UseHardware(false), m_Bits(0), m_AudioData(kMemAudioData), m_Stream(0), m_ScriptClip(false),
      m_ScriptLength(0), m_ScriptStream(true), m_Download(nullptr), m_FromDownload(false), m_Realtime(false),
      m_Sound(nullptr), m_LoadState(3), m_Instances(kMemAudio), m_ScriptReader(nullptr),
      m_ScriptSetPosition(nullptr), m_RefusalLogged(false), m_KeptSamples(kMemAudioData)
{
}

// The sounds carry this clip as their user data for the script callbacks, so they are released
// before the clip goes. The download is only let go of, not deleted.
AudioClip::~AudioClip()
{
    ReleaseSoundInstances();
    m_Download = nullptr;
}

// Restores only these three settings. InitScriptClip calls this first and sets m_3D afterwards, as
// its own value would otherwise be lost.
void AudioClip::Reset()
{
    Super::Reset();
    m_3D = true;
    m_UseHardware = false;
    m_Stream = 0;
}

// The order, names and alignment here define the stored form of the clip. The aligns after the
// flags and after the byte array bring the next value back to an aligned position.
template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_Type, "m_Type", 16);
    transfer.Transfer(m_3D, "m_3D", 16);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 16);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream");
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 4) == 0)
        LoadSound();
}

// Derives the mode from the fields at each call, so a change to them between creating a sound and
// playing it also changes the answer. The sources are tested in order: a download wins over a
// script clip, and both ignore m_Stream. With m_Stream at 1, a WAV image becomes a compressed
// sample and an Ogg one a stream; with m_Stream at 0 both are opened without either flag.
uint32_t AudioClip::ComputeSoundMode() const
{
    using namespace audiokit;
    uint32_t mode = kModeLoopNormal | kModeSoftware | kModeMPEGSearch | kMode3DCustomRolloff;
    mode |= m_3D ? kMode3D : kMode2D;
    if (m_FromDownload)
        mode |= kModeCreateStream;
    else if (m_ScriptClip)
        mode |= kModeOpenUser | (m_ScriptStream ? uint32_t(kModeCreateStream) : 0u);
    else if (m_Stream == 1 || m_Stream == 2)
        mode |= kModeOpenMemory | (KeptCompressed(m_Type) ? kModeCreateCompressedSample : kModeCreateStream);
    else
        mode |= kModeOpenMemory;
    // MPEG and tracker data need not state their exact length, so accurate timing is asked for;
    // CheckDecodedLength and GetSampleCount depend on the lengths the kit reports.
    if (m_Type == kSoundTypeIT || m_Type == kSoundTypeMOD || m_Type == kSoundTypeMPEG ||
        m_Type == kSoundTypeS3M || m_Type == kSoundTypeXM)
        mode |= kModeAccurateTime;
    return mode;
}

void AudioClip::FillCreateInfo(audiokit::CreateSoundInfo& info) const
{
    info = audiokit::CreateSoundInfo();
    info.size = sizeof(info);
    info.length = m_AudioData.Size();
    info.suggestedSoundType = m_Type;
    info.format = m_Format;
    info.defaultFrequency = m_Frequency;
    info.channelCount = m_Channels;
    // PCMReadCallback and PCMSetPositionCallback find their clip through this pointer, so the
    // sound must not outlive the clip.
    info.userData = const_cast<AudioClip*>(this);
    if (m_ScriptClip)
    {
        // Script samples are 32-bit floats: 2 channels of 44100 frames make 352800 bytes.
        // InitScriptClip has already refused sizes above 0x7FFFFFFF, so the narrowing to unsigned
        // loses nothing.
        info.length = unsigned(uint64_t(m_Channels) * uint64_t(m_ScriptLength) * 4u);
        info.pcmReadCallback = &AudioClip::PCMReadCallback;
        info.pcmSetPositionCallback = &AudioClip::PCMSetPositionCallback;
    }
}

// Makes a new sound from the current fields and returns it without storing it, so the caller must
// keep and release it. Null means that there is no manager, no data, an unfinished download or a
// refusal by the kit; only a refusal is logged.
audiokit::Sound* AudioClip::CreateKitSound()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    if (m_FromDownload)
    {
        if (m_Download == nullptr)
            return nullptr;
        bool done;
        {
            // The lock covers only the reading of the flag. DownloadOpen, DownloadRead and
            // DownloadSeek take the same non-recursive mutex, so holding it while the sound is
            // created could deadlock. A download that is not realtime has to be complete before a
            // sound is tried.
            std::lock_guard<std::mutex> guard(m_Download->lock);
            done = m_Download->done;
            if (!m_Realtime && !done)
                return nullptr;
        }
        audiokit::Sound* sound = manager->CreateDownloadSound(m_Download, m_3D, m_Type, m_Format, m_Frequency,
                                                              m_Channels, m_Realtime);
        // Until the download ends its bytes may just be too few yet; its refusal is told once.
        if (sound == nullptr && done && !m_RefusalLogged)
        {
            m_RefusalLogged = true;
            LogRefusal(*manager);
        }
        return sound;
    }
    audiokit::CreateSoundInfo info;
    FillCreateInfo(info);
    const uint32_t mode = ComputeSoundMode();
    if (!m_ScriptClip && m_AudioData.Empty())
        return nullptr;
    // For an image opened from memory the source argument is the address of the bytes, with their
    // count in info.length. A script clip has no image and passes its name instead.
    const char* source = m_ScriptClip ? GetName() : reinterpret_cast<const char*>(m_AudioData.Data());
    audiokit::Sound* sound = manager->CreateSound(source, info, mode, m_UseHardware);
    if (sound == nullptr)
        LogRefusal(*manager);
    // The kit keeps its own copy of decoded and compressed samples. The image goes only when an
    // audio restart can read the clip again from its file; a scene's own objects are not tied to
    // theirs, so those keep it.
    else if (!m_ScriptClip && !(mode & audiokit::kModeCreateStream) && IsPersistent())
        m_AudioData.FreeAndReset();
    return sound;
}

// Picks the first text that identifies the clip in a log: its name, then the download's URL, then
// its instance number, as in "unnamed, instance 42".
core::string AudioClip::MessageName() const
{
    if (GetName()[0] != '\0')
        return GetName();
    if (m_Download != nullptr && !m_Download->url.empty())
        return m_Download->url;
    char unnamed[48];
    snprintf(unnamed, sizeof(unnamed), "unnamed, instance %d", GetInstanceID());
    return unnamed;
}

void AudioClip::LogRefusal(const AudioManager& manager)
{
    // Without a kit that is set up every clip is refused; the set-up's failure was logged once.
    if (manager.GetSystem() == nullptr || manager.GetLastErrorCode() == audiokit::kErrUninitialized)
        return;
    char message[512];
    snprintf(message, sizeof(message), "The audio clip '%s' could not be loaded: %s", MessageName().c_str(),
             manager.GetLastErrorText().c_str());
    LogWithContext(message, kWarningMode, this);
}

// Warns when a sound holds fewer frames than its data promised. The caller must have set m_Sound.
void AudioClip::CheckDecodedLength()
{
    unsigned int frames = 0;
    unsigned int stated = 0;
    m_Sound->GetLength(&frames, audiokit::kTimeUnitFrames);
    // A stream of unknown length has decoded nothing yet to check.
    if (frames == audiokit::kLengthUnknown)
        return;
    m_Sound->GetStatedLength(&stated);
    bool cut = false;
    m_Sound->GetCutAtBudget(&cut);
    // The advice names what plays the clip whole: a clip decoded whole because it is not set to
    // stream, of a type that streams when set to (a download can be streamed when it is no tracker).
    const bool streamable =
        m_FromDownload ? !IsTracker(m_Type) : m_Stream != 1 && m_Stream != 2 && !KeptCompressed(m_Type);
    const char* advice = streamable ? "; stream it to play it all" : "";
    char message[512];
    // The cut is tested first because a clip cut at the budget usually has fewer frames than
    // stated too and would be reported as damaged. With 600 frames decoded of 1000 stated, a cut
    // clip is too long and an uncut one is damaged. No frames decoded and none stated falls
    // through to the "no sound" case.
    if (cut && frames < stated)
        snprintf(message, sizeof(message),
                 "The audio clip '%s' is too long to decode whole: %u of its %u frames were kept, the most "
                 "a clip decoded whole may hold%s",
                 MessageName().c_str(), frames, stated, advice);
    else if (cut)
        snprintf(message, sizeof(message),
                 "The audio clip '%s' is too long to decode whole: its first %u frames were kept, the most "
                 "a clip decoded whole may hold%s",
                 MessageName().c_str(), frames, advice);
    else if (frames < stated)
        snprintf(message, sizeof(message),
                 "The audio clip '%s' is damaged: %u of the %u frames its header states were decoded",
                 MessageName().c_str(), frames, stated);
    else if (frames == 0)
        snprintf(message, sizeof(message), "The audio clip '%s' holds no sound: it decoded to no frames",
                 MessageName().c_str());
    else
        return;
    LogWithContext(message, kWarningMode, this);
}

// Copies the made sound's properties into the clip. Type and format are filled in only when they
// are 0, so stored or caller-given values stay, while channels, bits, frequency and the 3D flag
// are overwritten each time.
void AudioClip::ReadFormatFromSound()
{
    audiokit::SoundFormatInfo format = {};
    if (m_Sound == nullptr || m_Sound->GetFormat(&format) != audiokit::kOK)
        return;
    if (m_Type == 0)
        m_Type = format.type;
    if (m_Format == 0)
        m_Format = format.format;
    m_Channels = format.channels;
    m_Bits = format.bits;
    float frequency = 0.0F;
    m_Sound->GetDefaults(&frequency, nullptr);
    m_Frequency = int(frequency);
    uint32_t mode = 0;
    m_Sound->GetMode(&mode);
    m_3D = (mode & audiokit::kMode3D) != 0;
}

// Replaces whatever sound the clip has with a new one made from its fields. On failure the old
// sound is already gone and m_Sound is null.
bool AudioClip::LoadSound()
{
    ReleaseSoundInstances();
    // Downloads and script clips get their samples elsewhere, so an empty image is an error only
    // for the remaining clips.
    if (!m_FromDownload && !m_ScriptClip && m_AudioData.Empty())
    {
        char message[512];
        snprintf(message, sizeof(message), "The audio clip '%s' holds no sound: it has no data",
                 MessageName().c_str());
        LogWithContext(message, kWarningMode, this);
        return false;
    }
    m_Sound = CreateKitSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = 0;
    // A realtime download is read while it arrives: its length is not known yet.
    if (!m_Realtime)
        CheckDecodedLength();
    // The mode is taken before ReadFormatFromSound, which may fill in m_Type; the mode depends on
    // the type and has to match the sound just made.
    const uint32_t mode = ComputeSoundMode();
    const bool streamed = (mode & audiokit::kModeCreateStream) != 0;
    if (streamed && !m_UseHardware && !m_Realtime)
    {
        // Listing the first stream with an empty channel lets AcquireStreamInstance use it before
        // making another. From here on the list also owns m_Sound.
        StreamInstance instance = {m_Sound, audiokit::Channel()};
        m_Instances.PushBack(instance);
    }
    ReadFormatFromSound();
    return true;
}

// Takes over a sound made elsewhere, which ReleaseSoundInstances will later release.
void AudioClip::SetSound(audiokit::Sound* sound)
{
    // Without this test, setting the same sound again would release it below and then keep the
    // dead pointer.
    if (m_Sound == sound)
        return;
    ReleaseSoundInstances();
    m_Sound = sound;
    // Zeroing both lets ReadFormatFromSound replace them; it leaves nonzero values alone.
    m_Type = 0;
    m_Format = 0;
    ReadFormatFromSound();
}

// Ends the clip's hold on its sounds and leaves m_Sound null, so it can be called repeatedly.
void AudioClip::ReleaseSoundInstances()
{
    // Ownership has two forms. With an empty list m_Sound is released on its own, provided the
    // manager and its system still exist. Otherwise m_Sound is one of the listed sounds, and
    // releasing it separately as well would release it twice.
    if (m_Instances.Empty())
    {
        if (m_Sound != nullptr && GetAudioManagerIfExists() != nullptr &&
            GetAudioManager().GetSystem() != nullptr)
            m_Sound->Release();
    }
    else
    {
        for (StreamInstance& instance : m_Instances)
        {
            instance.channel.Stop();
            instance.sound->Release();
        }
        m_Instances.Clear();
    }
    m_Sound = nullptr;
}

// Saves the raw samples of a script clip that is not streamed, since neither an image nor a
// callback can supply them again. ReloadAfterAudioRestart puts them back, so this must run while
// the old sound still exists.
void AudioClip::KeepSamplesForRestart()
{
    // An earlier copy is dropped even when nothing is saved now, so that stale samples are never
    // restored.
    m_KeptSamples.Clear();
    if (!m_ScriptClip || m_Sound == nullptr || !m_Instances.Empty())
        return;
    // 1000 stereo frames of 32 bits make 1000 x 2 x 4 = 8000 bytes.
    const uint64_t bytes = uint64_t(GetSampleCount()) * uint64_t(m_Channels) * uint64_t(m_Bits / 8);
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (bytes == 0 ||
        m_Sound->Lock(0, unsigned(bytes), &first, &second, &firstLength, &secondLength) != audiokit::kOK)
        return;
    const uint8_t* at = static_cast<const uint8_t*>(first);
    m_KeptSamples.Assign(at, at + firstLength);
    m_Sound->Unlock(first, second, firstLength, secondLength);
}

// Makes the sound again from the best source left: script settings plus saved samples, the image
// in memory, or the clip's file.
void AudioClip::ReloadAfterAudioRestart()
{
    if (m_ScriptClip)
    {
        LoadSound();
        if (m_Sound == nullptr || m_KeptSamples.Empty())
            return;
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0, secondLength = 0;
        if (m_Sound->Lock(0, m_KeptSamples.Size(), &first, &second, &firstLength, &secondLength) ==
            audiokit::kOK)
        {
            // The saved bytes are already in the sound's own format and are copied without
            // conversion, limited to what the lock granted.
            memcpy(first, m_KeptSamples.Data(), std::min<size_t>(firstLength, m_KeptSamples.Size()));
            m_Sound->Unlock(first, second, firstLength, secondLength);
        }
        m_KeptSamples.FreeAndReset();
    }
    else if (!m_AudioData.Empty())
        LoadSound();
    // The image went to the kit: read the clip again from its file; its awake makes the sound.
    else if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    else
        LogWithContext("Trying to reload asset from disk that is not stored on disk", 1, this);
}

// A download is tried again at each call until a sound can be made, because InitFromDownload often
// runs before enough bytes have arrived. Other clips answer true at once, having made their sound
// when they were loaded or set up.
bool AudioClip::ReadyToPlay()
{
    if (!m_FromDownload || m_LoadState == 0)
        return true;
    const bool loaded = LoadSound();
    m_LoadState = loaded ? 0 : 3;
    return loaded;
}

// Finds a stream that is not playing, or makes another, and returns its channel paused. A stream
// has a single play position, so overlapping playbacks need separate sounds. The list grows to the
// largest number played at once and shrinks only in ReleaseSoundInstances.
audiokit::Channel AudioClip::AcquireStreamInstance()
{
    AudioManager& manager = GetAudioManager();
    for (StreamInstance& instance : m_Instances)
    {
        // Starting at false makes an instance count as idle unless its channel reports that it is
        // playing.
        bool playing = false;
        instance.channel.IsPlaying(&playing);
        if (playing)
            continue;
        // The ended channel may still belong to a source. That source is told before the channel
        // is overwritten, or it would go on holding a channel this clip has given up.
        void* owner = nullptr;
        if (instance.channel.GetUserData(&owner) == audiokit::kOK && owner != nullptr)
            if (AudioSource* source = AudioSource::GetSourceFromChannel(instance.channel))
                source->ChannelEnded(instance.channel);
        instance.channel = manager.PlaySoundPaused(instance.sound, true);
        return instance.channel;
    }
    audiokit::Sound* sound = CreateKitSound();
    if (sound == nullptr)
        return audiokit::Channel();
    StreamInstance instance = {sound, manager.PlaySoundPaused(sound, true)};
    m_Instances.PushBack(instance);
    return instance.channel;
}

// Returns a paused channel for one playback, or an empty one when there is no manager or no stream
// could be made.
audiokit::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return audiokit::Channel();
    audiokit::Channel channel;
    const uint32_t mode = ComputeSoundMode();
    // A sound that is not a stream can feed several channels at once, so all playbacks share
    // m_Sound.
    if (!(mode & audiokit::kModeCreateStream))
        channel = manager->PlaySoundPaused(m_Sound, true);
    else if (m_Realtime)
    {
        // A realtime download is opened afresh for each playback, replacing the previous sound, so
        // the clip has one such playback at a time.
        ReleaseSoundInstances();
        m_Sound = CreateKitSound();
        channel = manager->PlaySoundPaused(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        // LoadSound does not list hardware streams as instances, so here too m_Sound is replaced
        // for each playback.
        ReleaseSoundInstances();
        m_Sound = CreateKitSound();
        channel = manager->PlaySoundPaused(m_Sound, true);
    }
    else
        channel = AcquireStreamInstance();
    // The channel takes the clip's present setting, which Set3D may have changed after the sound
    // was made.
    if (!channel.IsNull())
        channel.SetMode(m_3D ? audiokit::kMode3D : audiokit::kMode2D);
    return channel;
}

// Updates m_Sound and the listed channels. The sounds of further instances keep their old mode,
// which does no harm because CreateChannel sets it on each channel it returns.
void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    const uint32_t mode = is3D ? audiokit::kMode3D : audiokit::kMode2D;
    if (m_Sound != nullptr)
        m_Sound->SetMode(mode);
    for (StreamInstance& instance : m_Instances)
        instance.channel.SetMode(mode);
}

// Ogg is left out because InitFromDownload refuses it. A null URL or an unlisted extension gives
// type 0 and so false.
bool AudioClip::IsStreamableAudioURL(const char* url)
{
    const int type = AudioTypeFromExtension(url);
    return type != 0 && type != audiokit::kSoundTypeOggVorbis;
}

// Copies the bytes, so the caller may free its own afterwards. All fields are set before
// LoadSound, which reads them; a type or format of 0 is filled in from the finished sound.
bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t count, bool is3D, bool hardware, int stream,
                               bool fromDownload, int type, int format)
{
    m_AudioData.Assign(bytes, bytes + count);
    m_3D = is3D;
    m_UseHardware = hardware;
    m_Stream = stream;
    m_FromDownload = fromDownload;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

// True means that the download was accepted, not that a sound exists. The clip keeps the pointer
// without owning it, so the download has to stay alive while the clip uses it.
bool AudioClip::InitFromDownload(AudioDownload* download, bool realtime, int type)
{
    if (type == 0)
        type = AudioTypeFromExtension(download->url.c_str());
    m_Type = type;
    char message[2048];
    if (type == 0)
    {
        snprintf(message, sizeof(message),
                 "Unable to determine the audio type from the URL (%s) . Please specify the type.",
                 download->url.c_str());
        LogWithContext(message, 1, this);
        return false;
    }
    // Only realtime play is refused for trackers; a fully downloaded one goes on.
    if (realtime && IsTracker(type))
    {
        LogWithContext(
            "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
            "before they can play.",
            1, this);
        return false;
    }
    if (type == audiokit::kSoundTypeOggVorbis)
    {
        snprintf(message, sizeof(message), "Streaming of '%s' on this platform is not supported", "ogg");
        LogWithContext(message, 1, this);
        return false;
    }
    m_Download = download;
    m_FromDownload = true;
    m_Realtime = realtime;
    // The result is ignored on purpose: an unfinished download gives no sound yet, and ReadyToPlay
    // tries again later.
    LoadSound();
    return true;
}

bool AudioClip::InitScriptClip(const char* name, int frames, int channels, int frequency, bool is3D,
                               bool stream)
{
    // The product cannot wrap in 64 bits, as the largest int times 8 channels times 4 stays below
    // 2^36. For stereo the limit allows 268435455 frames. A refused call leaves the clip as it
    // was.
    if (frames <= 0 || channels <= 0 || channels > 8 || frequency <= 0 ||
        uint64_t(frames) * uint64_t(channels) * 4u > kMaxScriptClipBytes)
    {
        LogWithContext("AudioClip: the length, channel count or frequency of the clip is out of range", 1,
                       this);
        return false;
    }
    Reset();
    ReleaseSoundInstances();
    m_ScriptClip = true;
    m_ScriptLength = frames;
    m_ScriptStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    // FillCreateInfo hands format, channels and frequency to the kit, so they must be set before
    // CreateKitSound.
    m_Format = audiokit::kFormatPCMFloat;
    m_Bits = 32;
    SetName(name);
    m_Sound = CreateKitSound();
    if (m_Sound != nullptr && stream && !m_UseHardware)
    {
        StreamInstance instance = {m_Sound, audiokit::Channel()};
        m_Instances.PushBack(instance);
    }
    return m_Sound != nullptr;
}

// Counts frames, not single values: a stereo clip has twice as many values. Without a sound it is
// 0.
unsigned int AudioClip::GetSampleCount() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        m_Sound->GetLength(&length, audiokit::kTimeUnitFrames);
    return length;
}

float AudioClip::GetLengthSeconds() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        m_Sound->GetLength(&length, audiokit::kTimeUnitMilliseconds);
    // A stream whose length is not known yet counts as endless; otherwise 2500 milliseconds give
    // 2.5.
    if (length == audiokit::kLengthUnknown)
        return std::numeric_limits<float>::infinity();
    return float(length) / 1000.0F;
}

// Writes interleaved floats into a clip that is not streamed, converting them to its format. Both
// frames and offset count frames, so samples must hold frames times channels values.
void AudioClip::SetData(const float* samples, int frames, int offset)
{
    if (m_Sound == nullptr)
        return;
    uint32_t mode = 0;
    m_Sound->GetMode(&mode);
    if (mode & audiokit::kModeCreateStream)
    {
        LogWithContext("Cannot set data on streamed sample", 1, this);
        return;
    }
    const int64_t length = GetSampleCount();
    if (offset < 0 || offset >= length || frames <= 0)
        return;
    // In 64 bits, offset plus count cannot overflow. With a length of 1000, offset 900 and 300
    // frames, 200 are discarded and 100 written.
    int64_t n = frames;
    if (offset + n > length)
    {
        char message[1024];
        snprintf(message, sizeof(message), "Data too long to fit the audioclip: %s. %i sample(s) discarded",
                 MessageName().c_str(), int(offset + n - length));
        LogWithContext(message, 0x200, this);
        n = length - offset;
    }
    const int width = m_Bits / 8;
    // Lock works in bytes. For 16-bit stereo a frame is 4 bytes, so offset 900 with 100 frames
    // locks 400 bytes from byte 3600.
    const uint64_t frameBytes = uint64_t(m_Channels) * uint64_t(width);
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    const audiokit::Result result =
        m_Sound->Lock(unsigned(uint64_t(offset) * frameBytes), unsigned(uint64_t(n) * frameBytes), &first,
                      &second, &firstLength, &secondLength);
    if (result != audiokit::kOK)
    {
        LogWithContext(audiokit::ErrorText(result), 1, this);
        return;
    }
    uint8_t* at = static_cast<uint8_t*>(first);
    // This counts single values over all channels: 400 bytes of 16-bit samples are 200 values.
    const int64_t count = int64_t(firstLength / unsigned(width));
    for (int64_t i = 0; i < count; ++i)
        StoreFloat(at + i * width, m_Format, samples[i]);
    m_Sound->Unlock(first, second, firstLength, secondLength);
}

// Reads a clip that is not streamed into interleaved floats. The destination must hold frames
// times channels values; on a refusal it is left untouched.
void AudioClip::GetData(float* destination, int frames, int offset)
{
    if (m_Sound == nullptr)
        return;
    uint32_t mode = 0;
    m_Sound->GetMode(&mode);
    if (mode & audiokit::kModeCreateStream)
    {
        LogWithContext("Cannot get data from streamed sample", 1, this);
        return;
    }
    const int64_t length = GetSampleCount();
    // An offset outside the clip is refused instead of reading outside it.
    if (offset < 0 || offset >= length || frames <= 0)
    {
        LogWithContext("AudioClip.GetData failed; invalid offsetSamples", 1, this);
        return;
    }
    int64_t n = frames;
    // Only the count is limited to the clip's length, not offset plus count. A read that runs past
    // the end still asks for all n frames, and the loop below joins the two parts that Lock may
    // return.
    if (n > length)
    {
        char message[1024];
        snprintf(message, sizeof(message), "Data longer than the AudioClip: %s. %i sample(s) copied",
                 MessageName().c_str(), int(length));
        LogWithContext(message, 0x200, this);
        n = length;
    }
    const int width = m_Bits / 8;
    const uint64_t frameBytes = uint64_t(m_Channels) * uint64_t(width);
    const uint64_t asked = uint64_t(n) * frameBytes;
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    const audiokit::Result result = m_Sound->Lock(unsigned(uint64_t(offset) * frameBytes), unsigned(asked),
                                                  &first, &second, &firstLength, &secondLength);
    if (result != audiokit::kOK)
    {
        LogWithContext(audiokit::ErrorText(result), 1, this);
        return;
    }
    // The destination was sized for the bytes asked, so a larger lock would write past it. This
    // and the next early return unlock first, as each successful Lock needs its Unlock.
    if (uint64_t(firstLength) + secondLength > asked)
    {
        char message[128];
        snprintf(message, sizeof(message), "Array can not hold the number of samples (%d)",
                 int(uint64_t(firstLength) + secondLength - asked));
        LogWithContext(message, 0x200, this);
        m_Sound->Unlock(first, second, firstLength, secondLength);
        return;
    }
    if (m_Format < audiokit::kFormatPCM8 || m_Format > audiokit::kFormatPCMFloat)
    {
        LogWithContext("Conversion from this format NOT supported", 1, this);
        m_Sound->Unlock(first, second, firstLength, secondLength);
        return;
    }
    float* out = destination;
    const uint8_t* regions[2] = {static_cast<const uint8_t*>(first), static_cast<const uint8_t*>(second)};
    const unsigned int lengths[2] = {firstLength, secondLength};
    // Copies the first region and then the second into one continuous output. A null region is
    // skipped, and a sample is read only when all its bytes lie inside the region.
    for (int r = 0; r < 2; ++r)
        for (unsigned int i = 0; regions[r] != nullptr && i + unsigned(width) <= lengths[r];
             i += unsigned(width))
        {
            float v;
            if (m_Format == audiokit::kFormatPCM32)
            {
                // Undoes the inverted sign written by StoreFloat: a stored -2147483648 comes back
                // as 1.
                int32_t sample;
                memcpy(&sample, regions[r] + i, 4);
                v = float(double(sample) * (-1.0 / 2147483648.0));
            }
            else
                v = audiokit::SampleToFloat(regions[r] + i, m_Format);
            *out++ = v;
        }
    m_Sound->Unlock(first, second, firstLength, secondLength);
}

// Lets the script fill the kit's buffer. The count passed is in floats over all channels, so 4096
// bytes are 1024 floats, or 512 stereo frames. Without a reader the buffer is left as the kit gave
// it.
audiokit::Result AudioClip::PCMReadCallback(audiokit::Sound* sound, void* data, unsigned int bytes)
{
    void* user = nullptr;
    sound->GetUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip != nullptr && clip->m_ScriptReader != nullptr)
        clip->m_ScriptReader(*clip, static_cast<float*>(data), int(bytes / 4));
    return audiokit::kOK;
}

audiokit::Result AudioClip::PCMSetPositionCallback(audiokit::Sound* sound, int, unsigned int position,
                                                   unsigned int unit)
{
    void* user = nullptr;
    sound->GetUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr || clip->m_ScriptSetPosition == nullptr)
        return audiokit::kOK;
    // Scripts count in frames; the kit may name the position in bytes of 32-bit float frames.
    unsigned int frames = position;
    // A stereo frame takes 8 bytes, so byte 8000 is frame 1000. The channel test guards the
    // division against zero.
    if (unit == audiokit::kTimeUnitRawBytes && clip->m_Channels > 0)
        frames = position / (unsigned(clip->m_Channels) * 4u);
    // The script takes an int, so larger positions are held at its maximum instead of turning
    // negative.
    clip->m_ScriptSetPosition(*clip, frames <= 0x7FFFFFFFu ? int(frames) : 0x7FFFFFFF);
    return audiokit::kOK;
}

audiokit::Result AudioClip::DownloadOpen(const char* name, int, unsigned int* fileSize, void** handle,
                                         void** userData)
{
    // The name argument carries the address of the download, not text.
    AudioDownload* download = reinterpret_cast<AudioDownload*>(const_cast<char*>(name));
    if (download == nullptr)
        return audiokit::kErrInvalidParam;
    std::lock_guard<std::mutex> guard(download->lock);
    const uint32_t bytes = download->bytes.Size();
    if (bytes == 0)
        return audiokit::kErrNotReady;
    // With no progress yet, or an estimate past 32 bits, the downloaded size is all that is known.
    uint32_t estimate = bytes;
    // Progress is the fraction received, so 1000 bytes at 0.25 give an estimate of 4000. The test
    // also keeps the division away from zero.
    if (download->progress > 0.0F)
    {
        const double size = double(bytes) * (1.0 / double(download->progress));
        estimate = size <= 4294967295.0 ? uint32_t(size) : 0xFFFFFFFFu;
    }
    *fileSize = estimate;
    // The record travels as user data and belongs to the kit's open file until DownloadClose
    // deletes it; each opening gets its own position.
    DownloadHandle* record = new DownloadHandle{0, download, 0, estimate};
    *handle = download;
    *userData = record;
    return audiokit::kOK;
}

audiokit::Result AudioClip::DownloadClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return audiokit::kErrInvalidParam;
    delete static_cast<DownloadHandle*>(userData);
    return audiokit::kOK;
}

// Copies what has arrived from the current position on. With 1000 bytes present and position 900,
// a request for 300 copies 100, moves to 1000 and reports the end of the file.
audiokit::Result AudioClip::DownloadRead(void* handle, void* buffer, unsigned int bytes,
                                         unsigned int* bytesRead, void* userData)
{
    DownloadHandle* record = static_cast<DownloadHandle*>(userData);
    if (handle == nullptr || record == nullptr)
        return audiokit::kErrInvalidParam;
    AudioDownload* download = record->download;
    // The byte array may grow while the download runs, so size and data address are read afresh
    // under the lock at each call and never kept.
    std::lock_guard<std::mutex> guard(download->lock);
    const uint32_t size = download->bytes.Size();
    if (record->position > size)
        return audiokit::kErrNotReady;
    const uint32_t n = std::min(size - record->position, bytes);
    if (n > 0)
        memcpy(buffer, download->bytes.Data() + record->position, n);
    record->position += n;
    *bytesRead = n;
    return n < bytes ? audiokit::kErrFileEOF : audiokit::kOK;
}

audiokit::Result AudioClip::DownloadSeek(void* handle, unsigned int position, void* userData)
{
    DownloadHandle* record = static_cast<DownloadHandle*>(userData);
    if (handle == nullptr || record == nullptr)
        return audiokit::kErrInvalidParam;
    std::lock_guard<std::mutex> guard(record->download->lock);
    // A seek reaches only bytes that have arrived and lie within the estimate made at opening.
    // With 2500 bytes present and an estimate of 4000, position 2500 is accepted and 2501 refused,
    // leaving the old position in place.
    if (position > record->download->bytes.Size() || position > record->estimatedSize)
        return audiokit::kErrFileCouldNotSeek;
    record->position = position;
    return audiokit::kOK;
}
