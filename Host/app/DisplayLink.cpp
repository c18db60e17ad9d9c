#include "Host/app/DisplayLink.h"

#include <atomic>

namespace
{
std::atomic<bool> s_DisplayLinksPaced(true);
}

void SetDisplayLinksPaced(bool paced)
{
    s_DisplayLinksPaced.store(paced);
}

bool GetDisplayLinksPaced()
{
    return s_DisplayLinksPaced.load();
}

DisplayLink::DisplayLink(RunLoop::Callback tick) : m_Tick(std::move(tick)), m_Paced(GetDisplayLinksPaced()) {}

DisplayLink::~DisplayLink()
{
    Invalidate();
}

double DisplayLink::TickInterval() const
{
    return m_Paced ? double(m_FrameInterval) / double(kRefreshRate) : 0.0;
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
    if (m_RunLoop != nullptr)
        m_RunLoop->SetTimerInterval(m_Timer, TickInterval());
}

void DisplayLink::SetPaced(bool paced)
{
    m_Paced = paced;
    if (m_RunLoop != nullptr)
        m_RunLoop->SetTimerInterval(m_Timer, TickInterval());
}

void DisplayLink::AddToRunLoop(RunLoop& runLoop, RunLoopMode mode)
{
    Invalidate();
    m_RunLoop = &runLoop;
    m_Timer = runLoop.AddTimer(TickInterval(), true, mode, [this] { Fire(); });
}

void DisplayLink::Invalidate()
{
    if (m_RunLoop != nullptr)
        m_RunLoop->RemoveTimer(m_Timer);
    m_RunLoop = nullptr;
    m_Timer = 0;
}

void DisplayLink::Fire()
{
    ++m_Ticks;
    if (m_Tick)
        m_Tick();
}
