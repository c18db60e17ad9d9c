// The output through a PulseAudio sound server, with libpulse's own API: one playback stream on the
// server's default sink, and nothing that follows the server's devices. SDL2's PulseAudio driver
// follows every sink and source change and reads the server's default sink name, which is null
// while no sink exists: the kit never starts that driver and plays through the server here itself.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "Host/audiokit/AudioKitInternal.h"

#if VELTO_HAVE_PULSE
#include <pulse/pulseaudio.h>
#endif

namespace audiokit
{
bool KitPlaysThroughPulse()
{
#if VELTO_HAVE_PULSE
    // A driver named for SDL2 is the run's choice: SDL2 plays, as asked.
    const char* named = getenv("SDL_AUDIODRIVER");
    return named == nullptr || named[0] == '\0';
#else
    return false;
#endif
}

#if VELTO_HAVE_PULSE
struct PulseOutput
{
    System* system = nullptr;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // The stream asked for, set before the connection starts.
    pa_sample_spec sampleFormat = {};
    pa_buffer_attr attributes = {};
    // How far the opening went, on the connection's thread: the main thread never waits on the
    // server, it looks at this once in a while.
    std::atomic<int> phase{kConnecting};
    // The server asks for the first blocks while the opener may hold the mixer lock: the opener
    // mixes them itself once the stream is ready, and the thread's requests mix from then on.
    std::atomic<bool> opened{false};
    // A request came after the first blocks: the server plays.
    std::atomic<bool> started{false};
    // The stream or the connection failed: its sink went away with no other to move to, or the
    // server ended.
    std::atomic<bool> gone{false};

    enum Phase
    {
        kConnecting,
        kReady,
        kNoServer, // the connection failed before the server answered
        kRefused,  // the server answered but took no stream (no sink), or ended meanwhile
    };
};

namespace
{
// How long the system's start waits for a server to answer before it plays silently meanwhile.
const double kPulseStartWaitSeconds = 1.0;

// The sound server configuration of the user who started the process, taken as the process starts,
// before the Player points XDG_CONFIG_HOME at the game's documents: libpulse looks for its cookie,
// its client configuration and its runtime folder's link under that folder, and makes the cookie and
// the link there when they are missing. Every libpulse connection of the process (the kit's own, and
// the one libasound's PulseAudio plug-in makes as SDL2's ALSA driver reads its configuration) is
// given the user's own through the variables libpulse reads before that folder.
class UserPulseConfig
{
public:
    UserPulseConfig()
    {
        const char* config = getenv("XDG_CONFIG_HOME");
        const char* home = getenv("HOME");
        // No HOME: the user's home as the password database gives it, where libpulse looks then.
        struct passwd* user = home == nullptr || home[0] != '/' ? getpwuid(getuid()) : nullptr;
        if (user != nullptr && user->pw_dir != nullptr)
            home = user->pw_dir;
        if (config != nullptr && config[0] == '/')
            m_Folder = std::string(config) + "/pulse";
        else if (home != nullptr && home[0] == '/')
            m_Folder = std::string(home) + "/.config/pulse";
        if (m_Folder.empty())
            return;
        // Still the user's own environment: no thread runs yet.
        const std::string clientConf = m_Folder + "/client.conf";
        const char* named = getenv("PULSE_CLIENTCONFIG");
        if ((named == nullptr || named[0] == '\0') && access(clientConf.c_str(), R_OK) == 0)
            setenv("PULSE_CLIENTCONFIG", clientConf.c_str(), 1);
        named = getenv("PULSE_CLIENTCONFIG");
        // A per-user server's runtime folder, found through its link when nothing names it.
        if (getenv("PULSE_RUNTIME_PATH") == nullptr && getenv("XDG_RUNTIME_DIR") == nullptr)
        {
            char* runtime = realpath((m_Folder + "/" + MachineId() + "-runtime").c_str(), nullptr);
            if (runtime != nullptr)
                setenv("PULSE_RUNTIME_PATH", runtime, 1);
            free(runtime);
        }
        // The cookie its client configuration names is libpulse's to read; else the user's own (made
        // there when missing, as any client of the user's makes it), or the older one in the home
        // folder where only that one is there.
        if (getenv("PULSE_COOKIE") != nullptr || (named != nullptr && NamesCookie(named)))
            return;
        std::string cookie = m_Folder + "/cookie";
        const std::string older = home != nullptr ? std::string(home) + "/.pulse-cookie" : std::string();
        if (access(cookie.c_str(), R_OK) != 0 && !older.empty() && access(older.c_str(), R_OK) == 0)
            cookie = older;
        setenv("PULSE_COOKIE", cookie.c_str(), 1);
    }

private:
    // The machine's id as libpulse takes it for the link's name.
    static std::string MachineId()
    {
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        {
            FILE* file = fopen(path, "r");
            if (file == nullptr)
                continue;
            char line[128] = {};
            const bool read = fgets(line, sizeof(line), file) != nullptr;
            fclose(file);
            line[strcspn(line, "\r\n")] = '\0';
            if (read && line[0] != '\0')
                return line;
        }
        char host[256] = {};
        return gethostname(host, sizeof(host) - 1) == 0 ? host : "";
    }

