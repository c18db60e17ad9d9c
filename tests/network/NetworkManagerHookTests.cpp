// The network manager as the player holds it: its frame hook pumps the session and its quit hook
// ends the session only once the input manager says an application quit was requested.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/input/InputManager.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
void EnsureNetworkClasses()
{
    static const bool s_Ready = [] {
        RegisterNetworkClasses();
        RegisterInputClasses();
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
    client.SetNotifyHook([&](const char* message, bool, int) { joined = joined || std::string(message) == "OnConnectedToServer"; });
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", session.GetPeer().GetBoundPort(), 0, ""), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!joined && std::chrono::steady_clock::now() < end)
    {
        manager->FrameUpdateHook();
        client.PumpFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(joined);
    EXPECT_EQ(session.GetPlayers().size(), 1u);

    manager->ApplicationQuitHook();
    EXPECT_EQ(session.GetPeerType(), kServer);
    input->SetQuitRequested(true);
    manager->ApplicationQuitHook();
    EXPECT_EQ(session.GetPeerType(), kDisconnected);
    EXPECT_FALSE(session.GetPeer().IsActive());

    DeleteObject(manager);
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
    EXPECT_EQ(ReadFromBytes(*manager, bytes), bytes.Size());
    EXPECT_EQ(manager->GetDebugLevel(), 2);
    EXPECT_EQ(manager->GetSendRate(), 30.0F);
    EXPECT_EQ(manager->GetSession().GetDebugLevel(), 2);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());
    const DynamicArray<uint8_t> written = WriteToBytes(*manager);
    ASSERT_EQ(written.Size(), bytes.Size());
    for (size_t i = 0; i < bytes.Size(); ++i)
        EXPECT_EQ(written[i], bytes[i]) << i;
    DeleteObject(manager);
}
