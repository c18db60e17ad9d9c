#include "Tools/masterserver/MasterServerService.h"

#include <arpa/inet.h>

#include <algorithm>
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
} // namespace

Service::Service(const std::string& bindAddress, uint16_t port, size_t links)
{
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

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port)
    : MasterServer(bindAddress, port, Limits())
{
}

MasterServer::MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits)
    : Service(bindAddress, port, startLimits.links), limits(startLimits)
{
}

void MasterServer::Pump()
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
// Address-wide notes are kept under the address with port 0.
SystemAddress AddressOnly(const SystemAddress& a)
{
    SystemAddress s;
    s.binaryAddress = a.binaryAddress;
    return s;
}
} // namespace

void MasterServer::Handle(const PeerPacket& p, uint64_t now)
{
    m_Now = now;
    BitStream in(p.data.data(), p.data.size());
    uint8_t id = 0;
    std::string table;
    in.ReadU8(id);
    if (p.local && (id == kIDDisconnectionNotification || id == kIDConnectionLost))
    {
        RemoveRowsOf(p.sender);
        auto link = m_Links.find(p.sender);
        if (link != m_Links.end())
            Drop(link);
        return;
    }
    if (p.local && id != kIDNewIncomingConnection)
        return;
    if (p.local)
    {
        Admit(p.sender, now);
        return;
    }
    // What a link the server has closed still had on the way is not taken.
    if (peer.IsActive() && m_Links.find(p.sender) == m_Links.end())
        return;
    LinkOf(p.sender).lastHeard = now;
    if (id == kIDDatabaseQueryTable && DecodeString(table, kMaxNameCharacters, in))
    {
        // A host list costs by the rows it sends; a link that has not read the last ones gets none.
        auto found = tables.find(table);
        const double rows = found == tables.end() ? 0 : static_cast<double>(found->second.size());
        if (peer.GetPendingSends(p.sender) > limits.pendingPerLink)
            Note(AddressOnly(p.sender), "host lists dropped (links not reading)",
                 "dropped a host list for " + p.sender.ToString() + ": its link has not read the last ones");
        else if (Spend(p.sender, 1 + rows / 20, now))
            Reply(table, p.sender);
        return;
    }
    if (!Spend(p.sender, 1, now))
        return;
    if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
        UpdateRow(table, in, p.sender);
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

MasterServer::Link& MasterServer::LinkOf(const SystemAddress& from)
{
    auto found = m_Links.find(from);
    if (found != m_Links.end())
        return found->second;
    ++m_Sources[from.binaryAddress].links;
    Link& link = m_Links[from];
    link.lastHeard = m_Now;
    return link;
}

void MasterServer::Drop(std::map<SystemAddress, Link>::iterator link)
{
    auto source = m_Sources.find(link->first.binaryAddress);
    if (source != m_Sources.end() && source->second.links > 0)
        --source->second.links;
    m_Throttle.Forget(link->first);
    m_Links.erase(link);
}

void MasterServer::Admit(const SystemAddress& from, uint64_t now)
{
    if (m_Links.count(from))
        return;
    const Source& source = m_Sources[from.binaryAddress];
    if (source.links >= limits.linksPerAddress)
    {
        peer.CloseConnection(from, true);
        Note(AddressOnly(from), "links refused (links per address)",
             "refused a link from " + from.ToString() + ": its address holds " +
                 std::to_string(source.links) + " links, the most one address may hold");
        return;
    }
    LinkOf(from).lastHeard = now;
    // Newcomers always find a free place: past the reserve, the quietest link without a host row goes.
    const size_t reserve = std::max<size_t>(1, limits.links / 16);
    if (m_Links.size() + reserve <= limits.links)
        return;
    auto quietest = m_Links.end();
    for (auto it = m_Links.begin(); it != m_Links.end(); ++it)
        if (it->second.rows == 0 && it->first != from &&
            (quietest == m_Links.end() || it->second.lastHeard < quietest->second.lastHeard))
            quietest = it;
    if (quietest == m_Links.end())
        return;
    Note(AddressOnly(quietest->first), "links closed to make room",
         "closed the link with " + quietest->first.ToString() +
             " to make room: " + std::to_string(m_Links.size()) + " links are open");
    peer.CloseConnection(quietest->first, true);
    Drop(quietest);
}

bool MasterServer::Spend(const SystemAddress& from, double cost, uint64_t now)
{
    Source& s = m_Sources[from.binaryAddress];
    const double rate = static_cast<double>(limits.requestsPerSecond);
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
        Note(AddressOnly(from), "requests dropped (requests per second)",
             "dropped a request from " + from.ToString() + ": its address asks more than " +
                 std::to_string(limits.requestsPerSecond) + " a second");
        return false;
    }
    // A costly request may overdraw the credit: it is served, and the address waits longer after.
    s.credit -= cost;
    return true;
}

void MasterServer::Note(const SystemAddress& from, const std::string& kind, const std::string& line)
{
    m_Throttle.Write(from, kind, line, m_Now, log);
}

