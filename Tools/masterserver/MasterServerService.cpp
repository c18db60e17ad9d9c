#include "Tools/masterserver/MasterServerService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkMessages.h"

namespace masterserver
{
namespace
{
const size_t kMaxNameCharacters = 1024;
// The host's cell that lists the addresses clients connect to.
const int kHostAddressCell = 5;
// What a row's request may take: the largest the game's client sends (names and comment of the
// most characters, of the longest codes, and every interface address) is under 6 KiB.
const size_t kMaxRowRequestBytes = 8192;
// A connect-back gives up after this many tries of this spacing.
const int kDialAttempts = 12;
const int kDialIntervalMs = 500;
// What a link may send (a row's request is the largest) and hold meanwhile: 2000 links and the 250
// places for readers and newcomers hold at most 72 MiB. A host list sent may be as large as its game
// type's rows make it.
const size_t kRequestBytes = 16 << 10;
const size_t kWaitingRequestBytes = 16 << 10;
const size_t kReplyBytes = 32 << 20;
// What keeping a row costs besides its request's bytes (its cells' strings and vectors).
const size_t kRowKeepBytes = 512;
// The most a link's waiting piece carries (the link's fragments of a message).
const size_t kPieceBytes = 1400;
// A reader has stalled once its lists have made no progress for this long and this many of its link's
// mean round trips: a far reader reading at its link's pace makes some about once a round trip.
const uint64_t kSlowReaderMs = 500;
const uint64_t kStalledTrips = 8;
// Past this between two pumps, the service was away (see Service::m_Away): that time is not a
// reader's.
const uint64_t kAwayFromMs = 100;
// What a row of a host list carries besides its request's cells (the master's cells and the owner).
const size_t kListRowBytes = 64;
// How often the lists' counts are brought up to date while they are full.
const uint64_t kRefreshWhenFullMs = 10;
// Lines written per period in all, whatever the number of addresses: the rest are counted.
const size_t kLogLinesPerPeriod = 100;
} // namespace

size_t Service::ReaderPlaces(size_t links)
{
    // ENet's peers: the links, the places for newcomers and readers and the peer's two spare ones,
    // its goodbyes and the fewest links under way it takes.
    const size_t peers = 4095 - kGoodbyeSlots - kMinLinksPerAddress - 2;
    if (links <= 1 || links >= peers)
        return 0;
    return std::min(std::max<size_t>(1, links / 16), (peers - links) / 2);
}

Service::Service(const std::string& bindAddress, uint16_t port, size_t links, bool readers)
{
    m_Throttle.SetBudget(kLogLinesPerPeriod);
    peer.SetMessageLimits(kRequestBytes, kWaitingRequestBytes, kReplyBytes);
    m_NewcomerPlaces = ReaderPlaces(links);
    m_ReaderPlaces = readers ? m_NewcomerPlaces : 0;
    // Every place a link may hold, and the links told why they are closed that wait for their
    // goodbyes (as many as the reserve, see Refuse), so that the peer never fills before the service
    // has judged: a newcomer past the places is refused with its reason, never by the peer's own.
    const size_t peers = 4095 - kGoodbyeSlots - kMinLinksPerAddress - 2;
    const size_t closing = links > 1 ? std::max<size_t>(1, links / 16) : 0;
    const size_t places =
        std::min(links + m_NewcomerPlaces + m_ReaderPlaces + closing, std::max(links, peers));
    if (!peer.Startup(static_cast<int>(places) + 2, port, bindAddress))
        return;
    peer.SetMaximumIncomingConnections(static_cast<int>(places));
    SystemAddress::FromText(bindAddress, peer.GetBoundPort(), address);
}

int Service::Count(int id) const
{
    int n = 0;
    for (const PeerPacket& p : seen)
        n += !p.data.empty() && p.data[0] == id;
    return n;
}

size_t Service::LinksOf(uint32_t binaryAddress) const
{
    auto found = m_Sources.find(binaryAddress);
    return found == m_Sources.end() ? 0 : found->second.links;
}

void Service::Pump()
{
    // One service of the socket, then what it brought, judged at the time of that service: a flood
    // that never lets the socket empty still leaves the other service and the checks below their
    // turn, and no judgement is made on a clock read longer ago than one batch.
    peer.ServiceSocket();
    const uint64_t now = PeerTimeMs();
    if (m_LastPump > 0 && now > m_LastPump + kAwayFromMs)
        m_Away += now - m_LastPump - kAwayFromMs;
    m_LastPump = now;
    bool handled = false;
    while (std::unique_ptr<PeerPacket> p = peer.ReceiveQueued())
    {
        if (keepSeen)
            seen.push_back(*p);
        Handle(*p, now);
        handled = true;
    }
    if (!m_VerdictUnheard.empty())
        VerdictsHeard(now);
    Served(now);
    // The replies leave in this pump, not at the next one's service; a flush looks at every link,
    // so an idle pump makes none.
    if (handled)
        peer.Flush();
    // Every link is looked at a few times a second, not at every wake of a flood.
    if (now - m_LastIdleCheck >= 100 || now < m_LastIdleCheck)
    {
        m_LastIdleCheck = now;
        m_Now = now;
        Review(now);
        CloseIdleLinks(now);
    }
    m_Throttle.Flush(now, log);
}

namespace
{
// Notes are kept under the address with port 0.
SystemAddress AddressOnly(const SystemAddress& a)
{
    SystemAddress s;
    s.binaryAddress = a.binaryAddress;
    return s;
}
} // namespace

void Service::Handle(const PeerPacket& p, uint64_t now)
{
    m_Now = now;
    const uint8_t id = p.data.empty() ? 0 : p.data[0];
    if (p.local && (id == kIDDisconnectionNotification || id == kIDConnectionLost))
    {
        LinkEnded(p.sender);
        auto link = m_Links.find(p.sender);
        if (link != m_Links.end())
            Drop(link);
        return;
    }
    if (p.local && (id == kIDNewIncomingConnection || id == kIDConnectionRequestAccepted))
    {
        if (Admit(p.sender, now))
            Request(p, now);
        return;
    }
    // What a link the server has closed still had on the way is not taken.
    auto link = m_Links.find(p.sender);
    if (!p.local && peer.IsActive() && link == m_Links.end())
        return;
    // A newcomer past the full table is judged by its first request.
    if (!p.local && link != m_Links.end() && link->second.place == kNewcomerPlace &&
        !Judge(p.sender, AsksFirst(p, now)))
        return;
    if (!p.local)
        Heard(p.sender, now, true);
    Request(p, now);
}

uint32_t Service::NetworkOf(uint32_t address)
{
    return ntohl(address) >> 8;
}

Service::Link& Service::LinkOf(const SystemAddress& from)
{
    auto found = m_Links.find(from);
    if (found != m_Links.end())
        return found->second;
    ++m_Sources[from.binaryAddress].links;
    Network& network = m_Networks[NetworkOf(from.binaryAddress)];
    Unindex(network);
    const bool firstTime = FirstTime(from.binaryAddress);
    Link& link = m_Links[from];
    link.firstTime = firstTime;
    link.lastHeard = link.opened = m_Now;
    link.lookAgain = m_Now + kFirstRoundTripMs;
    ++network.links;
    network.opened.emplace(m_Now, from);
    Index(network);
    m_ByAge.insert({m_Now, from});
    m_Free.insert({m_Now, from});
    ++m_Placed[kLinkPlace];
    Quiet(from, link);
    return link;
}

void Service::SetPlace(const SystemAddress& from, Link& link, Place place)
{
    if (link.place == place)
        return;
    --m_Placed[link.place];
    if (link.place == kLinkPlace)
    {
        m_ByAge.erase({link.opened, from});
        m_Free.erase({link.opened, from});
    }
    else if (link.place == kReaderPlace)
        m_Readers.erase(from);
    else
    {
        m_JudgeBy.erase({link.judgeBy, from});
        m_VerdictUnheard.erase(from);
    }
    link.place = place;
    ++m_Placed[place];
    if (place == kLinkPlace)
    {
        m_ByAge.insert({link.opened, from});
        if (!link.busy)
            m_Free.insert({link.opened, from});
    }
    else if (place == kReaderPlace)
        m_Readers.insert(from);
    else
    {
        // Its time starts once its client is heard to have the verdict (see VerdictsHeard); one
        // never heard to goes at kSilentLinkMs.
        link.judgeBy = link.opened + kSilentLinkMs;
        m_JudgeBy.emplace(link.judgeBy, from);
        m_VerdictUnheard.insert(from);
    }
}

void Service::VerdictsHeard(uint64_t now)
{
    for (auto it = m_VerdictUnheard.begin(); it != m_VerdictUnheard.end();)
    {
        auto link = m_Links.find(*it);
        if (link == m_Links.end() || link->second.place != kNewcomerPlace)
        {
            it = m_VerdictUnheard.erase(it);
            continue;
        }
        // The verdict left with the link's opening: once nothing the link was sent waits, its client
        // has it, and asks. Its first request may take five of its round trips to come from then,
        // one of them lost once.
        if (peer.GetPendingSends(*it) > 0)
        {
            ++it;
            continue;
        }
        Link& l = link->second;
        l.verdictAt = now;
        m_JudgeBy.erase({l.judgeBy, *it});
        l.judgeBy = now + std::max(kFirstRoundTripMs, std::min(kSilentLinkMs, 5 * RoundTrip(*it)));
        m_JudgeBy.emplace(l.judgeBy, *it);
        it = m_VerdictUnheard.erase(it);
    }
}

void Service::Tell(const std::string& line)
{
    if (log)
        log(PrintableLine(line));
}

void Service::Message(const SystemAddress& to, const std::string& line)
{
    BitStream out;
    out.WriteU8(kIDMasterServerMessage);
    out.WriteU32(static_cast<uint32_t>(line.size()));
    out.WriteBytes(line.data(), line.size());
    Send(out, to);
}

void Service::Quiet(const SystemAddress& from, const Link& link)
{
    m_Quiet.emplace(link.lastHeard, from);
    if (link.pastFirstTrip)
        m_QuietPast.emplace(link.lastHeard, from);
    else
        m_QuietYoung.emplace(link.lookAgain, from);
}

void Service::Unquiet(const SystemAddress& from, const Link& link)
{
    m_Quiet.erase({link.lastHeard, from});
    if (link.pastFirstTrip)
        m_QuietPast.erase({link.lastHeard, from});
    else
        m_QuietYoung.erase({link.lookAgain, from});
}

void Service::Heard(const SystemAddress& from, uint64_t now, bool spoke)
{
    Link& link = LinkOf(from);
    const bool quiet = link.rows == 0 && !link.busy;
    if (quiet)
        Unquiet(from, link);
    link.lastHeard = now;
    link.spoke = link.spoke || spoke;
    if (quiet)
        Quiet(from, link);
}

void Service::RowTaken(const SystemAddress& owner)
{
    Link& link = LinkOf(owner);
    if (link.rows++ == 0 && !link.busy)
    {
        Unquiet(owner, link);
        Unpushable(owner, link);
    }
}

void Service::RowGone(const SystemAddress& owner)
{
    auto link = m_Links.find(owner);
    if (link == m_Links.end() || link->second.rows == 0)
        return;
    if (--link->second.rows == 0 && !link->second.busy)
    {
        Quiet(owner, link->second);
        m_Pushable[m_Networks[NetworkOf(owner.binaryAddress)].links].emplace(link->second.opened, owner);
    }
}

void Service::Unpushable(const SystemAddress& from, const Link& link)
{
    auto bucket = m_Pushable.find(m_Networks[NetworkOf(from.binaryAddress)].links);
    if (bucket != m_Pushable.end() && bucket->second.erase({link.opened, from}) && bucket->second.empty())
        m_Pushable.erase(bucket);
}

void Service::InUse(const SystemAddress& from, bool busy)
{
    auto found = m_Links.find(from);
    if (found == m_Links.end() || found->second.busy == busy)
        return;
    Link& link = found->second;
    const size_t held = m_Networks[NetworkOf(from.binaryAddress)].links;
    if (link.rows == 0 && !link.busy)
    {
        Unquiet(from, link);
        Unpushable(from, link);
    }
    link.busy = busy;
    if (link.place == kLinkPlace)
    {
        if (busy)
            m_Free.erase({link.opened, from});
        else
            m_Free.insert({link.opened, from});
    }
    if (link.rows == 0 && !busy)
    {
        Quiet(from, link);
        m_Pushable[held].emplace(link.opened, from);
    }
}

void Service::Unindex(const Network& network)
{
    auto bucket = m_Pushable.find(network.links);
    if (bucket == m_Pushable.end())
        return;
    for (const auto& opened : network.opened)
        bucket->second.erase(opened);
    if (bucket->second.empty())
        m_Pushable.erase(bucket);
}

void Service::Index(const Network& network)
{
    if (network.opened.empty())
        return;
    std::set<std::pair<uint64_t, SystemAddress>>& bucket = m_Pushable[network.links];
    for (const auto& opened : network.opened)
    {
        const Link& link = m_Links[opened.second];
        if (!link.busy && link.rows == 0)
            bucket.insert(opened);
    }
    if (bucket.empty())
        m_Pushable.erase(network.links);
}

void Service::Drop(std::map<SystemAddress, Link>::iterator link)
{
    const SystemAddress& from = link->first;
    auto source = m_Sources.find(from.binaryAddress);
    if (source != m_Sources.end() && source->second.links > 0)
        --source->second.links;
    auto network = m_Networks.find(NetworkOf(from.binaryAddress));
    if (network != m_Networks.end())
    {
        Unindex(network->second);
        if (network->second.links > 0)
            --network->second.links;
        network->second.opened.erase({link->second.opened, from});
        Index(network->second);
    }
    if (link->second.place == kLinkPlace)
    {
        m_ByAge.erase({link->second.opened, from});
        m_Free.erase({link->second.opened, from});
    }
    else if (link->second.place == kReaderPlace)
        m_Readers.erase(from);
    else
    {
        m_JudgeBy.erase({link->second.judgeBy, from});
        m_VerdictUnheard.erase(from);
    }
    --m_Placed[link->second.place];
    if (link->second.rows == 0 && !link->second.busy)
        Unquiet(from, link->second);
    m_Links.erase(link);
}

bool Service::MayPush(PushRecords& records, uint64_t key, size_t most)
{
    auto found = records.byKey.find(key);
    if (found != records.byKey.end() && m_Now >= found->second.since + kPushMs)
    {
        records.bySince.erase({found->second.since, key});
        records.byKey.erase(found);
        found = records.byKey.end();
    }
    if (found != records.byKey.end())
        return found->second.count < most;
    if (records.byKey.size() < kPushRecords)
        return true;
    // Full: only records that have expired make room, never a live one; they are the oldest.
    while (!records.bySince.empty() && m_Now >= records.bySince.begin()->first + kPushMs)
    {
        records.byKey.erase(records.bySince.begin()->second);
        records.bySince.erase(records.bySince.begin());
    }
    return records.byKey.size() < kPushRecords;
}

namespace
{
uint64_t LinkKey(const SystemAddress& a)
{
    return uint64_t(a.binaryAddress) << 16 | a.port;
}
} // namespace

bool Service::MayPush(const SystemAddress& from)
{
    // A NAT's hosts share an address: each of its links is a newcomer of its own, while the address
    // pushes no more than the links it may hold.
    return MayPush(m_LinkPushes, LinkKey(from), 1) &&
           MayPush(m_AddressPushes, from.binaryAddress,
                   std::max<size_t>(1, GetLinkLimits().linksPerAddress)) &&
           MayPush(m_NetworkPushes, NetworkOf(from.binaryAddress), kPushesPerNetwork);
}

void Service::Pushed(const SystemAddress& from)
{
    for (auto* records : {&m_LinkPushes, &m_AddressPushes, &m_NetworkPushes})
    {
        const uint64_t key = records == &m_LinkPushes      ? LinkKey(from)
                             : records == &m_AddressPushes ? from.binaryAddress
                                                           : NetworkOf(from.binaryAddress);
        Pushes& p = records->byKey[key];
        if (p.count == 0)
        {
            p.since = m_Now;
            records->bySince.emplace(m_Now, key);
        }
        ++p.count;
    }
}

bool Service::FirstTime(uint32_t address)
{
    auto found = m_TurnedAt.find(address);
    if (found != m_TurnedAt.end())
        return m_Now >= found->second + kRedialMs;
    // Full of live records, an address not among them may be a crowd's that was forgotten, and is
    // no first-timer.
    return RoomForTurned();
}

bool Service::RoomForTurned()
{
    // Full: the expired records are the oldest and make room, never a live one.
    while (m_TurnedAt.size() >= kPushRecords && m_Now >= m_TurnedByTime.begin()->first + kRedialMs)
    {
        m_TurnedAt.erase(m_TurnedByTime.begin()->second);
        m_TurnedByTime.erase(m_TurnedByTime.begin());
    }
    return m_TurnedAt.size() < kPushRecords;
}

void Service::Redialled(uint32_t address)
{
    auto found = m_TurnedAt.find(address);
    if (found != m_TurnedAt.end())
    {
        m_TurnedByTime.erase({found->second, address});
        found->second = m_Now;
        m_TurnedByTime.emplace(m_Now, address);
        return;
    }
    if (!RoomForTurned())
        return;
    m_TurnedAt[address] = m_Now;
    m_TurnedByTime.emplace(m_Now, address);
}

bool Service::Admit(const SystemAddress& from, uint64_t now)
{
    m_Now = now;
    if (m_Links.count(from))
        return true;
    const LinkLimits& limits = GetLinkLimits();
    const Source& source = m_Sources[from.binaryAddress];
    const Network& network = m_Networks[NetworkOf(from.binaryAddress)];
    std::string kind, refusal;
    if (source.links >= limits.linksPerAddress)
    {
        kind = "links per address";
        refusal =
            "its address holds " + std::to_string(source.links) + " links, the most one address may hold";
    }
    // An address's first link is its own: a crowd in a newcomer's /24 never shuts it out, and a
    // network still holds at most the limit plus one link for each of its 256 addresses.
    else if (network.links >= limits.linksPerNetwork && source.links > 0)
    {
        kind = "links per network";
        refusal =
            "its network holds " + std::to_string(network.links) + " links, the most one network may hold";
    }
    if (!refusal.empty())
    {
        Refuse(from, "links refused (" + kind + ")",
               "refused a link from " + from.ToString() + ": " + refusal);
        return false;
    }
    Heard(from, now);
    // Newcomers always find a free place: past the reserve, a link not in use makes room; else the
    // newcomer waits among the newcomers to be judged by its first request, or, with those full,
    // the links' rule makes room or the newcomer's is refused, so that the peer never fills and the
    // next newcomer is heard.
    if (m_Placed[kLinkPlace] + Reserve() <= limits.links)
        return true;
    CloseSilentNewcomers(now);
    // A quarter of the newcomers' places is kept for first-timers: a wave of redials never takes
    // them all.
    const bool firstTime = m_Links.find(from)->second.firstTime;
    const size_t mayHold = firstTime ? m_NewcomerPlaces : m_NewcomerPlaces - KeptForFirstTime();
    const bool mayWait = m_Placed[kNewcomerPlace] < mayHold;
    if (RoomForLink(from, refusal, !mayWait))
        return true;
    if (mayWait)
    {
        SetPlace(from, m_Links.find(from)->second, kNewcomerPlace);
        return true;
    }
    Refuse(from, "links refused (links)",
           "refused a link from " + from.ToString() + ": " + std::to_string(m_Placed[kLinkPlace] - 1) +
               " links are open, and " + refusal);
    Drop(m_Links.find(from));
    return false;
}

void Service::RefuseLink(const SystemAddress& from, const std::string& kind, const std::string& line)
{
    Refuse(from, kind, line);
    LinkEnded(from);
    auto link = m_Links.find(from);
    if (link != m_Links.end())
        Drop(link);
}

bool Service::Judge(const SystemAddress& from, FirstAsk ask)
{
    Link& link = m_Links.find(from)->second;
    std::string refusal;
    const size_t open = m_Placed[kLinkPlace];
    // A place of the links may have come free meanwhile.
    if (open + 1 + Reserve() <= GetLinkLimits().links)
    {
        SetPlace(from, link, kLinkPlace);
        return true;
    }
    if (ask != kAsksOther)
    {
        std::string readers;
        if (RoomForReader(from, ask == kAsksListFirstTime, readers))
            return true;
        // Else the place of a link that is not in use; no link that holds a row or reads goes for
        // a reader.
        if (RoomForLink(from, refusal, false))
        {
            SetPlace(from, m_Links.find(from)->second, kLinkPlace);
            return true;
        }
        RefuseLink(from, "links refused (readers)",
                   "refused a link from " + from.ToString() + ": it asks a host list, " + readers + "; " +
                       std::to_string(open) + " links are open, and " + refusal);
        return false;
    }
    if (RoomForLink(from, refusal, true))
    {
        SetPlace(from, m_Links.find(from)->second, kLinkPlace);
        return true;
    }
    RefuseLink(from, "links refused (links)",
               "refused a link from " + from.ToString() + ": " + std::to_string(open) +
                   " links are open, and " + refusal);
    return false;
}

bool Service::RoomForReader(const SystemAddress& from, bool firstTime, std::string& refusal)
{
    // A quarter of the places is kept for addresses that asked no list lately: a crowd asking again
    // and again takes at most the rest.
    const size_t most = firstTime ? m_ReaderPlaces : m_ReaderPlaces - m_ReaderPlaces / 4;
    Link& link = m_Links.find(from)->second;
    if (m_Placed[kReaderPlace] < most)
    {
        SetPlace(from, link, kReaderPlace);
        link.firstAsk = true;
        return true;
    }
    // Else the place of the reader heard longest ago that no longer reads, past its first round
    // trip: one that reads, however slowly, stays.
    size_t reading = 0;
    auto quietest = m_Links.end();
    for (const SystemAddress& r : m_Readers)
    {
        auto found = m_Links.find(r);
        const Link& l = found->second;
        if (l.busy || l.rows > 0 || m_Now < FirstTripEnds(r, l))
        {
            ++reading;
            continue;
        }
        if (quietest == m_Links.end() || l.lastHeard < quietest->second.lastHeard)
            quietest = found;
    }
    if (quietest == m_Links.end() || (!firstTime && reading >= most))
    {
        refusal = "and the " + std::to_string(m_ReaderPlaces) + " places kept for readers are " +
                  (firstTime ? std::string("all reading or within their first round trip")
                             : "taken (" + std::to_string(most) +
                                   " of them for addresses that asked a list or were refused a link within "
                                   "the last 30000 ms)");
        return false;
    }
    const SystemAddress gone = quietest->first;
    Redialled(gone.binaryAddress);
    Note(gone, "links closed to make room",
         "closed the link with " + gone.ToString() +
             " to make room for a reader: it has read its host lists");
    peer.CloseConnection(gone, true);
    LinkEnded(gone);
    Drop(m_Links.find(gone));
    Link& taking = m_Links.find(from)->second;
    SetPlace(from, taking, kReaderPlace);
    taking.firstAsk = true;
    return true;
}

bool Service::MayAskAgain(const SystemAddress& from)
{
    auto link = m_Links.find(from);
    if (link == m_Links.end() || link->second.place != kReaderPlace)
        return true;
    if (link->second.firstAsk)
    {
        link->second.firstAsk = false;
        return true;
    }
    if (link->second.busy || m_Placed[kReaderPlace] < m_ReaderPlaces)
        return true;
    RefuseLink(from, "links refused (readers)",
               "closed the link with " + from.ToString() +
                   ": it has read the host list it took a reader's place for, and all " +
                   std::to_string(m_ReaderPlaces) + " places kept for readers are taken");
    return false;
}

bool Service::TakeLinkPlace(const SystemAddress& from)
{
    auto link = m_Links.find(from);
    if (link == m_Links.end() || link->second.place == kLinkPlace)
        return true;
    std::string refusal;
    const size_t open = m_Placed[kLinkPlace];
    if (open + 1 + Reserve() <= GetLinkLimits().links || RoomForLink(from, refusal, true))
    {
        SetPlace(from, m_Links.find(from)->second, kLinkPlace);
        return true;
    }
    RefuseLink(from, "links refused (links)",
               "refused a link from " + from.ToString() + ": it asks for a host row on a reader's place, " +
                   std::to_string(open) + " links are open, and " + refusal);
    return false;
}

void Service::CloseSilentNewcomers(uint64_t now)
{
    m_Now = now;
    while (!m_JudgeBy.empty() && now >= m_JudgeBy.begin()->first)
    {
        const SystemAddress gone = m_JudgeBy.begin()->second;
        const Link& link = m_Links.find(gone)->second;
        RefuseLink(gone, "links closed (asked nothing)",
                   "closed the link with " + gone.ToString() + ": it asked nothing within " +
                       (link.verdictAt > 0
                            ? std::to_string(now - link.verdictAt) + " ms of having the server's verdict"
                            : std::to_string(now - link.opened) +
                                  " ms of opening, nor acknowledged the server's verdict,") +
                       " on a full server");
    }
}

void Service::Refuse(const SystemAddress& from, const std::string& kind, const std::string& line)
{
    auto link = m_Links.find(from);
    if (link != m_Links.end() && link->second.rows > 0)
        Tell(line);
    else
        Note(from, kind, line);
    Turned(from.binaryAddress);
    Redialled(from.binaryAddress);
    // The client opened its link before it was judged: it is told why, ahead of all the link still
    // holds (which goes), and the goodbye follows once the reason is acknowledged, or after
    // kRefusalMs. Past a reserve's worth of them waiting, the reason leaves now and the link is
    // forgotten without a goodbye, so nothing follows it: the client reads why and ends its link (one
    // that does not, times out on its own), and the master holds nothing for it.
    BitStream why;
    why.WriteU8(kIDNoFreeIncomingConnections);
    EncodeString(line, kRefusalCharacters, why);
    peer.CloseConnection(from, why, peer.GetLinksClosing() < Reserve() ? static_cast<int>(kRefusalMs) : 0);
}

uint64_t Service::RoundTrip(const SystemAddress& a) const
{
    // ENet's mean round trip, measured as the link opened (its last one reads 500 ms for a young
    // link whose round trip is longer).
    return static_cast<uint64_t>(std::max(0, peer.GetAveragePing(a)));
}

uint64_t Service::FirstTripEnds(const SystemAddress& a, const Link& link) const
{
    // A link that has not spoken may still be sending its first request through a slow network,
    // lost once on the way: five round trips, at most kSilentLinkMs. One that has spoken is judged
    // by its silence since: two.
    const uint64_t roundTrip = RoundTrip(a);
    const uint64_t first = link.spoke ? 2 * roundTrip : std::min(kSilentLinkMs, 5 * roundTrip);
    return link.opened + std::max(kFirstRoundTripMs, first);
}

bool Service::RoomForLink(const SystemAddress& from, std::string& refusal, bool push)
{
    // The quietest link without a row past its first round trip. A link is looked at for that when
    // it may have passed it, and again at least once a kFirstRoundTripMs while it has not (its round
    // trip changes), so that a newcomer costs the same however many links are open, and however
    // many of them are young.
    auto pastAt = [this](const SystemAddress& a, const Link& link) { return FirstTripEnds(a, link); };
    auto young = [&](const SystemAddress& a, Link& link, uint64_t past)
    {
        link.pastFirstTrip = false;
        link.lookAgain = std::min(past, m_Now + kFirstRoundTripMs);
        m_QuietYoung.emplace(link.lookAgain, a);
    };
    while (!m_QuietYoung.empty() && m_QuietYoung.begin()->first <= m_Now)
    {
        const SystemAddress a = m_QuietYoung.begin()->second;
        m_QuietYoung.erase(m_QuietYoung.begin());
        Link& link = m_Links.find(a)->second;
        const uint64_t past = pastAt(a, link);
        if (m_Now >= past)
        {
            link.pastFirstTrip = true;
            m_QuietPast.emplace(link.lastHeard, a);
        }
        else
            young(a, link, past);
    }
    auto quietest = m_Links.end();
    for (auto q = m_QuietPast.begin(); q != m_QuietPast.end();)
    {
        const SystemAddress a = q->second;
        auto link = m_Links.find(a);
        // Readers and newcomers make room only among their own places.
        if (a == from || link->second.place != kLinkPlace)
        {
            ++q;
            continue;
        }
        const uint64_t past = pastAt(a, link->second);
        if (m_Now >= past)
        {
            quietest = link;
            break;
        }
        // Its round trip grew, or the clock went back: young again.
        q = m_QuietPast.erase(q);
        young(a, link->second, past);
    }
    std::string why = "to make room: " + std::to_string(m_Links.size()) + " links are open";
    const bool mayPush = push && quietest == m_Links.end() && MayPush(from);
    const size_t kept =
        (GetLinkLimits().links - std::min(GetLinkLimits().links, Reserve())) / 4 * kKeptQuarters;
    // The oldest settled links not in use past the kept ones (as many as a quarter of the newcomers'
    // places) are kept for first-timers: a wave of redials pushing out the youngest leaves them.
    const size_t forFirstTime = KeptForFirstTime();
    bool keptForFirstTime = false;
    if (mayPush && m_Now >= kSettledMs && forFirstTime > 0 && !m_Links.find(from)->second.firstTime)
    {
        // The settled links past the kept ones that are not in use.
        const auto first = m_ByAge.find_by_order(kept);
        const size_t settled = m_Free.order_of_key({m_Now - kSettledMs + 1, SystemAddress()});
        const size_t older = first == m_ByAge.end() ? settled : m_Free.order_of_key(*first);
        keptForFirstTime = settled <= older + forFirstTime;
    }
    if (mayPush && m_Now >= kSettledMs && !keptForFirstTime)
    {
        // Every link holds a row or is in use: of the networks holding most links, more than the
        // newcomer's, the youngest settled link goes. What has stood longest stays: the links among
        // the places' first kKeptQuarters quarters by when they opened never go, so that a crowd that
        // dials without end, always a newcomer, takes only the places of those that came after.
        const size_t mine = m_Networks[NetworkOf(from.binaryAddress)].links - 1;
        size_t most = 0;
        for (auto bucket = m_Pushable.rbegin();
             quietest == m_Links.end() && bucket != m_Pushable.rend() && bucket->first > mine; ++bucket)
        {
            const auto& links = bucket->second;
            for (auto it = links.lower_bound({m_Now - kSettledMs + 1, SystemAddress()}); it != links.begin();)
            {
                --it;
                if (it->second == from || m_Links.find(it->second)->second.place != kLinkPlace)
                    continue;
                // It, and every older link of these networks, is kept.
                if (m_ByAge.order_of_key(*it) < kept)
                    break;
                quietest = m_Links.find(it->second);
                most = bucket->first;
                break;
            }
        }
        if (quietest != m_Links.end())
        {
            Pushed(from);
            why = "to make room for " + from.ToString(false) + ": its network holds " + std::to_string(most) +
                  " links, the newcomer's " + std::to_string(mine) +
                  ", and it is the youngest settled of them";
        }
    }
    if (quietest == m_Links.end())
    {
        refusal =
            !push ? "each holds a row or is reading its host lists, or is within its first round trip"
            : keptForFirstTime
                ? "each holds a row or is reading its host lists, is within its first round trip or its "
                  "first " +
                      std::to_string(kSettledMs) + " ms, or is among those that have stood longest or the " +
                      std::to_string(forFirstTime) +
                      " settled links after them kept for addresses refused or "
                      "closed no link within the last " +
                      std::to_string(kRedialMs) + " ms (its address was)"
            : mayPush || m_Now < kSettledMs
                ? "each holds a row or is reading its host lists, is within its first round trip or its "
                  "first " +
                      std::to_string(kSettledMs) + " ms, or is among those that have stood longest"
                : "its address or network has made room within the last " + std::to_string(kPushMs) + " ms";
        return false;
    }
    Note(quietest->first, "links closed to make room",
         "closed the link with " + quietest->first.ToString() + " " + why);
    peer.CloseConnection(quietest->first, true);
    const SystemAddress gone = quietest->first;
    Redialled(gone.binaryAddress);
    // What the link held goes first, while its counts are still there.
    LinkEnded(gone);
    auto link = m_Links.find(gone);
    if (link != m_Links.end())
        Drop(link);
    return true;
}

double Service::Credit(uint32_t address, uint64_t now)
{
    Source& s = m_Sources[address];
    const double rate = static_cast<double>(GetLinkLimits().requestsPerSecond);
    if (!s.started)
    {
        s.started = true;
        s.credit = rate;
    }
    else if (now > s.refilled)
        s.credit = std::min(rate, s.credit + static_cast<double>(now - s.refilled) * rate / 1000.0);
    s.refilled = std::max(s.refilled, now);
    return s.credit;
}

void Service::Charge(uint32_t address, double cost, uint64_t now)
{
    Credit(address, now);
    // A costly request may overdraw the credit: it is served, and the address waits longer after.
    m_Sources[address].credit -= cost;
}

bool Service::Spend(const SystemAddress& from, double cost, uint64_t now, bool tell)
{
    if (Credit(from.binaryAddress, now) < 1)
    {
        const std::string line = "dropped a request from " + from.ToString() +
                                 ": its address asks more than " +
                                 std::to_string(GetLinkLimits().requestsPerSecond) + " a second";
        Note(from, "requests dropped (requests per second)", line);
        if (tell)
            Message(from, line);
        return false;
    }
    Charge(from.binaryAddress, cost, now);
    return true;
}

void Service::Note(const SystemAddress& from, const std::string& kind, const std::string& line)
{
    // Kept by address: links re-opened from new ports bring no new lines.
    m_Throttle.Write(AddressOnly(from), kind, line, m_Now, log);
}

void Service::CloseIdleLinks(uint64_t now)
{
    m_Now = now;
    const uint64_t idleMs = GetLinkLimits().idleLinkMs;
    CloseSilentNewcomers(now);
    // The quiet links, the longest silent first. Heard after `now` (a packet judged on a later
    // reading of the clock) is not idle either.
    while (!m_Quiet.empty() && now >= m_Quiet.begin()->first + idleMs)
    {
        const SystemAddress gone = m_Quiet.begin()->second;
        Note(gone, "silent links closed",
             "closed the link with " + gone.ToString() + ": silent for " + std::to_string(idleMs) +
                 " ms with no host row");
        peer.CloseConnection(gone, true);
        Drop(m_Links.find(gone));
        LinkEnded(gone);
    }
    // An address with nothing left is forgotten once its credit is whole again.
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        const Source& s = it->second;
        if (s.links == 0 && s.rows == 0 && now >= s.refilled + 1000)
        {
            SystemAddress address;
            address.binaryAddress = it->first;
            m_Throttle.Forget(address);
            it = m_Sources.erase(it);
        }
        else
            ++it;
    }
    for (auto it = m_Networks.begin(); it != m_Networks.end();)
        it = it->second.links == 0 && it->second.rows == 0 && it->second.gameTypes == 0 ? m_Networks.erase(it)
                                                                                        : std::next(it);
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port)
    : MasterServer(bindAddress, port, Limits())
{
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits)
    : Service(bindAddress, port, startLimits.links, true), limits(startLimits)
{
}

