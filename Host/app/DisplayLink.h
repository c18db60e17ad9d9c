#pragma once
// The display link: a run-loop timer at the display's refresh rate divided by the frame interval.
// Unpaced (the headless "--frames N" mode) it fires on every turn of the loop, as fast as the
// frames run. Main thread only.
#include "Host/app/RunLoop.h"

class DisplayLink
{
public:
    // The refresh rate the display reports (60 on this device).
    static const int kRefreshRate = 60;

    explicit DisplayLink(RunLoop::Callback tick);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Refreshes per tick; values below 1 are taken as 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    // A paced link waits for the refresh; an unpaced one ticks on every turn.
    void SetPaced(bool paced);

    void AddToRunLoop(RunLoop& runLoop, RunLoopMode mode);
    // Leaves the run loop for good.
    void Invalidate();
    bool IsAttached() const { return m_RunLoop != nullptr; }
    // Ticks delivered so far.
    uint64_t GetTickCount() const { return m_Ticks; }

private:
    double TickInterval() const;
    void Fire();

    RunLoop::Callback m_Tick;
    RunLoop* m_RunLoop = nullptr;
    RunLoop::TimerID m_Timer = 0;
    int m_FrameInterval = 1;
    bool m_Paced = true;
    uint64_t m_Ticks = 0;
};

// Whether display links made from now on are paced; the host's options clear it for "--frames".
void SetDisplayLinksPaced(bool paced);
bool GetDisplayLinksPaced();
