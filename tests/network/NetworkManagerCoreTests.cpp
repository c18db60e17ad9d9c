// The session over two peers in one process on 127.0.0.0/8: server start, client init, the
// failure paths of connecting, the server leaving, and hostile packets.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/network/StatePacker.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{

// One side of a connection together with every notification it has raised. The hook keeps a
// pointer to this object, so a Session must stay where it was built: a copy's hook would still
// write into the first one's notes.
struct Session
{
    NetworkManagerCore core;
    std::vector<std::string> notes;
    Session()
    {
        core.SetDebugLevel(2);
        core.SetBindAddress("127.0.0.1");
        core.SetNotifyHook(
            [this](const char* message, bool hasArgument, int argument) {
                // Message and argument are joined by a space, so OnPlayerConnected with 1 is kept
                // as "OnPlayerConnected 1"; without an argument the message stands alone.
                notes.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                            : message);
            });
    }
    // Matches the whole text, so "OnPlayerConnected 1" is not satisfied by player 10. Notes are
    // not cleared between steps, so waiting twice for the same text would succeed at once the
    // second time.
    bool Noted(const std::string& note) const
    {
        for (const std::string& n : notes)
            if (n == note)
                return true;
        return false;
    }
};

// Gives each listed session one frame per round, then asks done, then sleeps 2 ms. The timeout is
// only an upper limit: the 60000 used by the tests costs nothing when the condition comes true
// early. Sessions left out of the list do not advance, which the tests use once a side has left.
bool PumpUntil(std::vector<Session*> sessions, const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        for (Session* s : sessions)
            s->core.PumpFrame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more after the time is up, so a condition met during the last sleep still counts.
    return done();
}

class NetworkSession : public ::testing::Test
{
protected:
    // A new fixture is built for each test, so a log line found here was not left over from an
    // earlier one.
    LogListenerCapture m_Log;
};
} // namespace

