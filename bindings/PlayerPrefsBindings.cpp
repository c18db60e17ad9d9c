// Bodies of VeltoEngine.PlayerPrefs over the player's preference store. Keys and string values
// cross as UTF-8; a null string is the empty one.
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/player/PlayerPrefs.h"
#include "bindings/BindingRegistration.h"

namespace
{
MonoBoolean PlayerPrefs_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::SetInt(ScriptingStringToEngineString(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(ScriptingStringToEngineString(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(ScriptingStringToEngineString(key), ScriptingStringToEngineString(value))
               ? 1
               : 0;
}

// A missing key, or one of another kind, gives the default.
int PlayerPrefs_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(ScriptingStringToEngineString(key), defaultValue);
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringToEngineString(key), defaultValue);
}

MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    return ScriptingStringNewFromEngineString(PlayerPrefs::GetString(
        ScriptingStringToEngineString(key), ScriptingStringToEngineString(defaultValue)));
}

MonoBoolean PlayerPrefs_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(ScriptingStringToEngineString(key)) ? 1 : 0;
}

void PlayerPrefs_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(ScriptingStringToEngineString(key));
}

void PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

// Now, not at the next pause.
void PlayerPrefs_Save()
{
    PlayerPrefs::Sync();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(PlayerPrefs)
