#pragma once
// The multiplayer session: the peer, the peer type, the player list and the per-frame pump that
// takes packets off the peer and dispatches them by identifier. Remote texts reach the log only as
// arguments of fixed formats. Script notifications go through a hook the owner installs.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/Peer.h"
#include "Host/peerkit/ServiceEndpoints.h"
#include "Runtime/network/NetworkViewBase.h"
#include "Runtime/network/ViewIDAllocator.h"

class ConnectionTestClient;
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
// What one client may hold on the server: view-id batches, and calls in the RPC buffer.
const int kMaxBatchesPerPlayer = 256;
const int kMaxBufferedRPCsPerPlayer = 4096;
// The bytes of buffered calls (name, arguments and the entry) a client may hold, and the buffer
// holds from all clients together; every newcomer is sent the whole buffer.
const size_t kMaxBufferedRPCBytesPerPlayer = 1u << 20;
const size_t kMaxBufferedRPCBytes = 8u << 20;
// Network instantiated objects of one client alive on the server at a time.
const int kMaxInstantiationsPerPlayer = 1024;

enum RPCMode
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCTarget = 3,
    kRPCBuffered = 4,
    kRPCOthersBuffered = 5,
    kRPCAllBuffered = 6,
};

struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int player = 0;
    uint32_t group = 0;
    BitStream payload;
};

class NetworkManagerCore
{
public:
    // (message, has argument, argument): sent to every active game object.
    typedef std::function<void(const char* message, bool hasArgument, int argument)> NotifyHook;
    // Writes a call's arguments after its header; false when they do not match and nothing goes out.
    typedef std::function<bool(BitStream& stream)> PackArguments;
    // Clones a prefab from an instantiate payload; the stream stands at its start.
    typedef std::function<void(BitStream& payload, const SystemAddress& sender, double timestamp)>
        InstantiateHook;

    NetworkManagerCore();
    ~NetworkManagerCore();

