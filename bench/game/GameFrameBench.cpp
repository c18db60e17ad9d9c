// The game's riding frame against the engine's empty frame, each in a child process that sets up the
// host exactly as the Player does (its natives, the replay as its input script, the sandbox, unpaced
// frames, "--fixed-dt 0.0166667") and quits through the engine's quit path after its last frame.
// - The game child plays the replay "pit-and-pursuit" from a fresh sandbox with its seeded profile;
//   the timed window is the ride, from the run's start sound to its end sound (about 2 840 frames).
//   The brief run (VELTO_BENCH_BRIEF) plays "first-run" on the 375x667@1 screen, once.
// - The empty child starts a bundle whose first scene holds nothing and times as many frames after
//   300 warm ones.
// - After the first ride, a capture child plays the same ride and records the GL draws of 64
//   frames spread over it (programs, uniforms, geometry, texture sizes, blend and depth state,
//   targets); a replay child then draws those frames in turn with the same programs into targets
//   of the same sizes, each frame ended with a glFlush as the Player's present ends it, as many
//   frames as the ride after 60 warm ones. Ride and replay alternate in every iteration. The ride's
//   frames draw 7 to 15 things; a few frames are not a fair sample of them (seven drew 9 each where
//   the ride averages 11, and the replay of them did a fifth less rasteriser work than the ride).
// A child whose log holds an exception fails the benchmark: the scene it timed is broken.
// Reported: "ratio_to_replay" (the ride over the replay of its own draws: what the rasteriser
// needs for the same pixels; target 1.05 or less on a quiet machine), the replay's mean frame and
// the draws a captured frame holds, each side's mean frame, the CPU a frame costs the ride's main
// thread and the rasteriser's threads of the ride and of the replay (whether the ride waits on its
// engine work or on more pixels), "ratio" (game over empty, kept as
// information: on a software rasteriser it measures the rasteriser), each side's longest
// frame in the window (the collector's pauses show in the game's), the managed heap's bytes
// allocated per timed frame and the collections over the window. With VELTO_BENCH_ALLOCATIONS set
// ("FIRST:LAST", the frames of the ride the first run prints), the game child also takes a census of
// the managed objects allocated in those frames, by bytes, class and the innermost script methods
// that made them (VELTO_BENCH_ALLOCATION_DEPTH of them, 2 by default), printed on standard error.
#include <benchmark/benchmark.h>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/PlayerHostSetup.h"
#include "Host/gl/GLContext.h"
#include "Host/gl/GLDrawCapture.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/app/RunLoop.h"
#include "Runtime/player/TimeManager.h"
#include "bench/support/BenchBrief.h"
#include "bench/support/BenchPlayerChild.h"
#include "tests/game/GameSandbox.h"
#include "tests/support/ChildStart.h"

// The collector's running total of bytes allocated, exported by the runtime's Boehm build.
extern "C" size_t GC_get_total_bytes(void);

