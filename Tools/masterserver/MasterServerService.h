#pragma once
// The services a game's hosts and clients meet at, each a bare peer: a master server that keeps a
// table of host rows per game type and answers host lists, and a connection tester that answers
// the NAT test and connects back to a server's port. Rows go with the connection that made them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Runtime/network/MasterServerClient.h"

namespace masterserver
{
typedef std::function<void(const std::string& line)> LogHook;

struct Service
{
    Peer peer;
    SystemAddress address;
    std::vector<PeerPacket> seen;
    LogHook log;

    // Port 0 picks a free one; false from Started() when the address or port cannot be had.
    explicit Service(const std::string& bindAddress = "127.0.0.1", uint16_t port = 0);
    bool Started() const { return peer.IsActive(); }
    int Count(int id) const;
    void Send(const BitStream& s, const SystemAddress& to) { peer.Send(s, kReliableOrdered, to, false); }

protected:
    void Log(const std::string& line) const
    {
        if (log)
            log(line);
    }
};

struct MasterServer : Service
{
    struct Row
    {
        uint32_t id = 0;
        SystemAddress owner;
        std::vector<DatabaseCell> cells;
    };
    std::map<std::string, std::vector<Row>> tables;
    uint32_t nextID = 1;

    using Service::Service;
    // Handles every waiting request.
    void Pump();
    // Cells 0-3 are the master server's own, 4-11 the host's, 12 the owner's address.
    static void WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells);

private:
    void UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from);
    void RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from);
    void RemoveRowsOf(const SystemAddress& owner);
    void Reply(const std::string& table, const SystemAddress& to);
};

struct ConnectionTester : Service
{
    // The NAT type reported (0: none, as on a LAN); a blocked port answers the public-address test.
    int natType = 0;
    bool portBlocked = false;

    using Service::Service;
    void Pump();
};
} // namespace masterserver
