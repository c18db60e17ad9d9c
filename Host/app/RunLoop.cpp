/*
 * Runs the main thread's work in turns: each turn polls the sources, fires the timers that are
 * due, then sleeps until the next timer, a wake-up or the timeout. Performs are one-shot timers,
 * so one list holds both and timers are found by id. Callbacks may change the timer and source
 * lists while a turn walks them, so a turn works from copies and ids. Stop and Wake reach a
 * sleeping turn through the mutex, the flag and the condition variable.
 */
#include "Host/app/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <time.h>

double RunLoopNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

RunLoop& RunLoop::Main()
{
    static RunLoop s_Main;
    return s_Main;
}

RunLoop::RunLoop() = default;

RunLoop::TimerID RunLoop::AddTimer(double interval, bool repeats, RunLoopMode mode, Callback fire)
{
    Timer timer;
    timer.id = m_NextID++;
    // The counter wraps to 0 after 4294967295; 0 is skipped because no timer may have it.
    if (m_NextID == 0)
        m_NextID = 1;
    timer.interval = interval > 0.0 ? interval : 0.0;
    timer.fireTime = RunLoopNow() + timer.interval;
    timer.repeats = repeats;
    timer.mode = mode;
    timer.fire = std::move(fire);
    m_Timers.push_back(std::move(timer));
    return m_Timers.back().id;
}

void RunLoop::RemoveTimer(TimerID timer)
{
    m_Timers.erase(
        std::remove_if(m_Timers.begin(), m_Timers.end(), [timer](const Timer& t) { return t.id == timer; }),
        m_Timers.end());
}

void RunLoop::SetTimerInterval(TimerID timer, double interval)
{
    for (Timer& t : m_Timers)
    {
        if (t.id != timer)
            continue;
        // The new interval counts from the last firing, not from now: a timer due at 15 with
        // interval 5, changed to 2, is due at 12, and fires on the next turn if that has passed.
        const double previous = t.fireTime - t.interval;
        t.interval = interval > 0.0 ? interval : 0.0;
        t.fireTime = previous + t.interval;
    }
}

bool RunLoop::HasTimer(TimerID timer) const
{
    for (const Timer& t : m_Timers)
    {
        if (t.id == timer)
            return true;
    }
    return false;
}

void RunLoop::PerformAfterDelay(double delay, Callback fire)
{
    AddTimer(delay, false, kRunLoopDefaultMode, std::move(fire));
}

void RunLoop::AddSource(Callback poll)
{
    m_Sources.push_back(std::move(poll));
}

bool RunLoop::FiresIn(const Timer& timer, RunLoopMode mode) const
{
    return timer.mode == kRunLoopCommonModes || timer.mode == mode;
}

int RunLoop::Run(RunLoopMode mode)
{
    while (RunOnce(mode, 1.0))
    {
    }
    return m_Status.load();
}

bool RunLoop::RunOnce(RunLoopMode mode, double timeout)
{
    if (m_Stopped.load())
        return false;
    // Restored at the end, so a callback that runs a nested turn in another mode gets its own mode
    // back.
    const RunLoopMode previousMode = m_Mode;
    m_Mode = mode;

    // Sources may add sources; index instead of iterating.
    for (size_t i = 0; i < m_Sources.size() && !m_Stopped.load(); ++i)
    {
        // A copy, since a source that adds another may reallocate the vector under the running
        // callback.
        Callback poll = m_Sources[i];
        poll();
    }

    // Fire every timer due at the start of the turn once; timers added while firing wait for the
    // next turn. A callback may remove any timer, so each is looked up again by id.
    const double now = RunLoopNow();
    std::vector<TimerID> due;
    for (const Timer& timer : m_Timers)
    {
        if (FiresIn(timer, mode) && timer.fireTime <= now)
            due.push_back(timer.id);
    }
    for (TimerID id : due)
    {
        if (m_Stopped.load())
            break;
        auto it = std::find_if(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == m_Timers.end())
            continue;
        Callback fire = it->fire;
        if (it->repeats)
        {
            // Keep the cadence; a late timer skips the ticks it missed rather than bursting.
            it->fireTime += it->interval;
            // With interval 1 and due time 10, firing at 10.2 gives 11, but firing at 13.5 gives
            // 14.5.
            if (it->fireTime < now)
                it->fireTime = now + it->interval;
        }
        else
        {
            m_Timers.erase(it);
        }
        // Called last: the callback may reallocate or erase from m_Timers, which leaves the
        // iterator invalid.
        fire();
    }

    if (!m_Stopped.load())
    {
        double wait = timeout;
        const double after = RunLoopNow();
        for (const Timer& timer : m_Timers)
        {
            if (FiresIn(timer, mode))
                wait = std::min(wait, timer.fireTime - after);
        }
        if (wait > 0.0)
        {
            std::unique_lock<std::mutex> lock(m_WakeMutex);
            // The predicate also catches a Wake made while callbacks ran, so that turn doesn't
            // sleep.
            m_WakeCondition.wait_for(lock, std::chrono::duration<double>(wait),
                                     [this] { return m_WakeRequested || m_Stopped.load(); });
        }
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WakeRequested = false;
    }

    m_Mode = previousMode;
    return !m_Stopped.load();
}

void RunLoop::Stop(int status)
{
    // Stored before the stop flag, so Run can't see the stop and return an old status.
    m_Status.store(status);
    m_Stopped.store(true);
    Wake();
}

void RunLoop::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WakeRequested = true;
    }
    m_WakeCondition.notify_all();
}

void RunLoop::Reset()
{
    m_Timers.clear();
    m_Sources.clear();
    m_Stopped.store(false);
    m_Status.store(0);
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    m_WakeRequested = false;
}
