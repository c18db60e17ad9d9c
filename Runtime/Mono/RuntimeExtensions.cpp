/*
 * Holds a process-wide flag, hands managed strings to and from the runtime, and answers two class
 * queries from Mono's metadata.
 */
#include "Runtime/Mono/RuntimeExtensions.h"

#include <atomic>
#include <cstdio>

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

namespace
{
// Type attribute bits of the class flags.
const uint32_t kTypeAttributeInterface = 0x20;
const uint32_t kTypeAttributeAbstract = 0x80;
const char kEmbeddingHostName[] = "mono";

// Atomic, so one thread may set the flag while another reads it.
std::atomic<bool> s_SocketSecurityEnabled{false};
} // namespace

void SetSocketSecurityEnabled(bool enabled)
{
    s_SocketSecurityEnabled.store(enabled);
}

bool Environment_get_SocketSecurityEnabled()
{
    return s_SocketSecurityEnabled.load();
}

ScriptingStringPtr Environment_get_EmbeddingHostName()
{
    return mono_string_new_wrapper(kEmbeddingHostName);
}

void WriteStringToVeltoLog(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    // Mono allocates this buffer for the caller, so it has to be released with mono_free on the
    // way out.
    char* utf8 = mono_string_to_utf8(text);
    if (utf8 == nullptr)
        return;
    fputs(utf8, stdout);
    fflush(stdout);
    mono_free(utf8);
}

bool ClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    if ((mono_class_get_flags(klass) & kTypeAttributeInterface) != 0)
        return true;
    // VAR is a parameter of a generic type, the T of List<T>; MVAR is one of a generic method.
    const int type = mono_type_get_type(mono_class_get_type(klass));
    return type == MONO_TYPE_VAR || type == MONO_TYPE_MVAR;
}

bool ClassIsAbstract(ScriptingClassPtr klass)
{
    // Interfaces carry the abstract bit in their metadata too, so this is also true for them.
    return klass != nullptr && (mono_class_get_flags(klass) & kTypeAttributeAbstract) != 0;
}
