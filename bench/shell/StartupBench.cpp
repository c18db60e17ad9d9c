// Wall time from the start of a child process to its first presented frame. The player's child sets
// the host up as the Player does (sandbox, bundle, unpaced frames), runs the application with the
// controller and reports on the run-loop turn after the first present; the minimal child makes the same
// headless EGL context (OpenGL ES 3 at the device's screen size, with its back buffer), starts the scripting
// runtime's root domain and presents one cleared frame. The ratio counter is player over minimal.
//
// Quit time: from the child's report to the end of the process. The player's child runs three frames
// ("--frames 3": the start-up's own pass counts as the first), reports on the run-loop turn after
// the first presented one and quits through the engine's quit path right after the next, so its
// time is one frame and the quit (the quit runs inside the last frame's tick, where no run-loop
// source sees it first); the minimal child presents its frame and ends through the C library's exit
// with the runtime still up. The player's child also writes the time it reaches the host's exit
// (its frame and the engine's clean-up done), which splits its quit in two.
//
// Exec to first present: the real executables, exec'd in a fresh child (dynamic linking, the
// runtime's start, the bundle's load, the first scene), each writing one byte at its first present
// to the pipe named by VELTO_FIRST_PRESENT_FD: the engine demo's Player and the game's Player
// against the minimal program (minimal_start, the same context and runtime and one cleared frame).
// The game is then ended with SIGTERM, and the time from the signal to its end is reported too.
// Beside the wall times, the main threads' CPU time to the first present and its ratio: a loaded
// machine stretches the wall times far more than the work.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/gl/GLContext.h"
#include "Host/gl/GLESContext.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "bench/support/BenchBrief.h"
#include "bench/support/BenchPlayerChild.h"
#include "tests/support/ChildStart.h"

