// Bodies of VeltoEngine.Network over the network manager's session. Without a manager the session
// is disconnected: starts and connects report a failure, queries answer as a disconnected peer.
// Remote and script texts reach the log only as arguments of the session's fixed formats.
#include <mono/metadata/object.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkViewID.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Forwards script networking calls to the session inside the network manager. Session is asked
// anew on each call and may answer null, so the bodies that use it test the result first and
// otherwise give a fixed neutral value or do nothing. Strings pass through Text on the way in.
// Address settings are changed by reading the current address, replacing the text or port part,
// and storing the whole again, so that one part survives a change of the other. Instantiation is
// the exception that goes to the manager itself.
NetworkManagerCore* Session()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? &manager->GetSession() : nullptr;
}

std::string Text(MonoString* text)
{
    // Building the result from c_str makes a separate copy that ends at the first zero character:
    // a text of "ab", a zero and "cd" arrives as "ab".
    return ScriptingStringToEngineString(text).c_str();
}

int Network_InitializeServer(int connections, int port, MonoBoolean useNat)
{
    NetworkManagerCore* session = Session();
    // Without a session the script gets the same code as for a socket that could not be created,
    // so it sees an ordinary start failure.
    return session ? session->InitializeServer(connections, port, useNat != 0)
                   : kNetworkCreateSocketOrThreadFailure;
}

int Network_Internal_InitializeServerDeprecated(int connections, int port)
{
    // The older form has no NAT argument and runs the same path with NAT off.
    return Network_InitializeServer(connections, port, 0);
}

int Network_get_logLevel()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetDebugLevel() : 0;
}

void Network_set_logLevel(int level)
{
    // Without a session the level is not remembered; the getter goes on answering 0.
    if (NetworkManagerCore* session = Session())
        session->SetDebugLevel(level);
}

int Network_Internal_ConnectToSingleIP(MonoString* address, int remotePort, int localPort,
                                       MonoString* password)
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
    // Kept in a named variable because the end pointer set by strtoull points into its buffer and
    // is read after the call.
    const std::string text = Text(guid);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // The whole text must be a decimal number: "123" passes, while "12x" stops at the x and is
    // refused. The empty text needs its own test, since there the end pointer already stands on
    // the terminator.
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
    // A null array counts as an empty one; the session then receives an empty list and decides
    // what to answer.
    const uintptr_t count = addresses ? mono_array_length(addresses) : 0;
    // The order of the addresses is kept as the script gave it.
    for (uintptr_t i = 0; i < count; ++i)
        list.push_back(Text(mono_array_get(addresses, MonoString*, i)));
    return session->ConnectToIPs(list, remotePort, localPort, Text(password));
}

void Network_Disconnect(int timeout)
{
    // The second argument is fixed to true; scripts can choose only the timeout.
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
    // Collected first because the managed array needs its final length when it is created, and
    // entries marked disconnected do not count. Of players 1, 2 and 3 with 2 disconnected, the
    // array holds 1 and 3.
    std::vector<int> players;
    if (session)
        for (const ConnectedPlayer& p : session->GetPlayers())
            if (!p.disconnected)
                players.push_back(p.playerIndex);
    // Without a session the array is empty; null is answered only when the managed class cannot be
    // found.
    MonoArray* array = klass ? NewScriptingArray(klass, int(players.size())) : nullptr;
    // Each element is written as one 32-bit integer, so the managed NetworkPlayer must be a value
    // type of exactly that size. The array test in the condition covers the missing class.
    for (size_t i = 0; array && i < players.size(); ++i)
        mono_array_set(array, int32_t, i, players[i]);
    return array;
}

int Network_Internal_GetPlayer()
{
    NetworkManagerCore* session = Session();
    // Without a session the answer is -1, which is also what GetLastPing uses for no value.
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
    // The && binds tighter than the conditional, so the peer type is read only from an existing
    // session. Without one, both isClient and isServer are false.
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
    // The signed script value is reinterpreted as unsigned, so a negative prefix would arrive as a
    // very large one.
    if (NetworkManagerCore* session = Session())
        session->SetLevelPrefix(static_cast<uint32_t>(prefix));
}

