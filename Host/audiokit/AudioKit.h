#pragma once
// The audio kit: our own software mixer with the operations the audio subsystem uses. Sounds are
// decoded with libsndfile (files, memory images, byte ranges and user file callbacks), played on
// 100 channels that sit in channel groups with DSP units, and mixed to stereo floats. Output goes
// to the null device, which mixes on the calling thread inside System::Update by elapsed clock
// time (and can write what it mixed to a WAV file), or to SDL2 audio, which mixes on SDL's thread.
//
// Every operation returns a result code (0 success). Channels are handles with a generation: a
// channel that ended or was given to another play answers kErrInvalidHandle.
//
// One mixer lock guards all state. Every call takes it, and so does the mixing, which is where the
// PCM and DSP callbacks run: releasing a unit or stopping a channel therefore waits for a callback
// in flight. The 3D rolloff callback runs only inside Update, on the caller's thread.
// Knows nothing of Runtime/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiokit
{
typedef int Result;

enum ResultCode
{
    kOK = 0,
    kErrBadCommand = 2,
    kErrChannelAlloc = 10,
    kErrDSPConnection = 14,
    kErrDSPNotFound = 16,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInitialization = 31,
    kErrInitialized = 32,
    kErrInternal = 33,
    kErrInvalidFloat = 35,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrInvalidPosition = 38,
    kErrInvalidSpeaker = 39,
    kErrMemory = 43,
    kErrNeeds3D = 47,
    kErrNotReady = 54,
    kErrOutputInit = 63,
    kErrRecordNotSupported = 81,
    kErrUninitialized = 88,
    kErrUnsupported = 89,
    kResultTextCount = 96,
};
// Our text for a code; "Unknown error." for any code outside 0..95.
const char* ErrorText(int code);

// Open and play mode bits.
// The low bit of a channel's user data: the channel is a source's one-shot, not its main channel.
constexpr uintptr_t kUserDataOneShotBit = 1;

enum ModeBits : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeAccurateTime = 0x4000,
    kModeMPEGSearch = 0x8000,
    kModeUnicode = 0x1000000,
    kModeIgnoreTags = 0x2000000,
    kMode3DCustomRolloff = 0x4000000,
    kModeOpenMemoryPoint = 0x10000000,
};

enum SoundType
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeFLAC = 7,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeUser = 19,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
    kSoundTypeXMA = 22,
    kSoundTypeHardwareDecoder = 24,
};

enum SoundFormat
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};
int BytesPerSample(int format);
// One little-endian sample of an integer or float format as a float in [-1, 1).
float SampleToFloat(const uint8_t* data, int format);

enum TimeUnit
{
    kTimeUnitMilliseconds = 1,
    kTimeUnitFrames = 2,
    kTimeUnitRawBytes = 8,
};

// A sound's length when it is not known.
enum : unsigned int
{
    kLengthUnknown = 0xFFFFFFFFu,
};

enum OutputType
{
    kOutputAutodetect = 0,
    kOutputNoSound = 2,
};

enum SpeakerMode
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModePrologic = 7,
};

enum DelayKind
{
    kDelayStart = 1,
    kDelayEnd = 2,
};

// Memory types handed to the memory hooks.
enum MemoryType : uint32_t
{
    kMemoryNormal = 0,
    kMemoryStreamFile = 1,
    kMemoryStreamDecode = 2,
    kMemorySampleData = 4,
    kMemoryDSPBuffer = 8,
};
typedef void* (*AllocateHook)(unsigned int size, uint32_t type);
typedef void* (*ReallocateHook)(void* pointer, unsigned int size, uint32_t type);
typedef void (*FreeHook)(void* pointer, uint32_t type);
// Set before any system exists; null hooks fall back to the C heap.
Result SetMemoryHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free, uint32_t typeMask);

class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb3D;
class Channel;

typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned int byteCount);
typedef Result (*PCMSetPositionCallback)(Sound* sound, int subSound, unsigned int position,
                                         unsigned int unit);
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                   void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int byteCount,
                                   unsigned int* bytesRead, void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userData);
// Gain in [0, 1] for a 3D channel at a distance; replaces the kit's own attenuation.
typedef float (*RolloffCallback)(Channel channel, float distance);
// Kind 0: the default output device changed.
typedef Result (*SystemCallback)(System* system, int kind, void* data1, void* data2);

// The creation record. The first word is its size, which the kit checks: the fields are those of
// the record the engine fills, widened for 64-bit pointers.
struct CreateSoundInfo
{
    int size;
    unsigned int length;           // bytes of a memory image or of a user sound
    unsigned int fileOffset;       // where the sound starts inside a file
    int channelCount;              // user and raw sounds
    int defaultFrequency;          // user and raw sounds
    int format;                    // user and raw sounds
    unsigned int decodeBufferSize; // frames per stream or user read; 0: the kit's default
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPositionCallback;
    void* userData;
    int suggestedSoundType;
    FileOpenCallback fileOpen;
    FileCloseCallback fileClose;
    FileReadCallback fileRead;
    FileSeekCallback fileSeek;
    int decoderPolicy;
};

