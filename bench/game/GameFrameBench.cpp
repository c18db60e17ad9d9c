// One frame of the game's running play scene against the engine's empty frame, each in a child
// process that starts the host as the Player does (sandbox, bundle, unpaced frames, "--fixed-dt
// 0.0166667"), so both pay the same present and run-loop costs.
// - The game child starts the game's bundle, loads the play scene at its tenth frame, lets it run
//   for 300 frames and then times 3 000 frames, one present to the next.
// - The empty child starts a bundle whose first scene holds nothing and times as many frames.
// Reported: each side's mean frame, "ratio" (game over empty), each side's longest frame over the
// 3 000 (the pauses the collector makes show in the game's), the managed heap's bytes allocated
// per timed frame and the collections over them. With VELTO_BENCH_ALLOCATIONS set, the game child also
// prints to stderr the classes of the managed objects allocated in the timed frames, by count.
#include <benchmark/benchmark.h>

#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
#include "Host/gl/GLESContext.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "bench/support/BenchPlayerChild.h"

// The collector's running total of bytes allocated, exported by the runtime's Boehm build.
extern "C" size_t GC_get_total_bytes(void);

namespace
{
const int kPlaySceneIndex = 2;
const int kLoadAtFrame = 10;
const int kWarmFrames = 300;
const int kTimedFrames = 3000;

// What a child sends back through its pipe.
struct FrameReport
{
    int frames = 0;
    double meanSeconds = 0.0;
    double longestSeconds = 0.0;
    double bytesPerFrame = 0.0;
    int collections = 0;
};

const std::string& BenchHome()
{
    return bench_support::BenchHome("velto-game-frame-home");
}

void SetUpPlayerChild(const char* appDir)
{
    // The shell keeps the arguments for the process's life.
    static const char* argv[] = {"Player", "--fixed-dt", "0.0166667"};
    bench_support::SetUpPlayerChild(appDir, BenchHome().c_str(), 3, argv);
}

// The allocation census of the timed frames (VELTO_BENCH_ALLOCATIONS).
bool gCounting = false;
std::map<std::string, int>* gAllocations = nullptr;

void CountAllocation(MonoProfiler*, MonoObject* object)
{
    if (!gCounting)
        return;
    MonoClass* klass = mono_object_get_class(object);
    const std::string name = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
    ++(*gAllocations)[name];
}

void StartAllocationCensus()
{
    if (getenv("VELTO_BENCH_ALLOCATIONS") == nullptr)
        return;
    gAllocations = new std::map<std::string, int>();
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_enable_allocations();
    mono_profiler_set_gc_allocation_callback(handle, &CountAllocation);
}

void PrintAllocationCensus()
{
    if (gAllocations == nullptr)
        return;
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& entry : *gAllocations)
        sorted.emplace_back(entry.second, entry.first);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& entry : sorted)
        fprintf(stderr, "allocated in the timed frames: %8d %s\n", entry.first, entry.second.c_str());
}

// Queues the replacing load of a level of the build, as Application.LoadLevel does.
bool LoadLevel(int index)
{
    core::string levelPath, assetPath;
    int levelIndex = -1;
    if (!PlayerGetLevelFiles(core::string(), index, levelPath, assetPath, levelIndex))
        return false;
    PreloadLevelOperation* operation = LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevel, true);
    if (operation == nullptr)
        return false;
    operation->Release();
    return true;
}