float Network_get_sendRate()
{
    NetworkManagerCore* session = Session();
    // The fixed 15 also shows after a set without a session, since the setter then drops its
    // value.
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
    // As with the send rate, the fixed 100 is an answer for the missing session, not a stored
    // setting.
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
    // The first argument separates this test from the NAT one below, which passes true; -2 stands
    // for no session in both.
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
    // This getter goes through the resolving call, while the port getter and both setters work on
    // the address as stored.
    return ScriptingStringNewFromStdString(session ? session->ResolveConnectionTesterAddress().ToString(false)
                                                   : "0.0.0.0");
}

// Dotted text or a host name; one that does not resolve leaves the address unset.
void Network_set_connectionTesterIP(MonoString* text)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return;
    SystemAddress address;
    // Saved before parsing, because the port is a separate script property and must survive a new
    // address text.
    const uint16_t port = session->GetConnectionTesterAddress().port;
    if (!SystemAddress::FromText(Text(text), port, address))
    {
        // Starts again from a default address so that nothing a failed parse may have written
        // remains; the port is then put back.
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
    // Read, change and store the whole address, so the IP part is kept.
    SystemAddress address = session->GetConnectionTesterAddress();
    // Keeps only the low 16 bits: 70000 becomes 4464.
    address.port = static_cast<uint16_t>(port);
    session->SetConnectionTesterAddress(address);
}

MonoBoolean Network_HavePublicAddress()
{
    // Needs no session, so it gives a real answer even without a manager.
    return HavePublicAddress() ? 1 : 0;
}

int Network_get_maxConnections()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetMaxConnections() : 0;
}

MonoString* Network_get_incomingPassword()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetIncomingPassword() : std::string());
}

void Network_set_incomingPassword(MonoString* password)
{
    if (NetworkManagerCore* session = Session())
        session->SetIncomingPassword(Text(password));
}

void Network_InitializeSecurity()
{
    if (NetworkManagerCore* session = Session())
        session->InitializeSecurity();
}

void Network_set_maxConnections(int count)
{
    if (NetworkManagerCore* session = Session())
        session->SetMaxConnections(count);
}

void Network_Internal_AllocateViewID(NetworkViewID* id)
{
    NetworkManagerCore* session = Session();
    *id = session ? session->AllocateViewID() : NetworkViewID::Unassigned();
}

