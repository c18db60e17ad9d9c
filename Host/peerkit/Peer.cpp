#include "Host/peerkit/Peer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/time.h>

#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/PeerConnection.h"
#include "Host/peerkit/PeerWire.h"
#include "Host/peerkit/SendFlow.h"
#include "Host/peerkit/StrangerTables.h"
#include "Host/peerkit/StringCompressor.h"

using namespace peerkit;

namespace
{
const uint64_t kScanEveryMs = 20;
// A client starts its link over this often at most (the handshake again, then a new connect).
const int kLinkStarts = 3;
// Pings awaiting their pong, and how long one waits.
const size_t kPingsAwaited = 64;
const uint64_t kPongWaitMs = 10000;
// Lines of the peer's own written per period in all, the rest counted.
const size_t kLogLinesPerPeriod = 20;

// Peers may run on threads of their own: the map of hosts is shared.
std::mutex& HostsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<ENetHost*, Peer*>& Hosts()
{
    static std::map<ENetHost*, Peer*> hosts;
    return hosts;
}

Peer* PeerOf(ENetHost* host)
{
    std::lock_guard<std::mutex> hold(HostsLock());
    auto found = Hosts().find(host);
    return found != Hosts().end() ? found->second : nullptr;
}

// A server's socket holds a burst of a flood between two pumps (the kernel may cap it lower).
const int kReceiveBufferBytes = 4 << 20;

bool EnetReady()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}
} // namespace

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a;
    a.s_addr = binaryAddress;
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

bool SystemAddress::FromText(const std::string& host, uint16_t port, SystemAddress& address)
{
    if (!EnetReady() || host.empty())
        return false;
    ENetAddress a;
    if (enet_address_set_host(&a, host.c_str()) != 0)
        return false;
    address.binaryAddress = a.host;
    address.port = port;
    return true;
}

namespace
{
std::atomic<uint64_t (*)()> g_PeerClock{nullptr};
} // namespace

void SetPeerClock(uint64_t (*clock)())
{
    g_PeerClock.store(clock);
}

uint64_t PeerTimeMs()
{
    if (uint64_t(*clock)() = g_PeerClock.load())
        return clock();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string GuidToString(uint64_t guid)
{
    return std::to_string(guid);
}

Peer::Peer()
    : m_Passwords(new PasswordGuard(kPasswordFailureAddresses, kPasswordFailureNetworks)),
      m_Links(new LinksUnderWay), m_Throttle(new LogThrottle), m_SliceGrowth(std::make_shared<SliceGrowth>())
{
    m_Throttle->SetBudget(kLogLinesPerPeriod);
    // Straight from the kernel: the crypto library's generator would load its configuration at
    // start for an id that is no secret (the handshake's nonces still come from it).
    if (getrandom(&m_Guid, sizeof m_Guid, GRND_NONBLOCK) != ssize_t(sizeof m_Guid) || m_Guid == 0)
        m_Guid = PeerTimeMs() ^ reinterpret_cast<uintptr_t>(this);
}

Peer::~Peer()
{
    Shutdown(0);
    EVP_MD_CTX_free(m_NonceInner);
    EVP_MD_CTX_free(m_NonceOuter);
    EVP_MD_CTX_free(m_NonceWork);
}

bool Peer::Startup(int slots, uint16_t port, const std::string& bindAddress, bool incoming)
{
    if (m_Host || !EnetReady() || slots < 1)
        return false;
    ENetAddress address;
    if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return false;
    address.port = port;
    const int links = incoming ? std::min(kLinksUnderWay, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID) -
                                                              slots - kGoodbyeSlots)
                               : 0;
    if (incoming && links < kMinLinksPerAddress)
        return false;
    m_Links->Clear();
    m_Links->SetLimits(static_cast<size_t>(links),
                       incoming ? static_cast<size_t>(std::max(kMinLinksPerAddress, links / 4)) : 0);
    m_Host = enet_host_create(&address, static_cast<size_t>(slots + kGoodbyeSlots + links), kChannels, 0, 0);
    if (!m_Host)
        return false;
    // The host holds its whole limit and counts a few of them (see kPeersCountedAtLeast); a server
    // holds its low peers aside for the links it will judge (see kStrangersWalkedEveryMs).
    m_PeerLimit = m_Host->peerCount;
    m_CountAll = std::min(m_PeerLimit, static_cast<size_t>(kPeersCountedAtLeast));
    m_CountLow = 0;
    m_LowPeers = incoming ? std::min(m_PeerLimit, static_cast<size_t>(slots + kGoodbyeSlots)) : 0;
    m_HeldLow.assign(m_LowPeers, 0);
    for (size_t i = 0; i < m_LowPeers; ++i)
        HoldLowPeer(static_cast<ENetPeerIndex>(i));
    m_Moved.clear();
    m_LastFullWalk = 0;
    m_Host->peerCount = WalkedEachService();
    m_Slots = slots;
    m_LastService = PeerTimeMs();
    if (RAND_bytes(m_Secret, sizeof m_Secret) != 1 &&
        getrandom(m_Secret, sizeof m_Secret, 0) != static_cast<ssize_t>(sizeof m_Secret))
    {
        enet_host_destroy(m_Host);
        m_Host = nullptr;
        return false;
    }
    KeyNonces();
    m_Host->maximumPacketSize = m_IncomingBytes;
    m_Host->maximumWaitingData = m_WaitingBytes;
    m_Host->intercept = &Peer::Intercept;
    enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
    // A server learns when each datagram arrived (see WaitedMs): the first ask turns the kernel's
    // stamps on.
    timeval stamp = {};
    if (incoming)
        ioctl(m_Host->socket, SIOCGSTAMP, &stamp);
    std::lock_guard<std::mutex> hold(HostsLock());
    Hosts()[m_Host] = this;
    return true;
}

