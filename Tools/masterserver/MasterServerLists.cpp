// The master server's host lists: an ask served, waiting for an address's allowance or for the
// lists' bytes, the copies readers share, and the pace and room of the readers' lists.
#include "Tools/masterserver/MasterServerService.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerConstants.h"

namespace masterserver
{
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
    const uint64_t past = wait + std::min(wait, q.resendWait);
    // ENet's wait grows to seconds at each loss of the same datagram: a reader heard meanwhile (its
    // pings come every half second while it hears nothing, and `past` is at least twice that) is
    // still reading.
    return Looked() >= q.progress + past && (q.resendWait == 0 || Looked() >= q.heard + past);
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
    if (pending.incoming > 0 && pending.incoming != q.incoming)
        q.heard = Looked();
    q.incoming = pending.incoming;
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
        q.arrived = now.arrived;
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
        // the old are read, and what follows a datagram lost on the way is read while ENet's wait to
        // send it again grows (to seconds, it doubles at each loss).
        if (now.pieces < q.pieces || now.acknowledged > q.seen || now.arrived > q.arrived)
        {
            Progress(it, Looked());
            m_AddressMoved[it->first.binaryAddress] = m_NetworkMoved[NetworkOf(it->first.binaryAddress)] =
                Looked();
        }
        if (now.acknowledged > q.seen)
            q.read = m_Now;
        q.seen = std::max(q.seen, now.acknowledged);
        q.arrived = std::max(q.arrived, now.arrived);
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
    if (!m_CreditWaits.empty() &&
        (now >= m_LastCreditServed + kRefreshWhenFullMs || now < m_LastCreditServed))
    {
        m_LastCreditServed = now;
        ServeCreditWaits(now);
    }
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
} // namespace masterserver
