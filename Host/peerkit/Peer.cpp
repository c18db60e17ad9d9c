#include "Host/peerkit/Peer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include "Host/peerkit/StringCompressor.h"

namespace
{
// Internal packets start with this byte; the engine's identifiers never use it.
const uint8_t kInternal = 0xF0;
enum
{
    kChallenge = 1,
    kResponse = 2,
    kVerdict = 3,
};
const size_t kNonceSize = 16;
const size_t kMacSize = 32;
const enet_uint32 kGoodbye = 1;
const uint8_t kUnconnectedMagic[4] = {'V', 'P', 'K', 'P'};
enum
{
    kUnconnectedPing = 1,
    kUnconnectedPong = 2,
};
const size_t kChannels = 2;

std::map<ENetHost*, Peer*>& Hosts()
{
    static std::map<ENetHost*, Peer*> hosts;
    return hosts;
}

bool EnetReady()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}

std::vector<uint8_t> PasswordKey(const std::string& password)
{
    if (password.empty())
        return {};
    std::vector<uint8_t> key(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
    return key;
}

void Mac(const std::vector<uint8_t>& key, const uint8_t* nonce, uint64_t guid, uint8_t out[kMacSize])
{
    uint8_t message[kNonceSize + 8];
    std::memcpy(message, nonce, kNonceSize);
    for (int i = 0; i < 8; ++i)
        message[kNonceSize + i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
    static const uint8_t kNoKey = 0;
    unsigned int length = kMacSize;
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message, sizeof message,
         out, &length);
}

void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

uint64_t GetU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

SystemAddress FromEnet(const ENetAddress& a)
{
    SystemAddress s;
    s.binaryAddress = a.host;
    s.port = a.port;
    return s;
}

ENetAddress ToEnet(const SystemAddress& s)
{
    ENetAddress a;
    a.host = s.binaryAddress;
    a.port = s.port;
    return a;
}
} // namespace

struct Peer::Connection
{
    ENetPeer* peer = nullptr;
    bool outgoing = false;
    bool accepted = false;
    bool rejected = false; // a verdict other than accepted was given or received
    uint64_t guid = 0;
    std::vector<uint8_t> key; // outgoing: digest of the password to answer with
    uint8_t nonce[kNonceSize] = {};
    SystemAddress address;
    uint64_t deadline = 0; // PeerTimeMs() by which the handshake must be done
};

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

uint64_t PeerTimeMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string GuidToString(uint64_t guid)
{
    return std::to_string(guid);
}

Peer::Peer()
{
    // Straight from the kernel: the crypto library's generator would load its configuration at
    // start for an id that is no secret (the handshake's nonces still come from it).
    if (getrandom(&m_Guid, sizeof m_Guid, GRND_NONBLOCK) != ssize_t(sizeof m_Guid) || m_Guid == 0)
        m_Guid = PeerTimeMs() ^ reinterpret_cast<uintptr_t>(this);
}

Peer::~Peer()
{
    Shutdown(0);
}

bool Peer::Startup(int slots, uint16_t port, const std::string& bindAddress)
{
    if (m_Host || !EnetReady() || slots < 1)
        return false;
    ENetAddress address;
    if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return false;
    address.port = port;
    m_Host = enet_host_create(&address, static_cast<size_t>(slots + kHandshakeSlots), kChannels, 0, 0);
    if (!m_Host)
        return false;
    m_Slots = slots;
    m_Host->intercept = &Peer::Intercept;
    Hosts()[m_Host] = this;
    return true;
}

void Peer::Shutdown(int timeoutMs)
{
    if (!m_Host)
        return;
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
    Hosts().erase(m_Host);
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Connections.clear();
    m_Queue.clear();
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

void Peer::SetIncomingPassword(const std::string& password)
{
    m_IncomingKey = PasswordKey(password);
}

bool Peer::Connect(const std::string& host, uint16_t port, const std::string& password, int attempts,
                   int intervalMs)
{
    SystemAddress target;
    if (!m_Host || !SystemAddress::FromText(host, port, target))
        return false;
    ENetAddress address = ToEnet(target);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannels, 0);
    if (!peer)
        return false;
    const enet_uint32 limit = static_cast<enet_uint32>((attempts > 0 ? attempts : 1) * (intervalMs > 0 ? intervalMs : 1));
    enet_peer_timeout(peer, 0, limit, limit);
    std::unique_ptr<Connection> c(new Connection);
    c->peer = peer;
    c->outgoing = true;
    c->key = PasswordKey(password);
    c->address = target;
    c->deadline = PeerTimeMs() + std::max<uint64_t>(static_cast<uint64_t>(m_HandshakeTimeoutMs), limit);
    m_Connections[peer] = std::move(c);
    return true;
}