// Follows one server through two clients: the first joins, the second joins with a larger view id
// allowance and leaves, then the server itself leaves. The steps build on each other, as player
// numbers and counts carry over.
TEST_F(NetworkSession, ClientJoinsAndSeesTheServerLeave)
{
    Session server, first, second;
    // Port 0 lets the system pick a free one; the clients learn it from GetBoundPort.
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    // Four players are asked for, and the peer has two slots beyond them while its incoming limit
    // stays at 4.
    EXPECT_EQ(server.core.GetPeer().GetSlotCount(), 6);
    EXPECT_EQ(server.core.GetPeer().GetMaximumIncomingConnections(), 4);
    EXPECT_TRUE(m_Log.Contains("Running as server. Player ID is 0."));
    EXPECT_TRUE(server.Noted("OnServerInitialized 0"));
    const int port = server.core.GetPeer().GetBoundPort();

    ASSERT_EQ(first.core.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
    EXPECT_TRUE(m_Log.Contains("Running as client. No player ID set yet."));
    // Both sides must be pumped, since the join needs answers in each direction.
    ASSERT_TRUE(PumpUntil(
        {&server, &first}, [&] { return first.Noted("OnConnectedToServer"); }, 60000));
    EXPECT_TRUE(m_Log.Contains("Network protocol version 1 connected"));
    EXPECT_TRUE(m_Log.Contains("Allocated 2 batches of size 50 for player 1"));
    EXPECT_TRUE(m_Log.Has("Set player ID to 1"));
    EXPECT_TRUE(server.Noted("OnPlayerConnected 1"));
    EXPECT_EQ(first.core.GetPeerType(), kClient);
    // Only the server's peer holds the links under way.
    EXPECT_EQ(server.core.GetPeer().GetLinkLimit(), kLinksUnderWay);
    EXPECT_EQ(first.core.GetPeer().GetLinkLimit(), 0);
    EXPECT_EQ(first.core.GetPeer().GetPeerCount(), 2 + kGoodbyeSlots);
    EXPECT_EQ(first.core.GetPlayerIndex(), 1);
    // Two batches of 50 give the client 100 ids to hand out.
    EXPECT_EQ(first.core.GetAllocator().GetAvailableCount(), 100);
    ASSERT_EQ(server.core.GetPlayers().size(), 1u);
    // A copy, because the player list changes as clients come and go.
    EXPECT_EQ(server.core.GetPlayers()[0].initIndex, 0);
    // The client's sending mask by its address; an address no player has is logged.
    const SystemAddress client = server.core.GetPlayers()[0].address;
    EXPECT_TRUE(server.core.SendsGroupTo(client, 3));
    // Turns off group 3 for player 1 by number; the lookup by address right after has to find the
    // same player.
    server.core.SetSendingSpecific(1, 3, false);
    EXPECT_FALSE(server.core.SendsGroupTo(client, 3));
    SystemAddress stranger;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.9", 4000, stranger));
    // An unknown address gives false, the same answer as a muted group, so the log line is what
    // tells the two apart.
    EXPECT_FALSE(server.core.SendsGroupTo(stranger, 0));
    EXPECT_TRUE(m_Log.Contains(
        "NetworkPlayer instance not found for address 127.0.0.9:4000, probably not connected"));

    // 101 view ids need a third batch.
    server.core.SetMinimumAllocatableViewIDs(101);
    ASSERT_EQ(second.core.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
    ASSERT_TRUE(PumpUntil(
        {&server, &second}, [&] { return second.Noted("OnConnectedToServer"); }, 60000));
    EXPECT_TRUE(m_Log.Contains("Allocated 3 batches of size 50 for player 2"));
    // 101 ids do not fit in 2 batches of 50, so 3 are given and the client holds 150, more than
    // the minimum asked for.
    EXPECT_EQ(second.core.GetAllocator().GetAvailableCount(), 150);

    // A client leaving frees its init index for the next one.
    second.core.Disconnect(200, true);
    // The side that disconnects is notified within the call, with no frame pumped in between; the
    // other side has to be pumped to find out.
    EXPECT_TRUE(second.Noted("OnDisconnectedFromServer 19"));
    // Only the server is pumped, as the second client has already shut its side down.
    ASSERT_TRUE(PumpUntil(
        {&server}, [&] { return server.Noted("OnPlayerDisconnected 2"); }, 60000));
    EXPECT_TRUE(m_Log.Contains("A client has disconnected from this server. Player ID 2, IP 127.0.0.1:"));
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);

    server.core.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil(
        {&first}, [&] { return first.Noted("OnDisconnectedFromServer 19"); }, 60000));
    EXPECT_TRUE(
        m_Log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(first.core.GetPeerType(), kDisconnected);
    EXPECT_TRUE(first.core.GetPlayers().empty());

    // Disconnecting while disconnected notifies nobody.
    const size_t notes = first.notes.size();
    first.core.Disconnect(0, true);
    EXPECT_EQ(first.notes.size(), notes);
}

// The second server asks for the very port the first one got, on the same address. It must report
// -2 at once and stay disconnected rather than end up half started.
TEST_F(NetworkSession, SecondServerOnTheSamePortFails)
{
    Session a, b;
    ASSERT_EQ(a.core.InitializeServer(2, 0, false), 0);
    EXPECT_EQ(b.core.InitializeServer(2, a.core.GetPeer().GetBoundPort(), false), -2);
    EXPECT_TRUE(m_Log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(b.core.GetPeerType(), kDisconnected);
}

// Nobody listening is a port held on every address by a socket of the test's own that never reads,
// so no other process can take it and answer between (a port freed to stand for nobody could be).
TEST_F(NetworkSession, ConnectFailures)
{
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    // Zeroed, so the port is 0 and the system chooses it; getsockname then reads back which one it
    // was.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length));
    const int deadPort = ntohs(address.sin_port);
    // One session dials a single address and the other a list, because the two paths end with
    // different failure codes.
    Session direct, several;

    // An empty list is refused in the call itself with -4, before anything is sent. The two
    // attempts below return 0, and their failures arrive later as notes.
    EXPECT_EQ(several.core.ConnectToIPs({}, deadPort, 0, ""), -4);
    EXPECT_TRUE(m_Log.Has("Empty host IP list given in Connect"));

    ASSERT_EQ(direct.core.ConnectToSingleIP("127.0.0.1", deadPort, 0, ""), 0);
    // The empty entry in the middle must not stop the other two from being tried.
    ASSERT_EQ(several.core.ConnectToIPs({"127.0.0.2", "", "127.0.0.3"}, deadPort, 0, ""), 0);
    // The single address fails with 15, and the list with -5 when none of its targets replied.
    // Both are pumped together, so their waits overlap instead of adding up.
    ASSERT_TRUE(PumpUntil(
        {&direct, &several},
        [&] { return direct.Noted("OnFailedToConnect 15") && several.Noted("OnFailedToConnect -5"); },
        60000));
    EXPECT_TRUE(m_Log.Contains("The connection request to 127.0.0.1:" + std::to_string(deadPort) +
                               " failed. Are you sure the server can be connected to?"));
    EXPECT_TRUE(m_Log.Contains("Unable to connect internally to NAT target(s), no response."));
    // Closed only after both failures are in, so the port stays taken for as long as either
    // session may be sending to it.
    close(silent);
}

TEST_F(NetworkSession, HostilePacketsAreRefused)
{
    Session client;
    PeerPacket init;
    BitStream body;
    body.WriteU8(kNetMsgClientInit);
    body.WriteI32(1);
    body.WriteI32(0);
    body.WriteI32(1);
    body.WriteU32(0); // batch size 0
    body.WriteU32(2);
    body.WriteU32(0);
    body.WriteU32(1);
    // Only the bytes in use are copied, so the packet has the length a received one would have.
    init.data.assign(body.GetData(), body.GetData() + body.GetNumberOfBytesUsed());
    // Not from a server this peer connects to.
    client.core.HandlePacket(init);
    // The message would normally make this side a client; staying disconnected with no note shows
    // that none of it was applied.
    EXPECT_EQ(client.core.GetPeerType(), kDisconnected);
    EXPECT_FALSE(client.Noted("OnConnectedToServer"));
    EXPECT_TRUE(m_Log.Contains("Refused message 129 (NetMsgClientInit) from 0.0.0.0:0"));

    PeerPacket unknown;
    // 70 has no handler here and is logged as unhandled, unlike 129 above, which is known but
    // refused because of who sent it.
    unknown.data = {70, 1, 2};
    client.core.HandlePacket(unknown);
    EXPECT_TRUE(m_Log.Contains("Unhandled message 70 from 0.0.0.0:0"));
}

namespace
{
// Time for the peers while the real clock is swapped out: it moves only when the test adds to it.
// It is a global because HeldClock is a plain function and cannot capture a local.
std::atomic<uint64_t> g_HeldAt{0};
uint64_t HeldClock()
{
    return g_HeldAt.load();
}
} // namespace

// The peer's own lines (here two wrong passwords from two addresses) written while the session
// handles a player's packet, by a send that services the socket a frame after the last service,
// are the peer's: each is written, not counted as one more line of that player's.
TEST_F(NetworkSession, ThePeersLinesDuringAPlayersPacketAreWrittenAsItsOwn)
{
    Session server, client;
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.core.SetIncomingPassword("right");
    const int port = server.core.GetPeer().GetBoundPort();
    ASSERT_EQ(client.core.ConnectToSingleIP("127.0.0.1", port, 0, "right"), 0);
    // The player joins with the right password before the clock is held, so the join runs in real
    // time.
    ASSERT_TRUE(PumpUntil(
        {&server, &client}, [&] { return client.Noted("OnConnectedToServer"); }, 60000));
    Peer dialers[2];
    for (int d = 0; d < 2; ++d)
    {
        // Each dialer has its own loopback address, so the two refusals can be told apart by
        // address as well as by port.
        ASSERT_TRUE(dialers[d].Startup(2, 0, d == 0 ? "127.0.0.2" : "127.0.0.3", false));
        ASSERT_TRUE(dialers[d].Connect("127.0.0.1", static_cast<uint16_t>(port), "wrong"));
    }
    // The hellos are answered; the answers leave while the server handles the player's call, which
    // sends a frame later.
    ASSERT_TRUE(server.core.GetPeer().WaitForTraffic(5000));
    server.core.PumpFrame();
    bool handled = false;
    // Copied by value and declared before the handler, which holds it by reference along with
    // handled and the dialers. All of them outlive the pumping loop that runs the handler.
    const SystemAddress player = server.core.GetPlayers()[0].address;
    server.core.GetPeer().RegisterRPC("Probe",
                                      [&](BitStream&, const SystemAddress&, uint64_t)
                                      {
                                          // Runs inside the server's packet handling. Servicing
                                          // the dialers here makes them send their wrong passwords
                                          // now, so the packets are waiting at the server's socket
                                          // before the handler sends anything.
                                          for (Peer& dialer : dialers)
                                          {
                                              EXPECT_TRUE(dialer.WaitForTraffic(5000));
                                              dialer.ServiceSocket();
                                          }
                                          EXPECT_TRUE(server.core.GetPeer().WaitForTraffic(5000));
                                          // The clock is held, so without this step no time would
                                          // have passed since the last service and the Send below
                                          // would have no cause to service the socket. Going 50
                                          // past the keep-alive interval makes it due.
                                          g_HeldAt += kKeepAliveMs + 50;
                                          const uint8_t byte = 200;
                                          server.core.GetPeer().Send(&byte, 1, kReliableOrdered, player,
                                                                     false);
                                          handled = true;
                                      });
    SystemAddress serverAddress;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(port), serverAddress));
    ASSERT_TRUE(client.core.GetPeer().RPC("Probe", BitStream(), serverAddress, false, false));
    // Pushes the call out at once, as the client is not pumped again.
    client.core.GetPeer().Flush();
    ASSERT_TRUE(server.core.GetPeer().WaitForTraffic(5000));
    // Seeded from the running clock before the swap; starting at 0 would make time jump backwards
    // for peers that already hold timestamps.
    g_HeldAt = PeerTimeMs();
    SetPeerClock(HeldClock);
    // No sleep is needed because the call has already arrived. The limit of 1000 frames keeps a
    // lost call from hanging the test.
    for (int i = 0; i < 1000 && !handled; ++i)
        server.core.PumpFrame();
    // Restored ahead of the assertion, which returns on failure and would otherwise leave the held
    // clock in place for later tests.
    SetPeerClock(nullptr);
    ASSERT_TRUE(handled);
    // The last part of the address is d + 2: dialer 0 was started on the one ending in 2, dialer 1
    // on the one ending in 3.
    for (int d = 0; d < 2; ++d)
        EXPECT_TRUE(m_Log.Contains("Refused the connection from 127.0.0." + std::to_string(d + 2) + ":" +
                                   std::to_string(dialers[d].GetBoundPort()) + ": wrong password"))
            << d;
}

