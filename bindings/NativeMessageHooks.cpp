// The native message queue's scripting side: values boxed by the runtime and messages sent to
// the script behaviours of the target game object by method name. Without these the queue drops
// every message the service bridges post.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/platform/NativeMessageQueue.h"
#include "bindings/NativeMessageHooks.h"

namespace
{
ScriptingObjectPtr BoxInt(int32_t value)
{
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}

ScriptingObjectPtr BoxFloat(float value)
{
    return mono_value_box(mono_domain_get(), mono_get_single_class(), &value);
}

ScriptingObjectPtr NewString(const char* chars, int32_t length)
{
    return reinterpret_cast<ScriptingObjectPtr>(
        ScriptingStringNewWithLength(chars != nullptr ? chars : "", length));
}

ScriptingObjectPtr NewArray(const char* nameSpace, const char* className, int32_t length)
{
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
    return klass != nullptr ? reinterpret_cast<ScriptingObjectPtr>(NewScriptingArray(klass, length))
                            : nullptr;
}

void SetElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value)
{
    SetScriptingArrayObjectElement(reinterpret_cast<MonoArray*>(array), index, value);
}

bool SendToBehaviours(Velto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    return SendMessageToGameObject(gameObject, methodName, argument);
}

const NativeMessageScriptingHooks kHooks = {&BoxInt,   &BoxFloat,   &NewString,
                                            &NewArray, &SetElement, &SendToBehaviours};
} // namespace

void InstallNativeMessageHooks()
{
    SetNativeMessageScriptingHooks(&kHooks);
}
