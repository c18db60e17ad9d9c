// The handshake beside ENet: hellos and their challenges, answers and their verdicts, the stateless
// nonces and tickets, and the counts of wrong passwords; and the other datagrams beside ENet (pings).
#include "Host/peerkit/Peer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include <enet/enet.h>
#include <iterator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <string>
#include <vector>

#include "Host/peerkit/PeerConnection.h"
#include "Host/peerkit/PeerWire.h"
#include "Host/peerkit/SendFlow.h"
#include "Host/peerkit/StrangerTables.h"

using namespace peerkit;

namespace
{
// An empty password gives an empty key, not the hash of no bytes. JudgeAnswer reads an empty
// m_IncomingKey as "no password is asked", so the two cases must stay apart.
std::vector<uint8_t> PasswordKey(const std::string& password)
{
    if (password.empty())
        return {};
    std::vector<uint8_t> key(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
    return key;
}

// Proves knowledge of the password without sending it. Dialler and server both call this, so its
// layout is part of the protocol. The nonce ties the proof to one challenge and the guid to one
// peer: changing either in an answer spoils the MAC. `out` must have room for kMacSize bytes.
void Mac(const std::vector<uint8_t>& key, const uint8_t* nonce, uint64_t guid, uint8_t out[kMacSize])
{
    uint8_t message[kNonceSize + 8];
    std::memcpy(message, nonce, kNonceSize);
    // High byte first, by shifts: i = 0 takes bits 56 to 63 and i = 7 the lowest eight, so both
    // ends hash the same bytes whatever their own byte order.
    for (int i = 0; i < 8; ++i)
        message[kNonceSize + i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
    // data() of an empty vector may be null, which OpenSSL can take for "no key given". A real
    // byte with length 0 makes it a key of no bytes.
    static const uint8_t kNoKey = 0;
    unsigned int length = kMacSize;
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message,
         sizeof message, out, &length);
}
} // namespace

// Digests the two HMAC pads once, so that NonceFor only copies the contexts and adds its message.
// It must run after m_Secret is set and again after each change of it: NonceFor's fallback reads
// m_Secret directly, and the two ways must give the same nonce. A later call keys the existing
// contexts anew.
void Peer::KeyNonces()
{
    if (!m_NonceInner)
    {
        m_NonceInner = EVP_MD_CTX_new();
        m_NonceOuter = EVP_MD_CTX_new();
        m_NonceWork = EVP_MD_CTX_new();
    }
    // Each pad is one whole SHA-256 block. The bytes past the secret keep the plain pad value,
    // which is HMAC's zero filling of a short key, so m_Secret may be no longer than a block.
    uint8_t inner[SHA256_CBLOCK], outer[SHA256_CBLOCK];
    std::memset(inner, 0x36, sizeof inner);
    std::memset(outer, 0x5c, sizeof outer);
    for (size_t i = 0; i < sizeof m_Secret; ++i)
    {
        inner[i] ^= m_Secret[i];
        outer[i] ^= m_Secret[i];
    }
    const bool keyed = m_NonceInner && m_NonceOuter && m_NonceWork &&
                       EVP_DigestInit_ex(m_NonceInner, EVP_sha256(), nullptr) == 1 &&
                       EVP_DigestUpdate(m_NonceInner, inner, sizeof inner) == 1 &&
                       EVP_DigestInit_ex(m_NonceOuter, EVP_sha256(), nullptr) == 1 &&
                       EVP_DigestUpdate(m_NonceOuter, outer, sizeof outer) == 1;
    // The pads are the secret XORed with known constants and would give it back. OPENSSL_cleanse
    // is used because a plain memset before the end of a scope may be optimised away.
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
    if (!keyed)
    {
        // All three or none: NonceFor tests m_NonceWork alone before it uses the other two, and
        // the next call allocates again only when m_NonceInner is null. Freeing a null context
        // does nothing.
        EVP_MD_CTX_free(m_NonceInner);
        EVP_MD_CTX_free(m_NonceOuter);
        EVP_MD_CTX_free(m_NonceWork);
        m_NonceInner = m_NonceOuter = m_NonceWork = nullptr;
    }
}

// Takes hold from the next answer judged. Nonces do not depend on the password, so challenges
// already sent stay good, and links already open are not touched here.
void Peer::SetIncomingPassword(const std::string& password)
{
    m_IncomingKey = PasswordKey(password);
}

// False means that no attempt was begun: there is no host, or the address could not be read. True
// promises only that an outcome is delivered, now or later, not that a connection exists.
bool Peer::Connect(const std::string& host, uint16_t port, const std::string& password, int attempts,
                   int intervalMs)
{
    SystemAddress target;
    if (!m_Host || !SystemAddress::FromText(host, port, target))
        return false;
    // A server takes a new link from our port for the one it replaces: while ours is open or on its
    // way (its dial, its link not yet judged), the attempt ends at once as already connected, and
    // the first one goes on as it was.
    for (auto range = m_ByAddress.equal_range(target); range.first != range.second; ++range.first)
    {
        const Connection& open = *range.first->second;
        if (open.outgoing && !open.rejected && !open.closing)
        {
            Deliver(kIDAlreadyConnected, target, open.guid);
            return true;
        }
    }
    // HearVerdict takes a dial out of this map before it opens the link, so the links searched
    // above do not cover an attempt still exchanging datagrams.
    auto dialling = m_DialsByTarget.find(target);
    if (dialling != m_DialsByTarget.end())
    {
        Deliver(kIDAlreadyConnected, target, dialling->second->guid);
        return true;
    }
    Dial d;
    d.target = target;
    d.key = PasswordKey(password);
    // The floor of 1 keeps a negative interval from turning into a huge unsigned one, and a zero
    // one from sending at every pass. With 6 attempts at 500 ms the limit is 3000 ms, so a dial
    // started at 10000 gives up at 13000 if nothing is heard.
    d.interval = static_cast<uint64_t>(std::max(intervalMs, 1));
    d.limit = static_cast<uint64_t>(std::max(attempts, 1)) * d.interval;
    d.started = PeerTimeMs();
    d.deadline = d.started + d.limit;
    // `deadline` bounds the wait for a silent server, `overall` the whole handshake, link
    // included. It is never the earlier of the two here, and the link later takes it as its own
    // deadline.
    d.overall = d.started + std::max<uint64_t>(static_cast<uint64_t>(m_HandshakeTimeoutMs), d.limit);
    d.helloSince = d.started;
    // AddDial sends the first hello itself, so the next is due a full interval later.
    d.nextSend = d.started + d.interval;
    AddDial(std::move(d));
    return true;
}

// The map holds list iterators, which stay valid while other dials come and go. The dial is moved
// into the list first, so its target must be read from there and not from `d`.
void Peer::AddDial(Dial d)
{
    m_Dials.push_back(std::move(d));
    m_DialsByTarget.emplace(m_Dials.back().target, std::prev(m_Dials.end()));
    SendDial(m_Dials.back());
}

// Keeps the list and the map in step. The entry is found by its iterator, as the target alone need
// not single it out, and goes first because the look-up reads the dial. Afterwards the dial is
// gone, so callers copy what they still need; the return value lets ServiceDials go on with its
// loop.
std::list<Peer::Dial>::iterator Peer::EraseDial(std::list<Dial>::iterator dial)
{
    auto range = m_DialsByTarget.equal_range(dial->target);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second == dial)
        {
            m_DialsByTarget.erase(i);
            break;
        }
    return m_Dials.erase(dial);
}

