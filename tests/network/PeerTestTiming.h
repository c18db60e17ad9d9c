#pragma once
// What the peer tests time by: the peers' clock held still (with ENet's too, for links a test
// carries on its own clock), and a pump until a condition holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "Host/peerkit/Peer.h"

extern "C" uint32_t enet_time_get(void);

namespace net_test
{
// ENet's own clock (its resends, round trips, pings and link timeouts) as the test binary's
// enet_time_get() gives it (see EnetTestClock.cpp): the library's, or s_At while a test holds it.
// What it was held for is taken from the library's after, so that ENet's time never jumps.
struct EnetClock
{
    static inline std::atomic<bool> s_Held{false};
    static inline std::atomic<uint32_t> s_At{0}, s_Lag{0};
    // Waits on a socket with a timeout, counted (see EnetTestClock.cpp).
    static inline std::atomic<uint64_t> s_Waits{0};
};

// The peers' clock and ENet's held still together from construction until destruction, moved only
// by the test: by Advance(), and by `stepMs` at each pass of the tests' pumps (PumpUntil here and
// master_test's). Links, relays pumped on it and the master server then go the same on any machine
// however slow or busy: no window of theirs (a stall, a resend, a link's silence) passes while the
// test is not looking, and a pump's bound is counted on it too.
struct HeldLinkClock
{
    explicit HeldLinkClock(uint64_t stepMs = 1) : m_Step(stepMs)
    {
        SetPeerClock(nullptr);
        s_At = PeerTimeMs();
        EnetClock::s_At = enet_time_get();
        EnetClock::s_Held = true;
        s_Held = this;
        SetPeerClock(Read);
    }
    ~HeldLinkClock()
    {
        SetPeerClock(nullptr);
        s_Held = nullptr;
        EnetClock::s_Held = false;
        EnetClock::s_Lag = 0;
        EnetClock::s_Lag = enet_time_get() - EnetClock::s_At;
    }
    HeldLinkClock(const HeldLinkClock&) = delete;
    HeldLinkClock& operator=(const HeldLinkClock&) = delete;
    void Advance(uint64_t ms)
    {
        s_At += ms;
        EnetClock::s_At += static_cast<uint32_t>(ms);
    }
    // The clock held now, or null.
    static HeldLinkClock* Held() { return s_Held; }
    // One pass of a pump: a held clock moves on by its step and carries what is carried on it
    // (see Carry); without one the pass waits `sleepMs`.
    static void Pass(int sleepMs)
    {
        HeldLinkClock* held = s_Held;
        if (!held)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            return;
        }
        held->Advance(held->m_Step);
        held->m_Readings = 0;
        held->m_WaitsAtPass = EnetClock::s_Waits;
        held->m_PassedAt = std::chrono::steady_clock::now();
        for (const auto& c : held->m_Carried)
            c.second();
    }
    // What is carried at each pass (a relay pumped on the clock), until dropped.
    void Carry(const void* key, std::function<void()> pass) { m_Carried.emplace_back(key, std::move(pass)); }
    void Drop(const void* key)
    {
        for (auto it = m_Carried.begin(); it != m_Carried.end(); ++it)
            if (it->first == key)
            {
                m_Carried.erase(it);
                return;
            }
    }
    // The time a pump's bound is counted on: the held clock's, else the steady clock's.
    static uint64_t WaitMs()
    {
        if (s_Held)
            return s_At;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }

private:
    // A wait that spins on the clock between two passes (a peer's shutdown waiting for its goodbyes
    // to leave, its socket waited on meanwhile) would never end on a clock held still: past
    // kSpunReadings readings and a second without a pass, with a wait on a socket since it, each
    // reading on the test's thread moves it on by kSpunStepMs. A pass of many links that takes long
    // on a slow or busy machine waits on no socket, and its clock stays where it is (past
    // kSpunAnywayS without a pass, a spin that waits on none moves it too).
    static constexpr int kSpunReadings = 100;
    static constexpr uint64_t kSpunStepMs = 5;
    static constexpr int kSpunAnywayS = 60;
    static uint64_t Read()
    {
        HeldLinkClock* held = s_Held;
        if (held && std::this_thread::get_id() == held->m_Thread && ++held->m_Readings > kSpunReadings)
        {
            const auto since = std::chrono::steady_clock::now() - held->m_PassedAt;
            if ((since > std::chrono::seconds(1) && EnetClock::s_Waits != held->m_WaitsAtPass) ||
                since > std::chrono::seconds(kSpunAnywayS))
                held->Advance(kSpunStepMs);
        }
        return s_At.load();
    }
    std::thread::id m_Thread = std::this_thread::get_id();
    int m_Readings = 0;
    uint64_t m_WaitsAtPass = EnetClock::s_Waits;
    std::chrono::steady_clock::time_point m_PassedAt = std::chrono::steady_clock::now();
    uint64_t m_Step;
    std::vector<std::pair<const void*, std::function<void()>>> m_Carried;
    static inline std::atomic<uint64_t> s_At{0};
    static inline std::atomic<HeldLinkClock*> s_Held{nullptr};
};

// Runs pump() until done() or the deadline, on the wall clock (on a held link clock, its time): the
// deadline only ends a test that would otherwise hang.
inline bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      int timeoutMs = 60000)
{
    const uint64_t end = HeldLinkClock::WaitMs() + static_cast<uint64_t>(timeoutMs);
    while (HeldLinkClock::WaitMs() < end)
    {
        pump();
        if (done())
            return true;
        HeldLinkClock::Pass(1);
    }
    return done();
}

// The peers' clock held still from construction until destruction, moved only by the test.
struct HeldPeerClock
{
    HeldPeerClock()
    {
        SetPeerClock(nullptr);
        s_At = PeerTimeMs();
        SetPeerClock(Read);
    }
    ~HeldPeerClock() { SetPeerClock(nullptr); }
    HeldPeerClock(const HeldPeerClock&) = delete;
    HeldPeerClock& operator=(const HeldPeerClock&) = delete;
    void Set(uint64_t ms) { s_At = ms; }
    void Advance(uint64_t ms) { s_At += ms; }

private:
    static uint64_t Read() { return s_At.load(); }
    static inline std::atomic<uint64_t> s_At{0};
};
} // namespace net_test