void Peer::CloseConnection(const SystemAddress& address, bool sendNotification)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        Connection& c = *it->second;
        if (c.address != address)
            continue;
        if (sendNotification)
        {
            c.accepted = false;
            c.rejected = true;
            enet_peer_disconnect(c.peer, kGoodbye);
        }
        else
        {
            enet_peer_reset(c.peer);
            m_Connections.erase(it);
        }
        return;
    }
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    for (const auto& entry : m_Connections)
        if (entry.second->accepted && entry.second->address == address)
            return true;
    return false;
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    for (const auto& entry : m_Connections)
        if (entry.second->accepted && entry.second->address == address && entry.second->peer)
            return static_cast<int>(entry.second->peer->lastRoundTripTime);
    return -1;
}

int Peer::GetConnectionCount() const
{
    int count = 0;
    for (const auto& entry : m_Connections)
        count += entry.second->accepted ? 1 : 0;
    return count;
}

bool Peer::Ping(const std::string& host, uint16_t port)
{
    SystemAddress target;
    if (!m_Host || !SystemAddress::FromText(host, port, target))
        return false;
    uint8_t bytes[13];
    std::memcpy(bytes, kUnconnectedMagic, 4);
    bytes[4] = kUnconnectedPing;
    PutU64(bytes + 5, PeerTimeMs());
    ENetAddress address = ToEnet(target);
    ENetBuffer buffer;
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    return enet_socket_send(m_Host->socket, &address, &buffer, 1) == static_cast<int>(sizeof bytes);
}

bool Peer::Send(const BitStream& stream, PeerReliability reliability, const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), reliability, address, broadcast);
}

bool Peer::Send(const uint8_t* bytes, size_t length, PeerReliability reliability, const SystemAddress& address,
                bool broadcast)
{
    if (!m_Host || length == 0)
        return false;
    const enet_uint32 flags = reliability == kUnreliableSequenced ? 0 : ENET_PACKET_FLAG_RELIABLE;
    bool sent = false;
    for (auto& entry : m_Connections)
    {
        Connection& c = *entry.second;
        if (!c.accepted || (broadcast ? c.address == address : c.address != address))
            continue;
        ENetPacket* packet = enet_packet_create(bytes, length, flags);
        if (packet && enet_peer_send(c.peer, 0, packet) == 0)
            sent = true;
        else if (packet)
            enet_packet_destroy(packet);
    }
    // A broadcast with nobody to reach has nothing left undone.
    return sent || broadcast;
}

void Peer::Deliver(uint8_t id, const SystemAddress& sender, uint64_t guid)
{
    std::unique_ptr<PeerPacket> packet(new PeerPacket);
    packet->data.push_back(id);
    packet->sender = sender;
    packet->guid = guid;
    packet->local = true;
    m_Queue.push_back(std::move(packet));
}

bool Peer::AdmitIncoming(const SystemAddress& address)
{
    int unanswered = 0;
    for (const auto& entry : m_Connections)
    {
        const Connection& c = *entry.second;
        unanswered += !c.outgoing && !c.accepted && !c.rejected && c.address.binaryAddress == address.binaryAddress;
    }
    if (unanswered < kUnansweredLinksPerAddress)
        return true;
    if (m_Log)
        m_Log("Refused a link from " + address.ToString() + ": " + std::to_string(unanswered) +
              " links from its address have not answered the challenge");
    return false;
}

bool Peer::PasswordBlocked(uint32_t address, uint64_t now)
{
    auto found = m_PasswordFailures.find(address);
    return found != m_PasswordFailures.end() && now < found->second.blockedUntil;
}