struct Vector3
{
    float x, y, z;
};

// Capability flags of a recording driver: the sample formats it records.
enum RecordCaps : uint32_t
{
    kRecordCaps8Bit = 0x8,
    kRecordCaps16Bit = 0x10,
    kRecordCaps24Bit = 0x20,
    kRecordCaps32Bit = 0x40,
    kRecordCapsFloat = 0x80,
};

// A recording driver of the emulated device: a synthetic one records a sine tone as time passes
// (with the null device, inside System::Update), an SDL2 one records from that capture device.
struct RecordDriverConfig
{
    std::string name;
    uint32_t caps = kRecordCaps16Bit;
    int minRate = 8000;
    int maxRate = 48000;
    bool sdl = false;      // an SDL2 capture device of this name
    bool pulse = false;    // the sound server's default source, on a stream of the kit's own
    float toneHz = 440.0F; // synthetic drivers
};

// Spectrum windows, in the order of the script API's FFTWindow.
enum SpectrumWindow
{
    kWindowRectangular = 0,
    kWindowTriangle = 1,
    kWindowHamming = 2,
    kWindowHanning = 3,
    kWindowBlackman = 4,
    kWindowBlackmanHarris = 5,
};
// Weight i of an n-point window; an unknown kind is rectangular.
float WindowWeight(int window, int i, int n);
// Magnitudes of `count` bins (count a power of 2, 64..8192) of the 2 x count samples of `wave`
// (oldest first) through the window, scaled so a sine on a bin reads as its amplitude.
Result ComputeSpectrum(const float* wave, int count, int window, float* magnitudes);

// What the emulated output device answers; the host sets it from its options, tests change it.
struct DeviceConfig
{
    int driverCount = 0;
    int driverSpeakerMode = kSpeakerModeStereo;
    uint32_t driverCaps = 0;
    uint32_t refusedSpeakerModes = 0; // bit per speaker mode
    int minRate = 8000;
    int maxRate = 192000;
    bool useSDL = false;    // mix on SDL2's audio thread when a driver exists
    std::string outputFile; // the null device's mix as 16-bit stereo WAV; empty: none
    // Recording drivers; none by default.
    std::vector<RecordDriverConfig> recordDrivers;
};
// Appends the system's recording drivers: the sound server's default source where the kit plays
// through a server that answers, else one driver per SDL2 capture device (none without SDL2 or a
// capture device).
int AddSDLRecordDrivers(DeviceConfig& config);
void SetDeviceConfig(const DeviceConfig& config);
const DeviceConfig& GetDeviceConfig();
// False once the configured output file could not be opened or put in place ("audio: cannot
// write the mix to ..." has been printed then).
bool OutputFileWritten();
// The null device's clock in seconds; null restores the monotonic clock. With fromInit the
// device mixes from the clock's reading at Init (a frame-exact clock that starts with the run),
// else from its first update.
void SetClock(double (*clock)(), bool fromInit = false);
// A tracker stream set to a point (Channel::SetPosition) renders up to it on the kit's seek worker:
// the setter returns at once, the channel answers the new position and waits, silent, until the
// song gets there. Waits until every seek set on the system has landed (without the system's lock
// held). The null device's frame-exact clock (SetClock with fromInit) waits so at each update.
void FinishTrackerSeeks(System* system);
// While held the worker takes no seek: one set meanwhile waits, unrendered (tests).
void HoldTrackerSeeks(bool held);
// How many SDL2 playback devices exist (0 without SDL2 or a sound server).
int CountSDLPlaybackDevices();

// The output device a configuration with useSDL mixes into: the system's (a PulseAudio server that
// answers, else SDL2 audio) unless replaced. `open`
// starts pulling the mix (System::MixFrames on the device's own thread) and answers false when no
// device can be opened now; `playing` turns false once the open device went away. A device that
// goes away is closed and opened again, every half second of the kit's clock, inside
// System::Update; meanwhile the mix goes on by elapsed time, unheard, and the system callback hears
// kind 0 once a device is back.
struct OutputDevice
{
    bool (*open)(System* system);
    void (*close)(System* system);
    bool (*playing)(System* system);
    // Optional: false while the open device took its first blocks but plays none of them yet; the
    // mix goes on by elapsed time meanwhile, so a playing clip's time does not stand.
    bool (*started)(System* system);
};
// Null restores the system's; set while no system is initialised.
void SetOutputDevice(const OutputDevice* device);

