/*
 * Finds methods in the runtime's metadata and wraps them in handles allocated with new. GetMethod
 * filters a class's own methods by name and flags, then leaves the wrapping to
 * GetMethodForRuntimeMethod; ReleaseMethod deletes the handle. The flag tests are free functions,
 * so the method registry can apply the same rule to handles it has cached.
 */
#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"

// Each flag can only refuse, so 0 accepts everything, and instance-only together with static-only
// (1 | 2 = 3) accepts nothing. kScriptingMethodNoBaseClasses is not tested here, as it steers the
// registry's search and not the match.
bool ScriptingSignaturePassesSearchFlags(bool isInstance, int parameterCount, int searchFlags)
{
    if ((searchFlags & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    if ((searchFlags & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((searchFlags & kScriptingMethodNoParameters) != 0 && parameterCount > 0)
        return false;
    return true;
}

bool ScriptingMethodPassesSearchFlags(const ScriptingMethod& method, int searchFlags)
{
    int parameterCount = 0;
    // The signature is fetched only when the parameter count matters; one that cannot be loaded
    // counts as a refusal.
    if ((searchFlags & kScriptingMethodNoParameters) != 0)
    {
        MonoMethodSignature* signature = mono_method_signature(method.method);
        if (signature == nullptr)
            return false;
        parameterCount = int(mono_signature_get_param_count(signature));
    }
    return ScriptingSignaturePassesSearchFlags(method.isInstance, parameterCount, searchFlags);
}

ScriptingMethodPtr ScriptingMethodFactory_Mono::GetMethod(ScriptingClassPtr klass, const char* name,
                                                          int searchFlags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        // A method without a loadable signature is passed over, and a later overload may still
        // match.
        if (signature == nullptr)
            continue;
        if (!ScriptingSignaturePassesSearchFlags(mono_signature_is_instance(signature) != 0,
                                                 int(mono_signature_get_param_count(signature)), searchFlags))
            continue;
        return GetMethodForRuntimeMethod(method);
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingMethodFactory_Mono::GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        // The runtime keeps no loader error to raise here; name the method instead.
        MonoClass* klass = mono_method_get_class(method);
        std::string message =
            FormatString("Could not load the signature of %s.%s:%s",
                         klass != nullptr ? mono_class_get_namespace(klass) : "",
                         klass != nullptr ? mono_class_get_name(klass) : "", mono_method_get_name(method));
        LogMessage(message.c_str(), 0, "", 0, 1);
        return nullptr;
    }
    ScriptingMethod* handle = new ScriptingMethod();
    handle->method = method;
    handle->directEntry = nullptr;
    handle->isInstance = mono_signature_is_instance(signature) != 0;
    // A direct entry therefore implies an instance method without parameters.
    // ScriptingInvocationNoArgs::InvokeBool reads its result differently when this field is set.
    if (handle->isInstance && mono_signature_get_param_count(signature) == 0)
        handle->directEntry = LookupAOTMethodCode(method);
    return handle;
}

void ScriptingMethodFactory_Mono::ReleaseMethod(ScriptingMethodPtr method)
{
    // Matches the new in GetMethodForRuntimeMethod. Each handle may come here once only.
    delete method;
}
