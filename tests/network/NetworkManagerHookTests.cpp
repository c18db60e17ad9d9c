// The network manager as the player holds it: its frame hook pumps the session and its quit hook
// ends the session only once the input manager says an application quit was requested.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "Runtime/core/log/Log.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/StatePacker.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// The static's initializer runs once per process, on the first call, so each test can call this
// first without repeating the registrations.
void EnsureNetworkClasses()
{
    static const bool s_Ready = []
    {
        RegisterNetworkClasses();
        RegisterInputClasses();
        // The full set of callbacks is registered only when the GameObject class is still unknown,
        // so a process where another test has already registered it does not do so twice.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        InputManager::InitializeClass();
        return true;
    }();
    (void)s_Ready;
}
} // namespace

TEST(NetworkManagerHooks, FramePumpsAndQuitNeedsTheRequest)
{
    EnsureNetworkClasses();
    InputManager* input = static_cast<InputManager*>(CreateGameManagerFromCode(kClassIDInputManager));
    ASSERT_NE(input, nullptr);
    // ApplicationQuitHook takes no argument, so the request has to reach it through this slot; it
    // must be filled before the hook is called.
    SetGameManagerByIndex(kInputManagerSlot, input);
    NetworkManager* manager = dynamic_cast<NetworkManager*>(Object::CreateByClassID(kClassIDNetworkManager));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSendRate(), 15.0F);

    NetworkManagerCore& session = manager->GetSession();
    session.SetBindAddress("127.0.0.1");
    ASSERT_EQ(session.InitializeServer(2, 0, false), 0);

    NetworkManagerCore client;
    client.SetBindAddress("127.0.0.1");
    bool joined = false;
    // The flag is only ever raised: a later notice with another text leaves it true.
    client.SetNotifyHook([&](const char* message, bool, int)
                         { joined = joined || std::string(message) == "OnConnectedToServer"; });
    // The port is read back from the listening peer, so the test depends on no fixed number being
    // free.
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", session.GetPeer().GetBoundPort(), 0, ""), 0);
    // A bound for a hang only, many times what a loaded machine takes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both ends live in this thread and joining needs messages in both directions, so each turn
    // pumps both. The server side is pumped through FrameUpdateHook alone, which makes a completed
    // join the proof that the hook drives the session.
    while (!joined && std::chrono::steady_clock::now() < end)
    {
        manager->FrameUpdateHook();
        client.PumpFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(joined);
    EXPECT_EQ(session.GetPlayers().size(), 1u);

    // The same hook is called twice and only the request in between differs: the first call must
    // leave the server running, the second must shut its peer down.
    manager->ApplicationQuitHook();
    EXPECT_EQ(session.GetPeerType(), kServer);
    input->SetQuitRequested(true);
    manager->ApplicationQuitHook();
    EXPECT_EQ(session.GetPeerType(), kDisconnected);
    EXPECT_FALSE(session.GetPeer().IsActive());

    DeleteObject(manager);
    // The slot is emptied while the input manager is still alive, so it never holds a pointer to a
    // deleted object.
    SetGameManagerByIndex(kInputManagerSlot, nullptr);
    DeleteObject(input);
}

