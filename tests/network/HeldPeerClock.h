#pragma once
// The peers' clock held still from construction until destruction, moved only by the test.
#include <atomic>
#include <cstdint>

#include "Host/peerkit/Peer.h"

namespace net_test
{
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
