#include "Host/peerkit/Peer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/time.h>

#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/StrangerTables.h"
#include "Host/peerkit/StringCompressor.h"

namespace
{
// Internal packets start with this byte; the engine's identifiers never use it.
const uint8_t kInternal = 0xF0;
// The verdict on a link that opened after its answer was accepted: u8 kInternal, u8 kVerdict, u8 id.
const uint8_t kVerdict = 3;
// The client names itself on its new link: u8 kInternal, u8 kIdentify, u64 guid.
const uint8_t kIdentify = 4;
const size_t kIdentifySize = 10;
// A sliced message (see kSlicedFrom): u8 kInternal, u8 kSliced, u32 length, then its bytes in
// packets of kSliceBytes, none else between them on the link.
const uint8_t kSliced = 5;
const size_t kSlicedSize = 6;
const size_t kNonceSize = 16;
const size_t kMacSize = 32;
const enet_uint32 kGoodbye = 1;
const uint8_t kUnconnectedMagic[4] = {'V', 'P', 'K', 'P'};
// Datagrams beside ENet: the magic, a type, then per type
//   ping, pong: u64 time;  hello: zeros;  challenge: nonce, u64 server guid;
//   answer: nonce, u64 client guid, mac;  verdict: nonce, u8 id, u32 ticket (0 unless accepted);
//   turned away: u32 ticket, u32 connect id (as the connect carried them), u8 id: a connect with a live
//   ticket the links under way had no room for.
enum
{
    kUnconnectedPing = 1,
    kUnconnectedPong = 2,
    kHello = 3,
    kChallenge = 4,
    kAnswer = 5,
    kAnswerVerdict = 6,
    kTurnedAway = 7,
};
const size_t kDatagramHeader = 5;
const size_t kPingSize = kDatagramHeader + 8;
const size_t kChallengeSize = kDatagramHeader + kNonceSize + 8;
// A hello is as long as the challenge it gets, so the server sends no more than it receives.
const size_t kHelloSize = kChallengeSize;
const size_t kAnswerSize = kDatagramHeader + kNonceSize + 8 + kMacSize;
const size_t kAnswerVerdictSize = kDatagramHeader + kNonceSize + 1 + 4;
const size_t kTurnedAwaySize = kDatagramHeader + 4 + 4 + 1;
// Tickets are nonces of their own kind: the step with this bit set.
const uint64_t kTicketKind = 1ull << 63;
const size_t kChannels = 2;
const uint64_t kScanEveryMs = 20;
// A client starts its link over this often at most (the handshake again, then a new connect).
const int kLinkStarts = 3;
// Pings awaiting their pong, and how long one waits.
const size_t kPingsAwaited = 64;
const uint64_t kPongWaitMs = 10000;
// Replies (challenges, verdicts, pongs) one address gets a second, with as many at once: 200 players
// behind one address joining together send about 400 datagrams (the addresses whose credit is kept
// at most: kReplyAddresses).
const int kRepliesPerAddress = 1000;
// Lines of the peer's own written per period in all, the rest counted.
const size_t kLogLinesPerPeriod = 20;
// By how many peers at least a host's count grows once every one it counts is in use.
const size_t kPeersGrowBy = 32;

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
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message,
         sizeof message, out, &length);
}

void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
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

// The most a link's slices go at once, in milliseconds of its pace.
const size_t kPaceBurstMs = 16;

// How far a peer's links' rooms for slices have grown past their first, and may.
struct SliceGrowth
{
    size_t grown = 0;
    size_t limit = SIZE_MAX;
    // What a room may hold past its first for each millisecond of its link's round trip.
    size_t pace = SIZE_MAX;
    // The growth rooms have earned and not been given yet, by their links' round trips.
    std::map<uint32_t, size_t> waiting;
    size_t WaitingFartherThan(uint32_t roundTrip) const
    {
        size_t sum = 0;
        for (auto it = waiting.upper_bound(roundTrip); it != waiting.end(); ++it)
            sum += it->second;
        return sum;
    }
    // Of the room for growth, what is kept for rooms more than twice as far as keptFrom: a part of
    // what came free as nearer rooms grew (see SendFlow::Grant). Never more than those rooms wait for.
    size_t kept = 0;
    uint32_t keptFrom = 0;
    void SettleKept()
    {
        kept = std::min(kept, WaitingFartherThan(2 * keptFrom));
        // What is left of the room for growth may be less than was kept (the master took it back).
        kept = std::min(kept, Left());
    }
    // What is left of the room for growth, and of that what is not kept.
    size_t Left() const { return limit - std::min(limit, grown); }
    size_t Free() const { return Left() - std::min(Left(), kept); }
};

