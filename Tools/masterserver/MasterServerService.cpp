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
}

Service::Service(const std::string& bindAddress, uint16_t port)
{
    if (!peer.Startup(64, port, bindAddress))
        return;
    peer.SetMaximumIncomingConnections(62);
    SystemAddress::FromText(bindAddress, peer.GetBoundPort(), address);
}

int Service::Count(int id) const
{
    int n = 0;
    for (const PeerPacket& p : seen)
        n += !p.data.empty() && p.data[0] == id;
    return n;
}

void MasterServer::Pump()
{
    const uint64_t now = PeerTimeMs();
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
    {
        seen.push_back(*p);
        Handle(*p, now);
    }
    CloseIdleLinks(now);
}

void MasterServer::Handle(const PeerPacket& p, uint64_t now)
{
    BitStream in(p.data.data(), p.data.size());
    uint8_t id = 0;
    std::string table;
    in.ReadU8(id);
    if (p.local && (id == kIDDisconnectionNotification || id == kIDConnectionLost))
    {
        RemoveRowsOf(p.sender);
        m_Links.erase(p.sender);
        return;
    }
    if (p.local && id != kIDNewIncomingConnection)
        return;
    m_Links[p.sender].lastHeard = now;
    if (p.local)
        return;
    else if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
        UpdateRow(table, in, p.sender);
    else if (id == kIDDatabaseRemoveRow && DecodeString(table, kMaxNameCharacters, in))
    {
        uint32_t row = 0;
        if (in.ReadU32(row))
            RemoveRow(table, row, p.sender);
    }
    else if (id == kIDDatabaseQueryTable && DecodeString(table, kMaxNameCharacters, in))
        Reply(table, p.sender);
    else
        Log("unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}

void MasterServer::CloseIdleLinks(uint64_t now)
{
    for (auto it = m_Links.begin(); it != m_Links.end();)
    {
        if (it->second.rows > 0 || now - it->second.lastHeard < limits.idleLinkMs)
        {
            ++it;
            continue;
        }
        Log("closed the link with " + it->first.ToString() + ": silent for " + std::to_string(limits.idleLinkMs) +
            " ms with no host row");
        peer.CloseConnection(it->first, true);
        it = m_Links.erase(it);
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

std::vector<uint8_t> MasterServer::PublishedAddresses(const std::vector<uint8_t>& claimed, const SystemAddress& link)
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
        if (text == seen || inet_pton(AF_INET, text.c_str(), &named) != 1 || !IsPrivateOrLoopback(ntohl(named.s_addr)))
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
        Log("malformed host row from " + from.ToString());
        return;
    }
    Row row;
    row.owner = from;
    for (int i = 0; i < count; ++i)
    {
        DatabaseCell cell;
        if (!DecodeString(cell.name, kMaxNameCharacters, in) || !ReadDatabaseCell(in, cell))
        {
            Log("malformed host row from " + from.ToString());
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
            Log("refused a host row in \"" + table + "\" from " + from.ToString() + ": " +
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
            Log("updated host " + std::to_string(rowID) + " in \"" + table + "\" from " + from.ToString());
            return;
        }
    Link& link = m_Links[from];
    if (link.rows >= limits.rowsPerLink)
    {
        Log("refused a host row in \"" + table + "\" from " + from.ToString() + ": its link holds " +
            std::to_string(link.rows) + " rows, the most one link may hold");
        if (rows.empty())
            tables.erase(table);
        return;
    }
    if (rows.size() >= limits.rowsPerGameType)
    {
        Log("refused a host row in \"" + table + "\" from " + from.ToString() + ": the game type holds " +
            std::to_string(rows.size()) + " rows, the most it may hold");
        return;
    }
    ++link.rows;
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
        Log("host list of unknown game type \"" + table + "\" asked by " + to.ToString());
        out.WriteU8(kIDDatabaseUnknownTable);
        Send(out, to);
        return;
    }
    Log("host list of \"" + table + "\" (" + std::to_string(found->second.size()) + " hosts) sent to " +
        to.ToString());
    out.WriteU8(kIDDatabaseQueryReply);
    out.WriteU32(static_cast<uint32_t>(found->second.size()));
    for (const Row& r : found->second)
    {
        std::vector<DatabaseCell> cells(4);
        cells.insert(cells.end(), r.cells.begin(), r.cells.end());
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
        Log("connection test for " + p.sender.ToString() + ": connecting back to port " + std::to_string(port));
        peer.Connect(p.sender.ToString(false), static_cast<uint16_t>(port), "");
    }
    else
        Log("unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}
} // namespace masterserver
