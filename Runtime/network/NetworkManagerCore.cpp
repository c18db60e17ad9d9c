/*
 * Runs one peer's session as a server, a client or disconnected. PumpFrame services the socket
 * once, then takes the queued packets through the master-server filter, the message table in
 * AcceptsMessage and HandlePacket, which passes them to the handlers. These change the shared
 * state (peer type, player list, view id allocator) and report through Notify. Disconnect puts
 * that state back to idle, and runs before a server, a single-address or a GUID connection is set
 * up. Error lines caused by a remote packet go through a throttle kept by sender.
 */
#include "Runtime/network/NetworkManagerCore.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/StartThread.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/MasterServerClient.h"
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

// Writes straight to the log, past the throttle that NetLine applies. Text beyond 2047 characters
// is cut.
void Emit(int mode, const char* format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    LogMessage(text, 0, "", 0, mode);
}

// A plain function, so that PumpFrame can pass it to the throttle as the writer for its counts.
void EmitError(const std::string& line)
{
    LogMessage(line.c_str(), 0, "", 0, kErrorMode);
}

// The session handling a remote packet on this thread, whose throttle takes the lines it causes.
thread_local NetworkManagerCore* s_Handler = nullptr;

// A line's kind for the counts: its format, the values left out.
std::string KindOf(const char* format)
{
    // Lines that differ just in their values share one kind: "Failed to connect to proxy server at
    // %s\n" becomes: lines like "Failed to connect to proxy server at *".
    std::string kind = "lines like \"";
    for (const char* c = format; *c; ++c)
    {
        // A conversion is skipped up to its first letter, flags and width included, so "%08x"
        // turns into a single star. A percent sign that ends the format is copied as it is.
        if (*c == '%' && c[1] != 0)
        {
            ++c;
            while (*c && !std::isalpha(static_cast<unsigned char>(*c)))
                ++c;
            if (!*c)
                break;
            kind += '*';
        }
        else if (*c != '\n')
            kind += *c;
    }
    return kind + "\"";
}
} // namespace

NetworkManagerCore::NetworkManagerCore()
{
    // The peer's lines are about its own datagrams (a send while a player's packet is handled may
    // service the socket): never throttled as that player's.
    m_Peer.SetLogHook(
        [this](const std::string& line)
        {
            // With m_Handling null NetLine writes directly. The old value is put back afterwards,
            // so that the rest of the packet being handled is throttled again.
            const SystemAddress* handling = m_Handling;
            m_Handling = nullptr;
            // The line goes in as an argument, because a percent sign inside it would be read as a
            // conversion if it were the format.
            NetError("%s", line.c_str());
            m_Handling = handling;
        });
    RegisterInternalRPCs();
    // Disconnect doubles as the initializer here: it gives the session fields their idle values.
    Disconnect(0, true);
    ResetServiceDefaults();
}

NetworkManagerCore::~NetworkManagerCore()
{
    // Cleared first, so that nothing below can call out while the session is being taken down.
    m_Notify = nullptr;
    m_ConnectionTest.reset();
    m_Peer.Shutdown(0);
    // The worker thread uses this object, so it has to end before the members go. The pings still
    // queued hold the reference QueuePing took, which is given back here as no worker will run
    // them.
    JoinPingWorker();
    for (PingTime* ping : m_PingQueue)
        ping->Release();
}

// The addresses get a port but keep a binary address of 0, which Resolve reads as not looked up
// yet; the host is then looked up at first use. A test result of -1 likewise means none yet, so
// the next TestConnection starts a test.
void NetworkManagerCore::ResetServiceDefaults()
{
    SetUseNat(false);
    m_FacilitatorAddress = SystemAddress();
    m_FacilitatorAddress.port = GetServiceEndpoint(kFacilitatorService).port;
    m_ConnectionTesterAddress = SystemAddress();
    m_ConnectionTesterAddress.port = GetServiceEndpoint(kConnectionTesterService).port;
    m_ProxyAddress = SystemAddress();
    m_ProxyAddress.port = GetServiceEndpoint(kProxyService).port;
    m_UseProxy = false;
    m_ProxyPassword.clear();
    m_ConnectionTest.reset();
    m_LastTestResult = -1;
}

void NetworkManagerCore::SetConnectionTesterAddress(const SystemAddress& address)
{
    m_ConnectionTesterAddress = address;
    if (!m_ConnectionTest)
        m_ConnectionTest.reset(new ConnectionTestClient(*this));
    m_ConnectionTest->SetAddress(address);
    // A result from the previous tester says nothing about the new one, so it is dropped and the
    // next TestConnection runs again.
    m_LastTestResult = -1;
}

int NetworkManagerCore::TestConnection(bool natTest, bool force)
{
    // Callers can poll this: once there is a result other than -1 it is returned without a new
    // test, unless force is set. PumpFrame refreshes the stored value while a test client exists.
    if (m_LastTestResult != -1 && !force)
        return m_LastTestResult;
    if (!m_ConnectionTest)
    {
        if (!Resolve(kConnectionTesterService, m_ConnectionTesterAddress))
            NetErrorAlways(
                "Cannot resolve connection tester address, you must be connected to the internet before "
                "performing this or set the address to something accessible to you.");
        m_ConnectionTest.reset(new ConnectionTestClient(*this));
        m_ConnectionTest->SetAddress(m_ConnectionTesterAddress);
    }
    m_LastTestResult = m_ConnectionTest->Run(natTest);
    return m_LastTestResult;
}

void NetworkManagerCore::LogAtLevel(int level, const char* format, ...)
{
    if (m_DebugLevel < level)
        return;
    va_list args;
    va_start(args, format);
    Emit(kLogMode, format, args);
    va_end(args);
}

// Fills in the binary address of a service and leaves its port alone. An address that is already
// set, by hand or by an earlier call, is kept. On failure nothing is changed, so a later call
// tries again.
bool NetworkManagerCore::Resolve(PeerService service, SystemAddress& address)
{
    if (address.binaryAddress != 0)
        return true;
    const ServiceEndpoint endpoint = GetServiceEndpoint(service);
    SystemAddress resolved;
    if (endpoint.host.empty() || !SystemAddress::FromText(endpoint.host, address.port, resolved))
        return false;
    address.binaryAddress = resolved.binaryAddress;
    return true;
}

// The range is checked before the cast, because 65536 would wrap to port 0. A port outside it
// returns false without touching the peer.
bool NetworkManagerCore::StartPeer(int slots, int port, bool incoming)
{
    return port >= 0 && port <= 65535 &&
           m_Peer.Startup(slots, static_cast<uint16_t>(port), m_BindAddress, incoming);
}

