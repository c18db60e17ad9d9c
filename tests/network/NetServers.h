/*
 * Answers master server and connection tester traffic inside a test, over real sockets but with no
 * thread of its own. A shared base starts the peer and works out its address; the test hands that
 * address to the code under test and then calls Pump repeatedly. Each Pump empties the peer's
 * queue, keeps a copy of every packet, reads the leading id byte and replies to the sender.
 * Nothing is answered between calls.
 */
#pragma once
// Loopback stand-ins for the services that run outside the engine: a master server keeping a
// table of host rows per game type, and a connection tester. Each is a bare peer on 127.0.0.1.
#include <map>
#include <memory>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"

namespace netservers
{
struct LoopbackService
{
    Peer peer;
    SystemAddress address;
    // Grows with each packet pumped and is never emptied here, so counts cover the service's whole
    // life.
    std::vector<PeerPacket> seen;
    LoopbackService()
    {
        peer.Startup(8, 0, "127.0.0.1");
        peer.SetMaximumIncomingConnections(6);
        // Port 0 above lets the system choose, so the address can be filled in only after Startup.
        SystemAddress::FromText("127.0.0.1", peer.GetBoundPort(), address);
    }
    // Compares the first byte only; empty packets are skipped before that byte is read.
    int Count(int id) const
    {
        int n = 0;
        for (const PeerPacket& p : seen)
            n += !p.data.empty() && p.data[0] == id;
        return n;
    }
    void Send(const BitStream& s, const SystemAddress& to) { peer.Send(s, kReliableOrdered, to, false); }
};

struct MasterServer : LoopbackService
{
    struct Row
    {
        uint32_t id = 0;
        SystemAddress owner;
        std::vector<DatabaseCell> cells;
    };
    // Tables appear when first named in an update or a removal; a query does not create one.
    std::map<std::string, std::vector<Row>> tables;
    uint32_t nextID = 1;

    void Pump()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
        {
            seen.push_back(*p);
            BitStream in(p->data.data(), p->data.size());
            uint8_t id = 0;
            std::string table;
            in.ReadU8(id);
            // The table name is decoded inside the condition, so a packet whose name fails to
            // decode is dropped without a reply.
            if (id == kIDDatabaseUpdateRow && DecodeString(table, 1024, in))
                UpdateRow(table, in, p->sender);
            else if (id == kIDDatabaseRemoveRow && DecodeString(table, 1024, in))
            {
                uint32_t row = 0;
                in.ReadU32(row);
                std::vector<Row>& rows = tables[table];
                for (size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].id == row)
                        rows.erase(rows.begin() + static_cast<long>(i));
            }
            else if (id == kIDDatabaseQueryTable && DecodeString(table, 1024, in))
                Reply(table, p->sender);
        }
    }
    // Replaces the cells of a row whose id is known, silently and keeping its first owner. A
    // missing or unmatched id adds a row under a fresh id, which is sent back: the first is 1, the
    // next 2.
    void UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from)
    {
        bool hasID = false;
        uint32_t rowID = 0;
        uint8_t count = 0;
        in.ReadBit(hasID);
        if (hasID)
            in.ReadU32(rowID);
        in.ReadU8(count);
        Row row;
        row.owner = from;
        for (int i = 0; i < count; ++i)
        {
            DatabaseCell cell;
            DecodeString(cell.name, 1024, in);
            ReadDatabaseCell(in, cell);
            row.cells.push_back(cell);
        }
        std::vector<Row>& rows = tables[table];
        for (Row& r : rows)
            if (hasID && r.id == rowID)
            {
                r.cells = row.cells;
                return;
            }
        row.id = nextID++;
        rows.push_back(row);
        BitStream reply;
        reply.WriteU8(kIDMasterServerIdentifier);
        reply.WriteU32(row.id);
        Send(reply, from);
    }
    // Cells 0-3 are the server's own, 4-11 the host's, 12 the owner's address.
    static void WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells)
    {
        out.WriteU32(static_cast<uint32_t>(cells.size()));
        for (const DatabaseCell& c : cells)
            WriteDatabaseCell(out, c);
    }
    void Reply(const std::string& table, const SystemAddress& to)
    {
        BitStream out;
        // find is used because indexing would create the table and turn an unknown one into an
        // empty one.
        auto found = tables.find(table);
        if (found == tables.end())
        {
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
            DatabaseCell owner;
            owner.type = kCellString;
            owner.text = r.owner.ToString();
            // Padding or cutting to 12 fixes the owner's address at index 12: 4 blank cells and 5
            // from the host make 9, so 3 more are added.
            cells.resize(12);
            cells.push_back(owner);
            WriteRow(out, cells);
        }
        Send(out, to);
    }
};

// Set natType and portBlocked before pumping; they decide the replies. An open port is answered by
// dialling back to the port the request named, not by a message.
struct ConnectionTester : LoopbackService
{
    int natType = 3;
    bool portBlocked = false;
    void Pump()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
        {
            seen.push_back(*p);
            BitStream in(p->data.data(), p->data.size());
            uint8_t id = 0;
            in.ReadU8(id);
            BitStream out;
            if (id == kIDNatTypeDetectionRequest)
            {
                out.WriteU8(kIDNatTypeDetectionResult);
                out.WriteU8(static_cast<uint8_t>(natType));
                Send(out, p->sender);
            }
            else if (id == kNetMsgTesterRequest)
            {
                int32_t port = 0;
                in.ReadI32(port);
                if (portBlocked)
                {
                    WriteTesterPortBlocked(out);
                    Send(out, p->sender);
                }
                else
                    peer.Connect("127.0.0.1", static_cast<uint16_t>(port), "");
            }
        }
    }
};
} // namespace netservers