namespace
{
// A link's messages handed to ENet and not yet acknowledged, oldest first. The other side holds a
// message until it and every one before it has arrived: one leaves the count only then.
struct SendFlow
{
    std::shared_ptr<size_t> peerBytes;
    uint64_t firstSeq = 0;
    // Each message on its way: its bytes, whether ENet is done with it, and whether that was the
    // other side acknowledging it (not an unreliable message going, nor one ENet refused).
    struct Flight
    {
        size_t bytes = 0;
        bool done = false;
        bool read = false;
    };
    std::deque<Flight> flight;
    size_t inFlight = 0;
    // Of those, the bytes acknowledged behind one that is not (lost and sent again): what is on the
    // way is the rest.
    size_t doneBehind = 0;
    size_t OnTheWay() const { return inFlight - std::min(inFlight, doneBehind); }
    void Add(size_t bytes)
    {
        flight.push_back({bytes, false, false});
        inFlight += bytes;
    }
    // The room for slices, while a message is being sliced; what it grew by is the peer's growth.
    // A link that is closing grows no more: ENet frees what it held unacknowledged.
    size_t room = kSlicesFirstHeld;
    bool slicing = false;
    bool closing = false;
    std::shared_ptr<SliceGrowth> growth;
    // Bytes the other side has acknowledged, in all; while slicing, the room grows by them.
    size_t acknowledged = 0;
    // Whether ENet has had to send one of the link's datagrams again, and its count of them as last
    // seen: from the first, the room grows by a slice a round trip.
    bool lost = false;
    uint32_t lostSeen = 0;
    // What the pace lets go now, and when it was last reckoned (the peers' clock).
    size_t credit = kSlicedFrom;
    uint64_t pacedAt = 0;
    // ENet's window for the link as it was agreed; while slicing, it is widened to the room.
    uint32_t window = 0;
    // The most the link's room may be: what kSlicesPerMs carries over its round trip (nearby, a larger
    // room than kSlicesNearHeld only holds what is acknowledged long before it would be sent), at
    // most kSlicesHeld.
    size_t most = kSlicesHeld;
    uint32_t roundTrip = 0;
    // The link's own pace, when it has one (see Peer::SetSlicePaceOf); else the peer's.
    size_t ownPace = 0;
    // The most the room may be now: its most, and what its round trip takes at its pace (the same for
    // the links that share one, so a near one holds little and a far one what its trip needs), never
    // less than the first.
    size_t Cap() const
    {
        const size_t pace = ownPace != 0 ? ownPace : growth->pace;
        const size_t trip = std::max<uint32_t>(roundTrip, 1);
        const size_t paced = pace > SIZE_MAX / trip ? SIZE_MAX : pace * trip;
        return std::max(kSlicesFirstHeld, std::min(most, paced));
    }
    // Grows the room by up to `bytes`: first from what nearer rooms kept for it, then from what is
    // free. A room whose acknowledgements come back more than twice as often as a farther one's that
    // waits for growth would take all that comes free before the farther one's next ones, holding it
    // at what it had for whole round trips: of what is free, an equal part of what it takes (half
    // of it at most) is kept for the farther rooms. A near room so always takes at least half of what
    // comes free, and no room gives up what it holds.
    size_t Grant(size_t bytes)
    {
        growth->SettleKept();
        const size_t cap = Cap();
        const size_t wanted = std::min(bytes, cap - std::min(cap, room));
        size_t n = 0;
        if (growth->kept > 0 && Far() && roundTrip > 2 * growth->keptFrom)
        {
            n = std::min(wanted, growth->kept);
            growth->kept -= n;
            growth->grown += n;
        }
        const size_t free = growth->Free();
        const size_t rest = wanted - n;
        const size_t farther = growth->WaitingFartherThan(2 * std::max<uint32_t>(roundTrip, 1));
        const size_t unkept = farther - std::min(farther, growth->kept);
        const size_t share = std::min(unkept, rest);
        const size_t take = std::min(rest, free - std::min(share, free / 2));
        const size_t keep = std::min(share, free - take);
        if (keep > 0)
        {
            growth->keptFrom = growth->kept == 0 ? roundTrip : std::min(growth->keptFrom, roundTrip);
            growth->kept += keep;
        }
        growth->grown += take;
        n += take;
        room += n;
        return n;
    }
    // A far link: its first burst is past the most a near room holds. Round trips nearby vary with
    // the load (on loopback from 1 to 30 ms); only a far room is kept a part of what comes free.
    bool Far() const { return static_cast<size_t>(roundTrip) * kSlicesStartPerMs > kSlicesNearHeld; }
    // What a far room has earned (its acknowledgements, its first burst) and was not given waits for
    // growth, so that nearer rooms keep it a part of what comes free; no longer than it reads (a link
    // quiet for two of its round trips, one that loses or is done slicing waits for nothing).
    size_t waiting = 0;
    uint32_t waitingTrip = 0;
    uint64_t heardAt = 0;
    void Wait(size_t bytes)
    {
        if (waiting > 0)
        {
            auto it = growth->waiting.find(waitingTrip);
            it->second -= std::min(it->second, waiting);
            if (it->second == 0)
                growth->waiting.erase(it);
        }
        waiting = lost || closing || !slicing || !Far() ? 0 : std::min(bytes, Wants());
        waitingTrip = roundTrip;
        if (waiting > 0)
            growth->waiting[waitingTrip] += waiting;
    }
    void Grow(size_t bytes)
    {
        const size_t cap = Cap();
        const size_t wanted = std::min(bytes, cap - std::min(cap, room));
        const size_t n = Grant(bytes);
        Wait(waiting + (wanted - n));
    }
    // What it waits for, taken as soon as there is room (what nearer rooms kept for it included).
    void TakeWaiting(uint64_t now)
    {
        if (waiting == 0)
            return;
        if (now > heardAt + 2 * static_cast<uint64_t>(std::max<uint32_t>(roundTrip, 1)))
        {
            Wait(0);
            return;
        }
        const size_t n = Grant(waiting);
        Wait(waiting - std::min(waiting, n));
    }
    // Of what the room gave up, what was still on its way: the peer's growth counts it until it is
    // acknowledged, so that no other room is given the same bytes while they are still out.
    size_t owed = 0;
    void GiveUp(size_t bytes)
    {
        const size_t after = room - std::min(room, bytes);
        const size_t onTheWay = OnTheWay();
        const size_t out = std::min(room - after, onTheWay - std::min(onTheWay, after));
        growth->grown -= std::min(growth->grown, room - after - out);
        owed += out;
        room = after;
    }
    void Acknowledged(size_t bytes)
    {
        if (closing)
            return;
        acknowledged += bytes;
        const size_t paid = std::min(bytes, owed);
        owed -= paid;
        growth->grown -= std::min(growth->grown, paid);
        if (!slicing)
            return;
        heardAt = PeerTimeMs();
        // What the other side took may be sent again at once, whatever the clock (one held by a test
        // included): the pace adds to it over the round trip.
        credit = std::min(std::max(credit, kSlicedFrom), credit + bytes);
        // A room past its cap (the pace went down as other links came) gives back what is read,
        // never what is on its way; a byte read pays back what the room owes or shrinks it, not both.
        const size_t cap = Cap();
        if (room > cap)
        {
            const size_t back = std::min(bytes - paid, room - cap);
            growth->grown -= std::min(growth->grown, back);
            room -= back;
            Wait(0);
            return;
        }
        Grow(lost ? std::max<size_t>(1, bytes * kSliceBytes / room) : bytes * kSlicesGrowth);
    }
    // A message starts slicing: the room of a far link that has lost nothing starts larger, by its
    // round trip (nearby, the first room's acknowledgements come back long before a larger one
    // would help).
    size_t start = 0;
    void Start(uint32_t roundTripMs)
    {
        heardAt = PeerTimeMs();
        Reach(roundTripMs);
        start = lost ? 0 : std::min(kSlicesStartHeld, static_cast<size_t>(roundTripMs) * kSlicesStartPerMs);
        ToStart();
    }
    // A room that could not start at its start (the peer's room for growth was taken) takes it as
    // soon as there is room, whatever it has read: it does not wait for its acknowledgements.
    // What it lacks of its start room waits once, not again at every look: a room that has read
    // nothing waits for its start room, no more.
    void ToStart()
    {
        if (lost || room >= start)
            return;
        const size_t n = Grant(start - room);
        Wait(std::max(waiting - std::min(waiting, n), start - std::min(start, room)));
    }
    // What the room would grow by to the most it may be now (its most, within what its round trip
    // takes at the pace; a slice a round trip once it has lost), whatever the peer's room for growth
    // lets it grow by.
    size_t Wants() const
    {
        const size_t cap = Cap();
        if (!slicing || closing || room >= cap)
            return 0;
        return lost ? std::min(kSliceBytes, cap - room) : cap - room;
    }
    // The most the room may be by the link's round trip as it is now: a link that comes nearer
    // mid-message gives back what its room holds past it, one that goes further may grow on.
    void Reach(uint32_t roundTripMs)
    {
        roundTrip = roundTripMs;
        most =
            std::max(kSlicesNearHeld, std::min(kSlicesHeld, static_cast<size_t>(roundTripMs) * kSlicesPerMs));
        if (room > most)
            GiveUp(room - most);
        if (waiting > 0)
            Wait(waiting);
    }
    // Datagrams lost within a round trip of the last loss are of the same burst: the room halves once.
    uint64_t lostAt = 0;
    void Lost(uint64_t now, uint32_t roundTripMs)
    {
        if (lost && now < lostAt + roundTripMs)
            return;
        lost = true;
        lostAt = now;
        Wait(0);
        const size_t half = std::max(kSlicesFirstHeld, room / 2);
        if (room > half)
            GiveUp(room - half);
    }
    // The slices the pace lets go: twice the room a round trip, at once at most kSlicedFrom or what
    // the pace lets go in kPaceBurstMs (a sender's frame), whichever is more.
    void Pace(uint64_t now, uint32_t roundTripMs)
    {
        if (now <= pacedAt)
            return;
        const size_t perMs = 2 * room / std::max<uint32_t>(roundTripMs, 1);
        const size_t most = std::max(kSlicedFrom, perMs * kPaceBurstMs);
        const uint64_t ms = std::min<uint64_t>(now - pacedAt, kPaceBurstMs);
        pacedAt = now;
        credit = std::min(most, credit + perMs * static_cast<size_t>(ms));
    }
    // The room's part of the peer's growth: what it has grown by past its first, and what it owes.
    size_t Grown() const { return room - std::min(room, kSlicesFirstHeld) + owed; }
    void Shrink()
    {
        Wait(0);
        growth->grown -= std::min(growth->grown, Grown());
        owed = 0;
        room = kSlicesFirstHeld;
    }
    ~SendFlow()
    {
        if (growth)
            Shrink();
    }
};

struct FlowToken
{
    std::shared_ptr<SendFlow> flow;
    uint64_t seq = 0;
    // The bytes of a message that several links share, held while this link's packet is.
    std::shared_ptr<const std::vector<uint8_t>> shared;
    // Freed once the other side acknowledged it: a reliable packet ENet took.
    bool read = false;
};

// ENet frees a sent packet once every piece is acknowledged (or the link is reset); a shared
// message's packet held back and never sent only lets its bytes go.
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
} // namespace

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
    std::shared_ptr<SendFlow> flow;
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

