// Views over a live session on 127.0.0.1: view-id batches, remote procedure calls with their
// relay, buffer and removal, the periodic state send and its receipt, and destruction. The views
// here are plain records of what reached them; the component is tested on its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/StatePacker.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// Lines with the text, and what the count lines report for a kind of line that holds it.
int LoggedCount(const LogListenerCapture& log, const std::string& text)
{
    static const std::string counted = "also in the last ";
    int n = 0;
    for (const std::string& line : log.messages())
    {
        const size_t at = line.find(" s: ");
        if (line.compare(0, counted.size(), counted) == 0 && at != std::string::npos)
            n += line.find(text) != std::string::npos ? std::atoi(line.c_str() + at + 4) : 0;
        else
            n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Lines written with the text, counts aside.
int LinesWith(const LogListenerCapture& log, const std::string& text)
{
    int n = 0;
    for (const std::string& line : log.messages())
        n += line.find(text) != std::string::npos;
    return n;
}

bool LoggedContains(const LogListenerCapture& log, const std::string& text)
{
    return LoggedCount(log, text) > 0;
}

struct Session;

// Records the calls and states that reach it; its state is one int.
struct RecordingView : NetworkViewBase
{
    NetworkManagerCore* core = nullptr;
    int value = 0;
    int applied = 0;
    int packed = 0;
    bool destroyed = false;
    std::vector<std::string> calls;
    std::function<void()> duringSerialize;

    bool SerializeState(StatePacker& packer, const NetworkMessageInfo&) override
    {
        if (destroyed)
            calls.push_back("serialized after destroy");
        if (duringSerialize)
            duringSerialize();
        int32_t v = value;
        packer.Serialize(v);
        if (packer.IsReading())
        {
            value = v;
            ++applied;
        }
        else
            ++packed;
        return true;
    }
    void InvokeRPC(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) override
    {
        int32_t a = 0;
        arguments.ReadI32(a);
        calls.push_back(name + " " + std::to_string(a) + " from " + std::to_string(info.sender));
    }
    void DestroyGameObject() override
    {
        destroyed = true;
        core->RemoveView(*this);
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

struct Session
{
    NetworkManagerCore core;
    std::vector<std::string> notes;
    std::vector<std::unique_ptr<RecordingView>> views;
    Session()
    {
        core.SetDebugLevel(2);
        core.SetBindAddress("127.0.0.1");
        core.SetNotifyHook(
            [this](const char* message, bool hasArgument, int argument) {
                notes.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                            : message);
            });
        core.RegisterRPCName("Hit");
    }
    // A view with the id, as a scene or an instantiation makes one on every peer.
    RecordingView& View(const NetworkViewID& id, int mode = kSyncReliableDeltaCompressed)
    {
        views.emplace_back(new RecordingView);
        RecordingView& v = *views.back();
        v.core = &core;
        v.SetStateSynchronization(mode);
        core.AddView(v);
        core.SetViewActive(v, true);
        EXPECT_TRUE(core.AssignViewID(v, id));
        return v;
    }
    bool Noted(const std::string& note) const
    {
        for (const std::string& n : notes)
            if (n == note)
                return true;
        return false;
    }
};

// The default bound only fails a wait that would otherwise hang, many times what a loaded machine takes.
bool PumpUntil(std::vector<Session*> sessions, const std::function<bool()>& done, int timeoutMs = 60000)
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
    return done();
}

// Pumps for a while whatever happens.
void PumpFor(std::vector<Session*> sessions, int ms)
{
    PumpUntil(
        sessions, [] { return false; }, ms);
}

NetworkManagerCore::PackArguments Int(int32_t value)
{
    return [value](BitStream& s)
    {
        s.WriteI32(value);
        return true;
    };
}

class ViewSession : public ::testing::Test
{
protected:
    LogListenerCapture m_Log;

    void Join(Session& client)
    {
        ASSERT_EQ(client.core.ConnectToSingleIP("127.0.0.1", server.core.GetPeer().GetBoundPort(), 0, ""), 0);
        ASSERT_TRUE(
            PumpUntil({&server, &first, &second}, [&]
                      { return client.Noted("OnConnectedToServer") && !server.core.GetPlayers().empty(); }));
    }
    void Start()
    {
        // A link's repeated errors are counted; the counts come soon enough for the tests to wait on.
        for (Session* s : {&server, &first, &second})
            s->core.SetErrorCountPeriod(20);
        ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
        Join(first);
    }

    Session server, first, second;
};
} // namespace

TEST(ViewIDs, BatchesOwnersAndTexts)
{
    ViewIDBatchAllocator server;
    server.Reset(50, 100, 0, -1);
    server.AddOwnBatch(static_cast<uint32_t>(server.AllocateBatch(0)));
    EXPECT_EQ(server.GetAvailableCount(), 49); // id 0 is never handed out
    EXPECT_EQ(server.BatchesToRequest(), 2);
    EXPECT_EQ(server.AllocateBatch(1), 1);
    EXPECT_EQ(server.AllocateBatch(1), 2);
    EXPECT_EQ(server.Owner(NetworkViewID::Allocated(120)), 1);
    EXPECT_EQ(server.Owner(NetworkViewID::Allocated(170)), -1);
    EXPECT_EQ(server.Owner(NetworkViewID::Scene(3, 7)), 0);
    EXPECT_EQ(server.TakeID(), NetworkViewID::Allocated(1));

    ViewIDBatchAllocator client;
    client.Reset(50, 100, 0, 1);
    client.AddReceivedBatch(1);
    client.AddReceivedBatch(2);
    EXPECT_EQ(client.BatchesToRequest(), 0);
    EXPECT_EQ(client.TakeID(), NetworkViewID::Allocated(50));
    EXPECT_EQ(client.BatchesToRequest(), 1); // 99 left
    client.AddRequested(1);
    EXPECT_EQ(client.BatchesToRequest(), 0); // the requested batch counts as 50
    EXPECT_EQ(client.Owner(NetworkViewID::Allocated(120)), 1);
    EXPECT_EQ(client.Owner(NetworkViewID::Allocated(170)), 0);

    // No batch is made whose ids would lack a compact form.
    ViewIDBatchAllocator full;
    full.Reset(50, 100, 0, -1);
    full.AddReceivedBatch(kMaxAllocatedViewID / 50 + 1);
    EXPECT_EQ(full.GetAvailableCount(), 0);
    ViewIDBatchAllocator wide;
    wide.Reset(kMaxAllocatedViewID, 100, 0, -1);
    EXPECT_EQ(wide.AllocateBatch(0), 0);
    EXPECT_EQ(wide.AllocateBatch(0), -1);

    struct Text
    {
        NetworkViewID id;
        const char* text;
    };
    const Text texts[] = {
        {NetworkViewID::Scene(3, 7), "SceneID: 7 Level Prefix: 3"},
        {NetworkViewID::Allocated(1), "AllocatedID: 1"},
        {NetworkViewID::Unassigned(), "AllocatedID: 0"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(ViewIDToString(t.id), t.text);
}

TEST_F(ViewSession, AllocationTopsUpBatchesAhead)
{
    // A server with minimum 100 holds ids 1 to 49 and tops up with batches 1 and 2 at once.
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    EXPECT_EQ(server.core.AllocateViewID(), NetworkViewID::Allocated(1));
    EXPECT_TRUE(LoggedContains(m_Log, "Allocating view ID AllocatedID: 1."));
    EXPECT_EQ(server.core.GetOwner(NetworkViewID::Allocated(50)), 0);
    EXPECT_EQ(server.core.GetOwner(NetworkViewID::Allocated(149)), 0);
    EXPECT_EQ(server.core.GetOwner(NetworkViewID::Allocated(150)), -1);

    // The client gets batches 3 and 4, takes from them, and asks for more once fewer than 100 are left.
    Join(first);
    EXPECT_EQ(server.core.GetOwner(NetworkViewID::Allocated(170)), 1);
    const NetworkViewID mine = first.core.AllocateViewID();
    EXPECT_EQ(mine, NetworkViewID::Allocated(150));
    EXPECT_TRUE(first.core.IsMine(mine));
    EXPECT_EQ(first.core.GetAllocator().GetRequested(), 0);
    EXPECT_EQ(first.core.AllocateViewID(), NetworkViewID::Allocated(151));
    EXPECT_EQ(first.core.GetAllocator().GetRequested(), 1);
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return first.core.GetAllocator().GetRequested() == 0; }));
    EXPECT_EQ(first.core.GetAllocator().GetAvailableCount(), 148);
    EXPECT_EQ(server.core.GetOwner(NetworkViewID::Allocated(260)), 1);
    EXPECT_TRUE(first.core.IsMine(NetworkViewID::Allocated(260)));

    // A view id without a compact form is never assigned.
    RecordingView view;
    view.core = &server.core;
    EXPECT_FALSE(server.core.AssignViewID(view, NetworkViewID::Allocated(kMaxAllocatedViewID + 1)));
    EXPECT_EQ(view.GetViewID(), NetworkViewID::Unassigned());
}