TEST(NetworkManagerHooks, StoredFieldsInOrder)
{
    EnsureNetworkClasses();
    NetworkManager* manager = dynamic_cast<NetworkManager*>(Object::CreateByClassID(kClassIDNetworkManager));
    ASSERT_NE(manager, nullptr);
    // m_DebugLevel 2, m_Sendrate 30, an empty m_AssetToPrefab.
    const DynamicArray<uint8_t> bytes = BytesOf({2, 0, 0, 0, 0, 0, 0xF0, 0x41, 0, 0, 0, 0});
    // The bytes are little-endian, so 0, 0, 0xF0, 0x41 is 0x41F00000: exponent 131 - 127 = 4 and
    // mantissa 1.875, giving 1.875 * 16 = 30. The returned count must cover all 12 bytes, 4 for
    // each field.
    EXPECT_EQ(ReadFromBytes(*manager, bytes), bytes.Size());
    EXPECT_EQ(manager->GetDebugLevel(), 2);
    EXPECT_EQ(manager->GetSendRate(), 30.0F);
    // Reading the manager's field has to pass the level on to the session, which keeps a debug
    // level of its own.
    EXPECT_EQ(manager->GetSession().GetDebugLevel(), 2);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());
    const DynamicArray<uint8_t> written = WriteToBytes(*manager);
    // The sizes must match before the loop, which indexes the written bytes by the length of the
    // original.
    ASSERT_EQ(written.Size(), bytes.Size());
    for (size_t i = 0; i < bytes.Size(); ++i)
        EXPECT_EQ(written[i], bytes[i]) << i;
    DeleteObject(manager);
}

