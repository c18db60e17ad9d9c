/*
 * Ties a network session to the engine's objects. The constructor gives the session two hooks, one
 * that broadcasts its notifications to game objects and one that builds clones from received
 * payloads, and hands over the RPC names known so far. Instantiate sends a payload and then reads
 * the same payload back through InstantiateFromStream, so the sending and the receiving peer build
 * their clones by one path. The GUID-to-prefab map is the serialized one and serves incoming
 * payloads; its reverse serves Instantiate and has to be rebuilt whenever the first changes.
 */
#include "Runtime/network/NetworkManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/objects/Component.h"
#include "Runtime/serialize/CloneObject.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
EngineMessageId* NotificationMessage(const char* name)
{
    // The two arrays are parallel, so a new notification goes into both at the same place:
    // "OnConnectedToServer" is names[2] and yields messages[2].
    EngineMessageId* const messages[] = {&kOnServerInitialized,      &kOnPlayerConnected,
                                         &kOnConnectedToServer,      &kOnPlayerDisconnected,
                                         &kOnDisconnectedFromServer, &kOnFailedToConnect};
    const char* const names[] = {"OnServerInitialized",  "OnPlayerConnected",        "OnConnectedToServer",
                                 "OnPlayerDisconnected", "OnDisconnectedFromServer", "OnFailedToConnect"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return messages[i];
    return nullptr;
}

void BroadcastNotification(const char* name, bool hasArgument, int argument)
{
    EngineMessageId* message = NotificationMessage(name);
    // A name outside the table is dropped without a log line.
    if (message == nullptr)
        return;
    // The flag keeps an argument of 0, such as the server's own player index, apart from no
    // argument at all.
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

// Together with PrefabArray this gives a vector the stored shape of a map of pairs. The type
// strings and field names are part of the serialized layout, so renaming them changes the data
// format.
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

// Every method name scripts mark as callable; a manager made later registers them all.
std::set<std::string>& RPCNames()
{
    // A local static is built on the first call, so a registration that runs during static
    // initialization still finds the set.
    static std::set<std::string> names;
    return names;
}

void RegisterScriptRPC(const char* methodName)
{
    // A null name is turned away before a string is made from it, and a name already in the set is
    // not registered with the session again.
    if (!methodName || !RPCNames().insert(methodName).second)
        return;
    // Without a manager the name just stays in the set, and the constructor registers it later.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->GetSession().RegisterRPCName(methodName);
}

void ManagerLog(int mode, const char* format, va_list args)
{
    // Text beyond 1023 characters is cut; vsnprintf still ends it with a zero.
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    LogMessage(text, 0, "", 0, mode);
}

void ManagerError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ManagerError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ManagerLog(1, format, args);
    va_end(args);
}

void ManagerWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ManagerWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ManagerLog(0x200, format, args);
    va_end(args);
}
} // namespace

NetworkManager::NetworkManager(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Session.SetNotifyHook(&BroadcastNotification);
    // The captured pointer stays valid for as long as the hook does, because the session is a
    // member of this object.
    m_Session.SetInstantiateHook([this](BitStream& payload, const SystemAddress& sender, double timestamp)
                                 { InstantiateFromStream(payload, sender, timestamp); });
    for (const std::string& name : RPCNames())
        m_Session.RegisterRPCName(name);
}

NetworkManager::~NetworkManager()
{
    // Views that outlive the manager must not reach its session.
    if (GetGameManagerIfExists(kNetworkManagerSlot) == this)
        SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
}

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_SendRate, "m_Sendrate");
    // The map travels as a temporary array: filled from the map unless reading, transferred, then
    // copied back where the transfer may have changed it.
    PrefabArray prefabs;
    if (!transfer.IsReading())
        for (const auto& entry : m_AssetToPrefab)
            prefabs.push_back(PrefabEntry{GUIDEntry{entry.first}, entry.second});
    transfer.Transfer(prefabs, "m_AssetToPrefab");
    // A remap rewrites the references inside the temporary array, not those in the map, so the map
    // has to be refilled then too. If a GUID occurs twice, emplace keeps the first.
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
    // Without an input manager the quit counts as not requested, and OnQuit then leaves the
    // session running.
    m_Session.OnQuit(input != nullptr && input->GetQuitRequested());
}

void NetworkManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The reverse map is not serialized, so it is derived here once the loaded map is in place.
    RebuildPrefabToAsset();
}