TEST_F(ViewSession, HostileBatchRequestsStopAtTheCap)
{
    Start();
    BitStream empty;
    const SystemAddress serverAddress = first.core.GetPlayers()[0].address;
    for (int i = 0; i < kMaxBatchesPerPlayer + 5; ++i)
        first.core.GetPeer().RPC(kRPCRequestViewIDBatch, empty, serverAddress, false, false);
    ASSERT_TRUE(PumpUntil({&server, &first}, [&]
                          { return LoggedCount(m_Log, "view id batches; the request was dropped") >= 5; }));
    EXPECT_EQ(server.core.GetAllocator().BatchesOwnedBy(1), kMaxBatchesPerPlayer);
}

TEST_F(ViewSession, CallsAreRelayedBufferedAndRemoved)
{
    RecordingView lonely;
    lonely.core = &first.core;
    first.core.RPC(lonely, "Hit", kRPCOthers, Int(1));
    EXPECT_TRUE(LoggedContains(m_Log, "Can't send RPC function since no connection was started."));

    Start();
    Join(second);
    const NetworkViewID id = NetworkViewID::Scene(0, 7);
    RecordingView& onServer = server.View(id);
    RecordingView& onFirst = first.View(id);
    RecordingView& onSecond = second.View(id);

    // Mode 6 from a client: runs there at once, then on the server and the other client; buffered.
    first.core.RPC(onFirst, "Hit", kRPCAllBuffered, Int(6));
    EXPECT_TRUE(onFirst.Called("Hit 6 from -1"));
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return onSecond.Called("Hit 6 from 0"); }));
    EXPECT_TRUE(onServer.Called("Hit 6 from 1"));
    ASSERT_EQ(server.core.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server.core.GetRPCBuffer()[0].player, 1);

    // Mode 0: only the server runs it, and nothing is buffered.
    first.core.RPC(onFirst, "Hit", kRPCServer, Int(0));
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return onServer.Called("Hit 0 from 1"); }));
    PumpFor({&server, &first, &second}, 100);
    EXPECT_FALSE(onSecond.Called("Hit 0 from 0"));
    EXPECT_EQ(server.core.GetRPCBuffer().size(), 1u);

    // A client names another client: the server passes it on to that one only.
    first.core.RPCToPlayer(onFirst, "Hit", 2, Int(3));
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return onSecond.Called("Hit 3 from 0"); }));
    EXPECT_FALSE(onServer.Called("Hit 3 from 1"));

    // A later client gets the buffered call.
    Session third;
    ASSERT_EQ(third.core.ConnectToSingleIP("127.0.0.1", server.core.GetPeer().GetBoundPort(), 0, ""), 0);
    RecordingView& onThird = third.View(id);
    ASSERT_TRUE(
        PumpUntil({&server, &first, &second, &third}, [&] { return onThird.Called("Hit 6 from 0"); }));

    // A client's removal for every player removes only its own calls.
    server.core.RPC(onServer, "Hit", kRPCOthersBuffered, Int(5));
    ASSERT_EQ(server.core.GetRPCBuffer().size(), 2u);
    second.core.RemoveRPCs(-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    first.core.RemoveRPCs(-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    ASSERT_TRUE(PumpUntil({&server, &first, &second, &third}, [&]
                          { return LoggedContains(m_Log, "1 RPC function were removed with RemoveRPC"); }));
    ASSERT_EQ(server.core.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server.core.GetRPCBuffer()[0].player, 0);
    server.core.RemoveRPCs(-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    EXPECT_TRUE(server.core.GetRPCBuffer().empty());

    // Groups: a disabled sending group sends nothing.
    server.core.SetSendingGlobal(0, false);
    server.core.RPC(onServer, "Hit", kRPCOthers, Int(9));
    EXPECT_TRUE(LoggedContains(m_Log, "RPC Hit is ignored since the group of its network view is disabled."));
    EXPECT_FALSE(onServer.SetGroup(40));
    EXPECT_TRUE(LoggedContains(m_Log, "Groups must be between 0 and 31."));
    EXPECT_EQ(onServer.GetGroup(), 0u);
}

TEST_F(ViewSession, BufferedCallsPerClientAreCapped)
{
    Start();
    const NetworkViewID id = NetworkViewID::Scene(0, 1);
    server.View(id);
    const SystemAddress client = server.core.GetPlayers()[0].address;
    BitStream args;
    WriteViewID(args, id);
    args.WriteRaw(kRPCOthersBuffered, 3);
    args.WriteI32(1);
    BitStream rpc;
    Peer::WriteRPCPacket(rpc, "Hit", args, true, 0);
    PeerPacket packet;
    packet.data.assign(rpc.GetData(), rpc.GetData() + rpc.GetNumberOfBytesUsed());
    packet.sender = client;
    for (int i = 0; i < kMaxBufferedRPCsPerPlayer + 3; ++i)
        server.core.HandlePacket(packet);
    EXPECT_EQ(server.core.GetRPCBuffer().size(), static_cast<size_t>(kMaxBufferedRPCsPerPlayer));
    EXPECT_EQ(LoggedCount(m_Log, "buffered RPC calls; 'Hit' was not buffered"), 3);
}

namespace
{
// A client's buffered call of "Hit" on the view: an int and `bulkBytes` bytes of bulk.
PeerPacket BufferedHitOfBulk(const NetworkViewID& id, size_t bulkBytes)
{
    BitStream args;
    WriteViewID(args, id);
    args.WriteRaw(kRPCBuffered, 3);
    args.WriteI32(1);
    const std::vector<uint8_t> bulk(bulkBytes, 0x5A);
    args.WriteBytes(bulk.data(), bulk.size());
    BitStream rpc;
    Peer::WriteRPCPacket(rpc, "Hit", args, true, 0);
    PeerPacket packet;
    packet.data.assign(rpc.GetData(), rpc.GetData() + rpc.GetNumberOfBytesUsed());
    return packet;
}
} // namespace

// Ten clients from addresses of their own buffer calls of 64 KiB: each is held to its bytes, the
// whole buffer to its own, and every call past them is logged as not buffered.
TEST_F(ViewSession, BufferedCallsAreCappedInBytes)
{
    ASSERT_EQ(server.core.InitializeServer(10, 0, false), 0);
    const NetworkViewID id = NetworkViewID::Scene(0, 1);
    server.View(id);
    std::vector<std::unique_ptr<Session>> more(10);
    for (size_t i = 0; i < more.size(); ++i)
    {
        more[i].reset(new Session);
        more[i]->core.SetBindAddress("127.0.0." + std::to_string(20 + i));
        ASSERT_EQ(more[i]->core.ConnectToSingleIP("127.0.0.1", server.core.GetPeer().GetBoundPort(), 0, ""),
                  0);
    }
    std::vector<Session*> all = {&server};
    for (auto& m : more)
        all.push_back(m.get());
    ASSERT_TRUE(PumpUntil(all, [&] { return server.core.GetPlayers().size() == 10; }));

    const size_t bulkBytes = 64 << 10;
    PeerPacket packet = BufferedHitOfBulk(id, bulkBytes);
    const int kCalls = 20; // 1.25 MiB from each
    for (const auto& player : server.core.GetPlayers())
    {
        packet.sender = player.address;
        for (int i = 0; i < kCalls; ++i)
            server.core.HandlePacket(packet);
    }
    PumpFor(all, 200); // the counts of repeated lines come
    std::map<int, size_t> perPlayer;
    size_t total = 0;
    for (const BufferedRPC& b : server.core.GetRPCBuffer())
    {
        const size_t bytes = b.name.size() + b.payload.GetNumberOfBytesUsed();
        perPlayer[b.player] += bytes;
        total += bytes;
    }
    EXPECT_LE(total, kMaxBufferedRPCBytes);
    EXPECT_GT(total, kMaxBufferedRPCBytes - 2 * bulkBytes);
    for (const auto& entry : perPlayer)
        EXPECT_LE(entry.second, kMaxBufferedRPCBytesPerPlayer) << "player " << entry.first;
    EXPECT_GE(10 * kCalls - static_cast<int>(server.core.GetRPCBuffer().size()), 10 * (kCalls - 16));
    EXPECT_GT(LoggedCount(m_Log, "bytes of buffered RPC calls, 1048576 at most; 'Hit' was not buffered"), 0);
    EXPECT_GT(LoggedCount(m_Log, "The RPC buffer already holds "), 0);

    // A client that removes its calls has its share back, and the whole buffer the room they took:
    // buffering again, it holds what it held, and the buffer no more than it did.
    auto held = [&](int player)
    {
        size_t bytes = 0;
        for (const BufferedRPC& b : server.core.GetRPCBuffer())
            bytes += b.player == player ? b.name.size() + b.payload.GetNumberOfBytesUsed() : 0;
        return bytes;
    };
    const ConnectedPlayer first = server.core.GetPlayers()[0];
    const size_t before = held(first.playerIndex);
    const size_t size = server.core.GetRPCBuffer().size();
    ASSERT_GT(before, 0u);
    BitStream removal;
    ASSERT_TRUE(WriteRemoveRPCs(removal, -1, NetworkViewID::Unassigned(), 0xFFFFFFFFu));
    PeerPacket remove;
    remove.data.assign(removal.GetData(), removal.GetData() + removal.GetNumberOfBytesUsed());
    remove.sender = first.address;
    server.core.HandlePacket(remove);
    EXPECT_EQ(held(first.playerIndex), 0u);
    packet.sender = first.address;
    for (int i = 0; i < kCalls; ++i)
        server.core.HandlePacket(packet);
    EXPECT_EQ(held(first.playerIndex), before);
    EXPECT_EQ(server.core.GetRPCBuffer().size(), size);
}

// A client that leaves with its share of buffered calls and rejoins from its address, again and
// again, takes no new share: the calls of a player gone (kept until the game removes them) count
// against each later player of its address, so the buffer keeps room for another address's calls;
// once the game removes them, the address has its share back.
TEST_F(ViewSession, ARejoiningClientCannotTakeTheBufferFromOthers)
{
    ASSERT_EQ(server.core.InitializeServer(10, 0, false), 0);
    const NetworkViewID id = NetworkViewID::Scene(0, 1);
    server.View(id);
    PeerPacket packet = BufferedHitOfBulk(id, 64 << 10);
    auto join = [&](const std::string& from)
    {
        std::unique_ptr<Session> s(new Session);
        s->core.SetBindAddress(from);
        EXPECT_EQ(s->core.ConnectToSingleIP("127.0.0.1", server.core.GetPeer().GetBoundPort(), 0, ""), 0);
        EXPECT_TRUE(PumpUntil({&server, s.get()}, [&] { return server.core.GetPlayers().size() == 1; }));
        return s;
    };
    auto clientsBytes = [&]
    {
        size_t bytes = 0;
        for (const BufferedRPC& b : server.core.GetRPCBuffer())
            bytes += b.player != 0 ? b.name.size() + b.payload.GetNumberOfBytesUsed() : 0;
        return bytes;
    };
    std::vector<int> gone;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<Session> again = join("127.0.0.30");
        if (::testing::Test::HasFatalFailure() || server.core.GetPlayers().empty())
            return;
        const ConnectedPlayer player = server.core.GetPlayers()[0];
        packet.sender = player.address;
        for (int i = 0; i < 20; ++i) // 1.25 MiB
            server.core.HandlePacket(packet);
        gone.push_back(player.playerIndex);
        again->core.Disconnect(200, false);
        ASSERT_TRUE(PumpUntil({&server, again.get()}, [&] { return server.core.GetPlayers().empty(); }));
    }
    EXPECT_LE(clientsBytes(), kMaxBufferedRPCBytesPerPlayer);
    EXPECT_GT(LoggedCount(m_Log, "and the players gone from its address already has "), 0);

    // Another address's client buffers what its share holds.
    std::unique_ptr<Session> other = join("127.0.0.31");
    ASSERT_FALSE(server.core.GetPlayers().empty());
    const ConnectedPlayer honest = server.core.GetPlayers()[0];
    packet.sender = honest.address;
    const size_t before = server.core.GetRPCBuffer().size();
    for (int i = 0; i < 15; ++i)
        server.core.HandlePacket(packet);
    EXPECT_EQ(server.core.GetRPCBuffer().size(), before + 15);
    other->core.Disconnect(200, false);
    ASSERT_TRUE(PumpUntil({&server, other.get()}, [&] { return server.core.GetPlayers().empty(); }));

    // The game removes the calls of the players gone from the first address: it has its share back.
    for (int index : gone)
        server.core.RemoveRPCs(index, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    std::unique_ptr<Session> back = join("127.0.0.30");
    ASSERT_FALSE(server.core.GetPlayers().empty());
    packet.sender = server.core.GetPlayers()[0].address;
    const size_t kept = server.core.GetRPCBuffer().size();
    for (int i = 0; i < 15; ++i)
        server.core.HandlePacket(packet);
    EXPECT_EQ(server.core.GetRPCBuffer().size(), kept + 15);
}

TEST_F(ViewSession, StatesGoInitialFirstThenOnlyWhenChanged)
{
    Start();
    server.core.SetSendRate(1000);
    const NetworkViewID id = server.core.AllocateViewID();
    RecordingView& source = server.View(id);
    RecordingView& copy = first.View(id);
    source.value = 42;
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return copy.value == 42; }));
    EXPECT_TRUE(copy.m_InitialStateReceived);
    EXPECT_TRUE(LoggedContains(
        m_Log, "Sending generic initial state update, broadcast on, view ID 'AllocatedID: 1'"));
    source.value = 43;
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return copy.value == 43; }));
    EXPECT_TRUE(
        LoggedContains(m_Log, "Sending generic state update, broadcast on, view ID 'AllocatedID: 1'"));

    // Unchanged in the reliable mode: packed, but nothing goes out.
    const int applied = copy.applied;
    const int packed = source.packed;
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return source.packed > packed; }));
    PumpFor({&server, &first}, 150);
    EXPECT_EQ(copy.applied, applied);

    // An update before any initial state is refused.
    RecordingView& fresh = first.View(NetworkViewID::Scene(0, 9));
    BitStream update;
    update.WriteU8(kNetMsgStateUpdate);
    WriteViewID(update, fresh.GetViewID());
    update.WriteBit(true);
    update.WriteI32(5);
    PeerPacket packet;
    packet.data.assign(update.GetData(), update.GetData() + update.GetNumberOfBytesUsed());
    packet.sender = first.core.GetPlayers()[0].address;
    first.core.HandlePacket(packet);
    EXPECT_TRUE(LoggedContains(
        m_Log, "Received state update for view ID SceneID: 9 Level Prefix: 0 but no initial state "
               "has ever been sent. Ignoring message."));
    EXPECT_EQ(fresh.value, 0);
}

