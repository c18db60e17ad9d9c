#include "Runtime/network/NetworkManager.h"

#include <cstring>
#include <vector>

#include "Runtime/input/InputManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
EngineMessageId* NotificationMessage(const char* name)
{
    EngineMessageId* const messages[] = {&kOnServerInitialized, &kOnPlayerConnected, &kOnConnectedToServer,
                                         &kOnPlayerDisconnected, &kOnDisconnectedFromServer, &kOnFailedToConnect};
    const char* const names[] = {"OnServerInitialized", "OnPlayerConnected", "OnConnectedToServer",
                                 "OnPlayerDisconnected", "OnDisconnectedFromServer", "OnFailedToConnect"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return messages[i];
    return nullptr;
}

void BroadcastNotification(const char* name, bool hasArgument, int argument)
{
    EngineMessageId* message = NotificationMessage(name);
    if (message == nullptr)
        return;
    MessageData data = hasArgument ? MessageData::FromInt(argument) : MessageData();
    BroadcastMessageToAllGameObjects(*message, data);
}

struct GUIDEntry
{
    GUID guid;
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(guid.data[0], "data[0]");
        transfer.Transfer(guid.data[1], "data[1]");
        transfer.Transfer(guid.data[2], "data[2]");
        transfer.Transfer(guid.data[3], "data[3]");
    }
};

struct PrefabEntry
{
    GUIDEntry first;
    PPtr<Velto::GameObject> second;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct PrefabArray : std::vector<PrefabEntry>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<PrefabEntry>&>(*this));
    }
};
} // namespace

NetworkManager::NetworkManager(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Session.SetNotifyHook(&BroadcastNotification);
}

NetworkManager::~NetworkManager() {}

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_SendRate, "m_Sendrate");
    PrefabArray prefabs;
    if (!transfer.IsReading())
        for (const auto& entry : m_AssetToPrefab)
            prefabs.push_back(PrefabEntry{GUIDEntry{entry.first}, entry.second});
    transfer.Transfer(prefabs, "m_AssetToPrefab");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_AssetToPrefab.clear();
        for (const PrefabEntry& entry : prefabs)
            m_AssetToPrefab.emplace(entry.first.guid, entry.second);
    }
    m_Session.SetDebugLevel(m_DebugLevel);
}
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

void NetworkManager::FrameUpdateHook()
{
    m_Session.PumpFrame();
}

void NetworkManager::ApplicationQuitHook()
{
    InputManager* input = GetInputManagerPtr();
    m_Session.OnQuit(input != nullptr && input->GetQuitRequested());
}

void RegisterNetworkClasses()
{
    AttachBuiltClass(kClassIDNetworkManager, &DescribeBuiltClass<NetworkManager>);
}