Service::FirstAsk MasterServer::AsksFirst(const PeerPacket& p, uint64_t now)
{
    if (p.data.empty() || p.data[0] != kIDDatabaseQueryTable)
        return kAsksOther;
    // Remembered now, so that a crowd refused at its first ask is no newcomer at its next; the
    // request, if its link is kept, is judged as this ask was.
    m_JudgedNewcomer = AskedNoList(p.sender.binaryAddress, now);
    m_Judged = p.sender;
    m_JudgedValid = true;
    return m_JudgedNewcomer ? kAsksListFirstTime : kAsksList;
}

size_t MasterServer::Pieces(size_t bytes)
{
    // The link's fragments carry more than a kilobyte each.
    return std::max<size_t>(1, (bytes + 1023) / 1024);
}

size_t MasterServer::HeldPieces(size_t pieces) const
{
    // A window of slices and the slice being handed over; or, with more pieces allowed to wait for a
    // link, those and one list that goes whole.
    return std::min(pieces,
                    std::max(Pieces(kSlicesHeld + kSliceBytes), limits.pendingPerLink + Pieces(kSlicedFrom)));
}

bool MasterServer::Stalled(const Queued& q, const SystemAddress& link) const
{
    const uint64_t trips = kStalledTrips * static_cast<uint64_t>(std::max(0, peer.GetAveragePing(link)));
    // Past that, ENet's wait to send again what was lost on the way, up to as long again: ENet's
    // wait doubles at each loss of the same datagram, and for a link that acknowledges nothing at
    // all it grows with the time since.
    const uint64_t wait = std::max(kSlowReaderMs, trips);
    return Looked() >= q.progress + wait + std::min(wait, q.resendWait);
}

