// The network identifiers seen from scripts without a session: players, view ids and pings; the
// master server's calls over a network manager and a master-server manager.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/NetworkViewBase.h"
#include "Runtime/network/StatePacker.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

// Runs a static probe without arguments. The probes put their answers into one text joined by '|',
// so a single comparison checks a whole series of script calls and their order.
std::string CallNetwork(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("NetworkProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, NetworkPlayersAndViewIDs)
{
    // Has to exist before the probe runs, since the error counted below is logged during that
    // call.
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
    EXPECT_EQ(CallNetwork("PingAfterDestroy"), "127.0.0.1|False|-1|[]|System.NullReferenceException:Object "
                                               "reference not set to an instance of an object");
}

// The counterpart of CallNetwork for the master server probes. They need a NetworkManagers alive
// in the calling test, because the script calls go through the managers in the slots.
std::string CallMaster(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("MasterServerProbes"), nullptr, method, nullptr,
                                 0);
}

// Both managers in their slots for the length of a test.
struct NetworkManagers
{
    // Both objects are made by the member initialisers, so they exist before the constructor body
    // puts them into their slots. A failed creation leaves null here, which the master server test
    // asserts against first.
    Object* network = Object::CreateByClassID(kClassIDNetworkManager);
    Object* master = Object::CreateByClassID(kClassIDMasterServerInterface);
    NetworkManagers()
    {
        // The cast is checked at run time: an object that is no GameManager would put null into
        // the slot instead of a mistyped pointer.
        SetGameManagerByIndex(kNetworkManagerSlot, dynamic_cast<GameManager*>(network));
        SetGameManagerByIndex(kMasterServerInterfaceSlot, dynamic_cast<GameManager*>(master));
    }
    // Deletes in reverse order of creation, then empties the slots, so that the next test does not
    // find a deleted manager there.
    ~NetworkManagers()
    {
        DeleteObject(master);
        DeleteObject(network);
        SetGameManagerByIndex(kMasterServerInterfaceSlot, nullptr);
        SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
    }
    // The cast is unchecked and the result is used at once, so master must be a live
    // MasterServerInterface. The client is borrowed from the manager and goes with it.
    MasterServerClient* Client() { return static_cast<MasterServerInterface*>(master)->GetClient(); }
};

// Fills in all the payload fields and leaves it to type to say which one counts. Callers pass 0,
// an empty text or an empty list for the fields their cell does not use.
void WriteCell(BitStream& out, int type, double number, const std::string& text,
               const std::vector<uint8_t>& bytes)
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
        // The inner scope ends the capture before the host list part starts, so the count covers
        // the refused registration alone.
        mono_test::MonoLogCapture log;
        EXPECT_EQ(CallMaster("RegisterWithoutType"), "23466|10|False");
        EXPECT_EQ(log.CountLog(kLogTypeError, "Empty game type given during host registration, aborting"), 1);
    }

    // One host as the master server lists it: the fields reach the script's HostData.
    managers.Client()->QueryHostList("arena");
    // The reply is built by hand in wire order and given straight to the client, so no master
    // server or socket takes part.
    BitStream reply;
    reply.WriteU8(kIDDatabaseQueryReply);
    // One row, then 13 cells in it: the four empty ones from the loop and the nine written after
    // them. A cell added or removed below has to change the 13 too.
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
    // Only the bytes in use are copied, beginning with the message id, as the packet would come
    // off the network.
    packet.data.assign(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed());
    managers.Client()->HandleMessage(packet, true);
    // "arena" is in no cell of the reply: it comes from the query sent before. The numeric cell 1
    // reads as True, and the cell 0, written ahead of the addresses, comes out as the False after
    // the port.
    EXPECT_EQ(CallMaster("Hosts"), "1|True,arena,Duel,2,8,10.1.2.3+10.1.2.4,25001,False,hi,4242|True,False");
    EXPECT_EQ(CallMaster("Settings"), "127.0.0.1|23500|3|True|0");
}

// Whether an argument is passed depends on the pointer, not on the content: null calls a probe
// without parameters, while an empty text would still count as one argument.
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
    // Implementing the base directly lets a view join the session with no game object or component
    // behind it, so the group test below needs no scene content.
    bool SerializeState(StatePacker&, const NetworkMessageInfo&) override { return false; }
    void InvokeRPC(const std::string&, BitStream&, const NetworkMessageInfo&) override {}
    void DestroyGameObject() override {}
};

