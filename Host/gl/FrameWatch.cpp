#include "Host/gl/FrameWatch.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
// Less work than this share of the time is no work: the process's idle threads wake now and then,
// while a frame being drawn keeps at least one thread busy.
const double kIdleShare = 0.02;

// Never destroyed: the watch's thread is detached and may still wait on it while the process exits.
struct WatchState
{
    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
};
WatchState* s_State = nullptr;
// The frame under way, counted from 1; even while between frames (the count is doubled).
std::atomic<uint64_t> s_FrameMark{0};
// The watch's ticks, and those of them that read the threads' files.
std::atomic<uint64_t> s_Ticks{0};
std::atomic<uint64_t> s_ThreadReads{0};
// The time between the watch's looks (0 while nothing watches), when the frame under way began, and
// how many whole looks the ended frames lasted: a tick reads only when the frame it finds was under
// way at the look before, at least one look's time earlier, so a frame lasting n looks reads at most n.
std::atomic<int64_t> s_TickNs{0};
std::atomic<int64_t> s_FrameBeganNs{0};
std::atomic<uint64_t> s_FrameLooks{0};

int64_t MonotonicNs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
}

double Seconds(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU time of every thread of the process but the watch's own.
double WorkSeconds()
{
    return Seconds(CLOCK_PROCESS_CPUTIME_ID) - Seconds(CLOCK_THREAD_CPUTIME_ID);
}

// What the process's other threads are doing: their time spent waiting for a CPU while runnable (as
// the kernel counts it, when the wait ends), and whether one of them is runnable or waiting on the
// disk now. A process starved of CPU (reniced beside busy loops, a crowded machine) waits while
// runnable, one on a busy disk waits on it; one that stalls sleeps.
struct Readiness
{
    double waitedSeconds = 0.0;
    bool busy = false;
};

Readiness ReadReadiness(long self)
{
    s_ThreadReads.fetch_add(1, std::memory_order_relaxed);
    Readiness readiness;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return readiness;
    char path[96];
    char text[512];
    while (const dirent* entry = readdir(tasks))
    {
        char* end = nullptr;
        const long id = strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || id == self)
            continue;
        snprintf(path, sizeof(path), "/proc/self/task/%ld/schedstat", id);
        if (FILE* file = fopen(path, "r"))
        {
            unsigned long long ran = 0, waited = 0;
            if (fscanf(file, "%llu %llu", &ran, &waited) == 2)
                readiness.waitedSeconds += double(waited) * 1e-9;
            fclose(file);
        }
        snprintf(path, sizeof(path), "/proc/self/task/%ld/stat", id);
        if (FILE* file = fopen(path, "r"))
        {
            const size_t got = fread(text, 1, sizeof(text) - 1, file);
            text[got] = '\0';
            fclose(file);
            // "id (name) S ...": the name may hold anything, so the state follows its last ')'.
            const char* close = strrchr(text, ')');
            if (close != nullptr && close[1] == ' ' && (close[2] == 'R' || close[2] == 'D'))
                readiness.busy = true;
        }
    }
    closedir(tasks);
    return readiness;
}

// A debugger holds the process still at its breakpoints: that is no stall.
bool IsTraced()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    long tracer = 0;
    while (fgets(line, sizeof(line), status) != nullptr)
    {
        if (sscanf(line, "TracerPid: %ld", &tracer) == 1)
            break;
    }
    fclose(status);
    return tracer != 0;
}