void Peer::KeyNonces()
{
    if (!m_NonceInner)
    {
        m_NonceInner = EVP_MD_CTX_new();
        m_NonceOuter = EVP_MD_CTX_new();
        m_NonceWork = EVP_MD_CTX_new();
    }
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
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
    if (!keyed)
    {
        EVP_MD_CTX_free(m_NonceInner);
        EVP_MD_CTX_free(m_NonceOuter);
        EVP_MD_CTX_free(m_NonceWork);
        m_NonceInner = m_NonceOuter = m_NonceWork = nullptr;
    }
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
    // The host holds its whole limit and counts a few of them (see kPeersCountedAtLeast).
    m_PeerLimit = m_Host->peerCount;
    m_Host->peerCount = std::min(m_PeerLimit, static_cast<size_t>(kPeersCountedAtLeast));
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
    Dial d;
    d.target = target;
    d.key = PasswordKey(password);
    d.interval = static_cast<uint64_t>(std::max(intervalMs, 1));
    d.limit = static_cast<uint64_t>(std::max(attempts, 1)) * d.interval;
    d.started = PeerTimeMs();
    d.deadline = d.started + d.limit;
    d.overall = d.started + std::max<uint64_t>(static_cast<uint64_t>(m_HandshakeTimeoutMs), d.limit);
    d.helloSince = d.started;
    d.nextSend = d.started + d.interval;
    AddDial(std::move(d));
    return true;
}

