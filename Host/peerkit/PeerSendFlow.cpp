// The send flow: messages held back, handed to ENet as the other side can take them, large ones a
// slice at a time within the link's room; and a sliced message taken in.
#include "Host/peerkit/Peer.h"

#include <algorithm>
#include <cstring>
#include <enet/enet.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Host/peerkit/PeerConnection.h"
#include "Host/peerkit/PeerWire.h"
#include "Host/peerkit/SendFlow.h"

using namespace peerkit;

namespace peerkit
{
void SentPacketFreed(ENetPacket* packet)
{
    FlowToken* token = static_cast<FlowToken*>(packet->userData);
    if (token == nullptr)
        return;
    packet->userData = nullptr;
    if (!token->flow)
    {
        delete token;
        return;
    }
    SendFlow& flow = *token->flow;
    if (token->seq >= flow.firstSeq && token->seq - flow.firstSeq < flow.flight.size())
    {
        SendFlow::Flight& f = flow.flight[token->seq - flow.firstSeq];
        f.done = true;
        f.read = token->read;
        flow.doneBehind += f.bytes;
        if (f.read && !flow.closing)
            flow.arrived += f.bytes;
    }
    while (!flow.flight.empty() && flow.flight.front().done)
    {
        const SendFlow::Flight f = flow.flight.front();
        flow.doneBehind -= std::min(flow.doneBehind, f.bytes);
        flow.inFlight -= std::min(flow.inFlight, f.bytes);
        *flow.peerBytes -= std::min(*flow.peerBytes, f.bytes);
        flow.flight.pop_front();
        ++flow.firstSeq;
        if (f.read)
            flow.Acknowledged(f.bytes);
    }
    // A link with nothing on its way gives back what its room grew by.
    if (!flow.slicing && flow.flight.empty())
        flow.Shrink();
    delete token;
}

void OwnBytes(ENetPeer* peer)
{
    std::set<ENetPacket*> done;
    for (ENetList* list :
         {&peer->outgoingCommands, &peer->sentReliableCommands, &peer->sentUnreliableCommands})
        for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it))
        {
            ENetPacket* packet = reinterpret_cast<ENetOutgoingCommand*>(it)->packet;
            if (!packet || packet->freeCallback != &SentPacketFreed || !packet->userData ||
                !done.insert(packet).second)
                continue;
            FlowToken* token = static_cast<FlowToken*>(packet->userData);
            if (!token->shared)
                continue;
            auto own =
                std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->dataLength);
            packet->data = const_cast<uint8_t*>(own->data());
            token->shared = std::move(own);
        }
}
} // namespace peerkit

namespace
{
// Pieces queued for an ENet peer or sent and not yet acknowledged, held messages counted as the
// pieces ENet will make of them.
Peer::PendingSends PendingPieces(const ENetPeer* p, const std::deque<ENetPacket*>& heldBack, size_t sliced,
                                 const SendFlow* flow)
{
    const size_t piece =
        std::max<size_t>(p->mtu - sizeof(ENetProtocolHeader) - sizeof(ENetProtocolSendFragment), 1);
    size_t held = 0;
    for (const ENetPacket* packet : heldBack)
    {
        const size_t left = packet->dataLength - (packet == heldBack.front() ? sliced : 0);
        held += std::max<size_t>((left + piece - 1) / piece, 1);
    }
    Peer::PendingSends pending;
    pending.handed = enet_list_size(const_cast<ENetList*>(&p->outgoingCommands)) +
                     enet_list_size(const_cast<ENetList*>(&p->sentReliableCommands));
    pending.pieces = pending.handed + held;
    pending.room = flow && flow->slicing ? flow->room + kSliceBytes : 0;
    pending.acknowledged = flow ? flow->acknowledged : 0;
    pending.arrived = flow ? flow->arrived : 0;
    pending.wants = flow ? flow->Wants() : 0;
    pending.waiting = flow ? flow->waiting : 0;
    pending.grown = flow ? flow->Grown() : 0;
    pending.window = p->windowSize;
    pending.roundTrip = p->roundTripTime;
    pending.incoming = p->incomingDataTotal;
    // A datagram timed out goes back to the front of the outgoing commands, its wait doubled.
    for (const ENetList* list : {&p->sentReliableCommands, &p->outgoingCommands})
        for (const ENetListNode* node = list->sentinel.next; node != &list->sentinel; node = node->next)
        {
            const ENetOutgoingCommand* command = reinterpret_cast<const ENetOutgoingCommand*>(node);
            if (command->sendAttempts > (list == &p->sentReliableCommands ? 1 : 0))
                pending.resendWait = std::max(pending.resendWait, command->roundTripTimeout);
        }
    return pending;
}
} // namespace