    // The client configuration sets "cookie-file".
    static bool NamesCookie(const char* path)
    {
        FILE* file = fopen(path, "r");
        if (file == nullptr)
            return false;
        bool names = false;
        char line[1024];
        while (!names && fgets(line, sizeof(line), file) != nullptr)
        {
            const char* at = line + strspn(line, " \t");
            names = strncmp(at, "cookie-file", 11) == 0 && strchr(" \t=", at[11]) != nullptr;
        }
        fclose(file);
        return names;
    }

    std::string m_Folder;
};

const UserPulseConfig s_UserPulse;

// A connection to the server on a loop, not started yet.
pa_context* NewContext(pa_threaded_mainloop* loop)
{
    return pa_context_new(pa_threaded_mainloop_get_api(loop), program_invocation_short_name);
}

// Starts connecting (never starting a server); false when it cannot begin.
bool ConnectContext(pa_context* context)
{
    return pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

void StreamChanged(pa_stream* stream, void* user);
void StreamWants(pa_stream*, size_t bytes, void* user);

// On the server connection's thread: once the server answers, the stream is asked for there.
void ContextChanged(pa_context* context, void* user)
{
    PulseOutput* output = static_cast<PulseOutput*>(user);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && output->stream == nullptr)
    {
        output->stream = pa_stream_new(context, "mix", &output->sampleFormat, nullptr);
        if (output->stream == nullptr)
        {
            output->phase = PulseOutput::kRefused;
            return;
        }
        pa_stream_set_state_callback(output->stream, &StreamChanged, output);
        pa_stream_set_write_callback(output->stream, &StreamWants, output);
        if (pa_stream_connect_playback(output->stream, nullptr, &output->attributes, PA_STREAM_ADJUST_LATENCY,
                                       nullptr, nullptr) < 0)
            output->phase = PulseOutput::kRefused;
        return;
    }
    if (!PA_CONTEXT_IS_GOOD(state))
    {
        output->gone = true;
        int connecting = PulseOutput::kConnecting;
        output->phase.compare_exchange_strong(connecting, output->stream == nullptr ? PulseOutput::kNoServer
                                                                                    : PulseOutput::kRefused);
    }
}

void StreamChanged(pa_stream* stream, void* user)
{
    PulseOutput* output = static_cast<PulseOutput*>(user);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    int connecting = PulseOutput::kConnecting;
    if (state == PA_STREAM_READY)
        output->phase.compare_exchange_strong(connecting, PulseOutput::kReady);
    else if (!PA_STREAM_IS_GOOD(state))
    {
        output->gone = true;
        output->phase.compare_exchange_strong(connecting, PulseOutput::kRefused);
    }
}

// Mixes what the server asks for into the stream; with the server connection's lock held.
void FillStream(PulseOutput* output, size_t bytes)
{
    void* block = nullptr;
    if (pa_stream_begin_write(output->stream, &block, &bytes) < 0 || block == nullptr)
        return;
    const size_t frames = bytes / (2 * sizeof(float));
    if (frames == 0)
    {
        pa_stream_cancel_write(output->stream);
        return;
    }
    {
        System* system = output->system;
        std::lock_guard<std::recursive_mutex> guard(system->m_Data->lock);
        MixLocked(system, unsigned(frames), static_cast<float*>(block));
    }
    pa_stream_write(output->stream, block, frames * 2 * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
}

// On the server connection's thread.
void StreamWants(pa_stream*, size_t bytes, void* user)
{
    PulseOutput* output = static_cast<PulseOutput*>(user);
    if (!output->opened)
        return;
    output->started = true;
    FillStream(output, bytes);
}

void FreePulseOutput(PulseOutput* output)
{
    if (output->loop != nullptr)
    {
        pa_threaded_mainloop_lock(output->loop);
        if (output->stream != nullptr)
        {
            pa_stream_set_write_callback(output->stream, nullptr, nullptr);
            pa_stream_set_state_callback(output->stream, nullptr, nullptr);
            pa_stream_disconnect(output->stream);
            pa_stream_unref(output->stream);
        }
        if (output->context != nullptr)
        {
            pa_context_set_state_callback(output->context, nullptr, nullptr);
            pa_context_disconnect(output->context);
            pa_context_unref(output->context);
        }
        pa_threaded_mainloop_unlock(output->loop);
        pa_threaded_mainloop_stop(output->loop);
        pa_threaded_mainloop_free(output->loop);
    }
    delete output;
}

// Starts connecting to the server (never starting one) and, once it answers, opening one float
// stereo stream at the mix's rate on the default sink, one DSP block queued; nothing
// here waits for the server. Null when no connection can be started.
PulseOutput* StartPulseOutput(System* system)
{
    PulseOutput* output = new PulseOutput;
    output->system = system;
    const System::Data* data = system->m_Data;
    output->sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    output->sampleFormat.rate = uint32_t(data->rate);
    output->sampleFormat.channels = 2;
    const uint32_t block = uint32_t(data->dspBufferLength) * 2u * uint32_t(sizeof(float));
    output->attributes.maxlength = uint32_t(-1);
    // One DSP block queued, as SDL2's PulseAudio driver asks for its own block: the server asks for
    // half a block at a time, and after an underrun waits for a whole one before it plays on.
    output->attributes.tlength = block;
    output->attributes.prebuf = uint32_t(-1);
    output->attributes.minreq = block / 2;
    output->attributes.fragsize = uint32_t(-1);
    output->loop = pa_threaded_mainloop_new();
    if (output->loop != nullptr)
        output->context = NewContext(output->loop);
    if (output->context == nullptr)
    {
        FreePulseOutput(output);
        return nullptr;
    }
    pa_context_set_state_callback(output->context, &ContextChanged, output);
    if (!ConnectContext(output->context) || pa_threaded_mainloop_start(output->loop) < 0)
    {
        FreePulseOutput(output);
        return nullptr;
    }
    return output;
}
} // namespace

PulseOpen OpenPulseOutput(System* system)
{
    System::Data* data = system->m_Data;
    if (data->pulseOpening == nullptr)
        data->pulseOpening = StartPulseOutput(system);
    PulseOutput* output = data->pulseOpening;
    if (output == nullptr)
        return kPulseNoServer;
    // As the system starts, a server that answers is waited for a little; later the opening is
    // looked at again at the next try.
    if (!data->deviceLost)
    {
        const double until = Now() + kPulseStartWaitSeconds;
        while (output->phase == PulseOutput::kConnecting && Now() < until)
            usleep(2000);
    }
    const int phase = output->phase;
    if (phase == PulseOutput::kConnecting)
        return kPulseRefused;
    data->pulseOpening = nullptr;
    if (phase != PulseOutput::kReady)
    {
        FreePulseOutput(output);
        return phase == PulseOutput::kNoServer ? kPulseNoServer : kPulseRefused;
    }
    // The first blocks, from the mix as it is now. The thread's requests wait on this lock, and
    // take the mixer lock only after it, as this does.
    pa_threaded_mainloop_lock(output->loop);
    const size_t writable = pa_stream_writable_size(output->stream);
    if (writable != size_t(-1) && writable > 0)
        FillStream(output, writable);
    output->opened = true;
    pa_threaded_mainloop_unlock(output->loop);
    data->pulse = output;
    return kPulseOpened;
}

void ClosePulseOutput(System* system)
{
    if (system->m_Data->pulse != nullptr)
        FreePulseOutput(system->m_Data->pulse);
    system->m_Data->pulse = nullptr;
}

bool PulseOpeningAnswered(System* system)
{
    const PulseOutput* output = system->m_Data->pulseOpening;
    return output != nullptr && output->phase != PulseOutput::kConnecting;
}

void EndPulseOpening(System* system)
{
    if (system->m_Data->pulseOpening != nullptr)
        FreePulseOutput(system->m_Data->pulseOpening);
    system->m_Data->pulseOpening = nullptr;
}

bool PulseOutputPlaying(System* system)
{
    return system->m_Data->pulse != nullptr && !system->m_Data->pulse->gone;
}

bool PulseOutputStarted(System* system)
{
    return system->m_Data->pulse != nullptr && system->m_Data->pulse->started;
}

// The sound server's default source on a record stream of the kit's own, mono float at the sound's
// rate (the server resamples).
struct PulseCapture
{
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_sample_spec sampleFormat = {};
    pa_buffer_attr attributes = {};
    CaptureQueue queue;
    std::atomic<int> status{kCaptureOpening};
};

namespace
{
void CaptureStreamChanged(pa_stream* stream, void* user)
{
    PulseCapture* capture = static_cast<PulseCapture*>(user);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY)
    {
        int opening = kCaptureOpening;
        capture->status.compare_exchange_strong(opening, kCaptureRecording);
    }
    else if (!PA_STREAM_IS_GOOD(state))
        capture->status = kCaptureGone;
}

// On the connection's thread: what the source gave, into the queue (at most ten seconds wait for
// the next update); a hole in the stream holds nothing and is passed over.
void CaptureReads(pa_stream* stream, size_t, void* user)
{
    PulseCapture* capture = static_cast<PulseCapture*>(user);
    while (pa_stream_readable_size(stream) > 0)
    {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data != nullptr)
        {
            const float* samples = static_cast<const float*>(data);
            const size_t count = bytes / sizeof(float);
            CaptureQueue& queue = capture->queue;
            std::lock_guard<std::mutex> guard(queue.lock);
            const size_t limit = size_t(std::max(1, queue.rate)) * 10;
            if (queue.samples.size() + count <= limit)
                queue.samples.insert(queue.samples.end(), samples, samples + count);
        }
        pa_stream_drop(stream);
    }
}

void CaptureContextChanged(pa_context* context, void* user)
{
    PulseCapture* capture = static_cast<PulseCapture*>(user);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && capture->stream == nullptr)
    {
        capture->stream = pa_stream_new(context, "microphone", &capture->sampleFormat, nullptr);
        if (capture->stream == nullptr)
        {
            capture->status = kCaptureGone;
            return;
        }
        pa_stream_set_state_callback(capture->stream, &CaptureStreamChanged, capture);
        pa_stream_set_read_callback(capture->stream, &CaptureReads, capture);
        if (pa_stream_connect_record(capture->stream, nullptr, &capture->attributes,
                                     PA_STREAM_ADJUST_LATENCY) < 0)
            capture->status = kCaptureGone;
        return;
    }
    if (!PA_CONTEXT_IS_GOOD(state))
        capture->status = kCaptureGone;
}

