// A server's low peers: players' links moved down to them out of a crowd's links under way, what
// comes on a link as it moves, and the server's own dials beside them. Peers on 127.0.0.0/8, a crowd
// of plain sockets, on the held clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <enet/enet.h>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/HeardPeer.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/PeerTestTiming.h"
#include "tests/network/SlowCrowd.h"

namespace low_peers
{
using net_test::PumpUntil;
using net_test::SlowCrowd;

using net_test::Count;
using net_test::Has;
using Player = net_test::HeardPeer;

// 32 players join a 32-slot server at once while a crowd of 4 000 strangers' links under way holds
// the peers above its low ones (and 320 players beside 3 000). Each sends, the moment it is in, a sliced
// reliable message and a fragmented unreliable one, while its link moves down; every fourth leaves at once
// after. Each staying player's message arrives whole, once, and its link stays; each leaver's end is heard;
// the players are all walked at every service, and eight newcomers take the leavers' low peers. On the held
// clock.
TEST(PeerLowPeers, PlayersJoiningAtOnceDuringACrowdKeepWhatTheySendAsTheyMove)
{
    const int kLarge = 100000, kFragmented = 3000;
    // 32 players beside 4 000 strangers, and ten times the players beside as many strangers as fit.
    for (const std::pair<int, int>& figures : {std::make_pair(32, 4000), std::make_pair(320, 3000)})
    {
        const int kSlots = figures.first, kStrangers = figures.second;
        SCOPED_TRACE(std::to_string(kSlots) + " players, " + std::to_string(kStrangers) + " strangers");
        net_test::HeldLinkClock clock(1);
        Peer server;
        ASSERT_TRUE(server.Startup(kSlots, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(kSlots);
        ASSERT_GE(server.GetLinkLimit(), kStrangers);
        SlowCrowd crowd(server.GetBoundPort());
        ASSERT_NO_FATAL_FAILURE(crowd.HoldUnderWay(server, kStrangers));

        std::vector<Player> players(kSlots + 8);
        std::vector<bool> sent(players.size(), false);
        SystemAddress at;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), at));
        std::vector<uint8_t> large(kLarge), fragmented(kFragmented, 9);
        std::vector<PeerPacket> heard;
        const auto leaves = [&](size_t i) { return i < static_cast<size_t>(kSlots) && i % 4 == 3; };
        const auto serve = [&]
        {
            net_test::Keep(server, heard);
            for (size_t i = 0; i < players.size(); ++i)
            {
                if (!players[i].peer->IsActive())
                    continue;
                players[i].Drain();
                if (sent[i] || !Has(players[i].seen, kIDConnectionRequestAccepted))
                    continue;
                sent[i] = true;
                for (size_t b = 0; b < large.size(); ++b)
                    large[b] = static_cast<uint8_t>(b * 7 + i);
                large[0] = 210;
                large[1] = static_cast<uint8_t>(i >> 8);
                large[2] = static_cast<uint8_t>(i);
                fragmented[0] = 211;
                EXPECT_TRUE(players[i].peer->Send(large.data(), large.size(), kReliableOrdered, at, false));
                EXPECT_TRUE(players[i].peer->Send(fragmented.data(), fragmented.size(), kUnreliableSequenced,
                                                  at, false));
                if (leaves(i))
                    players[i].peer->Shutdown(0);
            }
        };
        const auto join = [&](size_t first, size_t end)
        {
            for (size_t i = first; i < end; ++i)
            {
                ASSERT_TRUE(players[i].peer->Startup(
                    1, 0, "127.0." + std::to_string(i / 200) + "." + std::to_string(2 + i % 200), false));
                ASSERT_TRUE(players[i].peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
            }
        };
        const auto largeFrom = [&](size_t i)
        {
            int whole = 0;
            for (const PeerPacket& p : heard)
                if (p.data.size() == kLarge && p.data[0] == 210 &&
                    p.data[1] == static_cast<uint8_t>(i >> 8) && p.data[2] == static_cast<uint8_t>(i) &&
                    p.data[kLarge - 1] == static_cast<uint8_t>((kLarge - 1) * 7 + i))
                    ++whole;
            return whole;
        };
        join(0, kSlots);
        const int kLeavers = kSlots / 4, kStaying = kSlots - kLeavers;
        ASSERT_TRUE(PumpUntil(serve,
                              [&]
                              {
                                  for (size_t i = 0; i < static_cast<size_t>(kSlots); ++i)
                                      if (!leaves(i) && largeFrom(i) == 0)
                                          return false;
                                  return server.GetConnectionCount() == kStaying;
                              }));
        for (size_t i = 0; i < static_cast<size_t>(kSlots); ++i)
        {
            EXPECT_TRUE(Has(players[i].seen, kIDConnectionRequestAccepted)) << i;
            if (!leaves(i))
            {
                EXPECT_EQ(largeFrom(i), 1) << i;
                EXPECT_FALSE(Has(players[i].seen, kIDConnectionLost)) << i;
            }
        }
        EXPECT_EQ(Count(heard, kIDNewIncomingConnection), kSlots);
        EXPECT_EQ(Count(heard, kIDDisconnectionNotification) + Count(heard, kIDConnectionLost), kLeavers);
        EXPECT_LE(server.GetPeersWalkedEachService(), kSlots);
        EXPECT_EQ(server.GetLinksUnderWay(), kStrangers);

        // Eight newcomers take the leavers' places during the crowd, and are walked among the players.
        join(kSlots, kSlots + 8);
        ASSERT_TRUE(PumpUntil(serve, [&] { return server.GetConnectionCount() == kStaying + 8; }));
        for (size_t i = static_cast<size_t>(kSlots); i < players.size(); ++i)
            EXPECT_TRUE(PumpUntil(serve, [&] { return largeFrom(i) == 1; })) << i;
        EXPECT_LE(server.GetPeersWalkedEachService(), kSlots);
        // A message back to every player in.
        const uint8_t word[] = {212, 1};
        for (const PeerPacket& p : heard)
            if (p.data[0] == kIDNewIncomingConnection)
                server.Send(word, sizeof word, kReliableOrdered, p.sender, false);
        EXPECT_TRUE(PumpUntil(serve,
                              [&]
                              {
                                  for (size_t i = 0; i < players.size(); ++i)
                                      if (!leaves(i) && !Has(players[i].seen, 212))
                                          return false;
                                  return true;
                              }));
        EXPECT_EQ(Count(heard, kIDConnectionLost) + Count(heard, kIDDisconnectionNotification), kLeavers);
    }
}

// A player whose link loses one datagram in ten each way from its acceptance on, 20 ms away, joins
// during a crowd (five runs, each its own losses): its link moves while the server's verdict, its
// index and their acknowledgements may be being resent, and
// a sliced message it sends at once and one the server sends it at once both arrive whole; the link
// stays, on a low peer. On the held clock, which the relay's delay and ENet's resends are counted on.
TEST(PeerLowPeers, APlayerMovedWhileItsDatagramsAreLostKeepsItsLink)
{
    const int kLossPercent = 10;
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        net_test::HeldLinkClock clock(1);
        const int kStrangers = 640;
        const size_t kLarge = 200000;
        Peer server;
        ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(4);
        SlowCrowd crowd(server.GetBoundPort());
        ASSERT_NO_FATAL_FAILURE(crowd.HoldUnderWay(server, kStrangers));

        std::mt19937 random(seed);
        std::uniform_int_distribution<int> chance(0, 99);
        net_test::Relay relay(
            server.GetBoundPort(), 20,
            [&](const uint8_t*, size_t)
            { return server.GetConnectionCount() > 0 && chance(random) < kLossPercent; },
            "127.0.0.1", "127.0.0.1", nullptr,
            [&](const uint8_t*, size_t)
            { return server.GetConnectionCount() > 0 && chance(random) < kLossPercent; });
        Player player;
        ASSERT_NO_FATAL_FAILURE(player.Dial(relay.Port()));
        SystemAddress server_at;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), server_at));
        std::vector<uint8_t> large(kLarge);
        for (size_t i = 0; i < kLarge; ++i)
            large[i] = static_cast<uint8_t>(i * 31);
        large[0] = 220;
        std::vector<PeerPacket> heard;
        bool sent = false;
        const auto serve = [&]
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
            {
                if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection)
                {
                    std::vector<uint8_t> back = large;
                    back[0] = 221;
                    EXPECT_TRUE(server.Send(back.data(), back.size(), kReliableOrdered, p->sender, false));
                }
                heard.push_back(*p);
            }
            player.Drain();
            if (!sent && Has(player.seen, kIDConnectionRequestAccepted))
            {
                sent = true;
                EXPECT_TRUE(
                    player.peer->Send(large.data(), large.size(), kReliableOrdered, server_at, false));
            }
        };
        ASSERT_TRUE(PumpUntil(serve, [&] { return Has(heard, 220) && Has(player.seen, 221); }));
        EXPECT_GT(relay.Dropped(), 0u);
        for (const PeerPacket& p : heard)
        {
            if (!p.data.empty() && p.data[0] == 220)
            {
                EXPECT_EQ(p.data, large);
            }
        }
        for (const PeerPacket& p : player.seen)
            if (!p.data.empty() && p.data[0] == 221)
            {
                EXPECT_EQ(p.data.size(), kLarge);
                EXPECT_TRUE(std::equal(p.data.begin() + 1, p.data.end(), large.begin() + 1));
            }
        EXPECT_EQ(server.GetConnectionCount(), 1);
        EXPECT_EQ(server.GetPeersWalkedEachService(), 1);
        EXPECT_FALSE(Has(heard, kIDConnectionLost));
        EXPECT_FALSE(Has(player.seen, kIDConnectionLost));
    }
}