TEST_F(ViewSession, OnlyTheOwnerSetsAViewsState)
{
    Start();
    Join(second);
    server.core.SetSendRate(1000);
    first.core.SetSendRate(1000);
    second.core.SetSendRate(1000);
    const NetworkViewID id = first.core.AllocateViewID();
    RecordingView& owned = first.View(id);
    RecordingView& onServer = server.View(id);
    RecordingView& onSecond = second.View(id);
    owned.value = 7;
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return onSecond.value == 7; }));
    EXPECT_EQ(onServer.value, 7);

    // The second client claims the view's state: the server drops it.
    BitStream forged;
    forged.WriteU8(kNetMsgStateInitial);
    WriteViewID(forged, id);
    forged.WriteBit(true);
    forged.WriteI32(666);
    ASSERT_TRUE(
        second.core.GetPeer().Send(forged, kReliableOrdered, second.core.GetPlayers()[0].address, false));
    ASSERT_TRUE(
        PumpUntil({&server, &first, &second}, [&] { return LoggedContains(m_Log, "who does not own it"); }));
    PumpFor({&server, &first, &second}, 100);
    EXPECT_EQ(onServer.value, 7);
    EXPECT_EQ(onSecond.value, 7);
}

TEST_F(ViewSession, ViewsDestroyedWhileStatesArePacked)
{
    Start();
    server.core.SetSendRate(1000);
    RecordingView& a = server.View(server.core.AllocateViewID());
    RecordingView& b = server.View(server.core.AllocateViewID());
    RecordingView& c = server.View(server.core.AllocateViewID());
    a.duringSerialize = [&]
    {
        if (!b.destroyed)
            server.core.Destroy(b.GetViewID());
    };
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return b.destroyed && c.packed > 0; }));
    EXPECT_FALSE(b.Called("serialized after destroy"));
}