void FreePulseCapture(PulseCapture* capture)
{
    if (capture->loop != nullptr)
    {
        pa_threaded_mainloop_lock(capture->loop);
        if (capture->stream != nullptr)
        {
            pa_stream_set_read_callback(capture->stream, nullptr, nullptr);
            pa_stream_set_state_callback(capture->stream, nullptr, nullptr);
            pa_stream_disconnect(capture->stream);
            pa_stream_unref(capture->stream);
        }
        if (capture->context != nullptr)
        {
            pa_context_set_state_callback(capture->context, nullptr, nullptr);
            pa_context_disconnect(capture->context);
            pa_context_unref(capture->context);
        }
        pa_threaded_mainloop_unlock(capture->loop);
        pa_threaded_mainloop_stop(capture->loop);
        pa_threaded_mainloop_free(capture->loop);
    }
    delete capture;
}
} // namespace

bool StartPulseCapture(RecordState& state)
{
    PulseCapture* capture = new PulseCapture;
    const int rate = std::max(1, int(state.sound->m_Data->frequency));
    capture->queue.rate = rate;
    capture->sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    capture->sampleFormat.rate = uint32_t(rate);
    capture->sampleFormat.channels = 1;
    // Blocks of about 20 ms: an update takes what came since the last.
    capture->attributes.maxlength = uint32_t(-1);
    capture->attributes.tlength = uint32_t(-1);
    capture->attributes.prebuf = uint32_t(-1);
    capture->attributes.minreq = uint32_t(-1);
    capture->attributes.fragsize = uint32_t(std::max(1, rate / 50)) * uint32_t(sizeof(float));
    capture->loop = pa_threaded_mainloop_new();
    if (capture->loop != nullptr)
        capture->context = NewContext(capture->loop);
    if (capture->context == nullptr)
    {
        FreePulseCapture(capture);
        return false;
    }
    pa_context_set_state_callback(capture->context, &CaptureContextChanged, capture);
    // A server that refuses the connection at once (gone for now) leaves a capture gone from the
    // start: the watch opens it again once the server is back, as it does for one that went away.
    if (!ConnectContext(capture->context))
        capture->status = kCaptureGone;
    else if (pa_threaded_mainloop_start(capture->loop) < 0)
    {
        FreePulseCapture(capture);
        return false;
    }
    state.pulse = capture;
    state.capture = &capture->queue;
    return true;
}