TEST_F(BindingSceneTest, NetworkSessionFromScripts)
{
    NetworkManagers managers;
    // Borrowed from the manager, so it is valid only while managers is alive.
    NetworkManagerCore& session = static_cast<NetworkManager*>(managers.network)->GetSession();
    // Set before the Start probe brings the server up, which keeps the test on loopback.
    session.SetBindAddress("127.0.0.1");
    // Connect of a null host, or of a host without a guid text, raises.
    const std::string raised =
        "System.NullReferenceException:Object reference not set to an instance of an object.";
    EXPECT_EQ(CallSession("Start"), "NoError|Server|True|False|0|0|4|" + raised + "|" + raised);

    // A call buffered in group 1 goes for group 33 (the shift count is taken modulo 32), not for 2.
    QuietView view;
    ASSERT_TRUE(view.SetGroup(1));
    // The view is a local object, so it has to be taken out with RemoveView before this test
    // returns.
    session.AddView(view);
    ASSERT_TRUE(session.AssignViewID(view, session.AllocateViewID()));
    session.RegisterRPCName("Hit");
    // The buffered mode is what keeps the call in the session's buffer. The callback writes no
    // arguments and reports success.
    session.RPC(view, "Hit", kRPCAllBuffered, [](BitStream&) { return true; });
    ASSERT_EQ(session.GetRPCBuffer().size(), 1u);
    // Group 2 gives the bit 1 << 2 = 4, while the view's group 1 has the bit 1 << 1 = 2, so
    // nothing matches and the call stays. For 33 the shift is 33 mod 32 = 1, which gives 2 again
    // and removes it.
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

namespace
{
// Passes the argument array through as the runtime's invoke expects it, with count giving its
// length. The defaults serve the probes without parameters.
std::string CallBitStream(const char* method, void** arguments = nullptr, int count = 0)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("BitStreamProbes"), nullptr, method, arguments,
                                 count);
}

TEST_F(BindingSceneTest, BitStreamCarriesEveryScriptValueBothWays)
{
    // Writer and reader share this one stream: what the script writes through the first packer it
    // reads back through the second, from the start.
    BitStream stream;
    StatePacker writer(stream, false);
    StatePacker reader(stream, true);
    void* writerPtr = &writer;
    void* readerPtr = &reader;
    // The runtime takes value arguments by address, so a native pointer given to the script needs
    // the address of the variable holding it. Both variables have to outlive the call.
    void* arguments[] = {&writerPtr, &readerPtr};
    // A char carries its low byte only and reading keeps the variable's high byte.
    EXPECT_EQ(CallBitStream("RoundTrip", arguments, 2),
              "False,True,True,False|True|AB34|-2|70000|1.5|1,2,3|1|True|4|h\xc3\xa9llo");

    // The same values packed natively take as many bits: a bool is one bit.
    BitStream expected;
    // The values and their order repeat the probe's. A value added to the probe has to be added
    // here as well, or the bit counts part.
    StatePacker native(expected, false);
    bool flag = true;
    // The low byte of the script's char AB34, the only part of it that travels.
    char c = 0x34;
    int16_t s = -2;
    // p stands for the 4 near the end of the probe's text and is packed as a plain 32-bit integer.
    int32_t i = 70000, p = 4;
    float f = 1.5f;
    Vector3f v(1, 2, 3);
    Quaternionf q(0, 0, 0, 1);
    NetworkViewID id;
    std::string text = "h\xc3\xa9llo";
    native.Serialize(flag);
    native.Serialize(c);
    native.Serialize(s);
    native.Serialize(i);
    native.Serialize(f, 1e-05f);
    native.Serialize(v, 0.5f);
    native.Serialize(q, 1e-05f);
    native.Serialize(id);
    native.Serialize(p);
    native.Serialize(text);
    // Bits are compared and not bytes, since rounding up to bytes could hide a difference of up to
    // seven bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), expected.GetNumberOfBitsUsed());
}

TEST_F(BindingSceneTest, BitStreamWithoutEngineStreamAndUnassignedMessageInfo)
{
    EXPECT_EQ(
        CallBitStream("NullStream"),
        "NullReferenceException:CHECK_PTR|NullReferenceException:CHECK_PTR|NullReferenceException:CHECK_PTR|"
        "NullReferenceException:CHECK_PTR|System.NullReferenceException:Object reference not set to an "
        "instance of an object");
    // Begins after the null stream probe, so errors logged by that one stay out of the count.
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallBitStream("UnassignedMessageInfo"), "True|0|0");
    EXPECT_EQ(log.CountLog(kLogTypeError, ""), 1);
}
} // namespace