// A channel handle: index and generation. A default handle is none.
class Channel
{
public:
    Channel() : m_System(nullptr), m_Id(0) {}
    Channel(System* system, uint32_t id) : m_System(system), m_Id(id) {}
    bool IsNull() const { return m_Id == 0; }
    uint32_t GetId() const { return m_Id; }
    bool operator==(const Channel& other) const { return m_Id == other.m_Id && m_System == other.m_System; }
    bool operator!=(const Channel& other) const { return !(*this == other); }

    Result Stop();
    Result SetPaused(bool paused);
    Result GetPaused(bool* paused);
    Result IsPlaying(bool* playing);
    Result SetVolume(float volume);
    Result GetVolume(float* volume);
    Result SetFrequency(float frequency);
    Result GetFrequency(float* frequency);
    Result SetPan(float pan);
    Result SetMute(bool mute);
    Result GetMute(bool* mute);
    Result SetPriority(int priority);
    Result GetPriority(int* priority);
    Result SetMode(uint32_t mode);
    Result GetMode(uint32_t* mode);
    Result Set3DAttributes(const Vector3* position, const Vector3* velocity);
    Result Get3DAttributes(Vector3* position, Vector3* velocity);
    Result Get3DPanLevel(float* level);
    Result Set3DMinMaxDistance(float minDistance, float maxDistance);
    Result Set3DPanLevel(float level);
    Result Set3DSpread(float degrees);
    Result Set3DDopplerLevel(float level);
    Result SetReverbProperties(const int (&properties)[4]);
    Result SetPosition(unsigned int position, int unit);
    Result GetPosition(unsigned int* position, int unit);
    Result SetDelay(int kind, uint64_t ticks);
    Result GetDelay(int kind, uint64_t* ticks);
    Result SetChannelGroup(ChannelGroup* group);
    // User data with kUserDataOneShotBit set marks a one-shot play of a source: when every channel
    // is busy it ends before any source's main channel of the same priority.
    Result SetUserData(void* data);
    Result GetUserData(void** data);
    Result GetCurrentSound(Sound** sound);
    // The last mixed output of this channel, one output channel, newest samples last.
    Result GetWaveData(float* data, int count, int outputChannel);
    // Magnitudes of the channel's last output through a window (count a power of 2, 64..4096: the
    // history holds 8192 samples and a spectrum of count bins reads twice as many).
    Result GetSpectrum(float* data, int count, int outputChannel, int window);
    // The doppler pitch factor of the last Update (1 for a 2D channel).
    Result Get3DDopplerFactor(float* factor);

private:
    System* m_System;
    uint32_t m_Id;
};

struct SoundFormatInfo
{
    int type;
    int format;
    int channels;
    int bits;
};

struct DSPDescription
{
    char name[32];
    int channels; // 0: any
    // In and out hold length frames of inChannels floats each; outChannels == inChannels here.
    Result (*read)(DSP* dsp, float* in, float* out, unsigned int length, int inChannels, int outChannels);
    void* userData;
};

// Built-in DSP types.
enum DSPType
{
    kDSPMixer = 1,
    kDSPOscillator = 2,
    kDSPLowPass = 3,
    kDSPITLowPass = 4,
    kDSPHighPass = 5,
    kDSPEcho = 6,
    kDSPFlange = 7,
    kDSPDistortion = 8,
    kDSPNormalize = 9,
    kDSPParamEQ = 10,
    kDSPPitchShift = 11,
    kDSPChorus = 12,
    kDSPReverb = 13,
    kDSPVSTPlugin = 14,
    kDSPWinampPlugin = 15,
    kDSPITEcho = 16,
    kDSPSFXReverb = 17,
    kDSPCompressor = 18,
    kDSPLowPassSimple = 19,
    kDSPTypeCount = 20,
};

struct ReverbProperties
{
    int instance;
    int environment;
    float environmentDiffusion;
    int room;
    int roomHF;
    int roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float hfReference;
    float lfReference;
    float diffusion;
    float density;
    unsigned int flags;
};
static_assert(sizeof(ReverbProperties) == 80, "the reverb property record is 80 bytes");

// Creates the one system of the process (a second create fails with kErrInitialized until release).
Result CreateSystem(System** system);

class Sound
{
public:
    Result Release();
    Result Lock(unsigned int offset, unsigned int length, void** first, void** second,
                unsigned int* firstLength, unsigned int* secondLength);
    Result Unlock(void* first, void* second, unsigned int firstLength, unsigned int secondLength);
    // kLengthUnknown, in every unit, for a stream whose length is not known (yet).
    Result GetLength(unsigned int* length, int unit);
    // The frames the sound's header states (0 when it states none): a sample of a damaged file
    // decodes fewer.
    Result GetStatedLength(unsigned int* frames);
    // True when a sample decoded whole ran past the kit's sample budget and was cut there: what it
    // lacks was not decoded, not missing from its file.
    Result GetCutAtBudget(bool* cut);
    Result GetFormat(SoundFormatInfo* info);
    Result GetDefaults(float* frequency, int* priority);
    Result GetMode(uint32_t* mode);
    Result SetMode(uint32_t mode);
    Result SetUserData(void* data);
    Result GetUserData(void** data);