MonoObject* Network_INTERNAL_CALL_Instantiate(MonoObject* prefab, Vector3f* position, Quaternionf* rotation,
                                              int group)
{
    Object* native = ScriptingObjectToObjectOf<Object>(prefab);
    // Checked before the manager is looked up, so a null prefab raises even when there is no
    // manager. The raise must not return, since the prefab is dereferenced below.
    if (native == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    NetworkManager* manager = GetNetworkManagerPtr();
    Object* clone = manager ? manager->Instantiate(*native, *position, *rotation, group) : nullptr;
    // A missing manager and a failed instantiation both reach the script as null.
    return clone ? GetOrCreateScriptingWrapper(clone) : nullptr;
}

void Network_INTERNAL_CALL_Destroy(NetworkViewID* viewID)
{
    if (NetworkManagerCore* session = Session())
        session->Destroy(*viewID);
}

void Network_DestroyPlayerObjects(int player)
{
    if (NetworkManagerCore* session = Session())
        session->DestroyPlayerObjects(player);
}

int Network_GetLastPing(int player)
{
    NetworkManagerCore* session = Session();
    return session ? session->GetLastPing(player) : -1;
}

// The peer measures one round-trip time per connection; the average is that value too.
int Network_GetAveragePing(int player)
{
    return Network_GetLastPing(player);
}

MonoBoolean Network_get_isMessageQueueRunning()
{
    NetworkManagerCore* session = Session();
    // Unlike the other flags, this one answers true without a session, so the queue counts as
    // running unless a session says otherwise.
    return !session || session->GetMessageQueueRunning() ? 1 : 0;
}

void Network_set_isMessageQueueRunning(MonoBoolean running)
{
    if (NetworkManagerCore* session = Session())
        session->SetMessageQueueRunning(running != 0);
}

void Network_SetReceivingEnabled(int player, int group, MonoBoolean enabled)
{
    if (NetworkManagerCore* session = Session())
        session->SetReceivingEnabled(player, group, enabled != 0);
}

void Network_Internal_SetSendingGlobal(int group, MonoBoolean enabled)
{
    if (NetworkManagerCore* session = Session())
        session->SetSendingGlobal(group, enabled != 0);
}

void Network_Internal_SetSendingSpecific(int player, int group, MonoBoolean enabled)
{
    if (NetworkManagerCore* session = Session())
        session->SetSendingSpecific(player, group, enabled != 0);
}

void Network_Internal_GetTime(double* time)
{
    // Without a session the peer clock is used, converted from milliseconds to seconds. The cast
    // comes before the division to keep the fraction: 2500 gives 2.5.
    NetworkManagerCore* session = Session();
    *time = session ? session->GetTime() : static_cast<double>(PeerTimeMs()) / 1000.0;
}

// Dotted text or a host name, the port kept; one that does not resolve leaves the address unset.
SystemAddress ParsedKeepingPort(MonoString* text, uint16_t port)
{
    SystemAddress address;
    if (!SystemAddress::FromText(Text(text), port, address))
        address = SystemAddress();
    // Set after both outcomes, because the reset address would otherwise lose the caller's port.
    address.port = port;
    return address;
}

MonoString* Network_get_natFacilitatorIP()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetFacilitatorAddress().ToString(false)
                                                   : "0.0.0.0");
}

void Network_set_natFacilitatorIP(MonoString* text)
{
    // The current port is read while the arguments are evaluated, before the stored address is
    // replaced.
    if (NetworkManagerCore* session = Session())
        session->SetFacilitatorAddress(ParsedKeepingPort(text, session->GetFacilitatorAddress().port));
}

int Network_get_natFacilitatorPort()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetFacilitatorAddress().port : 0;
}

void Network_set_natFacilitatorPort(int port)
{
    NetworkManagerCore* session = Session();
    if (!session)
        return;
    // The whole address is read and stored again so that changing the port leaves the IP as it
    // was.
    SystemAddress address = session->GetFacilitatorAddress();
    address.port = static_cast<uint16_t>(port);
    session->SetFacilitatorAddress(address);
}

MonoString* Network_get_proxyIP()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetProxyAddress().ToString(false) : "0.0.0.0");
}

void Network_set_proxyIP(MonoString* text)
{
    if (NetworkManagerCore* session = Session())
        session->SetProxyAddress(ParsedKeepingPort(text, session->GetProxyAddress().port));
}

int Network_get_proxyPort()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetProxyAddress().port : 0;
}

void Network_set_proxyPort(int port)
{
    // The session has a direct setter for the proxy port, so no address is read back here. The
    // value is cut to 16 bits as for the other ports.
    if (NetworkManagerCore* session = Session())
        session->SetProxyPort(static_cast<uint16_t>(port));
}

MonoBoolean Network_get_useProxy()
{
    NetworkManagerCore* session = Session();
    return session && session->GetUseProxy() ? 1 : 0;
}

void Network_set_useProxy(MonoBoolean on)
{
    if (NetworkManagerCore* session = Session())
        session->SetUseProxy(on != 0);
}

MonoString* Network_get_proxyPassword()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetProxyPassword() : std::string());
}

void Network_set_proxyPassword(MonoString* password)
{
    if (NetworkManagerCore* session = Session())
        session->SetProxyPassword(Text(password));
}
} // namespace

// Must come after the bodies, which have internal linkage and can be named only in this source
// file.
VELTO_DEFINE_ICALL_GROUP(Network)