// A server of 8 slots dials 24 other servers (as a game host registers with masters) while a crowd
// holds the peers above its low ones and 8 players join at once: its dials and its players want
// more low peers than it keeps, so some sit above them. Every dial and every player gets in and
// each link carries a message each way; once the players and dials are gone, the crowd alone holds
// peers, and none is walked at every service.
TEST(PeerLowPeers, AServerDiallingOutWhilePlayersMoveKeepsEveryLink)
{
    net_test::HeldLinkClock clock(1);
    const int kSlots = 8, kDials = 24, kStrangers = 640;
    Peer server;
    ASSERT_TRUE(server.Startup(kSlots, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(kSlots);
    SlowCrowd crowd(server.GetBoundPort());
    ASSERT_NO_FATAL_FAILURE(crowd.HoldUnderWay(server, kStrangers));

    std::vector<Player> masters(kDials), players(kSlots);
    std::vector<SystemAddress> masterAt(kDials);
    for (int i = 0; i < kDials; ++i)
    {
        ASSERT_TRUE(masters[i].peer->Startup(4, 0, "127.0.2." + std::to_string(1 + i)));
        masters[i].peer->SetMaximumIncomingConnections(4);
        ASSERT_TRUE(SystemAddress::FromText("127.0.2." + std::to_string(1 + i),
                                            masters[i].peer->GetBoundPort(), masterAt[i]));
    }
    std::vector<PeerPacket> heard;
    const auto serve = [&]
    {
        net_test::Keep(server, heard);
        for (Player& m : masters)
            m.Drain();
        for (Player& p : players)
            p.Drain();
    };
    for (int i = 0; i < kSlots; ++i)
    {
        ASSERT_TRUE(players[i].peer->Startup(1, 0, "127.0.3." + std::to_string(1 + i), false));
        ASSERT_TRUE(players[i].peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
    }
    for (int i = 0; i < kDials; ++i)
        ASSERT_TRUE(server.Connect(masterAt[i].ToString(false), masterAt[i].port, ""));
    ASSERT_TRUE(PumpUntil(serve,
                          [&]
                          {
                              return Count(heard, kIDConnectionRequestAccepted) == kDials &&
                                     Count(heard, kIDNewIncomingConnection) == kSlots;
                          }));
    EXPECT_EQ(server.GetConnectionCount(), kSlots + kDials);
    EXPECT_EQ(server.GetLinksUnderWay(), kStrangers);

    // A message each way on every link.
    const uint8_t word[] = {230, 1};
    for (const PeerPacket& p : heard)
    {
        if (p.local && (p.data[0] == kIDConnectionRequestAccepted || p.data[0] == kIDNewIncomingConnection))
        {
            EXPECT_TRUE(server.Send(word, sizeof word, kReliableOrdered, p.sender, false));
        }
    }
    SystemAddress serverAt;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), serverAt));
    for (Player& p : players)
        EXPECT_TRUE(p.peer->Send(word, sizeof word, kReliableOrdered, serverAt, false));
    for (Player& m : masters)
    {
        for (const PeerPacket& p : m.seen)
        {
            if (p.local && p.data[0] == kIDNewIncomingConnection)
            {
                EXPECT_TRUE(m.peer->Send(word, sizeof word, kReliableOrdered, p.sender, false));
            }
        }
    }
    EXPECT_TRUE(PumpUntil(serve,
                          [&]
                          {
                              for (const Player& p : players)
                                  if (!Has(p.seen, 230))
                                      return false;
                              for (const Player& m : masters)
                                  if (!Has(m.seen, 230))
                                      return false;
                              return Count(heard, 230) == kSlots + kDials;
                          }));
    EXPECT_FALSE(Has(heard, kIDConnectionLost));
    EXPECT_FALSE(Has(heard, kIDConnectionAttemptFailed));

    for (Player& p : players)
        p.peer->Shutdown(0);
    for (Player& m : masters)
        m.peer->Shutdown(0);
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetConnectionCount() == 0; }));
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeersInUse() == kStrangers; }));
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeersWalkedEachService() == 0; }));
}

