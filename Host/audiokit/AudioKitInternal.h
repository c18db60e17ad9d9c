#pragma once
// The kit's inner records, shared by its source files.
#include <mutex>
#include <vector>

#include <sndfile.h>

#include "Host/audiokit/AudioKit.h"

struct openmpt_module;

namespace audiokit
{
void* KitAllocate(size_t size, uint32_t type);
// Grows or shrinks a block of oldSize bytes from KitAllocate; null (the block kept) when it cannot.
void* KitReallocate(void* pointer, size_t oldSize, size_t size, uint32_t type);
void KitFree(void* pointer, uint32_t type);

// A tracker module the stream rendered up to a frame, kept to play on from there.
struct TrackerPlace
{
    openmpt_module* module = nullptr;
    int64_t frame = 0;
    uint64_t left = 0; // when the stream left it, by the system's count of places left
};

// A tracker stream's seek: the module it renders on from (null: the module opened again) and the
// frame it renders to. Begun and ended under the mixer lock, it renders without it.
struct TrackerSeek
{
    TrackerPlace from;
    const std::vector<uint8_t>* bytes = nullptr;
    int64_t frame = 0;
    uint64_t id = 0;
    bool landed = false; // the song reached the frame
};

struct Sound::Data
{
    System* system = nullptr;
    uint32_t mode = 0;
    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    float frequency = 0.0F;
    unsigned int frames = 0; // length in frames (0 while not known)
    // False for a stream whose source does not tell its length (a song the tracker library cannot
    // time, a file that states none): it reports kLengthUnknown until it has played to its end.
    bool lengthKnown = true;
    unsigned int statedFrames = 0; // what the header states; more than frames for a cut file
    bool cutAtBudget = false;      // a sample decoded whole whose song or file ran past the budget
    void* userData = nullptr;
    CreateSoundInfo info = {};

    // A sample: every frame in `format`, interleaved.
    uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;