namespace
{
// One home for every child, made by the parent before its first fork, so that the caches a start
// writes (the program binaries among them) are there for the next start, as for a player started
// again. The parent removes it at exit.
const std::string& BenchHome()
{
    return bench_support::BenchHome("velto-bench-home");
}

void WriteReport(int fd)
{
    const char done = 1;
    (void)!write(fd, &done, 1);
}

// The child writes one byte at its first presented frame; quiet otherwise.
void Report(int fd)
{
    WriteReport(fd);
    _exit(0);
}

// The host as the Player's entry sets it up, with the given arguments.
void SetUpPlayerChild(int argc, const char* const* argv)
{
    bench_support::SetUpPlayerChild(VELTO_APP_DIR, BenchHome().c_str(), argc, argv);
}

void PlayerChild(int fd)
{
    const char* argv[] = {"Player"};
    SetUpPlayerChild(1, argv);
    VeltoAppController controller;
    RunLoop::Main().AddSource(
        [&controller, fd]
        {
            if (controller.GetPresentedFrameCount() >= 1)
                Report(fd);
        });
    Application::Shared().Run(controller);
    _exit(3);
}

// The quit child's pipe, for its exit observer.
int s_QuitFd = -1;

// Writes the clock's time as the host's exit begins: the last frame and the clean-up are over.
bool WriteHostExitTime()
{
    const double now = RunLoopNow();
    (void)!write(s_QuitFd, &now, sizeof now);
    return true;
}

// Reports after its first presented frame and then quits after the next, as "--frames 3" makes
// the Player quit. With "--frames 2" the start-up's pass and the first tick were the two frames:
// the child quit inside the tick that presented first, before any run-loop turn could report.
void PlayerQuitChild(int fd)
{
    const char* argv[] = {"Player", "--frames", "3"};
    SetUpPlayerChild(3, argv);
    s_QuitFd = fd;
    AddHostExitObserver(&WriteHostExitTime);
    VeltoAppController controller;
    bool reported = false;
    RunLoop::Main().AddSource(
        [&controller, &reported, fd]
        {
            if (!reported && controller.GetPresentedFrameCount() >= 1)
            {
                reported = true;
                WriteReport(fd);
            }
        });
    const int status = Application::Shared().Run(controller);
    exit(status);
}

// Makes the context and the runtime and presents one frame.
void MinimalFrame()
{
    GLContextSettings settings;
    GLContext* context = GLContext::Create(settings);
    if (context == nullptr)
        _exit(2);
    mono_set_dirs("/usr/lib", "/etc");
    char option[] = "-O=-float32";
    char* options[] = {option};
    mono_jit_parse_options(1, options);
    if (mono_jit_init_version("Velto Root Domain", "v4.0.30319") == nullptr)
        _exit(2);
    GLDispatch& gl = context->GetDispatch();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    context->Present();
    gl.Finish();
}

void MinimalChild(int fd)
{
    MinimalFrame();
    Report(fd);
}

// The process ends through the C library's exit, runtime and context still up.
void MinimalQuitChild(int fd)
{
    MinimalFrame();
    WriteReport(fd);
    exit(0);
}

// What a child's time spans: from the fork to its report, or from its report to its end.
enum class ChildSpan
{
    kStartToReport,
    kReportToEnd
};

// The last child's time from its report to its host exit, and from there to its end; negative when
// it wrote none.
double s_ReportToHostExit = -1.0;
double s_HostExitToEnd = -1.0;

// Seconds of the span; negative when the child failed.
double TimeChild(void (*child)(int), ChildSpan span)
{
    int fds[2];
    if (BenchHome().empty() || pipe(fds) != 0)
        return -1.0;
    const double forked = RunLoopNow();
    const pid_t pid = test_support::ForkAlone();
    if (pid == 0)
    {
        close(fds[0]);
        if (getenv("VELTO_BENCH_VERBOSE") == nullptr &&
            (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr))
            _exit(2);
        child(fds[1]);
        _exit(4);
    }
    close(fds[1]);
    char done = 0;
    const bool reported = pid > 0 && read(fds[0], &done, 1) == 1;
    const double reportedAt = RunLoopNow();
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    const double ended = RunLoopNow();
    // Without waiting: a process the child left behind may still hold the pipe open.
    double hostExit = 0.0;
    const bool stamped = pid > 0 && fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0 &&
                         read(fds[0], &hostExit, sizeof hostExit) == sizeof hostExit;
    s_ReportToHostExit = stamped ? hostExit - reportedAt : -1.0;
    s_HostExitToEnd = stamped ? ended - hostExit : -1.0;
    close(fds[0]);
    const double seconds = span == ChildSpan::kStartToReport ? reportedAt - forked : ended - reportedAt;
    return reported && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// One unmeasured player start, so that every measured start finds the caches that a start leaves.
void WarmUp()
{
    static bool warm = false;
    if (!warm)
        warm = TimeChild(&PlayerChild, ChildSpan::kStartToReport) >= 0.0;
}

void TimeOne(benchmark::State& state, ChildSpan span, void (*child)(int), const char* failure)
{
    WarmUp();
    for (auto _ : state)
    {
        const double seconds = TimeChild(child, span);
        if (seconds < 0.0)
        {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// Both, alternately, so that both see the same machine state; the ratio counter is the player's
// time over the minimal process's.
void TimeRatio(benchmark::State& state, ChildSpan span, void (*player)(int), void (*minimal)(int),
               const char* failure)
{
    WarmUp();
    double playerSeconds = 0.0, minimalSeconds = 0.0;
    for (auto _ : state)
    {
        const double a = TimeChild(player, span);
        const double b = TimeChild(minimal, span);
        if (a < 0.0 || b < 0.0)
        {
            state.SkipWithError(failure);
            break;
        }
        playerSeconds += a;
        minimalSeconds += b;
        state.SetIterationTime(a + b);
    }
    if (minimalSeconds > 0.0)
        state.counters["ratio"] = playerSeconds / minimalSeconds;
}

// An exec'd child's times: from the fork to its first present, and from the SIGTERM sent then to
// its end; negative when it failed.
struct ExecTimes
{
    double toPresent = -1.0;
    double toEnd = -1.0;
    // The main thread's CPU time up to the first present: what a loaded machine stretches least.
    double mainCpuToPresent = 0.0;
};

// Seconds of CPU the process's main thread has run; 0 when unknown.
double MainThreadCpuSeconds(pid_t pid)
{
    FILE* file = fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (file == nullptr)
        return 0.0;
    unsigned long long nanoseconds = 0;
    const bool read = fscanf(file, "%llu", &nanoseconds) == 1;
    fclose(file);
    return read ? double(nanoseconds) * 1e-9 : 0.0;
}

ExecTimes TimeExec(const std::vector<std::string>& args, double settleSeconds = 0.0)
{
    ExecTimes times;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return times;
    // The child's own copy of the write end, at a number of its own.
    const int present = 3;
    test_support::ChildCommand command(args);
    command.Set("VELTO_FIRST_PRESENT_FD", std::to_string(present)).Dup(fds[1], present);
    if (getenv("VELTO_BENCH_VERBOSE") == nullptr)
        command.Open(1, "/dev/null", O_WRONLY).Dup(1, 2);
    const double forked = RunLoopNow();
    const pid_t pid = command.Start();
    close(fds[1]);
    char done = 0;
    const bool reported = pid > 0 && read(fds[0], &done, 1) == 1;
    const double presented = RunLoopNow();
    const double mainCpu = pid > 0 ? MainThreadCpuSeconds(pid) : 0.0;
    close(fds[0]);
    if (pid <= 0)
        return times;
    // The game goes on with its frames until the signal.
    if (settleSeconds > 0.0)
        usleep(useconds_t(settleSeconds * 1e6));
    const double signalled = RunLoopNow();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ended = RunLoopNow();
    const bool ok = WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    if (reported && ok)
    {
        times.toPresent = presented - forked;
        times.toEnd = ended - signalled;
        times.mainCpuToPresent = mainCpu;
    }
    return times;
}

std::vector<std::string> MinimalArgs()
{
    return {VELTO_MINIMAL_START_PATH};
}

std::vector<std::string> PlayerArgs(const char* player)
{
    return {player, "--home", BenchHome()};
}

// Both exec'd alternately; "ratio" is the player's time to its first present over the minimal
// program's.
void TimeExecRatio(benchmark::State& state, const char* player)
{
    if (BenchHome().empty())
    {
        state.SkipWithError("no sandbox home");
        return;
    }
    // One unmeasured start of each, so that every measured one finds the caches a start leaves.
    TimeExec(PlayerArgs(player));
    TimeExec(MinimalArgs());
    double playerSeconds = 0.0, minimalSeconds = 0.0, playerCpu = 0.0, minimalCpu = 0.0;
    for (auto _ : state)
    {
        const ExecTimes a = TimeExec(PlayerArgs(player));
        const ExecTimes b = TimeExec(MinimalArgs());
        if (a.toPresent < 0.0 || b.toPresent < 0.0)
        {
            state.SkipWithError("an exec'd start did not present");
            return;
        }
        playerSeconds += a.toPresent;
        minimalSeconds += b.toPresent;
        playerCpu += a.mainCpuToPresent;
        minimalCpu += b.mainCpuToPresent;
        state.SetIterationTime(a.toPresent + b.toPresent);
    }
    const double n = double(state.iterations());
    state.counters["player_ms"] = 1e3 * playerSeconds / n;
    state.counters["minimal_ms"] = 1e3 * minimalSeconds / n;
    state.counters["ratio"] = minimalSeconds > 0.0 ? playerSeconds / minimalSeconds : 0.0;
    // The main threads' CPU to the first present, beside the wall times.
    state.counters["player_main_cpu_ms"] = 1e3 * playerCpu / n;
    state.counters["minimal_main_cpu_ms"] = 1e3 * minimalCpu / n;
    state.counters["cpu_ratio"] = minimalCpu > 0.0 ? playerCpu / minimalCpu : 0.0;
}

// The Player the variable names (another build's, to alternate runs of two builds on the same
// minimal program), else the built one.
const char* PlayerOrOther(const char* variable, const char* built)
{
    const char* other = getenv(variable);
    return other != nullptr && other[0] != '\0' ? other : built;
}

// Target: ratio 1.5 or less. VELTO_BENCH_DEMO_PLAYER names another build's engine-demo Player.
void BM_ExecToFirstPresentEngineDemoOverMinimal(benchmark::State& state)
{
    TimeExecRatio(state, PlayerOrOther("VELTO_BENCH_DEMO_PLAYER", VELTO_APP_DIR "/Player"));
}

// Target: ratio 4 or less. VELTO_BENCH_GAME_PLAYER names another build's game Player (a copy of its
// app folder).
void BM_ExecToFirstPresentGameOverMinimal(benchmark::State& state)
{
    TimeExecRatio(state, PlayerOrOther("VELTO_BENCH_GAME_PLAYER", VELTO_GAME_APP_DIR "/Player"));
}

// From SIGTERM, sent to the game a second after its first present (its intro running), to the end
// of its process. Target: 500 ms or less.
void BM_GameSigtermToExit(benchmark::State& state)
{
    if (BenchHome().empty())
    {
        state.SkipWithError("no sandbox home");
        return;
    }
    for (auto _ : state)
    {
        const ExecTimes times = TimeExec(PlayerArgs(VELTO_GAME_APP_DIR "/Player"), 1.0);
        if (times.toEnd < 0.0)
        {
            state.SkipWithError("the game did not present or did not end");
            return;
        }
        state.SetIterationTime(times.toEnd);
    }
}

// The game's quit in the intro's first second, while its loading is still queued in the driver
// (SIGTERM 0.2 s after its first present), against the same quit four seconds in: each from the
// signal to the end of its process. Target: ratio 1.5 or less (the clean-up waits on no queued work).
void BM_GameQuitInTheIntroOverLater(benchmark::State& state)
{
    if (BenchHome().empty())
    {
        state.SkipWithError("no sandbox home");
        return;
    }
    double intro = 0.0, later = 0.0;
    for (auto _ : state)
    {
        const ExecTimes early = TimeExec(PlayerArgs(VELTO_GAME_APP_DIR "/Player"), 0.2);
        const ExecTimes settled = TimeExec(PlayerArgs(VELTO_GAME_APP_DIR "/Player"), 4.0);
        if (early.toEnd < 0.0 || settled.toEnd < 0.0)
        {
            state.SkipWithError("the game did not present or did not end");
            return;
        }
        intro += early.toEnd;
        later += settled.toEnd;
        state.SetIterationTime(early.toEnd);
    }
    const double n = double(state.iterations());
    state.counters["intro_ms"] = 1e3 * intro / n;
    state.counters["later_ms"] = 1e3 * later / n;
    state.counters["ratio"] = later > 0.0 ? intro / later : 0.0;
}

void BM_PlayerStartToFirstFrame(benchmark::State& state)
{
    TimeOne(state, ChildSpan::kStartToReport, &PlayerChild, "the player's start failed");
}

void BM_MinimalContextAndRuntimeStart(benchmark::State& state)
{
    TimeOne(state, ChildSpan::kStartToReport, &MinimalChild, "the minimal start failed");
}

void BM_PlayerOverMinimalStartRatio(benchmark::State& state)
{
    TimeRatio(state, ChildSpan::kStartToReport, &PlayerChild, &MinimalChild, "a start failed");
}

// Target: 100 ms or less, on a loaded machine too. Beside it, the medians of its two halves: the last
// frame and the engine's clean-up, and the host's exit (exit handlers, the kernel's reclaim).
void BM_PlayerLastFrameAndQuit(benchmark::State& state)
{
    WarmUp();
    std::vector<double> toHostExit, hostExitToEnd;
    for (auto _ : state)
    {
        const double seconds = TimeChild(&PlayerQuitChild, ChildSpan::kReportToEnd);
        if (seconds < 0.0)
        {
            state.SkipWithError("the player's quit failed");
            return;
        }
        if (s_ReportToHostExit >= 0.0)
        {
            toHostExit.push_back(s_ReportToHostExit);
            hostExitToEnd.push_back(s_HostExitToEnd);
        }
        state.SetIterationTime(seconds);
    }
    const auto median = [](std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["frame_and_cleanup_ms"] = 1e3 * median(toHostExit);
    state.counters["host_exit_ms"] = 1e3 * median(hostExitToEnd);
}

void BM_PlayerOverMinimalQuitRatio(benchmark::State& state)
{
    TimeRatio(state, ChildSpan::kReportToEnd, &PlayerQuitChild, &MinimalQuitChild, "a quit failed");
}
} // namespace

BENCHMARK(BM_PlayerStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(10, 1));
BENCHMARK(BM_MinimalContextAndRuntimeStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(10, 1));
BENCHMARK(BM_PlayerOverMinimalStartRatio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(10, 1));
BENCHMARK(BM_PlayerLastFrameAndQuit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(10, 1));
BENCHMARK(BM_PlayerOverMinimalQuitRatio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(10, 1));
BENCHMARK(BM_ExecToFirstPresentEngineDemoOverMinimal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(5, 1));
BENCHMARK(BM_ExecToFirstPresentGameOverMinimal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(5, 1));
BENCHMARK(BM_GameSigtermToExit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(5, 1));
BENCHMARK(BM_GameQuitInTheIntroOverLater)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(5, 1));