// Times kTimedFrames frames once `loadLevel` (or the first scene, for -1) has run its warm frames,
// writes the report and ends.
void FrameChild(int fd, const char* appDir, int loadLevel)
{
    SetUpPlayerChild(appDir);
    StartAllocationCensus();
    VeltoAppController controller;
    const int firstTimed = (loadLevel >= 0 ? kLoadAtFrame : 0) + kWarmFrames;
    std::vector<double> frames;
    frames.reserve(kTimedFrames);
    int lastCount = 0;
    double lastAt = 0.0;
    size_t bytesAtStart = 0;
    int collectionsAtStart = 0;
    RunLoop::Main().AddSource(
        [&]
        {
            const int count = controller.GetPresentedFrameCount();
            if (count == lastCount)
                return;
            const double now = RunLoopNow();
            if (loadLevel >= 0 && lastCount < kLoadAtFrame && count >= kLoadAtFrame && !LoadLevel(loadLevel))
                _exit(5);
            if (lastCount >= firstTimed)
            {
                for (int i = lastCount; i < count; ++i)
                    frames.push_back((now - lastAt) / double(count - lastCount));
            }
            else if (count >= firstTimed)
            {
                bytesAtStart = GC_get_total_bytes();
                collectionsAtStart = mono_gc_collection_count(0);
                gCounting = true;
            }
            lastCount = count;
            lastAt = now;
            if (int(frames.size()) < kTimedFrames)
                return;
            FrameReport report;
            report.frames = int(frames.size());
            for (double seconds : frames)
                report.meanSeconds += seconds;
            report.meanSeconds /= double(frames.size());
            report.longestSeconds = *std::max_element(frames.begin(), frames.end());
            report.bytesPerFrame = double(GC_get_total_bytes() - bytesAtStart) / double(frames.size());
            report.collections = mono_gc_collection_count(0) - collectionsAtStart;
            gCounting = false;
            PrintAllocationCensus();
            (void)!write(fd, &report, sizeof(report));
            _exit(0);
        });
    Application::Shared().Run(controller);
    _exit(3);
}

// The child's report; frames stays 0 when it failed.
FrameReport RunChild(const char* appDir, int loadLevel)
{
    FrameReport report;
    int fds[2];
    if (BenchHome().empty() || pipe(fds) != 0)
        return report;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        if (getenv("VELTO_BENCH_VERBOSE") == nullptr &&
            (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr))
            _exit(2);
        FrameChild(fds[1], appDir, loadLevel);
        _exit(4);
    }
    close(fds[1]);
    FrameReport received;
    const bool read = pid > 0 && ::read(fds[0], &received, sizeof(received)) == ssize_t(sizeof(received));
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    close(fds[0]);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? received : report;
}

void BM_GameFrameAgainstEmptyFrame(benchmark::State& state)
{
    double game = 0.0, empty = 0.0, longest = 0.0, emptyLongest = 0.0, bytes = 0.0;
    int collections = 0, runs = 0;
    for (auto _ : state)
    {
        const FrameReport played = RunChild(VELTO_GAME_APP_DIR, kPlaySceneIndex);
        const FrameReport nothing = RunChild(VELTO_EMPTY_APP_DIR, -1);
        if (played.frames == 0 || nothing.frames == 0)
        {
            state.SkipWithError("a child did not run its frames");
            return;
        }
        game += played.meanSeconds;
        empty += nothing.meanSeconds;
        longest = std::max(longest, played.longestSeconds);
        emptyLongest = std::max(emptyLongest, nothing.longestSeconds);
        bytes += played.bytesPerFrame;
        collections += played.collections;
        ++runs;
        state.SetIterationTime(played.meanSeconds * played.frames + nothing.meanSeconds * nothing.frames);
    }
    if (runs == 0)
        return;
    state.counters["game_ms_per_frame"] = 1e3 * game / runs;
    state.counters["empty_ms_per_frame"] = 1e3 * empty / runs;
    state.counters["ratio"] = empty > 0.0 ? game / empty : 0.0;
    state.counters["game_longest_frame_ms"] = 1e3 * longest;
    // The machine's own pauses show here.
    state.counters["empty_longest_frame_ms"] = 1e3 * emptyLongest;
    state.counters["managed_bytes_per_frame"] = bytes / runs;
    state.counters["collections_per_3000_frames"] = double(collections) / runs;
}
BENCHMARK(BM_GameFrameAgainstEmptyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
