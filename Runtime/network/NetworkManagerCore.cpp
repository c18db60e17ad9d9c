#include "Runtime/network/NetworkManagerCore.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkMessages.h"

namespace
{
const int kLogMode = 4;
const int kErrorMode = 1;

double WallClockSeconds()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

void Emit(int mode, const char* format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    LogMessage(text, 0, "", 0, mode);
}
} // namespace

NetworkManagerCore::NetworkManagerCore()
{
    Disconnect(0, true);
}

NetworkManagerCore::~NetworkManagerCore()
{
    m_Notify = nullptr;
    m_Peer.Shutdown(0);
}

void NetworkManagerCore::NetLog(int level, const char* format, ...)
{
    if (m_DebugLevel < level)
        return;
    va_list args;
    va_start(args, format);
    Emit(kLogMode, format, args);
    va_end(args);
}

void NetworkManagerCore::NetError(const char* format, ...)
{
    if (m_DebugLevel < 0)
        return;
    va_list args;
    va_start(args, format);
    Emit(kErrorMode, format, args);
    va_end(args);
}

void NetworkManagerCore::NetErrorAlways(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(kErrorMode, format, args);
    va_end(args);
}

int NetworkManagerCore::InitializeServer(int connections, int listenPort, bool useNat)
{
    (void)useNat; // no NAT punch-through plugin: the server is reached directly
    Disconnect(200, false);
    m_MaxConnections = connections;
    if (connections < 0 || listenPort < 0 || listenPort > 65535 ||
        !m_Peer.Startup(connections + 2, static_cast<uint16_t>(listenPort), m_BindAddress))
    {
        NetErrorAlways("Failed to initialize network interface. Is the listen port already in use?");
        return kNetworkCreateSocketOrThreadFailure;
    }
    m_Peer.SetMaximumIncomingConnections(connections);
    m_PlayerIndex = 0;
    m_LastPlayerIndex = 0;
    m_SendingGroups = 0xFFFFFFFFu;
    m_NextBatch = 0;
    m_OwnBatches.assign(1, m_NextBatch++);
    m_PeerType = kServer;
    NetLog(1, "Running as server. Player ID is 0.");
    Notify("OnServerInitialized", m_PlayerIndex);
    return kNetworkNoError;
}

int NetworkManagerCore::ConnectToSingleIP(const std::string& address, int remotePort, int localPort,
                                          const std::string& password)
{
    Disconnect(200, true);
    if (localPort < 0 || localPort > 65535 || !m_Peer.Startup(2, static_cast<uint16_t>(localPort), m_BindAddress))
    {
        NetErrorAlways("Failed to initialize network connection before connecting.");
        return kNetworkCreateSocketOrThreadFailure;
    }
    return Connect(address, remotePort, password);
}

int NetworkManagerCore::Connect(const std::string& host, int port, const std::string& password)
{
    if (port < 0 || port > 65535 || !m_Peer.Connect(host, static_cast<uint16_t>(port), password))
    {
        NetErrorAlways("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                       "existing connections.");
        return kNetworkIncorrectParameters;
    }
    NetLog(1, "Running as client. No player ID set yet.");
    return kNetworkNoError;
}

int NetworkManagerCore::ConnectToIPs(const std::vector<std::string>& addresses, int remotePort, int localPort,
                                     const std::string& password)
{
    if (addresses.empty())
    {
        NetErrorAlways("Empty host IP list given in Connect\n");
        return kNetworkEmptyConnectTarget;
    }
    if (addresses.size() == 1)
        return ConnectToSingleIP(addresses[0], remotePort, localPort, password);
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& address : addresses)
    {
        if (address.empty())
            continue;
        if (!m_Peer.IsActive() &&
            (localPort < 0 || localPort > 65535 || !m_Peer.Startup(2, static_cast<uint16_t>(localPort), m_BindAddress)))
        {
            NetErrorAlways("Failed to initialize network connection before connecting.");
            return kNetworkCreateSocketOrThreadFailure;
        }
        if (remotePort >= 0 && remotePort <= 65535)
            m_Peer.Ping(address, static_cast<uint16_t>(remotePort));
        m_PingConnectPending = true;
        m_PingConnectStart = WallClockSeconds();
    }
    return kNetworkNoError;
}

