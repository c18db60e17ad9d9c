#pragma once
// Our peer over ENet, serviced from the caller's frame pump on one thread. A connection is made only
// after our handshake, which runs in plain datagrams beside ENet: the client says hello, the server
// sends a nonce derived from a secret and the client's address (it keeps nothing), the client answers
// with its guid and an HMAC-SHA-256 of the nonce keyed with a digest of the password, the server
// replies with a verdict and, when it accepts, a ticket derived from the same secret, the address and
// the port (it keeps nothing). The client's ENet connect carries the ticket, and only such a connect
// opens an ENet link, so the server holds nothing for an address before it has proved, by a round
// trip, that it receives there. On the link, the client names itself and the server judges its
// slots. Passwords are kept only as digests and never leave the process. Unconnected ping/pong travel
// on the same socket.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"

struct evp_md_ctx_st;
struct SliceGrowth;

struct SystemAddress
{
    uint32_t binaryAddress = 0; // network byte order
    uint16_t port = 0;
    bool operator==(const SystemAddress& o) const
    {
        return binaryAddress == o.binaryAddress && port == o.port;
    }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool operator<(const SystemAddress& o) const
    {
        return binaryAddress != o.binaryAddress ? binaryAddress < o.binaryAddress : port < o.port;
    }
    bool IsUnassigned() const { return binaryAddress == 0 && port == 0; }
    // Dotted text, with ":port" when asked.
    std::string ToString(bool withPort = true) const;
    // Numeric dotted text or a host name; false when it cannot be resolved.
    static bool FromText(const std::string& host, uint16_t port, SystemAddress& address);
};

// The library's message identifiers: those this peer produces, and a few it never produces that
// a session still names (a ping on a link, the security layer's and the ban list's replies).
enum PeerMessageID
{
    kIDConnectedPing = 1,
    kIDRemoteProcedureCall = 11,
    kIDConnectionRequestAccepted = 14,
    kIDConnectionAttemptFailed = 15,
    kIDAlreadyConnected = 16,
    kIDNewIncomingConnection = 17,
    kIDNoFreeIncomingConnections = 18,
    kIDDisconnectionNotification = 19,
    kIDConnectionLost = 20,
    kIDPublicKeyMismatch = 21,
    kIDConnectionBanned = 22,
    kIDInvalidPassword = 23,
    kIDModifiedPacket = 26,
    kIDPong = 28,
    // NAT punch-through: a request to the facilitator (u8, u64 target guid); the facilitator's
    // replies 69, 71, 73 pass unchanged, its "connect at" (u8, u8 initiated, u32 address in
    // network order, u16 port) becomes 74 from that address while the plugin is attached.
    kIDNatPunchthroughRequest = 68,
    kIDNatTargetNotConnected = 69,
    kIDNatTargetConnectionLost = 71,
    kIDNatPunchthroughFailed = 73,
    kIDNatPunchthroughSucceeded = 74,
    kIDNatConnectAt = 75,
};

enum PeerReliability
{
    kUnreliableSequenced,
    kReliable,
    kReliableOrdered,
};

struct PeerPacket
{
    std::vector<uint8_t> data;
    SystemAddress sender;
    uint64_t guid = 0;
    // Made by this peer (connection events, pongs); false for bytes a connection sent.
    bool local = false;
};

// Received remote procedure call: payload bits, sender, sender's time (0 without a timestamp).
typedef std::function<void(BitStream& payload, const SystemAddress& sender, uint64_t timestamp)> RPCHandler;

