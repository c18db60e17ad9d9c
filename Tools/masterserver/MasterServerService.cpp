#include "Tools/masterserver/MasterServerService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
// What a link may send (a row's request is the largest) and hold meanwhile: 2000 links hold at most
// 64 MiB. A host list sent may be as large as its game type's rows make it.
const size_t kRequestBytes = 16 << 10;
const size_t kWaitingRequestBytes = 16 << 10;
const size_t kReplyBytes = 32 << 20;
// Lines written per period in all, whatever the number of addresses: the rest are counted.
const size_t kLogLinesPerPeriod = 100;
} // namespace

Service::Service(const std::string& bindAddress, uint16_t port, size_t links)
{
    m_Throttle.SetBudget(kLogLinesPerPeriod);
    peer.SetMessageLimits(kRequestBytes, kWaitingRequestBytes, kReplyBytes);
    if (!peer.Startup(static_cast<int>(links) + 2, port, bindAddress))
        return;
    peer.SetMaximumIncomingConnections(static_cast<int>(links));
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
    const uint64_t now = PeerTimeMs();
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
    {
        seen.push_back(*p);
        Handle(*p, now);
    }
    // Every link is looked at a few times a second, not at every wake of a flood.
    if (now - m_LastIdleCheck >= 100 || now < m_LastIdleCheck)
    {
        m_LastIdleCheck = now;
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
    if (!p.local && peer.IsActive() && m_Links.find(p.sender) == m_Links.end())
        return;
    if (!p.local)
        LinkOf(p.sender).lastHeard = now;
    Request(p, now);
}

Service::Link& Service::LinkOf(const SystemAddress& from)
{
    auto found = m_Links.find(from);
    if (found != m_Links.end())
        return found->second;
    ++m_Sources[from.binaryAddress].links;
    Link& link = m_Links[from];
    link.lastHeard = m_Now;
    return link;
}

void Service::Drop(std::map<SystemAddress, Link>::iterator link)
{
    auto source = m_Sources.find(link->first.binaryAddress);
    if (source != m_Sources.end() && source->second.links > 0)
        --source->second.links;
    m_Links.erase(link);
}

bool Service::Admit(const SystemAddress& from, uint64_t now)
{
    if (m_Links.count(from))
        return true;
    const LinkLimits& limits = GetLinkLimits();
    const Source& source = m_Sources[from.binaryAddress];
    if (source.links >= limits.linksPerAddress)
    {
        peer.CloseConnection(from, true);
        Note(from, "links refused (links per address)",
             "refused a link from " + from.ToString() + ": its address holds " +
                 std::to_string(source.links) + " links, the most one address may hold");
        return false;
    }
    LinkOf(from).lastHeard = now;
    // Newcomers always find a free place: past the reserve, the quietest link without a host row goes.
    const size_t reserve = std::max<size_t>(1, limits.links / 16);
    if (m_Links.size() + reserve <= limits.links)
        return true;
    auto quietest = m_Links.end();
    for (auto it = m_Links.begin(); it != m_Links.end(); ++it)
        if (it->second.rows == 0 && it->first != from &&
            (quietest == m_Links.end() || it->second.lastHeard < quietest->second.lastHeard))
            quietest = it;
    if (quietest == m_Links.end())
        return true;
    Note(quietest->first, "links closed to make room",
         "closed the link with " + quietest->first.ToString() +
             " to make room: " + std::to_string(m_Links.size()) + " links are open");
    peer.CloseConnection(quietest->first, true);
    const SystemAddress gone = quietest->first;
    Drop(quietest);
    LinkEnded(gone);
    return true;
}

bool Service::Spend(const SystemAddress& from, double cost, uint64_t now)
{
    Source& s = m_Sources[from.binaryAddress];
    const double rate = static_cast<double>(GetLinkLimits().requestsPerSecond);
    if (!s.started)
    {
        s.started = true;
        s.credit = rate;
    }
    else if (now > s.refilled)
        s.credit = std::min(rate, s.credit + static_cast<double>(now - s.refilled) * rate / 1000.0);
    s.refilled = std::max(s.refilled, now);
    if (s.credit < 1)
    {
        Note(from, "requests dropped (requests per second)",
             "dropped a request from " + from.ToString() + ": its address asks more than " +
                 std::to_string(GetLinkLimits().requestsPerSecond) + " a second");
        return false;
    }
    // A costly request may overdraw the credit: it is served, and the address waits longer after.
    s.credit -= cost;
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
    for (auto it = m_Links.begin(); it != m_Links.end();)
    {
        if (it->second.rows > 0 || now - it->second.lastHeard < idleMs)
        {
            ++it;
            continue;
        }
        Note(it->first, "silent links closed",
             "closed the link with " + it->first.ToString() + ": silent for " + std::to_string(idleMs) +
                 " ms with no host row");
        peer.CloseConnection(it->first, true);
        const SystemAddress gone = it->first;
        Drop(it++);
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
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port)
    : MasterServer(bindAddress, port, Limits())
{
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits)
    : Service(bindAddress, port, startLimits.links), limits(startLimits)
{
}

size_t MasterServer::Pieces(size_t bytes)
{
    // The link's fragments carry more than a kilobyte each.
    return std::max<size_t>(1, (bytes + 1023) / 1024);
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
        // A host list costs by the rows it sends.
        auto found = tables.find(table);
        const double rows = found == tables.end() ? 0 : static_cast<double>(found->second.size());
        if (Spend(p.sender, 1 + rows / 20, now))
            Reply(table, p.sender);
        return;
    }
    if (!Spend(p.sender, 1, now))
        return;
    if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
    {
        if (p.data.size() > kMaxRowRequestBytes)
            Note(p.sender, "host rows refused (row size)",
                 "refused a host row in \"" + table + "\" from " + p.sender.ToString() + ": " +
                     std::to_string(p.data.size()) + " bytes, more than a row may take");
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

void MasterServer::LinkEnded(const SystemAddress& owner)
{
    // Most links that end hold no row: the tables are not searched for them.
    auto link = m_Links.find(owner);
    if (link == m_Links.end() || link->second.rows == 0)
        return;
    std::vector<std::pair<std::string, uint32_t>> gone;
    for (const auto& table : tables)
        for (const Row& row : table.second)
            if (row.owner == owner)
                gone.emplace_back(table.first, row.id);
    for (const auto& row : gone)
    {
        std::vector<Row>& rows = tables[row.first];
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == row.second)
            {
                Note(owner, "hosts removed (connections ended)",
                     "removed host " + std::to_string(row.second) + " from \"" + row.first +
                         "\": its connection ended");
                Forget(row.first, i);
                break;
            }
    }
}

namespace
{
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
    if (existing != tables.end() && hasID)
        for (Row& r : existing->second)
            if (r.id == rowID && r.owner == from)
            {
                r.cells = row.cells;
                Note(from, "host rows updated",
                     "updated host " + std::to_string(rowID) + " in \"" + table + "\" from " +
                         from.ToString());
                return;
            }
    Link& link = LinkOf(from);
    const Source& source = m_Sources[from.binaryAddress];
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
    else if (existing == tables.end() && tables.size() >= limits.gameTypes && !RoomForGameType(from))
    {
        kind = "game types";
        refusal = std::to_string(tables.size()) + " game types are listed, the most the server keeps";
    }
    else if (existing != tables.end() && existing->second.size() >= limits.rowsPerGameType &&
             !RoomForRow(table, from))
    {
        kind = "rows per game type";
        refusal =
            "the game type holds " + std::to_string(existing->second.size()) + " rows, the most it may hold";
    }
    if (!refusal.empty())
    {
        Note(from, "host rows refused (" + kind + ")",
             "refused a host row in \"" + table + "\" from " + from.ToString() + ": " + refusal);
        return;
    }
    ++link.rows;
    ++m_Sources[from.binaryAddress].rows;
    row.id = nextID++;
    tables[table].push_back(row);
    Hold(table, from.binaryAddress, true);
    Note(from, "hosts registered",
         "registered host " + std::to_string(row.id) + " in \"" + table + "\" from " + from.ToString());
    BitStream reply;
    reply.WriteU8(kIDMasterServerIdentifier);
    reply.WriteU32(row.id);
    Send(reply, from);
}

void MasterServer::Hold(const std::string& table, uint32_t owner, bool taken)
{
    Holders& holders = m_Holders[table];
    size_t& rows = holders.rows[owner];
    holders.byRows.erase({rows, owner});
    rows = taken ? rows + 1 : rows - std::min<size_t>(rows, 1);
    if (rows > 0)
        holders.byRows.insert({rows, owner});
    else
        holders.rows.erase(owner);
    if (holders.rows.empty())
        m_Holders.erase(table);
}

void MasterServer::Forget(const std::string& name, size_t at)
{
    const std::string table = name;
    auto found = tables.find(table);
    std::vector<Row>& rows = found->second;
    const SystemAddress owner = rows[at].owner;
    rows.erase(rows.begin() + static_cast<long>(at));
    Hold(table, owner.binaryAddress, false);
    auto link = m_Links.find(owner);
    if (link != m_Links.end() && link->second.rows > 0)
        --link->second.rows;
    auto source = m_Sources.find(owner.binaryAddress);
    if (source != m_Sources.end() && source->second.rows > 0)
        --source->second.rows;
    // A game type goes with its last host.
    if (rows.empty())
        tables.erase(found);
}

bool MasterServer::RoomForGameType(const SystemAddress& from)
{
    // Game types whose hosts have all gone make room first.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.empty() ? tables.erase(it) : std::next(it);
    if (tables.size() < limits.gameTypes)
        return true;
    // The game type of fewest rows whose every owner holds at least two more rows than the newcomer
    // goes, all its rows with it: among equals, the one whose owners hold most, then the oldest. Types
    // of two rows or more count too, so that addresses pairing their rows cannot fill every type.
    const size_t newcomer = m_Sources[from.binaryAddress].rows;
    auto pick = tables.end();
    size_t pickHeld = 0;
    for (auto it = tables.begin(); it != tables.end(); ++it)
    {
        const std::vector<Row>& rows = it->second;
        if (pick != tables.end() && rows.size() > pick->second.size())
            continue;
        size_t held = SIZE_MAX;
        for (const Row& row : rows)
            held = std::min(held, m_Sources[row.owner.binaryAddress].rows);
        if (held < newcomer + 2)
            continue;
        if (pick == tables.end() || rows.size() < pick->second.size() || held > pickHeld ||
            (held == pickHeld && rows.front().id < pick->second.front().id))
        {
            pick = it;
            pickHeld = held;
        }
    }
    if (pick == tables.end())
        return false;
    const std::string type = pick->first;
    while (tables.count(type))
    {
        const Row& gone = tables[type].front();
        Note(gone.owner, "host rows pushed out (game types)",
             "pushed out host " + std::to_string(gone.id) + " of " + gone.owner.ToString() + " from \"" +
                 type + "\" to make room for a game type of " + from.ToString(false) +
                 ": its address holds " + std::to_string(m_Sources[gone.owner.binaryAddress].rows) + " rows");
        Forget(type, 0);
    }
    return true;
}

bool MasterServer::RoomForRow(const std::string& table, const SystemAddress& from)
{
    auto holders = m_Holders.find(table);
    if (holders == m_Holders.end() || holders->second.byRows.empty())
        return false;
    auto mine = holders->second.rows.find(from.binaryAddress);
    const size_t newcomer = mine == holders->second.rows.end() ? 0 : mine->second;
    const size_t most = holders->second.byRows.rbegin()->first;
    if (most < newcomer + 2)
        return false;
    // The oldest row of the addresses that hold most.
    std::vector<Row>& rows = tables[table];
    for (size_t i = 0; i < rows.size(); ++i)
        if (holders->second.rows[rows[i].owner.binaryAddress] == most)
        {
            Note(rows[i].owner, "host rows pushed out (rows per game type)",
                 "pushed out host " + std::to_string(rows[i].id) + " of " + rows[i].owner.ToString() +
                     " from \"" + table + "\" to make room for " + from.ToString(false) +
                     ": its address holds " + std::to_string(most) + " of the game type's rows");
            Forget(table, i);
            return true;
        }
    return false;
}

void MasterServer::RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from)
{
    auto found = tables.find(table);
    if (found == tables.end())
        return;
    std::vector<Row>& rows = found->second;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == row && rows[i].owner == from)
        {
            Note(from, "hosts removed", "removed host " + std::to_string(row) + " from \"" + table + "\"");
            Forget(table, i);
            return;
        }
}