// Looks every tick. A stall is a run of ticks inside one frame, each on time, in which the process
// did next to no work and no thread of it was waiting for a CPU; a tick that came late (the process
// was stopped, or the machine slept) or a new frame starts the run again, and so does work (CPU time
// used, or time spent runnable) above the idle share. The threads' files are read only on a tick
// that finds the frame of the tick before still under way: frames that end keep the watch from
// reading anything.
void Watch(WatchState* state, double period, std::chrono::nanoseconds tickTime)
{
    const double tick = double(tickTime.count()) * 1e-9;
    const long self = long(syscall(SYS_gettid));
    std::unique_lock<std::mutex> lock(state->mutex);
    uint64_t mark = s_FrameMark.load();
    double last = Seconds(CLOCK_MONOTONIC);
    double runStart = last;
    // The kernel adds a wait for a CPU to a thread's count only once it runs: a tick that finds a thread
    // runnable (or on the disk) counts as a tick of work.
    double seenWaiting = 0.0;
    double runWork = 0.0;
    // The run has no measure to start from yet: its first tick inside the frame takes one.
    bool measured = false;
    for (;;)
    {
        if (state->stopped.wait_for(lock, tickTime, [state] { return state->stop; }))
            return;
        s_Ticks.fetch_add(1, std::memory_order_relaxed);
        const double now = Seconds(CLOCK_MONOTONIC);
        const uint64_t nowMark = s_FrameMark.load();
        const bool late = now - last > 3.0 * tick + 0.05;
        last = now;
        if (late || nowMark != mark || (nowMark & 1) == 0)
        {
            mark = nowMark;
            measured = false;
            continue;
        }
        const Readiness readiness = ReadReadiness(self);
        if (readiness.busy)
            seenWaiting += tick;
        const double work = WorkSeconds() + readiness.waitedSeconds + seenWaiting;
        if (!measured || work - runWork > (now - runStart) * kIdleShare)
        {
            measured = true;
            runStart = now;
            runWork = work;
            continue;
        }
        if (now - runStart < period || IsTraced())
            continue;
        fprintf(stderr,
                "Player: frame %llu has not ended, the last %.0f s of it without any work: the GL driver is "
                "waiting for a thread of its own that never started (LP_NUM_THREADS sets how many rasteriser "
                "threads it starts; 0 runs it without them)\n",
                (unsigned long long)(nowMark / 2 + 1), now - runStart);
        fflush(stderr);
        _exit(kFrameStallStatus);
    }
}
} // namespace

bool StartFrameWatch(double periodSeconds, std::string* error)
{
    if (!(periodSeconds > 0.0) || s_State != nullptr)
        return true;
    WatchState* state = new WatchState();
    const double tick = periodSeconds / 10.0 < 0.1 ? periodSeconds / 10.0 : 0.1;
    const std::chrono::nanoseconds tickTime(std::max<int64_t>(1, std::llround(tick * 1e9)));
    s_TickNs.store(tickTime.count());
    try
    {
        std::thread(Watch, state, periodSeconds, tickTime).detach();
    }
    catch (const std::system_error& failure)
    {
        s_TickNs.store(0);
        delete state;
        if (error != nullptr)
            *error = std::string("the frames' watch could not start: ") + failure.what();
        return false;
    }
    s_State = state;
    return true;
}

void BeginWatchedFrame()
{
    if (s_TickNs.load(std::memory_order_relaxed) > 0)
        s_FrameBeganNs.store(MonotonicNs(), std::memory_order_relaxed);
    s_FrameMark.fetch_add(1);
}

void EndWatchedFrame()
{
    s_FrameMark.fetch_add(1);
    const int64_t tick = s_TickNs.load(std::memory_order_relaxed);
    if (tick > 0)
        s_FrameLooks.fetch_add(
            uint64_t((MonotonicNs() - s_FrameBeganNs.load(std::memory_order_relaxed)) / tick),
            std::memory_order_relaxed);
}

void StopFrameWatch()
{
    WatchState* state = s_State;
    if (state == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->stop = true;
    }
    state->stopped.notify_all();
}

FrameWatchCounts GetFrameWatchCounts()
{
    FrameWatchCounts counts;
    counts.ticks = s_Ticks.load(std::memory_order_relaxed);
    counts.threadReads = s_ThreadReads.load(std::memory_order_relaxed);
    counts.frameLooks = s_FrameLooks.load(std::memory_order_relaxed);
    const int64_t tick = s_TickNs.load(std::memory_order_relaxed);
    if (tick > 0 && (s_FrameMark.load() & 1) != 0)
        counts.frameLooks +=
            uint64_t((MonotonicNs() - s_FrameBeganNs.load(std::memory_order_relaxed)) / tick);
    return counts;
}