// The state of the dial picks the datagram: a hello until a challenge has come, from then on the
// answer to the latest nonce. Resending through here thus covers a loss in either half.
void Peer::SendDial(const Dial& d)
{
    if (!d.answered)
    {
        uint8_t hello[kHelloSize] = {};
        std::memcpy(hello, kUnconnectedMagic, 4);
        hello[4] = kHello;
        SendUnconnected(d.target, hello, sizeof hello);
        return;
    }
    uint8_t answer[kAnswerSize];
    std::memcpy(answer, kUnconnectedMagic, 4);
    answer[4] = kAnswer;
    // Nonce, guid, MAC, at the offsets where JudgeAnswer reads them.
    std::memcpy(answer + kDatagramHeader, d.nonce, kNonceSize);
    PutU64(answer + kDatagramHeader + kNonceSize, m_Guid);
    Mac(d.key, d.nonce, m_Guid, answer + kDatagramHeader + kNonceSize + 8);
    SendUnconnected(d.target, answer, sizeof answer);
}

// Sends from ENet's own socket, so the other side sees the same address and port as for the link;
// nonces and tickets are bound to both. The result is ignored: a dial repeats what got lost.
// m_Host must exist.
void Peer::SendUnconnected(const SystemAddress& to, const uint8_t* bytes, size_t length)
{
    ENetAddress address = ToEnet(to);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes);
    buffer.dataLength = length;
    enet_socket_send(m_Host->socket, &address, &buffer, 1);
}

