// The links under way on a server: the connects with a ticket of ours that open an ENet link, held
// until their client names itself and the slots are judged; and the ENet peers the host counts.
#include "Host/peerkit/Peer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <enet/enet.h>
#include <vector>

#include "Host/peerkit/PeerConnection.h"
#include "Host/peerkit/PeerWire.h"
#include "Host/peerkit/SendFlow.h"
#include "Host/peerkit/StrangerTables.h"

using namespace peerkit;

namespace
{
// By how many peers at least a host's count grows once every one it counts is in use.
const size_t kPeersGrowBy = 32;
} // namespace

int Peer::GetPeerCount() const
{
    return m_Host ? static_cast<int>(m_CountAll) : 0;
}

int Peer::GetPeerLimit() const
{
    return m_Host ? static_cast<int>(m_PeerLimit) : 0;
}

uint32_t Peer::MakeRoomForPeer()
{
    // ENet gives a new link the first free peer it counts (a low peer held aside is not free): one is
    // there, or the count grows.
    size_t from = 0;
    for (;;)
    {
        for (size_t i = from; i < m_CountAll; ++i)
            if (m_Host->peers[i].state == ENET_PEER_STATE_DISCONNECTED)
            {
                m_Host->peerCount = m_CountAll;
                return static_cast<uint32_t>(i);
            }
        if (m_CountAll >= m_PeerLimit)
            break;
        from = m_CountAll;
        m_CountAll = std::min(m_PeerLimit, m_CountAll + std::max(kPeersGrowBy, m_CountAll / 2));
    }
    // Every peer above the low ones is taken (the links under way and refused links saying goodbye):
    // the link takes a low one rather than be dropped.
    const uint32_t low = m_LowPeers != 0 ? TakeLowPeer() : LinksUnderWay::kNoPeer;
    m_Host->peerCount = m_CountAll;
    return low < m_LowPeers ? low : LinksUnderWay::kNoPeer;
}

void Peer::FitPeers(size_t highestInUse)
{
    // The peers past the highest in use are all free (their queues empty): the host stops counting
    // them, keeping room for the links to come.
    const size_t used = highestInUse + 1;
    const size_t fit =
        std::min(m_PeerLimit, std::max(static_cast<size_t>(kPeersCountedAtLeast), used + used / 2));
    if (fit < m_CountAll)
        m_CountAll = fit;
}

int Peer::GetPeersInUse() const
{
    int used = 0;
    for (size_t i = 0; m_Host && i < m_CountAll; ++i)
        used += m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED && !(i < m_LowPeers && m_HeldLow[i]);
    return used;
}

int Peer::GetLinkLimit() const
{
    return static_cast<int>(m_Links->GetCapacity());
}

int Peer::GetLinksPerAddress() const
{
    return static_cast<int>(m_Links->GetPerAddress());
}

int Peer::GetLinkGraceMs(const SystemAddress& address) const
{
    return static_cast<int>(m_Links->GraceOf(address));
}

int Peer::GetLinksUnderWay() const
{
    return static_cast<int>(m_Links->Size());
}

void Peer::DropUnderWay(const SystemAddress& address, uint32_t peer)
{
    // Its ENet peer where the table knows it (one link per address and port), else found by its
    // address.
    const ENetAddress a = ToEnet(address);
    const bool known = peer < m_CountAll;
    for (size_t i = known ? peer : 0; i < (known ? peer + 1 : m_CountAll); ++i)
    {
        ENetPeer* p = &m_Host->peers[i];
        if (p->state == ENET_PEER_STATE_DISCONNECTED || p->address.host != a.host ||
            p->address.port != a.port)
        {
            if (known)
            {
                DropUnderWay(address, LinksUnderWay::kNoPeer);
                return;
            }
            continue;
        }
        auto found = m_Connections.find(p);
        if (found == m_Connections.end())
            enet_peer_reset(p);
        else if (!found->second->outgoing && !found->second->accepted && !found->second->rejected)
        {
            enet_peer_reset(p);
            Release(found);
        }
    }
}