void NetworkManagerCore::Disconnect(int timeoutMs, bool resetSecurity)
{
    m_Peer.Shutdown(timeoutMs);
    const bool wasConnected = m_PeerType == kServer || m_PeerType == kClient;
    m_PeerType = kDisconnected;
    if (wasConnected)
        Notify("OnDisconnectedFromServer", kIDDisconnectionNotification);
    if (resetSecurity)
    {
        m_Peer.DisableSecurity();
        m_Peer.SetIncomingPassword("");
    }
    m_Players.clear();
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_ServerAddress = SystemAddress();
    m_ServerPassword.clear();
    m_PlayerIndex = -1;
    m_LastPlayerIndex = 0;
    m_PingConnectPending = false;
    m_InitIndices.clear();
    m_OwnBatches.clear();
}

void NetworkManagerCore::OnQuit(bool quitRequested)
{
    if (!quitRequested)
        return;
    Disconnect(100, true);
    m_MinimumViewIDs = 100;
    m_MaxConnections = 0;
}

void NetworkManagerCore::CloseConnection(int player, bool sendNotification)
{
    for (const ConnectedPlayer& p : m_Players)
    {
        if (p.playerIndex == player)
        {
            m_Peer.CloseConnection(p.address, sendNotification);
            return;
        }
    }
    NetErrorAlways("Couldn't close connection because the player is not connected.");
}

void NetworkManagerCore::PumpFrame()
{
    if (m_PingConnectPending && WallClockSeconds() - m_PingConnectStart > 5.0)
    {
        m_PingConnectPending = false;
        NetError("Unable to connect internally to NAT target(s), no response.");
        Notify("OnFailedToConnect", kNetworkInternalDirectConnectFailed);
    }
    while (m_MessageQueueRunning && m_Peer.IsActive())
    {
        std::unique_ptr<PeerPacket> packet = m_Peer.Receive();
        if (!packet)
            break;
        HandlePacket(*packet);
    }
}

void NetworkManagerCore::HandlePacket(const PeerPacket& packet)
{
    const int id = PacketIdentifier(packet.data.data(), packet.data.size());
    const std::string sender = packet.sender.ToString();
    BitStream stream(packet.data.data(), packet.data.size());
    stream.IgnoreBits(packet.data.size() > 9 && packet.data[0] == kIDTimestamp ? 80 : 8);
    switch (id)
    {
    case -1:
    case 1:
        break;
    case kIDRemoteProcedureCall:
    {
        const std::string error = m_Peer.HandleRPCPacket(packet.data.data(), packet.data.size(), packet.sender);
        if (!error.empty())
            NetError("%s", error.c_str());
        break;
    }
    case kIDConnectionRequestAccepted:
    {
        m_ServerAddress = packet.sender;
        BitStream request;
        request.WriteU8(kNetMsgRequestClientInit);
        request.WriteI32(kNetworkProtocolVersion);
        if (!m_Peer.Send(request, kReliableOrdered, m_ServerAddress, false))
            NetErrorAlways("Failed to send client init to server.");
        NetLog(1, "Connected to %s\n", sender.c_str());
        break;
    }
    case kIDConnectionAttemptFailed:
        NetErrorAlways("The connection request to %s failed. Are you sure the server can be connected to?",
                       sender.c_str());
        Notify("OnFailedToConnect", id);
        break;
    case kIDAlreadyConnected:
        NetError("Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 sender.c_str());
        Notify("OnFailedToConnect", id);
        break;
    case kIDNewIncomingConnection:
        if (m_PeerType == kServer)
            NetLog(1, "New connection established (%s)", sender.c_str());
        else
        {
            m_Peer.CloseConnection(packet.sender, true);
            NetError("New incoming connection but not a server.");
        }
        break;
    case kIDNoFreeIncomingConnections:
        NetErrorAlways("The system we attempted to connect to is not accepting new connections.");
        Notify("OnFailedToConnect", id);
        break;
    case kIDDisconnectionNotification:
    case kIDConnectionLost:
        if (m_PeerType == kServer)
        {
            int index = -1;
            for (const ConnectedPlayer& p : m_Players)
                if (p.address == packet.sender)
                    index = p.playerIndex;
            NetLog(1, "A client has disconnected from this server. Player ID %d, IP %s", index, sender.c_str());
            ClientDisconnected(packet.sender);
        }
        else
        {
            NetErrorAlways("The server has disconnected from the client. Most likely the server has shut down.");
            Notify("OnDisconnectedFromServer", id);
            m_PeerType = kDisconnected;
            m_Players.clear();
        }
        break;
    case 21:
        NetErrorAlways("We preset an RSA public key which does not match what the system we connected to is using.");
        Notify("OnFailedToConnect", id);
        break;
    case 22:
        NetErrorAlways("We are banned from the system we attempted to connect to.");
        Notify("OnFailedToConnect", id);
        break;
    case kIDInvalidPassword:
        NetErrorAlways("The remote system is using a password and has refused our connection because we did not set "
                       "the correct password.");
        Notify("OnFailedToConnect", id);
        break;
    case 26:
        NetErrorAlways("A packet has been tampered with in transit.");
        break;
    case kIDPong:
        NetLog(0, "Received pong from %s", sender.c_str());
        if (m_PingConnectPending)
        {
            m_PingConnectPending = false;
            Connect(packet.sender.ToString(false), packet.sender.port, m_ServerPassword);
        }
        break;
    case kNetMsgClientInit:
        ApplyClientInit(packet, stream);
        break;
    case kNetMsgRequestClientInit:
        if (m_PeerType == kServer)
            AcceptClient(packet, stream);
        else
            NetError("Unhandled message %d from %s", id, sender.c_str());
        break;
    default:
        NetError("Unhandled message %d from %s", id, sender.c_str());
        break;
    }
}

int NetworkManagerCore::NewInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
    {
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            return static_cast<int>(i);
        }
    }
    m_InitIndices.push_back(true);
    return static_cast<int>(m_InitIndices.size()) - 1;
}

