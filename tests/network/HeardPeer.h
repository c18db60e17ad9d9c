#pragma once
// A peer of the peer tests whose every packet is kept as it comes, and counts of what was kept.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Host/peerkit/Peer.h"

namespace net_test
{
// Keeps all that `peer` hands up now in `into`.
inline void Keep(Peer& peer, std::vector<PeerPacket>& into)
{
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
        into.push_back(*p);
}

struct HeardPeer
{
    std::unique_ptr<Peer> peer{new Peer};
    std::vector<PeerPacket> seen;
    void Drain() { Keep(*peer, seen); }
    // Starts on 127.0.0.3 with room for one link and dials 127.0.0.1 at `port`.
    void Dial(uint16_t port)
    {
        ASSERT_TRUE(peer->Startup(1, 0, "127.0.0.3", false));
        ASSERT_TRUE(peer->Connect("127.0.0.1", port, ""));
    }
};

inline int Count(const std::vector<PeerPacket>& packets, int id)
{
    int n = 0;
    for (const PeerPacket& p : packets)
        n += !p.data.empty() && p.data[0] == id;
    return n;
}

inline bool Has(const std::vector<PeerPacket>& packets, int id)
{
    return Count(packets, id) > 0;
}
} // namespace net_test