TEST_F(ViewSession, DestroyEverywhereOnlyByTheOwner)
{
    Start();
    Join(second);
    server.core.Destroy(NetworkViewID::Allocated(77));
    EXPECT_TRUE(LoggedContains(
        m_Log, "View ID AllocatedID: 77 not found during lookup. Strange behaviour may occur"));
    EXPECT_TRUE(
        LoggedContains(m_Log, "Couldn't destroy object because the associate network view was not found"));

    const NetworkViewID id = first.core.AllocateViewID();
    RecordingView& owned = first.View(id);
    RecordingView& onServer = server.View(id);
    RecordingView& onSecond = second.View(id);

    // Another client's destroy stays its own.
    second.core.Destroy(id);
    EXPECT_TRUE(onSecond.destroyed);
    ASSERT_TRUE(PumpUntil({&server, &first, &second},
                          [&] { return LoggedContains(m_Log, "who does not own it, was ignored"); }));
    EXPECT_FALSE(onServer.destroyed);
    EXPECT_FALSE(owned.destroyed);

    // The owner's goes everywhere.
    RecordingView& again = second.View(id);
    first.core.Destroy(id);
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return again.destroyed; }));
    EXPECT_TRUE(onServer.destroyed);

    first.core.DestroyPlayerObjects(2);
    EXPECT_TRUE(
        LoggedContains(m_Log, "A client can only destroy his own player objects, 2 is a remote player"));
    first.core.DestroyPlayerObjects(1);
    EXPECT_TRUE(LoggedContains(m_Log, "No objects for the given player ID were deleted 1"));
}

