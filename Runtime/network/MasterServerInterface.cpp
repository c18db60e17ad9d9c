/*
 * Ties the master server client to the engine: it creates one for the current network session,
 * runs it from the frame hook and turns its notifications into messages to all game objects. Both
 * hooks reach the client through GetClient, which notices a changed session and replaces the
 * client.
 */
#include "Runtime/network/MasterServerInterface.h"

#include <cstring>

#include "Runtime/network/NetworkManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// The names have to match the literals MasterServerClient passes to Notify; any other is dropped
// without a log line.
void BroadcastMasterServerMessage(const char* name, int argument)
{
    EngineMessageId* message = nullptr;
    if (std::strcmp(name, "OnFailedToConnectToMasterServer") == 0)
        message = &kOnFailedToConnectToMasterServer;
    else if (std::strcmp(name, "OnDisconnectedFromMasterServer") == 0)
        message = &kOnDisconnectedFromMasterServer;
    else if (std::strcmp(name, "OnMasterServerEvent") == 0)
        message = &kOnMasterServerEvent;
    if (!message)
        return;
    MessageData data = MessageData::FromInt(argument);
    BroadcastMessageToAllGameObjects(*message, data);
}
} // namespace

MasterServerInterface::MasterServerInterface(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
}

MasterServerInterface::~MasterServerInterface()
{
    NetworkManager* network = GetNetworkManagerPtr();
    // m_Session is used only if the network manager still holds that session, since it may be gone
    // by now. The filter keeps a raw pointer to the client, so it is removed before m_Client is
    // destroyed.
    if (network && &network->GetSession() == m_Session)
        m_Session->SetMasterServerFilter(nullptr);
    // The slot is cleared only if it still holds this object, so another instance in it stays.
    if (GetGameManagerIfExists(kMasterServerInterfaceSlot) == this)
        SetGameManagerByIndex(kMasterServerInterfaceSlot, nullptr);
}

template <class TransferFunction> void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

MasterServerClient* MasterServerInterface::GetClient()
{
    NetworkManager* network = GetNetworkManagerPtr();
    NetworkManagerCore* session = network ? &network->GetSession() : nullptr;
    if (session != m_Session)
    {
        // The client refers to one session; a new network manager gets a new client.
        m_Client.reset();
        m_Session = session;
        // Without a network manager there is no client, and GetClient returns null, which both
        // hooks check.
        if (session)
        {
            m_Client.reset(new MasterServerClient(*session));
            m_Client->SetNotifyHook(&BroadcastMasterServerMessage);
            MasterServerClient* client = m_Client.get();
            // The session asks this filter about its packets; true means that the client has
            // handled one.
            session->SetMasterServerFilter([client](const PeerPacket& packet)
                                           { return client->OnSessionPacket(packet); });
        }
    }
    return m_Client.get();
}

void MasterServerInterface::FrameUpdateHook()
{
    if (MasterServerClient* client = GetClient())
        client->Update();
}

void MasterServerInterface::ApplicationQuitHook()
{
    if (MasterServerClient* client = GetClient())
        client->NetworkReset();
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // Null when the slot is empty or holds an object of another type.
    return dynamic_cast<MasterServerInterface*>(GetGameManagerIfExists(kMasterServerInterfaceSlot));
}
