#pragma once
// The services a game's hosts and clients meet at, each a bare peer: a master server that keeps a
// table of host rows per game type and answers host lists, and a connection tester that answers
// the NAT test and connects back to a server's port. Rows go with the connection that made them;
// what the links of one address, of one network (its /24) and of all may hold is capped in entries
// and bytes, with room kept for newcomers.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/Peer.h"
#include "Runtime/network/MasterServerClient.h"

namespace masterserver
{
typedef std::function<void(const std::string& line)> LogHook;

struct Service
{
    // What the links of one address and of all may hold and ask: the links taken in all (fixed when
    // the server starts), those one address and one network (a /24) may hold, the requests one
    // address may make per second (in bursts of as many), and how long a link that holds nothing may
    // stay silent.
    struct LinkLimits
    {
        size_t links = 2000;
        size_t linksPerAddress = 8;
        size_t linksPerNetwork = 64;
        size_t requestsPerSecond = 20;
        uint64_t idleLinkMs = 30000;
    };
    Peer peer;
    SystemAddress address;
    // Every packet heard, kept for a caller that looks at them (the tool keeps none).
    std::vector<PeerPacket> seen;
    bool keepSeen = true;
    LogHook log;

    // Port 0 picks a free one; false from Started() when the address or port cannot be had. A
    // service with `readers` keeps places for links that only read host lists (see ReaderPlaces).
    Service(const std::string& bindAddress, uint16_t port, size_t links, bool readers = false);
    virtual ~Service() = default;
    bool Started() const { return peer.IsActive(); }
    int Count(int id) const;
    void Send(const BitStream& s, const SystemAddress& to) { peer.Send(s, kReliableOrdered, to, false); }
    // Services the socket once, handles what it brought and sends the replies, then closes the
    // links idle past the limit.
    void Pump();
    // One packet of a link (or the peer's own event about it) heard at `now` (ms).
    void Handle(const PeerPacket& packet, uint64_t now);
    void CloseIdleLinks(uint64_t now);
    // Writes to the other service's log budget: two services writing one log (the tool's master and
    // tester) keep one budget between them.
    void ShareLogBudget(Service& with) { m_Throttle = with.m_Throttle; }
    // The time it was not pumped, past a look's period between two pumps (see m_Away).
    uint64_t Away() const { return m_Away; }
    // Links open in all, and those of one address (network byte order).
    size_t LinkCount() const { return m_Links.size(); }
    size_t LinksOf(uint32_t address) const;
    // The network (a /24) of an address in network byte order.
    static uint32_t NetworkOf(uint32_t address);
    // What is there and in use stays; a newcomer waits or is refused with a reason. A link that holds
    // a row is in use. Room is made for it only from what is not in use or what came last: each link
    // an address may hold may push out one entry (a link without a row, a row, a game type) per
    // kPushMs, a network kPushesPerNetwork; an entry younger than kSettledMs
    // is never pushed out, nor is an entry among the kKeptQuarters quarters of the places (of links,
    // of a game type's rows, of all rows, of game types) that have stood longest, nor a link whose
    // host lists are still being read; of the entries of networks holding as many, the youngest
    // settled goes.
    // What is remembered of pushes is bounded (kPushRecords each) and never forgotten while it holds:
    // when it is full of live records, no more entries are pushed out until they expire.
    static constexpr uint64_t kPushMs = 30000;
    static constexpr size_t kPushesPerNetwork = 8;
    static constexpr uint64_t kSettledMs = 2000;
    static constexpr size_t kKeptQuarters = 3;
    // A link without a row is never closed to make room within its first round trip (at least this;
    // see RoomForLink), nor, while it has not spoken, within kSilentLinkMs of five round trips.
    static constexpr uint64_t kFirstRoundTripMs = 100;
    static constexpr uint64_t kSilentLinkMs = 6000;
    static constexpr size_t kPushRecords = 65536;
    // Past the full table a newcomer is judged by what it asks first, not at its connect: it waits
    // in one of the places for newcomers (links / 16, at least one), and a link that asks nothing
    // within its first round trip (as above) goes. That time runs from when its client is heard to
    // have the server's verdict on the link (it acknowledged all it was sent), at most kSilentLinkMs
    // after the link opened: a client asks the moment the verdict comes, however late that is. A host list
    // asked first is served from the places kept for readers (as many; a quarter of them for addresses that
    // asked no list within 30 s): a free one, else the place of a reader that is no longer reading. Anything
    // else needs a place of the links by the rule above. Past ENet's 4 095 peers both shrink (to 30 each at 4
    // 000 links). A quarter of the newcomers' places (at least one), and as many of the settled links not in
    // use that the links' rule may push out (the oldest past the kept ones), are kept for addresses the
    // server refused or closed no link within kRedialMs (remembered for kPushRecords addresses): a
    // crowd dialling again as soon as it is refused or closed never takes them all. Past the records,
    // an address not remembered is no first-timer.
    static constexpr uint64_t kRedialMs = 30000;
    static size_t ReaderPlaces(size_t links);
    size_t Readers() const { return m_Placed[kReaderPlace]; }
    size_t Newcomers() const { return m_Placed[kNewcomerPlace]; }

protected:
    // Where a link holds its place: among the links, among the readers, or among the newcomers not
    // yet judged.
    enum Place : uint8_t
    {
        kLinkPlace,
        kReaderPlace,
        kNewcomerPlace
    };
    // What a newcomer's first request asks: a host list (of an address that asked none lately, or
    // not), or anything else.
    enum FirstAsk
    {
        kAsksOther,
        kAsksList,
        kAsksListFirstTime
    };
    struct Link
    {
        uint64_t lastHeard = 0;
        uint64_t opened = 0;
        size_t rows = 0;
        // Without a row: when it is looked at again for whether its first round trip has passed, and
        // whether it has (as of its round trip when last looked at).
        uint64_t lookAgain = 0;
        bool pastFirstTrip = false;
        // Whether a request of its own has come.
        bool spoke = false;
        // In use though it holds no row: what it asked is still on its way (see InUse).
        bool busy = false;
        Place place = kLinkPlace;
        // A newcomer's: when it goes if it has asked nothing, and when its client was heard to have
        // the verdict (0: not yet).
        uint64_t judgeBy = 0;
        uint64_t verdictAt = 0;
        // A reader's: whether the ask it took its place for is still to be handled.
        bool firstAsk = false;
        // Whether its address had been refused or closed no link within kRedialMs as it opened.
        bool firstTime = false;
        // When it was last told a request of its was dropped.
        uint64_t toldAt = 0;
    };
    // A line about a row that goes (its link ended, or it was pushed out): written whatever the log's
    // budget, so that no registered host goes without a line.
    void Tell(const std::string& line);
    // Tells a link's client a line of text (message 202, which the game's client logs) without
    // closing its link.
    void Message(const SystemAddress& to, const std::string& line);
    // What the links of one address hold and may still ask.
    struct Source
    {
        size_t links = 0;
        size_t rows = 0;
        bool started = false;
        double credit = 0;
        uint64_t refilled = 0;
        // The change (see MasterServer's count of them) its links last made to a row.
        uint64_t changed = 0;
    };
    // What the links of one network hold, and its links by when they opened.
    struct Network
    {
        size_t links = 0;
        size_t rows = 0;
        size_t gameTypes = 0;
        std::set<std::pair<uint64_t, SystemAddress>> opened;
    };
    // Pushes made within kPushMs of the first, by key and by when the first was made (the expired
    // are the oldest).
    struct Pushes
    {
        uint64_t since = 0;
        size_t count = 0;
    };
    struct PushRecords
    {
        std::map<uint64_t, Pushes> byKey;
        std::set<std::pair<uint64_t, uint64_t>> bySince;
    };
    virtual const LinkLimits& GetLinkLimits() const = 0;
    // A request of a link the server keeps.
    virtual void Request(const PeerPacket& packet, uint64_t now) = 0;
    // The link ended or was closed: what it held goes.
    virtual void LinkEnded(const SystemAddress&) {}
    // A link of the address was refused or closed with a reason.
    virtual void Turned(uint32_t) {}
    // Looked at a few times a second, before idle links are closed.
    virtual void Review(uint64_t) {}
    // Looked at after each pump's packets are handled.
    virtual void Served(uint64_t) {}
    // What a newcomer's first request asks (an ask is remembered, whether it is served or refused).
    virtual FirstAsk AsksFirst(const PeerPacket&, uint64_t) { return kAsksOther; }
    // A reader's place serves the list it was taken for: a later ask of its link, once it has read
    // what it asked, while every place kept for readers is taken, is refused and the link goes with
    // the reason (false).
    bool MayAskAgain(const SystemAddress& from);
    // A link among the readers asks for what needs a place of the links (a row): it takes one by
    // the links' rule, or it is refused with the reason and goes (false).
    bool TakeLinkPlace(const SystemAddress& from);
    // Whether what the link asked is still on its way: a busy link is neither quiet nor made room
    // with, whatever it holds.
    void InUse(const SystemAddress& link, bool busy);
    // A link opened (either way); false when it was refused and closed.
    bool Admit(const SystemAddress& from, uint64_t now);
    // Closes a link the server will not keep, with the line (within the log's budget: what the link
    // held gets lines of its own as it goes), after telling its client why: message
    // 18 ("not accepting new connections", which the game's client logs) and the line as a string.
    // The reason goes ahead of all the link still holds, which goes; the link, no longer the
    // server's, goes once the reason is acknowledged or kRefusalMs has passed (see
    // Peer::CloseConnection).
    void Refuse(const SystemAddress& from, const std::string& kind, const std::string& line);
    static constexpr size_t kRefusalCharacters = 512;
    static constexpr uint64_t kRefusalMs = 1000;
    // Forgets a link (closed, or gone).
    void Drop(std::map<SystemAddress, Link>::iterator link);
    // Takes the cost of a request from the address's credit; false (the request is dropped, and with
    // `tell` its link told) without. The credit grows by requestsPerSecond a second up to as many; a
    // request is served while it is at least 1, and a costly one may overdraw it.
    bool Spend(const SystemAddress& from, double cost, uint64_t now, bool tell = false);
    double Credit(uint32_t address, uint64_t now);
    void Charge(uint32_t address, double cost, uint64_t now);
    // A line of the kind, written once per address and counted after (see LogThrottle).
    void Note(const SystemAddress& from, const std::string& kind, const std::string& line);
    Link& LinkOf(const SystemAddress& from);
    // The link was heard at `now`; it took a row, or one of its rows went. Links are only changed
    // through these, which keep the indexes below.
    void Heard(const SystemAddress& from, uint64_t now, bool spoke = false);
    void RowTaken(const SystemAddress& owner);
    void RowGone(const SystemAddress& owner);
    // Whether the link (and its address and network) may push out an entry now, and that it did.
    bool MayPush(const SystemAddress& from);
    void Pushed(const SystemAddress& from);
    bool Settled(uint64_t since) const { return m_Now >= since + kSettledMs; }
    // Whether the address was refused or closed no link within kRedialMs; that it was, now.
    bool FirstTime(uint32_t address);
    void Redialled(uint32_t address);
    // Whether a record of a turned address may be kept, the expired ones forgotten to make room.
    bool RoomForTurned();
    // A quarter of the newcomers' places, at least one: a master of under 64 links keeps one too.
    size_t KeptForFirstTime() const
    {
        return m_NewcomerPlaces == 0 ? 0 : std::max<size_t>(1, m_NewcomerPlaces / 4);
    }
    std::map<SystemAddress, Link> m_Links;
    std::map<uint32_t, Source> m_Sources;
    std::map<uint32_t, Network> m_Networks;
    uint64_t m_Now = 0;
    // The time the service was not pumped, past a look's period between two pumps (its process
    // starved of CPU, a pump that took long): in it no link could be heard nor sent again what it
    // lost, so it counts against no link. Looked() is the clock less it.
    uint64_t m_Away = 0;
    uint64_t Looked() const { return m_Now - std::min(m_Now, m_Away); }

private:
    bool MayPush(PushRecords& records, uint64_t key, size_t most);
    // Takes the network's links out of m_Pushable (before its links change) and puts them back.
    void Unindex(const Network& network);
    void Index(const Network& network);
    // The links kept free so that the peer never fills and a newcomer is always heard; a master of
    // one link keeps none (the peer's own two spare places hear the newcomer).
    size_t Reserve() const
    {
        const size_t links = GetLinkLimits().links;
        return links > 1 ? std::max<size_t>(1, links / 16) : 0;
    }
    // A link without a row enters the sets of quiet links below, or leaves them; and leaves the
    // links that may be pushed out (a link that holds a row, or is busy, is in use and never is).
    void Quiet(const SystemAddress& from, const Link& link);
    void Unquiet(const SystemAddress& from, const Link& link);
    void Unpushable(const SystemAddress& from, const Link& link);
    // A full server makes room for a newcomer's link: the quietest link without a row, not busy and
    // past its first round trip, else (with `push`) the youngest settled link, not busy, holding no
    // row nor kept, of the networks holding most links, if they hold more than the newcomer's. False without
    // one, and why. Only links in the links' places make room.
    bool RoomForLink(const SystemAddress& from, std::string& refusal, bool push);
    // When a link's first round trip has passed (see RoomForLink), and ENet's mean round trip.
    uint64_t RoundTrip(const SystemAddress& a) const;
    uint64_t FirstTripEnds(const SystemAddress& a, const Link& link) const;
    // The newcomer's first request judged: it takes a place or is refused (false).
    bool Judge(const SystemAddress& from, FirstAsk ask);
    // A place among the readers for a newcomer asking a list; false with the reason without one.
    bool RoomForReader(const SystemAddress& from, bool firstTime, std::string& refusal);
    void SetPlace(const SystemAddress& from, Link& link, Place place);
    // Refuses a link the server holds: it is told why and goes with what it held.
    void RefuseLink(const SystemAddress& from, const std::string& kind, const std::string& line);
    // Closes the newcomers that asked nothing within their first round trip.
    void CloseSilentNewcomers(uint64_t now);
    // Starts the time of the newcomers whose clients are now heard to have the verdict.
    void VerdictsHeard(uint64_t now);
    // The newcomers whose clients are not yet heard to have the verdict on their links.
    std::set<SystemAddress> m_VerdictUnheard;
    // Links in each kind of place; the readers' links; the newcomers by when they go.
    size_t m_Placed[3] = {0, 0, 0};
    size_t m_ReaderPlaces = 0, m_NewcomerPlaces = 0;
    std::set<SystemAddress> m_Readers;
    std::set<std::pair<uint64_t, SystemAddress>> m_JudgeBy;
    std::shared_ptr<LogThrottle> m_Throttle = std::make_shared<LogThrottle>();
    PushRecords m_LinkPushes, m_AddressPushes, m_NetworkPushes;
    // When each address was last refused or closed a link, and the addresses by it.
    std::map<uint32_t, uint64_t> m_TurnedAt;
    std::set<std::pair<uint64_t, uint32_t>> m_TurnedByTime;
    uint64_t m_LastIdleCheck = 0;
    uint64_t m_LastPump = 0;
    // Links by a time of theirs, counted: a link's place among them is found without a walk.
    using LinksByTime =
        __gnu_pbds::tree<std::pair<uint64_t, SystemAddress>, __gnu_pbds::null_type,
                         std::less<std::pair<uint64_t, SystemAddress>>, __gnu_pbds::rb_tree_tag,
                         __gnu_pbds::tree_order_statistics_node_update>;
    // What making room and closing idle links look for, kept in order so that neither scans the
    // links: links without a row and not busy by when they were last heard (all of them, and those
    // past their first round trip), those not yet past it by when they are looked at again; the
    // links not busy by the links their network holds, then by when they opened; and every link in
    // the links' places by when it opened, counted (a link's place in it is found without a walk).
    std::set<std::pair<uint64_t, SystemAddress>> m_Quiet, m_QuietPast, m_QuietYoung;
    std::map<size_t, std::set<std::pair<uint64_t, SystemAddress>>> m_Pushable;
    LinksByTime m_ByAge;
    // The links of the links' places not busy, by when they opened, counted.
    LinksByTime m_Free;
};

struct MasterServer : Service
{
    struct Row
    {
        uint32_t id = 0;
        SystemAddress owner;
        std::vector<DatabaseCell> cells;
        // What the row is counted to take (its request and what keeping it costs), and when it came.
        size_t bytes = 0;
        uint64_t since = 0;
    };
    // What one link, one address, one network or one game type may hold, the game types kept, the
    // bytes all rows may take, the links (see LinkLimits; a host list counts one more request per 20
    // rows or 16 KiB it holds), and what may wait for a link and for all links.
    struct Limits : LinkLimits
    {
        size_t rowsPerLink = 16;
        size_t rowsPerAddress = 4;
        size_t rowsPerNetwork = 16;
        size_t rowsPerGameType = 4000;
        size_t rowBytesPerGameType = 4 << 20;
        size_t rowBytes = 12 << 20;
        size_t gameTypes = 4000;
        // Bytes of host lists that may wait for every link together: past it, the slowest readers
        // (their lists the longest without progress, settled) are closed, else the list is not sent.
        // A game type's list is one copy that its readers share, counted once while any link holds
        // it; each link counts kPieceKeepBytes for each piece ENet holds for it (at most its slices'
        // room, see kSlicesHeld: what waits beyond them is the shared copy) and a list of its own in
        // full. A network's links may hold a
        // quarter of it, an address's an eighth; its last quarter is for addresses that asked no list within
        // kNewcomerMs (sent or not).
        size_t queuedListBytes = 12 << 20;
        // Pieces (about a kilobyte each) that may wait for a link, a host list's own counted: a
        // list that would take a link past it is not sent, unless no more than a sixteenth of it
        // waits (a list larger than the limit then goes alone).
        size_t pendingPerLink = 64;
    };
    // Each game type's rows, in the order they came (and so of their ids).
    std::map<std::string, std::vector<Row>> tables;
    uint32_t nextID = 1;
    Limits limits;

