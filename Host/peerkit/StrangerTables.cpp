/*
 * Bounds what remote addresses can occupy, in two independent tables that run on the caller's
 * clock in milliseconds. The link table keeps three containers in step: the links, a set ordered
 * by grace end and a count per address. The password guard picks a record through RecordFor, by
 * address, then by network, then one shared by the rest, and Count updates it. Its two tables pair
 * their records with a set ordered by expiry, which must be re-keyed whenever a record's times
 * change.
 */
#include "Host/peerkit/StrangerTables.h"

#include <arpa/inet.h>
#include <algorithm>

namespace
{
// A red-black tree node's links and colour, and what the allocator adds to each node.
const size_t kTreeNodeBytes = 32 + 16;
} // namespace

void LinksUnderWay::SetLimits(size_t capacity, size_t perAddress)
{
    m_Capacity = capacity;
    m_PerAddress = perAddress;
}

size_t LinksUnderWay::HeldBy(uint32_t address) const
{
    auto found = m_ByAddress.find(address);
    return found != m_ByAddress.end() ? found->second : 0;
}

LinksUnderWay::Outcome LinksUnderWay::Admit(const SystemAddress& from, uint32_t connectID, uint64_t now,
                                            uint64_t graceMs, std::vector<SystemAddress>& dropped,
                                            std::vector<uint32_t>* droppedPeers)
{
    auto held = m_Links.find(from);
    if (held != m_Links.end())
    {
        if (held->second.connectID == connectID)
            return kRepeat;
        // The client started over: its new link takes the old one's place and keeps its age and
        // grace, so starting over never buys a longer one.
        held->second.connectID = connectID;
        held->second.seen = now;
        dropped.push_back(from);
        if (droppedPeers)
            droppedPeers->push_back(held->second.peer);
        held->second.peer = kNoPeer;
        return kAdmitted;
    }
    if (HeldBy(from.binaryAddress) >= m_PerAddress)
        return kRefusedAddress;
    if (m_Links.size() >= m_Capacity)
    {
        // The set's first entry has the earliest grace end, so if that grace is still running, all
        // are. One that ends exactly at now counts as over.
        if (m_ByGraceEnd.empty() || now < m_ByGraceEnd.begin()->first)
            return kRefusedFull;
        const SystemAddress first = m_ByGraceEnd.begin()->second;
        dropped.push_back(first);
        auto given = m_Links.find(first);
        if (droppedPeers)
            droppedPeers->push_back(given != m_Links.end() ? given->second.peer : kNoPeer);
        Remove(given);
    }
    Link& link = m_Links[from];
    link.connectID = connectID;
    link.admitted = now;
    link.graceEnd = now + graceMs;
    link.seen = now;
    m_ByGraceEnd.emplace(link.graceEnd, from);
    ++m_ByAddress[from.binaryAddress];
    return kAdmitted;
}

// Takes one link out of all three containers; end() is accepted, so callers can pass a find result
// unchecked.
void LinksUnderWay::Remove(std::map<SystemAddress, Link>::iterator it)
{
    if (it == m_Links.end())
        return;
    // The set is searched by the exact pair stored at admission, so graceEnd must not change while
    // a link is held. The iterator's key is needed until the last erase.
    m_ByGraceEnd.erase(std::make_pair(it->second.graceEnd, it->first));
    // Counts that reach zero are erased, so m_ByAddress never outgrows m_Links.
    auto count = m_ByAddress.find(it->first.binaryAddress);
    if (count != m_ByAddress.end() && --count->second == 0)
        m_ByAddress.erase(count);
    m_Links.erase(it);
}

uint64_t LinksUnderWay::GraceOf(const SystemAddress& a) const
{
    auto found = m_Links.find(a);
    return found != m_Links.end() ? found->second.graceEnd - found->second.admitted : 0;
}

void LinksUnderWay::Erase(const SystemAddress& a)
{
    Remove(m_Links.find(a));
}

void LinksUnderWay::Seen(const SystemAddress& a, uint64_t now)
{
    auto found = m_Links.find(a);
    if (found != m_Links.end())
        found->second.seen = now;
}

bool LinksUnderWay::Seen(const SystemAddress& a, uint64_t now, uint32_t peer)
{
    auto found = m_Links.find(a);
    if (found == m_Links.end())
        return false;
    found->second.seen = now;
    found->second.peer = peer;
    return true;
}

void LinksUnderWay::SetPeer(const SystemAddress& a, uint32_t peer)
{
    auto found = m_Links.find(a);
    if (found != m_Links.end())
        found->second.peer = peer;
}

uint32_t LinksUnderWay::PeerOf(const SystemAddress& a) const
{
    auto found = m_Links.find(a);
    return found != m_Links.end() ? found->second.peer : kNoPeer;
}

// Expects each surviving link to have been marked by Seen or Admit with this same now; any other
// value means removal. Only links at the age limit are reported in dropped, while younger unseen
// ones go without a report.
void LinksUnderWay::Sweep(uint64_t now, uint64_t maxAgeMs, std::vector<SystemAddress>& dropped,
                          std::vector<uint32_t>* droppedPeers)
{
    for (auto it = m_Links.begin(); it != m_Links.end();)
    {
        auto next = std::next(it);
        if (now - it->second.admitted >= maxAgeMs)
        {
            dropped.push_back(it->first);
            if (droppedPeers)
                droppedPeers->push_back(it->second.peer);
            Remove(it);
        }
        else if (it->second.seen != now)
            Remove(it);
        it = next;
    }
}

void LinksUnderWay::Clear()
{
    m_Links.clear();
    m_ByGraceEnd.clear();
    m_ByAddress.clear();
}

