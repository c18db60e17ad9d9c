#pragma once
// What the peer tests time by: the peers' clock held still, and a pump until a condition holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "Host/peerkit/Peer.h"

namespace net_test
{
// Runs pump() until done() or the deadline, on the wall clock: the deadline only ends a test that
// would otherwise hang.
inline bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      int timeoutMs = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