void MasterServer::Review(uint64_t now)
{
    if (!m_Queued.empty() && now >= m_LastRefresh + 100)
        RefreshQueued();
    RoomForGrowth();
}

size_t MasterServer::PiecesCounted(const Queued& q) const
{
    // A list held back behind what is still on its way (one past what the other side lets a link's
    // messages hold) counts the first room it takes once its slicing starts, as its ask was judged.
    const size_t first = Pieces(kSlicesFirstHeld + kSliceBytes);
    const size_t held = std::min(q.pieces, std::max({q.handed, Pieces(q.room), first}));
    return HeldPieces(held) * kPieceKeepBytes;
}

size_t MasterServer::Counted(const Queued& q) const
{
    return PiecesCounted(q) + std::min(q.own, q.pieces * kPieceBytes);
}

void MasterServer::Look(Queued& q, const Peer::PendingSends& pending)
{
    q.pieces = pending.pieces;
    q.handed = pending.handed;
    q.room = pending.room;
    q.resendWait = pending.resendWait;
    // The link's part of the peer's growth that its count holds: at most what the count holds past
    // its first room. A room larger than what its list has left holds the rest for nothing here;
    // the rest is counted with the growth not looked at, so it stays counted once the room gives it
    // back and another grows by it.
    const size_t held = PiecesCounted(q);
    const size_t first = Pieces(kSlicesFirstHeld + kSliceBytes) * kPieceKeepBytes;
    const size_t counted = std::min(pending.grown, held - std::min(held, first));
    m_LookedGrowth = m_LookedGrowth - std::min(m_LookedGrowth, q.grownCounted) + counted;
    q.grownCounted = counted;
}