size_t LinksUnderWay::BytesPerEntry()
{
    // The link, its place in the grace index, and at most one count per address.
    return sizeof(std::pair<const SystemAddress, Link>) + kTreeNodeBytes +
           sizeof(std::pair<uint64_t, SystemAddress>) + kTreeNodeBytes +
           sizeof(std::pair<const uint32_t, size_t>) + kTreeNodeBytes;
}

PasswordGuard::PasswordGuard(size_t addresses, size_t networks)
{
    m_Addresses.capacity = addresses;
    m_Networks.capacity = networks;
}

// A record expires once both its window and its block are over. With a window started at 40000 and
// a block until 70000, that is max(100000, 70000) = 100000.
uint64_t PasswordGuard::ForgetAt(const Record& r)
{
    return std::max(r.windowStart + static_cast<uint64_t>(kPasswordFailureWindowMs), r.blockedUntil);
}

void PasswordGuard::Table::Expire(uint64_t now)
{
    while (!byExpiry.empty() && byExpiry.begin()->first <= now)
    {
        records.erase(byExpiry.begin()->second);
        byExpiry.erase(byExpiry.begin());
    }
}

PasswordGuard::Record* PasswordGuard::Table::Find(uint32_t key)
{
    auto found = records.find(key);
    return found != records.end() ? &found->second : nullptr;
}

PasswordGuard::Record* PasswordGuard::Table::Add(uint32_t key, uint64_t now)
{
    if (records.size() >= capacity)
        return nullptr;
    Record& r = records[key];
    r.windowStart = now;
    byExpiry.emplace(ForgetAt(r), key);
    return &r;
}

// Moves the record's index entry from its old expiry to its new one. Under a stale entry, Expire
// would drop the record too early.
void PasswordGuard::Table::Reindex(uint32_t key, const Record& before, const Record& after)
{
    byExpiry.erase(std::make_pair(ForgetAt(before), key));
    byExpiry.emplace(ForgetAt(after), key);
}

// Expires both tables first, so no outdated record is found, then reports in scope and key where
// the chosen record lives. Null comes back only when make is false, no record applies to the
// address and the table it would go into has room.
PasswordGuard::Record* PasswordGuard::RecordFor(uint32_t address, uint64_t now, bool make, Scope& scope,
                                                uint32_t& key)
{
    m_Addresses.Expire(now);
    m_Networks.Expire(now);
    // Host order puts the last octet in the low byte, so the mask below turns 0x0A0B0C0D into
    // network 0x0A0B0C00.
    key = ntohl(address);
    scope = kAddress;
    if (Record* r = m_Addresses.Find(key))
        return r;
    // An address without a record of its own is judged by its network's while that lasts, even
    // once the address table has room again: a network's block holds its 30 s for all its addresses.
    const uint32_t network = key & 0xFFFFFF00u;
    Record* ofNetwork = m_Networks.Find(network);
    if (!make && ofNetwork)
    {
        scope = kNetwork;
        key = network;
        return ofNetwork;
    }
    if (m_Addresses.records.size() < m_Addresses.capacity)
        return make ? m_Addresses.Add(key, now) : nullptr;
    key = network;
    scope = kNetwork;
    if (ofNetwork)
        return ofNetwork;
    if (m_Networks.records.size() < m_Networks.capacity)
        return make ? m_Networks.Add(key, now) : nullptr;
    // Everyone else shares one record only while both tables are full of live records.
    scope = kEveryoneElse;
    return &m_EveryoneElse;
}

bool PasswordGuard::Blocked(uint32_t address, uint64_t now)
{
    Scope scope;
    uint32_t key;
    const Record* r = RecordFor(address, now, false, scope, key);
    return r && now < r->blockedUntil;
}

// The window is fixed and starts at its first failure. Failures at 0, 10, 20, 30 and 40 s reach
// five, so the block runs until 70 s and counting restarts at 0 in a window from 40 s.
void PasswordGuard::Count(Record& f, uint64_t now, bool& blocked)
{
    if (f.count == 0 || now - f.windowStart >= static_cast<uint64_t>(kPasswordFailureWindowMs))
    {
        f.count = 0;
        f.windowStart = now;
    }
    ++f.count;
    blocked = false;
    if (f.count >= kPasswordFailuresAllowed)
    {
        f.blockedUntil = now + kPasswordBlockMs;
        f.count = 0;
        f.windowStart = now;
        blocked = true;
    }
}

// RecordFor cannot return null here: with make set it calls Add only after seeing room, and
// otherwise ends at the shared record.
PasswordGuard::Scope PasswordGuard::CountWrong(uint32_t address, uint64_t now, bool& blocked)
{
    Scope scope;
    uint32_t key;
    Record* r = RecordFor(address, now, true, scope, key);
    // Reindex needs the times the entry was filed under, so they are copied before Count changes
    // them.
    const Record before = *r;
    Count(*r, now, blocked);
    // The shared record is in no index and does not expire; Count restarts its window when it has
    // run out.
    if (scope == kAddress)
        m_Addresses.Reindex(key, before, *r);
    else if (scope == kNetwork)
        m_Networks.Reindex(key, before, *r);
    return scope;
}

void PasswordGuard::Clear()
{
    m_Addresses.records.clear();
    m_Addresses.byExpiry.clear();
    m_Networks.records.clear();
    m_Networks.byExpiry.clear();
    m_EveryoneElse = Record();
}

size_t PasswordGuard::BytesPerEntry()
{
    return sizeof(std::pair<const uint32_t, Record>) + kTreeNodeBytes +
           sizeof(std::pair<uint64_t, uint32_t>) + kTreeNodeBytes;
}