    // Inside the kit.
    struct Data;
    Data* m_Data = nullptr;
};

class ChannelGroup
{
public:
    Result Release();
    Result SetVolume(float volume);
    Result GetVolume(float* volume);
    Result AddGroup(ChannelGroup* child);
    Result AddDSP(DSP* dsp);
    Result GetName(char* name, int length);

    struct Data;
    Data* m_Data = nullptr;
};

class DSP
{
public:
    Result Release();
    // Disconnects the unit from the group chain it sits in (nothing when it sits in none).
    Result Remove();
    Result SetActive(bool active);
    Result GetActive(bool* active);
    Result SetBypass(bool bypass);
    Result GetBypass(bool* bypass);
    Result SetParameter(int index, float value);
    Result GetParameter(int index, float* value);
    Result SetUserData(void* data);
    Result GetUserData(void** data);
    Result GetType(int* type);

    struct Data;
    Data* m_Data = nullptr;
};

class Reverb3D
{
public:
    Result Release();
    Result Set3DAttributes(const Vector3* position, float minDistance, float maxDistance);
    Result SetProperties(const ReverbProperties& properties);
    Result GetProperties(ReverbProperties* properties);
    Result SetActive(bool active);
    Result GetActive(bool* active);

    struct Data;
    Data* m_Data = nullptr;
};

class System
{
public:
    Result Release();
    Result SetDebugLevel(int level);
    Result GetNumDrivers(int* count);
    Result SetOutput(int output);
    Result GetOutput(int* output);
    Result GetDriver(int* driver);
    Result SetDriver(int driver);
    Result GetDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    Result SetSpeakerMode(int mode);
    Result GetSpeakerMode(int* mode);
    Result SetDSPBufferSize(unsigned int length, int count);
    Result GetDSPBufferSize(unsigned int* length, int* count);
    Result SetSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampler);
    Result GetSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels);
    // platformRecord: the caller's session record, kept as it is.
    Result Init(int maxChannels, uint32_t flags, void* platformRecord);
    // Ends the output until the next Init; the null device's WAV file stays open until Release.
    Result Close();
    Result SetStreamBufferSize(unsigned int size, int unit);
    Result SetCallback(SystemCallback callback);
    Result Set3DRolloffCallback(RolloffCallback callback);
    Result Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity,
                                   const Vector3* forward, const Vector3* up);
    Result Get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                   Vector3* up);
    Result Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    // Mixes the time elapsed since the last update (the null device) after running the rolloff
    // callback for every playing 3D channel.
    Result Update();
    // While suspended (the application inactive) the null device's clock stands: the time until the
    // suspension is mixed, the time away is not.
    Result SetSuspended(bool suspended);
    Result GetMasterChannelGroup(ChannelGroup** group);
    // The group whose effect chain the reverb zones' return passes (mixed in before its units);
    // null: added to the master's output.
    Result SetReverbReturnGroup(ChannelGroup* group);
    Result CreateChannelGroup(const char* name, ChannelGroup** group);
    Result CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound);
    Result PlaySound(int index, Sound* sound, bool paused, Channel* channel);
    Result PlayDSP(int index, DSP* dsp, bool paused, Channel* channel);
    Result CreateDSPByType(int type, DSP** dsp);
    Result CreateDSP(const DSPDescription& description, DSP** dsp);
    Result CreateReverb(Reverb3D** reverb);
    // Output frames since Init.
    Result GetDSPClock(uint64_t* clock);
    Result GetChannelsPlaying(int* count);
    Result GetRecordNumDrivers(int* count);
    Result GetRecordDriverInfo(int driver, char* name, int nameLength);
    Result GetRecordDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency);
    // Records into a user sound of one channel (mode kModeOpenUser); loops over its length or
    // stops at its end.
    Result RecordStart(int driver, Sound* sound, bool loop);
    Result RecordStop(int driver);
    Result IsRecording(int driver, bool* recording);
    // Frames written into the sound so far (modulo its length when looping).
    Result GetRecordPosition(int driver, unsigned int* position);
    // The last output of the whole mix, as Channel::GetWaveData and GetSpectrum.
    Result GetWaveData(float* data, int count, int outputChannel);
    Result GetSpectrum(float* data, int count, int outputChannel, int window);
    // Mixes `frames` output frames now (tests and benchmarks), as if that much time had passed.
    Result MixFrames(unsigned int frames, float* out);

    struct Data;
    Data* m_Data = nullptr;
};
} // namespace audiokit