TEST_F(ViewSession, AReusedInitIndexGetsTheInitialStateAgain)
{
    Start();
    server.core.SetSendRate(1000);
    const NetworkViewID id = server.core.AllocateViewID();
    RecordingView& source = server.View(id);
    source.value = 11;
    RecordingView& onFirst = first.View(id);
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return onFirst.value == 11; }));
    EXPECT_FALSE(server.core.SetScope(source, 9, false));
    EXPECT_TRUE(
        LoggedContains(m_Log, "Player index 9 not found when setting scope in network view AllocatedID: 1"));

    // The first client leaves; the next one takes its init index 0 and needs a full state first.
    first.core.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.core.GetPlayers().empty(); }));
    Join(second);
    EXPECT_EQ(server.core.GetPlayers()[0].initIndex, 0);
    RecordingView& onSecond = second.View(id);
    ASSERT_TRUE(PumpUntil({&server, &second}, [&] { return onSecond.value == 11; }));
    EXPECT_TRUE(onSecond.m_InitialStateReceived);
    EXPECT_FALSE(LoggedContains(m_Log, "but no initial state has ever been sent"));

    // Out of scope for that player: nothing more reaches it.
    ASSERT_TRUE(server.core.SetScope(source, server.core.GetPlayers()[0].playerIndex, false));
    source.value = 12;
    PumpFor({&server, &second}, 150);
    EXPECT_EQ(onSecond.value, 11);
}