void NetworkManager::RebuildPrefabToAsset()
{
    m_PrefabToAsset.clear();
    // The map is walked in GUIDLess order and emplace keeps an existing key. If GUIDs whose first
    // words are 1 and 5 name the same prefab, the one starting with 1 wins and the other gets the
    // warning.
    for (const auto& entry : m_AssetToPrefab)
    {
        const GUID& guid = entry.first;
        const int prefab = entry.second.GetInstanceID();
        if (prefab == 0)
            ManagerWarning(
                "The network prefab %08x%08x%08x%08x names no object; Network.Instantiate can not use it",
                guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
        else if (!m_PrefabToAsset.emplace(prefab, guid).second)
            ManagerWarning(
                "The network prefab %08x%08x%08x%08x names a prefab already registered under another "
                "GUID; it is only found by that one",
                guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    }
}

void NetworkManager::RegisterPrefab(const GUID& guid, Velto::GameObject& prefab)
{
    m_AssetToPrefab[guid] = PPtr<Velto::GameObject>(&prefab);
    // A full rebuild also removes the reverse entry of a prefab that this GUID named before.
    RebuildPrefabToAsset();
}

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation,
                                    int group)
{
    if (m_Session.GetPeerType() == kDisconnected)
    {
        ManagerError("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    // The caller may pass a game object or one of its components. component stays null in the
    // first case, which later decides what the clone call returns.
    Velto::GameObject* gameObject = dynamic_cast<Velto::GameObject*>(&prefab);
    Velto::Component* component = dynamic_cast<Velto::Component*>(&prefab);
    if (!gameObject && component)
        gameObject = component->GetGameObject();
    if (!gameObject)
    {
        ManagerError("The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    auto asset = m_PrefabToAsset.find(gameObject->GetInstanceID());
    if (asset == m_PrefabToAsset.end())
    {
        ManagerError("The object %s must be a prefab in the project view.", gameObject->GetName());
        return nullptr;
    }
    InstantiateMessage message;
    message.group = group;
    for (int i = 0; i < 4; ++i)
        message.guid[i] = asset->second.data[i];
    // The receiver looks the component up by this position in its own copy of the prefab, so the
    // component order must be the same on both peers.
    if (component)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (gameObject->GetComponentAtIndex(i) == component)
                message.componentIndex = static_cast<uint8_t>(i);
    message.position[0] = position.x;
    message.position[1] = position.y;
    message.position[2] = position.z;
    message.rotation[0] = rotation.x;
    message.rotation[1] = rotation.y;
    message.rotation[2] = rotation.z;
    message.rotation[3] = rotation.w;
    // One id is allocated for each view, in the order CollectNetworkViews gives. The receiver
    // hands them out in that order: with ids a, b and c, the third view of the clone gets c.
    std::vector<NetworkView*> views;
    CollectNetworkViews(*gameObject, views);
    for (size_t i = 0; i < views.size(); ++i)
        message.viewIDs.push_back(m_Session.AllocateViewID());
    BitStream payload;
    // When writing or sending fails no local clone is made, so this peer does not end up with an
    // object the others were not told about.
    if (!WriteInstantiate(payload, message) ||
        !m_Session.SendInstantiate(payload,
                                   message.viewIDs.empty() ? NetworkViewID::Unassigned() : message.viewIDs[0],
                                   static_cast<uint32_t>(group)))
        return nullptr;
    // The local clone is read from the start of the very bytes that were sent.
    payload.ResetReadPointer();
    // The timestamp is in seconds: a peer time of 1500 ms becomes 1.5.
    return InstantiateFromStream(payload, m_Session.GetOwnAddress(),
                                 static_cast<double>(PeerTimeMs()) / 1000.0);
}

Object* NetworkManager::InstantiateFromStream(BitStream& payload, const SystemAddress& sender,
                                              double timestamp)
{
    InstantiateMessage message;
    if (!ReadInstantiate(payload, message))
    {
        ManagerError("Network.Instantiate received a malformed instantiation");
        return nullptr;
    }
    GUID guid;
    for (int i = 0; i < 4; ++i)
        guid.data[i] = message.guid[i];
    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        ManagerError(
            "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
            "project");
        return nullptr;
    }
    Velto::GameObject* prefab = found->second;
    // A known GUID can still hold a reference that resolves to no object.
    if (!prefab)
    {
        ManagerError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* original = prefab;
    if (message.componentIndex != kInstantiateGameObject)
    {
        // The index comes from the payload, so it is checked against this peer's prefab before
        // use.
        if (message.componentIndex >= prefab->GetComponentCount())
        {
            ManagerError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        original = prefab->GetComponentAtIndex(message.componentIndex);
    }
    const Vector3f position(message.position[0], message.position[1], message.position[2]);
    Quaternionf rotation;
    rotation.x = message.rotation[0];
    rotation.y = message.rotation[1];
    rotation.z = message.rotation[2];
    rotation.w = message.rotation[3];
    Object* clone = original ? InstantiateObject(*original, position, rotation) : nullptr;
    if (!clone)
        return nullptr;
    // InstantiateObject was given either a game object or a component, so a cloned component is
    // traced to its game object, where the views are collected.
    Velto::GameObject* root = dynamic_cast<Velto::GameObject*>(clone);
    if (!root)
        if (Velto::Component* c = dynamic_cast<Velto::Component*>(clone))
            root = c->GetGameObject();
    if (root)
    {
        std::vector<NetworkView*> views;
        CollectNetworkViews(*root, views);
        // The shorter list sets the count. With three views and two ids the third view is left as
        // cloned, the mismatch is logged and the clone is still returned.
        for (size_t i = 0; i < views.size() && i < message.viewIDs.size(); ++i)
            views[i]->SetViewID(message.viewIDs[i]);
        if (views.size() != message.viewIDs.size())
            ManagerError(
                "Network.Instantiate received non-matching number of view id's as contained in prefab");
        // The script hook runs after the ids are set, so a script called from it can already use
        // the views.
        if (const auto instantiated = GetNetworkViewScriptHooks().instantiated)
        {
            NetworkMessageInfo info;
            info.timestamp = timestamp;
            info.sender = m_Session.FindPlayerIndex(sender);
            info.viewID = NetworkViewID::Unassigned();
            instantiated(*root, info);
        }
    }
    return clone;
}

void RegisterNetworkClasses()
{
    AttachBuiltClass(kClassIDNetworkManager, &DescribeBuiltClass<NetworkManager>);
    AttachBuiltClass(kClassIDNetworkView, &DescribeBuiltClass<NetworkView>);
    AttachBuiltClass(kClassIDMasterServerInterface, &DescribeBuiltClass<MasterServerInterface>);
    SetRPCRegistrationHook(&RegisterScriptRPC);
}

// Gives null for an empty slot and also for a slot that holds a manager of another type.
NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_cast<NetworkManager*>(GetGameManagerIfExists(kNetworkManagerSlot));
}