namespace
{
// A server on loopback with one game object carrying a view and the RPCTarget script.
class NetworkViewScriptTest : public BindingSceneTest
{
protected:
    // The order matters: the scene first, then the managers, then the object whose view belongs to
    // the session. A failed ASSERT here skips the test body but still runs TearDown, which uses
    // session, so session is set before the first ASSERT.
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        managers.reset(new NetworkManagers);
        session = &static_cast<NetworkManager*>(managers->network)->GetSession();
        session->SetBindAddress("127.0.0.1");
        Velto::GameObject& gameObject = *NewGameObject("Target");
        core::string error;
        view = static_cast<NetworkView*>(AddComponent(gameObject, kClassIDNetworkView, nullptr, &error));
        ASSERT_NE(view, nullptr) << error.c_str();
        MonoClass* klass = bindings_test::ProbeClass("RPCTarget");
        ASSERT_NE(klass, nullptr);
        // Goes from class to type to the managed System.Type object, which is the form
        // MonoAddComponentWithType takes.
        MonoObject* type = reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
        script = ScriptingObjectToObjectOf<MonoBehaviour>(MonoAddComponentWithType(gameObject, type));
        ASSERT_NE(script, nullptr);
    }

    // Undoes SetUp backwards. The session belongs to the manager, so it is disconnected before the
    // managers are deleted, and the scene goes last.
    void TearDown() override
    {
        session->Disconnect(0, true);
        managers.reset();
        BindingSceneTest::TearDown();
    }

    // Sends the request through the script's own Call method on the live instance. The text picks
    // what the script does, and the returned text tells which RPCs ran during the call.
    std::string Call(const char* what)
    {
        MonoObject* instance = script->GetCachedScriptingObject();
        void* arguments[] = {ScriptingStringNew(what)};
        return bindings_test::Invoke(mono_object_get_class(instance), instance, "Call", arguments, 1);
    }

    // The only owner among these fields. session points into the manager it holds and dangles
    // after reset; view and script are components of the scene's game object.
    std::unique_ptr<NetworkManagers> managers;
    NetworkManagerCore* session = nullptr;
    NetworkView* view = nullptr;
    MonoBehaviour* script = nullptr;
};

TEST_F(NetworkViewScriptTest, RPCsFromScripts)
{
    {
        mono_test::MonoLogCapture log;
        EXPECT_EQ(Call("hit"), "");
        EXPECT_EQ(log.CountLog(kLogTypeError, "Can't send RPC function since no connection was started."), 1);
    }
    // The view gets its id only after the server runs. It is the first one handed out, hence
    // "AllocatedID: 1" in the answer below.
    ASSERT_EQ(session->InitializeServer(4, 0, false), 0);
    ASSERT_TRUE(view->SetViewID(session->AllocateViewID()));
    EXPECT_EQ(Call("find"), "True|AllocatedID: 1|True|0");

    // Mode All runs the call here at once; the message info may be left out by the caller.
    EXPECT_EQ(Call("hit"), "Hit 5 from -1 view True;");
    EXPECT_EQ(Call("aim"), "Aim 3 9 me;");

    // One refused request: the text given to Call and the error it has to log.
    struct Refused
    {
        const char* call;
        const char* error;
    };
    const Refused refused[] = {
        {"hitTwo", "Sending RPC failed because 'Hit' parameter 1 didn't match the RPC declaration. Expected "
                   "'VeltoEngine.NetworkMessageInfo' but got 'System.Int32'"},
        {"hitText", "Sending RPC failed because 'Hit' parameter 0 didn't match the RPC declaration. Expected "
                    "'System.Int32' but got 'System.String'"},
        {"miss",
         "RPC call failed because the function 'Miss' in 'RPCTarget' does not have the RPC attribute. You "
         "need to add the RPC attribute in front of the function declaration"},
        // Reference elements would travel as raw references.
        {"strings", "Sending RPC failed because 'Names' parameter 0 (System.String[]) is not supported."},
        {"destroyBare", "Couldn't destroy game object because no network view is attached to it."},
    };
    for (const Refused& r : refused)
    {
        // A new capture for each row, so that an error logged for one request is not counted for
        // the next.
        mono_test::MonoLogCapture log;
        EXPECT_EQ(Call(r.call), "") << r.call;
        EXPECT_EQ(log.CountLog(kLogTypeError, r.error), 1) << r.call;
        EXPECT_EQ(log.CountLog(kLogTypeError, ""), 1) << r.call;
    }
}

