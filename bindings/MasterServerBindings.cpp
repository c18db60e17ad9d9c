// Bodies of VeltoEngine.MasterServer over the master-server manager. Without one (or without a
// network manager for it to use) the calls do nothing and the answers are the defaults.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/network/MasterServerInterface.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Asks the manager on each call instead of caching the client, so each caller has to check the
// result: it is null without a manager and also when the manager has no client to give.
MasterServerClient* Client()
{
    MasterServerInterface* manager = GetMasterServerInterfacePtr();
    return manager ? manager->GetClient() : nullptr;
}

MonoString* MasterServer_get_ipAddress()
{
    MasterServerClient* client = Client();
    return ScriptingStringNewFromStdString(client ? client->GetAddress().ToString(false) : "0.0.0.0");
}

// A host name is resolved now; one that does not resolve leaves the address unset.
void MasterServer_set_ipAddress(MonoString* text)
{
    MasterServerClient* client = Client();
    if (!client)
        return;
    SystemAddress address;
    // The std::string keeps its own copy of the text, because the engine string is a temporary
    // that ends with this statement.
    const std::string host = ScriptingStringToEngineString(text).c_str();
    // The current port goes in with the host, since scripts set the two separately and changing
    // one must keep the other.
    if (!SystemAddress::FromText(host, client->GetAddress().port, address))
    {
        // Starting over from a default address drops whatever the failed look-up left behind. The
        // port is put back, so a client on port 5000 stays on 5000.
        address = SystemAddress();
        address.port = client->GetAddress().port;
    }
    client->SetAddress(address);
}

int MasterServer_get_port()
{
    MasterServerClient* client = Client();
    return client ? client->GetAddress().port : kDefaultMasterServerPort;
}

void MasterServer_set_port(int port)
{
    MasterServerClient* client = Client();
    if (!client)
        return;
    SystemAddress address = client->GetAddress();
    // The cast keeps the low 16 bits: 8080 stays 8080, 65537 becomes 1 and -1 becomes 65535.
    address.port = static_cast<uint16_t>(port);
    client->SetAddress(address);
}

void MasterServer_RequestHostList(MonoString* gameType)
{
    if (MasterServerClient* client = Client())
        client->QueryHostList(ScriptingStringToEngineString(gameType).c_str());
}

// The field is looked up by name on the object's own class, and a missing one is skipped silently.
// Mono copies a value field from the address it is given, so the script field has to be a 32-bit
// integer.
void SetInt(MonoObject* object, const char* name, int value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, &value);
}

// Unlike SetInt this passes the reference itself and not its address, as Mono expects for fields
// of reference type.
void SetReference(MonoObject* object, const char* name, MonoObject* value)
{
    // mono_field_set_value stores references through the write barrier.
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}

MonoObject* Text(const std::string& text)
{
    return reinterpret_cast<MonoObject*>(ScriptingStringNewFromStdString(text));
}

MonoArray* MasterServer_PollHostList()
{
    MonoClass* klass = GetScriptingEngineClass("HostData");
    MonoDomain* domain = mono_domain_get();
    MasterServerClient* client = Client();
    // Gives the reference below something to bind to when there is no client; the script then gets
    // an array of length 0, not null.
    const std::vector<HostData> empty;
    const std::vector<HostData>& hosts = client ? client->PollHostList() : empty;
    if (!klass || !domain)
        return nullptr;
    MonoArray* array = NewScriptingArray(klass, int(hosts.size()));
    if (!array)
        return nullptr;
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& h = hosts[i];
        MonoObject* entry = mono_object_new(domain, klass);
        // When an entry can't be allocated, the array goes back as it is, with the remaining
        // elements null.
        if (!entry)
            return array;
        // Stored before its fields are filled, so the array already keeps the entry reachable
        // while the strings below are allocated and may start a collection.
        mono_array_setref(array, i, entry);
        SetInt(entry, "m_Nat", h.useNat);
        SetReference(entry, "m_GameType", Text(h.gameType));
        SetReference(entry, "m_GameName", Text(h.gameName));
        SetInt(entry, "m_ConnectedPlayers", h.connectedPlayers);
        SetInt(entry, "m_PlayerLimit", h.playerLimit);
        MonoArray* ips = NewScriptingArray(mono_get_string_class(), int(h.ip.size()));
        if (ips)
            for (size_t a = 0; a < h.ip.size(); ++a)
                mono_array_setref(ips, a, Text(h.ip[a]));
        SetReference(entry, "m_IP", reinterpret_cast<MonoObject*>(ips));
        SetInt(entry, "m_Port", h.port);
        SetInt(entry, "m_PasswordProtected", h.passwordProtected ? 1 : 0);
        SetReference(entry, "m_Comment", Text(h.comment));
        SetReference(entry, "m_GUID", Text(h.guid));
    }
    return array;
}

void MasterServer_RegisterHost(MonoString* gameType, MonoString* gameName, MonoString* comment)
{
    // The three engine strings are temporaries that live until this statement ends, so the
    // pointers hold for the length of the call and no longer.
    if (MasterServerClient* client = Client())
        client->RegisterHost(ScriptingStringToEngineString(gameType).c_str(),
                             ScriptingStringToEngineString(gameName).c_str(),
                             ScriptingStringToEngineString(comment).c_str());
}

void MasterServer_UnregisterHost()
{
    if (MasterServerClient* client = Client())
        client->UnregisterHost();
}

void MasterServer_ClearHostList()
{
    if (MasterServerClient* client = Client())
        client->ClearHostList();
}

int MasterServer_get_updateRate()
{
    MasterServerClient* client = Client();
    return client ? client->GetUpdateRate() : 10;
}

void MasterServer_set_updateRate(int seconds)
{
    if (MasterServerClient* client = Client())
        client->SetUpdateRate(seconds);
}

MonoBoolean MasterServer_get_dedicatedServer()
{
    MasterServerClient* client = Client();
    return client && client->GetDedicatedServer() ? 1 : 0;
}

void MasterServer_set_dedicatedServer(MonoBoolean on)
{
    if (MasterServerClient* client = Client())
        client->SetDedicatedServer(on != 0);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(MasterServer)
