#pragma once
// A link of the peer's: its handshake, what it holds back and has on its way, its closing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>
#include <enet/enet.h>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/SendFlow.h"

struct Peer::Connection
{
    ENetPeer* peer = nullptr;
    bool outgoing = false;
    bool accepted = false;
    bool rejected = false; // a verdict other than accepted was given or received
    uint64_t guid = 0;
    SystemAddress address;
    uint64_t deadline = 0; // PeerTimeMs() by which the handshake must be done
    // An outgoing link's dial, to start the handshake again should the link fail before the deadline.
    std::vector<uint8_t> key;
    uint64_t started = 0, interval = 0, limit = 0;
    int restarts = 0;
    // The ticket its connect carries, and whether the server turned the connect away for now (the
    // attempt then ends with the server's reason, not as unanswered).
    uint32_t ticket = 0;
    bool turnedAway = false;
    // Messages held back until the link can take them, in order, the first sliced up to
    // `sliced` (its bytes, shared by its slices, in `slicing` from its announcement on); and those
    // on their way.
    std::deque<ENetPacket*> held;
    size_t heldBytes = 0;
    size_t sliced = 0;
    std::shared_ptr<const std::vector<uint8_t>> slicing;
    std::shared_ptr<peerkit::SendFlow> flow;
    std::shared_ptr<size_t> peerBytes;
    size_t slicePace = 0;
    // Told why it is closed: the reasons sent and not yet acknowledged (shared with their packets,
    // which ENet frees as they are), and when its goodbye goes whatever.
    bool closing = false;
    std::shared_ptr<int> reasons;
    uint64_t goodbyeAt = 0;
    // A sliced message coming in: its length, and what has come of it.
    size_t assembling = 0;
    std::vector<uint8_t> assembled;
    // Lets go of the messages held back, and of the room its slices grew to: the link is closing.
    void DropHeld()
    {
        if (flow)
        {
            flow->closing = true;
            flow->slicing = false;
            flow->Shrink();
        }
        for (ENetPacket* packet : held)
        {
            if (peerBytes)
                *peerBytes -=
                    std::min(*peerBytes, packet->dataLength - (packet == held.front() ? sliced : 0));
            enet_packet_destroy(packet);
        }
        held.clear();
        heldBytes = 0;
        sliced = 0;
        slicing.reset();
    }
    ~Connection() { DropHeld(); }
};
