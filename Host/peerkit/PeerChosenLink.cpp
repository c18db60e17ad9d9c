// Closing one chosen link of an address and port: a peer that both dials and serves may hold an
// incoming and an outgoing link of one address and port at once.
#include "Host/peerkit/PeerConnection.h"

bool Peer::CloseLink(const SystemAddress& address, bool outgoing, bool sendNotification)
{
    auto range = m_ByAddress.equal_range(address);
    for (auto i = range.first; i != range.second; ++i)
    {
        Connection& c = *i->second;
        if (c.outgoing == outgoing && c.accepted && !c.closing)
        {
            Close(c, sendNotification);
            return true;
        }
    }
    return false;
}