    void SetNotifyHook(NotifyHook hook) { m_Notify = std::move(hook); }
    void SetDebugLevel(int level);
    void SetInstantiateHook(InstantiateHook hook) { m_Instantiate = std::move(hook); }
    int GetDebugLevel() const { return m_DebugLevel; }
    // The local address sockets bind to; any address by default.
    void SetBindAddress(const std::string& address) { m_BindAddress = address; }
    // Scripts read the password back, so the session keeps it as given; it is never logged.
    void SetIncomingPassword(const std::string& password)
    {
        m_IncomingPassword = password;
        m_Peer.SetIncomingPassword(password);
    }
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }
    void SetMinimumAllocatableViewIDs(int count);
    int GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }

    // Views: the session keeps every view, and the enabled ones as synchronized or not.
    void AddView(NetworkViewBase& view);
    void RemoveView(NetworkViewBase& view);
    void SetViewActive(NetworkViewBase& view, bool active);
    // The lookup error is logged when no view has the id.
    NetworkViewBase* FindView(const NetworkViewID& id);
    // False (with an error) for an id without a compact form.
    bool AssignViewID(NetworkViewBase& view, const NetworkViewID& id);
    bool SetScope(NetworkViewBase& view, int player, bool relevant);
    NetworkViewID AllocateViewID();
    int GetOwner(const NetworkViewID& id) const { return m_Allocator.Owner(id); }
    bool IsMine(const NetworkViewID& id) const { return GetOwner(id) == m_PlayerIndex; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    ViewIDBatchAllocator& GetAllocator() { return m_Allocator; }
    const std::vector<NetworkViewBase*>& GetAllViews() const { return m_AllViews; }

    // Remote procedure calls, registered by name with the one receive handler.
    void RegisterRPCName(const std::string& name);
    void RPC(NetworkViewBase& view, const std::string& name, int mode, const PackArguments& pack);
    void RPCToPlayer(NetworkViewBase& view, const std::string& name, int player, const PackArguments& pack);
    void RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    void SetReceivingEnabled(int player, int group, bool enabled);
    void SetSendingGlobal(int group, bool enabled);
    void SetSendingSpecific(int player, int group, bool enabled);

    // Instantiation and destruction on every peer.
    bool SendInstantiate(const BitStream& payload, const NetworkViewID& firstViewID, uint32_t group);
    void Destroy(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int player);

    void SetSendRate(float rate) { m_SendRate = rate; }
    float GetSendRate() const { return m_SendRate; }
    // The real time the periodic state send is measured against; a clock of its own by default.
    void SetTimeSource(std::function<double()> source) { m_Time = std::move(source); }
    int FindPlayerIndex(const SystemAddress& address) const;
    const ConnectedPlayer* FindPlayer(int index) const;
    // Whether messages of the group go to the player at the address; false, logged at level 1,
    // for an address no player has.
    bool SendsGroupTo(const SystemAddress& address, uint32_t group);
    SystemAddress GetOwnAddress() const;

    int InitializeServer(int connections, int listenPort, bool useNat);
    int ConnectToSingleIP(const std::string& address, int remotePort, int localPort,
                          const std::string& password);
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
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPort(uint16_t port) { m_ProxyAddress.port = port; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // Resets the connection test: its result is undetermined again.
    void SetConnectionTesterAddress(const SystemAddress& address);
    const SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    // The tester's address, taken from its setting first when it is not set.
    const SystemAddress& ResolveConnectionTesterAddress()
    {
        Resolve(kConnectionTesterService, m_ConnectionTesterAddress);
        return m_ConnectionTesterAddress;
    }
    // The stored result unless forced or undetermined; otherwise the test's current step.
    int TestConnection(bool natTest, bool force);
    int GetLastTestResult() const { return m_LastTestResult; }
    ConnectionTestClient* GetConnectionTest() { return m_ConnectionTest.get(); }
    // Packets the filter takes (the master server's) are not dispatched here.
    typedef std::function<bool(const PeerPacket& packet)> PacketFilter;
    void SetMasterServerFilter(PacketFilter filter) { m_MasterServerFilter = std::move(filter); }
    // A log line when the debug level is at least level.
    void LogAtLevel(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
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
    // -1 takes the current number of players.
    void SetMaxConnections(int count);
    // The peer's last round trip to the player in milliseconds; -1 for an unknown player.
    int GetLastPing(int player) const;
    // While stopped, arriving packets wait in the peer until the queue runs again.
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    // The network time in seconds.
    double GetTime() const { return static_cast<double>(PeerTimeMs()) / 1000.0; }
    Peer& GetPeer() { return m_Peer; }
    // How often the counts of a link's repeated errors are logged (its first of each kind is logged at once).
    void SetErrorCountPeriod(uint64_t ms) { m_Throttle.SetPeriod(ms); }

private:
    int Connect(const std::string& host, int port, const std::string& password);
    bool Resolve(PeerService service, SystemAddress& address);
    // A server's peer takes incoming links; a client's holds only its slots.
    bool StartPeer(int slots, int port, bool incoming);
    // The message table: who may send which message to this peer type. A refusal is logged.
    bool AcceptsMessage(int id, const PeerPacket& packet);
    int SenderBitsOf(const PeerPacket& packet) const;
    void HandleRelayed(const PeerPacket& packet);
    void HandleProxyReply(BitStream& stream);
    void StartPingWorker(PingTime* ping);
    void JoinPingWorker();
    void ResetServiceDefaults();
    ConnectedPlayer* FindPlayerEntry(int index);
    void RegisterInternalRPCs();
    void ReceiveRPC(const std::string& name, BitStream& payload, const SystemAddress& sender, uint64_t time);
    bool SendToEntry(const std::string& name, const ConnectedPlayer& entry, const BitStream& stream,
                     uint32_t group, bool timestamp);
    void Broadcast(const std::string& name, const BitStream& stream, const SystemAddress& except,
                   bool timestamp, uint64_t time, uint32_t group);
    bool SendProxied(const std::string& name, const BitStream& stream, const SystemAddress* target,
                     bool timestamp, uint64_t time);
    void AddToBuffer(const std::string& name, int player, const NetworkViewID& viewID, uint32_t group,
                     const BitStream& stream);
    void SendBufferTo(const ConnectedPlayer& player);
    void RemoveBuffered(int player, const NetworkViewID& viewID, uint32_t groupMask);
    void SendViewStates();
    void SendState(NetworkViewBase& view, const SystemAddress& address, bool broadcast);
    bool PackState(NetworkViewBase& view, BitStream& stream, std::vector<uint8_t>* newState,
                   const std::vector<uint8_t>* oldState, uint8_t id);
    bool SendStateMessage(const ConnectedPlayer& player, const BitStream& message,
                          PeerReliability reliability, bool initial);
    void ReceiveState(const PeerPacket& packet);
    void ApplyState(NetworkViewBase& view, BitStream& stream, const NetworkMessageInfo& info, int id);
    void ReceiveInstantiate(BitStream& payload, const SystemAddress& sender, uint64_t time);
    void ReceiveDestroy(BitStream& payload, const SystemAddress& sender);
    // A client's instantiation on the server: false (logged) for foreign view ids or past the cap.
    bool TakeInstantiation(BitStream& body, int player);
    void ForgetInstantiations(int player);
    void ForgetInstantiatedView(const NetworkViewID& id);
    void ReceiveBatchRequest(const SystemAddress& sender);
    void ReceiveBatch(BitStream& payload, const SystemAddress& sender);
    bool IsViewRegistered(const NetworkViewBase* view) const;
    std::vector<NetworkViewBase*>& ListOf(NetworkViewBase& view);
    // relayedAddress: the client's own address reported by the proxy, unassigned for a direct client.
    void AcceptClient(const PeerPacket& packet, BitStream& stream, const SystemAddress& relayedAddress);
    void ApplyClientInit(const PeerPacket& packet, BitStream& stream);
    void ClientDisconnected(const SystemAddress& address);
    // The parts of HandlePacket: our link accepted, a link's end, the NAT facilitator's messages.
    void HandleConnectionAccepted(const PeerPacket& packet, const std::string& sender);
    void HandleLinkEnded(const PeerPacket& packet, int id, const std::string& sender);
    void HandleNatMessage(const PeerPacket& packet, int id, BitStream& stream, const std::string& sender);
    int NewInitIndex();
    void Notify(const char* message, int argument)
    {
        if (m_Notify)
            m_Notify(message, true, argument);
    }
    void Notify(const char* message)
    {
        if (m_Notify)
            m_Notify(message, false, 0);
    }
    void NetLog(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void NetErrorAlways(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // An error line of a kind: throttled while a remote packet is handled.
    void NetErrorLine(const std::string& kind, const std::string& text);

public:
    // A line of the log mode: through the throttle while a remote packet is handled (every line a
    // remote packet can cause goes this way, the "always" ones too), else written.
    void NetLine(int mode, const std::string& kind, const std::string& text, int instanceID);

private:
    void NetLogAlways(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Peer m_Peer;
    // While a remote packet is handled: its sender, whose errors go through the throttle.
    const SystemAddress* m_Handling = nullptr;
    LogThrottle m_Throttle;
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
    std::unique_ptr<ConnectionTestClient> m_ConnectionTest;
    int m_LastTestResult = -1;
    PacketFilter m_MasterServerFilter;
    SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    std::string m_IncomingPassword;
    uint16_t m_RelayPort = 0;
    std::thread m_PingThread;
    std::atomic<bool> m_PingBusy{false};
    std::deque<PingTime*> m_PingQueue;
    InstantiateHook m_Instantiate;
    ViewIDBatchAllocator m_Allocator;
    uint32_t m_LevelPrefix = 0;
    std::vector<BufferedRPC> m_RPCBuffer;
    // What the buffer holds per player and in all (calls, bytes), kept as calls come and go, so
    // that a call is judged in a look-up however full the buffer is.
    struct BufferedShare
    {
        int calls = 0;
        size_t bytes = 0;
        uint32_t address = 0; // of the player, for the count per address
    };
    std::map<int, BufferedShare> m_BufferedByPlayer;
    // Every client's calls per address (the players that left included), so that the calls of a
    // player who left count against the share of each player after it from its address.
    std::map<uint32_t, BufferedShare> m_BufferedByAddress;
    size_t m_BufferedBytes = 0;
    struct LiveInstantiation
    {
        int player = 0;
        std::vector<NetworkViewID> viewIDs; // those still alive; none for a prefab without views
    };
    std::vector<LiveInstantiation> m_Instantiations;
    std::vector<NetworkViewBase*> m_SynchronizedViews;
    std::vector<NetworkViewBase*> m_UnsynchronizedViews;
    std::vector<NetworkViewBase*> m_AllViews;
    float m_SendRate = 15.0F;
    double m_LastSendTime = -1.0;
    std::function<double()> m_Time;
    BitStream m_Scratch;
};

// A line of the network layer (its format, then the text made from it): while a session handles a
// remote packet on this thread, through that session's throttle, else written at once.
void LogNetworkLine(int mode, const char* format, const char* text, int instanceID = 0);