void NetworkManagerCore::NetLog(int level, const char* format, ...)
{
    // At debug level 1, lines of level 0 and 1 pass and those of level 2 are dropped.
    if (m_DebugLevel < level)
        return;
    va_list args;
    va_start(args, format);
    Emit(kLogMode, format, args);
    va_end(args);
}

// A negative debug level silences these lines; NetErrorAlways is for those that must appear at any
// level.
void NetworkManagerCore::NetError(const char* format, ...)
{
    if (m_DebugLevel < 0)
        return;
    va_list args;
    va_start(args, format);
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The kind comes from the format rather than the finished text, so changing values cannot make
    // each line look new to the throttle.
    NetErrorLine(KindOf(format), text);
}

void NetworkManagerCore::NetErrorLine(const std::string& kind, const std::string& text)
{
    NetLine(kErrorMode, kind, text, 0);
}

void NetworkManagerCore::NetLine(int mode, const std::string& kind, const std::string& text, int instanceID)
{
    // What a remote link causes: its first line of each kind, then counts every few seconds.
    if (m_Handling)
        m_Throttle.Write(*m_Handling, kind, text, PeerTimeMs(),
                         [mode, instanceID](const std::string& line)
                         { LogMessage(line.c_str(), 0, "", 0, mode, instanceID); });
    else
        LogMessage(text.c_str(), 0, "", 0, mode, instanceID);
}

void NetworkManagerCore::NetErrorAlways(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    NetLine(kErrorMode, KindOf(format), text, 0);
}

void NetworkManagerCore::NetLogAlways(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    NetLine(kLogMode, KindOf(format), text, 0);
}

// Lets code without a session at hand log under the same throttle: the handler set on this thread,
// if there is one, takes the line. The text is already complete; format serves just to name its
// kind.
void LogNetworkLine(int mode, const char* format, const char* text, int instanceID)
{
    if (s_Handler)
        s_Handler->NetLine(mode, KindOf(format), text, instanceID);
    else
        LogMessage(text, 0, "", 0, mode, instanceID);
}

// Returns an error when the socket cannot be opened. Trouble with the facilitator or the proxy is
// logged and the call still returns kNetworkNoError, since the server itself is up by then.
int NetworkManagerCore::InitializeServer(int connections, int listenPort, bool useNat)
{
    // Security is not reset, so an incoming password or a security layer set up beforehand still
    // holds for the new server.
    Disconnect(200, false);
    m_MaxConnections = connections;
    SetUseNat(useNat);
    // 32 connections open 34 slots, while the incoming limit below is set to 32. The extra two
    // leave room for links that are not players'.
    if (connections < 0 || !StartPeer(connections + 2, listenPort, true))
    {
        NetErrorAlways("Failed to initialize network interface. Is the listen port already in use?");
        return kNetworkCreateSocketOrThreadFailure;
    }
    m_Peer.SetMaximumIncomingConnections(connections);
    // The server is player 0. AcceptClient raises the last index before using it, so the first
    // client becomes player 1.
    m_PlayerIndex = 0;
    m_LastPlayerIndex = 0;
    // Turns all 32 group bits on; Disconnect turns them off.
    m_SendingGroups = 0xFFFFFFFFu;
    m_Allocator.Reset(static_cast<int>(kViewIDBatchSize), m_MinimumViewIDs, 0, -1);
    // The server takes a batch for itself before any client can ask, from the allocator that later
    // supplies the clients.
    const int own = m_Allocator.AllocateBatch(0);
    if (own >= 0)
        m_Allocator.AddOwnBatch(static_cast<uint32_t>(own));
    m_PeerType = kServer;
    NetLog(1, "Running as server. Player ID is 0.");
    if (m_UseNat && !m_Peer.IsConnected(m_FacilitatorAddress))
    {
        const bool resolved = Resolve(kFacilitatorService, m_FacilitatorAddress);
        if (!resolved)
            NetErrorAlways(
                "Cannot resolve facilitator address, make sure you are connected to the internet before "
                "connecting to a server with NAT punchthrough enabled");
        if (!resolved || !m_Peer.Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, ""))
            NetErrorAlways("Failed to connect to NAT facilitator\n");
    }
    // Without a proxy the server is ready now. With one the notification waits for the proxy's
    // answer, which HandleProxyReply handles.
    if (!m_UseProxy)
    {
        Notify("OnServerInitialized", m_PlayerIndex);
        return kNetworkNoError;
    }
    const bool resolved = Resolve(kProxyService, m_ProxyAddress);
    if (!resolved)
        NetErrorAlways(
            "Cannot resolve proxy address, make sure you are connected to the internet before connecting "
            "to a server.");
    if (!resolved || !m_Peer.Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword))
        NetErrorAlways("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str());
    return kNetworkNoError;
}

int NetworkManagerCore::ConnectToSingleIP(const std::string& address, int remotePort, int localPort,
                                          const std::string& password)
{
    // Unlike the start of a server, this also clears the incoming password and the security layer.
    Disconnect(200, true);
    if (!StartPeer(2, localPort, false))
    {
        NetErrorAlways("Failed to initialize network connection before connecting.");
        return kNetworkCreateSocketOrThreadFailure;
    }
    return Connect(address, remotePort, password);
}

// Only starts the way to the server. Once the facilitator accepts, HandleConnectionAccepted opens
// the NAT towards the stored target, and when that succeeds HandleNatMessage makes the real
// connection with the stored password.
int NetworkManagerCore::ConnectToGuid(uint64_t guid, int systemIndex, int localPort,
                                      const std::string& password)
{
    SetUseNat(true);
    Disconnect(200, true);
    if (!StartPeer(2, localPort, false))
    {
        NetErrorAlways("Failed to initialize network connection before connecting.");
        return kNetworkCreateSocketOrThreadFailure;
    }
    if (!Resolve(kFacilitatorService, m_FacilitatorAddress) ||
        !m_Peer.Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, ""))
    {
        NetErrorAlways("Failed to connect to NAT facilitator at %s\n",
                       m_FacilitatorAddress.ToString().c_str());
        return kNetworkCreateSocketOrThreadFailure;
    }
    NetLog(1, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    // Stored after Disconnect, which clears m_ServerPassword.
    if (!password.empty())
        m_ServerPassword = password;
    m_NatTargetGuid = guid;
    m_NatTargetIndex = systemIndex;
    return kNetworkNoError;
}

