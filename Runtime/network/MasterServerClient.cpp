/*
 * Keeps a running server listed with the master server and fetches lists of such hosts, over two
 * links: the session's own peer for the host's row and m_QueryPeer for queries. Without an open
 * link, a call stores its arguments, starts a connect and raises m_Connecting or m_QueryPending;
 * the accepted-connection message then repeats the call from the stored values. Update must run
 * once a frame to send changed rows, retry refused ones and serve the query peer. Packets of
 * either link end in HandleMessage, whose onQueryPeer argument picks the state to touch, and
 * results leave through Notify. Both links share m_Address and m_GameType.
 */
#include "Runtime/network/MasterServerClient.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/ServiceEndpoints.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManagerCore.h"

namespace
{
const int kLogMode = 4;
const int kErrorMode = 1;
// Passed to both EncodeString and DecodeString, so that the two sides of a text keep the same
// limit.
const size_t kMaxCellText = 1024;
// The most of a reason the master gives for closing a link that is logged.
const size_t kMaxReasonCharacters = 1024;
// 16 MiB. The largest list expected, 1000 rows of 8 KiB, is about 7.8 MiB and fits twice.
const size_t kHostListBytes = 16 << 20;
// The order matters: kCellTypes runs parallel to it, BuildHostCells pushes its cells in it, and
// RegisterHost reads m_Cells by these indexes for its log line.
const char* const kCellNames[8] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};
const int kCellTypes[8] = {kCellNumeric, kCellString, kCellNumeric, kCellNumeric,
                           kCellNumeric, kCellBinary, kCellNumeric, kCellString};

void Emit(int mode, const char* format, va_list args)
{
    // Longer text is cut by vsnprintf to 2047 characters and the terminator.
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    LogMessage(text, 0, "", 0, mode);
}

void LogError(const char* text)
{
    LogMessage(text, 0, "", 0, kErrorMode);
}

// Seconds between a host's row updates until its script sets a rate of its own.
const int kDefaultUpdateRate = 10;

// The master's texts (message 202) that say the host's row was refused or let go for want of room:
// the host is not listed until it sends its row again.
bool RefusedForRoom(const std::string& text)
{
    // A prefix test: "pushed out host 12" matches, the same words later in a text do not, and a
    // text shorter than the prefix compares unequal.
    for (const char* start : {"refused a host row in ", "refused an update of host ", "pushed out host ",
                              "dropped a request from "})
        if (text.compare(0, std::strlen(start), start) == 0)
            return true;
    return false;
}

} // namespace

DatabaseCell NumericCell(const char* name, double value)
{
    // The fields a cell's type does not use keep their defaults, so comparing two cells depends
    // only on name, type and value.
    DatabaseCell c;
    c.name = name;
    c.type = kCellNumeric;
    c.number = value;
    return c;
}

DatabaseCell TextCell(const char* name, const std::string& value)
{
    DatabaseCell c;
    c.name = name;
    c.type = kCellString;
    c.text = value;
    return c;
}

void WriteDatabaseCell(BitStream& stream, const DatabaseCell& cell)
{
    // The cell's name is not written here: an update request puts it before each cell, and the
    // rows of a reply carry none.
    stream.WriteU8(static_cast<uint8_t>(cell.type));
    switch (cell.type)
    {
    case kCellNumeric:
    {
        // The double travels as its bit pattern, with no rounding: 1.0 goes as 0x3FF0000000000000.
        // memcpy copies it without breaking the aliasing rules.
        uint64_t bits = 0;
        std::memcpy(&bits, &cell.number, sizeof bits);
        stream.WriteU64(bits);
        break;
    }
    case kCellString:
        EncodeString(cell.text, kMaxCellText, stream);
        break;
    case kCellBinary:
        stream.WriteU32(static_cast<uint32_t>(cell.binary.size()));
        stream.WriteBytes(cell.binary.data(), cell.binary.size());
        break;
    // An empty cell is its type byte alone, which ReadDatabaseCell accepts with nothing after it.
    default:
        break;
    }
}