namespace
{
// A brief run rides the shortest replay on the screen's points at scale 1 (a quarter of the pixels).
const char* const kReplay = bench_support::FullOrBrief("pit-and-pursuit", "first-run");
const char kFixedDt[] = "0.0166667";
const int kEmptyWarmFrames = 300;
const int kCapturedFrames = 64;
// The ride's threads' CPU is read at every this many frames (reading it costs about 50 us).
const int kCpuEvery = 64;

// CPU seconds of this process's main thread and of the software rasteriser's threads ("llvmpipe-N").
struct ThreadCpu
{
    double main = 0.0;
    double rasteriser = 0.0;
};

ThreadCpu ReadThreadCpu()
{
    ThreadCpu cpu;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    while (const dirent* task = readdir(tasks))
    {
        if (task->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/stat";
        std::ifstream in(path);
        std::string stat;
        std::getline(in, stat);
        // "tid (name) state ..." with utime and stime the 14th and 15th fields.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = stat.substr(open + 1, close - open - 1);
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i < 14 && fields >> field; ++i)
        {
        }
        unsigned long user = 0, system = 0;
        if (!(fields >> user >> system))
            continue;
        const double seconds = double(user + system) / tick;
        if (std::atoi(task->d_name) == int(getpid()))
            cpu.main += seconds;
        else if (name.rfind("llvmpipe", 0) == 0)
            cpu.rasteriser += seconds;
    }
    closedir(tasks);
    return cpu;
}

// One presented frame as a child saw it.
struct FrameRecord
{
    int frame = 0;        // the engine's frame count when it was presented
    double seconds = 0.0; // since the previous present
    size_t bytes = 0;     // the collector's total when it was presented
    int collections = 0;
    bool cpuRead = false; // the threads' CPU below was read at this present
    ThreadCpu cpu;
};

struct FrameWindow
{
    int frames = 0;
    double meanSeconds = 0.0;
    double longestSeconds = 0.0;
    double bytesPerFrame = 0.0;
    int collections = 0;
    // CPU a frame between the first and the last present in the window whose CPU was read.
    double mainCpuPerFrame = 0.0;
    double rasteriserCpuPerFrame = 0.0;
};

// The allocation census of the timed frames (VELTO_BENCH_ALLOCATIONS): objects and bytes by class
// and by the innermost script methods that made them.
struct CensusEntry
{
    long count = 0;
    long bytes = 0;
};
bool gCounting = false;
std::map<std::string, CensusEntry>* gAllocations = nullptr;
// The frames counted, "FIRST:LAST" in the variable's value (every frame when it has none).
int gCensusFirst = 0;
int gCensusLast = 1 << 30;
// How many script methods name each allocation's site (VELTO_BENCH_ALLOCATION_DEPTH, 2 by default).
int gCensusDepth = 2;

struct CallerWalk
{
    std::string callers;
    int frames = 0;
};

mono_bool AddCaller(MonoMethod* method, int32_t, int32_t, mono_bool managed, void* data)
{
    CallerWalk& walk = *static_cast<CallerWalk*>(data);
    if (!managed || method == nullptr)
        return 0;
    MonoClass* owner = mono_method_get_class(method);
    walk.callers += std::string(walk.frames == 0 ? " from " : " < ") + mono_class_get_name(owner) + "." +
                    mono_method_get_name(method);
    return ++walk.frames >= gCensusDepth;
}

void CountAllocation(MonoProfiler*, MonoObject* object)
{
    if (!gCounting)
        return;
    const TimeManager* time = GetTimeManagerOrNull();
    const int frame = time != nullptr ? time->GetFrameCount() : 0;
    if (frame < gCensusFirst || frame >= gCensusLast)
        return;
    MonoClass* klass = mono_object_get_class(object);
    CallerWalk walk;
    mono_stack_walk_no_il(&AddCaller, &walk);
    const std::string name =
        std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) + walk.callers;
    CensusEntry& entry = (*gAllocations)[name];
    ++entry.count;
    entry.bytes += long(mono_object_get_size(object));
}

void StartAllocationCensus()
{
    const char* frames = getenv("VELTO_BENCH_ALLOCATIONS");
    if (frames == nullptr)
        return;
    if (sscanf(frames, "%d:%d", &gCensusFirst, &gCensusLast) != 2)
    {
        gCensusFirst = 0;
        gCensusLast = 1 << 30;
    }
    if (const char* depth = getenv("VELTO_BENCH_ALLOCATION_DEPTH"))
        gCensusDepth = std::max(1, std::atoi(depth));
    gAllocations = new std::map<std::string, CensusEntry>();
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_enable_allocations();
    mono_profiler_set_gc_allocation_callback(handle, &CountAllocation);
}

void PrintAllocationCensus()
{
    if (gAllocations == nullptr)
        return;
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& entry : *gAllocations)
        sorted.emplace_back(entry.second.bytes, entry.first);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& entry : sorted)
        printf("allocated while playing: %9ld B %7ld %s\n", entry.first, (*gAllocations)[entry.second].count,
               entry.second.c_str());
}

// The census lines of a child's log, on the benchmark's standard error.
void PrintCensusOfLog(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("allocated while playing: ", 0) == 0)
            fprintf(stderr, "%s\n", line.c_str());
}

// The frame a line "Sound NAME clip CLIP frame N" of the log names, or -1.
int SoundFrame(const std::string& log, const std::string& sound)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("Sound " + sound + " ", 0) != 0)
            continue;
        const size_t at = line.rfind(" frame ");
        if (at != std::string::npos)
            return std::atoi(line.c_str() + at + 7);
    }
    return -1;
}

// The first line of the log that reports an exception; empty when none does.
std::string ExceptionLine(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Exception") != std::string::npos && line.rfind("allocated while playing: ", 0) != 0)
            return line;
    return std::string();
}