void Peer::CountWrongPassword(const SystemAddress& address, uint64_t now)
{
    // Addresses whose window and block have passed are forgotten.
    for (auto it = m_PasswordFailures.begin(); it != m_PasswordFailures.end();)
        it = now >= it->second.blockedUntil && now - it->second.windowStart >= kPasswordFailureWindowMs
                 ? m_PasswordFailures.erase(it)
                 : std::next(it);
    PasswordFailures& f = m_PasswordFailures[address.binaryAddress];
    if (f.count == 0 || now - f.windowStart >= kPasswordFailureWindowMs)
    {
        f.count = 0;
        f.windowStart = now;
    }
    ++f.count;
    if (m_Log)
        m_Log("Refused the connection from " + address.ToString() + ": wrong password");
    if (f.count >= kPasswordFailuresAllowed)
    {
        f.blockedUntil = now + kPasswordBlockMs;
        f.count = 0;
        f.windowStart = now;
        if (m_Log)
            m_Log("Refusing connections from " + address.ToString(false) + " for " +
                  std::to_string(kPasswordBlockMs / 1000) + " s after " + std::to_string(kPasswordFailuresAllowed) +
                  " wrong passwords");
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
        if (m_Log)
            m_Log("Dropped the link with " + c.address.ToString() + ": its handshake did not finish within " +
                  std::to_string(c.outgoing ? m_HandshakeTimeoutMs
                                            : std::min(m_HandshakeTimeoutMs, kIncomingHandshakeTimeoutMs)) +
                  " ms");
        const bool outgoing = c.outgoing;
        const SystemAddress address = c.address;
        const uint64_t guid = c.guid;
        enet_peer_disconnect_now(c.peer, 0);
        it = m_Connections.erase(it);
        if (outgoing)
            Deliver(kIDConnectionAttemptFailed, address, guid);
    }
}

