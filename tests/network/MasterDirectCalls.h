// Driving a master server in the same process by direct calls, on the caller's own clock.
#pragma once

#include <cstdint>

#include "Host/peerkit/Peer.h"
#include "Tools/masterserver/MasterServerService.h"

namespace net_test
{
// A master's or tester's peer event (a link opened, lost, said goodbye) for a link of the caller's own.
inline void LinkEvent(masterserver::Service& master, const SystemAddress& link, uint8_t id, uint64_t now)
{
    PeerPacket p;
    p.local = true;
    p.sender = link;
    p.data = {id};
    master.Handle(p, now);
}
} // namespace net_test