void NetworkManagerCore::SetUseNat(bool on)
{
    if (on == m_UseNat)
        return;
    m_UseNat = on;
    m_Peer.SetNatPunchthroughAttached(on);
}

void NetworkManagerCore::InitializeSecurity()
{
    if (m_Peer.IsActive())
        NetErrorAlways("You may not be connected when initializing security layer.");
    else
        m_Peer.InitializeSecurity();
}

void NetworkManagerCore::SetFacilitatorAddressFromMasterServer(const SystemAddress& address)
{
    m_Peer.CloseConnection(m_FacilitatorAddress, true);
    // The old address is remembered so that HandleLinkEnded can recognize the end of that link on
    // a server and ignore it, instead of treating it as a lost facilitator or player.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    // A link to the new facilitator is requested while the old one still counts as connected.
    // Otherwise the address is just stored for later use.
    if (m_Peer.IsConnected(m_PreviousFacilitatorAddress) &&
        !m_Peer.Connect(address.ToString(false), address.port, ""))
        NetErrorAlways("Internal problem connecting to new facilitator address");
}

// A return of kNetworkNoError means that a request went out. Whether it was accepted arrives later
// as a packet and is handled in HandlePacket.
int NetworkManagerCore::Connect(const std::string& host, int port, const std::string& password)
{
    SetUseNat(false);
    if (m_UseProxy)
    {
        if (!Resolve(kProxyService, m_ProxyAddress) ||
            !m_Peer.Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword))
        {
            NetErrorAlways("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return kNetworkCreateSocketOrThreadFailure;
        }
        NetLog(1, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // The link made here ends at the proxy. The server's own address is kept until that link
        // is accepted, and then goes out in the proxy init request.
        SystemAddress server;
        if (port >= 0 && port <= 65535 && SystemAddress::FromText(host, static_cast<uint16_t>(port), server))
            m_ServerAddress = server;
        if (!password.empty())
            m_ServerPassword = password;
        NetLog(1, "Running as client. No player ID set yet.");
        return kNetworkNoError;
    }
    if (port < 0 || port > 65535 || !m_Peer.Connect(host, static_cast<uint16_t>(port), password))
    {
        NetErrorAlways(
            "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
            "existing connections.");
        return kNetworkIncorrectParameters;
    }
    NetLog(1, "Running as client. No player ID set yet.");
    return kNetworkNoError;
}

// With several addresses none is connected to directly. Each is pinged, and the first to answer
// gets the connection in HandlePacket; PumpFrame reports a failure when no pong comes in time.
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
    // Kept for the connection made when a pong arrives, since the password is not passed along
    // with the ping.
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& address : addresses)
    {
        if (address.empty())
            continue;
        // The first usable address starts the peer, and the following ones share it.
        if (!m_Peer.IsActive() && !StartPeer(2, localPort, false))
        {
            NetErrorAlways("Failed to initialize network connection before connecting.");
            return kNetworkCreateSocketOrThreadFailure;
        }
        if (remotePort >= 0 && remotePort <= 65535)
            m_Peer.Ping(address, static_cast<uint16_t>(remotePort));
        m_PingConnectPending = true;
        // Set again for each address, so the wait counts from the last ping sent.
        m_PingConnectStart = WallClockSeconds();
    }
    return kNetworkNoError;
}

void NetworkManagerCore::SetMaxConnections(int count)
{
    // -1 closes the door behind those already in: with three players connected the limit becomes
    // 3.
    if (count == -1)
        count = static_cast<int>(m_Players.size());
    m_Peer.SetMaximumIncomingConnections(count);
    m_MaxConnections = count;
}

int NetworkManagerCore::GetLastPing(int player) const
{
    const ConnectedPlayer* found = FindPlayer(player);
    // -1 stands for a player that is not in the list.
    return found ? m_Peer.GetLastPing(found->address) : -1;
}

void NetworkManagerCore::Disconnect(int timeoutMs, bool resetSecurity)
{
    m_Peer.Shutdown(timeoutMs);
    // Read before the type is overwritten, so a peer that was already idle sends no notification.
    // The type changes before Notify runs, so a handler sees a disconnected peer, while the player
    // list is still filled.
    const bool wasConnected = m_PeerType == kServer || m_PeerType == kClient;
    m_PeerType = kDisconnected;
    if (wasConnected)
        Notify("OnDisconnectedFromServer", kIDDisconnectionNotification);
    if (resetSecurity)
    {
        m_Peer.DisableSecurity();
        SetIncomingPassword("");
    }
    m_Players.clear();
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_ServerAddress = SystemAddress();
    m_ServerPassword.clear();
    // -1 means that no player number has been given.
    m_PlayerIndex = -1;
    m_LastPlayerIndex = 0;
    m_PingConnectPending = false;
    m_InitIndices.clear();
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_BufferedByPlayer.clear();
    m_BufferedByAddress.clear();
    m_BufferedBytes = 0;
    m_Instantiations.clear();
    m_LastSendTime = -1.0;
    // The views forget which initial states they have sent, since the init indices start again
    // from 0 in the next session and would otherwise seem served.
    for (NetworkViewBase* view : m_AllViews)
        view->ForgetInitialState();
}

void NetworkManagerCore::OnQuit(bool quitRequested)
{
    // The frame loop's quit hook may come without a requested quit, and the session is then left
    // as it is.
    if (!quitRequested)
        return;
    Disconnect(100, true);
    SetMinimumAllocatableViewIDs(100);
    m_MaxConnections = 0;
    // Waits for a ping still in progress, so the thread does not run on past the reset.
    JoinPingWorker();
    ResetServiceDefaults();
}

void NetworkManagerCore::QueuePing(PingTime* ping)
{
    if (!ping)
        return;
    // This reference belongs to the queue or the worker, so the caller may release its own before
    // the ping is done.
    ping->Retain();
    // One worker runs at a time. Of three pings queued in a row the first starts at once, and the
    // other two wait for PumpFrame to start them one by one.
    if (m_PingBusy)
        m_PingQueue.push_back(ping);
    else
        StartPingWorker(ping);
}

void NetworkManagerCore::StartPingWorker(PingTime* ping)
{
    // The last worker has finished but its thread may still be joinable, and a thread object in
    // that state must be joined before it takes a new thread.
    JoinPingWorker();
    // Set before the thread starts, because the worker clears it at its end. Set afterwards, it
    // could overwrite that clear and block the queue for good.
    m_PingBusy = true;
    // A ping that cannot start stays not done, as one whose socket cannot be made.
    if (!StartThread(m_PingThread, "Ping",
                     [this, ping]
                     {
                         PingWorker(ping);
                         m_PingBusy = false;
                     }))
    {
        // No worker will clear the flag or run the ping, so both the flag and the reference are
        // given back here.
        m_PingBusy = false;
        ping->Release();
    }
}

