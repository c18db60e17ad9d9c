// Bodies of GameObject.CreatePrimitive and Shader.PropertyToID. A body raises before it creates
// anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include "Runtime/Mono/Primitives.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "bindings/BindingRegistration.h"
#include "bindings/PrimitiveBindings.h"

namespace
{
const int kShortNameLimit = 256;

MonoObject* GameObject_CreatePrimitive(int type)
{
    return GetOrCreateScriptingWrapper(CreatePrimitive(type));
}

int Shader_PropertyToID(MonoString* name)
{
    return PropertyNameFromScriptString(name);
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Primitive)

int PropertyNameFromScriptString(MonoString* name)
{
    if (name == nullptr)
        return -1;
    ShaderLab::FastPropertyName property;
    const int length = ScriptingStringLength(name);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
    // Short ASCII names are copied on the stack; anything else goes through UTF-8.
    char buffer[kShortNameLimit];
    if (length < kShortNameLimit && CopyASCII(buffer, units, length))
    {
        buffer[length] = '\0';
        property.Init(buffer);
        return property.index;
    }
    char* text = mono_string_to_utf8(name);
    property.Init(text != nullptr ? text : "");
    mono_free(text);
    return property.index;
}