// On failure the cell may be partly filled and the stream stands somewhere inside it, so a caller
// has to give up the rest of the stream as well as the cell.
bool ReadDatabaseCell(BitStream& stream, DatabaseCell& cell)
{
    uint8_t type = 0;
    if (!stream.ReadU8(type))
        return false;
    cell.type = type;
    switch (type)
    {
    case kCellEmpty:
        return true;
    case kCellNumeric:
    {
        uint64_t bits = 0;
        if (!stream.ReadU64(bits))
            return false;
        std::memcpy(&cell.number, &bits, sizeof bits);
        return true;
    }
    case kCellString:
        return DecodeString(cell.text, kMaxCellText, stream);
    case kCellBinary:
    {
        uint32_t size = 0;
        // The size is compared with what is left before the resize, so a short packet that claims
        // gigabytes fails without allocating them. The division rounds down: 20 unread bits allow
        // 2 bytes.
        if (!stream.ReadU32(size) || size > stream.GetNumberOfUnreadBits() / 8)
            return false;
        cell.binary.resize(size);
        return stream.ReadBytes(cell.binary.data(), size);
    }
    // The length of an unknown type is unknown too, so nothing after it could be found.
    default:
        return false;
    }
}

namespace
{
// The configured master server's port; the default one without a setting.
uint16_t ConfiguredMasterServerPort()
{
    const ServiceEndpoint endpoint = GetServiceEndpoint(kMasterServerService);
    return endpoint.port != 0 ? endpoint.port : kDefaultMasterServerPort;
}
} // namespace

MasterServerClient::MasterServerClient(NetworkManagerCore& session) : m_Session(session)
{
    // Only the port is set. The binary address stays 0, which ResolveAddress takes as not resolved
    // yet.
    m_Address.port = ConfiguredMasterServerPort();
    m_LastQueryTime = Now();
    for (int i = 0; i < 8; ++i)
    {
        DatabaseCell c;
        c.name = kCellNames[i];
        c.type = kCellTypes[i];
        m_Cells.push_back(c);
    }
}

MasterServerClient::~MasterServerClient()
{
    // Dropped first, so that nothing during the shutdown can reach the hook through Notify.
    m_Notify = nullptr;
    m_QueryPeer.Shutdown(0);
}

int MasterServerClient::Now() const
{
    // Fractions are cut off (12.9 becomes 12), so all intervals here are compared in whole
    // seconds.
    if (m_Clock)
        return static_cast<int>(m_Clock());
    using namespace std::chrono;
    return static_cast<int>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void MasterServerClient::Info(int level, const char* format, ...)
{
    // A line appears when the session's debug level is at least its own: level 1 shows Info(1) and
    // hides Info(2).
    if (m_Session.GetDebugLevel() < level)
        return;
    va_list args;
    va_start(args, format);
    Emit(kLogMode, format, args);
    va_end(args);
}

void MasterServerClient::NetError(const char* format, ...)
{
    if (m_Session.GetDebugLevel() < 0)
        return;
    va_list args;
    va_start(args, format);
    Emit(kErrorMode, format, args);
    va_end(args);
}

bool MasterServerClient::ResolveAddress()
{
    // An address that was resolved, set or received in a redirect is used again without a lookup,
    // until it is replaced or NetworkReset clears it.
    if (m_Address.binaryAddress != 0)
        return true;
    const ServiceEndpoint endpoint = GetServiceEndpoint(kMasterServerService);
    SystemAddress resolved;
    if (!endpoint.host.empty() && SystemAddress::FromText(endpoint.host, m_Address.port, resolved))
    {
        // Only the binary address is taken over; the port is already the one that was passed in.
        m_Address.binaryAddress = resolved.binaryAddress;
        return true;
    }
    LogError(
        "Cannot resolve master server address, you must be connected to the internet before using it or set "
        "the address to something accessible to you.");
    return false;
}

void MasterServerClient::RegisterHost(const std::string& gameType, const std::string& gameName,
                                      const std::string& comment)
{
    // Dropped without a log line or an event while a connect is under way, or within two seconds
    // of the last row: after a row at 100, a call at 101 is ignored and one at 102 goes on.
    if (m_Connecting || Now() - m_LastUpdateTime < 2)
        return;
    if (gameType.empty())
    {
        LogError("Empty game type given during host registration, aborting");
        Notify("OnMasterServerEvent", kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        LogError("Empty game name given during host registration, aborting");
        Notify("OnMasterServerEvent", kRegistrationFailedGameName);
        return;
    }
    if (m_Session.GetPeerType() != kServer || m_Session.GetPeer().GetBoundPort() == 0)
    {
        LogError("It's not possible to register a host until it is running.");
        Notify("OnMasterServerEvent", kRegistrationFailedNoServer);
        return;
    }
    // Stored before the connect, since the accepted-connection message registers again from these
    // members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // No row can go yet. If the connect was started, HandleMessage calls this method again once
    // the link is open; if it failed, ConnectGamePeer has already reported it.
    if (!ConnectGamePeer())
        return;
    // The result is ignored: a registration is sent even when the row is unchanged.
    BuildHostCells();
    m_LastUpdateTime = Now();
    // A registration carries no identifier. Message 200 brings one, and later updates send it.
    SendRow(false);
    Info(2,
         "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, "
         "%s, \"%s\"",
         m_Cells[0].number != 0 ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_Cells[2].number),
         static_cast<int>(m_Cells[3].number),
         m_Cells[4].number != 0 ? "password protected" : "not password protected", m_Comment.c_str());
    m_Registered = true;
}

// True only when the link is open now. False means either that a connect was started, with
// m_Connecting set, or that it failed. Callers check or clear m_Connecting beforehand, because a
// call during a connect would dial again.
bool MasterServerClient::ConnectGamePeer()
{
    if (!ResolveAddress())
        return false;
    Peer& peer = m_Session.GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_Address))
        return true;
    if (!peer.Connect(m_Address.ToString(false), m_Address.port, ""))
    {
        LogError("Internal error while attempting to connect to master server\n");
        Notify("OnFailedToConnectToMasterServer", kNetworkInternalDirectConnectFailed);
        return false;
    }
    Info(1, "Attempting to connect to master server at %s:%d", m_Address.ToString(false).c_str(),
         m_Address.port);
    m_Connecting = true;
    return false;
}

