// The links of the master server and of the tester: what a link may hold, how a full table makes
// room for a newcomer or refuses it, the requests an address may make, and the log.
#include "Tools/masterserver/MasterServerService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerConstants.h"

namespace masterserver
{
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
    m_Throttle->SetBudget(kLogLinesPerPeriod);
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
    m_Throttle->Flush(now, log);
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
        // Told once a second at most: a flood of requests brings no flood of replies.
        auto link = m_Links.find(from);
        if (tell && link != m_Links.end() && (link->second.toldAt == 0 || now >= link->second.toldAt + 1000))
        {
            link->second.toldAt = now;
            Message(from, line);
        }
        return false;
    }
    Charge(from.binaryAddress, cost, now);
    return true;
}

void Service::Note(const SystemAddress& from, const std::string& kind, const std::string& line)
{
    // Kept by address: links re-opened from new ports bring no new lines.
    m_Throttle->Write(AddressOnly(from), kind, line, m_Now, log);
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
    // An address with nothing left is forgotten once its credit is whole again (the log's throttle
    // still remembers it: an address that comes back brings no new lines).
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        const Source& s = it->second;
        it = s.links == 0 && s.rows == 0 && now >= s.refilled + 1000 ? m_Sources.erase(it) : std::next(it);
    }
    for (auto it = m_Networks.begin(); it != m_Networks.end();)
        it = it->second.links == 0 && it->second.rows == 0 && it->second.gameTypes == 0 ? m_Networks.erase(it)
                                                                                        : std::next(it);
}
} // namespace masterserver