TEST_F(NetworkViewScriptTest, NetworkInstantiatedScriptsHearOfItAfterTheirViewsHaveIDs)
{
    // A child with a script component whose script is missing.
    Velto::GameObject& part = *NewGameObject("Part");
    core::string error;
    ASSERT_NE(AddComponent(part, kClassIDMonoBehaviour, nullptr, &error), nullptr) << error.c_str();
    // Parenting comes before the instantiation, so the clone takes the broken child with it and
    // the missing script is reported for it.
    part.GetTransform()->SetParent(view->GetGameObject()->GetTransform());
    ASSERT_EQ(session->InitializeServer(4, 0, false), 0);
    GUID guid;
    guid.data[0] = 0x5150;
    NetworkManager& manager = *static_cast<NetworkManager*>(managers->network);
    manager.RegisterPrefab(guid, *view->GetGameObject());

    // The text heard is compared as a whole below, so anything left from earlier calls would show
    // up in it.
    Call("reset");
    mono_test::MonoLogCapture log;
    Object* clone = manager.Instantiate(*view->GetGameObject(), Vector3f(1, 2, 3), Quaternionf(), 0);
    ASSERT_NE(clone, nullptr);
    MonoObject* instance = script->GetCachedScriptingObject();
    // The field is static: the original's script and the clone's write to the same text. That is
    // why it can be read through the original's class although only the clone hears the call.
    MonoClassField* heard = mono_class_get_field_from_name(mono_object_get_class(instance), "heard");
    MonoString* text = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), mono_object_get_class(instance)), heard,
                                &text);
    // The original is not instantiated over the network, so only the clone's script hears it.
    EXPECT_EQ(ScriptingStringToStdString(text),
              "Instantiated Target(Clone) from -1 at True own AllocatedID: 1 info "
              "view True;");
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "No NetworkView is assigned to this NetworkMessageInfo object. Note that "
                           "this is expected in OnNetworkInstantiate()."),
              1);
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "Network instantiated object, Part, has a missing script component attached"),
              1);
}

TEST_F(NetworkViewScriptTest, ScriptStateThroughOnSerializeNetworkView)
{
    Call("reset");
    // Makes the script the source of the view's state, so SerializeState ends up in its
    // OnSerializeNetworkView.
    view->SetObserved(script);
    BitStream stream;
    NetworkMessageInfo info;
    StatePacker writer(stream, false);
    ASSERT_TRUE(view->SerializeState(writer, info));
    // A second packer on the same stream, this time reading, so the script receives exactly what
    // it has just written.
    StatePacker reader(stream, true);
    ASSERT_TRUE(view->SerializeState(reader, info));
    MonoObject* instance = script->GetCachedScriptingObject();
    MonoClassField* heard = mono_class_get_field_from_name(mono_object_get_class(instance), "heard");
    MonoString* text = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), mono_object_get_class(instance)), heard,
                                &text);
    EXPECT_EQ(ScriptingStringToStdString(text), "wrote 7;read 7;");
    // The single value 7 takes 32 bits, so no header or flag is sent along with it.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u);

    // A state that carries a string past the stream's limit every send warns once for the view.
    Call("longName");
    mono_test::MonoLogCapture log;
    // Every send gets a stream of its own, while the log capture spans all three: one warning in
    // total shows that the second and third cut stay silent.
    for (int send = 0; send < 3; ++send)
    {
        BitStream out;
        StatePacker packer(out, false);
        ASSERT_TRUE(view->SerializeState(packer, info));
    }
    EXPECT_EQ(log.CountLog(kLogTypeWarning, "A serialized string of 5001 characters was cut to the 4096"), 1);
}
} // namespace

namespace
{
TEST_F(BindingSceneTest, NetworkSettingsReadBackAndPasswordClearedOnDisconnect)
{
    NetworkManagers managers;
    auto call = [](const char* method)
    {
        return bindings_test::Invoke(bindings_test::ProbeClass("NetworkSettingsProbes"), nullptr, method,
                                     nullptr, 0);
    };
    // Addresses keep the port set before them; an unknown player has no ping; -1 connections takes
    // the players there are.
    EXPECT_EQ(call("Settings"), "pw|127.0.0.2:7000|secret|True|127.0.0.3:5000|False|True|0|-1|-1|True");
    // The probe puts brackets around the password, so that an empty one still shows in the result.
    EXPECT_EQ(call("ResetByDisconnect"), "[]");
}
} // namespace