TEST_F(ViewSession, StatesGoAtTheSendRateAndOnlyToPlayers)
{
    double now = 100.0;
    server.core.SetTimeSource([&] { return now; });
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    RecordingView& source = server.View(server.core.AllocateViewID());
    server.core.PumpFrame();
    EXPECT_EQ(source.packed, 0); // nobody to send to
    Join(first);
    first.View(source.GetViewID());
    const int afterJoin = source.packed;
    struct Step
    {
        double advance;
        bool sends;
    };
    // Rate 15: at most one send per 1/15 s.
    const Step steps[] = {{0.0, false}, {0.05, false}, {0.02, true}, {0.01, false}, {0.07, true}};
    for (const Step& step : steps)
    {
        now += step.advance;
        const int before = source.packed;
        server.core.PumpFrame();
        EXPECT_EQ(source.packed > before, step.sends) << now;
    }
    EXPECT_GT(source.packed, afterJoin);
}

namespace
{
int LoggedWith(const LogListenerCapture& log, const std::string& a, const std::string& b)
{
    int n = 0;
    for (const std::string& line : log.messages())
        n += line.find(a) != std::string::npos && line.find(b) != std::string::npos ? 1 : 0;
    return n;
}

// A bare peer that has joined the server's peer and speaks to it only in raw bytes.
struct Intruder
{
    Peer peer;
    SystemAddress server;
    SystemAddress address;
    bool Join(std::vector<Session*> sessions, int port)
    {
        if (!peer.Startup(2, 0, "127.0.0.1") || !peer.Connect("127.0.0.1", static_cast<uint16_t>(port), ""))
            return false;
        SystemAddress::FromText("127.0.0.1", peer.GetBoundPort(), address);
        SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(port), server);
        bool joined = false;
        PumpUntil(sessions,
                  [&]
                  {
                      while (std::unique_ptr<PeerPacket> p = peer.Receive())
                          joined = joined || (p->local && p->data[0] == kIDConnectionRequestAccepted);
                      return joined;
                  });
        return joined;
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        peer.Send(bytes.data(), bytes.size(), kReliableOrdered, server, false);
    }
    void Drain()
    {
        while (peer.Receive())
        {
        }
    }
};

// An id followed by enough bytes for any of its readers.
std::vector<uint8_t> Message(int id)
{
    return {static_cast<uint8_t>(id), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
}

BitStream InstantiatePayload(const std::vector<NetworkViewID>& ids)
{
    InstantiateMessage message;
    message.guid[0] = 7;
    message.viewIDs = ids;
    BitStream payload;
    EXPECT_TRUE(WriteInstantiate(payload, message));
    return payload;
}
} // namespace

TEST_F(ViewSession, EveryMessageFromTheWrongSideIsRefused)
{
    Start();
    Intruder intruder;
    ASSERT_TRUE(intruder.Join({&server, &first}, server.core.GetPeer().GetBoundPort()));
    const SystemAddress toServer = first.core.GetPlayers()[0].address;
    const SystemAddress toClient = server.core.GetPlayers()[0].address;
    ASSERT_NE(toClient, intruder.address);

    struct Side
    {
        const char* what;
        Peer& from;
        SystemAddress to;
        SystemAddress seenAs;
        std::vector<int> ids;
    };
    const std::vector<int> events = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28, 74};
    const std::vector<int> services = {69, 71, 73, 78, 79, 80, 108, 132, 133, 134, 200, 201, 202, 253, 254};
    auto with = [](std::vector<int> ids, std::vector<int> more)
    {
        ids.insert(ids.end(), more.begin(), more.end());
        return ids;
    };
    Side sides[] = {
        // A player never speaks as the library, a service, the server or the proxy, nor joins twice.
        {"player to server", first.core.GetPeer(), toServer, toClient,
         with(with(events, services), {129, 131, 135, 136})},
        // A link that has not joined may only ask to.
        {"new link to server", intruder.peer, intruder.server, intruder.address, {11, 127, 128, 130}},
        // The server gives a client its init once, and takes the client's messages itself.
        {"server to client", server.core.GetPeer(), toClient, toServer,
         with(with(events, services), {129, 130, 131, 135, 136})},
    };
    int expected = 0;
    for (Side& side : sides)
    {
        for (int id : side.ids)
            EXPECT_TRUE(
                side.from.Send(Message(id).data(), Message(id).size(), kReliableOrdered, side.to, false));
        expected += static_cast<int>(side.ids.size());
    }
    // A timestamp does not make a connection event out of bytes.
    std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0, 1, 19, 0};
    first.core.GetPeer().Send(stamped.data(), stamped.size(), kReliableOrdered, toServer, false);
    ++expected;
    ASSERT_TRUE(PumpUntil({&server, &first},
                          [&]
                          {
                              intruder.Drain();
                              return LoggedCount(m_Log, "Refused message ") >= expected;
                          }));
    for (const Side& side : sides)
        for (int id : side.ids)
            EXPECT_EQ(LoggedWith(m_Log, "Refused message " + std::to_string(id) + " (",
                                 "from " + side.seenAs.ToString()),
                      1)
                << side.what << " " << id;
    EXPECT_EQ(LoggedCount(m_Log, "Refused message "), expected);

    // Nobody took anything over: the server serves, the client is player 1, a newcomer joins.
    EXPECT_EQ(server.core.GetPeerType(), kServer);
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);
    EXPECT_FALSE(server.Noted("OnPlayerDisconnected 1"));
    EXPECT_EQ(first.core.GetPeerType(), kClient);
    EXPECT_EQ(first.core.GetPlayerIndex(), 1);
    EXPECT_FALSE(LoggedContains(m_Log, "Set player ID to 0"));
    Join(second);
    EXPECT_TRUE(server.Noted("OnPlayerConnected 2"));

    // A call's name from a player reaches the log only as an argument.
    BitStream rpc;
    Peer::WriteRPCPacket(rpc, "%n%s%x", BitStream(), false, 0);
    first.core.GetPeer().Send(rpc, kReliableOrdered, toServer, false);
    ASSERT_TRUE(PumpUntil({&server, &first, &second},
                          [&] { return LoggedContains(m_Log, "Unknown remote procedure call %n%s%x"); }));
}