// Builds the row from the session's present state and returns whether it differs from the last one
// kept in m_Cells. Call it only when the row can be sent: it replaces m_Cells, so a change found
// without a send would not be seen as a change next time.
bool MasterServerClient::BuildHostCells()
{
    char addresses[kMaxInterfaceAddresses][kInterfaceAddressSize] = {};
    const int count = GetInterfaceAddresses(addresses);
    if (count <= 0)
        LogError("Could not retrieve internal IP address. Host registration failed.");
    // A server that is not dedicated counts itself as a player, in both the count and the limit: 3
    // connected of 8 allowed is listed as 4 of 9.
    const int extra = m_DedicatedServer ? 0 : 1;
    std::vector<DatabaseCell> cells;
    cells.push_back(NumericCell(kCellNames[0], m_Session.GetUseNat() ? 1 : 0));
    cells.push_back(TextCell(kCellNames[1], m_GameName));
    cells.push_back(NumericCell(kCellNames[2], static_cast<double>(m_Session.GetPlayers().size()) + extra));
    cells.push_back(NumericCell(kCellNames[3], m_Session.GetMaxConnections() + extra));
    cells.push_back(NumericCell(kCellNames[4], m_Session.GetPeer().HasIncomingPassword() ? 1 : 0));
    DatabaseCell ip;
    ip.name = kCellNames[5];
    ip.type = kCellBinary;
    // Each address takes a full field of kInterfaceAddressSize bytes, zero padding included,
    // because ReadHostList splits the cell by that size. Two addresses make two fields.
    for (int i = 0; i < count; ++i)
        ip.binary.insert(ip.binary.end(), addresses[i], addresses[i] + kInterfaceAddressSize);
    cells.push_back(ip);
    cells.push_back(NumericCell(kCellNames[6], m_Session.GetPeer().GetBoundPort()));
    cells.push_back(TextCell(kCellNames[7], m_Comment));
    // For an unchanged row SendHostUpdate sends nothing and leaves m_LastUpdateTime alone. Once
    // the interval is over, the row is therefore compared at each Update, and the next change goes
    // out at once.
    if (cells == m_Cells)
        return false;
    m_Cells = cells;
    return true;
}