void Peer::ServiceDials(uint64_t now)
{
    for (auto it = m_Dials.begin(); it != m_Dials.end();)
    {
        Dial& d = *it;
        if (now >= d.deadline)
        {
            // Copied before EraseDial, which destroys what `d` refers to. The dial is also out of
            // both containers before its outcome is delivered.
            const SystemAddress target = d.target;
            const uint64_t guid = d.guid;
            const bool turnedAway = d.turnedAway;
            it = EraseDial(it);
            Deliver(turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, target, guid);
            continue;
        }
        if (now >= d.nextSend)
        {
            // Counted from now, not from the missed time: with an interval of 500, a send due at
            // 10500 but serviced at 12000 goes once and is next due at 12500, with no burst to
            // catch up.
            d.nextSend = now + d.interval;
            SendDial(d);
        }
        ++it;
    }
}

void Peer::HearChallenge(const uint8_t* bytes, const SystemAddress& from)
{
    auto range = m_DialsByTarget.equal_range(from);
    for (auto i = range.first; i != range.second; ++i)
    {
        Dial& d = *i->second;
        const uint64_t now = PeerTimeMs();
        // Only the first challenge moves the deadlines, so repeated ones cannot keep an attempt
        // alive.
        if (!d.answered)
        {
            // The server is there, and its round trip at most this long: the attempt gives each of
            // the three round trips left that time, and the losses the time a silent server gets.
            const uint64_t roundTrip = now - d.helloSince;
            // With the hello at 10000, the challenge at 10200 and a limit of 3000, the round trip
            // is 200 and the attempt may run until 10200 + 800 + 3000 = 14000, or later if
            // `overall` already was.
            d.overall = std::max(d.overall, now + 4 * roundTrip + d.limit);
            d.deadline = std::max(d.deadline, d.overall);
        }
        // Hellos sent on both sides of a period's change bring two different nonces, and the
        // verdict on the first answer may still be on its way. HearVerdict takes either. A repeat
        // of the current nonce must not push out the earlier one.
        if (d.answered && CRYPTO_memcmp(d.nonce, bytes + kDatagramHeader, kNonceSize) != 0)
        {
            std::memcpy(d.earlier, d.nonce, kNonceSize);
            d.hasEarlier = true;
        }
        std::memcpy(d.nonce, bytes + kDatagramHeader, kNonceSize);
        d.guid = GetU64(bytes + kDatagramHeader + kNonceSize);
        d.answered = true;
        d.nextSend = now + d.interval;
        SendDial(d);
    }
}

void Peer::HearVerdict(const uint8_t* bytes, const SystemAddress& from)
{
    const uint8_t verdict = bytes[kDatagramHeader + kNonceSize];
    // Other values are dropped and the dial goes on, so a byte off the wire cannot be delivered as
    // just any identifier.
    if (verdict != kIDConnectionRequestAccepted && verdict != kIDAlreadyConnected &&
        verdict != kIDNoFreeIncomingConnections && verdict != kIDInvalidPassword)
        return;
    auto range = m_DialsByTarget.equal_range(from);
    for (auto i = range.first; i != range.second; ++i)
    {
        // Only the server that sent the nonce knows it: a verdict without it is not taken.
        const auto it = i->second;
        if (!it->answered ||
            (CRYPTO_memcmp(it->nonce, bytes + kDatagramHeader, kNonceSize) != 0 &&
             (!it->hasEarlier || CRYPTO_memcmp(it->earlier, bytes + kDatagramHeader, kNonceSize) != 0)))
            continue;
        // A copy, since erasing destroys the dial and invalidates `i` as well; that is why each
        // path from here returns instead of looping on.
        const Dial d = *it;
        EraseDial(it);
        if (verdict != kIDConnectionRequestAccepted)
        {
            Deliver(verdict, d.target, d.guid);
            return;
        }
        // Accepted: the link opens with the ticket, and the server's verdict on it finishes the
        // connection.
        const enet_uint32 ticket = GetU32(bytes + kDatagramHeader + kNonceSize + 1);
        ENetAddress address = ToEnet(d.target);
        MakeRoomForPeer();
        ENetPeer* peer = enet_host_connect(m_Host, &address, kChannels, ticket);
        if (!peer)
        {
            Deliver(kIDConnectionAttemptFailed, d.target, d.guid);
            return;
        }
        const enet_uint32 limit = static_cast<enet_uint32>(d.limit);
        // Zero leaves ENet's own retry limit. With the minimum equal to the maximum, the link is
        // given up after `limit` ms without an acknowledgement, however many resends that took.
        enet_peer_timeout(peer, 0, limit, limit);
        std::unique_ptr<Connection> c(new Connection);
        c->peer = peer;
        c->outgoing = true;
        c->guid = d.guid;
        c->address = d.target;
        // The link gets the bound of the whole handshake. The fields after it serve Redial.
        c->deadline = d.overall;
        c->key = d.key;
        c->started = d.started;
        c->interval = d.interval;
        c->limit = d.limit;
        c->restarts = d.restarts;
        c->ticket = ticket;
        c->turnedAway = d.turnedAway;
        Adopt(peer, std::move(c));
        return;
    }
}