namespace
{
// A service that runs outside the engine (relay proxy, NAT facilitator), played by a bare peer.
struct StandIn
{
    Peer peer;
    std::vector<PeerPacket> seen;
    SystemAddress address;
    StandIn()
    {
        EXPECT_TRUE(peer.Startup(8, 0, "127.0.0.1"));
        peer.SetMaximumIncomingConnections(6);
        address = peer.GetInternalID();
        SystemAddress::FromText("127.0.0.1", peer.GetBoundPort(), address);
    }
    // Only records what arrives. Replies are sent by the test by hand, which lets it choose what
    // the service says and when.
    void Pump()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            seen.push_back(*p);
    }
    // Returns the earliest match, or null if there is none. The pointer leads into seen, so a
    // later Pump that appends, or a clear, can invalidate it; copy what is needed beyond that.
    const PeerPacket* Find(int id) const
    {
        for (const PeerPacket& p : seen)
            if (!p.data.empty() && p.data[0] == id)
                return &p;
        return nullptr;
    }
    void Send(const std::vector<uint8_t>& bytes, const SystemAddress& to)
    {
        EXPECT_TRUE(peer.Send(bytes.data(), bytes.size(), kReliableOrdered, to, false));
    }
};

// A view whose state is one int.
struct IntView : NetworkViewBase
{
    int32_t value = 0;
    bool SerializeState(StatePacker& packer, const NetworkMessageInfo&) override
    {
        // On an incoming update the packer fills value, which is how the relay test sees that the
        // state got through.
        packer.Serialize(value);
        return true;
    }
    void InvokeRPC(const std::string&, BitStream&, const NetworkMessageInfo&) override {}
    void DestroyGameObject() override {}
};