void MasterServer::CloseIdleLinks(uint64_t now)
{
    m_Now = now;
    for (auto it = m_Links.begin(); it != m_Links.end();)
    {
        if (it->second.rows > 0 || now - it->second.lastHeard < limits.idleLinkMs)
        {
            ++it;
            continue;
        }
        Note(it->first, "silent links closed",
             "closed the link with " + it->first.ToString() + ": silent for " +
                 std::to_string(limits.idleLinkMs) + " ms with no host row");
        peer.CloseConnection(it->first, true);
        auto gone = it++;
        Drop(gone);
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
    if (tables.find(table) == tables.end() && tables.size() >= limits.gameTypes)
    {
        // Game types whose hosts have all gone make room first.
        for (auto it = tables.begin(); it != tables.end();)
            it = it->second.empty() ? tables.erase(it) : std::next(it);
        if (tables.size() >= limits.gameTypes)
        {
            Note(from, "host rows refused (game types)",
                 "refused a host row in \"" + table + "\" from " + from.ToString() + ": " +
                     std::to_string(tables.size()) + " game types are listed, the most the server keeps");
            return;
        }
    }
    std::vector<Row>& rows = tables[table];
    // A host updates only its own row.
    for (Row& r : rows)
        if (hasID && r.id == rowID && r.owner == from)
        {
            r.cells = row.cells;
            Note(from, "host rows updated",
                 "updated host " + std::to_string(rowID) + " in \"" + table + "\" from " + from.ToString());
            return;
        }
    Link& link = LinkOf(from);
    Source& source = m_Sources[from.binaryAddress];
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
    else if (rows.size() >= limits.rowsPerGameType)
    {
        kind = "rows per game type";
        refusal = "the game type holds " + std::to_string(rows.size()) + " rows, the most it may hold";
    }
    if (!refusal.empty())
    {
        Note(from, "host rows refused (" + kind + ")",
             "refused a host row in \"" + table + "\" from " + from.ToString() + ": " + refusal);
        if (rows.empty())
            tables.erase(table);
        return;
    }
    ++link.rows;
    ++source.rows;
    row.id = nextID++;
    rows.push_back(row);
    Log("registered host " + std::to_string(row.id) + " in \"" + table + "\" from " + from.ToString());
    BitStream reply;
    reply.WriteU8(kIDMasterServerIdentifier);
    reply.WriteU32(row.id);
    Send(reply, from);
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
            rows.erase(rows.begin() + static_cast<long>(i));
            Log("removed host " + std::to_string(row) + " from \"" + table + "\"");
            auto link = m_Links.find(from);
            if (link != m_Links.end() && link->second.rows > 0)
                --link->second.rows;
            auto source = m_Sources.find(from.binaryAddress);
            if (source != m_Sources.end() && source->second.rows > 0)
                --source->second.rows;
            return;
        }
}

void MasterServer::RemoveRowsOf(const SystemAddress& owner)
{
    for (auto& table : tables)
        for (size_t i = table.second.size(); i-- > 0;)
            if (table.second[i].owner == owner)
            {
                Log("removed host " + std::to_string(table.second[i].id) + " from \"" + table.first +
                    "\": its connection ended");
                table.second.erase(table.second.begin() + static_cast<long>(i));
                auto source = m_Sources.find(owner.binaryAddress);
                if (source != m_Sources.end() && source->second.rows > 0)
                    --source->second.rows;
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
    Note(to, "host lists sent",
         "host list of \"" + table + "\" (" + std::to_string(found->second.size()) + " hosts) sent to " +
             to.ToString());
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
    Send(out, to);
}

void ConnectionTester::Pump()
{
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
    {
        seen.push_back(*p);
        Handle(*p);
    }
}

void ConnectionTester::Handle(const PeerPacket& p)
{
    if (p.local)
        return;
    BitStream in(p.data.data(), p.data.size());
    uint8_t id = 0;
    in.ReadU8(id);
    BitStream out;
    if (id == kIDNatTypeDetectionRequest)
    {
        Log("NAT test for " + p.sender.ToString() + ": type " + std::to_string(natType));
        out.WriteU8(kIDNatTypeDetectionResult);
        out.WriteU8(static_cast<uint8_t>(natType));
        Send(out, p.sender);
    }
    else if (id == kNetMsgTesterRequest)
    {
        int32_t port = 0;
        if (!in.ReadI32(port) || port < 1 || port > 65535)
        {
            Log("malformed connection test request from " + p.sender.ToString());
            return;
        }
        if (portBlocked)
        {
            Log("connection test for " + p.sender.ToString() + ": port reported blocked");
            WriteTesterPortBlocked(out);
            Send(out, p.sender);
            return;
        }
        // Only back to the address that asked.
        Log("connection test for " + p.sender.ToString() + ": connecting back to port " +
            std::to_string(port));
        peer.Connect(p.sender.ToString(false), static_cast<uint16_t>(port), "");
    }
    else
        Log("unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}
} // namespace masterserver