size_t Peer::GetPendingSends(const SystemAddress& address) const
{
    return GetPendingSendsOf(address).pieces;
}

Peer::PendingSends Peer::GetPendingSendsOf(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->accepted && !c->closing && c->peer
               ? PendingPieces(c->peer, c->held, c->sliced, c->flow.get())
               : PendingSends();
}

std::map<SystemAddress, Peer::PendingSends> Peer::GetPendingSendsOfAll() const
{
    std::map<SystemAddress, PendingSends> pending;
    for (const auto& entry : m_Connections)
        if (entry.second->accepted && !entry.second->closing && entry.second->peer)
            pending.emplace(entry.second->address,
                            PendingPieces(entry.second->peer, entry.second->held, entry.second->sliced,
                                          entry.second->flow.get()));
    return pending;
}

void Peer::SetSliceGrowthRoom(size_t bytes)
{
    m_SliceGrowth->limit = bytes > SIZE_MAX - m_SliceGrowth->grown ? SIZE_MAX : m_SliceGrowth->grown + bytes;
}

void Peer::SetSlicePace(size_t bytesPerMs)
{
    m_SliceGrowth->pace = bytesPerMs;
}

void Peer::SetSlicePaceOf(const SystemAddress& address, size_t bytesPerMs)
{
    Connection* c = Find(address);
    if (!c)
        return;
    c->slicePace = bytesPerMs;
    if (c->flow)
        c->flow->ownPace = bytesPerMs;
}

size_t Peer::GetSliceGrowth() const
{
    return m_SliceGrowth->grown;
}

size_t Peer::GetSliceGrowthRoom() const
{
    return m_SliceGrowth->Left();
}

size_t Peer::GetSliceGrowthKept() const
{
    return m_SliceGrowth->kept;
}

bool Peer::Send(const BitStream& stream, PeerReliability reliability, const SystemAddress& address,
                bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), reliability, address, broadcast);
}

bool Peer::Send(const uint8_t* bytes, size_t length, PeerReliability reliability,
                const SystemAddress& address, bool broadcast)
{
    return Send(bytes, length, reliability, address, broadcast, nullptr);
}

bool Peer::Send(const uint8_t* bytes, size_t length, PeerReliability reliability,
                const SystemAddress& address, bool broadcast,
                const std::shared_ptr<const std::vector<uint8_t>>* shared)
{
    if (!m_Host || length == 0 || length > m_OutgoingBytes)
        return false;
    // A long frame of sends keeps its links: the socket is serviced between them (before the links
    // are looked up, so a link it closes is not sent to).
    if (PeerTimeMs() - m_LastService >= static_cast<uint64_t>(kKeepAliveMs))
    {
        Service(0);
        if (!m_Host)
            return false;
    }
    // A message that goes in slices is copied once, its slices and every link it goes to sharing
    // the copy.
    std::shared_ptr<const std::vector<uint8_t>> copy;
    if (!shared && length > kSlicedFrom)
    {
        copy = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + length);
        shared = &copy;
        bytes = copy->data();
    }
    const enet_uint32 flags = reliability == kUnreliableSequenced ? 0 : ENET_PACKET_FLAG_RELIABLE;
    bool sent = false, refused = false;
    // Each link may hold its share of the budget (and at least one message at the largest size), so
    // a link that takes nothing leaves the others theirs.
    const size_t share = std::max(m_SendQueueLimit / static_cast<size_t>(std::max(m_Accepted, 1)),
                                  std::min(m_SendQueueLimit, m_OutgoingBytes));
    auto sendTo = [&](Connection& c)
    {
        // Past the budget, or the link's share of it, the message is refused for this link, which
        // goes on with what it holds.
        const size_t linkBytes = c.heldBytes + (c.flow ? c.flow->inFlight : 0);
        if (length > m_SendQueueLimit - std::min(m_SendQueueLimit, *m_QueuedSendBytes) ||
            length > share - std::min(share, linkBytes))
        {
            refused = true;
            return;
        }
        // A shared message's packet points at its bytes, which it holds until ENet frees it.
        ENetPacket* packet = enet_packet_create(shared ? const_cast<uint8_t*>(bytes) : bytes, length,
                                                shared ? flags | ENET_PACKET_FLAG_NO_ALLOCATE : flags);
        if (!packet)
        {
            refused = true;
            return;
        }
        if (shared)
        {
            FlowToken* token = new FlowToken;
            token->shared = *shared;
            packet->userData = token;
            packet->freeCallback = &SentPacketFreed;
        }
        c.held.push_back(packet);
        c.heldBytes += length;
        *m_QueuedSendBytes += length;
        m_Holding.insert(&c);
        HandOver(c);
        sent = true;
    };
    // One link is found by its address; a broadcast goes to every other. Sending changes neither
    // the connections nor their index.
    if (broadcast)
    {
        for (auto& entry : m_Connections)
            if (entry.second->accepted && !entry.second->closing && entry.second->address != address)
                sendTo(*entry.second);
    }
    else
    {
        for (auto range = m_ByAddress.equal_range(address); range.first != range.second; ++range.first)
            if (range.first->second->accepted && !range.first->second->closing)
                sendTo(*range.first->second);
    }
    // A broadcast with nobody to reach has nothing left undone.
    return broadcast ? !refused : sent;
}

