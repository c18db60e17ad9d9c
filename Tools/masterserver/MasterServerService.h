#pragma once
// The services a game's hosts and clients meet at, each a bare peer: a master server that keeps a
// table of host rows per game type and answers host lists, and a connection tester that answers
// the NAT test and connects back to a server's port. Rows go with the connection that made them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Host/peerkit/LogThrottle.h"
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
    explicit Service(const std::string& bindAddress = "127.0.0.1", uint16_t port = 0, size_t links = 62);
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
    // What one link, one address or one game type may hold, the links taken in all (fixed when the
    // server starts), the requests one address may make per second (a host list counts one more per
    // 20 rows it holds), what may wait for a link, and how long a link that holds no row may stay
    // silent.
    struct Limits
    {
        size_t rowsPerLink = 16;
        size_t rowsPerAddress = 4;
        size_t rowsPerGameType = 1000;
        size_t gameTypes = 1000;
        size_t links = 2000;
        size_t linksPerAddress = 8;
        size_t requestsPerSecond = 20;
        // Pieces (about a kilobyte each) waiting for a link past which it is sent no host list.
        size_t pendingPerLink = 64;
        uint64_t idleLinkMs = 30000;
    };
    std::map<std::string, std::vector<Row>> tables;
    uint32_t nextID = 1;
    Limits limits;

    explicit MasterServer(const std::string& bindAddress = "127.0.0.1", uint16_t port = 0);
    MasterServer(const std::string& bindAddress, uint16_t port, const Limits& startLimits);
    // Handles every waiting request, then closes the links idle past the limit.
    void Pump();
    // One packet of a link (or the peer's own event about it) heard at `now` (ms).
    void Handle(const PeerPacket& packet, uint64_t now);
    void CloseIdleLinks(uint64_t now);
    // Cells 0-3 are the master server's own, 4-11 the host's, 12 the owner's address.
    static void WriteRow(BitStream& out, const std::vector<DatabaseCell>& cells);

    // The address cell a row keeps: the address the host's link comes from, then those the host
    // named that are private or loopback ones. Only clients whose link comes from the host's own
    // address (its network) are sent those that follow the first.
    static std::vector<uint8_t> PublishedAddresses(const std::vector<uint8_t>& claimed,
                                                   const SystemAddress& link);

private:
    struct Link
    {
        uint64_t lastHeard = 0;
        size_t rows = 0;
    };
    // What the links of one address hold and may still ask.
    struct Source
    {
        size_t links = 0;
        size_t rows = 0;
        bool started = false;
        double credit = 0;
        uint64_t refilled = 0;
    };
    void Admit(const SystemAddress& from, uint64_t now);
    // Forgets a link (closed, or gone).
    void Drop(std::map<SystemAddress, Link>::iterator link);
    // Takes the cost of a request from the address's credit; false (the request is dropped) without.
    bool Spend(const SystemAddress& from, double cost, uint64_t now);
    // A line of the kind, written once per sender and counted after (see LogThrottle).
    void Note(const SystemAddress& from, const std::string& kind, const std::string& line);
    void UpdateRow(const std::string& table, BitStream& in, const SystemAddress& from);
    void RemoveRow(const std::string& table, uint32_t row, const SystemAddress& from);
    void RemoveRowsOf(const SystemAddress& owner);
    void Reply(const std::string& table, const SystemAddress& to);
    Link& LinkOf(const SystemAddress& from);
    std::map<SystemAddress, Link> m_Links;
    std::map<uint32_t, Source> m_Sources;
    LogThrottle m_Throttle;
    uint64_t m_Now = 0;
    uint64_t m_LastIdleCheck = 0;
};

struct ConnectionTester : Service
{
    // The NAT type reported (0: none, as on a LAN); a blocked port answers the public-address test.
    int natType = 0;
    bool portBlocked = false;

    using Service::Service;
    void Pump();
    void Handle(const PeerPacket& packet);
};
} // namespace masterserver
