// A server's low peers: its first ENet peers are kept for links once they are judged and for its own
// dials, and at most services ENet walks only those (see kStrangersWalkedEveryMs). ENet gives a
// connect the first free peer it counts, so the low peers left free are held aside (as zombies, which
// ENet neither walks, nor reads a datagram for, nor gives a connect) and the links under way open
// above them; an accepted link then moves down to a low peer, and its client is told the new index
// with the verdict.
#include "Host/peerkit/Peer.h"

#include <algorithm>
#include <cstring>
#include <enet/enet.h>

#include "Host/peerkit/PeerConnection.h"
#include "Host/peerkit/PeerWire.h"

using namespace peerkit;

namespace
{
// A list whose sentinel moved from `from` to `to` (a byte copy): its ends point at the new one.
void Relink(ENetList& to, ENetList& from)
{
    if (to.sentinel.next == &from.sentinel)
    {
        to.sentinel.next = &to.sentinel;
        to.sentinel.previous = &to.sentinel;
        return;
    }
    to.sentinel.next->previous = &to.sentinel;
    to.sentinel.previous->next = &to.sentinel;
}
} // namespace

size_t Peer::WalkedEachService() const
{
    return m_LowPeers != 0 ? std::min(m_CountLow, m_CountAll) : m_CountAll;
}

int Peer::GetPeersWalkedEachService() const
{
    return m_Host ? static_cast<int>(WalkedEachService()) : 0;
}

void Peer::HoldLowPeer(ENetPeerIndex index)
{
    ENetPeer& p = m_Host->peers[index];
    if (index >= m_LowPeers || m_HeldLow[index] || p.state != ENET_PEER_STATE_DISCONNECTED)
        return;
    // A reset peer's queues are empty and it is in no dispatch queue: as a zombie ENet passes it by,
    // and with no address no connect takes it for a repeat of its own.
    p.address.host = 0;
    p.address.port = 0;
    p.connectID = 0;
    p.state = ENET_PEER_STATE_ZOMBIE;
    m_HeldLow[index] = 1;
}

ENetPeerIndex Peer::TakeLowPeer()
{
    // The lowest: every peer below it is in use, so it is the first free one ENet finds.
    for (size_t i = 0; i < m_LowPeers; ++i)
    {
        ENetPeer& p = m_Host->peers[i];
        if (m_HeldLow[i])
        {
            m_HeldLow[i] = 0;
            p.state = ENET_PEER_STATE_DISCONNECTED;
        }
        if (p.state == ENET_PEER_STATE_DISCONNECTED)
        {
            m_CountAll = std::max(m_CountAll, i + 1);
            return static_cast<ENetPeerIndex>(i);
        }
    }
    return static_cast<ENetPeerIndex>(m_PeerLimit);
}

void Peer::DisconnectNow(ENetPeer* peer, uint32_t data)
{
    // ENet sends the goodbye in a flush of the peers it counts.
    const size_t counted = m_Host->peerCount;
    m_Host->peerCount = std::max(counted, static_cast<size_t>(peer - m_Host->peers) + 1);
    enet_peer_disconnect_now(peer, data);
    m_Host->peerCount = counted;
}

void Peer::WalkEachService(const ENetPeer* peer)
{
    if (m_LowPeers != 0 && peer)
        m_CountLow = std::max(m_CountLow, static_cast<size_t>(peer - m_Host->peers) + 1);
}

bool Peer::MoveToLowPeer(Connection& c)
{
    // A checksum would cover the index the client's datagrams carry, which a moved link's old ones
    // are read with the new one of.
    ENetPeer* from = c.peer;
    if (m_LowPeers == 0 || !from || m_Host->checksum || from->incomingPeerID < m_LowPeers)
        return false;
    const ENetPeerIndex index = TakeLowPeer();
    if (index >= m_LowPeers)
        return false;
    ENetPeer* to = &m_Host->peers[index];
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof *to);
    to->incomingPeerID = index;
    if ((to->flags & ENET_PEER_FLAG_NEEDS_DISPATCH) != 0)
    {
        to->dispatchList.previous->next = &to->dispatchList;
        to->dispatchList.next->previous = &to->dispatchList;
    }
    Relink(to->acknowledgements, from->acknowledgements);
    Relink(to->sentReliableCommands, from->sentReliableCommands);
    Relink(to->sentUnreliableCommands, from->sentUnreliableCommands);
    Relink(to->outgoingCommands, from->outgoingCommands);
    Relink(to->dispatchedCommands, from->dispatchedCommands);
    // The old peer holds nothing of the link now: reset as free, it counts no connection.
    from->flags = 0;
    from->channels = nullptr;
    from->channelCount = 0;
    enet_list_clear(&from->acknowledgements);
    enet_list_clear(&from->sentReliableCommands);
    enet_list_clear(&from->sentUnreliableCommands);
    enet_list_clear(&from->outgoingCommands);
    enet_list_clear(&from->dispatchedCommands);
    from->state = ENET_PEER_STATE_DISCONNECTED;
    enet_peer_reset(from);
    auto node = m_Connections.extract(from);
    node.key() = to;
    m_Connections.insert(std::move(node));
    c.peer = to;
    WalkEachService(to);
    m_Moved.push_back(MovedLink{from->incomingPeerID, index, c.address});
    return true;
}

void Peer::CountFor(uint8_t* bytes, size_t length, const SystemAddress& from)
{
    if (m_LowPeers == 0 || length < 2)
        return;
    const uint16_t header = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    ENetPeerIndex index = header & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (!m_Moved.empty())
        for (auto moved = m_Moved.begin(); moved != m_Moved.end(); ++moved)
        {
            if (moved->address != from)
                continue;
            if (index == moved->to)
                m_Moved.erase(moved);
            else if (index == moved->from)
            {
                // Unless a new link of the same address and port took the old peer.
                const ENetPeer& at = m_Host->peers[index];
                if (at.state == ENET_PEER_STATE_DISCONNECTED || FromEnet(at.address) != from)
                {
                    index = moved->to;
                    const uint16_t rewritten =
                        static_cast<uint16_t>((header & ~ENET_PROTOCOL_MAXIMUM_PEER_ID) | index);
                    bytes[0] = static_cast<uint8_t>(rewritten >> 8);
                    bytes[1] = static_cast<uint8_t>(rewritten);
                }
            }
            break;
        }
    // A connect (for no peer yet) takes a free one above the low peers; a datagram for a peer above
    // those walked at every service has the rest of this service walk them all.
    if (index == ENET_PROTOCOL_MAXIMUM_PEER_ID || (index >= m_Host->peerCount && index < m_CountAll))
        m_Host->peerCount = m_CountAll;
}