// Eight players, each killed and started again on its port ten times while a crowd holds the peers
// above the server's low ones, the rounds alternating between the new connect first (as a crash
// gives it) and the old link's loss first: each round every player's new link moves down and
// carries a message each way, the server hears each old link lost once with its own guid, and 60 s
// after the last round it holds the eight last links, walked at every service, and hears nothing more.
TEST(PeerLowPeers, PlayersRestartedOnTheirPortsDuringACrowdAreHeardInTurn)
{
    net_test::HeldLinkClock clock(1);
    const int kPlayers = 8, kStrangers = 640;
    Peer server;
    ASSERT_TRUE(server.Startup(kPlayers, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(kPlayers);
    const auto serveBatch = [&] { net_test::ServeHeldBatch(server); };
    // A crowd whenever the last one's links have gone (each is held at most kLinkHeldMs).
    const auto crowd = [&]
    {
        if (server.GetLinksUnderWay() >= kStrangers)
            return;
        SlowCrowd strangers(server.GetBoundPort());
        strangers.Prove(kStrangers, serveBatch);
        strangers.Connect(serveBatch);
        PumpUntil([&] { serveBatch(); }, [&] { return server.GetLinksUnderWay() >= kStrangers; });
    };

    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), to));
    std::vector<Player> players(kPlayers);
    std::vector<uint16_t> ports(kPlayers, 0);
    std::vector<std::vector<uint64_t>> guids(kPlayers);
    std::vector<PeerPacket> heard;
    const auto serve = [&]
    {
        net_test::Keep(server, heard);
        for (Player& p : players)
            p.Drain();
    };
    const auto of = [&](int i, uint8_t id)
    {
        int n = 0;
        for (const PeerPacket& p : heard)
            n += p.local && p.data[0] == id && p.sender.port == ports[i];
        return n;
    };
    const uint8_t word[] = {200, 2};
    for (int round = 0; round <= 10; ++round)
    {
        const bool lossFirst = round % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) +
                     (lossFirst ? ", the loss first" : ", the connect first"));
        for (int i = 0; i < kPlayers && round > 0; ++i)
        {
            players[i].peer->CloseConnection(to, false);
            players[i].peer.reset(new Peer);
            players[i].seen.clear();
        }
        if (round > 0 && lossFirst)
        {
            ASSERT_TRUE(PumpUntil(
                serve, [&] { return server.GetConnectionCount() == 0; }, 120000));
        }
        crowd();
        ASSERT_GE(server.GetLinksUnderWay(), kStrangers);
        for (int i = 0; i < kPlayers; ++i)
        {
            ASSERT_TRUE(players[i].peer->Startup(1, ports[i], "127.0.4." + std::to_string(1 + i), false));
            ports[i] = players[i].peer->GetBoundPort();
            guids[i].push_back(players[i].peer->GetGuid());
            ASSERT_TRUE(players[i].peer->Connect("127.0.0.1", to.port, ""));
        }
        ASSERT_TRUE(PumpUntil(serve,
                              [&]
                              {
                                  for (int i = 0; i < kPlayers; ++i)
                                      if (of(i, kIDNewIncomingConnection) != round + 1 ||
                                          !Has(players[i].seen, kIDConnectionRequestAccepted))
                                          return false;
                                  return true;
                              }));
        for (int i = 0; i < kPlayers; ++i)
        {
            EXPECT_EQ(of(i, kIDConnectionLost), round) << i;
            SystemAddress at;
            ASSERT_TRUE(SystemAddress::FromText("127.0.4." + std::to_string(1 + i), ports[i], at));
            EXPECT_TRUE(server.Send(word, sizeof word, kReliableOrdered, at, false)) << i;
            EXPECT_TRUE(players[i].peer->Send(word, sizeof word, kReliableOrdered, to, false)) << i;
        }
        EXPECT_TRUE(PumpUntil(serve,
                              [&]
                              {
                                  for (int i = 0; i < kPlayers; ++i)
                                      if (!Has(players[i].seen, 200))
                                          return false;
                                  return Count(heard, 200) == kPlayers * (round + 1);
                              }));
        EXPECT_EQ(server.GetConnectionCount(), kPlayers);
        EXPECT_LE(server.GetPeersWalkedEachService(), kPlayers + kGoodbyeSlots);
    }
    const size_t before = heard.size();
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
    PumpUntil(
        serve, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
    EXPECT_EQ(heard.size(), before);
    EXPECT_EQ(server.GetConnectionCount(), kPlayers);
    EXPECT_LE(server.GetPeersWalkedEachService(), kPlayers);
    // Each port's links were heard in turn: each arrival with its own guid, each loss that of the
    // link before.
    for (int i = 0; i < kPlayers; ++i)
    {
        std::vector<std::pair<uint8_t, uint64_t>> turns;
        for (const PeerPacket& p : heard)
            if (p.local && p.sender.port == ports[i] &&
                (p.data[0] == kIDNewIncomingConnection || p.data[0] == kIDConnectionLost))
                turns.emplace_back(p.data[0], p.guid);
        ASSERT_EQ(turns.size(), 21u) << i;
        for (size_t t = 0; t < turns.size(); ++t)
        {
            EXPECT_EQ(turns[t].first, t % 2 == 0 ? kIDNewIncomingConnection : kIDConnectionLost)
                << i << " " << t;
            EXPECT_EQ(turns[t].second, guids[i][t / 2]) << i << " " << t;
        }
    }
}