void Peer::Shutdown(int timeoutMs)
{
    if (!m_Host)
        return;
    // Messages held back go first, as far as the wait allows: a goodbye takes no more.
    const uint64_t drainEnd = PeerTimeMs() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    while (m_Host && !m_InService && !m_Holding.empty() && PeerTimeMs() < drainEnd)
        Service(5);
    if (!m_Host)
        return;
    // The goodbyes are walked with every peer; none is held aside any more.
    for (size_t i = 0; i < m_LowPeers; ++i)
        if (m_HeldLow[i])
            m_Host->peers[i].state = ENET_PEER_STATE_DISCONNECTED;
    m_LowPeers = 0;
    m_HeldLow.clear();
    m_Moved.clear();
    m_Host->peerCount = m_CountAll;
    timeoutMs = static_cast<int>(drainEnd - std::min(drainEnd, PeerTimeMs()));
    // A goodbye drops what the other side has not yet acknowledged, so with time to wait the goodbye
    // goes once the packets sent before it are through; at the end of the wait it goes regardless.
    bool waiting = false;
    for (auto& entry : m_Connections)
    {
        Connection& c = *entry.second;
        if (c.accepted)
        {
            if (timeoutMs > 0)
                enet_peer_disconnect_later(c.peer, kGoodbye);
            else
                enet_peer_disconnect(c.peer, kGoodbye);
            waiting = true;
        }
    }
    // Let the notices leave; events that come meanwhile are dropped.
    const uint64_t end = PeerTimeMs() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    enet_host_flush(m_Host);
    while (waiting)
    {
        if (PeerTimeMs() >= end)
        {
            for (size_t i = 0; i < m_Host->peerCount; ++i)
                if (m_Host->peers[i].state == ENET_PEER_STATE_DISCONNECT_LATER)
                    enet_peer_disconnect(&m_Host->peers[i], kGoodbye);
            enet_host_flush(m_Host);
            break;
        }
        ENetEvent event;
        const int got = enet_host_service(m_Host, &event, 5);
        if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        waiting = false;
        for (size_t i = 0; i < m_Host->peerCount; ++i)
            if (m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                waiting = true;
    }
    {
        std::lock_guard<std::mutex> hold(HostsLock());
        Hosts().erase(m_Host);
    }
    m_Host->peerCount = m_PeerLimit;
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Connections.clear();
    m_ByAddress.clear();
    m_Holding.clear();
    m_Widened.clear();
    m_Closing.clear();
    m_AcceptedGuids.clear();
    m_Accepted = m_AcceptedIncoming = m_RefusedIncoming = 0;
    m_Queue.clear();
    m_Dials.clear();
    m_DialsByTarget.clear();
    m_Links->Clear();
    m_Passwords->Clear();
    m_Pinged.clear();
    m_ReplyCredit.clear();
    m_CreditAge.clear();
}

bool Peer::WaitForTraffic(int timeoutMs)
{
    if (!m_Host)
        return false;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    return enet_socket_wait(m_Host->socket, &condition, static_cast<enet_uint32>(std::max(timeoutMs, 0))) ==
               0 &&
           (condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
}

bool Peer::WaitForTrafficOnEither(const Peer& a, const Peer& b, int timeoutMs)
{
    pollfd sockets[2];
    nfds_t count = 0;
    for (const Peer* peer : {&a, &b})
        if (peer->m_Host)
            sockets[count++] = {peer->m_Host->socket, POLLIN, 0};
    if (count == 0)
        return false;
    // A signal (the tool's stop) ends the wait early, as traffic does.
    return poll(sockets, count, std::max(timeoutMs, 0)) > 0;
}

uint16_t Peer::GetBoundPort() const
{
    if (!m_Host)
        return 0;
    ENetAddress bound;
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        return m_Host->address.port;
    return bound.port;
}

int Peer::GetSlotCount() const
{
    return m_Host ? m_Slots : 0;
}

SystemAddress Peer::GetInternalID() const
{
    SystemAddress s;
    if (!m_Host)
        return s;
    ENetAddress bound;
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        bound = m_Host->address;
    return FromEnet(bound);
}

void Peer::CloseConnection(const SystemAddress& address, bool sendNotification)
{
    for (auto range = m_DialsByTarget.equal_range(address); range.first != range.second;
         range = m_DialsByTarget.equal_range(address))
        EraseDial(range.first->second);
    Connection* found = Find(address);
    if (found)
        Close(*found, sendNotification);
}

namespace
{

// A reason's packet is freed once the other side has acknowledged it (or the link is reset).
void ReasonFreed(ENetPacket* packet)
{
    std::shared_ptr<int>* reasons = static_cast<std::shared_ptr<int>*>(packet->userData);
    packet->userData = nullptr;
    if (!reasons)
        return;
    --**reasons;
    delete reasons;
}
} // namespace

bool Peer::CloseConnection(const SystemAddress& address, const BitStream& reason, int waitMs)
{
    Connection* found = Find(address);
    if (!m_Host || !found || !found->accepted || found->closing || !found->peer)
        return false;
    Connection& c = *found;
    // It no longer speaks for its address: its client may dial again from it (its guid is free),
    // and what it still sends, or its end, is not heard.
    CountConnection(c, -1);
    c.closing = true;
    CountConnection(c, 1);
    // What it holds back would only go after the reason: it goes now, and the reason is next. On
    // channel 1 it waits for nothing sent before it on channel 0, and the other side never takes it
    // as a slice of a message it has half taken.
    c.DropHeld();
    m_Holding.erase(&c);
    OwnBytes(c.peer);
    if (!c.reasons)
        c.reasons = std::make_shared<int>(0);
    ENetPacket* packet =
        enet_packet_create(reason.GetData(), reason.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet)
    {
        ++*c.reasons;
        packet->userData = new std::shared_ptr<int>(c.reasons);
        packet->freeCallback = &ReasonFreed;
        if (enet_peer_send(c.peer, 1, packet) != 0)
            enet_packet_destroy(packet);
    }
    if (waitMs <= 0)
    {
        enet_host_flush(m_Host);
        Close(c, false);
        return true;
    }
    c.goodbyeAt = PeerTimeMs() + static_cast<uint64_t>(waitMs);
    m_Closing.insert(&c);
    return true;
}

void Peer::SayGoodbyes(uint64_t now)
{
    for (auto it = m_Closing.begin(); it != m_Closing.end();)
    {
        Connection* c = *it++;
        if (*c->reasons > 0 && now < c->goodbyeAt)
            continue;
        m_Closing.erase(c);
        Close(*c, true);
    }
}

void Peer::Close(Connection& c, bool sendNotification)
{
    m_Closing.erase(&c);
    // Nothing more goes on a closing link: what it held back goes now (a message shared with other
    // links included), and what ENet frees of it is no reading.
    c.DropHeld();
    m_Holding.erase(&c);
    m_Widened.erase(&c);
    // A goodbye holds the ENet peer until it is acknowledged, which a stalled link never does:
    // past a few incoming links saying goodbye, it goes once and the peer is freed at once.
    if (sendNotification && (c.outgoing || m_RefusedIncoming < kGoodbyeSlots))
    {
        SetVerdict(c, false, true);
        enet_peer_disconnect(c.peer, kGoodbye);
    }
    else if (sendNotification)
    {
        DisconnectNow(c.peer, kGoodbye);
        Release(m_Connections.find(c.peer));
    }
    else
    {
        enet_peer_reset(c.peer);
        Release(m_Connections.find(c.peer));
    }
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->accepted && !c->closing;
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->accepted && !c->closing && c->peer ? static_cast<int>(c->peer->lastRoundTripTime) : -1;
}

int Peer::GetAveragePing(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->accepted && !c->closing && c->peer ? static_cast<int>(c->peer->roundTripTime) : -1;
}

void Peer::Adopt(void* key, std::unique_ptr<Connection> c)
{
    auto found = m_Connections.find(key);
    if (found != m_Connections.end())
        Release(found);
    CountConnection(*c, 1);
    m_ByAddress.emplace(c->address, c.get());
    m_Connections[key] = std::move(c);
}

std::unique_ptr<Peer::Connection> Peer::Release(std::map<void*, std::unique_ptr<Connection>>::iterator it)
{
    std::unique_ptr<Connection> c = std::move(it->second);
    m_Connections.erase(it);
    CountConnection(*c, -1);
    auto range = m_ByAddress.equal_range(c->address);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second == c.get())
        {
            m_ByAddress.erase(i);
            break;
        }
    m_Holding.erase(c.get());
    m_Widened.erase(c.get());
    m_Closing.erase(c.get());
    if (m_LowPeers != 0 && c->peer)
    {
        const ENetPeerIndex index = c->peer->incomingPeerID;
        for (auto moved = m_Moved.begin(); moved != m_Moved.end();)
            moved =
                moved->to == index && moved->address == c->address ? m_Moved.erase(moved) : std::next(moved);
        HoldLowPeer(index);
    }
    return c;
}

void Peer::SetVerdict(Connection& c, bool accepted, bool rejected)
{
    CountConnection(c, -1);
    c.accepted = accepted;
    c.rejected = rejected;
    CountConnection(c, 1);
}

void Peer::CountConnection(const Connection& c, int sign)
{
    if (c.accepted)
    {
        m_Accepted += sign;
        m_AcceptedIncoming += c.outgoing ? 0 : sign;
    }
    if (c.accepted && !c.closing)
    {
        int& held = m_AcceptedGuids[c.guid];
        held += sign;
        if (held <= 0)
            m_AcceptedGuids.erase(c.guid);
    }
    if (c.rejected && !c.outgoing)
        m_RefusedIncoming += sign;
}

Peer::Connection* Peer::Find(const SystemAddress& address) const
{
    // An open link first, then one under way, then one on its way out (closing or refused): a
    // client dialling again from the address of a closing link is the one the address means.
    Connection* best = nullptr;
    auto going = [](const Connection* c) { return c->rejected || c->closing; };
    auto range = m_ByAddress.equal_range(address);
    for (auto i = range.first; i != range.second; ++i)
    {
        Connection* c = i->second;
        if (c->accepted && !c->closing)
            return c;
        if (!best || (going(best) && !going(c)))
            best = c;
    }
    return best;
}

size_t Peer::GetReceivingBytes(const SystemAddress& address) const
{
    const Connection* c = Find(address);
    return c && c->peer ? c->peer->totalWaitingData : 0;
}

void Peer::SetMessageLimits(size_t incomingBytes, size_t waitingBytes, size_t outgoingBytes)
{
    m_IncomingBytes = std::max<size_t>(incomingBytes, 1);
    m_WaitingBytes = std::max<size_t>(waitingBytes, 1);
    m_OutgoingBytes = std::max<size_t>(outgoingBytes, 1);
    if (!m_Host)
        return;
    m_Host->maximumPacketSize = m_IncomingBytes;
    m_Host->maximumWaitingData = m_WaitingBytes;
}

int Peer::GetConnectionCount() const
{
    return m_Accepted;
}

bool Peer::Ping(const std::string& host, uint16_t port)
{
    SystemAddress target;
    if (!m_Host || !SystemAddress::FromText(host, port, target))
        return false;
    uint8_t bytes[13];
    std::memcpy(bytes, kUnconnectedMagic, 4);
    bytes[4] = kUnconnectedPing;
    const uint64_t now = PeerTimeMs();
    PutU64(bytes + 5, now);
    for (auto it = m_Pinged.begin(); it != m_Pinged.end();)
        it = now >= it->second ? m_Pinged.erase(it) : std::next(it);
    if (m_Pinged.size() >= kPingsAwaited)
        m_Pinged.erase(std::min_element(m_Pinged.begin(), m_Pinged.end(),
                                        [](const std::pair<const SystemAddress, uint64_t>& a,
                                           const std::pair<const SystemAddress, uint64_t>& b)
                                        { return a.second < b.second; }));
    m_Pinged[target] = now + kPongWaitMs;
    ENetAddress address = ToEnet(target);
    ENetBuffer buffer;
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    return enet_socket_send(m_Host->socket, &address, &buffer, 1) == static_cast<int>(sizeof bytes);
}

void Peer::Deliver(uint8_t id, const SystemAddress& sender, uint64_t guid, bool outgoing)
{
    std::unique_ptr<PeerPacket> packet(new PeerPacket);
    packet->data.push_back(id);
    packet->sender = sender;
    packet->guid = guid;
    packet->outgoing = outgoing;
    packet->local = true;
    m_Queue.push_back(std::move(packet));
}

uint64_t Peer::WaitedMs() const
{
    // The kernel's time of the datagram just read; none while a test holds the peers' clock.
    if (g_PeerClock.load() != nullptr)
        return 0;
    timeval stamp = {}, now = {};
    if (ioctl(m_Host->socket, SIOCGSTAMP, &stamp) != 0 || gettimeofday(&now, nullptr) != 0)
        return 0;
    const int64_t waited = (static_cast<int64_t>(now.tv_sec) - stamp.tv_sec) * 1000 +
                           (static_cast<int64_t>(now.tv_usec) - stamp.tv_usec) / 1000;
    return waited > 0 ? static_cast<uint64_t>(waited) : 0;
}

void Peer::Service(int timeoutMs)
{
    if (!m_Host || m_InService)
        return;
    m_InService = true;
    ServiceOnce(timeoutMs);
    m_InService = false;
    // The hook may do anything now, shut the peer down included.
    std::vector<std::string> lines;
    lines.swap(m_HeldLines);
    for (const std::string& line : lines)
        if (m_Log)
            m_Log(line);
}

void Peer::WriteLine(const std::string& line)
{
    if (m_InService)
        m_HeldLines.push_back(line);
    else if (m_Log)
        m_Log(line);
}

void Peer::ServiceOnce(int timeoutMs)
{
    // One ENet service reads at most 256 datagrams: the socket is read again while it holds more,
    // until the budget is spent.
    const uint64_t start = PeerTimeMs();
    m_LastService = start;
    // The links under way are walked every few milliseconds (and whenever a datagram for one of them
    // is read, see CountFor); the judged links at every service.
    const bool walkAll = start - m_LastFullWalk >= static_cast<uint64_t>(kStrangersWalkedEveryMs);
    if (walkAll)
        m_LastFullWalk = start;
    int wait = timeoutMs;
    do
    {
        m_Host->peerCount = walkAll ? m_CountAll : WalkedEachService();
        ENetEvent event;
        int got = enet_host_service(m_Host, &event, static_cast<enet_uint32>(wait));
        while (got > 0 && m_Host)
        {
            HandleEvent(&event);
            if (!m_Host)
                break;
            got = enet_host_check_events(m_Host, &event);
        }
        // Acknowledgements may have made room for what is held back.
        HandOverAll();
        wait = 0;
    } while (m_Host && PeerTimeMs() - start < static_cast<uint64_t>(std::max(m_ServiceBudgetMs, 0)) &&
             WaitForTraffic(0));
    // After the events: an answer that came during a long frame still counts.
    if (!m_Host)
        return;
    m_Host->peerCount = WalkedEachService();
    const uint64_t now = PeerTimeMs();
    m_LastService = now;
    ServiceDials(now);
    if (!m_Closing.empty())
        SayGoodbyes(now);
    m_Throttle->Flush(now, [this](const std::string& line) { WriteLine(line); });
    // The scans of every link, a few times a second rather than at every datagram.
    if (now - m_LastScan < kScanEveryMs)
        return;
    m_LastScan = now;
    ScanLinks(now);
    DropStalledHandshakes();
}

void Peer::HandleEvent(void* raw)
{
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    auto found = m_Connections.find(event.peer);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        if (found != m_Connections.end())
        {
            // Our link is open: we name ourselves, and wait for the server's verdict.
            Connection& c = *found->second;
            if (c.outgoing && !c.accepted && !c.rejected)
            {
                uint8_t identify[kIdentifySize] = {kInternal, kIdentify};
                PutU64(identify + 2, m_Guid);
                enet_peer_send(event.peer, 0,
                               enet_packet_create(identify, sizeof identify, ENET_PACKET_FLAG_RELIABLE));
            }
            break;
        }
        // An incoming link: only a connect with a ticket of ours gets this far. It stays among the
        // links under way until its client names itself.
        const SystemAddress from = FromEnet(event.peer->address);
        if (!m_Links->Has(from))
        {
            DisconnectNow(event.peer, 0);
            break;
        }
        std::unique_ptr<Connection> c(new Connection);
        c->peer = event.peer;
        c->address = from;
        c->deadline = PeerTimeMs() + kIncomingHandshakeTimeoutMs;
        Adopt(event.peer, std::move(c));
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        if (found == m_Connections.end())
            break;
        std::unique_ptr<Connection> c = Release(found);
        if (!c->outgoing && !c->accepted && !c->rejected)
            m_Links->Erase(c->address);
        // A closing link's end is not heard: its address may be another link's by now.
        if (c->accepted)
        {
            if (!c->closing)
                Deliver(event.data == kGoodbye ? kIDDisconnectionNotification : kIDConnectionLost, c->address,
                        c->guid, c->outgoing);
        }
        else if (c->outgoing && !c->rejected && PeerTimeMs() < c->deadline && c->restarts < kLinkStarts - 1)
            Redial(*c);
        else if (c->outgoing && !c->rejected)
            Deliver(c->turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, c->address,
                    c->guid, true);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        const uint8_t* bytes = event.packet->data;
        const size_t length = event.packet->dataLength;
        // What a closing link still sends is not taken: its address may be another link's by now.
        if (found != m_Connections.end() && !found->second->closing)
        {
            Connection& c = *found->second;
            // Slices come on channel 0; a reason a closing link is told comes on channel 1.
            if (c.assembling > 0 && event.channelID == 0)
                Assemble(c, bytes, length);
            else if (length > 0 && bytes[0] == kInternal)
                HandleInternal(c, bytes, length);
            else if (c.accepted && c.outgoing && m_NatAttached && length == 8 && bytes[0] == kIDNatConnectAt)
            {
                std::unique_ptr<PeerPacket> packet(new PeerPacket);
                packet->data = {kIDNatPunchthroughSucceeded, bytes[1]};
                std::memcpy(&packet->sender.binaryAddress, bytes + 2, 4);
                packet->sender.port = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
                packet->local = true;
                m_Queue.push_back(std::move(packet));
            }
            else if (c.accepted && length > 0)
            {
                std::unique_ptr<PeerPacket> packet(new PeerPacket);
                packet->data.assign(bytes, bytes + length);
                packet->sender = c.address;
                packet->guid = c.guid;
                packet->outgoing = c.outgoing;
                m_Queue.push_back(std::move(packet));
            }
        }
        enet_packet_destroy(event.packet);
        break;
    }
    default:
        break;
    }
}