namespace
{
// A client's copy of a view that observes a Transform: the same record, kept natively.
struct TransformCopy : NetworkViewBase
{
    Vector3f position, scale;
    Quaternionf rotation;
    bool destroyed = false;
    NetworkManagerCore* core = nullptr;
    // The fields are unpacked in the order position, rotation, scale, which has to be the order
    // the sender packs a Transform in; exchanging two would put one field's data into another.
    bool SerializeState(StatePacker& packer, const NetworkMessageInfo&) override
    {
        packer.Serialize(position, 0.00001F);
        packer.Serialize(rotation, 0.0001F);
        packer.Serialize(scale, 0.00001F);
        return true;
    }
    void InvokeRPC(const std::string&, BitStream&, const NetworkMessageInfo&) override {}
    // The copy is a local of the test, so nothing is deleted here: it notes the call and takes
    // itself out of the core's views. The core pointer must be set before a destroy can arrive.
    void DestroyGameObject() override
    {
        destroyed = true;
        core->RemoveView(*this);
    }
};

// Keeps a network manager in its global slot for one scope. Tests declare it first, so it is
// destroyed last, after the clients and copies declared below it.
struct ManagerInSlot
{
    NetworkManager* manager = nullptr;
    ManagerInSlot()
    {
        EnsureNetworkClasses();
        manager = dynamic_cast<NetworkManager*>(Object::CreateByClassID(kClassIDNetworkManager));
        SetGameManagerByIndex(kNetworkManagerSlot, manager);
        manager->GetSession().SetBindAddress("127.0.0.1");
    }
    ~ManagerInSlot()
    {
        SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
        DeleteObject(manager);
    }
};

// Runs both ends in turn until the condition holds. It is tested before each turn, so one that is
// already true pumps nothing, and once more at the end, so false means that the time ran out.
bool Pump(NetworkManager& manager, NetworkManagerCore& client, const std::function<bool()>& done)
{
    // A bound for a hang only, many times what a loaded machine takes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        manager.FrameUpdateHook();
        client.PumpFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Starts the manager's session as a server and joins the client to it. True means that the client
// has reached the client state; a nonzero result from either start ends it early with false.
bool Connect(NetworkManager& manager, NetworkManagerCore& client)
{
    if (manager.GetSession().InitializeServer(2, 0, false) != 0)
        return false;
    client.SetBindAddress("127.0.0.1");
    if (client.ConnectToSingleIP("127.0.0.1", manager.GetSession().GetPeer().GetBoundPort(), 0, "") != 0)
        return false;
    return Pump(manager, client, [&] { return client.GetPeerType() == kClient; });
}
} // namespace

TEST(NetworkViewComponent, ObservedTransformReachesTheClientAndDestroyGoesEverywhere)
{
    ManagerInSlot slot;
    NetworkManagerCore& session = slot.manager->GetSession();
    // At 1000 sends a second a state is due after 1 ms, less than the 2 ms Pump sleeps, so nearly
    // every turn can send; at the default 15 it would be about 67 ms.
    session.SetSendRate(1000);
    NetworkManagerCore client;
    ASSERT_TRUE(Connect(*slot.manager, client));

    Velto::GameObject* mover = CreateGameObjectWithComponents("Mover", "Transform", "NetworkView", nullptr);
    ASSERT_NE(mover, nullptr);
    NetworkView* view = DynamicObjectCast<NetworkView>(mover->FindComponentOfClass(kClassIDNetworkView));
    ASSERT_NE(view, nullptr);
    // The view was given no target: created beside a Transform, it observes that one by itself.
    EXPECT_EQ(view->GetObserved(), mover->GetTransform());
    const NetworkViewID id = session.AllocateViewID();
    ASSERT_TRUE(view->SetViewID(id));
    // A refused id must leave the earlier one in place, which the next line checks.
    EXPECT_FALSE(view->SetViewID(NetworkViewID::Scene(40000, 1)));
    EXPECT_EQ(view->GetViewID(), id);

    TransformCopy copy;
    copy.core = &client;
    client.AddView(copy);
    client.SetViewActive(copy, true);
    // States find their view by id, so the copy takes the same id as the mover's view.
    ASSERT_TRUE(client.AssignViewID(copy, id));
    mover->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(Pump(*slot.manager, client, [&] { return copy.position.y == 2.0F; }));
    EXPECT_EQ(copy.scale.x, 1.0F);
    // Only y changes, from 2 to 5, so this wait covers an update that follows the initial state.
    mover->GetTransform()->SetLocalPosition(Vector3f(1, 5, 3));
    ASSERT_TRUE(Pump(*slot.manager, client, [&] { return copy.position.y == 5.0F; }));

    // The id is taken first because the mover pointer is invalid once Destroy returns. The
    // server's object goes at once, the client's copy only after more pumping.
    const int moverID = mover->GetInstanceID();
    session.Destroy(id);
    EXPECT_EQ(Object::IDToPointer(moverID), nullptr);
    ASSERT_TRUE(Pump(*slot.manager, client, [&] { return copy.destroyed; }));
    session.Disconnect(0, true);
}

TEST(NetworkViewComponent, StoredFields)
{
    ManagerInSlot slot;
    NetworkView* view = dynamic_cast<NetworkView*>(Object::CreateByClassID(kClassIDNetworkView));
    ASSERT_NE(view, nullptr);
    // m_GameObject (0, 0), m_Enabled and its padding, m_StateSynchronization 2, m_Observed (0, 0),
    // m_ViewID (7, scene).
    const DynamicArray<uint8_t> bytes = BytesOf(
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0});
    // The 32 bytes are 8 + 4 + 4 + 8 + 8; three padding bytes after m_Enabled put
    // m_StateSynchronization at offset 12.
    EXPECT_EQ(ReadFromBytes(*view, bytes), bytes.Size());
    EXPECT_EQ(view->GetStateSynchronization(), kSyncUnreliable);
    EXPECT_EQ(view->GetViewID(), NetworkViewID::Scene(0, 7));
    // A scene view loaded from its file takes the level prefix of the scenes loaded now.
    slot.manager->GetSession().SetLevelPrefix(3);
    // The prefix must be set before this call, which turns the id from prefix 0 to prefix 3.
    view->OnLoaded(kLoadModeFromFile);
    EXPECT_EQ(ViewIDToString(view->GetViewID()), "SceneID: 7 Level Prefix: 3");
    // The output equals the input although the id now has prefix 3: the prefix belongs to the
    // running session and is not stored.
    const DynamicArray<uint8_t> written = WriteToBytes(*view);
    ASSERT_EQ(written.Size(), bytes.Size());
    for (size_t i = 0; i < bytes.Size(); ++i)
        EXPECT_EQ(written[i], bytes[i]) << i;
    DeleteObject(view);
}