    explicit MasterServer(const std::string& bindAddress = "127.0.0.1", uint16_t port = 0);
    MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits);
    // Cells 0-3 are the master server's own, 4-11 the host's, 12 the owner's address.
    static void WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells);
    // The pieces a message of so many bytes takes on a link, counted high.
    static size_t Pieces(size_t bytes);

    // Bytes of host lists counted as waiting for links (the copies shared among them included, and
    // what the links' rooms for slices have grown by since they were looked at), of those the shared
    // copies, and rows' bytes in all.
    size_t QueuedListBytes() const { return m_QueuedBytes + m_CopyBytes + UnlookedGrowth(); }
    size_t SharedListBytes() const { return m_CopyBytes; }
    // What every ask may take of the lists' bytes: the last quarter is kept for newcomers.
    size_t AskBudget() const { return limits.queuedListBytes / 4 * 3; }
    size_t RowBytes() const { return m_RowBytes; }

    // The address cell a row keeps: the address the host's link comes from, then those the host
    // named that are private or loopback ones. Only clients whose link comes from the host's own
    // address (its network) are sent those that follow the first.
    static std::vector<uint8_t> PublishedAddresses(const std::vector<uint8_t>& claimed,
                                                   const SystemAddress& link);
    // What a piece ENet holds for a link counts besides the list's copy: its record, and the work of
    // sending it; and the most a link's pieces count (ENet holds no more of a list's slices).
    static constexpr size_t kPieceKeepBytes = 1024;
    size_t HeldPieces(size_t pieces) const;
    // A game type's shared list, once its rows have changed, still goes for this long to readers
    // whose own rows it holds as they are, while links hold it.
    static constexpr uint64_t kListReuseMs = 1000;
    // An address that has asked no host list for this long is a newcomer to the lists' budget.
    static constexpr uint64_t kNewcomerMs = 30000;
    // An ask that finds the lists' bytes full (or the peer's send queue) waits, one per link,
    // newcomers' asks first and the newest of them first, the others in the order they came, served
    // as the bytes free (looked at every kRefreshWhenFullMs of pumps), for at most this long; a
    // newcomer's link that holds no row (a reader's) is in use while it waits.
    static constexpr uint64_t kListWaitMs = 10000;
    size_t WaitingAsks() const { return m_WaitingOf.size(); }
    // Serves the asks waiting that the lists' bytes now have room for, and drops those past their
    // bound (each pump does, at most every kRefreshWhenFullMs).
    void ServeWaiting(uint64_t now);