void MasterServer::MarkNewcomer(Queued& q, const SystemAddress& link, bool newcomer)
{
    if (q.newcomer == newcomer)
        return;
    q.newcomer = newcomer;
    m_NewcomerLists += newcomer ? 1 : static_cast<size_t>(-1);
    m_NewcomerReading = m_NewcomerReading || newcomer;
    peer.SetSlicePaceOf(link, newcomer ? m_NewcomersPace : 0);
}

void MasterServer::LimitGrowth(bool refreshed)
{
    // While newcomers' lists are read, the rooms may grow into half the last quarter; the other half
    // stays a margin for what the count lags what the links hold between two looks. A newcomer's
    // list left unread lends them none of it.
    const size_t budget = m_NewcomerReading ? limits.queuedListBytes / 8 * 7 : AskBudget();
    const size_t left = budget - std::min(budget, QueuedListBytes());
    peer.SetSliceGrowthRoom(refreshed ? left : std::min(left, peer.GetSliceGrowthRoom()));
}

void MasterServer::Request(const PeerPacket& p, uint64_t now)
{
    if (p.local)
        return;
    BitStream in(p.data.data(), p.data.size());
    uint8_t id = 0;
    std::string table;
    in.ReadU8(id);
    if (id == kIDDatabaseQueryTable && DecodeString(table, kMaxNameCharacters, in))
    {
        // A newcomer has asked no list lately: every ask counts, whether it is served or dropped
        // (for its credit, or a link that does not read), so that a crowd asking again and again is
        // no newcomer after its first.
        const bool judged = m_JudgedValid && m_Judged == p.sender;
        m_JudgedValid = false;
        const bool newcomer = judged ? m_JudgedNewcomer : AskedNoList(p.sender.binaryAddress, now);
        if (!MayAskAgain(p.sender))
            return;
        AskWithCredit(table, p.sender, newcomer, now);
        return;
    }
    // A host is told what was dropped: it is not listed until it asks again.
    if (!Spend(p.sender, 1, now, true))
        return;
    if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
    {
        if (p.data.size() > kMaxRowRequestBytes)
        {
            const std::string line = "refused a host row in \"" + table + "\" from " + p.sender.ToString() +
                                     ": " + std::to_string(p.data.size()) +
                                     " bytes, more than a row may take";
            Note(p.sender, "host rows refused (row size)", line);
            Message(p.sender, line);
        }
        else
            UpdateRow(table, in, p.sender);
    }
    else if (id == kIDDatabaseRemoveRow && DecodeString(table, kMaxNameCharacters, in))
    {
        uint32_t row = 0;
        if (in.ReadU32(row))
            RemoveRow(table, row, p.sender);
    }
    else
        Note(p.sender, "unknown requests",
             "unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}

double MasterServer::ListCost(const std::string& table, const SystemAddress& to)
{
    // A list made for the ask costs by the rows and the bytes it holds; one that shares the copy
    // its game type's readers share costs what any request does (its bytes are the lists' budget's).
    auto found = tables.find(table);
    if (found == tables.end())
        return 1;
    auto bytes = m_TypeBytes.find(table);
    const double typeBytes = bytes == m_TypeBytes.end() ? 0 : static_cast<double>(bytes->second);
    auto list = m_Lists.find(table);
    auto source = m_Sources.find(to.binaryAddress);
    const uint64_t mine = source == m_Sources.end() ? 0 : source->second.changed;
    if (list != m_Lists.end() && !list->second.bytes.expired() &&
        list->second.change >= m_TypeChanged[table] && list->second.change >= mine)
        return 1;
    const double rows = static_cast<double>(found->second.size());
    return 1 + std::max(rows / 20, typeBytes / 1024 / 16);
}

void MasterServer::AskWithCredit(const std::string& table, const SystemAddress& from, bool newcomer,
                                 uint64_t now)
{
    // Past the address's allowance an ask waits, behind those of its address that wait, and is
    // served in its turn as the credit comes back (see ServeCreditWaits); one ask a link, asking for
    // the game type it names last.
    auto waiting = m_CreditWaiting.find(from);
    if (waiting != m_CreditWaiting.end())
    {
        for (CreditAsk& ask : m_CreditWaits[from.binaryAddress])
            if (ask.link == from)
            {
                ask.table = table;
                ask.newcomer = ask.newcomer || newcomer;
            }
        return;
    }
    auto queue = m_CreditWaits.find(from.binaryAddress);
    if (queue == m_CreditWaits.end() && Credit(from.binaryAddress, now) >= 1)
    {
        Charge(from.binaryAddress, ListCost(table, from), now);
        Ask(table, from, newcomer);
        return;
    }
    m_CreditWaits[from.binaryAddress].push_back(CreditAsk{from, table, newcomer});
    m_CreditWaiting.insert(from);
    InUse(from, true);
    Note(from, "host lists waiting (requests per second)",
         "host list for " + from.ToString() + " waits: its address asks more than its " +
             std::to_string(limits.requestsPerSecond) + " requests a second take");
}

void MasterServer::ServeCreditWaits(uint64_t now)
{
    for (auto queue = m_CreditWaits.begin(); queue != m_CreditWaits.end();)
    {
        std::deque<CreditAsk>& asks = queue->second;
        if (Credit(queue->first, now) < 1)
        {
            ++queue;
            continue;
        }
        // The first ask pays for what it costs; those of the address's other links that ask the
        // same game type go with it, sharing its list, each for what a request costs.
        const std::string table = asks.front().table;
        bool first = true;
        while (!asks.empty() && asks.front().table == table)
        {
            const CreditAsk ask = asks.front();
            asks.pop_front();
            m_CreditWaiting.erase(ask.link);
            if (!m_Links.count(ask.link))
                continue;
            Charge(queue->first, first ? ListCost(table, ask.link) : 1, now);
            first = false;
            InUse(ask.link, StillReading(ask.link));
            Ask(table, ask.link, ask.newcomer);
        }
        queue = asks.empty() ? m_CreditWaits.erase(queue) : std::next(queue);
    }
}

void MasterServer::ForgetCreditWait(const SystemAddress& link)
{
    if (!m_CreditWaiting.erase(link))
        return;
    auto queue = m_CreditWaits.find(link.binaryAddress);
    if (queue == m_CreditWaits.end())
        return;
    std::deque<CreditAsk>& asks = queue->second;
    asks.erase(std::remove_if(asks.begin(), asks.end(), [&](const CreditAsk& a) { return a.link == link; }),
               asks.end());
    if (asks.empty())
        m_CreditWaits.erase(queue);
}

void MasterServer::LinkEnded(const SystemAddress& owner)
{
    if (m_Judged == owner)
        m_JudgedValid = false;
    ForgetCreditWait(owner);
    // Its place among the waiting asks is skipped when reached.
    ForgetWait(owner);
    auto queued = m_Queued.find(owner);
    if (queued != m_Queued.end())
    {
        Recount(queued, 0);
        Unqueue(queued);
    }
    auto held = m_RowsOf.find(owner);
    if (held == m_RowsOf.end())
        return;
    // The link's own rows, by game type and then as they came.
    std::vector<std::pair<std::string, uint32_t>> gone;
    for (const auto& row : held->second)
        gone.emplace_back(row.first->first, row.second);
    std::sort(gone.begin(), gone.end());
    for (const auto& row : gone)
    {
        auto table = tables.find(row.first);
        if (table == tables.end())
            continue;
        const std::vector<Row>& rows = table->second;
        auto found = FindRow(rows, row.second);
        if (found == rows.end())
            continue;
        Tell("removed host " + std::to_string(row.second) + " of " + owner.ToString() + " from \"" +
             row.first + "\": its connection ended");
        Forget(row.first, static_cast<size_t>(found - rows.begin()));
    }
}

namespace
{
size_t RowCost(const BitStream& request)
{
    return request.GetNumberOfBytesUsed() + kRowKeepBytes;
}

bool IsPrivateOrLoopback(uint32_t hostOrder)
{
    const uint32_t a = hostOrder >> 24, b = (hostOrder >> 16) & 0xFF;
    return a == 127 || a == 10 || (a == 172 && b >= 16 && b < 32) || (a == 192 && b == 168);
}
} // namespace

std::vector<uint8_t> MasterServer::PublishedAddresses(const std::vector<uint8_t>& claimed,
                                                      const SystemAddress& link)
{
    std::vector<uint8_t> published(kInterfaceAddressSize, 0);
    const std::string seen = link.ToString(false);
    std::copy(seen.begin(), seen.begin() + std::min<size_t>(seen.size(), kInterfaceAddressSize - 1),
              published.begin());
    for (size_t at = 0; at + kInterfaceAddressSize <= claimed.size(); at += kInterfaceAddressSize)
    {
        const char* field = reinterpret_cast<const char*>(claimed.data() + at);
        const std::string text(field, strnlen(field, kInterfaceAddressSize));
        // Dotted numbers only: a name here would be looked up, the server waiting on the resolver.
        in_addr named = {};
        if (text == seen || inet_pton(AF_INET, text.c_str(), &named) != 1 ||
            !IsPrivateOrLoopback(ntohl(named.s_addr)))
            continue;
        published.insert(published.end(), claimed.begin() + static_cast<long>(at),
                         claimed.begin() + static_cast<long>(at + kInterfaceAddressSize));
    }
    return published;
}

void MasterServer::UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from)
{
    bool hasID = false;
    uint32_t rowID = 0;
    uint8_t count = 0;
    if (!in.ReadBit(hasID) || (hasID && !in.ReadU32(rowID)) || !in.ReadU8(count) || count > kMaxDatabaseCells)
    {
        Note(from, "malformed host rows", "malformed host row from " + from.ToString());
        return;
    }
    Row row;
    row.owner = from;
    for (int i = 0; i < count; ++i)
    {
        DatabaseCell cell;
        if (!DecodeString(cell.name, kMaxNameCharacters, in) || !ReadDatabaseCell(in, cell))
        {
            Note(from, "malformed host rows", "malformed host row from " + from.ToString());
            return;
        }
        // A host cannot send players elsewhere: the addresses it names are checked against its link.
        if (i == kHostAddressCell && cell.type == kCellBinary)
            cell.binary = PublishedAddresses(cell.binary, from);
        row.cells.push_back(cell);
    }
    // A host updates only its own row.
    auto existing = tables.find(table);
    Row* updated = nullptr;
    if (existing != tables.end() && hasID)
    {
        auto at = FindRow(existing->second, rowID);
        if (at != existing->second.end() && at->owner == from)
            updated = &*at;
    }
    if (updated)
    {
        Row& r = *updated;
        const size_t bytes = RowCost(in);
        if (bytes > r.bytes && (m_RowBytes + bytes - r.bytes > limits.rowBytes ||
                                m_TypeBytes[table] + bytes - r.bytes > limits.rowBytesPerGameType))
        {
            const std::string line = "refused an update of host " + std::to_string(rowID) + " in \"" + table +
                                     "\" from " + from.ToString() + ": the rows' bytes are full";
            Note(from, "host rows refused (row bytes)", line);
            Message(from, line);
            return;
        }
        m_RowBytes = m_RowBytes + bytes - r.bytes;
        m_TypeBytes[table] = m_TypeBytes[table] + bytes - r.bytes;
        r.bytes = bytes;
        r.cells = row.cells;
        Changed(table, from.binaryAddress);
        Note(from, "host rows updated",
             "updated host " + std::to_string(rowID) + " in \"" + table + "\" from " + from.ToString());
        return;
    }
    // A reader's link takes a place of the links for its first row, or goes.
    if (!TakeLinkPlace(from))
        return;
    Link& link = LinkOf(from);
    const Source& source = m_Sources[from.binaryAddress];
    const Network& network = m_Networks[NetworkOf(from.binaryAddress)];
    row.bytes = RowCost(in);
    std::string refusal, kind;
    if (link.rows >= limits.rowsPerLink)
    {
        kind = "rows per link";
        refusal = "its link holds " + std::to_string(link.rows) + " rows, the most one link may hold";
    }
    else if (source.rows >= limits.rowsPerAddress)
    {
        kind = "rows per address";
        refusal = "its address holds " + std::to_string(source.rows) + " rows, the most one address may hold";
    }
    // As with links, an address's first row is not counted against its network's limit.
    else if (network.rows >= limits.rowsPerNetwork && source.rows > 0)
    {
        kind = "rows per network";
        refusal =
            "its network holds " + std::to_string(network.rows) + " rows, the most one network may hold";
    }
    else if (existing == tables.end() && tables.size() >= limits.gameTypes && !RoomForGameType(from))
    {
        kind = "game types";
        refusal = std::to_string(tables.size()) + " game types are listed, the most the server keeps";
    }
    else if ((existing = tables.find(table)) != tables.end() &&
             (existing->second.size() >= limits.rowsPerGameType ||
              m_TypeBytes[table] + row.bytes > limits.rowBytesPerGameType) &&
             !RoomForRow(table, from, row.bytes))
    {
        kind = "rows per game type";
        refusal = "the game type holds " + std::to_string(existing->second.size()) + " rows of " +
                  std::to_string(m_TypeBytes[table]) + " bytes, the most it may hold";
    }
    else if (m_RowBytes + row.bytes > limits.rowBytes && !RoomForBytes(from, row.bytes))
    {
        kind = "row bytes";
        refusal = "the rows take " + std::to_string(m_RowBytes) + " bytes, the most the server keeps";
    }
    if (!refusal.empty())
    {
        const std::string line =
            "refused a host row in \"" + table + "\" from " + from.ToString() + ": " + refusal;
        Note(from, "host rows refused (" + kind + ")", line);
        // The host is told: it is not listed, and knows why.
        Message(from, line);
        return;
    }
    RowTaken(from);
    ++m_Sources[from.binaryAddress].rows;
    ++m_Networks[NetworkOf(from.binaryAddress)].rows;
    row.id = nextID++;
    row.since = m_Now;
    m_RowBytes += row.bytes;
    m_TypeBytes[table] += row.bytes;
    Table kept = tables.emplace(table, std::vector<Row>()).first;
    kept->second.push_back(row);
    m_RowsOf[from].emplace_back(kept, row.id);
    Hold(table, from.binaryAddress, true);
    Changed(table, from.binaryAddress);
    Note(from, "hosts registered",
         "registered host " + std::to_string(row.id) + " in \"" + table + "\" from " + from.ToString());
    BitStream reply;
    reply.WriteU8(kIDMasterServerIdentifier);
    reply.WriteU32(row.id);
    Send(reply, from);
}

void MasterServer::Hold(const std::string& table, uint32_t owner, bool taken)
{
    const uint32_t net = NetworkOf(owner);
    std::map<uint32_t, size_t>& holders = m_Holders[table];
    size_t& rows = holders[net];
    Network& network = m_Networks[net];
    if (taken && rows++ == 0)
        ++network.gameTypes;
    else if (!taken && rows > 0 && --rows == 0)
    {
        network.gameTypes -= std::min<size_t>(network.gameTypes, 1);
        holders.erase(net);
    }
    if (holders.empty())
        m_Holders.erase(table);
}

void MasterServer::Forget(const std::string& name, size_t at)
{
    const std::string table = name;
    auto found = tables.find(table);
    std::vector<Row>& rows = found->second;
    const SystemAddress owner = rows[at].owner;
    auto held = m_RowsOf.find(owner);
    if (held != m_RowsOf.end())
    {
        std::vector<std::pair<Table, uint32_t>>& own = held->second;
        const std::pair<Table, uint32_t> entry(found, rows[at].id);
        own.erase(std::remove(own.begin(), own.end(), entry), own.end());
        if (own.empty())
            m_RowsOf.erase(held);
    }
    m_RowBytes -= std::min(m_RowBytes, rows[at].bytes);
    size_t& typeBytes = m_TypeBytes[table];
    typeBytes -= std::min(typeBytes, rows[at].bytes);
    rows.erase(rows.begin() + static_cast<long>(at));
    Hold(table, owner.binaryAddress, false);
    Changed(table, owner.binaryAddress);
    RowGone(owner);
    auto source = m_Sources.find(owner.binaryAddress);
    if (source != m_Sources.end() && source->second.rows > 0)
        --source->second.rows;
    auto network = m_Networks.find(NetworkOf(owner.binaryAddress));
    if (network != m_Networks.end() && network->second.rows > 0)
        --network->second.rows;
    // A game type goes with its last host.
    if (rows.empty())
    {
        tables.erase(found);
        m_TypeBytes.erase(table);
        m_Lists.erase(table);
        m_TypeChanged.erase(table);
    }
}

namespace
{
// The id below which entries are among the kKeptQuarters quarters that have stood longest (ids grow
// as entries come): those never make room.
uint32_t KeptBelow(std::vector<uint32_t> ids)
{
    const size_t kept = ids.size() / 4 * Service::kKeptQuarters;
    if (kept == 0)
        return 0;
    std::nth_element(ids.begin(), ids.begin() + static_cast<long>(kept - 1), ids.end());
    return ids[kept - 1] + 1;
}
} // namespace

bool MasterServer::RoomForGameType(const SystemAddress& from)
{
    // Game types whose hosts have all gone make room first.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.empty() ? tables.erase(it) : std::next(it);
    if (tables.size() < limits.gameTypes)
        return true;
    if (!MayPush(from))
        return false;
    // A settled game type whose every network holds more types than the newcomer's goes, all its
    // rows with it: of those, the one whose networks hold most types, then of fewest rows, then the
    // youngest (by its first row); never one of the types that have stood longest. Types of several
    // rows count too, so that networks pairing their rows cannot fill every type.
    const size_t newcomer = m_Networks[NetworkOf(from.binaryAddress)].gameTypes;
    std::vector<uint32_t> firsts;
    for (const auto& t : tables)
        firsts.push_back(t.second.front().id);
    const uint32_t keptBelow = KeptBelow(firsts);
    auto pick = tables.end();
    size_t pickHeld = 0;
    for (auto it = tables.begin(); it != tables.end(); ++it)
    {
        const std::vector<Row>& rows = it->second;
        if (rows.front().id < keptBelow)
            continue;
        size_t held = SIZE_MAX;
        for (const Row& row : rows)
            held = Settled(row.since)
                       ? std::min(held, m_Networks[NetworkOf(row.owner.binaryAddress)].gameTypes)
                       : 0;
        if (held <= newcomer)
            continue;
        if (pick == tables.end() || held > pickHeld ||
            (held == pickHeld &&
             (rows.size() < pick->second.size() ||
              (rows.size() == pick->second.size() && rows.front().id > pick->second.front().id))))
        {
            pick = it;
            pickHeld = held;
        }
    }
    if (pick == tables.end())
        return false;
    Pushed(from);
    const std::string type = pick->first;
    while (tables.count(type))
    {
        const Row& gone = tables[type].front();
        PushedOut(gone.owner, "pushed out host " + std::to_string(gone.id) + " of " + gone.owner.ToString() +
                                  " from \"" + type + "\" to make room for a game type of " +
                                  from.ToString(false) + ": its network holds " +
                                  std::to_string(m_Networks[NetworkOf(gone.owner.binaryAddress)].gameTypes) +
                                  " game types");
        Forget(type, 0);
    }
    return true;
}

bool MasterServer::RoomForRow(const std::string& table, const SystemAddress& from, size_t bytes)
{
    auto holders = m_Holders.find(table);
    auto found = tables.find(table);
    if (holders == m_Holders.end() || found == tables.end() || !MayPush(from))
        return false;
    auto mine = holders->second.find(NetworkOf(from.binaryAddress));
    const size_t newcomer = mine == holders->second.end() ? 0 : mine->second;
    // Rows go until the newcomer's fits, each the youngest settled row of the networks holding most
    // of the game type, while they hold more than the newcomer's; the rows that have stood longest
    // (the type's rows are in the order they came) never go.
    bool pushed = false;
    std::vector<Row>& rows = found->second;
    while (!rows.empty() &&
           (rows.size() >= limits.rowsPerGameType || m_TypeBytes[table] + bytes > limits.rowBytesPerGameType))
    {
        size_t at = rows.size(), most = newcomer;
        for (size_t i = rows.size() / 4 * kKeptQuarters; i < rows.size(); ++i)
        {
            const size_t held = holders->second[NetworkOf(rows[i].owner.binaryAddress)];
            if (Settled(rows[i].since) && (held > most || (held == most && at != rows.size())))
            {
                most = held;
                at = i;
            }
        }
        if (at == rows.size())
            return false;
        PushedOut(rows[at].owner, "pushed out host " + std::to_string(rows[at].id) + " of " +
                                      rows[at].owner.ToString() + " from \"" + table +
                                      "\" to make room for " + from.ToString(false) + ": its network holds " +
                                      std::to_string(most) + " of the game type's rows");
        if (!pushed)
            Pushed(from);
        pushed = true;
        const bool last = rows.size() == 1;
        Forget(table, at);
        if (last)
            return true;
    }
    return true;
}

bool MasterServer::RoomForBytes(const SystemAddress& from, size_t bytes)
{
    if (!MayPush(from))
        return false;
    const size_t newcomer = m_Networks[NetworkOf(from.binaryAddress)].rows;
    bool pushed = false;
    while (m_RowBytes + bytes > limits.rowBytes)
    {
        // The youngest settled row of the networks holding most rows, of any game type; never one of
        // the rows that have stood longest.
        std::vector<uint32_t> ids;
        for (const auto& t : tables)
            for (const Row& r : t.second)
                ids.push_back(r.id);
        const uint32_t keptBelow = KeptBelow(ids);
        std::string type;
        size_t at = 0, most = 0;
        uint32_t youngest = 0;
        for (const auto& t : tables)
            for (size_t i = 0; i < t.second.size(); ++i)
            {
                const Row& r = t.second[i];
                const size_t held = m_Networks[NetworkOf(r.owner.binaryAddress)].rows;
                if (!Settled(r.since) || r.id < keptBelow || held <= newcomer || held < most ||
                    (held == most && r.id < youngest))
                    continue;
                most = held;
                youngest = r.id;
                type = t.first;
                at = i;
            }
        if (type.empty())
            return false;
        const Row& gone = tables[type][at];
        PushedOut(gone.owner, "pushed out host " + std::to_string(gone.id) + " of " + gone.owner.ToString() +
                                  " from \"" + type + "\" to make room for " + from.ToString(false) +
                                  ": its network holds " + std::to_string(most) + " rows");
        if (!pushed)
            Pushed(from);
        pushed = true;
        Forget(type, at);
    }
    return true;
}

void MasterServer::PushedOut(const SystemAddress& owner, const std::string& line)
{
    Tell(line);
    Message(owner, line);
}

void MasterServer::RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from)
{
    auto found = tables.find(table);
    if (found == tables.end())
        return;
    const std::vector<Row>& rows = found->second;
    auto at = FindRow(rows, row);
    if (at == rows.end() || at->owner != from)
        return;
    Note(from, "hosts removed", "removed host " + std::to_string(row) + " from \"" + table + "\"");
    Forget(table, static_cast<size_t>(at - rows.begin()));
}