void Peer::AddDial(Dial d)
{
    m_Dials.push_back(std::move(d));
    m_DialsByTarget.emplace(m_Dials.back().target, std::prev(m_Dials.end()));
    SendDial(m_Dials.back());
}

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
    std::memcpy(answer + kDatagramHeader, d.nonce, kNonceSize);
    PutU64(answer + kDatagramHeader + kNonceSize, m_Guid);
    Mac(d.key, d.nonce, m_Guid, answer + kDatagramHeader + kNonceSize + 8);
    SendUnconnected(d.target, answer, sizeof answer);
}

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
            const SystemAddress target = d.target;
            const uint64_t guid = d.guid;
            const bool turnedAway = d.turnedAway;
            it = EraseDial(it);
            Deliver(turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, target, guid);
            continue;
        }
        if (now >= d.nextSend)
        {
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
        if (!d.answered)
        {
            // The server is there, and its round trip at most this long: the attempt gives each of
            // the three round trips left that time, and the losses the time a silent server gets.
            const uint64_t roundTrip = now - d.helloSince;
            d.overall = std::max(d.overall, now + 4 * roundTrip + d.limit);
            d.deadline = std::max(d.deadline, d.overall);
        }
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
        enet_peer_timeout(peer, 0, limit, limit);
        std::unique_ptr<Connection> c(new Connection);
        c->peer = peer;
        c->outgoing = true;
        c->guid = d.guid;
        c->address = d.target;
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
// The packets ENet holds for a link that point into a copy shared with other links (a list) take
// bytes of their own: the copy goes with the links that still read it, not with one that waits to go.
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
        enet_peer_disconnect_now(c.peer, kGoodbye);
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
    pending.wants = flow ? flow->Wants() : 0;
    pending.waiting = flow ? flow->waiting : 0;
    pending.grown = flow ? flow->Grown() : 0;
    pending.window = p->windowSize;
    pending.roundTrip = p->roundTripTime;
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

int Peer::GetPeerCount() const
{
    return m_Host ? static_cast<int>(m_Host->peerCount) : 0;
}

int Peer::GetPeerLimit() const
{
    return m_Host ? static_cast<int>(m_PeerLimit) : 0;
}

void Peer::MakeRoomForPeer()
{
    // ENet gives a new link the first free peer it counts: one is there, or the count grows.
    const ENetPeer* end = m_Host->peers + m_Host->peerCount;
    for (const ENetPeer* p = m_Host->peers; p < end; ++p)
        if (p->state == ENET_PEER_STATE_DISCONNECTED)
            return;
    m_Host->peerCount =
        std::min(m_PeerLimit, m_Host->peerCount + std::max(kPeersGrowBy, m_Host->peerCount / 2));
}

void Peer::FitPeers(size_t highestInUse)
{
    // The peers past the highest in use are all free (their queues empty): the host stops counting
    // them, keeping room for the links to come.
    const size_t used = highestInUse + 1;
    const size_t fit =
        std::min(m_PeerLimit, std::max(static_cast<size_t>(kPeersCountedAtLeast), used + used / 2));
    if (fit < m_Host->peerCount)
        m_Host->peerCount = fit;
}

int Peer::GetPeersInUse() const
{
    int used = 0;
    for (size_t i = 0; m_Host && i < m_Host->peerCount; ++i)
        used += m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    return used;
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

int Peer::GetLinkLimit() const
{
    return static_cast<int>(m_Links->GetCapacity());
}

int Peer::GetLinksPerAddress() const
{
    return static_cast<int>(m_Links->GetPerAddress());
}

size_t Peer::ReplyCreditBytesPerEntry()
{
    // The credit and its place in the index by refill time, each a tree node with the allocator's.
    return sizeof(std::pair<const uint32_t, ReplyCredit>) + sizeof(std::pair<uint64_t, uint32_t>) +
           2 * (32 + 16);
}

int Peer::GetLinkGraceMs(const SystemAddress& address) const
{
    return static_cast<int>(m_Links->GraceOf(address));
}

int Peer::GetLinksUnderWay() const
{
    return static_cast<int>(m_Links->Size());
}

size_t Peer::GetPasswordRecordCount() const
{
    return m_Passwords->AddressCount() + m_Passwords->NetworkCount();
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

bool Peer::Send(const BitStream& stream, PeerReliability reliability, const SystemAddress& address,
                bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), reliability, address, broadcast);
}

bool Peer::SendShared(const std::shared_ptr<const std::vector<uint8_t>>& bytes, PeerReliability reliability,
                      const SystemAddress& address)
{
    return bytes && Send(bytes->data(), bytes->size(), reliability, address, false, &bytes);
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

void Peer::Deliver(uint8_t id, const SystemAddress& sender, uint64_t guid)
{
    std::unique_ptr<PeerPacket> packet(new PeerPacket);
    packet->data.push_back(id);
    packet->sender = sender;
    packet->guid = guid;
    packet->local = true;
    m_Queue.push_back(std::move(packet));
}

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

uint8_t Peer::Judge(uint64_t guid) const
{
    if (m_AcceptedGuids.count(guid))
        return kIDAlreadyConnected;
    return m_AcceptedIncoming >= m_MaxIncoming || m_Links->GetCapacity() == 0 ? kIDNoFreeIncomingConnections
                                                                              : kIDConnectionRequestAccepted;
}

uint32_t Peer::TicketFor(const SystemAddress& address, uint64_t slot) const
{
    uint8_t nonce[kNonceSize];
    NonceFor(address, slot | kTicketKind, nonce);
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
    NonceFor(from, period - 1, previous);
    if (CRYPTO_memcmp(nonce, current, kNonceSize) != 0 && CRYPTO_memcmp(nonce, previous, kNonceSize) != 0)
    {
        // Not a nonce of ours for this address, or one too old: a fresh challenge, no larger.
        AnswerHello(from);
        return;
    }
    // Nothing is kept for an answer: a repeated one is judged again.
    uint8_t verdict = kIDConnectionRequestAccepted;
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
            CountWrongPassword(from, now);
        }
    }
    // Only players hold slots: a server full of them says so at once.
    if (verdict == kIDConnectionRequestAccepted)
        verdict = Judge(guid);
    if (verdict == kIDNoFreeIncomingConnections)
        NoteFull(from);
    uint8_t reply[kAnswerVerdictSize] = {};
    std::memcpy(reply, kUnconnectedMagic, 4);
    reply[4] = kAnswerVerdict;
    std::memcpy(reply + kDatagramHeader, nonce, kNonceSize);
    reply[kDatagramHeader + kNonceSize] = verdict;
    if (verdict == kIDConnectionRequestAccepted)
        PutU32(reply + kDatagramHeader + kNonceSize + 1, TicketFor(from, now / kTicketSlotMs));
    SendUnconnected(from, reply, sizeof reply);
}

