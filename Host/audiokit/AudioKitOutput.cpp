// The null device's WAV file, the system's output (a PulseAudio server or SDL2) and SDL2 capture.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sndfile.h>

#include "Host/app/AtomicFile.h"
#include "Host/audiokit/AudioKitInternal.h"

#if VELTO_HAVE_SDL2
#include <SDL.h>
#endif

namespace audiokit
{
// 16-bit stereo PCM through libsndfile, written atomically: it takes its name when closed. The
// header is brought up to date after every write, so a reader of the temporary file sees a valid
// file. The file keeps the rate it was opened with: a mix at another rate (after an output-rate
// change) is resampled linearly into it.
class WavFileWriter
{
public:
    std::string path;
    AtomicFileWriter atomic;
    SNDFILE* sound = nullptr;
    bool shortWrite = false;
    uint32_t dataBytes = 0;
    int rate = 48000;
    int sourceRate = 48000;
    // Where the next file frame falls, in mix frames from the first frame of the next write; the
    // frame before that write is `previous` (at -1).
    double position = 0.0;
    float previous[2] = {0.0F, 0.0F};
};

namespace
{
std::atomic<bool> s_OutputFileFailed{false};

int16_t ToPCM16(float v)
{
    // NaN fails both tests and lands on 0.
    v = v > 1.0F ? 1.0F : (v < -1.0F ? -1.0F : (v == v ? v : 0.0F));
    return int16_t(v * 32767.0F);
}
} // namespace

WavFileWriter* OpenWavFile(const std::string& path, int rate)
{
    WavFileWriter* writer = new WavFileWriter;
    writer->path = path;
    writer->rate = rate;
    writer->sourceRate = rate;
    std::string error;
    if (writer->atomic.Open(path, &error))
    {
        SF_INFO info = {};
        info.samplerate = rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // The temporary file stays the atomic writer's to flush, close and rename.
        writer->sound = sf_open_fd(fileno(writer->atomic.File()), SFM_WRITE, &info, SF_FALSE);
        if (writer->sound == nullptr)
            error = path + ": " + sf_strerror(nullptr);
        else
            sf_command(writer->sound, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }
    if (writer->sound == nullptr)
    {
        fprintf(stderr, "audio: cannot write the mix to %s: %s\n", path.c_str(), error.c_str());
        s_OutputFileFailed = true;
        delete writer;
        return nullptr;
    }
    return writer;
}

void WriteWavFrames(WavFileWriter* writer, const float* stereo, unsigned int frames)
{
    if (writer == nullptr || frames == 0)
        return;
    std::vector<int16_t> samples;
    if (writer->sourceRate == writer->rate)
    {
        samples.resize(size_t(frames) * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = ToPCM16(stereo[i]);
    }
    else
    {
        const double step = double(writer->sourceRate) / double(writer->rate);
        const double last = double(frames) - 1.0;
        for (; writer->position <= last; writer->position += step)
        {
            const double at = std::floor(writer->position);
            const float t = float(writer->position - at);
            const int64_t i = int64_t(at);
            const float* a = i < 0 ? writer->previous : stereo + i * 2;
            const float* b = i + 1 < int64_t(frames) ? stereo + (i + 1) * 2 : a;
            samples.push_back(ToPCM16(a[0] + (b[0] - a[0]) * t));
            samples.push_back(ToPCM16(a[1] + (b[1] - a[1]) * t));
        }
        writer->position -= double(frames);
        writer->previous[0] = stereo[(frames - 1) * 2];
        writer->previous[1] = stereo[(frames - 1) * 2 + 1];
    }
    // The data chunk stops below 4 GB.
    const uint32_t room = (0xFFFFFFF0u - 36u - writer->dataBytes) / 4u;
    const uint32_t written = uint32_t(std::min<size_t>(room, samples.size() / 2));
    if (written == 0)
        return;
    const sf_count_t frameCount = sf_writef_short(writer->sound, samples.data(), sf_count_t(written));
    if (frameCount > 0)
        writer->dataBytes += uint32_t(frameCount) * 4;
    if (frameCount != sf_count_t(written))
        writer->shortWrite = true;
}

void SetWavSourceRate(WavFileWriter* writer, int rate)
{
    if (writer != nullptr && rate > 0)
        writer->sourceRate = rate;
}

void CloseWavFile(WavFileWriter* writer)
{
    if (writer == nullptr)
        return;
    const bool whole = sf_close(writer->sound) == 0 && !writer->shortWrite;
    writer->sound = nullptr;
    std::string error = whole ? std::string() : writer->path + ": the WAV file could not be completed";
    if (!whole || !writer->atomic.Commit(&error))
    {
        fprintf(stderr, "audio: cannot write the mix to %s: %s\n", writer->path.c_str(), error.c_str());
        s_OutputFileFailed = true;
    }
    delete writer;
}

bool OutputFileWritten()
{
    return !s_OutputFileFailed;
}

#if VELTO_HAVE_SDL2
namespace
{
// SDL2's audio, started once. Where the kit plays through a PulseAudio server itself, SDL2 is
// started on its other drivers: its PulseAudio driver follows the server's devices, and reading the
// default sink's name while the server has none takes the whole process down on its thread.
bool InitSDLAudio()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        return true;
    if (KitPlaysThroughPulse())
    {
        std::string drivers;
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        {
            // The file and silent drivers are only ever taken by name.
            const std::string name = SDL_GetAudioDriver(i);
            if (name == "pulseaudio" || name == "disk" || name == "dummy")
                continue;
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        if (drivers.empty())
            return false;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    }
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void SDLMix(void* user, Uint8* stream, int length)
{
    System* system = static_cast<System*>(user);
    std::lock_guard<std::recursive_mutex> guard(system->m_Data->lock);
    MixLocked(system, unsigned(length) / 8u, reinterpret_cast<float*>(stream));
}
} // namespace

int CountSDLPlaybackDevices()
{
    if (!InitSDLAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    return count > 0 ? count : (SDL_GetCurrentAudioDriver() != nullptr ? 1 : 0);
}

namespace
{
// libasound, under SDL2's ALSA driver, prints every failed open of its default device on stderr:
// a device opened again every few seconds would add a line each time beside the kit's own one. Its
// error handler is held silent while the output is opened, where the library is loaded already.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class SilentAlsaScope
{
public:
    SilentAlsaScope()
    {
        m_Library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (m_Library == nullptr)
            return;
        m_SetHandler =
            reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(m_Library, "snd_lib_error_set_handler"));
        AlsaErrorHandler* current = static_cast<AlsaErrorHandler*>(dlsym(m_Library, "snd_lib_error"));
        if (m_SetHandler == nullptr)
            return;
        m_Previous = current != nullptr ? *current : nullptr;
        m_SetHandler(&SilentAlsaError);
    }
    ~SilentAlsaScope()
    {
        // A null handler is the library's own.
        if (m_SetHandler != nullptr)
            m_SetHandler(m_Previous == &SilentAlsaError ? nullptr : m_Previous);
        if (m_Library != nullptr)
            dlclose(m_Library);
    }
    SilentAlsaScope(const SilentAlsaScope&) = delete;
    SilentAlsaScope& operator=(const SilentAlsaScope&) = delete;

private:
    void* m_Library = nullptr;
    int (*m_SetHandler)(AlsaErrorHandler) = nullptr;
    AlsaErrorHandler m_Previous = nullptr;
};

bool OpenSDLOutput(System* system)
{
    if (!InitSDLAudio())
        return false;
    const SilentAlsaScope silent;
    SDL_AudioSpec want = {};
    want.freq = system->m_Data->rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(system->m_Data->dspBufferLength);
    want.callback = &SDLMix;
    want.userdata = system;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0)
        return false;
    system->m_Data->sdlDeviceId = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseSDLOutput(System* system)
{
    if (system->m_Data->sdlDeviceId != 0)
        SDL_CloseAudioDevice(system->m_Data->sdlDeviceId);
    system->m_Data->sdlDeviceId = 0;
}

// A removed device stops: SDL marks it disabled and goes on calling the mix into nothing.
bool SDLOutputPlaying(System* system)
{
    return SDL_GetAudioDeviceStatus(system->m_Data->sdlDeviceId) != SDL_AUDIO_STOPPED;
}
} // namespace

namespace
{
void SDLCapture(void* user, Uint8* stream, int length)
{
    CaptureQueue* queue = static_cast<CaptureQueue*>(user);
    const float* samples = reinterpret_cast<const float*>(stream);
    std::lock_guard<std::mutex> guard(queue->lock);
    // At most ten seconds wait for the next update.
    const size_t limit = size_t(std::max(1, queue->rate)) * 10;
    const size_t count = size_t(length) / sizeof(float);
    if (queue->samples.size() + count <= limit)
        queue->samples.insert(queue->samples.end(), samples, samples + count);
}
} // namespace

int AddSDLRecordDrivers(DeviceConfig& config)
{
    // Where the kit plays through a server it records from the server itself too: SDL2's capture
    // devices there reach the same server through libasound's plug-in, whose stream nothing follows.
    if (KitPlaysThroughPulse() && PulseServerAnswers())
    {
        RecordDriverConfig driver;
        driver.name = "Sound server input";
        driver.caps = kRecordCaps16Bit | kRecordCapsFloat;
        driver.maxRate = 48000;
        driver.pulse = true;
        config.recordDrivers.push_back(driver);
        return 1;
    }
    if (!InitSDLAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
    {
        RecordDriverConfig driver;
        const char* name = SDL_GetAudioDeviceName(i, 1);
        driver.name = name != nullptr ? name : "Microphone";
        driver.caps = kRecordCaps16Bit | kRecordCapsFloat;
        driver.maxRate = 48000;
        driver.sdl = true;
        config.recordDrivers.push_back(driver);
    }
    return count > 0 ? count : 0;
}

bool OpenSDLCapture(System* system, int driver)
{
    RecordState& state = system->m_Data->records[size_t(driver)];
    const DeviceConfig& config = GetDeviceConfig();
    if (!InitSDLAudio())
        return false;
    CaptureQueue* queue = new CaptureQueue;
    queue->rate = int(state.sound->m_Data->frequency);
    SDL_AudioSpec want = {};
    want.freq = queue->rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SDLCapture;
    want.userdata = queue;
    const SilentAlsaScope silent;
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(config.recordDrivers[size_t(driver)].name.c_str(), 1, &want, nullptr, 0);
    if (device == 0)
    {
        delete queue;
        return false;
    }
    state.capture = queue;
    state.sdlDevice = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseSDLCapture(RecordState& state)
{
    if (state.sdlDevice != 0)
        SDL_CloseAudioDevice(state.sdlDevice);
    state.sdlDevice = 0;
    delete state.capture;
    state.capture = nullptr;
}

bool SDLCaptureRecording(const RecordState& state)
{
    return state.sdlDevice != 0 && SDL_GetAudioDeviceStatus(state.sdlDevice) != SDL_AUDIO_STOPPED;
}
#else
int AddSDLRecordDrivers(DeviceConfig&)
{
    return 0;
}

bool OpenSDLCapture(System*, int)
{
    return false;
}

void CloseSDLCapture(RecordState& state)
{
    delete state.capture;
    state.capture = nullptr;
}

bool SDLCaptureRecording(const RecordState&)
{
    return false;
}

int CountSDLPlaybackDevices()
{
    return 0;
}

namespace
{
bool OpenSDLOutput(System*)
{
    return false;
}

void CloseSDLOutput(System*) {}

bool SDLOutputPlaying(System*)
{
    return false;
}
} // namespace
#endif

namespace
{
// The system's output: through a PulseAudio server when one answers, else SDL2. A server that
// answers but takes no stream now (no sink) is a device not there yet.
bool OpenSystemOutput(System* system)
{
    if (KitPlaysThroughPulse())
    {
        const PulseOpen opened = OpenPulseOutput(system);
        if (opened != kPulseNoServer)
            return opened == kPulseOpened;
    }
    return OpenSDLOutput(system);
}

void CloseSystemOutput(System* system)
{
    if (system->m_Data->pulse != nullptr)
        ClosePulseOutput(system);
    else
        CloseSDLOutput(system);
}

bool SystemOutputPlaying(System* system)
{
    return system->m_Data->pulse != nullptr ? PulseOutputPlaying(system) : SDLOutputPlaying(system);
}

// SDL2 tells nothing of what its device plays: started once it pulls.
bool SystemOutputStarted(System* system)
{
    return system->m_Data->pulse == nullptr || PulseOutputStarted(system);
}

const OutputDevice kSystemOutput = {&OpenSystemOutput, &CloseSystemOutput, &SystemOutputPlaying,
                                    &SystemOutputStarted};
const OutputDevice* s_Output = &kSystemOutput;
// A device that is not there is tried again after half a second, then after twice as long each time
// up to four seconds: opening one that is missing costs the driver's probe every time.
const double kDeviceRetrySeconds = 0.5;
const double kDeviceRetryLongestSeconds = 4.0;
// A device that goes away sooner than this after it opened was not back: the waits go on growing,
// and from its second such loss in a row the run is told once, then nothing until it stays.
const double kDeviceSettleSeconds = 4.0;

// The mix goes on by elapsed time until a device opens, tried again after half a second (or, for a
// device that keeps going away, after the wait reached so far).
void PlayWithoutDevice(System::Data* data, bool keepWaits)
{
    std::lock_guard<std::recursive_mutex> guard(data->lock);
    data->deviceLost = true;
    data->lastTime = Now();
    data->pendingFrames = 0.0;
    data->retryDelay = keepWaits ? std::max(kDeviceRetrySeconds, data->retryDelay) : kDeviceRetrySeconds;
    data->retryTime = data->lastTime + data->retryDelay;
}
} // namespace

void SetOutputDevice(const OutputDevice* device)
{
    s_Output = device != nullptr ? device : &kSystemOutput;
}

bool OpenOutputDevice(System* system)
{
    System::Data* data = system->m_Data;
    // From the clock before the device's first block, which it may mix as it opens.
    const double at = Now();
    const uint64_t clock = data->clock;
    data->deviceOpen = s_Output->open(system);
    if (data->deviceOpen)
    {
        data->neverOpened = false;
        data->openedTime = at;
        data->openedClock = clock;
        data->deviceStarted = false;
    }
    return data->deviceOpen;
}

void KeepTimeTillTheDeviceStarts(System* system, double now)
{
    System::Data* data = system->m_Data;
    if (!data->deviceOpen || data->deviceStarted)
        return;
    if (s_Output->started == nullptr || s_Output->started(system))
    {
        data->deviceStarted = true;
        return;
    }
    if (data->suspended)
        return;
    const double due = double(data->openedClock) + std::max(0.0, now - data->openedTime) * double(data->rate);
    if (due <= double(data->clock))
        return;
    const uint64_t frames = uint64_t(due - double(data->clock));
    const unsigned int block = std::max(64u, std::min(16384u, data->dspBufferLength));
    data->mixBuffer.resize(size_t(block) * 2);
    for (uint64_t done = 0; done < frames;)
    {
        const unsigned int n = unsigned(std::min<uint64_t>(block, frames - done));
        MixLocked(system, n, data->mixBuffer.data());
        done += n;
    }
}

void StartWithoutDevice(System* system)
{
    System::Data* data = system->m_Data;
    PlayWithoutDevice(data, false);
    if (data->toldSilent)
        return;
    data->toldSilent = true;
    fprintf(stderr,
            "audio: no output device could be opened; playing silently, and opening one as soon as it "
            "is there\n");
}

void CloseOutputDevice(System* system)
{
    if (system->m_Data->deviceOpen)
        s_Output->close(system);
    system->m_Data->deviceOpen = false;
}

void WatchOutputDevice(System* system)
{
    System::Data* data = system->m_Data;
    if (!data->initialised || (!data->deviceOpen && !data->deviceLost))
        return;
    if (data->deviceOpen)
    {
        const bool settled = Now() - data->openedTime >= kDeviceSettleSeconds;
        if (s_Output->playing(system))
        {
            // A device that kept going away and was opened quietly has stayed: it is back.
            if (settled && data->briefOpens > 1)
                fprintf(stderr, "audio: the output device is back\n");
            if (settled)
                data->briefOpens = 0;
            return;
        }
        CloseOutputDevice(system);
        data->briefOpens = settled ? 0 : data->briefOpens + 1;
        // The mix goes on from here by elapsed time.
        PlayWithoutDevice(data, data->briefOpens > 0);
        if (data->briefOpens <= 1)
            fprintf(stderr, "audio: the output device went away; opening it again until it is back\n");
        else if (data->briefOpens == 2)
            fprintf(stderr,
                    "audio: the output device keeps going away as soon as it opens; opening it again at "
                    "waits of up to 4 s, and saying so once it stays\n");
        return;
    }
    // A stream asked of the sound server at a try is taken as soon as the server answers.
    const double now = Now();
    const bool answered = PulseOpeningAnswered(system);
    if (now < data->retryTime && !answered)
        return;
    if (!answered)
    {
        data->retryDelay = std::min(kDeviceRetryLongestSeconds, data->retryDelay * 2.0);
        data->retryTime = now + data->retryDelay;
    }
    const bool first = data->neverOpened;
    if (!OpenOutputDevice(system))
        return;
    data->deviceLost = false;
    if (data->briefOpens <= 1)
        fprintf(stderr, first ? "audio: the output device is open\n" : "audio: the output device is back\n");
    if (data->callback != nullptr)
        data->callback(system, 0, nullptr, nullptr);
}

bool OpenRecordDevice(System* system, int driver)
{
    RecordState& state = system->m_Data->records[size_t(driver)];
    const RecordDriverConfig& config = GetDeviceConfig().recordDrivers[size_t(driver)];
    if (config.pulse)
        return StartPulseCapture(state);
    return config.sdl && OpenSDLCapture(system, driver);
}

void CloseRecordDevice(RecordState& state)
{
    if (state.pulse != nullptr)
        ClosePulseCapture(state);
    else
        CloseSDLCapture(state);
}

namespace
{
CaptureStatus RecordDeviceStatus(const RecordState& state)
{
    if (state.pulse != nullptr)
        return PulseCaptureStatus(state);
    return SDLCaptureRecording(state) ? kCaptureRecording : kCaptureGone;
}

// What the device delivered since the last update, into the sound.
void DrainCapture(RecordState& state)
{
    if (state.capture == nullptr)
        return;
    std::vector<float> samples;
    {
        std::lock_guard<std::mutex> guard(state.capture->lock);
        samples.swap(state.capture->samples);
    }
    WriteRecordFrames(state, samples.data(), unsigned(samples.size()));
}
} // namespace

void WatchRecordDevices(System* system)
{
    System::Data* data = system->m_Data;
    const DeviceConfig& config = GetDeviceConfig();
    const double now = Now();
    for (size_t driver = 0; driver < data->records.size() && driver < config.recordDrivers.size(); ++driver)
    {
        RecordState& state = data->records[driver];
        if (!state.active || !state.device)
            continue;
        const char* name = config.recordDrivers[driver].name.c_str();
        const bool open = state.capture != nullptr || state.sdlDevice != 0;
        const CaptureStatus status = open ? RecordDeviceStatus(state) : kCaptureGone;
        if (status == kCaptureOpening)
            continue;
        if (status == kCaptureRecording)
        {
            if (state.deviceLost)
                fprintf(stderr, "audio: the microphone \"%s\" is back; recording into the same clip\n", name);
            state.deviceLost = false;
            state.everOpened = true;
            continue;
        }
        if (open)
        {
            DrainCapture(state);
            CloseRecordDevice(state);
        }
        if (!state.deviceLost)
        {
            state.deviceLost = true;
            state.retryDelay = kDeviceRetrySeconds;
            state.retryTime = now + state.retryDelay;
            if (state.everOpened)
                fprintf(stderr,
                        "audio: the microphone \"%s\" went away; recording nothing until it is back\n", name);
            else
                fprintf(
                    stderr,
                    "audio: the microphone \"%s\" could not be opened; recording nothing until it is there\n",
                    name);
            continue;
        }
        if (open || now < state.retryTime)
            continue;
        state.retryDelay = std::min(kDeviceRetryLongestSeconds, state.retryDelay * 2.0);
        state.retryTime = now + state.retryDelay;
        OpenRecordDevice(system, int(driver));
    }
}
} // namespace audiokit