void MasterServer::WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells)
{
    out.WriteU32(static_cast<uint32_t>(cells.size()));
    for (const DatabaseCell& c : cells)
        WriteDatabaseCell(out, c);
}

bool MasterServer::AskedNoList(uint32_t address, uint64_t now)
{
    auto found = m_Asked.find(address);
    if (found != m_Asked.end())
    {
        const bool newcomer = now >= found->second + kNewcomerMs;
        m_AskedByTime.erase({found->second, address});
        found->second = now;
        m_AskedByTime.emplace(now, address);
        return newcomer;
    }
    // Full: the expired records are the oldest asks.
    while (m_Asked.size() >= kPushRecords && !m_AskedByTime.empty() &&
           now >= m_AskedByTime.begin()->first + kNewcomerMs)
    {
        m_Asked.erase(m_AskedByTime.begin()->second);
        m_AskedByTime.erase(m_AskedByTime.begin());
    }
    // Full of live records: none is forgotten, and an address that cannot be remembered is no
    // newcomer.
    if (m_Asked.size() >= kPushRecords)
        return false;
    m_Asked[address] = now;
    m_AskedByTime.emplace(now, address);
    return true;
}

void MasterServer::Changed(const std::string& table, uint32_t owner)
{
    m_TypeChanged[table] = ++m_Changes;
    auto source = m_Sources.find(owner);
    if (source != m_Sources.end())
        source->second.changed = m_Changes;
}