void WriteUpdateRowRequest(BitStream& stream, const std::string& table,
                           const std::vector<DatabaseCell>& cells, bool withIdentifier, uint32_t identifier)
{
    stream.WriteU8(kIDDatabaseUpdateRow);
    EncodeString(table, kMaxCellText, stream);
    // The bit tells the reader whether four bytes of identifier come before the cell count.
    stream.WriteBit(withIdentifier);
    if (withIdentifier)
        stream.WriteU32(identifier);
    // One byte here, so at most 255 cells; the rows of a reply use a u32 count instead.
    stream.WriteU8(static_cast<uint8_t>(cells.size()));
    for (const DatabaseCell& cell : cells)
    {
        EncodeString(cell.name, kMaxCellText, stream);
        WriteDatabaseCell(stream, cell);
    }
}

void WriteQueryRequest(BitStream& stream, const std::string& table)
{
    stream.WriteU8(kIDDatabaseQueryTable);
    EncodeString(table, kMaxCellText, stream);
}

void MasterServerClient::SendRow(bool withIdentifier)
{
    BitStream stream;
    // An m_Identifier of -1 would become 0xFFFFFFFF, but it is not written when withIdentifier is
    // false.
    WriteUpdateRowRequest(stream, m_GameType, m_Cells, withIdentifier, static_cast<uint32_t>(m_Identifier));
    // Reliable and ordered, like the removal in UnregisterHost, so that a row and its later
    // removal arrive in the order they were sent.
    m_Session.GetPeer().Send(stream, kReliableOrdered, m_Address, false);
}

void MasterServerClient::SendHostUpdate()
{
    // The order of the tests matters: the cells are compared only once the link is open, so a
    // change made while it was down is not marked as sent. If a connect starts here, the row goes
    // through RegisterHost when it is accepted.
    if (!ConnectGamePeer() || !BuildHostCells())
        return;
    m_LastUpdateTime = Now();
    if (m_Identifier == -1)
    {
        SendRow(false);
        Info(1, "Sent new host update to master server");
    }
    else
    {
        SendRow(true);
        Info(1, "Sent host update to master server with identifier %d", m_Identifier);
    }
    m_Registered = true;
}

void MasterServerClient::UnregisterHost()
{
    Peer& peer = m_Session.GetPeer();
    // The removal needs an open link and a known identifier. Otherwise nothing is sent and only
    // the local state is cleared.
    if (peer.IsActive() && m_Address.binaryAddress != 0 && peer.IsConnected(m_Address) && m_Identifier != -1)
    {
        BitStream stream;
        stream.WriteU8(kIDDatabaseRemoveRow);
        EncodeString(m_GameType, kMaxCellText, stream);
        stream.WriteU32(static_cast<uint32_t>(m_Identifier));
        peer.Send(stream, kReliableOrdered, m_Address, false);
    }
    // The link itself stays open. Without an identifier the next row is a new one, and with an
    // empty m_GameName RetryLater schedules nothing.
    m_Identifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
    m_RetryAt = 0;
    m_Retries = 0;
}

void MasterServerClient::QueryHostList(const std::string& gameType)
{
    // Stamped before any check, so even a call that is turned down puts off the idle shutdown in
    // Update.
    m_LastQueryTime = Now();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        LogError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // This is also the table name SendRow uses and the type ReadHostList gives to the hosts it
    // reads.
    m_GameType = gameType;
    if (!ResolveAddress())
        return;
    if (m_QueryPeer.IsActive() && m_QueryPeer.IsConnected(m_Address))
    {
        BitStream stream;
        WriteQueryRequest(stream, m_GameType);
        m_QueryPeer.Send(stream, kReliableOrdered, m_Address, false);
        return;
    }
    // m_QueryPending means that a connect is under way with a query to follow, not that a reply is
    // awaited: a query on an open link leaves it false.
    if (ConnectQueryPeer())
        m_QueryPending = true;
}

