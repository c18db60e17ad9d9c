// The sound queued on a PulseAudio server for the kit's own stream, beside SDL2's PulseAudio driver
// playing the same format in the same block size on the same server: a server of the benchmark's
// own (a null sink, started through tests/support/ChildStart.h), both streams open at once, and a
// third client asking the server, every 50 ms, what each stream has queued (`buffer_usec`, the
// mixed sound the server holds for it, and `sink_usec`, the sink's own). "kit_queued_ms" and
// "sdl_queued_ms" are their means, "ratio" the kit's over SDL2's; "kit_peak_ms" and "sdl_peak_ms"
// the most seen.
#include <benchmark/benchmark.h>

#if VELTO_BENCH_PULSE
#include <SDL.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Host/audiokit/AudioKit.h"
#include "bench/support/BenchBrief.h"
#include "tests/support/ChildStart.h"

namespace
{
// A client of the server that reads what its sink inputs hold.
class Monitor
{
public:
    Monitor()
    {
        m_Loop = pa_threaded_mainloop_new();
        m_Context = pa_context_new(pa_threaded_mainloop_get_api(m_Loop), "latency monitor");
        pa_context_set_state_callback(m_Context, &Monitor::Changed, this);
        pa_context_connect(m_Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_start(m_Loop);
    }
    ~Monitor()
    {
        pa_threaded_mainloop_lock(m_Loop);
        pa_context_disconnect(m_Context);
        pa_context_unref(m_Context);
        pa_threaded_mainloop_unlock(m_Loop);
        pa_threaded_mainloop_stop(m_Loop);
        pa_threaded_mainloop_free(m_Loop);
    }

    // Waits for the connection; false when it failed.
    bool Ready()
    {
        pa_threaded_mainloop_lock(m_Loop);
        pa_context_state_t state;
        while ((state = pa_context_get_state(m_Context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pa_threaded_mainloop_wait(m_Loop);
        pa_threaded_mainloop_unlock(m_Loop);
        return state == PA_CONTEXT_READY;
    }

    // The milliseconds queued for the kit's stream ("mix") and the other one; negative when absent.
    void Queued(double& kit, double& other)
    {
        m_Kit = m_Other = -1.0;
        pa_threaded_mainloop_lock(m_Loop);
        pa_operation* operation = pa_context_get_sink_input_info_list(m_Context, &Monitor::Input, this);
        while (operation != nullptr && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_Loop);
        if (operation != nullptr)
            pa_operation_unref(operation);
        pa_threaded_mainloop_unlock(m_Loop);
        kit = m_Kit;
        other = m_Other;
    }

private:
    static void Changed(pa_context*, void* user)
    {
        pa_threaded_mainloop_signal(static_cast<Monitor*>(user)->m_Loop, 0);
    }
    static void Input(pa_context*, const pa_sink_input_info* info, int end, void* user)
    {
        Monitor* monitor = static_cast<Monitor*>(user);
        if (end != 0 || info == nullptr)
        {
            pa_threaded_mainloop_signal(monitor->m_Loop, 0);
            return;
        }
        const double ms = double(info->buffer_usec + info->sink_usec) / 1000.0;
        if (info->name != nullptr && std::string(info->name) == "mix")
            monitor->m_Kit = ms;
        else
            monitor->m_Other = ms;
    }

    pa_threaded_mainloop* m_Loop = nullptr;
    pa_context* m_Context = nullptr;
    double m_Kit = -1.0;
    double m_Other = -1.0;
};

// The benchmark's own server, on a socket in a folder of its own, found through PULSE_SERVER.
class Server
{
public:
    Server()
    {
        char folder[] = "/tmp/velto-bench-pulse-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_Folder = folder;
        const std::string socket = m_Folder + "/native";
        test_support::ChildCommand command(
            {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "-L",
             "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
             "module-null-sink sink_name=only"});
        command.Set("HOME", m_Folder)
            .Set("PULSE_RUNTIME_PATH", m_Folder + "/runtime")
            .Set("PULSE_STATE_PATH", m_Folder + "/state")
            .Open(1, "/dev/null", O_WRONLY)
            .Open(2, m_Folder + "/server.log", O_WRONLY | O_CREAT | O_TRUNC);
        m_Pid = command.Start();
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    }
    ~Server()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (!m_Folder.empty())
        {
            const std::string remove = "rm -rf '" + m_Folder + "'";
            if (system(remove.c_str()) != 0)
                fprintf(stderr, "cannot remove %s\n", m_Folder.c_str());
        }
    }
    bool Started() const { return m_Pid > 0; }

private:
    std::string m_Folder;
    pid_t m_Pid = -1;
};

void Silence(void*, Uint8* stream, int length)
{
    memset(stream, 0, size_t(length));
}

void BM_PulseQueuedBesideSDL(benchmark::State& state)
{
    Server server;
    if (!server.Started())
    {
        state.SkipWithError("no PulseAudio server could be started (pulseaudio missing?)");
        return;
    }
    // The server answers once its socket takes a client; the first tries may come before it does.
    Monitor* monitor = nullptr;
    for (int attempt = 0; attempt < 300; ++attempt)
    {
        monitor = new Monitor;
        if (monitor->Ready())
            break;
        delete monitor;
        monitor = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (monitor == nullptr)
    {
        state.SkipWithError("the PulseAudio server did not answer");
        return;
    }
    unsetenv("SDL_AUDIODRIVER");
    audiokit::DeviceConfig config;
    config.useSDL = true;
    config.driverCount = 1;
    audiokit::SetDeviceConfig(config);
    audiokit::System* kit = nullptr;
    audiokit::CreateSystem(&kit);
    kit->Init(100, 0, nullptr);
    // SDL2's own PulseAudio driver, as the path the kit replaced: the kit's default block.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio");
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        SDL_AudioSpec want = {};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &Silence;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0)
            SDL_PauseAudioDevice(device, 0);
    }
    // A null sink starts two seconds long and shortens to what its streams ask: the figures are
    // taken once both streams are under a tenth of a second.
    bool settled = false;
    for (int i = 0; i < 400 && !settled; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kit->Update();
        double kitMs = 0.0, sdlMs = 0.0;
        monitor->Queued(kitMs, sdlMs);
        settled = kitMs >= 0.0 && sdlMs >= 0.0 && kitMs < 100.0 && sdlMs < 100.0;
    }
    double kitSum = 0.0, sdlSum = 0.0, kitPeak = 0.0, sdlPeak = 0.0;
    int samples = 0;
    const int perIteration = bench_support::FullOrBrief(20, 2);
    for (auto _ : state)
    {
        for (int i = 0; i < perIteration; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kit->Update();
            double kitMs = 0.0, sdlMs = 0.0;
            monitor->Queued(kitMs, sdlMs);
            if (kitMs < 0.0 || sdlMs < 0.0)
                continue;
            kitSum += kitMs;
            sdlSum += sdlMs;
            kitPeak = std::max(kitPeak, kitMs);
            sdlPeak = std::max(sdlPeak, sdlMs);
            ++samples;
        }
    }
    if (device != 0)
        SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    kit->Release();
    delete monitor;
    if (!settled || samples == 0)
    {
        state.SkipWithError("the server never showed both streams under a tenth of a second");
        return;
    }
    state.counters["kit_queued_ms"] = kitSum / samples;
    state.counters["sdl_queued_ms"] = sdlSum / samples;
    state.counters["kit_peak_ms"] = kitPeak;
    state.counters["sdl_peak_ms"] = sdlPeak;
    state.counters["ratio"] = sdlSum > 0.0 ? kitSum / sdlSum : 0.0;
}
} // namespace

BENCHMARK(BM_PulseQueuedBesideSDL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#endif
