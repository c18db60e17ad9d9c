// Links from one address and port beyond a client's restart: a client that dials twice keeps its
// first link. Peers on 127.0.0.1, on a held clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/PeerTestTiming.h"

namespace same_port
{
int Count(const std::vector<PeerPacket>& seen, uint8_t id)
{
    int n = 0;
    for (const PeerPacket& p : seen)
        n += !p.data.empty() && p.data[0] == id;
    return n;
}

struct Side
{
    Peer peer;
    std::vector<PeerPacket> seen;
    void Drain()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            seen.push_back(*p);
    }
};
} // namespace same_port

// A client that dials a server twice before its first link opens keeps its first link: the second
// attempt is told at once it is already connecting (the server, taking a new link from the port for
// the one it replaces, would end the first and the client would hear it lost a timeout later while
// its second link is open), the server hears one link and no loss, and 60 s on both still hold it.
TEST(SamePortLinks, AClientThatDialsTwiceKeepsOneLink)
{
    net_test::HeldLinkClock clock(1);
    same_port::Side server, client;
    ASSERT_TRUE(server.peer.Startup(4, 0, "127.0.0.1"));
    server.peer.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(client.peer.Startup(1, 0, "127.0.0.1", false));
    SystemAddress to, at;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.peer.GetBoundPort(), to));
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", client.peer.GetBoundPort(), at));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", to.port, ""));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", to.port, ""));
    auto pump = [&]
    {
        server.Drain();
        client.Drain();
    };
    ASSERT_TRUE(net_test::PumpUntil(pump, [&]
                                    { return client.peer.IsConnected(to) && server.peer.IsConnected(at); }));
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
    net_test::PumpUntil(
        pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
    EXPECT_TRUE(client.peer.IsConnected(to));
    EXPECT_TRUE(server.peer.IsConnected(at));
    EXPECT_EQ(server.peer.GetConnectionCount(), 1);
    EXPECT_EQ(client.peer.GetConnectionCount(), 1);
    // The second attempt is told at once that the first is on its way; the first goes on alone.
    ASSERT_EQ(client.seen.size(), 2u);
    EXPECT_EQ(client.seen[0].data[0], kIDAlreadyConnected);
    EXPECT_EQ(client.seen[1].data[0], kIDConnectionRequestAccepted);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].data[0], kIDNewIncomingConnection);
}