// A link whose handshake has not finished by then is dropped.
const int kHandshakeTimeoutMs = 10000;
// An accepted answer is given a ticket for its address and port, which its ENet connect carries: the
// server keeps nothing for an answer, and only a connect with a ticket of ours opens an ENet link. A
// link then holds its place among the links under way until its client has named itself on it (or
// this time has passed); the slots are judged then. Nonces are valid for one to two such periods.
const int kIncomingHandshakeTimeoutMs = 5000;
// A ticket names the step of kTicketSlotMs it was given in (its top byte) and is a digest of that
// step, the address and the port (the rest): it is taken for kTicketValidMs from the step's start,
// and the time from the step to the connect is the client's round trip, at most a step more.
const int kTicketSlotMs = 40;
const int kTicketValidMs = 2 * kIncomingHandshakeTimeoutMs;
// The longest a link is held under way (a half-open ENet link that never finishes goes sooner when
// the table is full).
const int kLinkHeldMs = 10000;
// Connections beyond the slots asked for: the slots of refused or closed links still saying goodbye.
const int kGoodbyeSlots = 16;
// ENet walks every peer its host counts at each service, in use or not: a host counts at least this
// many (or its whole limit, when less), those up to the highest in use and half as many again, and
// more only once every one it counts is in use (see GetPeerCount).
const int kPeersCountedAtLeast = 32;
// The links under way a server holds at most (its ENet host may hold that many peers beyond the slots,
// within ENet's 4 095: fewer on a server of more than 15 slots), a quarter of them (at least 16) per
// address. Each link's grace is twice its own round trip as its ticket shows it (to the connect's
// arrival, not to when a busy server read it), within [kLinkGraceMinMs, kLinkGraceMaxMs]: a full table gives
// up the link whose grace ended first, and while every link is within its own it gives up none: the
// newcomer's connect is turned away for now with the reason (which its attempt ends with, should it end
// so: "not accepting new connections") and ENet resends it. A crowd from nearby holds its links for about
// kLinkGraceMinMs each, so a far player finds one past its grace and keeps its own until it has named itself;
// a crowd shuts newcomers out only while it opens more than kLinksUnderWay links per grace they hold (about
// 40 000 a second from nearby, 1 360 a second of links that wait kLinkGraceMaxMs / 2 before connecting; see
// docs/architecture.md). A link holds at most about 1 KiB (see docs/architecture.md).
const int kLinksUnderWay = 4064;
const int kMinLinksPerAddress = 16;
const int kLinkGraceMinMs = 100;
const int kLinkGraceMaxMs = 3000;
// The time one service of the socket may take before it leaves the rest for the next frame: half a
// 60-per-second frame (16.7 ms), so that a flood slows the frame but never holds it, while a server
// still answers about 100 000 hellos a second; what waits meanwhile is held by the socket's receive
// buffer (4 MiB).
const int kServiceBudgetMs = 8;
// A frame that sends for longer than this (a burst of large calls packed in one frame on a slow
// machine) services the socket between its sends, so the other side hears from it and its link
// stays however long the frame runs: ENet gives a link up after about 5 s without a word.
const int kKeepAliveMs = 250;
// The largest message a peer takes from a link, and what a link's messages may hold while they
// arrive or wait to be read (past it ENet takes no new message until they are read): ENet's own 32 MiB
// of each would let one joined stranger hold 64 MiB. A call's arguments, a state update or an
// instantiation stay far below it; a peer sends no larger message than it takes unless told so.
const size_t kMessageBytes = 1 << 20;
const size_t kWaitingBytesPerLink = 1 << 20;
// A message past kSlicedFrom goes to ENet a slice at a time, and ENet holds at most a link's room of its
// slices: the rest waits with the message, not in ENet's queue, which ENet walks at every service. So
// what a link that does not read costs ENet stays the same however large the message. A link always
// has kSlicesFirstHeld; a message that starts slicing takes its room to kSlicesStartPerMs a millisecond
// of the link's round trip (what two megabytes a second would carry), at most kSlicesStartHeld: a far
// link's first burst, so that a host list of 1.4 MiB 300 ms away crosses in about two of its round
// trips from its first bytes (from 256 KiB it took past the 1 s and four round trips a reader is
// given), and each byte the other side acknowledges grows it by kSlicesGrowth bytes (a room four times as
// large each round trip), to what kSlicesPerMs a millisecond of its round trip (as it is now) carries and at
// least kSlicesNearHeld, at most kSlicesHeld (a link nearby has its acknowledgements back long before a
// larger room would help), all past the first taken from the peer's room for growth (see
// SetSliceGrowthRoom) at the pace every link shares (see SetSlicePace); a room that grows while a far
// room (a start room past kSlicesNearHeld) more than twice as far waits for growth it earned keeps that
// one a part of what is free (a near room's acknowledgements come back many times for each of a far
// one's). A link whose datagrams ENet had to send again (lost on the way) halves its room and from then
// on grows it by a slice each round trip; what a room gives up while its bytes are still on their way
// stays counted in the peer's growth until they are acknowledged. The slices go paced: at most twice the room
// each round trip, kSlicedFrom at a time, so a room of a megabyte leaves as a stream rather than as a burst
// that the routers on the way (and a loopback socket's 208 KiB) would drop.
const size_t kSlicedFrom = 64 * 1024;
const size_t kSliceBytes = 16 * 1024;
const size_t kSlicesFirstHeld = 32 * 1024;
const size_t kSlicesStartPerMs = 2 * 1024;
const size_t kSlicesPerMs = 4 * 1024;
const size_t kSlicesNearHeld = 128 * 1024;
const size_t kSlicesStartHeld = 512 * 1024;
const size_t kSlicesGrowth = 3;
const size_t kSlicesHeld = 1 << 20;
// What a peer holds in all for its links of messages the other side has not taken yet: those it
// holds back, in order, while a link's messages on their way would pass what the other side lets a
// link's messages hold (kWaitingBytesPerLink), and those on their way and not yet acknowledged. A
// burst of messages is then slow, never a lost link; a send past this fails and the link stays.
// Each link holds at most its share (this over the connected links, and at least one message at
// the largest size), so one that takes nothing never holds up the others. A burst of about 250
// messages at the largest size to a lone link fits.
const size_t kSendQueueBytes = size_t(256) << 20;

