#pragma once
// The multiplayer session: the peer, the peer type, the player list and the per-frame pump that
// takes packets off the peer and dispatches them by identifier. Remote texts reach the log only as
// arguments of fixed formats. Script notifications go through a hook the owner installs.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Host/peerkit/ServiceEndpoints.h"

class PingTime;

struct ConnectedPlayer
{
    int playerIndex = 0;
    int initIndex = 0;
    SystemAddress address;
    uint32_t receivingGroups = 0xFFFFFFFFu;
    uint32_t sendingGroups = 0xFFFFFFFFu;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

enum NetworkPeerType
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

enum NetworkConnectionError
{
    kNetworkNoError = 0,
    kNetworkCreateSocketOrThreadFailure = -2,
    kNetworkIncorrectParameters = -3,
    kNetworkEmptyConnectTarget = -4,
    kNetworkInternalDirectConnectFailed = -5,
};

const uint32_t kViewIDBatchSize = 50;

class NetworkManagerCore
{
public:
    // (message, has argument, argument): sent to every active game object.
    typedef std::function<void(const char* message, bool hasArgument, int argument)> NotifyHook;

    NetworkManagerCore();
    ~NetworkManagerCore();

    void SetNotifyHook(NotifyHook hook) { m_Notify = std::move(hook); }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int GetDebugLevel() const { return m_DebugLevel; }
    // The local address sockets bind to; any address by default.
    void SetBindAddress(const std::string& address) { m_BindAddress = address; }
    void SetIncomingPassword(const std::string& password) { m_Peer.SetIncomingPassword(password); }
    void SetMinimumAllocatableViewIDs(int count) { m_MinimumViewIDs = count; }

    int InitializeServer(int connections, int listenPort, bool useNat);
    int ConnectToSingleIP(const std::string& address, int remotePort, int localPort, const std::string& password);
    int ConnectToIPs(const std::vector<std::string>& addresses, int remotePort, int localPort,
                     const std::string& password);
    // Through the NAT facilitator to the server with the guid.
    int ConnectToGuid(uint64_t guid, int systemIndex, int localPort, const std::string& password);
    void SetUseNat(bool on);
    bool GetUseNat() const { return m_UseNat; }
    void InitializeSecurity();

    // Outside services; an address 0 is resolved from its service setting at first use.
    void SetFacilitatorAddress(const SystemAddress& address) { m_FacilitatorAddress = address; }
    const SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetProxyAddress(const SystemAddress& address) { m_ProxyAddress = address; }
    const SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetUseProxy(bool on) { m_UseProxy = on; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    void SetConnectionTesterAddress(const SystemAddress& address) { m_ConnectionTesterAddress = address; }
    const SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    // Disconnections from the master server are ignored while serving.
    void SetMasterServerAddress(const SystemAddress& address) { m_MasterServerAddress = address; }
    void SetFacilitatorAddressFromMasterServer(const SystemAddress& address);

    // Pings run one at a time on the ping worker; the record is retained until its ping ran.
    void QueuePing(PingTime* ping);
    bool IsPingWorkerBusy() const { return m_PingBusy; }
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    void Disconnect(int timeoutMs, bool resetSecurity);
    void CloseConnection(int player, bool sendNotification);
    // The application-quit hook: runs only when a quit was requested.
    void OnQuit(bool quitRequested);

    // Once per frame: timers, then every waiting packet.
    void PumpFrame();
    void HandlePacket(const PeerPacket& packet);

    int GetPeerType() const { return m_PeerType; }
    int GetPlayerIndex() const { return m_PlayerIndex; }
    const std::vector<ConnectedPlayer>& GetPlayers() const { return m_Players; }
    int GetMaxConnections() const { return m_MaxConnections; }
    Peer& GetPeer() { return m_Peer; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }

private:
    int Connect(const std::string& host, int port, const std::string& password);
    bool Resolve(PeerService service, SystemAddress& address);
    bool StartPeer(int slots, int port);
    void HandleRelayed(const PeerPacket& packet);
    void HandleProxyReply(BitStream& stream);
    void StartPingWorker(PingTime* ping);
    void JoinPingWorker();
    void ResetServiceDefaults();
    // relayedAddress: the client's own address reported by the proxy, unassigned for a direct client.
    void AcceptClient(const PeerPacket& packet, BitStream& stream, const SystemAddress& relayedAddress);
    void ApplyClientInit(const PeerPacket& packet, BitStream& stream);
    void ClientDisconnected(const SystemAddress& address);
    int NewInitIndex();
    void Notify(const char* message, int argument) { if (m_Notify) m_Notify(message, true, argument); }
    void Notify(const char* message) { if (m_Notify) m_Notify(message, false, 0); }
    void NetLog(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void NetErrorAlways(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void NetLogAlways(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Peer m_Peer;
    NotifyHook m_Notify;
    std::string m_BindAddress = "0.0.0.0";
    bool m_MessageQueueRunning = true;
    int m_PeerType = kDisconnected;
    int m_PlayerIndex = -1;
    int m_LastPlayerIndex = 0;
    int m_MinimumViewIDs = 100;
    int m_DebugLevel = 0;
    int m_MaxConnections = 0;
    uint32_t m_SendingGroups = 0;
    SystemAddress m_ServerAddress;
    std::string m_ServerPassword; // kept only for the connect that a pong starts
    std::vector<ConnectedPlayer> m_Players;
    std::vector<bool> m_InitIndices;
    bool m_PingConnectPending = false;
    double m_PingConnectStart = 0;
    bool m_UseNat = false;
    uint64_t m_NatTargetGuid = 0;
    int m_NatTargetIndex = -1;
    SystemAddress m_FacilitatorAddress;
    SystemAddress m_PreviousFacilitatorAddress;
    SystemAddress m_MasterServerAddress;
    SystemAddress m_ConnectionTesterAddress;
    SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::thread m_PingThread;
    std::atomic<bool> m_PingBusy{false};
    std::deque<PingTime*> m_PingQueue;
    uint32_t m_NextBatch = 0;
    std::vector<uint32_t> m_OwnBatches;
};