void Peer::ScanLinks(uint64_t now)
{
    // Links under way: ENet peers with no connection of ours yet, and links whose client has not
    // named itself. One the table does not hold goes.
    size_t highest = 0;
    for (size_t i = 0; i < m_CountAll; ++i)
    {
        ENetPeer* p = &m_Host->peers[i];
        if (i < m_LowPeers && p->state == ENET_PEER_STATE_DISCONNECTED)
            HoldLowPeer(static_cast<ENetPeerIndex>(i));
        if (i < m_LowPeers && m_HeldLow[i])
            continue;
        if (p->state != ENET_PEER_STATE_DISCONNECTED)
            highest = i;
        if (p->state == ENET_PEER_STATE_DISCONNECTED || p->state == ENET_PEER_STATE_ZOMBIE)
            continue;
        auto found = m_Connections.find(p);
        if (found != m_Connections.end() &&
            (found->second->outgoing || found->second->accepted || found->second->rejected))
            continue;
        const SystemAddress address = FromEnet(p->address);
        if (!m_Links->Seen(address, now, static_cast<uint32_t>(i)) && found == m_Connections.end())
            enet_peer_reset(p);
    }
    std::vector<SystemAddress> dropped;
    std::vector<uint32_t> peers;
    m_Links->Sweep(now, kLinkHeldMs, dropped, &peers);
    for (size_t i = 0; i < dropped.size(); ++i)
        DropUnderWay(dropped[i], peers[i]);
    FitPeers(highest);
    // The peers walked at every service: up to the highest a judged link, a dial or a low peer uses.
    m_CountLow = 0;
    for (const auto& entry : m_Connections)
    {
        const Connection& c = *entry.second;
        const size_t index = static_cast<size_t>(c.peer - m_Host->peers);
        if (c.outgoing || c.accepted || index < m_LowPeers)
            m_CountLow = std::max(m_CountLow, index + 1);
    }
    for (size_t i = m_CountLow; i < m_LowPeers && i < m_CountAll; ++i)
        if (!m_HeldLow[i] && m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            m_CountLow = i + 1;
    m_Host->peerCount = WalkedEachService();
}

bool Peer::RefuseUnproven(const uint8_t* bytes, size_t length, const SystemAddress& from)
{
    // Only a datagram for no peer yet can make ENet open a connection.
    if (length < 2)
        return false;
    const uint16_t peerID = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    if ((peerID & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    // The connect command, its id and its ticket.
    if ((peerID & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
        return true;
    const size_t header = (peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                              ? sizeof(ENetProtocolHeader)
                              : offsetof(ENetProtocolHeader, sentTime);
    if (length < header + sizeof(ENetProtocolConnect) ||
        (bytes[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return true;
    // A peer that takes no links (a client) opens none.
    if (m_Links->GetCapacity() == 0)
        return true;
    uint32_t connectID = 0, ticket = 0;
    std::memcpy(&connectID, bytes + header + offsetof(ENetProtocolConnect, connectID), sizeof connectID);
    std::memcpy(&ticket, bytes + header + offsetof(ENetProtocolConnect, data), sizeof ticket);
    ticket = ntohl(ticket);
    // The step the ticket names is the latest with its low byte; the connect came a round trip
    // after the ticket left.
    const uint64_t now = PeerTimeMs();
    const uint64_t step = now / kTicketSlotMs;
    const uint64_t slot = step - ((step - (ticket >> 24)) & 0xFF);
    const uint64_t age = now - slot * kTicketSlotMs;
    if (slot > step || age >= static_cast<uint64_t>(kTicketValidMs) || ticket != TicketFor(from, slot))
        return true;
    // The round trip ends when the connect arrived, not when a busy server came to read it: the
    // time it waited in the socket is not the client's.
    const uint64_t roundTrip = age - std::min(age, WaitedMs());
    const uint64_t grace =
        std::min<uint64_t>(std::max<uint64_t>(2 * roundTrip, kLinkGraceMinMs), kLinkGraceMaxMs);
    std::vector<SystemAddress> dropped;
    std::vector<uint32_t> peers;
    const LinksUnderWay::Outcome outcome = m_Links->Admit(from, connectID, now, grace, dropped, &peers);
    for (size_t i = 0; i < dropped.size(); ++i)
        DropUnderWay(dropped[i], peers[i]);
    if (outcome != LinksUnderWay::kRefusedAddress && outcome != LinksUnderWay::kRefusedFull)
    {
        // ENet gives the connect the first free peer it counts: the one found here.
        const uint32_t peer = MakeRoomForPeer();
        if (outcome == LinksUnderWay::kAdmitted)
            m_Links->SetPeer(from, peer);
        return false;
    }
    SystemAddress whole;
    whole.binaryAddress = from.binaryAddress;
    if (outcome == LinksUnderWay::kRefusedAddress)
        Note(whole, "connects turned away (links per address)",
             "Turned away a connect from " + from.ToString() + " for now: its address holds " +
                 std::to_string(m_Links->GetPerAddress()) +
                 " links under way, the most one address may hold");
    else
        Note(whole, "connects turned away (links under way full)",
             "Turned away a connect from " + from.ToString() + " for now: all " +
                 std::to_string(m_Links->GetCapacity()) +
                 " links under way are within their own round trips");
    // The client hears why, within its address's replies (a datagram shorter than the connect): its
    // ENet resends the connect meanwhile, and should its attempt end so, it ends with this reason.
    if (SpendReply(from))
    {
        uint8_t reply[kTurnedAwaySize];
        std::memcpy(reply, kUnconnectedMagic, 4);
        reply[4] = kTurnedAway;
        PutU32(reply + kDatagramHeader, ticket);
        std::memcpy(reply + kDatagramHeader + 4, &connectID, sizeof connectID);
        reply[kDatagramHeader + 8] = kIDNoFreeIncomingConnections;
        SendUnconnected(from, reply, sizeof reply);
    }
    return true;
}

void Peer::JudgeLink(Connection& c, uint64_t guid)
{
    m_Links->Erase(c.address);
    c.guid = guid;
    // The slots are judged now that the link is open.
    const uint8_t verdict = Judge(guid, c.address);
    if (verdict == kIDNoFreeIncomingConnections)
        NoteFull(c.address);
    if (verdict != kIDConnectionRequestAccepted)
    {
        // Refused links saying goodbye hold ENet peers: past a few, one goes without its verdict,
        // and its client, starting over, hears it by datagram.
        if (m_RefusedIncoming >= kGoodbyeSlots)
        {
            ENetPeer* peer = c.peer;
            DisconnectNow(peer, 0);
            Release(m_Connections.find(peer));
            return;
        }
    }
    const uint8_t reply[3] = {kInternal, kVerdict, verdict};
    enet_peer_send(c.peer, 0, enet_packet_create(reply, sizeof reply, ENET_PACKET_FLAG_RELIABLE));
    if (verdict == kIDConnectionRequestAccepted)
    {
        // A player's link moves to a low peer, walked at every service, and its client learns where.
        if (MoveToLowPeer(c))
        {
            const uint16_t index = c.peer->incomingPeerID;
            const uint8_t moved[kMovedSize] = {kInternal, kMoved, static_cast<uint8_t>(index >> 8),
                                               static_cast<uint8_t>(index)};
            enet_peer_send(c.peer, 0, enet_packet_create(moved, sizeof moved, ENET_PACKET_FLAG_RELIABLE));
        }
        else
            WalkEachService(c.peer);
    }
    if (verdict == kIDConnectionRequestAccepted)
    {
        // The link its address and port held before ends first, and is heard to: no later end of it
        // can take the new one's place with it.
        EndReplaced(c);
        SetVerdict(c, true, false);
        Deliver(kIDNewIncomingConnection, c.address, c.guid);
    }
    else
    {
        SetVerdict(c, false, true);
        enet_peer_disconnect_later(c.peer, 0);
    }
}

Peer::Connection* Peer::OpenIncoming(const SystemAddress& address, const Connection* besides) const
{
    auto range = m_ByAddress.equal_range(address);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second != besides && !i->second->outgoing && i->second->accepted && !i->second->closing)
            return i->second;
    return nullptr;
}

void Peer::EndReplaced(const Connection& by)
{
    while (Connection* old = OpenIncoming(by.address, &by))
    {
        Note(by.address, "links replaced (a new link from the same port)",
             "Ended the link with " + by.address.ToString() +
                 ": a new link from its address and port has opened");
        const uint64_t guid = old->guid;
        ENetPeer* peer = old->peer;
        enet_peer_reset(peer);
        Release(m_Connections.find(peer));
        Deliver(kIDConnectionLost, by.address, guid);
    }
}

void Peer::DropStalledHandshakes()
{
    const uint64_t now = PeerTimeMs();
    for (auto it = m_Connections.begin(); it != m_Connections.end();)
    {
        Connection& c = *it->second;
        if (c.accepted || c.rejected || now < c.deadline)
        {
            ++it;
            continue;
        }
        Note(c.address, "links dropped (handshake unfinished)",
             "Dropped the link with " + c.address.ToString() + ": its handshake did not finish within " +
                 std::to_string(c.outgoing ? m_HandshakeTimeoutMs : kIncomingHandshakeTimeoutMs) + " ms");
        const bool outgoing = c.outgoing;
        const bool turnedAway = c.turnedAway;
        const SystemAddress address = c.address;
        const uint64_t guid = c.guid;
        DisconnectNow(c.peer, 0);
        Release(it++);
        if (outgoing)
            Deliver(turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, address, guid,
                    true);
    }
}