void MasterServer::WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells)
{
    out.WriteU32(static_cast<uint32_t>(cells.size()));
    for (const DatabaseCell& c : cells)
        WriteDatabaseCell(out, c);
}

void MasterServer::Reply(const std::string& table, const SystemAddress& to)
{
    BitStream out;
    auto found = tables.find(table);
    if (found == tables.end())
    {
        Note(to, "host lists of unknown game types asked",
             "host list of unknown game type \"" + table + "\" asked by " + to.ToString());
        out.WriteU8(kIDDatabaseUnknownTable);
        Send(out, to);
        return;
    }
    out.WriteU8(kIDDatabaseQueryReply);
    out.WriteU32(static_cast<uint32_t>(found->second.size()));
    for (const Row& r : found->second)
    {
        std::vector<DatabaseCell> cells(4);
        cells.insert(cells.end(), r.cells.begin(), r.cells.end());
        // The host's private addresses only for clients on its own network.
        if (cells.size() > 4 + kHostAddressCell && to.binaryAddress != r.owner.binaryAddress)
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
    // What waits for the link, this list's pieces counted, stays within the limit; a list larger
    // than the limit goes only to a link that has read all but a few small replies (a sixteenth of
    // the limit), such as its host's identifier.
    const size_t pending = peer.GetPendingSends(to);
    const size_t pieces = Pieces(out.GetNumberOfBytesUsed());
    if (pending + pieces > limits.pendingPerLink && pending > limits.pendingPerLink / 16)
    {
        Note(to, "host lists dropped (links not reading)",
             "dropped a host list for " + to.ToString() + ": " + std::to_string(pending) +
                 " pieces wait for its link, and the list takes " + std::to_string(pieces));
        return;
    }
    Note(to, "host lists sent",
         "host list of \"" + table + "\" (" + std::to_string(found->second.size()) + " hosts) sent to " +
             to.ToString());
    Send(out, to);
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
        m_Dials.erase(dial);
}

void ConnectionTester::Request(const PeerPacket& p, uint64_t now)
{
    const uint8_t id = p.data.empty() ? 0 : p.data[0];
    for (auto it = m_Dials.begin(); it != m_Dials.end();)
        it = now >= it->second.until ? m_Dials.erase(it) : std::next(it);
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
        // Only back to the address that asked, one at a time, and no more under way than links.
        if (m_Dials.count(p.sender.binaryAddress) || m_Dials.size() >= limits.links)
        {
            Note(p.sender, "connection tests refused (one under way)",
                 "refused a connection test for " + p.sender.ToString() +
                     ": one is under way for its address");
            return;
        }
        Note(p.sender, "connection tests",
             "connection test for " + p.sender.ToString() + ": connecting back to port " +
                 std::to_string(port));
        if (peer.Connect(p.sender.ToString(false), static_cast<uint16_t>(port), "", kDialAttempts,
                         kDialIntervalMs))
            m_Dials[p.sender.binaryAddress] =
                Dial{static_cast<uint16_t>(port), now + kDialAttempts * kDialIntervalMs + 1000};
    }
    else
        Note(p.sender, "unknown requests",
             "unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}
} // namespace masterserver