protected:
    const LinkLimits& GetLinkLimits() const override { return limits; }
    void Request(const PeerPacket& packet, uint64_t now) override;
    void LinkEnded(const SystemAddress& link) override;
    FirstAsk AsksFirst(const PeerPacket& packet, uint64_t now) override;
    // An address refused a link is no newcomer to the lists for kNewcomerMs, as if it had asked one.
    void Turned(uint32_t address) override { AskedNoList(address, m_Now); }
    // The judged first ask's address (until its request is handled) and whether it was a newcomer's.
    SystemAddress m_Judged;
    bool m_JudgedNewcomer = false, m_JudgedValid = false;
    // Readers whose lists have stalled are no longer in use; the counts are kept up to date.
    void Review(uint64_t now) override;
    void Served(uint64_t now) override;

private:
    typedef std::map<std::string, std::vector<Row>>::iterator Table;
    // The row of the game type with the id, found by its id; rows.end() without one.
    template <class Rows> static auto FindRow(Rows& rows, uint32_t id) -> decltype(rows.begin())
    {
        auto found = std::lower_bound(rows.begin(), rows.end(), id,
                                      [](const Row& r, uint32_t wanted) { return r.id < wanted; });
        return found != rows.end() && found->id == id ? found : rows.end();
    }
    void UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from);
    void RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from);
    // Takes row `at` out of the game type and out of its link's, address's and network's counts.
    void Forget(const std::string& table, size_t at);
    // A full server makes room for a newcomer's game type (a settled type of fewest rows whose
    // networks would all still hold more types than the newcomer's holds goes), a full game type for
    // its row, and full row bytes for its bytes (the youngest settled row of the network holding most,
    // if it would still hold more than the newcomer's holds: one row, and false when that one leaves
    // too little room for the newcomer's). Equals so never push each other out in turns. Each costs
    // the newcomer a push (see MayPush); false without room.
    bool RoomForGameType(const SystemAddress& from);
    bool RoomForRow(const std::string& table, const SystemAddress& from, size_t bytes);
    bool RoomForBytes(const SystemAddress& from, size_t bytes);
    // A row pushed out: its line is written and its host told.
    void PushedOut(const SystemAddress& owner, const std::string& line);
    // Whether the address asked no host list within kNewcomerMs before this ask, which is
    // remembered: for at least kNewcomerMs, whether its links stay or go, in at most kPushRecords
    // records.
    bool AskedNoList(uint32_t address, uint64_t now);
    std::map<uint32_t, uint64_t> m_Asked;
    std::set<std::pair<uint64_t, uint32_t>> m_AskedByTime;
    // The rows of each link that holds some (its game type and the row's id), kept where rows come
    // and go: a link that ends, or a reader's address, finds its own rows without a pass over the
    // tables.
    std::map<SystemAddress, std::vector<std::pair<Table, uint32_t>>> m_RowsOf;
    // A host list for `to`, whose address asked none within kNewcomerMs when `newcomer`; false when
    // the lists' bytes have no room for it (m_ListRefusal says why), true when it went or was
    // refused for another reason.
    bool Reply(const std::string& table, const SystemAddress& to, bool newcomer);
    // An ask for a list: answered, or waiting behind those of its kind that wait.
    void Ask(const std::string& table, const SystemAddress& from, bool newcomer);
    // What a list for the link costs of its address's allowance: by its rows and bytes when it is
    // made for the ask, as one request when it shares the game type's copy.
    double ListCost(const std::string& table, const SystemAddress& to);
    // An ask within its address's allowance goes on to Ask; past it, it waits in its turn among its
    // address's, its link in use meanwhile.
    void AskWithCredit(const std::string& table, const SystemAddress& from, bool newcomer, uint64_t now);
    void ServeCreditWaits(uint64_t now);
    void ForgetCreditWait(const SystemAddress& link);
    struct CreditAsk
    {
        SystemAddress link;
        std::string table;
        bool newcomer = false;
    };
    std::map<uint32_t, std::deque<CreditAsk>> m_CreditWaits;
    std::set<SystemAddress> m_CreditWaiting;
    // Looked at every kRefreshWhenFullMs of pumps.
    uint64_t m_LastCreditServed = 0;
    // A waiting ask of the link goes (served, past its bound, or its link gone); the link is in use
    // while its lists are still read.
    void EndWait(const SystemAddress& link);
    bool StillReading(const SystemAddress& link) const;
    // Whether a newcomer's ask of the link waits and the link holds no row: a reader's link, in use
    // while it waits.
    bool WaitsWithoutRow(const SystemAddress& link) const;
    // Makes room for a list to `to` among the lists waiting, of which the link counts `linkBytes` and
    // a new shared copy `copyBytes` (a newcomer's may take the budget's last quarter); false when
    // there is none, with the reason in m_ListRefusal, and m_ShareRefusal when it is the share of the
    // link's address or network (others may still have room).
    bool RoomForList(const SystemAddress& to, size_t linkBytes, size_t copyBytes, bool newcomer);
    std::string m_ListRefusal;
    enum ShareRefusal
    {
        kNoShare,
        kAddressShare,
        kNetworkShare,
        // The link is still reading the lists it was sent.
        kLinkShare
    };
    // Whether the lists an ask waits for (its link's, its address's or network's) have moved within
    // what a reader may take to stall, as last looked at.
    bool StillMoving(const SystemAddress& link, ShareRefusal why) const;
    // When the lists of each address and network last moved (a reader read some), as last looked at.
    std::map<uint32_t, uint64_t> m_AddressMoved, m_NetworkMoved;
    ShareRefusal m_ShareRefusal = kNoShare;
    // Whether the list found no room in what the peer may hold for its links, not in the lists' bytes.
    bool m_SendQueueFull = false;
    // Asks waiting for the lists' bytes: by link, the game type asked and its place; in the order
    // they are served, newcomers' [0] (the newest first) and the others' [1] (the oldest first); an
    // entry whose place is no longer its link's is left behind and skipped.
    struct Waiting
    {
        std::string table;
        uint64_t place = 0;
        uint64_t since = 0;
        bool newcomer = false;
        // What it last found full.
        ShareRefusal why = kNoShare;
    };
    std::map<SystemAddress, Waiting> m_WaitingOf;
    // The waiting asks by when they began, so that each is dropped at its bound whatever waits
    // ahead of it in the orders.
    std::map<std::pair<uint64_t, uint64_t>, SystemAddress> m_WaitingBySince;
    void ForgetWait(const SystemAddress& link);
    void DropLongWaits(uint64_t now);
    std::deque<std::pair<uint64_t, SystemAddress>> m_WaitingOrder[2];
    uint64_t m_NextPlace = 1;
    uint64_t m_LastServed = 0;
    // Brings the waiting lists' counts up to date with what their links have acknowledged, and finds
    // which have stalled and what those reading would grow by.
    void RefreshQueued();
    // The readers reading at their pace grow at the expense of those that have stalled, closed for
    // it (at each look, never while an ask is being judged).
    void RoomForGrowth();
    size_t m_Wanted = 0;
    // The links found reading at the last look (or sent their lists within their round trip), with
    // their round trips, and the pace their rooms for slices share.
    struct Reading
    {
        SystemAddress link;
        uint32_t trip = 0;
        bool reading = false;
        bool newcomer = false;
    };
    std::vector<Reading> m_Reading;
    // The pace the readers that are not newcomers share within what every ask may take, and that the
    // newcomers' lists share within the last quarter (never less): a crowd that asks again and again
    // never holds a newcomer's list to the pace it shares.
    size_t SharedPace() const;
    size_t NewcomersPace(size_t shared) const;
    size_t m_NewcomersPace = SIZE_MAX;
    // Lists waiting that went on newcomers' asks, and whether one of them is read (or went since the
    // last look at the links): while one is, the rooms may grow into the last quarter of the lists'
    // bytes.
    size_t m_NewcomerLists = 0;
    bool m_NewcomerReading = false;
    // What a link's room still wants of its first burst (a far one's start, see kSlicesStartPerMs).
    static size_t FirstBurstWanted(const Peer::PendingSends& pending);
    // The game type's shared list if it may go to the reader (see kListReuseMs), else null.
    std::shared_ptr<const std::vector<uint8_t>> SharedList(const std::string& table, const SystemAddress& to,
                                                           size_t bytes);
    // Forgets the shared copies no link holds any more.
    void PruneCopies();
    // A row of the game type changed (its owner's address made the change, or lost the row).
    void Changed(const std::string& table, uint32_t owner);
    void Hold(const std::string& table, uint32_t owner, bool taken);
    // The rows each network holds in each game type, and the bytes each type's rows take.
    std::map<std::string, std::map<uint32_t, size_t>> m_Holders;
    std::map<std::string, size_t> m_TypeBytes;
    size_t m_RowBytes = 0;
    // Host lists waiting for a link: the bytes it counts (its pieces' records and its own lists'
    // bytes not yet read), of those its own lists', the pieces that waited when last looked at (of
    // those ENet's, and the room its slices may take), the bytes it had acknowledged when they were
    // sent, when they were sent and when their link last read some.
    struct Queued
    {
        size_t bytes = 0;
        size_t own = 0;
        size_t pieces = 0;
        size_t handed = 0;
        size_t room = 0;
        size_t acknowledged = 0;
        uint64_t since = 0;
        uint64_t progress = 0;
        // The bytes it had acknowledged when last looked at (in order, and in whatever order: what a
        // lossy link has on its way moves while ENet waits to send a lost datagram again), and when
        // it last read some.
        size_t seen = 0;
        size_t arrived = 0;
        uint64_t read = 0;
        // ENet's wait to send again what it lost on the way, and when its link was last heard from
        // (an acknowledgement, a ping), as last looked at.
        uint64_t resendWait = 0;
        uint64_t heard = 0;
        uint32_t incoming = 0;
        // Its lists went on a newcomer's ask (and no other since): they read at the newcomers' pace.
        bool newcomer = false;
        // Of the link's part of the peer's growth, what its count holds.
        size_t grownCounted = 0;
    };
    void MarkNewcomer(Queued& q, const SystemAddress& link, bool newcomer);
    // What a link's lists count: the pieces ENet holds for it (or its slices' room, if more), and
    // its own lists' bytes.
    size_t PiecesCounted(const Queued& q) const;
    size_t Counted(const Queued& q) const;
    // Whether the reader's lists have made no progress (a piece fewer waiting, or bytes acknowledged in
    // whatever order) for kSlowReaderMs and kStalledTrips of its
    // link's mean round trips, and past ENet's wait to send again what was lost on the way, up to as
    // long again (a lossy reader's datagram lost twice waits twice as long), unless, while ENet waits
    // to send that again, the link is still heard within that time (the reader services its link:
    // its pings come while what it was sent is lost): it may then be closed for the lists' bytes, and
    // is no longer in use.
    bool Stalled(const Queued& q, const SystemAddress& link) const;
    // A list that would take more pieces than may wait for the link; false (after a note) when it
    // may go.
    bool TooManyPieces(const SystemAddress& to, size_t waiting, size_t pieces, const char* about);
    // Takes what the peer holds for the link as the list's waiting pieces.
    void Look(Queued& q, const Peer::PendingSends& pending);
    // What the links' rooms for slices may still grow by: what is left of the budget that every
    // ask may take. On an ask, only less than it was.
    void LimitGrowth(bool refreshed);
    void Recount(std::map<SystemAddress, Queued>::iterator queued, size_t bytes);
    // Closes a reader whose lists have stalled, with its line (`why` ends it).
    void CloseUnread(std::map<SystemAddress, Queued>::iterator slowest, const char* why);
    // Changes what a link's lists last made progress at, and forgets a link's lists, in both orders.
    void Progress(std::map<SystemAddress, Queued>::iterator queued, uint64_t progress);
    std::map<SystemAddress, Queued>::iterator Unqueue(std::map<SystemAddress, Queued>::iterator queued);
    std::map<SystemAddress, Queued> m_Queued;
    // The links with lists waiting by when they last made progress: the slowest reader is the first.
    std::set<std::pair<uint64_t, SystemAddress>> m_ByProgress;
    // The readers a list may close, as last looked at: those that had stalled, by when their lists
    // last made progress, the longest stalled last.
    std::vector<std::pair<uint64_t, SystemAddress>> m_Stalled;
    // What the links count, in all and by address and network.
    size_t m_QueuedBytes = 0;
    // The peer's growth of its links' rooms for slices that their counts hold: the rest (what the
    // rooms grew by since they were looked at, and what a room holds past the list it is left
    // to send) is counted as it is now.
    size_t m_LookedGrowth = 0;
    size_t UnlookedGrowth() const
    {
        const size_t grown = peer.GetSliceGrowth();
        return grown - std::min(grown, m_LookedGrowth);
    }
    std::map<uint32_t, size_t> m_QueuedOfAddress, m_QueuedOfNetwork;
    uint64_t m_LastRefresh = 0;
    // The latest list of each game type as its readers share it: held by the links it was sent to
    // only, when it was made and the change it holds up to.
    struct List
    {
        std::weak_ptr<const std::vector<uint8_t>> bytes;
        uint64_t made = 0;
        uint64_t change = 0;
    };
    std::map<std::string, List> m_Lists;
    // Every shared copy sent that a link may still hold, and its bytes; their sum.
    std::vector<std::pair<std::weak_ptr<const std::vector<uint8_t>>, size_t>> m_Copies;
    size_t m_CopyBytes = 0;
    // Changes to rows, counted; the last of each game type.
    uint64_t m_Changes = 0;
    std::map<std::string, uint64_t> m_TypeChanged;
};