void NetworkManagerCore::JoinPingWorker()
{
    if (m_PingThread.joinable())
        m_PingThread.join();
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
    // Reached when no listed player has this index; a match returns from inside the loop.
    NetErrorAlways("Couldn't close connection because the player is not connected.");
}

void NetworkManagerCore::PumpFrame()
{
    // Five seconds without a pong end the attempt made by ConnectToIPs.
    if (m_PingConnectPending && WallClockSeconds() - m_PingConnectStart > 5.0)
    {
        // Cleared before the notification, so a handler that starts a new attempt does not have
        // its flag wiped afterwards.
        m_PingConnectPending = false;
        NetError("Unable to connect internally to NAT target(s), no response.");
        Notify("OnFailedToConnect", kNetworkInternalDirectConnectFailed);
    }
    // Starts at most one waiting ping a frame, and none while the worker is busy.
    if (!m_PingQueue.empty() && !m_PingBusy)
    {
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPingWorker(ping);
    }
    if (m_ConnectionTest)
        m_LastTestResult = m_ConnectionTest->Update();
    // One service of the socket a frame (within its budget), then what it brought: packets that
    // arrive meanwhile wait for the next frame, so a flood cannot hold the frame.
    if (m_MessageQueueRunning && m_Peer.IsActive())
        m_Peer.ServiceSocket();
    // Both conditions are tested again for each packet, because handling one can disconnect the
    // peer or stop the message queue. Packets left by a stopped queue are not taken this frame.
    while (m_MessageQueueRunning && m_Peer.IsActive())
    {
        std::unique_ptr<PeerPacket> packet = m_Peer.ReceiveQueued();
        if (!packet)
            break;
        // The filter comes before the message table, which refuses the master server's own
        // messages. A packet it takes goes no further.
        if (m_MasterServerFilter && m_MasterServerFilter(*packet))
            continue;
        // Events made by our own peer leave both handlers null, so the lines they cause are
        // written in full.
        if (!packet->local)
        {
            // Points into the packet, which is destroyed at the end of this turn, so it has to be
            // cleared before then.
            m_Handling = &packet->sender;
            s_Handler = this;
        }
        HandlePacket(*packet);
        m_Handling = nullptr;
        s_Handler = nullptr;
        // Once a link has ended, the line counts kept for its address are dropped.
        if (packet->local && !packet->data.empty() &&
            (packet->data[0] == kIDDisconnectionNotification || packet->data[0] == kIDConnectionLost))
            m_Throttle.Forget(packet->sender);
    }
    // The replies leave in this frame, as they would with another service; the states go at the next.
    m_Peer.Flush();
    // Writes the counts that have come due, even in a frame without packets.
    m_Throttle.Flush(PeerTimeMs(), &EmitError);
    // Tested again, as a handler may have shut the peer down in the loop above.
    if (m_Peer.IsActive())
        SendViewStates();
}

namespace
{
// Who a packet comes from, as far as the message table cares.
enum SenderBits
{
    kFromPeer = 1,    // made by our own peer: connection events, pongs
    kFromServer = 2,  // the server this client connects to (the proxy for a proxied client)
    kFromPlayer = 4,  // a connected player, on a server
    kFromNewLink = 8, // a link to a server that is not yet a player nor a service
    kFromFacilitator = 16,
    kFromProxy = 32, // the relay proxy, on a server that uses it
};

// One bit for each peer type, so that a table row can name several. AcceptsMessage shifts 1 by the
// current type to test them.
enum PeerTypeBits
{
    kOnDisconnected = 1 << kDisconnected,
    kOnServer = 1 << kServer,
    kOnClient = 1 << kClient,
    kOnAny = kOnDisconnected | kOnServer | kOnClient,
};

// Both masks have to match for a message to be taken, so a row with 0 in them is known by name but
// refused everywhere.
struct MessageRule
{
    int id;
    const char* name;
    int peerTypes; // where the message is taken
    int senders;   // from whom
};

// Every message the session knows, and who may send it to which peer type. Messages of the
// outside services themselves (to the proxy, the tester, the master server) are taken nowhere here.
const MessageRule kMessageRules[] = {
    {kIDRemoteProcedureCall, "remote procedure call", kOnServer | kOnClient, kFromPlayer | kFromServer},
    {kIDConnectionRequestAccepted, "connection request accepted", kOnAny, kFromPeer},
    {kIDConnectionAttemptFailed, "connection attempt failed", kOnAny, kFromPeer},
    {kIDAlreadyConnected, "already connected", kOnAny, kFromPeer},
    {kIDNewIncomingConnection, "new incoming connection", kOnAny, kFromPeer},
    {kIDNoFreeIncomingConnections, "no free incoming connections", kOnAny, kFromPeer},
    {kIDDisconnectionNotification, "disconnection notification", kOnAny, kFromPeer},
    {kIDConnectionLost, "connection lost", kOnAny, kFromPeer},
    {kIDPublicKeyMismatch, "public key mismatch", kOnAny, kFromPeer},
    {kIDConnectionBanned, "connection banned", kOnAny, kFromPeer},
    {kIDInvalidPassword, "invalid password", kOnAny, kFromPeer},
    {kIDModifiedPacket, "packet modified", kOnAny, kFromPeer},
    {kIDPong, "pong", kOnAny, kFromPeer},
    {kIDNatTargetNotConnected, "NAT target not connected", kOnAny, kFromFacilitator},
    {kIDNatTargetConnectionLost, "NAT target connection lost", kOnAny, kFromFacilitator},
    {kIDNatPunchthroughFailed, "NAT punch-through failed", kOnAny, kFromFacilitator},
    {kIDNatPunchthroughSucceeded, "NAT punch-through succeeded", kOnAny, kFromPeer},
    {kIDDatabaseQueryReply, "master server query reply", 0, 0},
    {kIDDatabaseUnknownTable, "master server unknown table", 0, 0},
    {kIDDatabaseIncorrectPassword, "master server wrong password", 0, 0},
    {kIDNatTypeDetectionResult, "NAT type detection result", 0, 0},
    {kNetMsgStateUpdate, "NetMsgStateUpdate", kOnServer | kOnClient, kFromPlayer | kFromServer},
    {kNetMsgStateInitial, "NetMsgStateInitial", kOnServer | kOnClient, kFromPlayer | kFromServer},
    {kNetMsgClientInit, "NetMsgClientInit", kOnDisconnected, kFromServer},
    {kNetMsgRemoveRPCs, "NetMsgRemoveRPCs", kOnServer, kFromPlayer},
    {kNetMsgRequestClientInit, "NetMsgRequestClientInit", kOnServer, kFromNewLink},
    {kNetMsgProxyClientInit, "NetMsgProxyClientInit", 0, 0},
    {kNetMsgToServerViaProxy, "NetMsgToServerViaProxy", 0, 0},
    {kNetMsgToClientViaProxy, "NetMsgToClientViaProxy", 0, 0},
    {kNetMsgFromClientViaProxy, "NetMsgFromClientViaProxy", kOnServer, kFromProxy},
    {kNetMsgProxyServerInit, "NetMsgProxyServerInit", kOnServer, kFromProxy},
    {kIDMasterServerIdentifier, "master server identifier", 0, 0},
    {kIDMasterServerRedirect, "master server redirect", 0, 0},
    {kIDMasterServerMessage, "master server text", 0, 0},
    {kNetMsgTesterRequest, "NetMsgTesterRequest", 0, 0},
    {kNetMsgTesterPortBlocked, "NetMsgTesterPortBlocked", 0, 0},
};

const MessageRule* FindMessageRule(int id)
{
    for (const MessageRule& rule : kMessageRules)
        if (rule.id == id)
            return &rule;
    return nullptr;
}
} // namespace