void Peer::DropUnderWay(const SystemAddress& address)
{
    const ENetAddress a = ToEnet(address);
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* p = &m_Host->peers[i];
        if (p->state == ENET_PEER_STATE_DISCONNECTED || p->address.host != a.host ||
            p->address.port != a.port)
            continue;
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
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* p = &m_Host->peers[i];
        if (p->state != ENET_PEER_STATE_DISCONNECTED)
            highest = i;
        if (p->state == ENET_PEER_STATE_DISCONNECTED || p->state == ENET_PEER_STATE_ZOMBIE)
            continue;
        auto found = m_Connections.find(p);
        if (found != m_Connections.end() &&
            (found->second->outgoing || found->second->accepted || found->second->rejected))
            continue;
        const SystemAddress address = FromEnet(p->address);
        if (m_Links->Has(address))
            m_Links->Seen(address, now);
        else if (found == m_Connections.end())
            enet_peer_reset(p);
    }
    std::vector<SystemAddress> dropped;
    m_Links->Sweep(now, kLinkHeldMs, dropped);
    for (const SystemAddress& address : dropped)
        DropUnderWay(address);
    FitPeers(highest);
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
    const LinksUnderWay::Outcome outcome = m_Links->Admit(from, connectID, now, grace, dropped);
    for (const SystemAddress& address : dropped)
        DropUnderWay(address);
    if (outcome != LinksUnderWay::kRefusedAddress && outcome != LinksUnderWay::kRefusedFull)
    {
        MakeRoomForPeer();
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

void Peer::HearTurnedAway(const uint8_t* bytes, const SystemAddress& from)
{
    if (bytes[kDatagramHeader + 8] != kIDNoFreeIncomingConnections)
        return;
    const uint32_t ticket = GetU32(bytes + kDatagramHeader);
    uint32_t connectID = 0;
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
    SystemAddress whole;
    whole.binaryAddress = address.binaryAddress;
    std::string who = address.ToString(false);
    if (scope == PasswordGuard::kNetwork)
    {
        SystemAddress network;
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
        enet_peer_disconnect_now(c.peer, 0);
        Release(it++);
        if (outgoing)
            Deliver(turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, address, guid);
    }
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
    int wait = timeoutMs;
    do
    {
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
            enet_peer_disconnect_now(event.peer, 0);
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
                        c->guid);
        }
        else if (c->outgoing && !c->rejected && PeerTimeMs() < c->deadline && c->restarts < kLinkStarts - 1)
            Redial(*c);
        else if (c->outgoing && !c->rejected)
            Deliver(c->turnedAway ? kIDNoFreeIncomingConnections : kIDConnectionAttemptFailed, c->address,
                    c->guid);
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

void Peer::LoseLink(Connection& c, const std::string& why)
{
    Note(c.address, "links dropped (broken messages)",
         "Dropped the link with " + c.address.ToString() + ": " + why);
    const bool accepted = c.accepted && !c.closing;
    const SystemAddress address = c.address;
    const uint64_t guid = c.guid;
    ENetPeer* peer = c.peer;
    enet_peer_reset(peer);
    Release(m_Connections.find(peer));
    if (accepted)
        Deliver(kIDConnectionLost, address, guid);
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
    if (length != 3 || bytes[1] != kVerdict || c.accepted || c.rejected)
        return;
    const uint8_t verdict = bytes[2];
    if (verdict == kIDConnectionRequestAccepted)
        SetVerdict(c, true, false);
    else if (verdict == kIDAlreadyConnected || verdict == kIDNoFreeIncomingConnections)
        SetVerdict(c, false, true);
    else
        return;
    Deliver(verdict, c.address, c.guid);
}

void Peer::JudgeLink(Connection& c, uint64_t guid)
{
    m_Links->Erase(c.address);
    c.guid = guid;
    // The slots are judged now that the link is open.
    const uint8_t verdict = Judge(guid);
    if (verdict == kIDNoFreeIncomingConnections)
        NoteFull(c.address);
    if (verdict != kIDConnectionRequestAccepted)
    {
        // Refused links saying goodbye hold ENet peers: past a few, one goes without its verdict,
        // and its client, starting over, hears it by datagram.
        if (m_RefusedIncoming >= kGoodbyeSlots)
        {
            ENetPeer* peer = c.peer;
            enet_peer_disconnect_now(peer, 0);
            Release(m_Connections.find(peer));
            return;
        }
    }
    const uint8_t reply[3] = {kInternal, kVerdict, verdict};
    enet_peer_send(c.peer, 0, enet_packet_create(reply, sizeof reply, ENET_PACKET_FLAG_RELIABLE));
    if (verdict == kIDConnectionRequestAccepted)
    {
        SetVerdict(c, true, false);
        Deliver(kIDNewIncomingConnection, c.address, c.guid);
    }
    else
    {
        SetVerdict(c, false, true);
        enet_peer_disconnect_later(c.peer, 0);
    }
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
        return peer->RefuseUnproven(host->receivedData, host->receivedDataLength, from) ? 1 : 0;
    peer->DeliverUnconnected(host->receivedData, host->receivedDataLength, from);
    return 1;
}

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
        std::memcpy(reply, bytes, sizeof reply);
        reply[4] = kUnconnectedPong;
        SendUnconnected(sender, reply, sizeof reply);
    }
    else if (type == kUnconnectedPong && length == kPingSize && m_Pinged.erase(sender) > 0)
    {
        // Pong: the identifier, then the time the ping left.
        std::unique_ptr<PeerPacket> packet(new PeerPacket);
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

bool Peer::SpendReply(const SystemAddress& from)
{
    const uint64_t now = PeerTimeMs();
    auto found = m_ReplyCredit.find(from.binaryAddress);
    if (found == m_ReplyCredit.end())
    {
        // Past the addresses kept, the one refilled longest ago is forgotten: one look-up, however
        // many addresses a flood comes from.
        if (m_ReplyCredit.size() >= kReplyAddresses && !m_CreditAge.empty())
        {
            m_ReplyCredit.erase(m_CreditAge.begin()->second);
            m_CreditAge.erase(m_CreditAge.begin());
        }
        found =
            m_ReplyCredit
                .emplace(from.binaryAddress, ReplyCredit{static_cast<double>(kRepliesPerAddress), now, false})
                .first;
        m_CreditAge.emplace(now, from.binaryAddress);
    }
    ReplyCredit& c = found->second;
    c.credit = std::min(static_cast<double>(kRepliesPerAddress),
                        c.credit + static_cast<double>(now - c.refilled) * kRepliesPerAddress / 1000.0);
    if (c.refilled != now)
    {
        m_CreditAge.erase(std::make_pair(c.refilled, from.binaryAddress));
        m_CreditAge.emplace(now, from.binaryAddress);
    }
    c.refilled = now;
    if (c.credit < 1)
    {
        // Once a run of refusals: the line costs more than the datagram it is about.
        if (c.refusing)
            return false;
        c.refusing = true;
        SystemAddress address;
        address.binaryAddress = from.binaryAddress;
        Note(address, "datagrams left unanswered (replies per address)",
             "Left datagrams of " + from.ToString(false) + " unanswered: its address asks more than " +
                 std::to_string(kRepliesPerAddress) + " replies a second");
        return false;
    }
    c.credit -= 1;
    c.refusing = false;
    return true;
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
    d.helloSince = PeerTimeMs();
    d.restarts = c.restarts + 1;
    d.turnedAway = c.turnedAway;
    d.nextSend = d.helloSince + d.interval;
    AddDial(std::move(d));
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