void Peer::LoseLink(Connection& c, const std::string& why)
{
    Note(c.address, "links dropped (broken messages)",
         "Dropped the link with " + c.address.ToString() + ": " + why);
    const bool accepted = c.accepted && !c.closing;
    const SystemAddress address = c.address;
    const uint64_t guid = c.guid;
    const bool outgoing = c.outgoing;
    ENetPeer* peer = c.peer;
    enet_peer_reset(peer);
    Release(m_Connections.find(peer));
    if (accepted)
        Deliver(kIDConnectionLost, address, guid, outgoing);
}

void Peer::HandleInternal(Connection& c, const uint8_t* bytes, size_t length)
{
    if (length == kSlicedSize && bytes[1] == kSliced)
    {
        // A large message comes in slices: it is taken up to the size a message may have here.
        const size_t total = GetU32(bytes + 2);
        if (!c.accepted)
            return;
        if (total <= kSlicedFrom || total > m_IncomingBytes)
        {
            LoseLink(c, "it announced a message of " + std::to_string(total) +
                            " bytes, more than a message may take here");
            return;
        }
        c.assembling = total;
        c.assembled.clear();
        return;
    }
    if (!c.outgoing)
    {
        if (length == kIdentifySize && bytes[1] == kIdentify && !c.accepted && !c.rejected && c.guid == 0)
            JudgeLink(c, GetU64(bytes + 2));
        return;
    }
    if (length == kMovedSize && bytes[1] == kMoved && c.accepted)
    {
        // The server moved our link to another of its peers: what we send from now on goes there.
        const uint16_t index = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
        if (index < ENET_PROTOCOL_MAXIMUM_PEER_ID)
            c.peer->outgoingPeerID = index;
        return;
    }
    if (length != 3 || bytes[1] != kVerdict || c.accepted || c.rejected)
        return;
    const uint8_t verdict = bytes[2];
    if (verdict == kIDConnectionRequestAccepted)
    {
        SetVerdict(c, true, false);
        // The dial's limit was the connect's: the open link is given up on ENet's usual timeouts, as
        // the server's side of it is, not after the dial's few seconds without an acknowledgement.
        enet_peer_timeout(c.peer, 0, 0, 0);
    }
    else if (verdict == kIDAlreadyConnected || verdict == kIDNoFreeIncomingConnections)
        SetVerdict(c, false, true);
    else
        return;
    Deliver(verdict, c.address, c.guid, true);
}