TEST(NetworkViewComponent, InstantiateARegisteredPrefab)
{
    ManagerInSlot slot;
    LogListenerCapture log;
    Velto::GameObject* prefab = CreateGameObjectWithComponents("Ship", "Transform", "NetworkView", nullptr);
    ASSERT_NE(prefab, nullptr);
    // Instantiate is tried in three situations: without a connection, connected with an
    // unregistered object, and registered. The first two return null and log the reason.
    EXPECT_EQ(slot.manager->Instantiate(*prefab, Vector3f(), Quaternionf(), 0), nullptr);
    EXPECT_TRUE(log.Contains("Failed Network.Instantiate because we are not connected."));

    NetworkManagerCore client;
    std::vector<InstantiateMessage> arrived;
    client.SetInstantiateHook(
        [&](BitStream& payload, const SystemAddress&, double)
        {
            InstantiateMessage m;
            if (ReadInstantiate(payload, m))
                arrived.push_back(m);
        });
    ASSERT_TRUE(Connect(*slot.manager, client));
    EXPECT_EQ(slot.manager->Instantiate(*prefab, Vector3f(), Quaternionf(), 0), nullptr);
    EXPECT_TRUE(log.Contains("The object Ship must be a prefab in the project view."));

    GUID guid;
    guid.data[0] = 0xABCD;
    slot.manager->RegisterPrefab(guid, *prefab);
    Object* clone = slot.manager->Instantiate(*prefab, Vector3f(4, 5, 6), Quaternionf(), 2);
    ASSERT_NE(clone, nullptr);
    Velto::GameObject* ship = DynamicObjectCast<Velto::GameObject>(clone);
    ASSERT_NE(ship, nullptr);
    EXPECT_STREQ(ship->GetName(), "Ship(Clone)");
    EXPECT_EQ(ship->GetTransform()->GetLocalPosition().z, 6.0F);
    NetworkView* view = DynamicObjectCast<NetworkView>(ship->FindComponentOfClass(kClassIDNetworkView));
    ASSERT_NE(view, nullptr);
    // Id 0 stands for unassigned, so the first id the server hands out is 1; the prefab has one
    // view and uses one id.
    EXPECT_EQ(view->GetViewID(), NetworkViewID::Allocated(1));
    ASSERT_EQ(slot.manager->GetSession().GetRPCBuffer().size(), 1u); // buffered for later clients

    ASSERT_TRUE(Pump(*slot.manager, client, [&] { return !arrived.empty(); }));
    // The message carries the registered guid, the group 2 and the view ids, from which a client
    // can build the same object.
    EXPECT_EQ(arrived[0].guid[0], 0xABCDu);
    EXPECT_EQ(arrived[0].group, 2);
    ASSERT_EQ(arrived[0].viewIDs.size(), 1u);
    EXPECT_EQ(arrived[0].viewIDs[0], NetworkViewID::Allocated(1));

    DestroyGameObjectHierarchy(*ship);
    DestroyGameObjectHierarchy(*prefab);
    slot.manager->GetSession().Disconnect(0, true);
}

TEST(NetworkViewComponent, ViewsOutlivingTheManagerLeaveNothingBehind)
{
    EnsureNetworkClasses();
    NetworkManager* manager = dynamic_cast<NetworkManager*>(Object::CreateByClassID(kClassIDNetworkManager));
    SetGameManagerByIndex(kNetworkManagerSlot, manager);
    Velto::GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", "NetworkView", nullptr);
    ASSERT_NE(holder, nullptr);
    // Creating the component is enough to add its view to the session of the manager in the slot.
    EXPECT_EQ(manager->GetSession().GetAllViews().size(), 1u);
    // The manager is deleted with its slot still filled and must clear it itself. The holder's
    // view is destroyed afterwards and must not reach into the session that went with the manager.
    DeleteObject(manager);
    EXPECT_EQ(GetNetworkManagerPtr(), nullptr);
    DestroyGameObjectHierarchy(*holder);
}