// A player is gone while the server's verdict and the index it moved to are still on their way to
// it (held 1.5 s): the server's resends of them to the link's new peer time out, and the link is
// heard lost once; nothing of it is held then, and the crowd's links are as they were.
TEST(PeerLowPeers, APlayerGoneBeforeItLearnsItsNewIndexIsHeardLost)
{
    net_test::HeldLinkClock clock(1);
    const int kStrangers = 640;
    Peer server;
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    SlowCrowd crowd(server.GetBoundPort());
    ASSERT_NO_FATAL_FAILURE(crowd.HoldUnderWay(server, kStrangers));
    const int inUse = server.GetPeersInUse();

    net_test::Relay relay(server.GetBoundPort(), 0, nullptr, "127.0.0.1", "127.0.0.1", nullptr, nullptr,
                          [&](const uint8_t*, size_t) -> uint64_t
                          { return server.GetConnectionCount() == 1 ? 1500 : 0; });
    Player player;
    ASSERT_NO_FATAL_FAILURE(player.Dial(relay.Port()));
    std::vector<PeerPacket> heard;
    const auto serve = [&]
    {
        net_test::Keep(server, heard);
        if (player.peer->IsActive())
            player.Drain();
    };
    ASSERT_TRUE(PumpUntil(serve, [&] { return Has(heard, kIDNewIncomingConnection); }));
    ASSERT_FALSE(Has(player.seen, kIDConnectionRequestAccepted));
    EXPECT_EQ(server.GetPeersWalkedEachService(), 1);
    player.peer->Shutdown(0);
    ASSERT_TRUE(PumpUntil(
        serve, [&] { return server.GetConnectionCount() == 0; }, 120000));
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 3000;
    PumpUntil(
        serve, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 4000);
    EXPECT_EQ(Count(heard, kIDConnectionLost), 1);
    EXPECT_EQ(Count(heard, kIDDisconnectionNotification), 0);
    EXPECT_EQ(server.GetLinksUnderWay(), kStrangers);
    EXPECT_EQ(server.GetPeersInUse(), inUse);
    EXPECT_EQ(server.GetPeersWalkedEachService(), 0);
}
} // namespace low_peers