// The addresses whose reply credit a peer keeps (see kRepliesPerAddress in PeerReplyCredit.cpp).
const size_t kReplyAddresses = 4096;

// The peers' clock in milliseconds: the steady clock, or the one set here (null restores it), which a
// test holds so that what it checks never depends on how fast the machine runs.
uint64_t PeerTimeMs();
void SetPeerClock(uint64_t (*clock)());
std::string GuidToString(uint64_t guid);

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // slots: connections the ENet host holds; port 0 picks a free one. Only a peer that takes
    // incoming links (a server) holds the links under way: without, its ENet host holds its slots and
    // kGoodbyeSlots, and it takes no link.
    bool Startup(int slots, uint16_t port, const std::string& bindAddress = "0.0.0.0", bool incoming = true);
    // Says goodbye to every connection, waiting at most timeoutMs for the notices to leave.
    void Shutdown(int timeoutMs);
    bool IsActive() const { return m_Host != nullptr; }
    uint16_t GetBoundPort() const;
    int GetSlotCount() const;
    SystemAddress GetInternalID() const;
    uint64_t GetGuid() const { return m_Guid; }

    void SetMaximumIncomingConnections(int count) { m_MaxIncoming = count; }
    int GetMaximumIncomingConnections() const { return m_MaxIncoming; }
    void SetIncomingPassword(const std::string& password);
    bool HasIncomingPassword() const { return !m_IncomingKey.empty(); }
    // The optional security layer is not available.
    bool InitializeSecurity() { return false; }
    void DisableSecurity() {}

    // Starts a connection; it fails (message 15) after attempts × intervalMs without an answer, or
    // with message 18 when the server turned its connect away and it never got in, or at once with
    // message 16 while a link of ours to the address and port is open or on its way.
    bool Connect(const std::string& host, uint16_t port, const std::string& password, int attempts = 12,
                 int intervalMs = 500);
    void CloseConnection(const SystemAddress& address, bool sendNotification);
    // Closes a link after telling it why (the reason, a message): what the link still holds back goes
    // (it will not be read now), and the reason leaves ahead of everything else on the link, on a
    // channel of its own, which nothing sent before it holds up on the other side and which no sliced
    // message it has half taken takes in. The goodbye follows once the other side has acknowledged the
    // reason, or waitMs after this call whatever (a goodbye drops what is not acknowledged yet). With
    // waitMs 0 the reason leaves now and the link is let go without a goodbye, so that nothing follows
    // the reason to drop it: its client ends its link on reading it, or times out. The link is no
    // longer connected from this call on, and takes no message; it holds its slot until it goes.
    // It no longer speaks for its address: what it still sends and its end are not delivered, and
    // its client may dial again (from the same address and port too: the new link is the one the
    // address names). False when the address is not connected.
    bool CloseConnection(const SystemAddress& address, const BitStream& reason, int waitMs);
    // Links told why they are closed (see above) whose goodbye has not gone yet.
    size_t GetLinksClosing() const { return m_Closing.size(); }
    bool IsConnected(const SystemAddress& address) const;
    int GetConnectionCount() const;
    // The last round-trip time to a connection in milliseconds; -1 when it is not connected.
    int GetLastPing(const SystemAddress& address) const;
    // Pieces queued for a connection or sent and not yet acknowledged (one per fragment), messages
    // held back counted as the pieces they will make; 0 when it is not connected. A link that does
    // not read keeps this high.
    size_t GetPendingSends(const SystemAddress& address) const;
    // An unconnected ping; the answer arrives as message 28 from the address.
    bool Ping(const std::string& host, uint16_t port);

    // To one connection, or with broadcast to all but address (unassigned: all). Priority is ignored.
    bool Send(const BitStream& stream, PeerReliability reliability, const SystemAddress& address,
              bool broadcast);
    bool Send(const uint8_t* bytes, size_t length, PeerReliability reliability, const SystemAddress& address,
              bool broadcast);
    // To one connection, the bytes not copied: every link sent them holds the one buffer until its
    // message is acknowledged or the link is gone (counted against the send limits like any message).
    bool SendShared(const std::shared_ptr<const std::vector<uint8_t>>& bytes, PeerReliability reliability,
                    const SystemAddress& address);
    // The pieces pending for each connection (see GetPendingSends), of those the pieces ENet
    // holds (queued or sent, not yet acknowledged) and the bytes its slices may take while a message
    // is being sliced (its room and the slice that may pass it), in one pass over them.
    struct PendingSends
    {
        size_t pieces = 0;
        size_t handed = 0;
        size_t room = 0;
        // Bytes of the link's messages the other side has acknowledged since it opened, in order
        // (a message counts once it and every one before it have arrived), and in whatever order.
        size_t acknowledged = 0;
        size_t arrived = 0;
        // While a message is being sliced, what its room would grow by to the most its round trip
        // takes at the peer's pace (see SetSlicePace), were the peer's room for growth to allow it.
        size_t wants = 0;
        // Of that, what a far room has earned (its first burst, what its acknowledgements grow it by)
        // and waits for: what nearer rooms keep it a part of as they grow.
        size_t waiting = 0;
        // What the link's room has grown by past its first, and what it gave up that is still on
        // its way: its part of the peer's growth (see GetSliceGrowth).
        size_t grown = 0;
        // ENet's window for the link: as it was agreed, but while its room for slices is grown.
        size_t window = 0;
        // ENet's mean round trip for the link.
        uint32_t roundTrip = 0;
        // ENet's longest wait for a datagram it has had to send again before it sends it once more
        // (it doubles at each loss of the same datagram); 0 while nothing is being sent again.
        uint32_t resendWait = 0;
        // Bytes ENet has had from the other side in its current second (its count starts again each
        // second): one that services its link pings it every half second while it hears nothing, so
        // a count that changed is a link heard while what it was sent is lost or held back.
        uint32_t incoming = 0;
    };
    std::map<SystemAddress, PendingSends> GetPendingSendsOfAll() const;
    PendingSends GetPendingSendsOf(const SystemAddress& address) const;
    // What the links' rooms for slices may grow by in all from now on, past what they have grown
    // (each link always has kSlicesFirstHeld): unbounded until set. A link's room goes back to the
    // first once its slices are all acknowledged.
    void SetSliceGrowthRoom(size_t bytes);
    // What a link's room may hold for each millisecond of its round trip, every link alike (but those
    // given a pace of their own), never less than its first (unbounded until set): the room shared by
    // pace, not by who reads first. A room past it when it is lowered gives back what the other side
    // acknowledges.
    void SetSlicePace(size_t bytesPerMs);
    // A pace of the link's own in place of the peer's (0: the peer's again), for as long as it is
    // connected.
    void SetSlicePaceOf(const SystemAddress& address, size_t bytesPerMs);
    // Bytes the links' rooms for slices have grown by in all, past each one's first, and may still.
    size_t GetSliceGrowth() const;
    size_t GetSliceGrowthRoom() const;
    // Of the room for growth, what nearer rooms have kept for far rooms that wait for growth.
    size_t GetSliceGrowthKept() const;
    // A connection's round-trip time in milliseconds as ENet averages it (a new link starts at
    // ENet's 500 ms); -1 when it is not connected.
    int GetAveragePing(const SystemAddress& address) const;

    // Services the socket when nothing is queued and returns the next packet, or null.
    std::unique_ptr<PeerPacket> Receive();
    // Services the socket once: every waiting datagram, or those the service budget allows.
    void ServiceSocket() { Service(0); }
    // The next packet already queued, or null; never services the socket (a frame's loop over it
    // ends however fast packets arrive).
    std::unique_ptr<PeerPacket> ReceiveQueued();
    // Sends what is queued for every connection now, not at the next service.
    void Flush();
    void SetServiceBudget(int ms) { m_ServiceBudgetMs = ms; }
    // The largest message taken from a link, what a link's messages may hold meanwhile, and the
    // largest message sent (see kMessageBytes); kept from before Startup.
    void SetMessageLimits(size_t incomingBytes, size_t waitingBytes, size_t outgoingBytes);
    size_t GetIncomingMessageLimit() const { return m_IncomingBytes; }
    // What all links' messages not yet taken by the other side may hold (see kSendQueueBytes; 0: that
    // again), and what they hold now.
    void SetSendQueueLimit(size_t bytes) { m_SendQueueLimit = bytes != 0 ? bytes : kSendQueueBytes; }
    size_t GetQueuedSendBytes() const { return *m_QueuedSendBytes; }
    // Messages of a connection held back until the link can take them; 0 when not connected.
    size_t GetHeldSends(const SystemAddress& address) const;
    // ENet peers in use: connections, links under way and links still saying goodbye; those its ENet
    // host counts now (each walked at every service: up to the highest in use and a few, more as links
    // need them); and the most it may count (its slots, kGoodbyeSlots and the links under way).
    int GetPeersInUse() const;
    int GetPeerCount() const;
    int GetPeerLimit() const;
    // Bytes a connection's messages hold while they arrive or wait to be read; 0 when not connected.
    size_t GetReceivingBytes(const SystemAddress& address) const;
    // The links under way (see kLinksUnderWay): in all, per address, held now.
    int GetLinkLimit() const;
    int GetLinksPerAddress() const;
    int GetLinksUnderWay() const;
    // The grace of the address and port's link under way (see kLinkGraceMinMs); 0 without one.
    int GetLinkGraceMs(const SystemAddress& address) const;
    // Addresses and networks whose wrong passwords are counted (see PasswordGuard).
    size_t GetPasswordRecordCount() const;
    // The memory one address's reply credit holds, for the docs' bound.
    static size_t ReplyCreditBytesPerEntry();
    // Waits at most timeoutMs for a datagram to arrive; true when one is there.
    bool WaitForTraffic(int timeoutMs);
    // The same on two peers' sockets at once: true when a datagram is there for either.
    static bool WaitForTrafficOnEither(const Peer& a, const Peer& b, int timeoutMs);

    void RegisterRPC(const std::string& name, RPCHandler handler);
    // Writes: u8 11, bit timestamp (u64 time), name, u32 payload bit count, payload bits.
    static void WriteRPCPacket(BitStream& out, const std::string& name, const BitStream& payload,
                               bool timestamp, uint64_t time);
    bool RPC(const std::string& name, const BitStream& payload, const SystemAddress& address, bool broadcast,
             bool timestamp);
    // The call with a given time, and with prefix bytes (a relay's framing) ahead of the call packet.
    bool RPC(const std::string& name, const BitStream& payload, const SystemAddress& address, bool broadcast,
             bool timestamp, uint64_t time, const BitStream* prefix);

    void SetHandshakeTimeout(int ms) { m_HandshakeTimeoutMs = ms; }
    // Receives the peer's own log lines (a dropped half-open link, a refused password or link), each
    // kind once per sender and at most a few per period in all, the rest counted; none by default.
    void SetLogHook(std::function<void(const std::string& line)> hook) { m_Log = std::move(hook); }

    void SetNatPunchthroughAttached(bool attached) { m_NatAttached = attached; }
    // Asks the facilitator to arrange a connection to the peer with the guid.
    bool OpenNat(uint64_t targetGuid, const SystemAddress& facilitator);
    // Runs the handler of an RPC packet; returns an error text, empty on success.
    std::string HandleRPCPacket(const uint8_t* bytes, size_t length, const SystemAddress& sender);

    struct Connection;

