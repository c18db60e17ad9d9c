// Outside JSON text (bridge payloads, server bodies) through the script kit's readers, in a bare
// scripting runtime with the engine and kit modules: a harness method reads each input with every
// reader and reports what did not hold; an escaped exception or a failed check aborts.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/BareScriptRuntime.h"

namespace
{
MonoDomain* s_Domain = nullptr;
MonoMethod* s_Check = nullptr;

using bare_runtime::RunInGCUnsafeState;

// The engine's log is not here: script log lines are dropped.
void DropLog(int, MonoString*, MonoObject*) {}

MonoImage* Open(const char* path)
{
    return bare_runtime::Open(s_Domain, path);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mono_config_parse(nullptr);
    // Script float arithmetic keeps double precision, as in the player.
    char option[] = "-O=-float32";
    char* options[] = {option};
    mono_jit_parse_options(1, options);
    s_Domain = mono_jit_init_version("Velto JSON fuzz", "v4.0.30319");
    mono_add_internal_call("VeltoEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&DropLog));
    Open(VELTO_FUZZ_ENGINE_DLL);
    Open(VELTO_FUZZ_RESTKIT_DLL);
    MonoClass* harness = mono_class_from_name(Open(VELTO_FUZZ_HARNESS_DLL), "RestKitFuzz", "JsonFuzzHarness");
    s_Check = harness != nullptr ? mono_class_get_method_from_name(harness, "Check", 1) : nullptr;
    if (s_Check == nullptr)
    {
        std::fprintf(stderr, "the JSON fuzz harness did not load\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every byte one character, so that any input is a text.
    std::vector<mono_unichar2> chars(data, data + size);
    MonoObject* exception = nullptr;
    MonoObject* fault = nullptr;
    char* message = nullptr;
    RunInGCUnsafeState(
        [&]
        {
            MonoString* text = mono_string_new_utf16(s_Domain, chars.data(), int32_t(chars.size()));
            void* arguments[] = {text};
            fault = mono_runtime_invoke(s_Check, nullptr, arguments, &exception);
            if (fault != nullptr)
                message = mono_string_to_utf8(reinterpret_cast<MonoString*>(fault));
        });
    if (exception != nullptr || fault != nullptr)
    {
        std::fprintf(stderr, "JSON readers failed on a %zu-byte input: %s\n", size,
                     message != nullptr ? message : "the harness raised");
        std::abort();
    }
    return 0;
}