int Peer::Intercept(ENetHost* host, ENetEvent* event)
{
    (void)event;
    Peer* peer = PeerOf(host);
    if (!peer)
        return 0;
    const SystemAddress from = FromEnet(host->receivedAddress);
    if (host->receivedDataLength < kDatagramHeader ||
        std::memcmp(host->receivedData, kUnconnectedMagic, 4) != 0)
    {
        if (peer->RefuseUnproven(host->receivedData, host->receivedDataLength, from))
            return 1;
        peer->CountFor(host->receivedData, host->receivedDataLength, from);
        return 0;
    }
    peer->DeliverUnconnected(host->receivedData, host->receivedDataLength, from);
    return 1;
}

std::unique_ptr<PeerPacket> Peer::Receive()
{
    if (m_Queue.empty())
        Service(0);
    return ReceiveQueued();
}

void Peer::Flush()
{
    if (m_Host)
        enet_host_flush(m_Host);
}

std::unique_ptr<PeerPacket> Peer::ReceiveQueued()
{
    if (m_Queue.empty())
        return nullptr;
    std::unique_ptr<PeerPacket> packet = std::move(m_Queue.front());
    m_Queue.pop_front();
    return packet;
}

void Peer::Note(const SystemAddress& about, const std::string& kind, const std::string& line)
{
    m_Throttle->Write(about, kind, line, PeerTimeMs(), [this](const std::string& text) { WriteLine(text); });
}