bool Peer::SendShared(const std::shared_ptr<const std::vector<uint8_t>>& bytes, PeerReliability reliability,
                      const SystemAddress& address)
{
    return bytes && Send(bytes->data(), bytes->size(), reliability, address, false, &bytes);
}

bool Peer::HandOver(Connection& c)
{
    if (c.held.empty())
    {
        m_Holding.erase(&c);
        return false;
    }
    if (!c.flow)
    {
        c.flow = std::make_shared<SendFlow>();
        c.flow->peerBytes = m_QueuedSendBytes;
        c.flow->growth = m_SliceGrowth;
        c.flow->window = c.peer->windowSize;
        c.flow->lostSeen = c.peer->packetsLost;
        c.flow->ownPace = c.slicePace;
        c.peerBytes = m_QueuedSendBytes;
    }
    SendFlow& flow = *c.flow;
    // ENet holds what it sends to the limit of what it takes: ours was checked when it was sent.
    m_Host->maximumPacketSize = std::max(m_IncomingBytes, m_OutgoingBytes);
    bool handed = false;
    while (!c.held.empty())
    {
        ENetPacket* packet = c.held.front();
        const size_t bytes = packet->dataLength;
        // The other side takes no new message while its link's messages hold its limit (every peer
        // lets a link hold at least kWaitingBytesPerLink, whatever it takes itself): one goes once
        // those before it leave room, and one at a time when it is that large itself.
        if (!c.slicing && flow.inFlight > 0 &&
            bytes > kWaitingBytesPerLink - std::min(kWaitingBytesPerLink, flow.inFlight))
            break;
        if (bytes > kSlicedFrom)
        {
            if (!HandOverSlices(c, packet, handed))
                break;
            continue;
        }
        c.held.pop_front();
        c.heldBytes -= bytes;
        FlowToken* token = packet->userData ? static_cast<FlowToken*>(packet->userData) : new FlowToken;
        token->flow = c.flow;
        token->seq = flow.firstSeq + flow.flight.size();
        token->read = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        flow.Add(bytes);
        packet->userData = token;
        packet->freeCallback = &SentPacketFreed;
        // A refused packet is freed here, which settles its count.
        if (enet_peer_send(c.peer, 0, packet) != 0)
        {
            token->read = false;
            enet_packet_destroy(packet);
        }
        handed = true;
    }
    m_Host->maximumPacketSize = m_IncomingBytes;
    Widen(c);
    if (c.held.empty())
        m_Holding.erase(&c);
    return handed;
}