// Works out all the roles the sender has at this moment. Several can hold at once, and one that
// the rule allows is enough.
int NetworkManagerCore::SenderBitsOf(const PeerPacket& packet) const
{
    // A local event may carry a remote address as its sender, so it is sorted out before the
    // addresses are compared.
    if (packet.local)
        return kFromPeer;
    const SystemAddress& from = packet.sender;
    int bits = 0;
    // A proxied client receives its server's messages from the proxy, so that is the address to
    // compare with.
    const SystemAddress& server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (m_PeerType != kServer && server.binaryAddress != 0 && from == server)
        bits |= kFromServer;
    // A binary address of 0 means that the service is not set, and it must not match a sender.
    const bool facilitator = m_FacilitatorAddress.binaryAddress != 0 && from == m_FacilitatorAddress;
    const bool proxy = m_ProxyAddress.binaryAddress != 0 && from == m_ProxyAddress;
    if (facilitator)
        bits |= kFromFacilitator;
    if (m_PeerType == kServer && m_UseProxy && proxy)
        bits |= kFromProxy;
    if (m_PeerType == kServer)
    {
        // Services are kept out of the new links, so a facilitator that sends a client init
        // request is refused rather than made a player. A listed player keeps its role even if its
        // address is also that of a service.
        const bool service =
            facilitator || proxy ||
            (m_ConnectionTesterAddress.binaryAddress != 0 && from == m_ConnectionTesterAddress) ||
            (!m_MasterServerAddress.IsUnassigned() && from == m_MasterServerAddress);
        if (FindPlayerIndex(from) >= 0)
            bits |= kFromPlayer;
        else if (!service)
            bits |= kFromNewLink;
    }
    return bits;
}

bool NetworkManagerCore::AcceptsMessage(int id, const PeerPacket& packet)
{
    const MessageRule* rule = FindMessageRule(id);
    if (!rule)
        return true; // reported as unhandled
    // For example, kNetMsgClientInit is taken while disconnected. ApplyClientInit makes the peer a
    // client, so a second one from the same server is refused and cannot change the player number.
    if ((rule->peerTypes & (1 << m_PeerType)) != 0 && (rule->senders & SenderBitsOf(packet)) != 0)
        return true;
    // The kind is written by hand because the text is not made from a format. It keeps the id and
    // name and leaves out the sender, so each refused message type is counted separately.
    if (m_DebugLevel >= 0)
        NetErrorLine("lines like \"Refused message " + std::to_string(id) + " (" + rule->name + ") from *\"",
                     "Refused message " + std::to_string(id) + " (" + rule->name + ") from " +
                         packet.sender.ToString());
    return false;
}

// Whoever accepted our request decides the next step: the facilitator starts the NAT punch for a
// client, the proxy is asked to relay for a server, and otherwise a client asks to be let in.
void NetworkManagerCore::HandleConnectionAccepted(const PeerPacket& packet, const std::string& sender)
{
    const bool fromFacilitator = packet.sender == m_FacilitatorAddress;
    const bool fromProxy = m_ProxyAddress.binaryAddress != 0 && packet.sender == m_ProxyAddress;
    if (fromFacilitator && m_UseNat && m_PeerType != kServer)
    {
        NetLog(1, "Connected to facilitator at %s\n", sender.c_str());
        NetLog(1, "Doing NAT punch through to %s using %s\n", GuidToString(m_NatTargetGuid).c_str(),
               sender.c_str());
        // The target was stored by ConnectToGuid. The outcome comes back as one of the NAT
        // messages.
        m_Peer.OpenNat(m_NatTargetGuid, m_FacilitatorAddress);
    }
    else if (fromFacilitator && m_PeerType == kServer)
        NetLog(1, "Connected to facilitator at %s\n", sender.c_str());
    else if (fromProxy && m_PeerType == kServer)
    {
        if (!m_UseProxy)
            NetErrorAlways("Connected to proxy server but proxy support not enabled.");
        else
        {
            // The proxy answers this with the port it relays on, and the server is announced as
            // ready when that answer arrives.
            BitStream init;
            WriteProxyServerInit(init);
            if (!m_Peer.Send(init, kReliableOrdered, m_ProxyAddress, false))
                NetErrorAlways("Failed to send server init to proxy server.");
            NetLog(1, "Sending init req. to proxy server at %s", sender.c_str());
        }
    }
    else
    {
        // Being linked is not yet being a player. The server gives out a player number in answer
        // to this request, and until then the peer type stays disconnected.
        BitStream request;
        SystemAddress to = packet.sender;
        if (m_UseProxy)
        {
            WriteProxyClientInit(request, m_ServerAddress, m_UseNat);
            NetLog(1, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        }
        else
        {
            // From here on SenderBitsOf knows this address as the server, without which the client
            // init that follows would be refused.
            m_ServerAddress = packet.sender;
            WriteRequestClientInit(request);
        }
        if (!m_Peer.Send(request, kReliableOrdered, to, false))
            NetErrorAlways("Failed to send client init to server.");
        NetLog(1, "Connected to %s\n", sender.c_str());
    }
}

void NetworkManagerCore::HandleLinkEnded(const PeerPacket& packet, int id, const std::string& sender)
{
    const bool serving = m_PeerType == kServer;
    // Losing one of these service links does not end the session, so nothing is changed or
    // announced.
    if ((serving && !m_MasterServerAddress.IsUnassigned() && packet.sender == m_MasterServerAddress) ||
        (serving && !m_PreviousFacilitatorAddress.IsUnassigned() &&
         packet.sender == m_PreviousFacilitatorAddress) ||
        (m_ConnectionTesterAddress.binaryAddress != 0 && packet.sender == m_ConnectionTesterAddress))
        return;
    // A server keeps its facilitator link up so that clients can still reach it through NAT, and
    // therefore asks for it again at once.
    if (serving && m_FacilitatorAddress.binaryAddress != 0 && packet.sender == m_FacilitatorAddress)
    {
        if (m_Peer.Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, ""))
            NetLogAlways("Connection lost to NAT facilitator, reconnecting.\n");
        else
            NetErrorAlways("Failed to reconnect to NAT facilitator at %s\n", sender.c_str());
    }
    else if (m_ProxyAddress.binaryAddress != 0 && packet.sender == m_ProxyAddress)
    {
        NetLog(2, "Lost connection to proxy server at %s", sender.c_str());
        if (m_PeerType == kClient)
            Notify("OnDisconnectedFromServer", id);
    }
    else if (serving)
    {
        // Looked up before ClientDisconnected removes the entry. The log shows -1 for an address
        // that was not a player.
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
        // The notification goes out first here, so a handler still sees the client state and the
        // server in the player list.
        Notify("OnDisconnectedFromServer", id);
        m_PeerType = kDisconnected;
        m_Players.clear();
    }
}