void Peer::NoteFull(const SystemAddress& from)
{
    SystemAddress address;
    address.binaryAddress = from.binaryAddress;
    Note(address, "connections refused (no free slot)",
         "Refused the connection from " + from.ToString() + ": all " + std::to_string(m_MaxIncoming) +
             " player slots are taken");
}

void Peer::RegisterRPC(const std::string& name, RPCHandler handler)
{
    m_RPCs[name] = std::move(handler);
}

void Peer::WriteRPCPacket(BitStream& out, const std::string& name, const BitStream& payload, bool timestamp,
                          uint64_t time)
{
    out.WriteU8(kIDRemoteProcedureCall);
    out.WriteBit(timestamp);
    if (timestamp)
        out.WriteU64(time);
    EncodeString(name, kStringCompressorMaxCharacters, out);
    out.WriteU32(static_cast<uint32_t>(payload.GetNumberOfBitsUsed()));
    out.WriteStream(payload);
}

bool Peer::RPC(const std::string& name, const BitStream& payload, const SystemAddress& address,
               bool broadcast, bool timestamp)
{
    return RPC(name, payload, address, broadcast, timestamp, PeerTimeMs(), nullptr);
}

bool Peer::RPC(const std::string& name, const BitStream& payload, const SystemAddress& address,
               bool broadcast, bool timestamp, uint64_t time, const BitStream* prefix)
{
    BitStream packet;
    if (prefix)
        packet.WriteBytes(prefix->GetData(), prefix->GetNumberOfBytesUsed());
    WriteRPCPacket(packet, name, payload, timestamp, time);
    return Send(packet, kReliableOrdered, address, broadcast);
}