// The frames a replay plays: its "# Frames: N" line, else 600; 0 when it cannot be read.
int FramesOfReplay(const std::string& script)
{
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# Frames: ", 0) == 0)
            return std::atoi(line.c_str() + 10);
    return in.eof() ? 600 : 0;
}

// What a child has recorded, written to its pipe as the Player quits.
std::vector<FrameRecord> gRecords;
int gReportFd = -1;
// A capture child's recorder, the frames it records and where the capture goes.
GLDrawRecorder* gRecorder = nullptr;
std::vector<int> gCaptureFrames;
std::string gCapturePath;

bool WriteRecords()
{
    gCounting = false;
    PrintAllocationCensus();
    if (gRecorder != nullptr)
    {
        std::ofstream out(gCapturePath);
        WriteGLDrawCapture(out, gRecorder->Capture());
    }
    fflush(stdout);
    const char* data = reinterpret_cast<const char*>(gRecords.data());
    size_t left = gRecords.size() * sizeof(FrameRecord);
    while (left > 0)
    {
        const ssize_t wrote = write(gReportFd, data, left);
        if (wrote <= 0)
            return false;
        data += wrote;
        left -= size_t(wrote);
    }
    close(gReportFd);
    return true;
}

// Runs the Player's start-up in this (child) process with the arguments and records every
// presented frame; the records go to fd as the Player quits after its last frame.
void FrameChild(int fd, const char* appDir, const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    const int argc = int(argv.size());
    int status = 0;
    if (!SetUpPlayerHost(argc, argv.data(), appDir, status))
        _exit(2);
    ShellEarlyInit();
    if (ShellParseCommandLine(argc, argv.data()) != 1)
        _exit(2);
    RegisterAotModules();
    StartAllocationCensus();
    gCounting = true;
    gReportFd = fd;
    gRecords.reserve(4096);
    AddHostExitObserver(&WriteRecords);
    if (!gCapturePath.empty())
        gRecorder = new GLDrawRecorder();
    VeltoAppController controller;
    int lastCount = 0;
    double lastAt = RunLoopNow();
    RunLoop::Main().AddSource(
        [&]
        {
            const int count = controller.GetPresentedFrameCount();
            if (count == lastCount)
                return;
            const double now = RunLoopNow();
            const TimeManager* time = GetTimeManagerOrNull();
            FrameRecord record;
            record.frame = time != nullptr ? time->GetFrameCount() : count;
            record.seconds = (now - lastAt) / double(count - lastCount);
            record.bytes = GC_get_total_bytes();
            record.collections = mono_gc_collection_count(0);
            record.cpuRead = record.frame % kCpuEvery == 0;
            if (record.cpuRead)
                record.cpu = ReadThreadCpu();
            gRecords.push_back(record);
            lastCount = count;
            lastAt = now;
            if (gRecorder != nullptr)
            {
                gRecorder->EndFrame();
                gRecorder->SetRecording(std::find(gCaptureFrames.begin(), gCaptureFrames.end(),
                                                  record.frame + 1) != gCaptureFrames.end());
            }
        });
    Application::Shared().Run(controller);
    _exit(3);
}

struct ChildResult
{
    bool ran = false;
    std::vector<FrameRecord> records;
    std::string log; // its standard output and error
};