std::shared_ptr<const std::vector<uint8_t>> MasterServer::SharedList(const std::string& table,
                                                                     const SystemAddress& to, size_t bytes)
{
    auto found = m_Lists.find(table);
    if (found == m_Lists.end())
        return nullptr;
    std::shared_ptr<const std::vector<uint8_t>> copy = found->second.bytes.lock();
    if (!copy)
    {
        m_Lists.erase(found);
        return nullptr;
    }
    const List& list = found->second;
    if (list.change >= m_TypeChanged[table])
        return copy;
    // Lists are made anew while there is room. Past half the budget, a copy of the last second still
    // goes to a reader whose own rows it holds as they are: a crowd of readers shares one copy
    // however fast rows change, and a host always finds the row it has just registered.
    auto source = m_Sources.find(to.binaryAddress);
    const uint64_t mine = source == m_Sources.end() ? 0 : source->second.changed;
    if (QueuedListBytes() + bytes > limits.queuedListBytes / 2 && list.change >= mine &&
        m_Now < list.made + kListReuseMs)
        return copy;
    return nullptr;
}

bool MasterServer::Reply(const std::string& table, const SystemAddress& to, bool newcomer)
{
    // Links closed to make room take their rows with them: the list is then judged again on the rows
    // left, so that it lists no host that has gone.
    std::map<std::string, std::vector<Row>>::iterator found;
    std::shared_ptr<const std::vector<uint8_t>> list;
    bool own = false;
    for (;;)
    {
        list.reset();
        found = tables.find(table);
        if (found == tables.end())
        {
            Note(to, "host lists of unknown game types asked",
                 "host list of unknown game type \"" + table + "\" asked by " + to.ToString());
            BitStream out;
            out.WriteU8(kIDDatabaseUnknownTable);
            Send(out, to);
            return true;
        }
        // Whether the list may go is judged before it is written, on what its rows' requests took (a
        // list takes no more): a flood of lists that cannot go costs no encoding.
        const std::vector<Row>& rows = found->second;
        const size_t estimate = m_TypeBytes[table] -
                                std::min(m_TypeBytes[table], rows.size() * kRowKeepBytes) +
                                rows.size() * kListRowBytes;
        // A link that could not take the list is not made room for.
        m_ShareRefusal = kNoShare;
        if (TooManyPieces(to, peer.GetPendingSends(to), Pieces(estimate), "about "))
            return m_ShareRefusal != kLinkShare;
        // The host's private addresses go only to clients on its own address: a reader there is sent
        // a list of its own, every other reader the game type's shared one. The address's own rows
        // are looked up, not searched for among the type's.
        own = false;
        SystemAddress first;
        first.binaryAddress = to.binaryAddress;
        for (auto held = m_RowsOf.lower_bound(first);
             !own && held != m_RowsOf.end() && held->first.binaryAddress == to.binaryAddress; ++held)
            for (const auto& entry : held->second)
            {
                if (entry.first != found)
                    continue;
                auto r = FindRow(rows, entry.second);
                own = own || (r != rows.end() && r->cells.size() > kHostAddressCell &&
                              r->cells[kHostAddressCell].type == kCellBinary &&
                              r->cells[kHostAddressCell].binary.size() > kInterfaceAddressSize);
            }
        list = own ? nullptr : SharedList(table, to, estimate);
        // The link counts its pieces (of a sliced list, its first room's), and a list of its own in
        // full; a new shared copy counts once, whatever the links it goes to.
        const size_t firstPieces =
            estimate > kSlicedFrom ? Pieces(kSlicesFirstHeld + kSliceBytes) : Pieces(estimate);
        const size_t linkBytes = HeldPieces(firstPieces) * kPieceKeepBytes + (own ? estimate : 0);
        const uint64_t changes = m_Changes;
        if (!RoomForList(to, linkBytes, list == nullptr && !own ? estimate : 0, newcomer))
            return false;
        if (m_Changes == changes)
            break;
    }
    const std::vector<Row>& rows = found->second;
    const bool made = list == nullptr;
    if (made)
    {
        BitStream out;
        out.WriteU8(kIDDatabaseQueryReply);
        out.WriteU32(static_cast<uint32_t>(rows.size()));
        for (const Row& r : rows)
        {
            std::vector<DatabaseCell> cells(4);
            cells.insert(cells.end(), r.cells.begin(), r.cells.end());
            if (cells.size() > 4 + kHostAddressCell && !(own && to.binaryAddress == r.owner.binaryAddress))
            {
                DatabaseCell& addresses = cells[4 + kHostAddressCell];
                if (addresses.type == kCellBinary && addresses.binary.size() > kInterfaceAddressSize)
                    addresses.binary.resize(kInterfaceAddressSize);
            }
            DatabaseCell owner;
            owner.type = kCellString;
            owner.text = r.owner.ToString();
            cells.resize(12);
            cells.push_back(owner);
            WriteRow(out, cells);
        }
        list = std::make_shared<const std::vector<uint8_t>>(out.GetData(),
                                                            out.GetData() + out.GetNumberOfBytesUsed());
    }
    const size_t pending = peer.GetPendingSends(to);
    const size_t bytes = list->size();
    m_ShareRefusal = kNoShare;
    if (TooManyPieces(to, pending, Pieces(bytes), ""))
        return m_ShareRefusal != kLinkShare;
    if (!peer.SendShared(list, kReliableOrdered, to))
    {
        // What the peer may hold for its links is full (it counts a shared copy once a link): the
        // ask waits as it does for the lists' bytes, its reader's link in use meanwhile.
        m_ListRefusal = "the links' messages fill what the server may send meanwhile";
        m_ShareRefusal = kNoShare;
        m_SendQueueFull = true;
        return false;
    }
    if (made && !own)
    {
        m_Lists[table] = List{list, m_Now, m_Changes};
        m_Copies.emplace_back(list, bytes);
        m_CopyBytes += bytes;
    }
    Note(to, "host lists sent",
         "host list of \"" + table + "\" (" + std::to_string(rows.size()) + " hosts) sent to " +
             to.ToString());
    auto queued = m_Queued.find(to);
    if (queued == m_Queued.end())
    {
        queued = m_Queued.emplace(to, Queued()).first;
        m_ByProgress.emplace(0, to);
    }
    Queued& q = queued->second;
    const Peer::PendingSends now = peer.GetPendingSendsOf(to);
    // A newcomer's lists read at the newcomers' pace while it asks nothing more; an ask again before
    // they are read is no newcomer's.
    MarkNewcomer(q, to, (q.bytes == 0 || pending == 0 || q.newcomer) && newcomer);
    // Lists sent to a link that had read all it was sent start again; lists sent to one still
    // reading are judged with those before them, by what it has read since the first.
    if (q.bytes == 0 || pending == 0)
    {
        q.since = m_Now;
        q.acknowledged = q.seen = now.acknowledged;
        Progress(queued, Looked());
        // Its room's first burst is wanted at once: asks between looks wait for it as for the
        // others' growth.
        m_Wanted += FirstBurstWanted(now);
    }
    // The reader's link is in use until its lists are read or stall.
    InUse(to, true);
    q.own += own ? bytes : 0;
    Look(q, now);
    Recount(queued, Counted(q));
    LimitGrowth(false);
    return true;
}

bool MasterServer::TooManyPieces(const SystemAddress& to, size_t waiting, size_t pieces, const char* about)
{
    // What waits for the link, this list's pieces counted, stays within the limit; a list larger
    // than the limit goes only to a link that has read all but a few small replies (a sixteenth of
    // the limit), such as its host's identifier.
    if (waiting + pieces <= limits.pendingPerLink || waiting <= limits.pendingPerLink / 16)
        return false;
    // A link still reading what it was sent is reading: its ask waits until that is read (see Reply).
    auto queued = m_Queued.find(to);
    if (queued != m_Queued.end() && !Stalled(queued->second, to))
    {
        m_ListRefusal =
            "its link is still reading its lists (" + std::to_string(waiting) + " pieces wait for it)";
        m_ShareRefusal = kLinkShare;
        m_SendQueueFull = false;
        return true;
    }
    Note(to, "host lists dropped (links not reading)",
         "dropped a host list for " + to.ToString() + ": " + std::to_string(waiting) +
             " pieces wait for its link, and the list takes " + about + std::to_string(pieces));
    return true;
}

void MasterServer::Recount(std::map<SystemAddress, Queued>::iterator queued, size_t bytes)
{
    const size_t was = queued->second.bytes;
    queued->second.bytes = bytes;
    m_QueuedBytes = m_QueuedBytes - std::min(m_QueuedBytes, was) + bytes;
    auto share = [&](std::map<uint32_t, size_t>& shares, uint32_t key)
    {
        size_t& held = shares[key];
        held = held - std::min(held, was) + bytes;
        if (held == 0)
            shares.erase(key);
    };
    share(m_QueuedOfAddress, queued->first.binaryAddress);
    share(m_QueuedOfNetwork, NetworkOf(queued->first.binaryAddress));
}

void MasterServer::Progress(std::map<SystemAddress, Queued>::iterator queued, uint64_t progress)
{
    m_ByProgress.erase({queued->second.progress, queued->first});
    queued->second.progress = progress;
    m_ByProgress.emplace(progress, queued->first);
}

std::map<SystemAddress, MasterServer::Queued>::iterator
MasterServer::Unqueue(std::map<SystemAddress, Queued>::iterator queued)
{
    m_ByProgress.erase({queued->second.progress, queued->first});
    const SystemAddress link = queued->first;
    MarkNewcomer(queued->second, link, false);
    m_LookedGrowth -= std::min(m_LookedGrowth, queued->second.grownCounted);
    auto next = m_Queued.erase(queued);
    InUse(link, WaitsWithoutRow(link));
    return next;
}