bool MasterServerClient::ConnectQueryPeer()
{
    if (!ResolveAddress())
        return false;
    // A host list of a full game type (1000 rows of up to 8 KiB) is larger than a session's message.
    m_QueryPeer.SetMessageLimits(kHostListBytes, kHostListBytes, kMessageBytes);
    // The peer is started on first use and then kept for later queries, until it is shut down for
    // idleness, a redirect or a reset.
    if (!m_QueryPeer.IsActive() && !m_QueryPeer.Startup(1, 0, "0.0.0.0", false))
    {
        Notify("OnFailedToConnectToMasterServer", kNetworkCreateSocketOrThreadFailure);
        return false;
    }
    if (!m_QueryPeer.Connect(m_Address.ToString(false), m_Address.port, ""))
    {
        // With a slot free the connect itself failed, and the script is told. With all slots taken
        // there is only the log line.
        if (m_QueryPeer.GetConnectionCount() < m_QueryPeer.GetSlotCount())
        {
            LogError("Internal error while attempting to connect to master server.");
            Notify("OnFailedToConnectToMasterServer", kNetworkIncorrectParameters);
        }
        else
            LogError("Internal error while connecting to master server. Too many connected peers.");
        return false;
    }
    return true;
}

void MasterServerClient::RetryLater()
{
    // A retry already scheduled keeps its time, so repeated refusals cannot push it further away.
    // Without a name, or once the session is no server, there is nothing to register.
    if (m_GameName.empty() || m_Session.GetPeerType() != kServer || m_RetryAt != 0)
        return;
    // A script that turned its updates off (a rate of 0 or less) is given the default rate's pace,
    // not a retry and a line every other second.
    const int interval = m_UpdateRate > 0 ? m_UpdateRate : kDefaultUpdateRate;
    // With a rate of 10, a first refusal at 100 gives a retry at 110; if that is refused at 111,
    // the next comes at 131.
    m_RetryAt = Now() + (m_Retries == 0 ? interval : 2 * interval);
}

void MasterServerClient::Retry(int now)
{
    // Cleared before sending, or RetryLater would ignore a refusal of this very attempt.
    m_RetryAt = 0;
    ++m_Retries;
    char line[160];
    snprintf(line, sizeof line,
             "Registering with the master server again (retry %d): it had no room for this host", m_Retries);
    LogMessage(line, 0, "", 0, kLogMode);
    if (!ConnectGamePeer())
    {
        // The row goes once the link is open, at once.
        m_LastUpdateTime = 0;
        return;
    }
    // The result is ignored, because a refused row has to go again even when nothing in it
    // changed.
    BuildHostCells();
    m_LastUpdateTime = now;
    // With an identifier from before, the row is sent as an update of that one, otherwise as a new
    // row.
    SendRow(m_Identifier != -1);
    m_Registered = true;
}

void MasterServerClient::Update()
{
    const int now = Now();
    // The host's row goes only while its server runs: one its script stopped is not dialled again
    // (a failed connect told to the script and logged) at every frame.
    const bool serving = m_Session.GetPeerType() == kServer && m_Session.GetPeer().IsActive();
    if (serving && m_RetryAt != 0 && now >= m_RetryAt && !m_Connecting)
        Retry(now);
    // The interval has to be exceeded: with a rate of 10 and a row at 100, the next check is at
    // 111. A retry sent just above has set m_LastUpdateTime to now, so the row does not go twice
    // in one frame.
    if (serving && m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_Connecting && !m_QueryPending)
        SendHostUpdate();
    if (!m_QueryPeer.IsActive())
        return;
    // An idle query link is closed after more than 20 seconds: a query at 100 keeps it until 121.
    // It stays open while the host is registered or a connect is pending.
    if (!m_Registered && !m_Connecting && !m_QueryPending && now - m_LastQueryTime > 20)
    {
        m_QueryPeer.Shutdown(50);
        return;
    }
    // One service of the socket a frame: a master that never stops sending cannot hold the frame.
    m_QueryPeer.ServiceSocket();
    // Asked again for each packet, as handling one can shut this peer down, for example on a
    // redirect.
    while (m_QueryPeer.IsActive())
    {
        std::unique_ptr<PeerPacket> packet = m_QueryPeer.ReceiveQueued();
        if (!packet)
            break;
        HandleMessage(*packet, true);
    }
    // What the packets made us send leaves in this frame, not at the next one's service.
    m_QueryPeer.Flush();
}