// The NAT test and the connect-back test, with the master server's limits on links and requests:
// one connect-back under way per address, kDialsPerNetwork per network.
struct ConnectionTester : Service
{
    // The NAT type reported (0: none, as on a LAN); a blocked port answers the public-address test.
    int natType = 0;
    bool portBlocked = false;
    LinkLimits limits;

    explicit ConnectionTester(const std::string& bindAddress = "127.0.0.1", uint16_t port = 0,
                              const LinkLimits& startLimits = LinkLimits());
    // Connect-backs under way.
    size_t Dialling() const { return m_Dials.size(); }
    static constexpr size_t kDialsPerNetwork = 8;

protected:
    const LinkLimits& GetLinkLimits() const override { return limits; }
    void Request(const PeerPacket& packet, uint64_t now) override;
    void LinkEnded(const SystemAddress& link) override;

private:
    // Connect-backs under way by address: the port dialled and when it gives up.
    struct Dial
    {
        uint16_t port = 0;
        uint64_t until = 0;
    };
    std::map<uint32_t, Dial>::iterator EndDial(std::map<uint32_t, Dial>::iterator dial);
    std::map<uint32_t, Dial> m_Dials;
    // The same by when they give up, so that a request ends those past it without a pass over all.
    std::set<std::pair<uint64_t, uint32_t>> m_DialEnds;
    std::map<uint32_t, size_t> m_NetworkDials;
};
} // namespace masterserver