bool Peer::HandOverSlices(Connection& c, ENetPacket* packet, bool& handed)
{
    SendFlow& flow = *c.flow;
    const size_t bytes = packet->dataLength;
    // Announced once, when slicing starts, though no slice may go with it while those before it
    // hold the slices' room.
    // Datagrams ENet sent again since the last look: the room halves (ENet counts them afresh
    // every few seconds).
    if (c.peer->packetsLost != flow.lostSeen)
    {
        if (c.peer->packetsLost > flow.lostSeen)
            flow.Lost(PeerTimeMs(), c.peer->roundTripTime);
        flow.lostSeen = c.peer->packetsLost;
    }
    if (!c.slicing)
    {
        flow.Start(c.peer->roundTripTime);
        // The slices share the message's bytes (every message sliced is shared, see Send).
        c.slicing = static_cast<FlowToken*>(packet->userData)->shared;
        uint8_t head[kSlicedSize] = {kInternal, kSliced};
        PutU32(head + 2, static_cast<uint32_t>(bytes));
        ENetPacket* announce = enet_packet_create(head, sizeof head, ENET_PACKET_FLAG_RELIABLE);
        if (announce && enet_peer_send(c.peer, 0, announce) != 0)
            enet_packet_destroy(announce);
        handed = true;
        flow.slicing = true;
    }
    flow.Reach(c.peer->roundTripTime);
    flow.ToStart();
    flow.TakeWaiting(PeerTimeMs());
    flow.Pace(PeerTimeMs(), c.peer->roundTripTime);
    // A link with nothing on its way always takes a slice, whatever the pace (its clock held). A
    // slice lost and sent again holds up no more than its own room: those behind it go on while
    // what the other side holds for it, in order, stays within what it lets a link's messages hold.
    while (c.sliced < bytes && flow.OnTheWay() < flow.room && flow.inFlight < kWaitingBytesPerLink &&
           (flow.credit >= std::min(kSliceBytes, bytes - c.sliced) || flow.inFlight == 0))
    {
        const size_t n = std::min(kSliceBytes, bytes - c.sliced);
        flow.credit -= std::min(flow.credit, n);
        ENetPacket* slice = enet_packet_create(c.slicing->data() + c.sliced, n,
                                               ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE);
        if (!slice)
            break;
        FlowToken* token = new FlowToken;
        token->flow = c.flow;
        token->seq = flow.firstSeq + flow.flight.size();
        token->shared = c.slicing;
        token->read = true;
        flow.Add(n);
        slice->userData = token;
        slice->freeCallback = &SentPacketFreed;
        c.sliced += n;
        c.heldBytes -= n;
        if (enet_peer_send(c.peer, 0, slice) != 0)
        {
            token->read = false;
            enet_packet_destroy(slice);
        }
        handed = true;
    }
    if (c.sliced < bytes)
        return false;
    // Every slice is ENet's: the message itself goes, its bytes counted by its slices. The room it
    // grew to lasts while its slices are on their way.
    flow.slicing = false;
    flow.Wait(0);
    if (flow.flight.empty())
        flow.Shrink();
    c.held.pop_front();
    c.sliced = 0;
    c.slicing.reset();
    FlowToken* own = static_cast<FlowToken*>(packet->userData);
    packet->userData = nullptr;
    delete own;
    enet_packet_destroy(packet);
    return true;
}

void Peer::Widen(Connection& c)
{
    // ENet's own window (its 64 KiB) would hold a larger room back, the last slices of a message
    // included: ours bounds what it is given while the room is grown, which lasts until its slices
    // are all acknowledged; then the link has ENet's window back as it was agreed.
    const SendFlow& flow = *c.flow;
    if (c.slicing || flow.room > kSlicesFirstHeld)
    {
        c.peer->windowSize = std::max(flow.window, static_cast<uint32_t>(flow.room + 2 * kSliceBytes));
        m_Widened.insert(&c);
        return;
    }
    c.peer->windowSize = flow.window;
    m_Widened.erase(&c);
}

void Peer::HandOverAll()
{
    if (!m_Host)
        return;
    // A link whose slices were all acknowledged since it last sent holds nothing back: its window
    // goes back here.
    for (auto it = m_Widened.begin(); it != m_Widened.end();)
    {
        Connection* c = *it++;
        if (c->held.empty())
            Widen(*c);
    }
    if (*m_QueuedSendBytes == 0)
        return;
    bool handed = false;
    // A link whose messages all go leaves the set as it is handed over.
    for (auto it = m_Holding.begin(); it != m_Holding.end();)
    {
        Connection* c = *it++;
        handed |= HandOver(*c);
    }
    if (handed)
        enet_host_flush(m_Host);
}

size_t Peer::GetHeldSends(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->accepted && !c->closing ? c->held.size() : 0;
}

void Peer::Assemble(Connection& c, const uint8_t* bytes, size_t length)
{
    if (length > c.assembling - c.assembled.size())
    {
        // A slice past the length it announced: the link is not ours to trust any more.
        LoseLink(c, "its message ran past the length it announced");
        return;
    }
    c.assembled.insert(c.assembled.end(), bytes, bytes + length);
    if (c.assembled.size() < c.assembling)
        return;
    std::unique_ptr<PeerPacket> packet(new PeerPacket);
    packet->data.swap(c.assembled);
    packet->sender = c.address;
    packet->guid = c.guid;
    m_Queue.push_back(std::move(packet));
    c.assembling = 0;
}