void NetworkManagerCore::HandleNatMessage(const PeerPacket& packet, int id, BitStream& stream,
                                          const std::string& sender)
{
    switch (id)
    {
    case kIDNatTargetNotConnected:
    case kIDNatTargetConnectionLost:
    {
        // Stays 0 in the message if the packet is too short to hold the id.
        uint64_t guid = 0;
        stream.ReadU64(guid);
        if (id == kIDNatTargetNotConnected)
            NetErrorAlways("NAT target %s not connected to NAT facilitator %s\n", GuidToString(guid).c_str(),
                           sender.c_str());
        else
            NetErrorAlways("Connection to target %s lost\n", GuidToString(guid).c_str());
        Notify("OnFailedToConnect", id);
        break;
    }
    case kIDNatPunchthroughFailed:
    {
        bool initiated = false;
        stream.ReadBit(initiated);
        // The side that began the punch is the one waiting for a connection, so it alone is
        // notified of the failure.
        if (initiated)
        {
            NetErrorAlways("Initiating NAT punchthrough attempt to target %s failed\n",
                           GuidToString(packet.guid).c_str());
            Notify("OnFailedToConnect", id);
        }
        else
            NetErrorAlways("Receiving NAT punchthrough attempt from target %s failed\n",
                           GuidToString(packet.guid).c_str());
        break;
    }
    case kIDNatPunchthroughSucceeded:
    {
        uint8_t initiated = 0;
        stream.ReadU8(initiated);
        // Just the initiating side connects now; the other one waits for that connection to come
        // in.
        if (initiated != 0)
        {
            NetLog(1, "Successfully performed NAT punchthrough to %s\n", sender.c_str());
            m_ServerAddress = packet.sender;
            if (!m_Peer.Connect(packet.sender.ToString(false), packet.sender.port, m_ServerPassword))
                NetErrorAlways(
                    "Failed to connect. This is caused by an incorrect parameters, internal error or too "
                    "many existing connections.");
        }
        else
            NetLog(1, "Successfully accepted NAT punchthrough connection from %s\n", sender.c_str());
        break;
    }
    default:
        break;
    }
}