void NetworkManagerCore::AcceptClient(const PeerPacket& packet, BitStream& stream)
{
    int32_t version = 0;
    if (!stream.ReadI32(version))
    {
        NetError("Invalid client init request from %s", packet.sender.ToString().c_str());
        return;
    }
    ++m_LastPlayerIndex;
    const int player = m_LastPlayerIndex;
    NetLog(2, "Network protocol version %d connected", version);

    ConnectedPlayer entry;
    entry.playerIndex = player;
    entry.initIndex = NewInitIndex();
    entry.address = packet.sender;
    entry.guid = GuidToString(packet.guid);
    m_Players.push_back(entry);

    ClientInitMessage init;
    init.serverPlayer = 0;
    init.clientPlayer = player;
    init.batchSize = kViewIDBatchSize;
    const uint32_t count = ClientInitBatchCount(m_MinimumViewIDs, kViewIDBatchSize);
    for (uint32_t i = 0; i < count; ++i)
        init.batches.push_back(m_NextBatch++);
    NetLog(2, "Allocated %d batches of size %d for player %d", static_cast<int>(count),
           static_cast<int>(kViewIDBatchSize), player);
    BitStream message;
    WriteClientInit(message, init);
    if (m_Peer.Send(message, kReliableOrdered, packet.sender, false))
        NetLog(1, "Sent initalization to player %d", player);
    else
        NetErrorAlways("Failed to send initialization message to new client");
    Notify("OnPlayerConnected", player);
}

void NetworkManagerCore::ApplyClientInit(const PeerPacket& packet, BitStream& stream)
{
    ClientInitMessage init;
    if (!ReadClientInit(stream, init))
    {
        NetError("Invalid client init message from %s", packet.sender.ToString().c_str());
        return;
    }
    m_PlayerIndex = init.clientPlayer;
    m_OwnBatches = init.batches;
    ConnectedPlayer server;
    server.playerIndex = init.serverPlayer;
    server.initIndex = 0;
    server.address = packet.sender;
    server.guid = GuidToString(packet.guid);
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = 0xFFFFFFFFu;
    Notify("OnConnectedToServer");
    NetLog(1, "Set player ID to %d\n", m_PlayerIndex);
}

void NetworkManagerCore::ClientDisconnected(const SystemAddress& address)
{
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
    {
        if (it->address != address)
            continue;
        it->disconnected = true;
        const int index = it->playerIndex;
        const int initIndex = it->initIndex;
        Notify("OnPlayerDisconnected", index);
        if (initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitIndices.size())
            m_InitIndices[static_cast<size_t>(initIndex)] = false;
        // The notification may have changed the list.
        for (auto again = m_Players.begin(); again != m_Players.end(); ++again)
        {
            if (again->address == address)
            {
                m_Players.erase(again);
                break;
            }
        }
        return;
    }
    NetErrorAlways("A client which was not in the connected player list disconnected. ???");
}
