// Bodies of VeltoEngine.Network over the network manager's session. Without a manager the session
// is disconnected: starts and connects report a failure, queries answer as a disconnected peer.
// Remote and script texts reach the log only as arguments of the session's fixed formats.
#include <mono/metadata/object.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkViewID.h"
#include "bindings/BindingRegistration.h"

namespace
{
NetworkManagerCore* Session()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? &manager->GetSession() : nullptr;
}

std::string Text(MonoString* text)
{
    return ScriptingStringToEngineString(text).c_str();
}

int Network_InitializeServer(int connections, int port, MonoBoolean useNat)
{
    NetworkManagerCore* session = Session();
    return session ? session->InitializeServer(connections, port, useNat != 0) : kNetworkCreateSocketOrThreadFailure;
}

int Network_Internal_InitializeServerDeprecated(int connections, int port)
{
    return Network_InitializeServer(connections, port, 0);
}

int Network_get_logLevel()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetDebugLevel() : 0;
}

void Network_set_logLevel(int level)
{
    if (NetworkManagerCore* session = Session())
        session->SetDebugLevel(level);
}

int Network_Internal_ConnectToSingleIP(MonoString* address, int remotePort, int localPort, MonoString* password)
{
    NetworkManagerCore* session = Session();
    return session ? session->ConnectToSingleIP(Text(address), remotePort, localPort, Text(password))
                   : kNetworkCreateSocketOrThreadFailure;
}

int Network_Internal_ConnectToGuid(MonoString* guid, MonoString* password)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return kNetworkCreateSocketOrThreadFailure;
    const std::string text = Text(guid);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0')
        return kNetworkIncorrectParameters;
    return session->ConnectToGuid(value, 0, 0, Text(password));
}

int Network_Internal_ConnectToIPs(MonoArray* addresses, int remotePort, int localPort, MonoString* password)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return kNetworkCreateSocketOrThreadFailure;
    std::vector<std::string> list;
    const uintptr_t count = addresses ? mono_array_length(addresses) : 0;
    for (uintptr_t i = 0; i < count; ++i)
        list.push_back(Text(mono_array_get(addresses, MonoString*, i)));
    return session->ConnectToIPs(list, remotePort, localPort, Text(password));
}

void Network_Disconnect(int timeout)
{
    if (NetworkManagerCore* session = Session())
        session->Disconnect(timeout, true);
}

void Network_CloseConnection(int player, MonoBoolean notify)
{
    if (NetworkManagerCore* session = Session())
        session->CloseConnection(player, notify != 0);
}

MonoArray* Network_get_connections()
{
    MonoClass* klass = GetScriptingEngineClass("NetworkPlayer");
    NetworkManagerCore* session = Session();
    std::vector<int> players;
    if (session)
        for (const ConnectedPlayer& p : session->GetPlayers())
            if (!p.disconnected)
                players.push_back(p.playerIndex);
    MonoArray* array = klass ? NewScriptingArray(klass, int(players.size())) : nullptr;
    for (size_t i = 0; array && i < players.size(); ++i)
        mono_array_set(array, int32_t, i, players[i]);
    return array;
}

int Network_Internal_GetPlayer()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetPlayerIndex() : -1;
}

void Network_INTERNAL_CALL_Internal_RemoveRPCs(int player, NetworkViewID* viewID, uint32_t groupMask)
{
    if (NetworkManagerCore* session = Session())
        session->RemoveRPCs(player, *viewID, groupMask);
}

MonoBoolean Network_get_isClient()
{
    NetworkManagerCore* session = Session();
    return session && session->GetPeerType() == kClient ? 1 : 0;
}

MonoBoolean Network_get_isServer()
{
    NetworkManagerCore* session = Session();
    return session && session->GetPeerType() == kServer ? 1 : 0;
}

int Network_get_peerType()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetPeerType() : kDisconnected;
}

void Network_SetLevelPrefix(int prefix)
{
    if (NetworkManagerCore* session = Session())
        session->SetLevelPrefix(static_cast<uint32_t>(prefix));
}

float Network_get_sendRate()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetSendRate() : 15.0F;
}

void Network_set_sendRate(float rate)
{
    if (NetworkManagerCore* session = Session())
        session->SetSendRate(rate);
}

int Network_get_minimumAllocatableViewIDs()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetMinimumAllocatableViewIDs() : 100;
}

void Network_set_minimumAllocatableViewIDs(int count)
{
    if (NetworkManagerCore* session = Session())
        session->SetMinimumAllocatableViewIDs(count);
}

MonoBoolean Network_get_useNat()
{
    NetworkManagerCore* session = Session();
    return session && session->GetUseNat() ? 1 : 0;
}

void Network_set_useNat(MonoBoolean on)
{
    if (NetworkManagerCore* session = Session())
        session->SetUseNat(on != 0);
}

int Network_TestConnection(MonoBoolean force)
{
    NetworkManagerCore* session = Session();
    return session ? session->TestConnection(false, force != 0) : -2;
}

int Network_TestConnectionNAT(MonoBoolean force)
{
    NetworkManagerCore* session = Session();
    return session ? session->TestConnection(true, force != 0) : -2;
}

MonoString* Network_get_connectionTesterIP()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetConnectionTesterAddress().ToString(false)
                                                   : "0.0.0.0");
}

// Dotted text or a host name; one that does not resolve leaves the address unset.
void Network_set_connectionTesterIP(MonoString* text)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return;
    SystemAddress address;
    const uint16_t port = session->GetConnectionTesterAddress().port;
    if (!SystemAddress::FromText(Text(text), port, address))
    {
        address = SystemAddress();
        address.port = port;
    }
    session->SetConnectionTesterAddress(address);
}

int Network_get_connectionTesterPort()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetConnectionTesterAddress().port : 0;
}

void Network_set_connectionTesterPort(int port)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return;
    SystemAddress address = session->GetConnectionTesterAddress();
    address.port = static_cast<uint16_t>(port);
    session->SetConnectionTesterAddress(address);
}

MonoBoolean Network_HavePublicAddress()
{
    return HavePublicAddress() ? 1 : 0;
}

int Network_get_maxConnections()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetMaxConnections() : 0;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Network)