TEST_F(ViewSession, RepeatedJoinRequestsMakeNoGhostPlayers)
{
    Start();
    Intruder intruder;
    ASSERT_TRUE(intruder.Join({&server, &first}, server.core.GetPeer().GetBoundPort()));
    for (int i = 0; i < 50; ++i)
        intruder.Send({kNetMsgRequestClientInit, 0, 0, 0, 1});
    ASSERT_TRUE(PumpUntil({&server, &first},
                          [&]
                          {
                              intruder.Drain();
                              return LoggedCount(m_Log, "Refused message 131 (NetMsgRequestClientInit)") ==
                                     49;
                          }));
    int connected = 0;
    for (const std::string& note : server.notes)
        connected += note == "OnPlayerConnected 2" ? 1 : 0;
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(server.core.GetPlayers().size(), 2u);
    EXPECT_EQ(server.core.GetAllocator().BatchesOwnedBy(2), 2);

    // Leaving removes the player and frees its batches.
    intruder.peer.Shutdown(200);
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return server.Noted("OnPlayerDisconnected 2"); }));
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);
    EXPECT_EQ(server.core.GetAllocator().BatchesOwnedBy(2), 0);
    EXPECT_EQ(server.core.GetAllocator().Owner(NetworkViewID::Allocated(150)), -1);
}

TEST_F(ViewSession, ClientInstantiatesOnlyWithItsOwnIdsAndUpToTheCap)
{
    int made = 0;
    server.core.SetInstantiateHook(
        [&](BitStream& payload, const SystemAddress&, double)
        {
            InstantiateMessage message;
            ASSERT_TRUE(ReadInstantiate(payload, message));
            ++made;
            for (const NetworkViewID& id : message.viewIDs)
                server.View(id, kSyncOff);
        });
    Start();
    Join(second);
    int seenBySecond = 0;
    second.core.SetInstantiateHook([&](BitStream&, const SystemAddress&, double) { ++seenBySecond; });

    // The server's id, and one of another client's batches.
    ASSERT_TRUE(first.core.SendInstantiate(InstantiatePayload({NetworkViewID::Allocated(1)}),
                                           NetworkViewID::Allocated(1), 0));
    ASSERT_TRUE(first.core.SendInstantiate(
        InstantiatePayload({NetworkViewID::Allocated(50), NetworkViewID::Allocated(160)}),
        NetworkViewID::Allocated(50), 0));
    ASSERT_TRUE(PumpUntil({&server, &first, &second},
                          [&] { return LoggedCount(m_Log, "who does not own it, was ignored") == 2; }));
    EXPECT_TRUE(LoggedContains(
        m_Log, "Network.Instantiate with view ID AllocatedID: 1 from player 1, who does not own it, "
               "was ignored."));
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(server.core.GetRPCBuffer().empty());

    // Its own ids are taken, up to the cap of live objects.
    ASSERT_TRUE(first.core.SendInstantiate(InstantiatePayload({NetworkViewID::Allocated(50)}),
                                           NetworkViewID::Allocated(50), 0));
    for (int i = 1; i < kMaxInstantiationsPerPlayer + 2; ++i)
        ASSERT_TRUE(first.core.SendInstantiate(InstantiatePayload({}), NetworkViewID::Unassigned(), 0));
    ASSERT_TRUE(PumpUntil(
        {&server, &first, &second},
        [&]
        {
            return LoggedCount(m_Log, "network instantiated objects; the instantiation was refused") == 2 &&
                   seenBySecond == kMaxInstantiationsPerPlayer;
        }));
    EXPECT_EQ(made, kMaxInstantiationsPerPlayer);
    EXPECT_EQ(server.core.GetRPCBuffer().size(), static_cast<size_t>(kMaxInstantiationsPerPlayer));

    // Once an object is gone its place is free again.
    server.views.back()->DestroyGameObject();
    ASSERT_TRUE(first.core.SendInstantiate(InstantiatePayload({}), NetworkViewID::Unassigned(), 0));
    ASSERT_TRUE(
        PumpUntil({&server, &first, &second}, [&] { return made == kMaxInstantiationsPerPlayer + 1; }));
}

