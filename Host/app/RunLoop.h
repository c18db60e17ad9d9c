#pragma once
// The main run loop: timers in run-loop modes, one-shot performs, and event sources polled on every
// turn. A timer added in the common modes fires in every mode; one added in a single mode only
// while the loop runs in that mode, so that work scheduled for the default mode waits while the
// user scrolls or touches (the tracking mode). Main thread only, except Stop and Wake.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

enum RunLoopMode
{
    kRunLoopDefaultMode = 0,
    kRunLoopTrackingMode = 1,
    // Timers only: fire in every mode.
    kRunLoopCommonModes = 2,
};

class RunLoop
{
public:
    typedef uint32_t TimerID;
    typedef std::function<void()> Callback;

    // The process's main run loop.
    static RunLoop& Main();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // A timer that fires interval seconds from now and, when repeating, every interval after that.
    // An interval of 0 fires on every turn of the loop without waiting. Returns its id (never 0).
    TimerID AddTimer(double interval, bool repeats, RunLoopMode mode, Callback fire);
    void RemoveTimer(TimerID timer);
    void SetTimerInterval(TimerID timer, double interval);
    bool HasTimer(TimerID timer) const;
    // Timers and pending performs.
    size_t GetTimerCount() const { return m_Timers.size(); }
    // Runs fire once, delay seconds from now, in the default mode.
    void PerformAfterDelay(double delay, Callback fire);

    // Polled at the start of every turn (host events, window events).
    void AddSource(Callback poll);

    // Turns until Stop; returns the status given to Stop.
    int Run(RunLoopMode mode = kRunLoopDefaultMode);
    // One turn: polls the sources, fires what is due, and otherwise waits at most timeout seconds
    // for the next timer or a Wake. Returns false once stopped.
    bool RunOnce(RunLoopMode mode, double timeout);
    RunLoopMode GetCurrentMode() const { return m_Mode; }

    // From any thread: Run returns status after the current turn.
    void Stop(int status);
    bool IsStopped() const { return m_Stopped.load(); }
    // From any thread: a waiting turn wakes up early.
    void Wake();
    // Clears a stop and drops every timer, perform and source (tests).
    void Reset();

private:
    struct Timer
    {
        TimerID id;
        double fireTime;
        double interval;
        bool repeats;
        RunLoopMode mode;
        Callback fire;
    };

    bool FiresIn(const Timer& timer, RunLoopMode mode) const;

    std::vector<Timer> m_Timers;
    std::vector<Callback> m_Sources;
    TimerID m_NextID = 1;
    RunLoopMode m_Mode = kRunLoopDefaultMode;
    std::atomic<bool> m_Stopped{false};
    std::atomic<int> m_Status{0};
    std::mutex m_WakeMutex;
    std::condition_variable m_WakeCondition;
    bool m_WakeRequested = false;
};

// Seconds on the monotonic clock.
double RunLoopNow();