void Peer::Service(int timeoutMs)
{
    if (!m_Host)
        return;
    ENetEvent event;
    int got = enet_host_service(m_Host, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0 && m_Host)
    {
        HandleEvent(&event);
        if (!m_Host)
            break;
        got = enet_host_check_events(m_Host, &event);
    }
    // After the events: an answer that came during a long frame still counts.
    if (m_Host)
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
        if (found == m_Connections.end())
        {
            // A new incoming link: it must pass the challenge before anything it sends is used.
            const SystemAddress from = FromEnet(event.peer->address);
            if (!AdmitIncoming(from))
            {
                enet_peer_disconnect_now(event.peer, 0);
                break;
            }
            std::unique_ptr<Connection> c(new Connection);
            c->peer = event.peer;
            c->address = from;
            c->deadline = PeerTimeMs() + static_cast<uint64_t>(std::min(m_HandshakeTimeoutMs, kIncomingHandshakeTimeoutMs));
            RAND_bytes(c->nonce, kNonceSize);
            uint8_t challenge[2 + kNonceSize + 8];
            challenge[0] = kInternal;
            challenge[1] = kChallenge;
            std::memcpy(challenge + 2, c->nonce, kNonceSize);
            PutU64(challenge + 2 + kNonceSize, m_Guid);
            enet_peer_send(event.peer, 0, enet_packet_create(challenge, sizeof challenge, ENET_PACKET_FLAG_RELIABLE));
            m_Connections[event.peer] = std::move(c);
        }
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        if (found == m_Connections.end())
            break;
        std::unique_ptr<Connection> c = std::move(found->second);
        m_Connections.erase(found);
        if (c->accepted)
            Deliver(event.data == kGoodbye ? kIDDisconnectionNotification : kIDConnectionLost, c->address, c->guid);
        else if (c->outgoing && !c->rejected)
            Deliver(kIDConnectionAttemptFailed, c->address, c->guid);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        const uint8_t* bytes = event.packet->data;
        const size_t length = event.packet->dataLength;
        if (found != m_Connections.end())
        {
            Connection& c = *found->second;
            if (length > 0 && bytes[0] == kInternal)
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

void Peer::HandleInternal(Connection& c, const uint8_t* bytes, size_t length)
{
    if (length < 2 || c.accepted || c.rejected)
        return;
    if (c.outgoing && bytes[1] == kChallenge && length == 2 + kNonceSize + 8)
    {
        c.guid = GetU64(bytes + 2 + kNonceSize);
        uint8_t response[2 + 8 + kMacSize];
        response[0] = kInternal;
        response[1] = kResponse;
        PutU64(response + 2, m_Guid);
        Mac(c.key, bytes + 2, m_Guid, response + 10);
        enet_peer_send(c.peer, 0, enet_packet_create(response, sizeof response, ENET_PACKET_FLAG_RELIABLE));
    }
    else if (c.outgoing && bytes[1] == kVerdict && length == 3)
    {
        const uint8_t verdict = bytes[2];
        if (verdict == kIDConnectionRequestAccepted)
            c.accepted = true;
        else if (verdict == kIDAlreadyConnected || verdict == kIDNoFreeIncomingConnections ||
                 verdict == kIDInvalidPassword)
            c.rejected = true;
        else
            return;
        Deliver(verdict, c.address, c.guid);
    }
    else if (!c.outgoing && bytes[1] == kResponse && length == 2 + 8 + kMacSize)
    {
        const uint64_t guid = GetU64(bytes + 2);
        uint8_t verdict = kIDConnectionRequestAccepted;
        if (!m_IncomingKey.empty())
        {
            const uint64_t now = PeerTimeMs();
            uint8_t expected[kMacSize];
            Mac(m_IncomingKey, c.nonce, guid, expected);
            // A blocked address is answered as wrong whatever it sends, so guessing gains nothing.
            if (PasswordBlocked(c.address.binaryAddress, now))
                verdict = kIDInvalidPassword;
            else if (CRYPTO_memcmp(expected, bytes + 10, kMacSize) != 0)
            {
                verdict = kIDInvalidPassword;
                CountWrongPassword(c.address, now);
            }
        }
        if (verdict == kIDConnectionRequestAccepted)
        {
            int incoming = 0;
            for (const auto& entry : m_Connections)
            {
                if (!entry.second->accepted)
                    continue;
                if (entry.second->guid == guid)
                    verdict = kIDAlreadyConnected;
                incoming += entry.second->outgoing ? 0 : 1;
            }
            if (verdict == kIDConnectionRequestAccepted && incoming >= m_MaxIncoming)
                verdict = kIDNoFreeIncomingConnections;
        }
        const uint8_t reply[3] = {kInternal, kVerdict, verdict};
        enet_peer_send(c.peer, 0, enet_packet_create(reply, sizeof reply, ENET_PACKET_FLAG_RELIABLE));
        c.guid = guid;
        if (verdict == kIDConnectionRequestAccepted)
        {
            c.accepted = true;
            Deliver(kIDNewIncomingConnection, c.address, c.guid);
        }
        else
        {
            c.rejected = true;
            enet_peer_disconnect_later(c.peer, 0);
        }
    }
}

int Peer::Intercept(ENetHost* host, ENetEvent* event)
{
    (void)event;
    if (host->receivedDataLength < 5 || std::memcmp(host->receivedData, kUnconnectedMagic, 4) != 0)
        return 0;
    auto found = Hosts().find(host);
    if (found != Hosts().end())
        found->second->DeliverUnconnected(host->receivedData, host->receivedDataLength,
                                          FromEnet(host->receivedAddress));
    return 1;
}

void Peer::DeliverUnconnected(const uint8_t* bytes, size_t length, const SystemAddress& sender)
{
    if (length != 13)
        return;
    if (bytes[4] == kUnconnectedPing)
    {
        uint8_t reply[13];
        std::memcpy(reply, bytes, sizeof reply);
        reply[4] = kUnconnectedPong;
        ENetAddress address = ToEnet(sender);
        ENetBuffer buffer;
        buffer.data = reply;
        buffer.dataLength = sizeof reply;
        enet_socket_send(m_Host->socket, &address, &buffer, 1);
    }
    else if (bytes[4] == kUnconnectedPong)
    {
        // Pong: the identifier, then the time the ping left.
        std::unique_ptr<PeerPacket> packet(new PeerPacket);
        packet->data.push_back(kIDPong);
        packet->data.insert(packet->data.end(), bytes + 5, bytes + 13);
        packet->sender = sender;
        packet->local = true;
        m_Queue.push_back(std::move(packet));
    }
}

std::unique_ptr<PeerPacket> Peer::Receive()
{
    if (m_Queue.empty())
        Service(0);
    if (m_Queue.empty())
        return nullptr;
    std::unique_ptr<PeerPacket> packet = std::move(m_Queue.front());
    m_Queue.pop_front();
    return packet;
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

bool Peer::RPC(const std::string& name, const BitStream& payload, const SystemAddress& address, bool broadcast,
               bool timestamp)
{
    return RPC(name, payload, address, broadcast, timestamp, PeerTimeMs(), nullptr);
}

bool Peer::RPC(const std::string& name, const BitStream& payload, const SystemAddress& address, bool broadcast,
               bool timestamp, uint64_t time, const BitStream* prefix)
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
    for (uint32_t i = 0; i < bits; ++i)
    {
        bool bit = false;
        stream.ReadBit(bit);
        payload.WriteBit(bit);
    }
    found->second(payload, sender, time);
    return std::string();
}
