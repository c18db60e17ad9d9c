#include "Tools/masterserver/MasterServerService.h"

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/NetworkMessages.h"

namespace masterserver
{
namespace
{
const size_t kMaxNameCharacters = 1024;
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
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
    {
        seen.push_back(*p);
        BitStream in(p->data.data(), p->data.size());
        uint8_t id = 0;
        std::string table;
        in.ReadU8(id);
        if (p->local && (id == kIDDisconnectionNotification || id == kIDConnectionLost))
            RemoveRowsOf(p->sender);
        else if (p->local)
            continue;
        else if (id == kIDDatabaseUpdateRow && DecodeString(table, kMaxNameCharacters, in))
            UpdateRow(table, in, p->sender);
        else if (id == kIDDatabaseRemoveRow && DecodeString(table, kMaxNameCharacters, in))
        {
            uint32_t row = 0;
            if (in.ReadU32(row))
                RemoveRow(table, row, p->sender);
        }
        else if (id == kIDDatabaseQueryTable && DecodeString(table, kMaxNameCharacters, in))
            Reply(table, p->sender);
        else
            Log("unknown request " + std::to_string(id) + " from " + p->sender.ToString());
    }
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
        row.cells.push_back(cell);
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
    std::vector<Row>& rows = tables[table];
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == row && rows[i].owner == from)
        {
            rows.erase(rows.begin() + static_cast<long>(i));
            Log("removed host " + std::to_string(row) + " from \"" + table + "\"");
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
        if (p->local)
            continue;
        BitStream in(p->data.data(), p->data.size());
        uint8_t id = 0;
        in.ReadU8(id);
        BitStream out;
        if (id == kIDNatTypeDetectionRequest)
        {
            Log("NAT test for " + p->sender.ToString() + ": type " + std::to_string(natType));
            out.WriteU8(kIDNatTypeDetectionResult);
            out.WriteU8(static_cast<uint8_t>(natType));
            Send(out, p->sender);
        }
        else if (id == kNetMsgTesterRequest)
        {
            int32_t port = 0;
            if (!in.ReadI32(port) || port < 1 || port > 65535)
            {
                Log("malformed connection test request from " + p->sender.ToString());
                continue;
            }
            if (portBlocked)
            {
                Log("connection test for " + p->sender.ToString() + ": port reported blocked");
                WriteTesterPortBlocked(out);
                Send(out, p->sender);
                continue;
            }
            // Only back to the address that asked.
            Log("connection test for " + p->sender.ToString() + ": connecting back to port " + std::to_string(port));
            peer.Connect(p->sender.ToString(false), static_cast<uint16_t>(port), "");
        }
        else
            Log("unknown request " + std::to_string(id) + " from " + p->sender.ToString());
    }
}
} // namespace masterserver