// Starts again from the hello, with the old deadline rather than fresh time, though a first
// challenge may extend it again. `turnedAway` goes along so that running out of time is still
// reported as a full server.
void Peer::Redial(const Connection& c)
{
    Dial d;
    d.target = c.address;
    d.key = c.key;
    d.interval = c.interval;
    d.limit = c.limit;
    d.started = c.started;
    d.overall = c.deadline;
    d.deadline = c.deadline;
    // Taken anew, as HearChallenge measures the round trip from it; the old start would count the
    // failed link's time too.
    d.helloSince = PeerTimeMs();
    d.restarts = c.restarts + 1;
    d.turnedAway = c.turnedAway;
    d.nextSend = d.helloSince + d.interval;
    AddDial(std::move(d));
}

// The same address, port and period give the same nonce, so the server can recompute it and need
// not remember whom it challenged. Though const, it works in the shared m_NonceWork, so calls must
// not overlap.
void Peer::NonceFor(const SystemAddress& address, uint64_t period, uint8_t* nonce) const
{
    uint8_t message[4 + 2 + 8];
    std::memcpy(message, &address.binaryAddress, 4);
    message[4] = static_cast<uint8_t>(address.port >> 8);
    message[5] = static_cast<uint8_t>(address.port);
    PutU64(message + 6, period);
    uint8_t mac[kMacSize];
    unsigned int length = kMacSize;
    // HMAC-SHA-256 of the message under the secret, from the digested pads.
    uint8_t innerDigest[SHA256_DIGEST_LENGTH];
    // The keyed contexts are copied and stay as they were; only the working copy is finished.
    // Should any step fail, the one-shot HMAC below gives the same bytes, so nonces handed out
    // earlier still match.
    if (!m_NonceWork || EVP_MD_CTX_copy_ex(m_NonceWork, m_NonceInner) != 1 ||
        EVP_DigestUpdate(m_NonceWork, message, sizeof message) != 1 ||
        EVP_DigestFinal_ex(m_NonceWork, innerDigest, &length) != 1 ||
        EVP_MD_CTX_copy_ex(m_NonceWork, m_NonceOuter) != 1 ||
        EVP_DigestUpdate(m_NonceWork, innerDigest, sizeof innerDigest) != 1 ||
        EVP_DigestFinal_ex(m_NonceWork, mac, &length) != 1)
    {
        length = kMacSize;
        HMAC(EVP_sha256(), m_Secret, sizeof m_Secret, message, sizeof message, mac, &length);
    }
    std::memcpy(nonce, mac, kNonceSize);
}

void Peer::AnswerHello(const SystemAddress& from)
{
    uint8_t challenge[kChallengeSize];
    std::memcpy(challenge, kUnconnectedMagic, 4);
    challenge[4] = kChallenge;
    NonceFor(from, PeerTimeMs() / kIncomingHandshakeTimeoutMs, challenge + kDatagramHeader);
    PutU64(challenge + kDatagramHeader + kNonceSize, m_Guid);
    SendUnconnected(from, challenge, sizeof challenge);
}