void NetworkManagerCore::HandlePacket(const PeerPacket& packet)
{
    const int id = PacketIdentifier(packet.data.data(), packet.data.size());
    // A negative identifier passes here and is dropped by the switch, as it has no row in the
    // table.
    if (id >= 0 && !AcceptsMessage(id, packet))
        return;
    const std::string sender = packet.sender.ToString();
    BitStream stream(packet.data.data(), packet.data.size());
    // Moves the stream past the message identifier. A timestamped packet has it as the tenth byte,
    // so 80 bits are skipped and the packet must hold at least ten bytes; any other packet starts
    // with it, so 8 bits are skipped.
    stream.IgnoreBits(packet.data.size() > 9 && packet.data[0] == kNetIDTimestamp ? 80 : 8);
    switch (id)
    {
    case -1:
    case kIDConnectedPing:
        break;
    case kIDRemoteProcedureCall:
    {
        // Gets the whole packet rather than the stream, which has already been moved past the
        // identifier.
        const std::string error =
            m_Peer.HandleRPCPacket(packet.data.data(), packet.data.size(), packet.sender);
        if (!error.empty())
            NetError("%s", error.c_str());
        break;
    }
    case kIDConnectionRequestAccepted:
        HandleConnectionAccepted(packet, sender);
        break;
    case kIDConnectionAttemptFailed:
        NetErrorAlways("The connection request to %s failed. Are you sure the server can be connected to?",
                       sender.c_str());
        Notify("OnFailedToConnect", id);
        break;
    case kIDAlreadyConnected:
        NetError("Failed to connect to %s because this system is already connected. This can occur when the "
                 "network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 sender.c_str());
        Notify("OnFailedToConnect", id);
        break;
    case kIDNewIncomingConnection:
        // A connection coming back from the tester answers the test, so the result is taken now
        // instead of at the next Update.
        if (m_ConnectionTest && m_ConnectionTesterAddress.binaryAddress != 0 &&
            packet.sender == m_ConnectionTesterAddress)
        {
            m_ConnectionTest->ConnectedBack();
            m_LastTestResult = m_ConnectionTest->GetResult();
        }
        if (m_PeerType == kServer)
            NetLog(1, "New connection established (%s)", sender.c_str());
        else
        {
            // Only a server keeps incoming links. A client or an idle peer closes them again, the
            // tester's included.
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
        HandleLinkEnded(packet, id, sender);
        break;
    case kIDPublicKeyMismatch:
        NetErrorAlways(
            "We preset an RSA public key which does not match what the system we connected to is using.");
        Notify("OnFailedToConnect", id);
        break;
    case kIDConnectionBanned:
        NetErrorAlways("We are banned from the system we attempted to connect to.");
        Notify("OnFailedToConnect", id);
        break;
    case kIDInvalidPassword:
        if (m_ProxyAddress.binaryAddress != 0 && packet.sender == m_ProxyAddress)
            NetErrorAlways(
                "The proxy server is using a password and has refused our connection because we did not "
                "set it correctly.");
        else
            NetErrorAlways(
                "The remote system is using a password and has refused our connection because we did not "
                "set the correct password.");
        Notify("OnFailedToConnect", id);
        break;
    case kIDModifiedPacket:
        NetErrorAlways("A packet has been tampered with in transit.");
        break;
    case kIDPong:
        NetLog(0, "Received pong from %s", sender.c_str());
        if (m_PingConnectPending)
        {
            // Cleared so that pongs from the other pinged addresses do not start further
            // connections.
            m_PingConnectPending = false;
            Connect(packet.sender.ToString(false), packet.sender.port, m_ServerPassword);
        }
        break;
    case kIDNatTargetNotConnected:
    case kIDNatTargetConnectionLost:
    case kIDNatPunchthroughFailed:
    case kIDNatPunchthroughSucceeded:
        HandleNatMessage(packet, id, stream, sender);
        break;
    case kNetMsgStateUpdate:
    case kNetMsgStateInitial:
        ReceiveState(packet);
        break;
    case kNetMsgClientInit:
        ApplyClientInit(packet, stream);
        break;
    case kNetMsgRemoveRPCs:
    {
        int32_t player = 0;
        NetworkViewID viewID;
        uint32_t mask = 0;
        // The player number in the message is read to reach the fields after it. The calls to
        // remove are chosen by the sender's own index instead.
        if (!ReadRemoveRPCs(stream, player, viewID, mask))
        {
            NetError("Invalid remove RPCs message from %s", sender.c_str());
            break;
        }
        // A client removes only its own calls.
        const int from = FindPlayerIndex(packet.sender);
        if (from < 0)
            break;
        RemoveBuffered(from, viewID, mask);
        break;
    }
    case kNetMsgRequestClientInit:
        // The empty address tells AcceptClient that this client is linked directly and not through
        // the proxy.
        AcceptClient(packet, stream, SystemAddress());
        break;
    case kNetMsgFromClientViaProxy:
        HandleRelayed(packet);
        break;
    case kNetMsgProxyServerInit:
        HandleProxyReply(stream);
        break;
    default:
        // Reached by identifiers without a row in the table, which AcceptsMessage lets through so
        // that they are reported here.
        NetError("Unhandled message %d from %s", id, sender.c_str());
        break;
    }
}

// Unwraps a message that the proxy passes on for a client. The packet's sender is the proxy, so
// the address inside the envelope is the one used to find the player.
void NetworkManagerCore::HandleRelayed(const PeerPacket& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    SystemAddress client;
    stream.IgnoreBits(8);
    if (!ReadAddress(stream, client))
    {
        NetError("Unhandled relayed message %d from %s", -1, packet.sender.ToString().c_str());
        return;
    }
    const int inner = RelayedIdentifier(packet.data.data(), packet.data.size());
    // The envelope is one identifier byte and six address bytes, so the inner message starts at
    // byte 7.
    const size_t innerOffset = 7;
    switch (inner)
    {
    case kIDRemoteProcedureCall:
    {
        // The call is handled as the client's own: it gets the inner bytes and the client's
        // address.
        const std::string error = m_Peer.HandleRPCPacket(packet.data.data() + innerOffset,
                                                         packet.data.size() - innerOffset, client);
        if (!error.empty())
            NetError("Error receiving proxy RPC: %s", error.c_str());
        break;
    }
    case kIDDisconnectionNotification:
    {
        int index = -1;
        for (const ConnectedPlayer& p : m_Players)
            if (p.address == client)
                index = p.playerIndex;
        NetLog(1, "A proxied client has disconnected from this server. Player ID %d, IP %s", index,
               client.ToString().c_str());
        ClientDisconnected(client);
        break;
    }
    case kNetMsgStateUpdate:
    case kNetMsgStateInitial:
    {
        NetLog(2, "State update from client %s, through proxy", client.ToString().c_str());
        // Rebuilt as a packet that seems to come straight from the client, so ReceiveState needs
        // no case for relaying. It hides the identifier of the same name inside this block.
        PeerPacket inner;
        inner.data.assign(packet.data.begin() + static_cast<long>(innerOffset), packet.data.end());
        inner.sender = client;
        inner.guid = packet.guid;
        ReceiveState(inner);
        break;
    }
    case kNetMsgRequestClientInit:
    {
        // The proxy puts its own version in front of the client's. It has to be read here, so that
        // the next number AcceptClient reads is the protocol version.
        int32_t proxyVersion = 0;
        stream.IgnoreBits(8);
        if (!stream.ReadI32(proxyVersion))
        {
            NetError("Invalid client init request from %s", client.ToString().c_str());
            break;
        }
        NetLog(2, "Proxy version %d", proxyVersion);
        AcceptClient(packet, stream, client);
        break;
    }
    default:
        NetError("Unhandled relayed message %d from %s", inner, client.ToString().c_str());
        break;
    }
}

void NetworkManagerCore::HandleProxyReply(BitStream& stream)
{
    int32_t version = 0;
    uint16_t port = 0;
    if (!ReadProxyServerReply(stream, version, port))
    {
        NetError("Invalid reply from proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }
    NetLog(2, "Proxy version %d", version);
    // Port 0 means that the proxy had none to give. Scripts tell the cases apart by the argument:
    // -2 for a relayed server, -1 for a failed relay, and 0, the server's player index, without a
    // proxy.
    if (port != 0)
    {
        m_RelayPort = port;
        NetLog(2, "Successfully initialized relay service from proxy server. Using port %u.", port);
        Notify("OnServerInitialized", -2);
    }
    else
    {
        NetLog(2, "Failed to initialize relay service from proxy server. No available ports reported.");
        Notify("OnServerInitialized", -1);
    }
}

// Gives a client the lowest free slot for its record in the views. Unlike player numbers these are
// reused, which keeps them small: with slots 0 and 2 taken it returns 1, and with 0 to 2 taken it
// adds slot 3.
int NetworkManagerCore::NewInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
    {
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            const int index = static_cast<int>(i);
            // A reused index belongs to a new player: it has to get every initial state again.
            for (NetworkViewBase* view : m_AllViews)
            {
                view->SetInitialStateSent(index, false);
                view->SetScope(index, true);
            }
            return index;
        }
    }
    // A slot added at the end has no earlier owner in this session, so unlike above there is no
    // sent state to clear.
    m_InitIndices.push_back(true);
    const int index = static_cast<int>(m_InitIndices.size()) - 1;
    for (NetworkViewBase* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

// Turns a new link, direct or relayed, into a player: it checks the request, adds the list entry,
// sends the init message with the player number and view id batches, then sends the buffered
// calls. A refused request changes nothing and is not answered here.
void NetworkManagerCore::AcceptClient(const PeerPacket& packet, BitStream& stream,
                                      const SystemAddress& relayedAddress)
{
    const bool relayed = !relayedAddress.IsUnassigned();
    int32_t version = 0;
    if (!stream.ReadI32(version))
    {
        NetError("Invalid client init request from %s", packet.sender.ToString().c_str());
        return;
    }
    // A relayed client's password never reaches us, so a protected server cannot take one.
    if (relayed && m_Peer.HasIncomingPassword())
    {
        NetError("Refused proxied client %s: this server is password protected",
                 relayedAddress.ToString().c_str());
        return;
    }
    const SystemAddress& address = relayed ? relayedAddress : packet.sender;
    const int known = FindPlayerIndex(address);
    // A repeated request would give one address two entries and a second set of view id batches.
    if (known >= 0)
    {
        NetError("Refused a second client init request from %s, already player %d",
                 address.ToString().c_str(), known);
        return;
    }
    // Numbers go up and are not given out again within a session, even after a player has left.
    ++m_LastPlayerIndex;
    const int player = m_LastPlayerIndex;
    NetLog(2, "Network protocol version %d connected", version);

    ConnectedPlayer entry;
    entry.playerIndex = player;
    entry.initIndex = NewInitIndex();
    entry.address = relayed ? relayedAddress : packet.sender;
    entry.relayed = relayed;
    entry.guid = GuidToString(packet.guid);
    m_Players.push_back(entry);
    BitStream message;
    // The reply to a relayed client is sent to the proxy, so the client's address goes in front to
    // tell the proxy whom it is for.
    if (relayed)
    {
        NetLog(1, "Registering new proxied client %s", relayedAddress.ToString().c_str());
        message.WriteU8(kNetMsgToClientViaProxy);
        WriteAddress(message, relayedAddress);
    }

    ClientInitMessage init;
    init.serverPlayer = 0;
    init.clientPlayer = player;
    init.batchSize = kViewIDBatchSize;
    const uint32_t count = ClientInitBatchCount(m_MinimumViewIDs, kViewIDBatchSize);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int batch = m_Allocator.AllocateBatch(player);
        // A batch that could not be allocated is left out, so the client may get fewer than count.
        if (batch >= 0)
            init.batches.push_back(static_cast<uint32_t>(batch));
    }
    NetLog(2, "Allocated %d batches of size %d for player %d", static_cast<int>(count),
           static_cast<int>(kViewIDBatchSize), player);
    WriteClientInit(message, init);
    if (m_Peer.Send(message, kReliableOrdered, packet.sender, false))
        NetLog(1, "Sent initalization to player %d", player);
    else
        NetErrorAlways("Failed to send initialization message to new client");
    // Has to follow the init message: until a client has applied that, it is still disconnected
    // and its message table refuses remote calls.
    SendBufferTo(entry);
    // Comes last, so a handler finds the player listed and the init message already sent.
    Notify("OnPlayerConnected", player);
}

// Completes the connection on the client: it takes over the player number and view id batches from
// the server and lists the server as its one player.
void NetworkManagerCore::ApplyClientInit(const PeerPacket& packet, BitStream& stream)
{
    ClientInitMessage init;
    if (!ReadClientInit(stream, init))
    {
        NetError("Invalid client init message from %s", packet.sender.ToString().c_str());
        return;
    }
    m_PlayerIndex = init.clientPlayer;
    // The reset comes before the batches are added, since it starts the allocator afresh for this
    // player.
    m_Allocator.Reset(static_cast<int>(init.batchSize), m_MinimumViewIDs, init.serverPlayer,
                      init.clientPlayer);
    for (uint32_t batch : init.batches)
        m_Allocator.AddReceivedBatch(batch);
    ConnectedPlayer server;
    server.playerIndex = init.serverPlayer;
    server.initIndex = 0;
    server.address = packet.sender;
    server.guid = GuidToString(packet.guid);
    m_Players.push_back(server);
    // From here on the message table takes remote calls and state updates from the server.
    m_PeerType = kClient;
    m_SendingGroups = 0xFFFFFFFFu;
    // The real server's address was needed for the proxy init request. Afterwards the traffic runs
    // by way of the proxy, so that address takes its place.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    Notify("OnConnectedToServer");
    NetLog(1, "Set player ID to %d\n", m_PlayerIndex);
}

void NetworkManagerCore::ClientDisconnected(const SystemAddress& address)
{
    if (FindPlayerIndex(address) < 0)
    {
        NetErrorAlways("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Every entry of the address goes; a notification may change the list meanwhile.
    for (;;)
    {
        // Searches from the start each time, because a handler may change the list and invalidate
        // the iterator. Entries already marked are passed over, so the loop ends.
        auto it =
            std::find_if(m_Players.begin(), m_Players.end(),
                         [&](const ConnectedPlayer& p) { return p.address == address && !p.disconnected; });
        if (it == m_Players.end())
            break;
        // Marked before the notification, so a nested call for the same address does not announce
        // this entry again.
        it->disconnected = true;
        // Both numbers are copied because the iterator may no longer be valid once Notify returns.
        const int index = it->playerIndex;
        const int initIndex = it->initIndex;
        Notify("OnPlayerDisconnected", index);
        // A handler may have called Disconnect, which empties this list, so the slot is checked
        // before it is freed for the next client.
        if (initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitIndices.size())
            m_InitIndices[static_cast<size_t>(initIndex)] = false;
        m_Allocator.ReleaseBatchesOf(index);
        ForgetInstantiations(index);
    }
    // Marked entries stay listed until every notification has run. The test on the mark spares an
    // entry that was added for the same address in the meantime.
    m_Players.erase(std::remove_if(m_Players.begin(), m_Players.end(),
                                   [&](const ConnectedPlayer& p)
                                   { return p.address == address && p.disconnected; }),
                    m_Players.end());
}