void MasterServer::PruneCopies()
{
    auto kept = std::remove_if(m_Copies.begin(), m_Copies.end(),
                               [this](const std::pair<std::weak_ptr<const std::vector<uint8_t>>, size_t>& c)
                               {
                                   if (!c.first.expired())
                                       return false;
                                   m_CopyBytes -= std::min(m_CopyBytes, c.second);
                                   return true;
                               });
    m_Copies.erase(kept, m_Copies.end());
}

void MasterServer::RefreshQueued()
{
    m_LastRefresh = m_Now;
    // One pass over the peer's links, not a search of them for each list waiting.
    const std::map<SystemAddress, Peer::PendingSends> pending = peer.GetPendingSendsOfAll();
    // With them, the readers a list may close: those that have stalled, the longest stalled last.
    // Looked at here, not at each ask, so that a flood of asks costs no more.
    m_Stalled.clear();
    // And the readers reading (or sent their lists within their round trip): their round trips, to
    // share the rooms by.
    m_Reading.clear();
    for (auto it = m_Queued.begin(); it != m_Queued.end();)
    {
        auto found = pending.find(it->first);
        const Peer::PendingSends now = found == pending.end() ? Peer::PendingSends() : found->second;
        Queued& q = it->second;
        // Progress is a piece fewer waiting, or more bytes read: a sliced list hands new pieces as
        // the old are read.
        if (now.pieces < q.pieces || now.acknowledged > q.seen)
        {
            Progress(it, Looked());
            m_AddressMoved[it->first.binaryAddress] = m_NetworkMoved[NetworkOf(it->first.binaryAddress)] =
                Looked();
        }
        if (now.acknowledged > q.seen)
            q.read = m_Now;
        q.seen = std::max(q.seen, now.acknowledged);
        Look(q, now);
        q.own = std::min(q.own, now.pieces * kPieceBytes);
        Recount(it, Counted(q));
        if (now.pieces == 0)
        {
            it = Unqueue(it);
            continue;
        }
        const bool stalled = Stalled(q, it->first);
        InUse(it->first, !stalled || WaitsWithoutRow(it->first));
        if (stalled)
            m_Stalled.emplace_back(q.progress, it->first);
        // One that has read bytes within its last round trip (at least the last look's period) is
        // reading: its room grows as it reads, at the pace all readers share; so is one sent its
        // lists within its round trip, whose room takes its first burst at once.
        else
        {
            const uint64_t trip = std::max<uint64_t>(100, now.roundTrip);
            const bool reading = q.read > 0 && m_Now < q.read + trip;
            if (reading || m_Now < q.since + trip)
                m_Reading.push_back({it->first, std::max<uint32_t>(1, now.roundTrip), reading, q.newcomer});
        }
        ++it;
    }
    PruneCopies();
    // What moved longer ago than any ask waits is forgotten.
    for (auto* moved : {&m_AddressMoved, &m_NetworkMoved})
        for (auto m = moved->begin(); m != moved->end();)
            m = Looked() >= m->second + kListWaitMs ? moved->erase(m) : std::next(m);
    std::sort(m_Stalled.begin(), m_Stalled.end(), std::greater<std::pair<uint64_t, SystemAddress>>());
    m_NewcomerReading =
        std::any_of(m_Reading.begin(), m_Reading.end(), [](const Reading& r) { return r.newcomer; });
    LimitGrowth(true);
    const size_t shared = SharedPace();
    peer.SetSlicePace(shared);
    m_NewcomersPace = NewcomersPace(shared);
    if (m_NewcomerLists > 0)
        for (const auto& queued : m_Queued)
            if (queued.second.newcomer)
                peer.SetSlicePaceOf(queued.first, m_NewcomersPace);
    // What the readers reading would grow their rooms by to what their round trips take at it, and
    // those sent their lists and not reading yet their first burst: an ask that is not a newcomer's
    // waits for that, the growth theirs.
    m_Wanted = 0;
    for (const Reading& r : m_Reading)
    {
        const Peer::PendingSends now = peer.GetPendingSendsOf(r.link);
        m_Wanted += r.reading ? now.wants : FirstBurstWanted(now);
    }
}

size_t MasterServer::FirstBurstWanted(const Peer::PendingSends& pending)
{
    // A far room takes its first burst at once, by its round trip; a near one needs none past its
    // first.
    const size_t room = pending.room - std::min(pending.room, kSliceBytes);
    const size_t start =
        std::min(kSlicesStartHeld, static_cast<size_t>(pending.roundTrip) * kSlicesStartPerMs);
    return std::min(pending.wants, start - std::min(start, room));
}

namespace
{
// What a reader's room holds at a pace: what its round trip takes, never below its first nor past
// its most.
size_t PacedRoom(uint32_t trip, size_t pace)
{
    const size_t most =
        std::max(kSlicesNearHeld, std::min(kSlicesHeld, static_cast<size_t>(trip) * kSlicesPerMs));
    const size_t paced = pace > SIZE_MAX / trip ? SIZE_MAX : pace * trip;
    return std::max(kSlicesFirstHeld, std::min(most, paced));
}

// The most pace whose readers' rooms fit `room`, found by halves; SIZE_MAX when their most fit.
template <typename Readers> size_t PaceWithin(const Readers& readers, bool newcomers, size_t room)
{
    auto rooms = [&](size_t pace)
    {
        size_t sum = 0;
        for (const auto& r : readers)
            if (r.newcomer == newcomers)
                sum += PacedRoom(r.trip, pace);
        return sum;
    };
    size_t low = kSlicesStartPerMs, high = kSlicesHeld;
    if (rooms(high) <= room)
        return SIZE_MAX;
    while (low + 1 < high)
    {
        const size_t mid = low + (high - low) / 2;
        if (rooms(mid) <= room)
            low = mid;
        else
            high = mid;
    }
    return low;
}
} // namespace

size_t MasterServer::SharedPace() const
{
    // The rooms shared by pace, max-min: each reader's room may hold what its round trip takes at the
    // pace, the same for all but newcomers (see NewcomersPace), so a near reader holds little and a far one
    // what its trip needs, whoever came first. A room is never below its first nor past its most, so a reader
    // whose first room holds more than the pace gives it counts at its first, and the rest of the budget that
    // asks may take (less the shared copies and the slice each room may pass by) is shared among the
    // others. The pace is never below what lets a far room take its first burst
    // (kSlicesStartPerMs): while the readers reading would take it lower, asks that are not
    // newcomers' wait (see m_Wanted), nothing read being closed for it.
    if (m_Reading.empty())
        return SIZE_MAX;
    const size_t budget = AskBudget();
    const size_t held = m_Reading.size() * kSliceBytes + m_CopyBytes;
    return PaceWithin(m_Reading, false, budget - std::min(budget, held));
}

size_t MasterServer::NewcomersPace(size_t shared) const
{
    // The newcomers' rooms share the last quarter of the lists' bytes by the same rule (less the
    // slice each may pass by), whatever the others hold: never slower than the others.
    if (m_NewcomerLists == 0 || m_Reading.empty())
        return SIZE_MAX;
    size_t held = 0;
    for (const Reading& r : m_Reading)
        held += r.newcomer ? kSliceBytes : 0;
    const size_t quarter = limits.queuedListBytes - AskBudget();
    return std::max(shared, PaceWithin(m_Reading, true, quarter - std::min(quarter, held)));
}

void MasterServer::RoomForGrowth()
{
    // A reader reading at its link's pace is in use: its room grows at the expense of the lists that
    // have stalled, the longest stalled first, within the budget that every ask may take.
    const size_t budget = AskBudget();
    bool closed = false;
    while (!m_Stalled.empty() && QueuedListBytes() + m_Wanted > budget)
    {
        const std::pair<uint64_t, SystemAddress> s = m_Stalled.back();
        m_Stalled.pop_back();
        auto slowest = m_Queued.find(s.second);
        if (slowest == m_Queued.end() || slowest->second.progress != s.first ||
            !Stalled(slowest->second, slowest->first))
            continue;
        CloseUnread(slowest, "and readers reading need the room for their lists");
        closed = true;
    }
    if (closed)
        LimitGrowth(true);
}

void MasterServer::CloseUnread(std::map<SystemAddress, Queued>::iterator slowest, const char* why)
{
    const SystemAddress gone = slowest->first;
    const std::string line = "closed the link with " + gone.ToString() + ": " +
                             std::to_string(slowest->second.bytes) + " bytes of host lists unread for " +
                             std::to_string(Looked() - std::min(Looked(), slowest->second.progress)) +
                             " ms, " + why;
    // It is told why, as a refused link is, ahead of the lists it did not read; and its address is
    // one the server closed a link of, so its redial is no first-timer's.
    Refuse(gone, "links closed (host lists not read)", line);
    LinkEnded(gone);
    auto link = m_Links.find(gone);
    if (link != m_Links.end())
        Drop(link);
    // The copies only it held go with it.
    PruneCopies();
}

bool MasterServer::RoomForList(const SystemAddress& to, size_t linkBytes, size_t copyBytes, bool newcomer)
{
    const size_t bytes = linkBytes + copyBytes;
    if (m_Now >= m_LastRefresh + 100 ||
        (QueuedListBytes() + bytes > limits.queuedListBytes && m_Now >= m_LastRefresh + kRefreshWhenFullMs))
        RefreshQueued();
    // An address's and a network's share of what the links count.
    auto address = m_QueuedOfAddress.find(to.binaryAddress);
    auto network = m_QueuedOfNetwork.find(NetworkOf(to.binaryAddress));
    const size_t ofAddress = address == m_QueuedOfAddress.end() ? 0 : address->second;
    const size_t ofNetwork = network == m_QueuedOfNetwork.end() ? 0 : network->second;
    std::string refusal;
    m_ShareRefusal = kNoShare;
    m_SendQueueFull = false;
    if (ofAddress > 0 && ofAddress + linkBytes > limits.queuedListBytes / 8)
    {
        refusal = "its address's links have " + std::to_string(ofAddress) + " bytes of lists waiting";
        m_ShareRefusal = kAddressShare;
    }
    else if (ofNetwork > 0 && ofNetwork + linkBytes > limits.queuedListBytes / 4)
    {
        refusal = "its network's links have " + std::to_string(ofNetwork) + " bytes of lists waiting";
        m_ShareRefusal = kNetworkShare;
    }
    // Past the budget, only readers that have stalled go, the longest stalled first: a reader
    // reading at its link's pace, however slow, is in use and stays, and the list is refused. The
    // last quarter is kept for addresses that asked no list lately, however many the others are.
    // The growth the readers reading want (to the most their round trips take) is theirs: they
    // are in use, and an ask (but a newcomer's, in the last quarter) waits for it.
    const size_t budget = newcomer ? limits.queuedListBytes : AskBudget();
    const size_t wanted = newcomer ? 0 : m_Wanted;
    while (refusal.empty() && QueuedListBytes() + wanted + bytes > budget)
    {
        // First those found stalled at the last look (see RefreshQueued), each still as it was.
        auto slowest = m_Queued.end();
        while (slowest == m_Queued.end() && !m_Stalled.empty())
        {
            const std::pair<uint64_t, SystemAddress> s = m_Stalled.back();
            m_Stalled.pop_back();
            if (s.second == to)
                continue;
            slowest = m_Queued.find(s.second);
            if (slowest != m_Queued.end() &&
                (slowest->second.progress != s.first || !Stalled(slowest->second, slowest->first)))
                slowest = m_Queued.end();
        }
        // Else the link whose lists made progress longest ago, other than `to`'s, if it has stalled
        // since (one that stalled sooner on a shorter round trip waits for the next look).
        for (auto it = m_ByProgress.begin(); slowest == m_Queued.end() && it != m_ByProgress.end(); ++it)
            if (it->second != to)
            {
                slowest = m_Queued.find(it->second);
                if (slowest != m_Queued.end() && !Stalled(slowest->second, slowest->first))
                    slowest = m_Queued.end();
                break;
            }
        if (slowest == m_Queued.end())
        {
            refusal = std::to_string(QueuedListBytes()) + " bytes of lists wait for links" +
                      (wanted > 0 ? " and their readers' rooms grow by " + std::to_string(wanted) : "") +
                      ", the most the server keeps";
            break;
        }
        CloseUnread(slowest, "and the lists' bytes are full");
    }
    m_ListRefusal = refusal;
    return refusal.empty();
}

