#include "Host/gl/FrameWatch.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
// Less work than this share of a period is no work: the process's idle threads wake now and
// then, while a frame being drawn keeps at least one thread busy.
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

void Watch(WatchState* state, double period)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    uint64_t mark = s_FrameMark.load();
    double work = WorkSeconds();
    double lasted = 0.0;
    for (;;)
    {
        if (state->stopped.wait_for(lock, std::chrono::duration<double>(period),
                                    [state] { return state->stop; }))
            return;
        const uint64_t nowMark = s_FrameMark.load();
        const double nowWork = WorkSeconds();
        const bool inSameFrame = nowMark == mark && (nowMark & 1) != 0;
        const bool idle = nowWork - work < period * kIdleShare;
        lasted = inSameFrame ? lasted + period : 0.0;
        mark = nowMark;
        work = nowWork;
        if (!inSameFrame || !idle)
            continue;
        fprintf(
            stderr,
            "Player: frame %llu has not ended after %.0f s, the last %.0f s without any work: the GL driver "
            "is waiting for a thread of its own that never started (LP_NUM_THREADS sets how many "
            "rasteriser threads it starts; 0 runs it without them)\n",
            (unsigned long long)(nowMark / 2 + 1), lasted, period);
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
    try
    {
        std::thread(Watch, state, periodSeconds).detach();
    }
    catch (const std::system_error& failure)
    {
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
    s_FrameMark.fetch_add(1, std::memory_order_relaxed);
}

void EndWatchedFrame()
{
    s_FrameMark.fetch_add(1, std::memory_order_relaxed);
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