uint8_t Peer::Judge(uint64_t guid, const SystemAddress& from) const
{
    // The open link of the same address and port gives way to the new one (see EndReplaced): its slot
    // and its guid are the newcomer's to take.
    const Connection* replaced = OpenIncoming(from, nullptr);
    // A guid held once by the very link being replaced passes, as 1 > 1 is false. Held once by a
    // link from elsewhere it is refused, as 1 > 0.
    auto held = m_AcceptedGuids.find(guid);
    if (held != m_AcceptedGuids.end() && held->second > (replaced && replaced->guid == guid ? 1 : 0))
        return kIDAlreadyConnected;
    // With 8 of 8 slots taken, a newcomer replacing a link counts 7 and gets in; any other counts
    // 8 and finds the server full.
    return m_AcceptedIncoming - (replaced ? 1 : 0) >= m_MaxIncoming || m_Links->GetCapacity() == 0
               ? kIDNoFreeIncomingConnections
               : kIDConnectionRequestAccepted;
}

uint32_t Peer::TicketFor(const SystemAddress& address, uint64_t slot) const
{
    uint8_t nonce[kNonceSize];
    // The kind bit keeps ticket inputs apart from hello periods, so that no nonce sent openly in a
    // challenge doubles as a ticket.
    NonceFor(address, slot | kTicketKind, nonce);
    // The slot's low byte rides in clear above 24 bits of the MAC: slot 0x1234 with a nonce value
    // of 0xABCDEF01 gives 0x34CDEF01.
    return static_cast<uint32_t>(slot & 0xFF) << 24 | (GetU32(nonce) & 0xFFFFFFu);
}

void Peer::JudgeAnswer(const uint8_t* bytes, const SystemAddress& from)
{
    const uint8_t* nonce = bytes + kDatagramHeader;
    const uint64_t guid = GetU64(nonce + kNonceSize);
    const uint64_t now = PeerTimeMs();
    const uint64_t period = now / kIncomingHandshakeTimeoutMs;
    uint8_t current[kNonceSize], previous[kNonceSize];
    NonceFor(from, period, current);
    // The previous period counts too, or a nonce made just before a change would be dead on
    // arrival. With periods of T ms, one made at 5T - 1 is good until 6T, so a nonce lives between
    // one and two periods.
    NonceFor(from, period - 1, previous);
    if (CRYPTO_memcmp(nonce, current, kNonceSize) != 0 && CRYPTO_memcmp(nonce, previous, kNonceSize) != 0)
    {
        // Not a nonce of ours for this address, or one too old: a fresh challenge, no larger.
        AnswerHello(from);
        return;
    }
    // Nothing is kept for an answer: a repeated one is judged again.
    uint8_t verdict = kIDConnectionRequestAccepted;
    // With no password set the MAC is not looked at, so a dialler that sends one anyway is let
    // through.
    if (!m_IncomingKey.empty())
    {
        uint8_t expected[kMacSize];
        Mac(m_IncomingKey, nonce, guid, expected);
        // A blocked address is answered as wrong whatever it sends, so guessing gains nothing.
        if (PasswordBlocked(from.binaryAddress, now))
            verdict = kIDInvalidPassword;
        else if (CRYPTO_memcmp(expected, nonce + kNonceSize + 8, kMacSize) != 0)
        {
            verdict = kIDInvalidPassword;
            // Reached only while the address is not blocked, so answers sent during a block are
            // not counted.
            CountWrongPassword(from, now);
        }
    }
    // Only players hold slots: a server full of them says so at once.
    if (verdict == kIDConnectionRequestAccepted)
        verdict = Judge(guid, from);
    if (verdict == kIDNoFreeIncomingConnections)
        NoteFull(from);
    uint8_t reply[kAnswerVerdictSize] = {};
    std::memcpy(reply, kUnconnectedMagic, 4);
    reply[4] = kAnswerVerdict;
    // Echoes the nonce, by which HearVerdict finds the dial meant. The ticket field stays zero in
    // a refusal.
    std::memcpy(reply + kDatagramHeader, nonce, kNonceSize);
    reply[kDatagramHeader + kNonceSize] = verdict;
    if (verdict == kIDConnectionRequestAccepted)
        PutU32(reply + kDatagramHeader + kNonceSize + 1, TicketFor(from, now / kTicketSlotMs));
    SendUnconnected(from, reply, sizeof reply);
}