bool PumpWith(StandIn& standIn, std::vector<Session*> sessions, const std::function<bool()>& done,
              int timeoutMs = 60000)
{
    return PumpUntil(
        sessions,
        [&]
        {
            standIn.Pump();
            return done();
        },
        timeoutMs);
}

std::vector<uint8_t> Bytes(const BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}
} // namespace

// The test plays the relay by hand: it takes what one side sent to the proxy, compares the bytes,
// and builds or passes on what the other side should get. Server and client never talk to each
// other directly.
TEST_F(NetworkSession, ServerAndClientThroughTheRelayProxy)
{
    StandIn proxy;
    Session server, client;
    // Proxy use and address are set before InitializeServer, which is the call that contacts the
    // proxy.
    server.core.SetUseProxy(true);
    server.core.SetProxyAddress(proxy.address);
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    // With a proxy the usual note is held back; the outcome is reported only when the proxy
    // answers.
    EXPECT_FALSE(server.Noted("OnServerInitialized 0"));
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return proxy.Find(136) != nullptr; }));
    // The id byte is followed by the number 1 as four bytes, highest first.
    EXPECT_EQ(proxy.Find(136)->data, (std::vector<uint8_t>{136, 0, 0, 0, 1}));
    const SystemAddress serverAddress = proxy.Find(136)->sender;

    // The proxy grants a relay port, or reports none left.
    proxy.Send({136, 0, 0, 0, 1, 0x9C, 0x40}, serverAddress);
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return server.Noted("OnServerInitialized -2"); }));
    // The granted port is the last two bytes of the reply, high byte first: 0x9C is 156 and 0x40
    // is 64, so 156 * 256 + 64 = 40000.
    EXPECT_EQ(server.core.GetRelayPort(), 40000);
    EXPECT_TRUE(
        m_Log.Contains("Successfully initialized relay service from proxy server. Using port 40000."));
    // The same reply with port 0 means no port was granted and is reported as -1, where a grant
    // gave -2.
    proxy.Send({136, 0, 0, 0, 1, 0, 0}, serverAddress);
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return server.Noted("OnServerInitialized -1"); }));

    // The client asks the proxy for a server; the password stays with the client.
    client.core.SetUseProxy(true);
    client.core.SetProxyAddress(proxy.address);
    // The server's address goes into the request to the proxy; the client is not expected to reach
    // it itself.
    ASSERT_EQ(client.core.ConnectToSingleIP("127.0.0.3", 7777, 0, "secret"), 0);
    ASSERT_TRUE(PumpWith(proxy, {&client}, [&] { return proxy.Find(132) != nullptr; }));
    SystemAddress wanted;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.3", 7777, wanted));
    BitStream expected;
    WriteProxyClientInit(expected, wanted, false);
    // Full equality also rules out extra bytes, so the password cannot have been added to the
    // request.
    EXPECT_EQ(proxy.Find(132)->data, Bytes(expected));
    const SystemAddress clientAddress = proxy.Find(132)->sender;

    // The proxy passes the client's request on; the server answers through the proxy.
    SystemAddress reported;
    // No peer has this address. The server knows the player by it, although each packet really
    // comes from the proxy.
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.9", 5555, reported));
    BitStream relayed;
    // A relayed message is an envelope: id 135, the client's address, then the client's own
    // message, here 131 with its two version numbers.
    relayed.WriteU8(135);
    WriteAddress(relayed, reported);
    relayed.WriteU8(131);
    relayed.WriteI32(1); // proxy version
    relayed.WriteI32(1); // protocol version
    proxy.Send(Bytes(relayed), serverAddress);
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return proxy.Find(134) != nullptr; }));
    EXPECT_TRUE(m_Log.Contains("Registering new proxied client 127.0.0.9:5555"));
    EXPECT_TRUE(server.Noted("OnPlayerConnected 1"));
    ASSERT_EQ(server.core.GetPlayers().size(), 1u);
    EXPECT_TRUE(server.core.GetPlayers()[0].relayed);
    EXPECT_EQ(server.core.GetPlayers()[0].address, reported);

    const std::vector<uint8_t>& framed = proxy.Find(134)->data;
    BitStream address;
    WriteAddress(address, reported);
    // The header is 1 id byte plus 6 address bytes, so the inner message starts at index 7, and
    // more than 7 bytes are needed to read it.
    ASSERT_GT(framed.size(), 7u);
    EXPECT_EQ(std::vector<uint8_t>(framed.begin() + 1, framed.begin() + 7), Bytes(address));
    EXPECT_EQ(framed[7], 129);
    // Strips the 7 header bytes and passes the rest on, as a relay would; the client then sees an
    // ordinary init message.
    proxy.Send(std::vector<uint8_t>(framed.begin() + 7, framed.end()), clientAddress);
    ASSERT_TRUE(PumpWith(proxy, {&client}, [&] { return client.Noted("OnConnectedToServer"); }));
    EXPECT_EQ(client.core.GetPlayerIndex(), 1);

    // The relayed client's state for its own view, passed on by the proxy.
    IntView view;
    server.core.AddView(view);
    server.core.SetViewActive(view, true);
    ASSERT_TRUE(server.core.AssignViewID(view, NetworkViewID::Allocated(50)));
    // The same envelope, this time with two layers inside: 27 with the 64-bit number 1000, then
    // the state message 128 for the view.
    BitStream state;
    state.WriteU8(135);
    WriteAddress(state, reported);
    state.WriteU8(27);
    state.WriteU64(1000);
    state.WriteU8(128);
    WriteViewID(state, NetworkViewID::Allocated(50));
    state.WriteBit(true);
    state.WriteI32(77);
    proxy.Send(Bytes(state), serverAddress);
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return view.value == 77; }));
    EXPECT_TRUE(m_Log.Contains("State update from client 127.0.0.9:5555, through proxy"));
    // The view is a local declared after the server and so destroyed before it. Taking it out here
    // keeps the server from using it in later frames or when it is torn down.
    server.core.RemoveView(view);

    // The same relayed client asking again is no second player.
    proxy.Send(Bytes(relayed), serverAddress);
    // A refusal raises no note, so the log line is what the test waits for; only then does the
    // unchanged player count mean anything.
    ASSERT_TRUE(
        PumpWith(proxy, {&server},
                 [&] {
                     return m_Log.Contains(
                         "Refused a second client init request from 127.0.0.9:5555, already player 1");
                 }));
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);

    // A password-protected server takes no relayed client: its password never reached anyone.
    server.core.SetIncomingPassword("secret");
    proxy.Send(Bytes(relayed), serverAddress);
    ASSERT_TRUE(
        PumpWith(proxy, {&server}, [&] { return m_Log.Contains("Refused proxied client 127.0.0.9:5555"); }));
    // Still 1 because the player from before the password was set stays; the password applies to
    // new requests.
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);

    // The proxy reports the client gone.
    BitStream gone;
    gone.WriteU8(135);
    WriteAddress(gone, reported);
    // 19 inside the envelope means the relayed client has gone, the same number the disconnect
    // notes carry.
    gone.WriteU8(19);
    proxy.Send(Bytes(gone), serverAddress);
    ASSERT_TRUE(PumpWith(proxy, {&server}, [&] { return server.Noted("OnPlayerDisconnected 1"); }));
    EXPECT_TRUE(
        m_Log.Contains("A proxied client has disconnected from this server. Player ID 1, IP 127.0.0.9:5555"));
    EXPECT_TRUE(server.core.GetPlayers().empty());
    // The client's and the server's password are the same word, so one pass over the log covers
    // both.
    for (const std::string& line : m_Log.messages())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// An ordinary client sends the server a well-formed relay envelope naming someone else. Its layout