    // A stream: decoded on demand from its source.
    bool stream = false;
    SNDFILE* file = nullptr;
    openmpt_module* tracker = nullptr; // a tracker module (MOD, S3M, XM, IT), rendered as it plays
    int64_t trackerFrame = 0;          // the frame `tracker` renders next
    // A tracker stream's module bytes, opened again to play from the start, and the modules it
    // played before a seek, each kept where it stopped: a seek renders on from the nearest one
    // at or before the frame asked, so every row sounds with the effect state it has when played.
    std::vector<uint8_t> trackerBytes;
    std::vector<TrackerPlace> trackerPlaces;
    // A seek renders outside the mixer lock: the stream is silent till it lands. Each seek is
    // counted, so that one overtaken by a later seek is dropped.
    bool trackerSeeking = false;
    uint64_t trackerSeeks = 0;
    // The frames a stream of unstated length plays at most; 0: no limit.
    int64_t streamLimit = 0;
    SF_VIRTUAL_IO io = {};
    // Byte source behind the virtual I/O.
    std::vector<uint8_t> memory; // a copy of a memory image
    FILE* disk = nullptr;        // a file, read from rangeOffset for rangeLength bytes
    sf_count_t rangeOffset = 0;
    sf_count_t rangeLength = 0;
    void* userHandle = nullptr; // the user file callbacks' handle and data
    void* userFileData = nullptr;
    unsigned int userFileSize = 0;
    sf_count_t cursor = 0;
    // Decoded frames [bufferStart, bufferStart + bufferFrames) of the stream, as floats.
    std::vector<float> buffer;
    int64_t bufferStart = 0;
    int64_t bufferFrames = 0;
    int64_t decodeFrame = 0; // where the next decode continues
    bool endReached = false;
    // Frame 0 of a stream, kept once decoded.
    float firstFrame[8] = {};
    bool haveFirstFrame = false;
    // The channel a stream plays on (one at a time).
    uint32_t streamChannel = 0;
};

struct ChannelGroup::Data
{
    System* system = nullptr;
    char name[64] = {};
    float volume = 1.0F;
    ChannelGroup* parent = nullptr;
    std::vector<ChannelGroup*> children;
    std::vector<DSP*> chain;
    std::vector<float> mix; // scratch for this group's sub-mix
};

struct DSP::Data
{
    System* system = nullptr;
    int type = 0;
    DSPDescription description = {};
    bool active = true;
    bool bypass = false;
    float parameters[16] = {};
    void* userData = nullptr;
    ChannelGroup* owner = nullptr; // the group whose chain holds it
    uint32_t playedOn = 0;         // channel id when played as a source
    // Filter state: two biquad histories per output channel, an echo line, a chorus line and
    // the reverb's lines.
    float history[2][4] = {};
    std::vector<float> echo;
    size_t echoPosition = 0;
    std::vector<float> chorus;
    size_t chorusPosition = 0;
    float chorusPhase = 0.0F;
    struct ReverbLines* reverb = nullptr;
};

// A small stereo reverb: four damped feedback combs and two all-passes per side.
struct ReverbLines
{
    std::vector<float> comb[2][4];
    size_t combPosition[2][4] = {};
    float combLow[2][4] = {};
    std::vector<float> allPass[2][2];
    size_t allPassPosition[2][2] = {};
    int rate = 0;
};
// Adds the reverb of `in` (stereo) scaled by wet to out; decay in seconds, damping 0..1.
void ProcessReverb(ReverbLines& lines, const float* in, float* out, unsigned int frames, int rate, float wet,
                   float decayTime, float damping);

struct Reverb3D::Data
{
    System* system = nullptr;
    Vector3 position = {0, 0, 0};
    float minDistance = 1.0F;
    float maxDistance = 100.0F;
    ReverbProperties properties = {};
    bool active = true;
};

enum
{
    kMaxChannels = 100,
    kWaveHistory = 8192,
};

struct ChannelData
{
    uint32_t generation = 1;
    bool active = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ChannelGroup* group = nullptr;
    double position = 0.0;
    bool paused = false;
    float volume = 1.0F;
    float frequency = 0.0F;
    float pan = 0.0F;
    bool mute = false;
    int priority = 128;
    uint32_t mode = 0;
    uint64_t started = 0; // the order of its start among the system's channels
    Vector3 position3D = {0, 0, 0};
    Vector3 velocity3D = {0, 0, 0};
    float minDistance = 1.0F;
    float maxDistance = 10000.0F;
    float panLevel = 1.0F;
    float spread = 0.0F;
    float dopplerLevel = 1.0F;
    int reverb[4] = {};
    uint64_t startDelay = 0;
    uint64_t endDelay = 0;
    bool hasEndDelay = false;
    void* userData = nullptr;
    // From the last Update: the rolloff gain, the 3D pan and the doppler pitch factor.
    float gain3D = 1.0F;
    float pan3D = 0.0F;
    float doppler3D = 1.0F;
    float audibility = 0.0F;
    // The 3D gain and pan the last mixed block ended on; -1: not mixed yet.
    float mixedGain3D = -1.0F;
    float mixedPan3D = 0.0F;
    // The channel's latest output, per output channel.
    std::vector<float> history[2];
    size_t historyPosition = 0;
};

class WavFileWriter;

struct RecordState
{
    Sound* sound = nullptr;
    bool active = false;
    bool loop = false;
    unsigned int position = 0; // next frame written
    double pendingFrames = 0.0;
    double lastTime = -1.0;
    double phase = 0.0;
    uint32_t sdlDevice = 0;
    // What the capture thread (SDL2's, or the sound server connection's) delivered, drained in
    // System::Update. The capture callbacks take only this queue's lock, never the mixer's, so
    // closing the device under the mixer lock cannot wait on them.
    struct CaptureQueue* capture = nullptr;
    // The sound server's record stream, or its opening (the queue above is its own).
    struct PulseCapture* pulse = nullptr;
    // Records from a device (never a tone): while the device is away it records nothing, and it is
    // opened again from retryTime, every retryDelay seconds (which grows while it fails), into the
    // same sound at the same position.
    bool device = false;
    bool deviceLost = false;
    bool everOpened = false; // the device delivered since the recording started
    double retryTime = 0.0;
    double retryDelay = 0.0;
};

struct CaptureQueue
{
    std::mutex lock;
    std::vector<float> samples;
    int rate = 0;
};

struct System::Data
{
    std::recursive_mutex lock;
    bool initialised = false;
    int output = kOutputAutodetect;
    int driver = 0;
    int speakerMode = kSpeakerModeStereo;
    unsigned int dspBufferLength = 1024;
    int dspBufferCount = 4;
    int rate = 48000;
    int format = kFormatPCM16;
    int maxInputChannels = 6;
    int debugLevel = 0;
    unsigned int streamBufferSize = 16384;
    int maxChannels = kMaxChannels;
    uint32_t initFlags = 0;
    void* platformRecord = nullptr;
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    Vector3 listenerPosition = {0, 0, 0};
    Vector3 listenerVelocity = {0, 0, 0};
    Vector3 listenerForward = {0, 0, 1};
    Vector3 listenerUp = {0, 1, 0};
    float dopplerScale = 1.0F;
    float distanceFactor = 1.0F;
    float rolloffScale = 1.0F;
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups; // every live group, the master first
    std::vector<Sound*> sounds;
    std::vector<DSP*> dsps;
    std::vector<Reverb3D*> reverbs;
    ChannelData channels[kMaxChannels];
    uint64_t channelsStarted = 0;
    uint64_t trackerPlacesLeft = 0; // tracker modules its streams have left behind at seeks
    uint64_t clock = 0;
    double lastTime = -1.0;
    double pendingFrames = 0.0;
    // The application is inactive: the null device's clock stands and nothing is mixed.
    bool suspended = false;
    std::vector<float> mixBuffer;
    WavFileWriter* writer = nullptr;
    uint32_t sdlDeviceId = 0;
    struct PulseOutput* pulse = nullptr;        // the stream on the sound server, when it plays there
    struct PulseOutput* pulseOpening = nullptr; // a stream asked of the server that has not answered yet
    // The output device is open; lost: it went away, or could not be opened at the start, and is
    // being opened again from retryTime, every retryDelay seconds (which grows while it fails).
    bool deviceOpen = false;
    bool deviceLost = false;
    double retryTime = 0.0;
    double retryDelay = 0.0;
    // When the device last opened, and how many times in a row it went away soon after.
    double openedTime = 0.0;
    int briefOpens = 0;
    // The clock when the device opened, and whether it has started playing what it took since.
    uint64_t openedClock = 0;
    bool deviceStarted = false;
    // No device opened yet since the system was made; the run was told once that it plays silently.
    bool neverOpened = true;
    bool toldSilent = false;
    // Recording, one state per configured driver.
    std::vector<RecordState> records;
    // The send to the reverb zones and the zones' reverb; the mix's latest output.
    std::vector<float> reverbSend;
    ReverbLines zoneReverb;
    ChannelGroup* reverbReturn = nullptr;
    std::vector<float> history[2];
    size_t historyPosition = 0;
};

// Index and generation of a channel id; id 0 is none.
inline uint32_t MakeChannelId(int index, uint32_t generation)
{
    return (generation << 8) | uint32_t(index + 1);
}

// Sound decoding (AudioKitSound.cpp).
Result OpenSound(System* system, const char* nameOrData, uint32_t mode, const CreateSoundInfo* info,
                 Sound* sound);
void CloseSound(Sound* sound);
// Frame i of a playing sound into out (its channel count of floats); false past the end.
bool ReadSoundFrame(Sound* sound, int64_t frame, float* out);
void RestartStream(Sound* sound, int64_t frame);
// A tracker stream's seek in three steps, the render between them free of the mixer lock: false
// (nothing begun) for any other sound.
bool BeginTrackerSeek(Sound* sound, int64_t frame, TrackerSeek* seek);
void RunTrackerSeek(TrackerSeek* seek);
// Ends it on the sound unless the sound was closed or set again since (or the system is null).
void EndTrackerSeek(System* system, Sound* sound, TrackerSeek* seek);
// Renders the seek on the kit's seek worker, which ends it under the system's lock.
void QueueTrackerSeek(System* system, Sound* sound, const TrackerSeek& seek);
// The length in frames as far as it is known: a stream of unstated length is known once its end
// was reached; 0 when unknown.
int64_t KnownSoundLength(Sound* sound);
// Frame 0, for interpolating across a loop point without moving a stream back.
bool ReadLoopStartFrame(Sound* sound, float* out);
float SampleToFloat(const uint8_t* data, int format);

// Output (AudioKitOutput.cpp).
WavFileWriter* OpenWavFile(const std::string& path, int rate);
void WriteWavFrames(WavFileWriter* writer, const float* stereo, unsigned int frames);
// The mix's rate from now on; the file keeps its own.
void SetWavSourceRate(WavFileWriter* writer, int rate);
void CloseWavFile(WavFileWriter* writer);
// The output device (SDL2 unless replaced): open, close, and, on every update, a device that went
// away is closed and opened again (outside the mixer lock, which its thread takes).
bool OpenOutputDevice(System* system);
void CloseOutputDevice(System* system);
void WatchOutputDevice(System* system);
// A device that took its first blocks but plays none yet (a sink just made, on its first period):
// the mix goes on by elapsed time from the clock it opened at, unheard, till it starts (under the
// mixer lock).
void KeepTimeTillTheDeviceStarts(System* system, double now);
// The output through a PulseAudio server (AudioKitPulse.cpp), tried before SDL2: kPulseNoServer when
// no server answers (SDL2 is tried then), kPulseRefused when one does but takes no stream now, or has
// not answered yet (the opening goes on, and the next try looks at it again): nothing waits on the
// server but the system's start, for a second at most.
enum PulseOpen
{
    kPulseOpened,
    kPulseNoServer,
    kPulseRefused,
};
// True when the kit plays through a server itself and SDL2 never starts its own PulseAudio driver:
// built with libpulse, and SDL_AUDIODRIVER names no driver for SDL2.
bool KitPlaysThroughPulse();
PulseOpen OpenPulseOutput(System* system);
void ClosePulseOutput(System* system);
// A stream asked of the server at an earlier try has its answer: opening now takes it (or its refusal).
bool PulseOpeningAnswered(System* system);
// Drops a stream asked of the server that has not answered yet.
void EndPulseOpening(System* system);
bool PulseOutputPlaying(System* system);
// The server asked for more than the stream took as it opened: it plays what it took.
bool PulseOutputStarted(System* system);
// Init found no device to open: the mix goes on by elapsed time, the run is told once, and the
// device is opened once it is there.
void StartWithoutDevice(System* system);
// SDL2 capture into a recording state's sound; false when the device cannot be opened.
bool OpenSDLCapture(System* system, int driver);
void CloseSDLCapture(RecordState& state);
// SDL2's capture device is open and delivers (a removed device stops).
bool SDLCaptureRecording(const RecordState& state);
// The sound server's default source recorded into a recording state's sound through a stream of the
// kit's own (AudioKitPulse.cpp), asked for on the connection's thread: false when no connection
// can be started. Nothing here waits on the server.
bool StartPulseCapture(RecordState& state);
void ClosePulseCapture(RecordState& state);
enum CaptureStatus
{
    kCaptureOpening,
    kCaptureRecording,
    kCaptureGone, // refused, or ended since (the server went away)
};
CaptureStatus PulseCaptureStatus(const RecordState& state);
// True when a PulseAudio server answers within a second (the kit plays through it then).
bool PulseServerAnswers();
// A recording driver's device opened into its state, or its state's device closed, whatever it is.
bool OpenRecordDevice(System* system, int driver);
void CloseRecordDevice(RecordState& state);
// Every update: a recording device that went away is said once, records nothing and is opened again
// into the same sound till it is back (under the mixer lock).
void WatchRecordDevices(System* system);
// Writes float samples into a recording state's sound at its position (under the mixer lock).
void WriteRecordFrames(RecordState& state, const float* samples, unsigned int frames);
// Advances the synthetic recording drivers by the time elapsed (under the mixer lock).
void UpdateSyntheticRecording(System* system, double now);

// The kit's clock in seconds (AudioKit.cpp).
double Now();

// What the system and the handles share (AudioKit.cpp).
typedef std::lock_guard<std::recursive_mutex> Guard;
// The one initialised system, or null: a handle of another is stale.
System* LiveSystem();
bool ValidGroup(System* system, ChannelGroup* group);
// The live channel record behind a handle, or null for a stale or foreign handle.
ChannelData* Resolve(System* system, uint32_t id);
// Frees the channel for another play; its handles go stale.
void EndChannel(System* system, ChannelData& channel);
// Mixing (AudioKit.cpp): frames of stereo output into out, advancing the clock.
void MixLocked(System* system, unsigned int frames, float* out);
} // namespace audiokit