bool MasterServerClient::OnSessionPacket(const PeerPacket& packet)
{
    // With no address resolved yet, no packet can be the master's. A true result tells the session
    // that the packet was dealt with here.
    if (m_Address.binaryAddress == 0 || packet.sender != m_Address)
        return false;
    HandleMessage(packet, false);
    return true;
}

void MasterServerClient::EndAttempt(bool onQueryPeer)
{
    // The list's link and the host's are two: a query that fails leaves the host's registration, and
    // its link's connect under way, as they are.
    if (onQueryPeer)
        m_QueryPending = false;
    else
    {
        m_Connecting = false;
        // Without this flag Update sends no periodic rows. The stored names are kept, so a retry
        // can still register the host.
        m_Registered = false;
        m_RetryAt = 0;
    }
}

void MasterServerClient::HandleMessage(const PeerPacket& packet, bool onQueryPeer)
{
    if (packet.data.empty())
        return;
    const int id = packet.data[0];
    const std::string sender = packet.sender.ToString();
    BitStream stream(packet.data.data(), packet.data.size());
    // Steps over the message id, which was read from the first byte above.
    stream.IgnoreBits(8);
    switch (id)
    {
    case kIDConnectionRequestAccepted:
        Info(1, "Connected to master server at %s", sender.c_str());
        if (m_Connecting && !onQueryPeer)
        {
            // Cleared before the call, since RegisterHost returns at once while m_Connecting is
            // set. The copies are there because it takes references and assigns to these same
            // members.
            m_Connecting = false;
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_QueryPending && onQueryPeer)
        {
            // QueryHostList would likewise return early if the flag were still set.
            m_QueryPending = false;
            const std::string type = m_GameType;
            QueryHostList(type);
        }
        break;
    case kIDConnectionAttemptFailed:
        LogMessage(("Failed to connect to master server at " + sender).c_str(), 0, "", 0, kErrorMode);
        Notify("OnFailedToConnectToMasterServer", id);
        EndAttempt(onQueryPeer);
        break;
    case kIDNoFreeIncomingConnections:
        // The master turned the connection away (its slots or the links under way full): the attempt
        // ends as a failed one does, with the reason, on that link only. A link the master refused
        // or closed after it opened is told why, which is logged as the master wrote it (a close is
        // no failed connect); the master may already have forgotten it: it ends here, so that the
        // next ask dials again rather than going on a link nobody reads.
        if (!packet.local)
        {
            if (onQueryPeer)
                m_QueryPeer.CloseConnection(packet.sender, false);
            else
                m_Session.GetPeer().CloseConnection(packet.sender, false);
            std::string reason;
            // A link closed without a readable reason is logged without one.
            if (!DecodeString(reason, kMaxReasonCharacters, stream))
                reason.clear();
            LogMessage(("The master server at " + sender + " closed the link" +
                        (reason.empty() ? "" : ": " + PrintableLine(reason)))
                           .c_str(),
                       0, "", 0, kErrorMode);
        }
        else
            LogMessage(
                ("Failed to connect to master server at " + sender + ": it is not accepting new connections")
                    .c_str(),
                0, "", 0, kErrorMode);
        Notify("OnFailedToConnectToMasterServer", id);
        // This has to come before RetryLater, as it sets m_RetryAt to 0 and would wipe out the
        // retry just scheduled.
        EndAttempt(onQueryPeer);
        // The master's places were full: the host tries again later.
        if (!onQueryPeer)
            RetryLater();
        break;
    case kIDAlreadyConnected:
        NetError(
            "Already connected to the master server, the server probably hasn't cleaned up because of an "
            "abrupt disconnection.");
        Notify("OnFailedToConnectToMasterServer", id);
        EndAttempt(onQueryPeer);
        break;
    // On the host's link m_Registered is left as it is, so a later Update of a running server can
    // dial again through SendHostUpdate.
    case kIDDisconnectionNotification:
        Info(1, "Disconnected from master server");
        Notify("OnDisconnectedFromMasterServer", id);
        if (onQueryPeer)
            m_QueryPending = false;
        break;
    case kIDConnectionLost:
        if (m_Session.GetPeerType() == kServer && !onQueryPeer)
        {
            Info(1, "Lost connection to master server, reconnecting and resending host info");
            // Both flags are cleared before the call, because SendHostUpdate sets m_Connecting
            // again when it dials. Clearing it afterwards would keep the accepted-connection
            // message from registering the host.
            m_Connecting = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            LogError("Connection with master server lost");
            Notify("OnDisconnectedFromMasterServer", id);
            if (onQueryPeer)
                m_QueryPending = false;
        }
        break;
    case 22:
        LogError("Temporarily banned from the master server");
        Notify("OnFailedToConnectToMasterServer", id);
        break;
    case kIDDatabaseQueryReply:
        ReadHostList(stream);
        break;
    case kIDDatabaseUnknownTable:
        LogError("Unkown game type");
        break;
    case kIDDatabaseIncorrectPassword:
        LogError("Incorrect master server password");
        break;
    case kIDMasterServerIdentifier:
    {
        uint32_t identifier = 0;
        if (!stream.ReadU32(identifier))
            break;
        Info(1, "Received identifier %u from master server", identifier);
        // The master took the row: a waiting retry is dropped, and the next refusal waits one
        // interval again instead of two.
        m_RetryAt = 0;
        m_Retries = 0;
        Notify("OnMasterServerEvent", kRegistrationSucceeded);
        m_Identifier = static_cast<int>(identifier);
        break;
    }
    case kIDMasterServerRedirect:
        HandleRedirect(stream);
        break;
    case kIDMasterServerMessage:
    {
        uint32_t length = 0;
        // The length is checked against the unread bytes before the string is allocated. An empty
        // text is ignored.
        if (!stream.ReadU32(length) || length == 0 || length > stream.GetNumberOfUnreadBits() / 8)
            break;
        std::string text(length, '\0');
        stream.ReadBytes(&text[0], length);
        // Cuts the text at its first zero byte, so 10 bytes holding "full" and padding become 4
        // characters.
        text.resize(strnlen(text.c_str(), length));
        LogMessage(("Message from master server: " + PrintableLine(text)).c_str(), 0, "", 0, kLogMode);
        // Only a text on the host's link concerns its row; the same words on the query link are
        // just logged.
        if (!onQueryPeer && RefusedForRoom(text))
            RetryLater();
        break;
    }
    default:
        NetError("Unknown message from master server (%s) %d", sender.c_str(), id);
        break;
    }
}