// matches what the proxy sends, so only the sender can give it away.
TEST_F(NetworkSession, RelayedMessagesOnlyFromTheProxy)
{
    Session server, intruder;
    StandIn proxy;
    server.core.SetUseProxy(true);
    server.core.SetProxyAddress(proxy.address);
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    ASSERT_EQ(intruder.core.ConnectToSingleIP("127.0.0.1", server.core.GetPeer().GetBoundPort(), 0, ""), 0);
    ASSERT_TRUE(PumpWith(proxy, {&server, &intruder}, [&] { return intruder.Noted("OnConnectedToServer"); }));
    BitStream forged;
    forged.WriteU8(135);
    SystemAddress victim;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.9", 5555, victim));
    WriteAddress(forged, victim);
    forged.WriteU8(131);
    forged.WriteI32(1);
    forged.WriteI32(1);
    // A client's player list holds the server as its first entry, so this address leads to the
    // server.
    ASSERT_TRUE(
        intruder.core.GetPeer().Send(forged, kReliableOrdered, intruder.core.GetPlayers()[0].address, false));
    ASSERT_TRUE(PumpWith(proxy, {&server, &intruder},
                         [&]
                         { return m_Log.Contains("Refused message 135 (NetMsgFromClientViaProxy) from"); }));
    // The one player is the sender itself, which joined normally; the address it named was not
    // added.
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);
}

