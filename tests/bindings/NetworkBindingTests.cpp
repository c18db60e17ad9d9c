// The network identifiers seen from scripts without a session: players, view ids and pings; the
// master server's calls over a network manager and a master-server manager.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkViewBase.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallNetwork(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("NetworkProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, NetworkPlayersAndViewIDs)
{
    mono_test::MonoLogCapture log;
    // A made player is player 0 whatever it was given; an unknown index has no address or guid.
    EXPECT_EQ(CallNetwork("Players"), "0|0|False|True|False|False|-1|0|0|0");
    EXPECT_EQ(log.CountLog(kLogTypeError, ""), 1);
    // (1, 2, 3) hashes to 1 ^ 2 ^ 3; equality is on all three words; no session owns anything.
    EXPECT_EQ(CallNetwork("ViewIDs"),
              "0|0|SceneID: 7 Level Prefix: 3|AllocatedID: 12|True|True|True|False|True|False|-1");
}

TEST_F(BindingSceneTest, PingReadAfterDestroyAnswersAsUnmeasured)
{
    EXPECT_EQ(CallNetwork("PingAfterDestroy"), "127.0.0.1|False|-1|[]|System.NullReferenceException:Object reference not set to an instance of an object");
}

std::string CallMaster(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("MasterServerProbes"), nullptr, method, nullptr, 0);
}

// Both managers in their slots for the length of a test.
struct NetworkManagers
{
    Object* network = Object::CreateByClassID(kClassIDNetworkManager);
    Object* master = Object::CreateByClassID(kClassIDMasterServerInterface);
    NetworkManagers()
    {
        SetGameManagerByIndex(kNetworkManagerSlot, dynamic_cast<GameManager*>(network));
        SetGameManagerByIndex(kMasterServerInterfaceSlot, dynamic_cast<GameManager*>(master));
    }
    ~NetworkManagers()
    {
        DeleteObject(master);
        DeleteObject(network);
        SetGameManagerByIndex(kMasterServerInterfaceSlot, nullptr);
        SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
    }
    MasterServerClient* Client() { return static_cast<MasterServerInterface*>(master)->GetClient(); }
};

void WriteCell(BitStream& out, int type, double number, const std::string& text, const std::vector<uint8_t>& bytes)
{
    DatabaseCell c;
    c.type = type;
    c.number = number;
    c.text = text;
    c.binary = bytes;
    WriteDatabaseCell(out, c);
}

TEST_F(BindingSceneTest, MasterServerCallsReachTheManager)
{
    NetworkManagers managers;
    ASSERT_NE(managers.network, nullptr);
    ASSERT_NE(managers.master, nullptr);
    ASSERT_NE(managers.Client(), nullptr);
    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(CallMaster("RegisterWithoutType"), "23466|10|False");
        EXPECT_EQ(log.CountLog(kLogTypeError, "Empty game type given during host registration, aborting"), 1);
    }

    // One host as the master server lists it: the fields reach the script's HostData.
    managers.Client()->QueryHostList("arena");
    BitStream reply;
    reply.WriteU8(kIDDatabaseQueryReply);
    reply.WriteU32(1);
    reply.WriteU32(13);
    for (int i = 0; i < 4; ++i)
        WriteCell(reply, kCellEmpty, 0, "", {});
    std::vector<uint8_t> ip(32, 0);
    std::memcpy(ip.data(), "10.1.2.3", 8);
    std::memcpy(ip.data() + 16, "10.1.2.4", 8);
    WriteCell(reply, kCellNumeric, 1, "", {});
    WriteCell(reply, kCellString, 0, "Duel", {});
    WriteCell(reply, kCellNumeric, 2, "", {});
    WriteCell(reply, kCellNumeric, 8, "", {});
    WriteCell(reply, kCellNumeric, 0, "", {});
    WriteCell(reply, kCellBinary, 0, "", ip);
    WriteCell(reply, kCellNumeric, 25001, "", {});
    WriteCell(reply, kCellString, 0, "hi", {});
    WriteCell(reply, kCellString, 0, "4242", {});
    PeerPacket packet;
    packet.data.assign(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed());
    managers.Client()->HandleMessage(packet, true);
    EXPECT_EQ(CallMaster("Hosts"), "1|True,arena,Duel,2,8,10.1.2.3+10.1.2.4,25001,False,hi,4242|True,False");
    EXPECT_EQ(CallMaster("Settings"), "127.0.0.1|23500|3|True|0");
}

std::string CallSession(const char* method, const char* argument = nullptr)
{
    MonoString* text = argument ? ScriptingStringNew(argument) : nullptr;
    void* arguments[] = {text};
    return bindings_test::Invoke(bindings_test::ProbeClass("SessionProbes"), nullptr, method,
                                 text ? arguments : nullptr, text ? 1 : 0);
}

// A view whose calls and state are ignored.
struct QuietView : NetworkViewBase
{
    bool SerializeState(StatePacker&, const NetworkMessageInfo&) override { return false; }
    void InvokeRPC(const std::string&, BitStream&, const NetworkMessageInfo&) override {}
    void DestroyGameObject() override {}
};

TEST_F(BindingSceneTest, NetworkSessionFromScripts)
{
    NetworkManagers managers;
    NetworkManagerCore& session = static_cast<NetworkManager*>(managers.network)->GetSession();
    session.SetBindAddress("127.0.0.1");
    // Connect of a null host, or of a host without a guid text, raises.
    const std::string raised = "System.NullReferenceException:Object reference not set to an instance of an object.";
    EXPECT_EQ(CallSession("Start"), "NoError|Server|True|False|0|0|4|" + raised + "|" + raised);

    // A call buffered in group 1 goes for group 33 (the shift count is taken modulo 32), not for 2.
    QuietView view;
    ASSERT_TRUE(view.SetGroup(1));
    session.AddView(view);
    ASSERT_TRUE(session.AssignViewID(view, session.AllocateViewID()));
    session.RegisterRPCName("Hit");
    session.RPC(view, "Hit", kRPCAllBuffered, [](BitStream&) { return true; });
    ASSERT_EQ(session.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(CallSession("RemoveGroup", "2"), "removed");
    EXPECT_EQ(session.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(CallSession("RemoveGroup", "33"), "removed");
    EXPECT_EQ(session.GetRPCBuffer().size(), 0u);
    session.RemoveView(view);

    // Without force the stored result comes back: the tester is not asked twice.
    EXPECT_EQ(CallSession("TesterSettings"), "127.0.0.1:9|Undetermined|Undetermined");
    EXPECT_EQ(CallSession("Stop"), "Disconnected|-1");
}
} // namespace