void MasterServerClient::ReadHostList(BitStream& stream)
{
    Info(1, "Incoming host list query response from master server.");
    // The old list goes before the new one is read, so after a malformed reply it holds just the
    // rows accepted up to that point.
    m_HostList.clear();
    uint32_t rows = 0;
    if (!stream.ReadU32(rows))
        rows = 0;
    for (uint32_t r = 0; r < rows; ++r)
    {
        uint32_t count = 0;
        // Limits a row to 64 cells before the vector is allocated.
        if (!stream.ReadU32(count) || count > kMaxDatabaseCells)
        {
            LogError("Received malformed data in the host list from the master server\n");
            break;
        }
        std::vector<DatabaseCell> cells(count);
        bool complete = true;
        for (DatabaseCell& cell : cells)
            if (!ReadDatabaseCell(stream, cell))
            {
                complete = false;
                break;
            }
        // Rows carry no length, so after a broken cell the start of the next row is unknown and
        // reading stops.
        if (!complete)
        {
            LogError("Received malformed data in the host list from the master server\n");
            break;
        }
        // Gives every row the indexes 0 to 12. A row of 10 cells gains three empty ones and fails
        // the type checks below; cells past the 13th are dropped. The reference to the IP cell is
        // taken afterwards, because a resize can move the cells.
        cells.resize(13);
        // The eight cells of BuildHostCells stand four places later in a reply: the IP cell, index
        // 5 there, is 9 here. Cell 12 holds the guid.
        const DatabaseCell& ip = cells[9];
        if (cells[5].type != kCellString || ip.type != kCellBinary || ip.binary.empty() ||
            cells[10].type != kCellNumeric || cells[10].number == 0 || cells[12].type != kCellString)
        {
            LogError("Received malformed data in the host list from the master server\n");
            // This row was read to its end, so the next one can still be found and only this one
            // is left out.
            continue;
        }
        HostData host;
        // The numbers in cells 4, 6, 7 and 8 are not checked by type: a cell of another type has
        // the number 0, so a missing limit reads as 0.
        host.useNat = static_cast<int>(cells[4].number);
        host.gameType = m_GameType;
        host.gameName = cells[5].text;
        host.connectedPlayers = static_cast<int>(cells[6].number);
        host.playerLimit = static_cast<int>(cells[7].number);
        host.passwordProtected = cells[8].number != 0;
        // The host stays in the list even so, but with no addresses.
        if (ip.binary.size() % kInterfaceAddressSize != 0)
        {
            char text[128];
            snprintf(text, sizeof text, "Malformed data inside IP information packet. Size was %f",
                     static_cast<double>(ip.binary.size()));
            LogError(text);
        }
        else
            for (size_t at = 0; at < ip.binary.size(); at += kInterfaceAddressSize)
            {
                const char* field = reinterpret_cast<const char*>(ip.binary.data() + at);
                // Bounded, because an address that fills its field has no terminator. An empty
                // field ends the list.
                const size_t length = strnlen(field, kInterfaceAddressSize);
                if (length == 0)
                    break;
                host.ip.emplace_back(field, length);
            }
        host.port = static_cast<int>(cells[10].number);
        host.comment = cells[11].type == kCellString ? cells[11].text : std::string();
        host.guid = cells[12].text;
        m_HostList.push_back(host);
    }
    // Sent after an empty or broken reply too, so a script waiting for the list gets its answer.
    Notify("OnMasterServerEvent", kHostListReceived);
}