bool MasterServer::WaitsWithoutRow(const SystemAddress& link) const
{
    // A newcomer's ask: an address that asks again and again (a crowd after its first ask) holds
    // no link by its waiting asks. A link that holds a row is kept or made room with by its rows'
    // rules, whatever it asked.
    auto waiting = m_WaitingOf.find(link);
    auto found = m_Links.find(link);
    return waiting != m_WaitingOf.end() && waiting->second.newcomer && found != m_Links.end() &&
           found->second.rows == 0;
}

bool MasterServer::StillMoving(const SystemAddress& link, ShareRefusal why) const
{
    if (why == kLinkShare)
    {
        auto queued = m_Queued.find(link);
        return queued != m_Queued.end() && !Stalled(queued->second, link);
    }
    if (why != kAddressShare && why != kNetworkShare)
        return false;
    const std::map<uint32_t, uint64_t>& moved = why == kAddressShare ? m_AddressMoved : m_NetworkMoved;
    auto found = moved.find(why == kAddressShare ? link.binaryAddress : NetworkOf(link.binaryAddress));
    // Within twice what a reader on the link's round trip may take to stall.
    const uint64_t trips = kStalledTrips * static_cast<uint64_t>(std::max(0, peer.GetAveragePing(link)));
    return found != moved.end() && Looked() < found->second + 2 * std::max(kSlowReaderMs, trips);
}

bool MasterServer::StillReading(const SystemAddress& link) const
{
    auto queued = m_Queued.find(link);
    return WaitsWithoutRow(link) || m_CreditWaiting.count(link) ||
           (queued != m_Queued.end() && !Stalled(queued->second, link));
}

void MasterServer::ForgetWait(const SystemAddress& link)
{
    auto waiting = m_WaitingOf.find(link);
    if (waiting == m_WaitingOf.end())
        return;
    m_WaitingBySince.erase({waiting->second.since, waiting->second.place});
    m_WaitingOf.erase(waiting);
}

void MasterServer::EndWait(const SystemAddress& link)
{
    ForgetWait(link);
    InUse(link, StillReading(link));
}

void MasterServer::Ask(const std::string& table, const SystemAddress& from, bool newcomer)
{
    // A link whose ask waits keeps its place, asking for the game type it names last.
    auto waiting = m_WaitingOf.find(from);
    if (waiting != m_WaitingOf.end())
    {
        waiting->second.table = table;
        waiting->second.newcomer = waiting->second.newcomer || newcomer;
        return;
    }
    // Judged at once against the lists' bytes as they are (a newcomer's may take their last
    // quarter); only an ask that finds no room waits, behind those waiting of its kind.
    if (Reply(table, from, newcomer))
        return;
    const std::string why = m_ListRefusal;
    std::deque<std::pair<uint64_t, SystemAddress>>& order = m_WaitingOrder[newcomer ? 0 : 1];
    // A link holds one place; the entries left behind by places given up are dropped as the order
    // grows past twice the links.
    if (order.size() >= 2 * limits.links + 16)
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [this](const std::pair<uint64_t, SystemAddress>& e)
                                   {
                                       auto w = m_WaitingOf.find(e.second);
                                       return w == m_WaitingOf.end() || w->second.place != e.first;
                                   }),
                    order.end());
    const uint64_t place = m_NextPlace++;
    m_WaitingOf[from] = Waiting{table, place, m_Now, newcomer, m_ShareRefusal};
    m_WaitingBySince.emplace(std::make_pair(m_Now, place), from);
    // Newcomers' asks are served the newest first: a crowd's wave of first asks is never ahead of a
    // newcomer that came after it, and a crowd takes a new place ahead only with an address that
    // asked no list within kNewcomerMs. The others' asks go in the order they came.
    if (newcomer)
        order.emplace_front(place, from);
    else
        order.emplace_back(place, from);
    InUse(from, StillReading(from));
    Note(from, m_SendQueueFull ? "host lists waiting (send queue)" : "host lists waiting (lists' bytes)",
         "host list for " + from.ToString() + " waits: " + why);
}

void MasterServer::Served(uint64_t now)
{
    m_Now = now;
    if (!m_CreditWaits.empty())
        ServeCreditWaits(now);
    if (!m_WaitingOf.empty() && (now >= m_LastServed + kRefreshWhenFullMs || now < m_LastServed))
        ServeWaiting(now);
}

void MasterServer::DropLongWaits(uint64_t now)
{
    // The oldest first, in both orders: an ask held behind one that finds no room (a newer
    // newcomer's, served first) still goes at its bound, and its place in the orders is skipped.
    while (!m_WaitingBySince.empty())
    {
        const auto oldest = m_WaitingBySince.begin();
        const uint64_t since = oldest->first.first;
        if (now < since + kListWaitMs)
            break;
        const SystemAddress link = oldest->second;
        auto waiting = m_WaitingOf.find(link);
        if (waiting == m_WaitingOf.end() || waiting->second.place != oldest->first.second)
        {
            m_WaitingBySince.erase(oldest);
            continue;
        }
        // An ask that waits for its own link's lists, or for its address's or network's share, waits
        // on while those lists are read: its bound runs from when they last moved.
        if (StillMoving(link, waiting->second.why))
        {
            const uint64_t place = oldest->first.second;
            m_WaitingBySince.erase(oldest);
            waiting->second.since = now;
            m_WaitingBySince.emplace(std::make_pair(now, place), link);
            continue;
        }
        const std::string line =
            "dropped a host list for " + link.ToString() + ": it waited " + std::to_string(now - since) +
            " ms for " +
            (waiting->second.why == kLinkShare      ? "its link's lists to be read"
             : waiting->second.why == kNetworkShare ? "its network's lists, which are not read"
             : waiting->second.why == kAddressShare ? "its address's lists, which are not read"
                                                    : "the lists' bytes") +
            ", the most an ask waits";
        Note(link, "host lists dropped (waited too long)", line);
        // Its client is told: it may ask again.
        Message(link, line);
        EndWait(link);
    }
}

void MasterServer::ServeWaiting(uint64_t now)
{
    m_Now = now;
    m_LastServed = now;
    bool sent = false;
    // The addresses and networks whose share was found full in this pass: their other asks are not
    // judged again until the next, so a pass costs a look-up for each of them, not a reply's work.
    std::set<uint32_t> fullAddresses, fullNetworks;
    DropLongWaits(now);
    for (int kind = 0; kind < 2; ++kind)
    {
        std::deque<std::pair<uint64_t, SystemAddress>>& order = m_WaitingOrder[kind];
        for (size_t at = 0; at < order.size();)
        {
            const std::pair<uint64_t, SystemAddress> entry = order[at];
            auto waiting = m_WaitingOf.find(entry.second);
            if (waiting == m_WaitingOf.end() || waiting->second.place != entry.first)
            {
                order.erase(order.begin() + static_cast<long>(at));
                continue;
            }
            const Waiting w = waiting->second;
            if (fullAddresses.count(entry.second.binaryAddress) ||
                fullNetworks.count(NetworkOf(entry.second.binaryAddress)))
            {
                ++at;
                continue;
            }
            // Judged as though it no longer waited; put back in its place when there is still no room.
            m_WaitingOf.erase(waiting);
            if (Reply(w.table, entry.second, w.newcomer))
            {
                m_WaitingBySince.erase({w.since, w.place});
                sent = true;
                order.erase(order.begin() + static_cast<long>(at));
                InUse(entry.second, StillReading(entry.second));
                continue;
            }
            // Its link may have been closed meanwhile for room (a stalled reader's list).
            if (!m_Links.count(entry.second))
            {
                m_WaitingBySince.erase({w.since, w.place});
                order.erase(order.begin() + static_cast<long>(at));
                continue;
            }
            m_WaitingOf[entry.second] = w;
            m_WaitingOf[entry.second].why = m_ShareRefusal;
            InUse(entry.second, StillReading(entry.second));
            // Another's share is full: those behind it may still go. The budget is full: none may.
            if (m_ShareRefusal == kNoShare)
            {
                if (sent)
                    peer.Flush();
                return;
            }
            if (m_ShareRefusal == kAddressShare)
                fullAddresses.insert(entry.second.binaryAddress);
            else if (m_ShareRefusal == kNetworkShare)
                fullNetworks.insert(NetworkOf(entry.second.binaryAddress));
            ++at;
        }
    }
    if (sent)
        peer.Flush();
}

ConnectionTester::ConnectionTester(const std::string& bindAddress, uint16_t port,
                                   const LinkLimits& startLimits)
    : Service(bindAddress, port, startLimits.links), limits(startLimits)
{
}

void ConnectionTester::LinkEnded(const SystemAddress& link)
{
    auto dial = m_Dials.find(link.binaryAddress);
    if (dial != m_Dials.end() && dial->second.port == link.port)
        EndDial(dial);
}

std::map<uint32_t, ConnectionTester::Dial>::iterator
ConnectionTester::EndDial(std::map<uint32_t, Dial>::iterator dial)
{
    auto network = m_NetworkDials.find(NetworkOf(dial->first));
    if (network != m_NetworkDials.end() && --network->second == 0)
        m_NetworkDials.erase(network);
    m_DialEnds.erase({dial->second.until, dial->first});
    return m_Dials.erase(dial);
}

void ConnectionTester::Request(const PeerPacket& p, uint64_t now)
{
    const uint8_t id = p.data.empty() ? 0 : p.data[0];
    while (!m_DialEnds.empty() && now >= m_DialEnds.begin()->first)
        EndDial(m_Dials.find(m_DialEnds.begin()->second));
    if (p.local)
    {
        // A connect-back ends when its link opens or fails.
        if (id == kIDConnectionRequestAccepted || id == kIDConnectionAttemptFailed)
            LinkEnded(p.sender);
        return;
    }
    if (!Spend(p.sender, 1, now))
        return;
    BitStream in(p.data.data(), p.data.size());
    in.IgnoreBits(8);
    BitStream out;
    if (id == kIDNatTypeDetectionRequest)
    {
        Note(p.sender, "NAT tests",
             "NAT test for " + p.sender.ToString() + ": type " + std::to_string(natType));
        out.WriteU8(kIDNatTypeDetectionResult);
        out.WriteU8(static_cast<uint8_t>(natType));
        Send(out, p.sender);
    }
    else if (id == kNetMsgTesterRequest)
    {
        int32_t port = 0;
        if (!in.ReadI32(port) || port < 1 || port > 65535)
        {
            Note(p.sender, "malformed connection test requests",
                 "malformed connection test request from " + p.sender.ToString());
            return;
        }
        if (portBlocked)
        {
            Note(p.sender, "connection tests answered blocked",
                 "connection test for " + p.sender.ToString() + ": port reported blocked");
            WriteTesterPortBlocked(out);
            Send(out, p.sender);
            return;
        }
        // Only back to the address that asked, one at a time, a few per network, and no more under
        // way than links.
        auto networkDials = m_NetworkDials.find(NetworkOf(p.sender.binaryAddress));
        if (m_Dials.count(p.sender.binaryAddress) || m_Dials.size() >= limits.links ||
            (networkDials != m_NetworkDials.end() && networkDials->second >= kDialsPerNetwork))
        {
            Note(p.sender, "connection tests refused (one under way)",
                 "refused a connection test for " + p.sender.ToString() +
                     ": one is under way for its address, or as many as its network may have");
            return;
        }
        Note(p.sender, "connection tests",
             "connection test for " + p.sender.ToString() + ": connecting back to port " +
                 std::to_string(port));
        if (peer.Connect(p.sender.ToString(false), static_cast<uint16_t>(port), "", kDialAttempts,
                         kDialIntervalMs))
        {
            const uint64_t until = now + kDialAttempts * kDialIntervalMs + 1000;
            m_Dials[p.sender.binaryAddress] = Dial{static_cast<uint16_t>(port), until};
            m_DialEnds.emplace(until, p.sender.binaryAddress);
            ++m_NetworkDials[NetworkOf(p.sender.binaryAddress)];
        }
    }
    else
        Note(p.sender, "unknown requests",
             "unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}
} // namespace masterserver
