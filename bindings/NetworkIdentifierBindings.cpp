// Bodies of VeltoEngine.NetworkPlayer, NetworkViewID and Ping over the network manager. Without a
// manager the answers are those of an unknown player. A Ping keeps its ping record in m_Ptr and
// holds one reference to it until DestroyPing; reads after that answer as an unmeasured ping.
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkViewID.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"

namespace
{
// The constructor, PingOf and DestroyPing all reach the record through this one field name, so
// they must agree on it.
const char kPingField[] = "m_Ptr";

// Null without a manager, so callers test the result before use. It is fetched anew for each call
// rather than kept.
NetworkManagerCore* Session()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? &manager->GetSession() : nullptr;
}

// Null both without a session and for an index FindPlayer does not know, so the getters need a
// single test for the two cases.
const ConnectedPlayer* Player(int index)
{
    NetworkManagerCore* session = Session();
    return session ? session->FindPlayer(index) : nullptr;
}

MonoString* NetworkPlayer_Internal_GetIPAddress(int index)
{
    const ConnectedPlayer* player = Player(index);
    return ScriptingStringNewFromStdString(player ? player->address.ToString(false) : std::string());
}

int NetworkPlayer_Internal_GetPort(int index)
{
    const ConnectedPlayer* player = Player(index);
    return player ? player->address.port : 0;
}

// The address the peer's own socket reports; no outside address discovery runs.
MonoString* NetworkPlayer_Internal_GetExternalIP()
{
    NetworkManagerCore* session = Session();
    return ScriptingStringNewFromStdString(session ? session->GetOwnAddress().ToString(false) : "0.0.0.0");
}

int NetworkPlayer_Internal_GetExternalPort()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetOwnAddress().port : 0;
}

MonoString* NetworkPlayer_Internal_GetLocalIP()
{
    return ScriptingStringNewFromStdString(GetLocalIP());
}

int NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManagerCore* session = Session();
    // The bound port is read only from an active peer; no session and an inactive peer both give
    // 0.
    return session && session->GetPeer().IsActive() ? session->GetPeer().GetBoundPort() : 0;
}

int NetworkPlayer_Internal_GetPlayerIndex()
{
    NetworkManagerCore* session = Session();
    return session ? session->GetPlayerIndex() : -1;
}

MonoString* NetworkPlayer_Internal_GetGUID(int index)
{
    const ConnectedPlayer* player = Player(index);
    // "0" stands for an unknown player and also for a known player whose guid is still empty.
    return ScriptingStringNewFromStdString(player && !player->guid.empty() ? player->guid : "0");
}

MonoString* NetworkPlayer_Internal_GetLocalGUID()
{
    NetworkManagerCore* session = Session();
    // The missing session's 0 goes through GuidToString as well, so both cases are formatted by
    // the same function.
    return ScriptingStringNewFromStdString(GuidToString(session ? session->GetPeer().GetGuid() : 0));
}

NetworkViewID NetworkViewID_get_unassigned()
{
    return NetworkViewID::Unassigned();
}

int OwnerOf(const NetworkViewID& id)
{
    NetworkManagerCore* session = Session();
    return session ? session->GetOwner(id) : -1;
}

MonoBoolean NetworkViewID_INTERNAL_CALL_Internal_IsMine(NetworkViewID* id)
{
    NetworkManagerCore* session = Session();
    // The session test must come first. Without a session OwnerOf gives -1, and so does
    // GetPlayerIndex, so comparing those two answers alone would claim the view as the caller's
    // own.
    return session && OwnerOf(*id) == session->GetPlayerIndex() ? 1 : 0;
}

void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(NetworkViewID* id, int* owner)
{
    *owner = OwnerOf(*id);
}

MonoString* NetworkViewID_INTERNAL_CALL_Internal_GetString(NetworkViewID* id)
{
    return ScriptingStringNewFromStdString(ViewIDToString(*id));
}

MonoBoolean NetworkViewID_INTERNAL_CALL_Internal_Compare(NetworkViewID* a, NetworkViewID* b)
{
    // All three fields must match: id 5 under level prefix 0 and id 5 under level prefix 1 are
    // different views.
    return a->levelPrefix == b->levelPrefix && a->id == b->id && a->type == b->type ? 1 : 0;
}

PingTime* PingOf(MonoObject* self)
{
    return static_cast<PingTime*>(GetNativePointerField(self, kPingField));
}

void Ping_ctor(MonoObject* self, MonoString* address)
{
    PingTime* record = new PingTime(ScriptingStringToEngineString(address).c_str());
    // The field is set before the record is queued, so the object already holds its record when
    // the ping worker gets it. Without a session the record is not queued, yet DestroyPing still
    // has it to release.
    SetNativePointerField(self, kPingField, record);
    if (NetworkManagerCore* session = Session())
        session->QueuePing(record);
}

// The record is shared with the ping worker under its own lock; the last release frees it.
void Ping_DestroyPing(MonoObject* self)
{
    // Taking the pointer also clears the field, so a second DestroyPing finds null and the one
    // reference is not released twice.
    if (PingTime* record = static_cast<PingTime*>(TakeNativePointerField(self, kPingField)))
        record->Release();
}

MonoBoolean Ping_get_isDone(MonoObject* self)
{
    PingTime* record = PingOf(self);
    return record && record->GetIsDone() ? 1 : 0;
}

int Ping_get_time(MonoObject* self)
{
    PingTime* record = PingOf(self);
    // The answer is -1 once the record is gone, whereas get_ip then gives an empty string and
    // get_isDone gives false.
    return record ? record->GetTime() : -1;
}

MonoString* Ping_get_ip(MonoObject* self)
{
    PingTime* record = PingOf(self);
    return ScriptingStringNewFromStdString(record ? record->GetIP() : std::string());
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(NetworkIdentifiers)
