#include "Runtime/player/PlayerPrefs.h"

#include <cstring>

#include "Host/app/UserDefaults.h"
#include "Runtime/core/log/Log.h"

namespace
{
// The store reports unreadable files when it is opened; they are logged on first use here
// because the host knows nothing of the engine's log.
UserDefaults& GetStore()
{
    UserDefaults& store = GetStandardUserDefaults();
    const std::string loadError = store.TakeLoadError();
    if (!loadError.empty())
        LogMessage(FormatString("Player preferences could not be read: %s", loadError.c_str()).c_str(), 0,
                   __FILE__, __LINE__, 1);
    return store;
}

// Integer kinds go by the first character of the type code, floats by the whole code, so that
// an integer never reads as a float nor a float as an integer.
bool IsIntegerNumber(const UserDefaultsValue& value)
{
    return value.kind == UserDefaultsValue::kNumber && value.typeCode[0] != '\0' &&
           std::strchr("cCiIsSlLqQ", value.typeCode[0]) != nullptr;
}

bool IsFloatNumber(const UserDefaultsValue& value)
{
    return value.kind == UserDefaultsValue::kNumber &&
           (std::strcmp(value.typeCode, "f") == 0 || std::strcmp(value.typeCode, "d") == 0);
}
} // namespace

namespace PlayerPrefs
{
std::string MakeKey(const core::string& key)
{
    std::string mapped(key.data(), key.size());
    for (char& c : mapped)
    {
        if (c == '@')
            c = '_';
    }
    return mapped;
}

bool SetInt(const core::string& key, int32_t value)
{
    GetStore().SetInteger(MakeKey(key), value);
    return true;
}

bool SetFloat(const core::string& key, float value)
{
    GetStore().SetFloat(MakeKey(key), value);
    return true;
}

bool SetString(const core::string& key, const core::string& value)
{
    GetStore().SetString(MakeKey(key), std::string(value.data(), value.size()));
    return true;
}

int32_t GetInt(const core::string& key, int32_t defaultValue)
{
    const std::optional<UserDefaultsValue> value = GetStore().ValueForKey(MakeKey(key));
    return value && IsIntegerNumber(*value) ? value->IntValue() : defaultValue;
}

float GetFloat(const core::string& key, float defaultValue)
{
    const std::optional<UserDefaultsValue> value = GetStore().ValueForKey(MakeKey(key));
    return value && IsFloatNumber(*value) ? value->FloatValue() : defaultValue;
}

core::string GetString(const core::string& key, const core::string& defaultValue)
{
    const std::optional<UserDefaultsValue> value = GetStore().ValueForKey(MakeKey(key));
    if (value && value->kind == UserDefaultsValue::kString)
        return core::string(value->text.data(), value->text.size());
    return defaultValue;
}

bool HasKey(const core::string& key)
{
    return GetStore().ValueForKey(MakeKey(key)).has_value();
}

void DeleteKey(const core::string& key)
{
    GetStore().RemoveObjectForKey(MakeKey(key));
}

void DeleteAll()
{
    UserDefaults& store = GetStore();
    // The key list is taken once; removal only reaches the application's own domain.
    const std::vector<std::string> keys = store.DictionaryRepresentationKeys();
    for (const std::string& key : keys)
        store.RemoveObjectForKey(key);
}

void Sync()
{
    std::string error;
    if (!GetStore().Synchronize(&error))
        LogMessage(FormatString("Player preferences could not be saved: %s", error.c_str()).c_str(), 0,
                   __FILE__, __LINE__, 1);
}
} // namespace PlayerPrefs
