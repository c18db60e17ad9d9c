// Bodies of VeltoEngine.BitStream and NetworkMessageInfo. A script BitStream keeps
// the engine's packer in m_Ptr for the length of one serialisation call; the engine clears it after.
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/network/StatePacker.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"

namespace
{
// Must match the name of the managed field, since the pointer is looked up by this string.
const char kStreamField[] = "m_Ptr";

// Raises before any local with a destructor exists in the caller.
StatePacker& PackerOf(MonoObject* self)
{
    // A null stream and a stream whose pointer has been cleared end the same way, so a script that
    // keeps a BitStream after its serialisation call gets an exception and not a stale packer.
    StatePacker* packer =
        self ? static_cast<StatePacker*>(GetNativePointerField(self, kStreamField)) : nullptr;
    if (!packer)
        RaiseNullReferenceException("CHECK_PTR");
    return *packer;
}

void BitStream_Serializeb(MonoObject* self, int* value)
{
    StatePacker& packer = PackerOf(self);
    // The script passes an int, the packer takes a bool. The value is normalised on the way back,
    // so 5 returns as 1.
    bool bit = *value != 0;
    packer.Serialize(bit);
    *value = bit ? 1 : 0;
}

// Only the low byte travels; reading replaces only the low byte.
void BitStream_Serializec(MonoObject* self, mono_unichar2* value)
{
    StatePacker& packer = PackerOf(self);
    // With 0x0430 in the variable and 0x41 read from the stream, the result is 0x0441.
    char low = static_cast<char>(*value & 0xFF);
    packer.Serialize(low);
    *value = static_cast<mono_unichar2>((*value & 0xFF00) | static_cast<uint8_t>(low));
}

void BitStream_Serializes(MonoObject* self, int16_t* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializei(MonoObject* self, int32_t* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializef(MonoObject* self, float* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializen(MonoObject* self, NetworkViewID* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serialize(MonoObject* self, MonoString** value)
{
    StatePacker& packer = PackerOf(self);
    MonoString* result;
    {
        // When reading, the script's old string is not converted, since the packer supplies the
        // text.
        std::string text = packer.IsReading() ? std::string() : ScriptingStringToStdString(*value);
        packer.Serialize(text);
        // When writing, the same reference goes back, so the script keeps its own string object.
        result = packer.IsReading() ? ScriptingStringNewFromStdString(text) : *value;
    }
    // The target may lie inside a managed object, so the store goes through the write barrier; a
    // plain assignment could hide the new reference from the collector.
    mono_gc_wbarrier_generic_store(value, reinterpret_cast<MonoObject*>(result));
}

MonoBoolean BitStream_get_isReading(MonoObject* self)
{
    return PackerOf(self).IsReading() ? 1 : 0;
}

MonoBoolean BitStream_get_isWriting(MonoObject* self)
{
    // The exact opposite of isReading: a live stream is in one mode or the other.
    return PackerOf(self).IsReading() ? 0 : 1;
}

MonoObject* NetworkMessageInfo_NullNetworkView()
{
    return nullptr;
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(BitStream)