private:
    bool Send(const uint8_t* bytes, size_t length, PeerReliability reliability, const SystemAddress& address,
              bool broadcast, const std::shared_ptr<const std::vector<uint8_t>>* shared);
    // The peer's lines written while it serviced go to the log hook once it is done, when no event
    // is half handled: a hook may send, read, close or shut down. A call made from inside a service
    // (a send that would keep the links) services nothing.
    void Service(int timeoutMs);
    void ServiceOnce(int timeoutMs);
    // The sink of the peer's lines: the hook, or the lines held while it services.
    void WriteLine(const std::string& line);
    // Connections come and go, and take their verdicts, only through these.
    void Adopt(void* key, std::unique_ptr<Connection> c);
    std::unique_ptr<Connection> Release(std::map<void*, std::unique_ptr<Connection>>::iterator it);
    void SetVerdict(Connection& c, bool accepted, bool rejected);
    void CountConnection(const Connection& c, int sign);
    // The address's connection: an accepted one first, else one not refused, else any; null without.
    Connection* Find(const SystemAddress& address) const;
    void HandleEvent(void* event);
    void HandleInternal(Connection& c, const uint8_t* bytes, size_t length);
    // A large message: handed to ENet a slice at a time (true once all of it is), and taken in.
    bool HandOverSlices(Connection& c, struct _ENetPacket* packet, bool& handed);
    void Assemble(Connection& c, const uint8_t* bytes, size_t length);
    // Says goodbye to a link: what it holds back goes; see CloseConnection.
    void Close(Connection& c, bool sendNotification);
    // The goodbyes of the links told why they are closed, once their reason is acknowledged or their
    // wait is over.
    void SayGoodbyes(uint64_t now);
    // Ends a link that broke what a link must keep to, as lost.
    void LoseLink(Connection& c, const std::string& why);
    void Deliver(uint8_t id, const SystemAddress& sender, uint64_t guid);
    void DeliverUnconnected(const uint8_t* bytes, size_t length, const SystemAddress& sender);
    void DropStalledHandshakes();
    // The stateless nonce of an address for a time period.
    void NonceFor(const SystemAddress& address, uint64_t period, uint8_t* nonce) const;
    void SendUnconnected(const SystemAddress& to, const uint8_t* bytes, size_t length);
    void AnswerHello(const SystemAddress& from);
    void JudgeAnswer(const uint8_t* bytes, const SystemAddress& from);
    // The verdict on a guid from the address and port for the player slots left (links under way hold
    // none; the open link of the same address and port, which a new one replaces, holds none either).
    uint8_t Judge(uint64_t guid, const SystemAddress& from) const;
    // The open incoming link of the address and port other than `besides`, or null.
    Connection* OpenIncoming(const SystemAddress& address, const Connection* besides) const;
    // A link from an address and port is the one it names: once the new link `by` is accepted, the
    // open link of the same address and port (its process restarted on its port, or its side gave it
    // up and dialled again) ends, heard as lost ahead of the new one's arrival.
    void EndReplaced(const Connection& by);
    void HearChallenge(const uint8_t* bytes, const SystemAddress& from);
    void HearVerdict(const uint8_t* bytes, const SystemAddress& from);
    // The server turned our connect away for now (its links under way had no room).
    void HearTurnedAway(const uint8_t* bytes, const SystemAddress& from);
    struct Dial;
    void SendDial(const Dial& d);
    // Dials come and go only through these, which keep them by their target.
    void AddDial(Dial d);
    std::list<Dial>::iterator EraseDial(std::list<Dial>::iterator dial);
    void ServiceDials(uint64_t now);
    // The ticket of an accepted answer from the address and port, given in a step of kTicketSlotMs.
    uint32_t TicketFor(const SystemAddress& address, uint64_t slot) const;
    // Marks the links under way that ENet still holds, and lets the rest go.
    void ScanLinks(uint64_t now);
    // Ends the link of the address and port that has not been judged yet (ENet's half-open peer, or
    // a link whose client has not named itself).
    void DropUnderWay(const SystemAddress& address);
    // True when a datagram that may open an ENet link is refused: not a connect, a connect without a
    // ticket of ours, or one the links under way have no room for.
    bool RefuseUnproven(const uint8_t* bytes, size_t length, const SystemAddress& from);
    // The client named itself on its link: the slots are judged.
    void JudgeLink(Connection& c, uint64_t guid);
    // Takes a reply from the address's credit; false (the datagram is dropped) without.
    bool SpendReply(const SystemAddress& from);
    // A free ENet peer among those the host counts, for a link about to open: the count grows when
    // every one is in use (within m_PeerLimit).
    void MakeRoomForPeer();
    // The count back to what the peers in use (up to the index given) and the links to come need.
    void FitPeers(size_t highestInUse);
    // A line through the throttle (see LogThrottle).
    void Note(const SystemAddress& about, const std::string& kind, const std::string& line);
    // The refusal of a full server, through the throttle.
    void NoteFull(const SystemAddress& from);
    // A dial whose ENet link failed before its deadline: the handshake starts again.
    void Redial(const Connection& c);
    // How long the datagram just read waited in the socket, in ms (0 when unknown).
    uint64_t WaitedMs() const;
    // True while the address is refused for wrong passwords.
    bool PasswordBlocked(uint32_t address, uint64_t now);
    void CountWrongPassword(const SystemAddress& address, uint64_t now);
    static int Intercept(struct _ENetHost* host, struct _ENetEvent* event);

    // An outgoing connection still in its datagram handshake.
    struct Dial
    {
        SystemAddress target;
        std::vector<uint8_t> key;
        bool answered = false; // a challenge came and is being answered
        // The nonce answered last, and the one before it: a later challenge (to a hello resent, or
        // in the server's next period) brings a new nonce while the verdict on the old one is still on
        // its way, and that verdict is taken.
        uint8_t nonce[16] = {};
        uint8_t earlier[16] = {};
        bool hasEarlier = false;
        uint32_t ticket = 0;
        uint64_t guid = 0;
        uint64_t nextSend = 0;
        uint64_t deadline = 0;
        uint64_t started = 0;
        uint64_t interval = 0;
        uint64_t limit = 0;      // without a word from the server, ms
        uint64_t overall = 0;    // the whole attempt's end once the server has answered
        uint64_t helloSince = 0; // the first hello of this try
        int restarts = 0;
        bool turnedAway = false; // an earlier try's connect was turned away
    };
    struct _ENetHost* m_Host = nullptr;
    size_t m_PeerLimit = 0;
    uint64_t m_Guid = 0;
    int m_MaxIncoming = 0;
    bool m_NatAttached = false;
    std::vector<uint8_t> m_IncomingKey; // digest of the incoming password, empty without one
    std::map<void*, std::unique_ptr<Connection>> m_Connections;
    // What is looked up of the connections at each message, kept as they change so that no message
    // walks them all: each by its address, those holding messages back, the guids of accepted links
    // and the counts of accepted links and of incoming links refused.
    std::multimap<SystemAddress, Connection*> m_ByAddress;
    std::set<Connection*> m_Holding;
    // Those told why they are closed, their goodbye still to go.
    std::set<Connection*> m_Closing;
    // Those whose ENet window is widened for their slices' room.
    std::set<Connection*> m_Widened;
    std::map<uint64_t, int> m_AcceptedGuids;
    int m_Accepted = 0, m_AcceptedIncoming = 0, m_RefusedIncoming = 0;
    std::deque<std::unique_ptr<PeerPacket>> m_Queue;
    std::map<std::string, RPCHandler> m_RPCs;
    std::function<void(const std::string& line)> m_Log;
    int m_HandshakeTimeoutMs = kHandshakeTimeoutMs;
    int m_Slots = 0;
    std::unique_ptr<class PasswordGuard> m_Passwords;
    // In the order they started, and by target: a datagram from a server finds its dials without a
    // pass over all of them.
    std::list<Dial> m_Dials;
    std::multimap<SystemAddress, std::list<Dial>::iterator> m_DialsByTarget;
    std::unique_ptr<class LinksUnderWay> m_Links;
    int m_ServiceBudgetMs = kServiceBudgetMs;
    size_t m_IncomingBytes = kMessageBytes;
    size_t m_WaitingBytes = kWaitingBytesPerLink;
    size_t m_OutgoingBytes = kMessageBytes;
    struct ReplyCredit
    {
        double credit = 0;
        uint64_t refilled = 0;
        bool refusing = false;
    };
    std::map<uint32_t, ReplyCredit> m_ReplyCredit;
    // The addresses with credit by when it was last refilled, oldest first.
    std::set<std::pair<uint64_t, uint32_t>> m_CreditAge;
    // Addresses pinged lately: a pong is taken only from them, once.
    std::map<SystemAddress, uint64_t> m_Pinged;
    std::unique_ptr<class LogThrottle> m_Throttle;
    uint8_t m_Secret[32] = {};
    // The secret's HMAC pads, digested once: a hello's nonce then costs two short digests.
    evp_md_ctx_st* m_NonceInner = nullptr;
    evp_md_ctx_st* m_NonceOuter = nullptr;
    evp_md_ctx_st* m_NonceWork = nullptr;
    void KeyNonces();
    uint64_t m_LastScan = 0;
    uint64_t m_LastService = 0;
    bool m_InService = false;
    std::vector<std::string> m_HeldLines;
    // Hands a connection's held messages to ENet while the other side can take them; true if any.
    bool HandOver(Connection& c);
    void Widen(Connection& c);
    void HandOverAll();
    size_t m_SendQueueLimit = kSendQueueBytes;
    // Shared with the links' flows, which ENet's packets outlive the connections in.
    std::shared_ptr<size_t> m_QueuedSendBytes = std::make_shared<size_t>(0);
    // How far the links' rooms for slices have grown past their first, and may (shared with their
    // flows, which may outlive the peer in ENet's packets).
    std::shared_ptr<SliceGrowth> m_SliceGrowth;
};
