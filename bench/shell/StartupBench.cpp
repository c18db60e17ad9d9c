// Wall time from process start to the end of the first presented frame: "Player --frames 1" on the
// built Data folder against the minimal start (context and runtime only). Each iteration starts a
// fresh process; the ratio counter is the player's time over the minimal one's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds the process took; negative when it failed.
double TimeProcess(const std::vector<std::string>& command)
{
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return Now() - start;
}

std::vector<std::string> PlayerCommand()
{
    static const std::string home = []
    {
        char pattern[] = "/tmp/velto-bench-home-XXXXXX";
        const char* folder = mkdtemp(pattern);
        return std::string(folder != nullptr ? folder : "/tmp");
    }();
    return {VELTO_PLAYER_PATH, "--home", home, "--frames", "1"};
}

void BM_PlayerStartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double seconds = TimeProcess(PlayerCommand());
        if (seconds < 0.0)
        {
            state.SkipWithError("the Player failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_MinimalContextAndRuntimeStart(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double seconds = TimeProcess({VELTO_MINIMAL_START_PATH});
        if (seconds < 0.0)
        {
            state.SkipWithError("the minimal start failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// Both, alternately, so that both see the same machine state; ratio = player / minimal.
void BM_PlayerOverMinimalStartRatio(benchmark::State& state)
{
    double player = 0.0, minimal = 0.0;
    for (auto _ : state)
    {
        const double a = TimeProcess(PlayerCommand());
        const double b = TimeProcess({VELTO_MINIMAL_START_PATH});
        if (a < 0.0 || b < 0.0)
        {
            state.SkipWithError("a process failed");
            break;
        }
        player += a;
        minimal += b;
        state.SetIterationTime(a + b);
    }
    if (minimal > 0.0)
        state.counters["ratio"] = player / minimal;
}
} // namespace

BENCHMARK(BM_PlayerStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MinimalContextAndRuntimeStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlayerOverMinimalStartRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