// The parent's side of a forked child writing frame records to fds[1] and its output to logPath:
// the records until the pipe closes, the log, and whether it exited 0.
ChildResult CollectChild(pid_t pid, const int fds[2], const std::string& logPath)
{
    ChildResult result;
    close(fds[1]);
    // A read may end inside a record: a pipe hands out what has arrived.
    std::vector<char> bytes;
    char chunk[4096];
    ssize_t got = 0;
    while (pid > 0 && (got = ::read(fds[0], chunk, sizeof(chunk))) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    result.records.resize(bytes.size() / sizeof(FrameRecord));
    if (!result.records.empty())
        memcpy(static_cast<void*>(result.records.data()), bytes.data(),
               result.records.size() * sizeof(FrameRecord));
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    close(fds[0]);
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    result.log = text.str();
    remove(logPath.c_str());
    result.ran = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// A child that could not be forked: its reason as its log.
ChildResult NotForked(const int fds[2], const std::string& why)
{
    close(fds[0]);
    close(fds[1]);
    ChildResult result;
    result.log = why;
    return result;
}

// A fresh home for each child: the replay is frame-exact only from a fresh sandbox.
ChildResult RunChild(const char* appDir, const std::string& home, const std::vector<std::string>& args)
{
    const std::string logPath = home + ".log";
    int fds[2];
    if (pipe(fds) != 0)
        return ChildResult();
    std::string why;
    const pid_t pid = test_support::ForkAlone(&why);
    if (pid < 0)
        return NotForked(fds, why);
    if (pid == 0)
    {
        close(fds[0]);
        if (freopen(logPath.c_str(), "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0)
            _exit(2);
        FrameChild(fds[1], appDir, args);
        _exit(4);
    }
    return CollectChild(pid, fds, logPath);
}

// Draws the capture at `path` in a child of its own, 60 warm frames and then `frames` timed ones,
// each ended with a glFlush as the Player's present ends it; its records are the timed frames. The log holds
// the reason it failed.
ChildResult RunReplayChild(const std::string& path, int frames)
{
    int fds[2];
    if (pipe(fds) != 0)
        return ChildResult();
    const std::string logPath = path + ".replay.log";
    std::string why;
    const pid_t pid = test_support::ForkAlone(&why);
    if (pid < 0)
        return NotForked(fds, why);
    if (pid == 0)
    {
        close(fds[0]);
        FILE* log = fopen(logPath.c_str(), "w");
        GLContextSettings settings;
        settings.width = 16;
        settings.height = 16;
        std::unique_ptr<GLContext> context(GLContext::Create(settings));
        GLDrawCapture capture;
        std::string error;
        std::ifstream in(path);
        GLDrawReplay replay;
        if (context == nullptr || context->GetAPILevel() != 3)
            error = "no OpenGL ES 3 context: " + GetLastGLContextError();
        else if (ReadGLDrawCapture(in, capture, error))
            replay.Prepare(capture, error);
        if (!error.empty())
        {
            fprintf(log, "%s\n", error.c_str());
            _exit(2);
        }
        int draws = 0;
        for (const std::vector<GLCapturedDraw>& frame : capture.frames)
            draws += int(frame.size());
        int skipped = 0;
        std::string reasons;
        for (const auto& why : capture.skipped)
        {
            skipped += why.second;
            reasons += " " + why.first + "=" + std::to_string(why.second);
        }
        fprintf(log, "replay frames=%d draws=%d skipped=%d%s\n", int(capture.frames.size()), draws, skipped,
                reasons.c_str());
        fclose(log);
        GLDispatch& gl = GetGLDispatch();
        for (int i = 0; i < 60; ++i)
        {
            replay.DrawFrame(i);
            gl.Flush();
        }
        std::vector<FrameRecord> records;
        records.reserve(size_t(frames));
        const ThreadCpu cpuBefore = ReadThreadCpu();
        double lastAt = RunLoopNow();
        for (int i = 0; i < frames; ++i)
        {
            replay.DrawFrame(i);
            gl.Flush();
            const double now = RunLoopNow();
            FrameRecord record;
            record.frame = i;
            record.seconds = now - lastAt;
            records.push_back(record);
            lastAt = now;
        }
        // The CPU of all timed frames, on the last record.
        if (!records.empty())
        {
            const ThreadCpu cpuAfter = ReadThreadCpu();
            records.back().cpuRead = true;
            records.back().cpu.main = cpuAfter.main - cpuBefore.main;
            records.back().cpu.rasteriser = cpuAfter.rasteriser - cpuBefore.rasteriser;
        }
        const GLenum status = gl.GetError();
        const char* data = reinterpret_cast<const char*>(records.data());
        size_t left = records.size() * sizeof(FrameRecord);
        while (left > 0)
        {
            const ssize_t wrote = write(fds[1], data, left);
            if (wrote <= 0)
                _exit(2);
            data += wrote;
            left -= size_t(wrote);
        }
        _exit(status == GL_NO_ERROR ? 0 : 5);
    }
    return CollectChild(pid, fds, logPath);
}

// The records of frames first to last - 1.
FrameWindow Window(const std::vector<FrameRecord>& records, int first, int last)
{
    FrameWindow window;
    const FrameRecord* before = nullptr;
    const FrameRecord* end = nullptr;
    const FrameRecord* firstCpu = nullptr;
    const FrameRecord* lastCpu = nullptr;
    for (const FrameRecord& record : records)
    {
        if (record.frame < first)
        {
            before = &record;
            continue;
        }
        if (record.frame >= last)
            break;
        ++window.frames;
        window.meanSeconds += record.seconds;
        window.longestSeconds = std::max(window.longestSeconds, record.seconds);
        end = &record;
        if (record.cpuRead)
        {
            firstCpu = firstCpu != nullptr ? firstCpu : &record;
            lastCpu = &record;
        }
    }
    if (window.frames == 0 || before == nullptr)
        return FrameWindow();
    window.meanSeconds /= double(window.frames);
    window.bytesPerFrame = double(end->bytes - before->bytes) / double(window.frames);
    window.collections = end->collections - before->collections;
    if (firstCpu != nullptr && lastCpu->frame > firstCpu->frame)
    {
        const double frames = double(lastCpu->frame - firstCpu->frame);
        window.mainCpuPerFrame = (lastCpu->cpu.main - firstCpu->cpu.main) / frames;
        window.rasteriserCpuPerFrame = (lastCpu->cpu.rasteriser - firstCpu->cpu.rasteriser) / frames;
    }
    return window;
}

// Stops the benchmark with the child's exception, or with `what` and the end of its log.
void Fail(benchmark::State& state, const ChildResult& child, const char* what)
{
    static std::string s_Reason;
    const std::string exception = ExceptionLine(child.log);
    s_Reason = !exception.empty()
                   ? "a child logged: " + exception
                   : std::string(what) + ": ..." +
                         child.log.substr(child.log.size() - std::min<size_t>(child.log.size(), 400));
    state.SkipWithError(s_Reason.c_str());
}

std::vector<std::string> PlayerArgs(const std::string& home, int frames)
{
    std::vector<std::string> args = {
        "Player", "--home", home, "--fixed-dt", kFixedDt, "--frames", std::to_string(frames)};
    if (bench_support::Brief())
        args.insert(args.end(), {"--screen", "375x667@1"});
    return args;
}

void BM_GameFrameAgainstEmptyFrame(benchmark::State& state)
{
    const std::string& root = bench_support::BenchHome("velto-game-frame-home");
    const std::string replay = std::string(VELTO_GAME_PROTO_DIR "/replays/") + kReplay + ".txt";
    const int replayFrames = FramesOfReplay(replay);
    std::string fields;
    {
        std::ifstream in(replay);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("# Profile: ", 0) == 0)
                fields += line.substr(11) + "\n";
    }
    if (root.empty() || replayFrames <= 0)
    {
        state.SkipWithError("no sandbox or no replay");
        return;
    }
    double game = 0.0, empty = 0.0, replayed = 0.0, longest = 0.0, emptyLongest = 0.0, bytes = 0.0;
    double gameMainCpu = 0.0, gameRasteriserCpu = 0.0, replayRasteriserCpu = 0.0;
    int collections = 0, runs = 0, window = 0, capturedDraws = 0, skippedDraws = 0;
    const std::string capturePath = root + "/ride.glcapture";
    bool captured = false;
    for (auto _ : state)
    {
        const std::string home = root + "/game-" + std::to_string(runs);
        std::string error;
        if (!game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", fields, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<std::string> args = PlayerArgs(home, replayFrames);
        args.insert(args.end(), {"--input", replay, "--device-id", "replay-device"});
        const ChildResult played = RunChild(VELTO_GAME_APP_DIR, home, args);
        const int start = SoundFrame(played.log, "run_start");
        const int end = SoundFrame(played.log, "run_over");
        if (!played.ran || !ExceptionLine(played.log).empty() || start < 0 || end <= start)
        {
            Fail(state, played, "the game child did not play its ride");
            return;
        }
        const FrameWindow ride = Window(played.records, start, end);
        if (runs == 0 && getenv("VELTO_BENCH_ALLOCATIONS") != nullptr)
        {
            fprintf(stderr, "the ride: frames %d to %d\n", start, end);
            PrintCensusOfLog(played.log);
        }
        if (!captured)
        {
            // The same ride again, its draws recorded in frames spread over it.
            // A home of its own each time: programs from a stored binary would come without sources.
            static int s_Captures = 0;
            const std::string captureHome = root + "/capture-" + std::to_string(s_Captures++);
            if (!game_test::SeedProfile(captureHome, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                        fields, error))
            {
                state.SkipWithError(error.c_str());
                return;
            }
            std::vector<std::string> captureArgs = PlayerArgs(captureHome, replayFrames);
            captureArgs.insert(captureArgs.end(), {"--input", replay, "--device-id", "replay-device"});
            gCapturePath = capturePath;
            for (int k = 1; k <= kCapturedFrames; ++k)
                gCaptureFrames.push_back(start + (end - start) * k / (kCapturedFrames + 1));
            const ChildResult recorded = RunChild(VELTO_GAME_APP_DIR, captureHome, captureArgs);
            gCapturePath.clear();
            if (!recorded.ran || !ExceptionLine(recorded.log).empty())
            {
                Fail(state, recorded, "the capture child did not play its ride");
                return;
            }
            captured = true;
        }
        const ChildResult drawn = RunReplayChild(capturePath, end - start);
        if (!drawn.ran || drawn.records.empty())
        {
            Fail(state, drawn, "the replay child did not draw its frames");
            return;
        }
        double replayMean = 0.0;
        for (const FrameRecord& record : drawn.records)
            replayMean += record.seconds;
        replayMean /= double(drawn.records.size());
        const FrameRecord& drawnLast = drawn.records.back();
        replayRasteriserCpu +=
            drawnLast.cpuRead ? drawnLast.cpu.rasteriser / double(drawn.records.size()) : 0.0;
        int capturedFrames = 1;
        sscanf(drawn.log.c_str(), "replay frames=%d draws=%d skipped=%d", &capturedFrames, &capturedDraws,
               &skippedDraws);
        capturedDraws /= std::max(capturedFrames, 1);
        if (runs == 0)
            fprintf(stderr, "%s", drawn.log.c_str());
        const std::string emptyHome = root + "/empty-" + std::to_string(runs);
        const ChildResult nothing = RunChild(VELTO_EMPTY_APP_DIR, emptyHome,
                                             PlayerArgs(emptyHome, kEmptyWarmFrames + (end - start) + 2));
        const FrameWindow idle = Window(nothing.records, kEmptyWarmFrames, kEmptyWarmFrames + (end - start));
        if (!nothing.ran || !ExceptionLine(nothing.log).empty() || ride.frames == 0 || idle.frames == 0)
        {
            Fail(state, nothing, "a child did not run its frames");
            return;
        }
        game += ride.meanSeconds;
        empty += idle.meanSeconds;
        replayed += replayMean;
        longest = std::max(longest, ride.longestSeconds);
        emptyLongest = std::max(emptyLongest, idle.longestSeconds);
        bytes += ride.bytesPerFrame;
        gameMainCpu += ride.mainCpuPerFrame;
        gameRasteriserCpu += ride.rasteriserCpuPerFrame;
        collections += ride.collections;
        window = ride.frames;
        ++runs;
        state.SetIterationTime(ride.meanSeconds * ride.frames + idle.meanSeconds * idle.frames +
                               replayMean * double(drawn.records.size()));
    }
    if (runs == 0)
        return;
    state.counters["game_ms_per_frame"] = 1e3 * game / runs;
    state.counters["empty_ms_per_frame"] = 1e3 * empty / runs;
    state.counters["replay_ms_per_frame"] = 1e3 * replayed / runs;
    // Target: 1.05 or less on a quiet machine.
    state.counters["ratio_to_replay"] = replayed > 0.0 ? game / replayed : 0.0;
    // Information: against the empty frame.
    state.counters["ratio"] = empty > 0.0 ? game / empty : 0.0;
    // CPU a frame: the ride's main thread (the engine and the GL library's own work on it), and the
    // rasteriser's threads in the ride and in the replay.
    state.counters["game_main_cpu_ms_per_frame"] = 1e3 * gameMainCpu / runs;
    state.counters["game_rasteriser_cpu_ms_per_frame"] = 1e3 * gameRasteriserCpu / runs;
    state.counters["replay_rasteriser_cpu_ms_per_frame"] = 1e3 * replayRasteriserCpu / runs;
    state.counters["draws_per_captured_frame"] = capturedDraws;
    state.counters["draws_not_captured"] = skippedDraws;
    state.counters["game_longest_frame_ms"] = 1e3 * longest;
    // The machine's own pauses show here.
    state.counters["empty_longest_frame_ms"] = 1e3 * emptyLongest;
    state.counters["managed_bytes_per_frame"] = bytes / runs;
    state.counters["collections_per_ride"] = double(collections) / runs;
    state.counters["ride_frames"] = window;
}
BENCHMARK(BM_GameFrameAgainstEmptyFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrBrief(2, 1));
} // namespace