void ClosePulseCapture(RecordState& state)
{
    if (state.pulse != nullptr)
        FreePulseCapture(state.pulse);
    state.pulse = nullptr;
    state.capture = nullptr;
}

CaptureStatus PulseCaptureStatus(const RecordState& state)
{
    return state.pulse != nullptr ? CaptureStatus(state.pulse->status.load()) : kCaptureGone;
}

bool PulseServerAnswers()
{
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (loop == nullptr)
        return false;
    pa_context* context = NewContext(loop);
    bool answered = false;
    if (context != nullptr && ConnectContext(context) && pa_threaded_mainloop_start(loop) >= 0)
    {
        // On the real clock: this runs before any frame steps the kit's own.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPulseStartWaitSeconds);
        for (;;)
        {
            pa_threaded_mainloop_lock(loop);
            const pa_context_state_t state = pa_context_get_state(context);
            pa_threaded_mainloop_unlock(loop);
            answered = state == PA_CONTEXT_READY;
            if (answered || !PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() >= until)
                break;
            usleep(2000);
        }
    }
    if (context != nullptr)
    {
        pa_threaded_mainloop_lock(loop);
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_threaded_mainloop_unlock(loop);
    }
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    return answered;
}
#else
PulseOpen OpenPulseOutput(System*)
{
    return kPulseNoServer;
}

void ClosePulseOutput(System*) {}

bool PulseOpeningAnswered(System*)
{
    return false;
}

void EndPulseOpening(System*) {}

bool PulseOutputPlaying(System*)
{
    return false;
}

bool PulseOutputStarted(System*)
{
    return false;
}

bool StartPulseCapture(RecordState&)
{
    return false;
}

void ClosePulseCapture(RecordState& state)
{
    state.capture = nullptr;
}

CaptureStatus PulseCaptureStatus(const RecordState&)
{
    return kCaptureGone;
}

bool PulseServerAnswers()
{
    return false;
}
#endif
} // namespace audiokit