// Follows an introduction: the server registers with the facilitator, the client asks for it by
// guid, and the test tells each side where the other is. The last part covers a guid nobody has.
TEST_F(NetworkSession, ConnectByGuidThroughTheFacilitator)
{
    StandIn facilitator;
    Session server, client, lost;
    server.core.SetFacilitatorAddress(facilitator.address);
    ASSERT_EQ(server.core.InitializeServer(4, 0, true), 0);
    // Waits for both ends: the facilitator must hold the server's connection and the server must
    // have logged it, since the address and guid are read next.
    ASSERT_TRUE(PumpWith(facilitator, {&server},
                         [&]
                         {
                             return facilitator.Find(kIDNewIncomingConnection) &&
                                    m_Log.Contains("Connected to facilitator at " +
                                                   facilitator.address.ToString());
                         }));
    const SystemAddress serverAddress = facilitator.Find(kIDNewIncomingConnection)->sender;
    const uint64_t serverGuid = facilitator.Find(kIDNewIncomingConnection)->guid;

    client.core.SetFacilitatorAddress(facilitator.address);
    // A return of 0 means only that the attempt has begun; the client has yet to reach the
    // facilitator and ask.
    ASSERT_EQ(client.core.ConnectToGuid(serverGuid, -1, 0, ""), 0);
    EXPECT_TRUE(client.core.GetUseNat());
    EXPECT_TRUE(m_Log.Has("Sent connect request to facilitator at " + facilitator.address.ToString()));
    ASSERT_TRUE(PumpWith(facilitator, {&server, &client},
                         [&] { return facilitator.Find(kIDNatPunchthroughRequest); }));
    EXPECT_TRUE(m_Log.Contains("Doing NAT punch through to " + GuidToString(serverGuid) + " using " +
                               facilitator.address.ToString()));
    const PeerPacket request = *facilitator.Find(kIDNatPunchthroughRequest);
    // One id byte and 8 bytes of guid.
    ASSERT_EQ(request.data.size(), 9u);
    // Rebuilt highest byte first: each step shifts the earlier bytes up by 8 bits and adds the
    // next one at the bottom.
    uint64_t asked = 0;
    for (int i = 1; i < 9; ++i)
        asked = asked << 8 | request.data[static_cast<size_t>(i)];
    EXPECT_EQ(asked, serverGuid);

    // The facilitator tells each side where the other is.
    auto connectAt = [](uint8_t initiated, const SystemAddress& at)
    {
        // Eight bytes: the id, the initiated flag, four for the address, filled in below, and two
        // for the port, high byte first.
        std::vector<uint8_t> m = {kIDNatConnectAt,
                                  initiated,
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<uint8_t>(at.port >> 8),
                                  static_cast<uint8_t>(at.port)};
        // The address is copied as it lies in memory, with no byte swap, into the four zeros that
        // start at offset 2.
        std::memcpy(m.data() + 2, &at.binaryAddress, 4);
        return m;
    };
    // The side that asked gets 1 and the server's address; the server gets 0 and the client's
    // address.
    facilitator.Send(connectAt(1, serverAddress), request.sender);
    facilitator.Send(connectAt(0, request.sender), serverAddress);
    ASSERT_TRUE(
        PumpWith(facilitator, {&server, &client}, [&] { return client.Noted("OnConnectedToServer"); }));
    EXPECT_TRUE(m_Log.Contains("Successfully performed NAT punchthrough to " + serverAddress.ToString()));
    EXPECT_TRUE(m_Log.Contains("Successfully accepted NAT punchthrough connection from " +
                               request.sender.ToString()));
    EXPECT_TRUE(server.Noted("OnPlayerConnected 1"));

    // A guid the facilitator does not know.
    lost.core.SetFacilitatorAddress(facilitator.address);
    ASSERT_EQ(lost.core.ConnectToGuid(12345, -1, 0, ""), 0);
    // Find returns the earliest match, so without clearing the list the first client's request
    // would be found and the reply would go to the wrong side.
    facilitator.seen.clear();
    ASSERT_TRUE(PumpWith(facilitator, {&lost}, [&] { return facilitator.Find(kIDNatPunchthroughRequest); }));
    // The reply names the guid in 8 bytes, highest first: 0x30 * 256 + 0x39 = 48 * 256 + 57 =
    // 12345, the one asked for.
    facilitator.Send({kIDNatTargetNotConnected, 0, 0, 0, 0, 0, 0, 0x30, 0x39}, facilitator.Find(68)->sender);
    ASSERT_TRUE(PumpWith(facilitator, {&lost}, [&] { return lost.Noted("OnFailedToConnect 69"); }));
    EXPECT_TRUE(m_Log.Contains("NAT target 12345 not connected to NAT facilitator " +
                               facilitator.address.ToString()));

    // A direct connect turns NAT off again.
    lost.core.ConnectToSingleIP("127.0.0.1", serverAddress.port, 0, "");
    EXPECT_FALSE(lost.core.GetUseNat());
}

// A server can run without its outside services, so starting still returns 0 and the failures are
// only logged. Connecting by guid cannot work without the facilitator, so that call itself fails
// with -2.
TEST_F(NetworkSession, UnsetServicesAreReportedNotReached)
{
    Session server, client;
    server.core.SetUseProxy(true);
    EXPECT_EQ(server.core.InitializeServer(2, 0, true), 0);
    EXPECT_TRUE(m_Log.Contains("Cannot resolve facilitator address"));
    EXPECT_TRUE(m_Log.Has("Failed to connect to NAT facilitator"));
    EXPECT_TRUE(m_Log.Contains("Cannot resolve proxy address"));
    EXPECT_TRUE(m_Log.Contains("Failed to connect to proxy server at 0.0.0.0:10746."));
    EXPECT_EQ(client.core.ConnectToGuid(1, -1, 0, ""), -2);
    EXPECT_TRUE(m_Log.Has("Failed to connect to NAT facilitator at 0.0.0.0:50005"));
}
