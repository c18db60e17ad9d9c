#pragma once
// Registration of a running server with the master server and host-list queries. Registration
// travels over the session's own peer so the master server sees the server's real address; queries
// use a peer of their own. Hosts are rows of a table named by the game type; the wire layout of
// the table requests and replies is below. Remote texts reach the log only as format arguments.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"

class NetworkManagerCore;

enum MasterServerMessageID
{
    kIDDatabaseQueryReply = 78,
    kIDDatabaseUnknownTable = 79,
    kIDDatabaseIncorrectPassword = 80,
    // Requests: u8 81, table, bit has row id, [u32 row id], u8 cell count, cells (name, value).
    kIDDatabaseUpdateRow = 81,
    // u8 82, table, u32 row id.
    kIDDatabaseRemoveRow = 82,
    // u8 83, table.
    kIDDatabaseQueryTable = 83,
    kIDMasterServerIdentifier = 200,
    kIDMasterServerRedirect = 201,
    kIDMasterServerMessage = 202,
};

enum DatabaseCellType
{
    kCellEmpty = 0,
    kCellNumeric = 1,
    kCellString = 2,
    kCellBinary = 3,
};

// A cell on the wire: u8 type, then a numeric as 64-bit double bits, a string through the string
// compressor, binary as u32 size and the bytes. A reply (78) is u32 row count, then per row u32
// cell count and its cells.
struct DatabaseCell
{
    std::string name;
    int type = kCellEmpty;
    double number = 0;
    std::string text;
    std::vector<uint8_t> binary;
    bool operator==(const DatabaseCell& o) const
    {
        return name == o.name && type == o.type && number == o.number && text == o.text && binary == o.binary;
    }
};

// A numeric or a string cell of the given name.
DatabaseCell NumericCell(const char* name, double value);
DatabaseCell TextCell(const char* name, const std::string& value);

const int kMaxDatabaseCells = 64;
void WriteDatabaseCell(BitStream& stream, const DatabaseCell& cell);
// False when the cell runs past the stream.
bool ReadDatabaseCell(BitStream& stream, DatabaseCell& cell);
// The requests: an update-or-add of a row (each cell with its name), and a query of a table.
void WriteUpdateRowRequest(BitStream& stream, const std::string& table,
                           const std::vector<DatabaseCell>& cells, bool withIdentifier, uint32_t identifier);
void WriteQueryRequest(BitStream& stream, const std::string& table);

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

const uint16_t kDefaultMasterServerPort = 23466;

class MasterServerClient
{
public:
    typedef std::function<void(const char* message, int argument)> NotifyHook;

    explicit MasterServerClient(NetworkManagerCore& session);
    ~MasterServerClient();
    MasterServerClient(const MasterServerClient&) = delete;
    MasterServerClient& operator=(const MasterServerClient&) = delete;

    void SetNotifyHook(NotifyHook hook) { m_Notify = std::move(hook); }
    // Seconds since the epoch; the wall clock by default.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

    // Address 0 is resolved from the master-server setting before each connection.
    void SetAddress(const SystemAddress& address) { m_Address = address; }
    const SystemAddress& GetAddress() const { return m_Address; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool on) { m_DedicatedServer = on; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    int GetIdentifier() const { return m_Identifier; }
    bool IsRegistered() const { return m_Registered; }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    const std::vector<HostData>& PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    // Once per frame.
    void Update();
    // True when the packet came from the master server and was handled here.
    bool OnSessionPacket(const PeerPacket& packet);
    void HandleMessage(const PeerPacket& packet, bool onQueryPeer);
    // The quit hook.
    void NetworkReset();

private:
    bool ResolveAddress();
    bool ConnectGamePeer();
    bool ConnectQueryPeer();
    // The attempt on the query's link or on the host's ended: that link's state only.
    void EndAttempt(bool onQueryPeer);
    // The master refused the host's row or link for want of room (its places full, a row pushed
    // out): a passing refusal, so the registration is sent again on its own, an update interval
    // after the first refusal and two after each later one, until the master takes it.
    void RetryLater();
    void Retry(int now);
    bool BuildHostCells();
    void SendHostUpdate();
    void SendRow(bool withIdentifier);
    void ReadHostList(BitStream& stream);
    void HandleRedirect(BitStream& stream);
    int Now() const;
    void Notify(const char* message, int argument)
    {
        if (m_Notify)
            m_Notify(message, argument);
    }
    void Info(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    NetworkManagerCore& m_Session;
    Peer m_QueryPeer;
    NotifyHook m_Notify;
    std::function<double()> m_Clock;
    bool m_Connecting = false;
    bool m_QueryPending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_Identifier = -1;
    bool m_Registered = false;
    int m_LastUpdateTime = 0;
    SystemAddress m_Address;
    int m_UpdateRate = 10;
    std::vector<DatabaseCell> m_Cells;
    bool m_DedicatedServer = false;
    int m_LastQueryTime = 0;
    // When the registration is sent again (0: not), and how often it was so far.
    int m_RetryAt = 0;
    int m_Retries = 0;
};