void MasterServerClient::HandleRedirect(BitStream& stream)
{
    SystemAddress addresses[2];
    for (SystemAddress& a : addresses)
    {
        uint32_t inverted = 0;
        // A message that is too short changes nothing, as both addresses are read before any state
        // is touched. The first is the new master server, the second the facilitator.
        if (!stream.ReadU32(inverted) || !stream.ReadU16(a.port))
            return;
        // The address comes with its bits inverted: 0xFFFFFFF0 read here gives 0x0000000F, which
        // htonl puts into network order.
        a.binaryAddress = htonl(~inverted);
    }
    // Kept because the link to close further down is the old one, after m_Address has already
    // changed.
    const SystemAddress old = m_Address;
    m_Session.SetFacilitatorAddressFromMasterServer(addresses[1]);
    m_Session.SetMasterServerAddress(old);
    m_Address = addresses[0];
    m_Connecting = false;
    m_Registered = false;
    const std::string master = m_Address.ToString(), facilitator = addresses[1].ToString();
    if (m_Session.GetPeerType() == kServer)
    {
        m_Session.GetPeer().CloseConnection(old, true);
        Info(1, "Redirecting master server host updates to %s", master.c_str());
        Info(1, "Changing facilitator location to %s", facilitator.c_str());
        // No link to the new master exists yet, so this normally dials it, and the registration
        // follows when the connect is accepted.
        SendHostUpdate();
    }
    else
    {
        Info(1, "Redirecting master server host list queries to %s", master.c_str());
        Info(1, "Changing facilitator location to %s", facilitator.c_str());
        m_QueryPeer.Shutdown(200);
        // Cleared so that QueryHostList does not return early. With the old link shut down, it
        // dials the new address and asks again for the same game type.
        m_QueryPending = false;
        const std::string type = m_GameType;
        QueryHostList(type);
    }
}

void MasterServerClient::NetworkReset()
{
    m_QueryPeer.Shutdown(100);
    m_HostList.clear();
    // Drops an address that was set or came from a redirect; the next use resolves the configured
    // one again. The notify hook and the clock are kept.
    m_Address = SystemAddress();
    m_Address.port = ConfiguredMasterServerPort();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Connecting = false;
    m_QueryPending = false;
    m_Registered = false;
    m_Identifier = -1;
    m_UpdateRate = kDefaultUpdateRate;
    m_DedicatedServer = false;
    m_RetryAt = 0;
    m_Retries = 0;
}