TEST_F(ViewSession, AWellBehavedClientStillGetsEveryStateUnderAttack)
{
    double clock = 0;
    server.core.SetTimeSource([&] { return clock; });
    Start();
    Join(second);
    RecordingView& source = server.View(NetworkViewID::Scene(0, 1));
    RecordingView& copy = second.View(NetworkViewID::Scene(0, 1));
    first.View(NetworkViewID::Scene(0, 1));
    const SystemAddress toServer = first.core.GetPlayers()[0].address;

    // The first client sends a client init, two more join requests, an instantiation with the
    // server's id and 10 000 instantiations.
    first.core.GetPeer().Send(Message(kNetMsgClientInit).data(), Message(kNetMsgClientInit).size(),
                              kReliableOrdered, toServer, false);
    for (int i = 0; i < 2; ++i)
        first.core.GetPeer().Send(Message(kNetMsgRequestClientInit).data(), 5, kReliableOrdered, toServer,
                                  false);
    first.core.SendInstantiate(InstantiatePayload({NetworkViewID::Allocated(1)}), NetworkViewID::Allocated(1),
                               0);
    for (int i = 0; i < 10000; ++i)
        first.core.SendInstantiate(InstantiatePayload({}), NetworkViewID::Unassigned(), 0);

    // A window of 60 sends, one per frame, each with a new value, after the initial state.
    ASSERT_TRUE(PumpUntil({&server, &first, &second},
                          [&]
                          {
                              clock += 1;
                              return copy.m_InitialStateReceived;
                          }));
    const int window = 60;
    const int before = copy.applied;
    int sent = 0;
    ASSERT_TRUE(PumpUntil(
        {&server, &first, &second},
        [&]
        {
            if (sent < window)
            {
                source.value = ++sent;
                clock += 1;
            }
            return sent == window && copy.value == window;
        },
        60000));
    EXPECT_EQ(copy.applied - before, window);
    ASSERT_TRUE(PumpUntil(
        {&server, &first, &second},
        [&]
        {
            return LoggedCount(m_Log, "network instantiated objects; the instantiation was refused") ==
                   10000 - kMaxInstantiationsPerPlayer;
        },
        60000));
    // The flood's refusals reach the log as one line and counts.
    EXPECT_LT(LinesWith(m_Log, "network instantiated objects; the instantiation was refused") * 20,
              LoggedCount(m_Log, "network instantiated objects; the instantiation was refused"));
    EXPECT_EQ(server.core.GetPeerType(), kServer);
    EXPECT_EQ(server.core.GetPlayers().size(), 2u);
    EXPECT_EQ(LoggedCount(m_Log, "Refused message 129 (NetMsgClientInit)"), 1);
    EXPECT_EQ(LoggedCount(m_Log, "Refused message 131 (NetMsgRequestClientInit)"), 2);
    EXPECT_FALSE(LoggedContains(m_Log, "Failed to send state update"));
}

// Clients that leave together: the destroys a leave sets off are not sent to players whose links
// are already gone, so the leave logs no send error.
TEST_F(ViewSession, DestroysOnLeaveSkipPlayersWhoseLinksAreGone)
{
    Start();
    Join(second);
    const NetworkViewID a = server.core.AllocateViewID(), b = server.core.AllocateViewID();
    server.View(a);
    server.View(b);
    first.View(a);
    first.View(b);
    second.View(a);
    second.View(b);
    std::vector<NetworkViewID> left = {a, b};
    server.core.SetNotifyHook(
        [&](const char* message, bool, int)
        {
            if (std::string(message) == "OnPlayerDisconnected" && !left.empty())
            {
                server.core.Destroy(left.back());
                left.pop_back();
            }
        });
    first.core.Disconnect(200, true);
    second.core.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.core.GetPlayers().empty(); }));
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(LoggedContains(m_Log, "Couldn't send RPC function"));
}

// A joined client's hostile calls and states for views that do not exist: every line they cause on
// the server goes through its throttle, the view lookup's included, at the default debug level.
TEST_F(ViewSession, AJoinedClientsHostileMessagesStayWithinTheThrottle)
{
    Start();
    server.core.SetDebugLevel(0);
    const SystemAddress toServer = first.core.GetPlayers()[0].address;
    const int kEach = 1000;
    for (int i = 0; i < kEach; ++i)
    {
        const NetworkViewID missing = NetworkViewID::Allocated(static_cast<uint32_t>(7000 + i % 50));
        BitStream args;
        WriteViewID(args, missing);
        args.WriteRaw(kRPCServer, 3);
        args.WriteI32(i);
        BitStream rpc;
        Peer::WriteRPCPacket(rpc, "Hit", args, false, 0);
        first.core.GetPeer().Send(rpc, kReliableOrdered, toServer, false);
        BitStream state;
        state.WriteU8(kNetMsgStateUpdate);
        WriteViewID(state, missing);
        state.WriteI32(i);
        first.core.GetPeer().Send(state, kReliableOrdered, toServer, false);
    }
    ASSERT_TRUE(PumpUntil(
        {&server, &first}, [&] { return LoggedCount(m_Log, "not found during lookup") >= 2 * kEach; }, 60000))
        << LoggedCount(m_Log, "not found during lookup");
    EXPECT_EQ(LoggedCount(m_Log, "not found during lookup"), 2 * kEach);
    EXPECT_EQ(LoggedCount(m_Log, "because the networkView '"), kEach);
    EXPECT_EQ(LoggedCount(m_Log, "but the NetworkView doesn't exist"), kEach);
    // Each kind's first line is written; the rest are counts.
    int written = 0, lookups = 0;
    for (const std::string& line : m_Log.messages())
    {
        written += line.compare(0, 17, "also in the last ") != 0;
        lookups += line.compare(0, 8, "View ID ") == 0;
    }
    EXPECT_EQ(lookups, 1);
    EXPECT_LE(written, 40);
}