bool Peer::OpenNat(uint64_t targetGuid, const SystemAddress& facilitator)
{
    if (!m_NatAttached)
        return false;
    uint8_t request[9];
    request[0] = kIDNatPunchthroughRequest;
    PutU64(request + 1, targetGuid);
    return Send(request, sizeof request, kReliableOrdered, facilitator, false);
}

std::string Peer::HandleRPCPacket(const uint8_t* bytes, size_t length, const SystemAddress& sender)
{
    BitStream stream(bytes, length);
    uint8_t id = 0;
    bool stamped = false;
    uint64_t time = 0;
    if (!stream.ReadU8(id) || id != kIDRemoteProcedureCall || !stream.ReadBit(stamped) ||
        (stamped && !stream.ReadU64(time)))
        return "Malformed remote procedure call packet";
    std::string name;
    uint32_t bits = 0;
    if (!DecodeString(name, kStringCompressorMaxCharacters, stream) || !stream.ReadU32(bits) ||
        bits > stream.GetNumberOfUnreadBits())
        return "Malformed remote procedure call packet";
    auto found = m_RPCs.find(name);
    if (found == m_RPCs.end())
        return "Unknown remote procedure call " + name;
    BitStream payload;
    stream.ReadStream(payload, bits);
    found->second(payload, sender, time);
    return std::string();
}