// Only marks the link and does not end it. The mark matters later, when Redial hands it to the new
// dial and ServiceDials picks the reason to report.
void Peer::HearTurnedAway(const uint8_t* bytes, const SystemAddress& from)
{
    if (bytes[kDatagramHeader + 8] != kIDNoFreeIncomingConnections)
        return;
    const uint32_t ticket = GetU32(bytes + kDatagramHeader);
    uint32_t connectID = 0;
    // Copied raw, without the byte order conversion the ticket gets, and compared as it stands
    // with ENet's own field.
    std::memcpy(&connectID, bytes + kDatagramHeader + 4, sizeof connectID);
    // Only the server our connect reached knows its ticket and connect id.
    auto range = m_ByAddress.equal_range(from);
    for (auto i = range.first; i != range.second; ++i)
    {
        Connection& c = *i->second;
        if (c.outgoing && !c.accepted && !c.rejected && c.peer && c.ticket == ticket &&
            c.peer->connectID == connectID && c.peer->state == ENET_PEER_STATE_CONNECTING)
            c.turnedAway = true;
    }
}

bool Peer::PasswordBlocked(uint32_t address, uint64_t now)
{
    return m_Passwords->Blocked(address, now);
}

void Peer::CountWrongPassword(const SystemAddress& address, uint64_t now)
{
    bool blocked = false;
    const PasswordGuard::Scope scope = m_Passwords->CountWrong(address.binaryAddress, now, blocked);
    Note(address, "connections refused (wrong password)",
         "Refused the connection from " + address.ToString() + ": wrong password");
    if (!blocked)
        return;
    // The port is left out, as wrong passwords are counted by address alone.
    SystemAddress whole;
    whole.binaryAddress = address.binaryAddress;
    std::string who = address.ToString(false);
    if (scope == PasswordGuard::kNetwork)
    {
        SystemAddress network;
        // The mask works on the number in host order, where the last octet is the lowest byte: an
        // address ending in .77 becomes the network ending in .0.
        network.binaryAddress = htonl(ntohl(address.binaryAddress) & 0xFFFFFF00u);
        whole = network;
        who = "addresses of " + network.ToString(false) + "/24 not counted alone";
    }
    else if (scope == PasswordGuard::kEveryoneElse)
    {
        whole = SystemAddress();
        who = "addresses counted neither alone nor by network";
    }
    Note(whole, "addresses refused (wrong passwords)",
         "Refusing connections from " + who + " for " + std::to_string(kPasswordBlockMs / 1000) +
             " s after " + std::to_string(kPasswordFailuresAllowed) + " wrong passwords");
}

size_t Peer::GetPasswordRecordCount() const
{
    return m_Passwords->AddressCount() + m_Passwords->NetworkCount();
}

// The exact length asked of each type is what lets the handlers read fixed offsets without checks
// of their own. Whatever matches no branch is dropped. The caller must pass at least five bytes,
// as the type is read first.
void Peer::DeliverUnconnected(const uint8_t* bytes, size_t length, const SystemAddress& sender)
{
    const uint8_t type = bytes[4];
    // What costs a reply (a ping, a hello, an answer) is answered up to a rate per address: past it
    // a flood costs the server a read and a look-up, and never crowds out another address.
    if ((type == kUnconnectedPing || type == kHello || type == kAnswer) && !SpendReply(sender))
        return;
    if (type == kUnconnectedPing && length == kPingSize)
    {
        uint8_t reply[kPingSize];
        // The pong returns the ping's own bytes with only the type changed, so it is no larger,
        // and the pinger gets its own time back.
        std::memcpy(reply, bytes, sizeof reply);
        reply[4] = kUnconnectedPong;
        SendUnconnected(sender, reply, sizeof reply);
    }
    else if (type == kUnconnectedPong && length == kPingSize && m_Pinged.erase(sender) > 0)
    {
        // Pong: the identifier, then the time the ping left.
        std::unique_ptr<PeerPacket> packet(new PeerPacket);
        // Starts at the type byte, leaving out the four magic bytes; the type then gives way to
        // the identifier. Erasing the sender from m_Pinged in the condition above means that a
        // pong nobody asked for never gets here.
        packet->data.assign(bytes + 4, bytes + kPingSize);
        packet->data[0] = kIDPong;
        packet->sender = sender;
        packet->local = true;
        m_Queue.push_back(std::move(packet));
    }
    else if (type == kHello && length == kHelloSize)
        AnswerHello(sender);
    else if (type == kChallenge && length == kChallengeSize)
        HearChallenge(bytes, sender);
    else if (type == kAnswer && length == kAnswerSize)
        JudgeAnswer(bytes, sender);
    else if (type == kAnswerVerdict && length == kAnswerVerdictSize)
        HearVerdict(bytes, sender);
    else if (type == kTurnedAway && length == kTurnedAwaySize)
        HearTurnedAway(bytes, sender);
}
