// Outside bytes as the saved profile (a damaged file, another device's copy from the cloud folder)
// through the game's managed readers, in a bare scripting runtime with the save modules: a harness
// method reads each input in both forms and reports what did not hold; a fault aborts.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/BareScriptRuntime.h"

namespace
{
MonoDomain* s_Domain = nullptr;
MonoMethod* s_Check = nullptr;

using bare_runtime::RunInGCUnsafeState;

MonoImage* Open(const char* path)
{
    return bare_runtime::Open(s_Domain, path);
}
} // namespace

// The store refuses larger files before reading them.
const size_t kMaxProfileBytes = 64 * 1024;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The runtime's text serializer would compile a serializer of its own in the background after
    // some uses; the reflection one reads the same.
    setenv("MONO_XMLSERIALIZER_THS", "no", 1);
    mono_config_parse(nullptr);
    s_Domain = mono_jit_init_version("Velto profile fuzz", "v4.0.30319");
    // The text serializer reads the configuration system, which refuses to start without a
    // configuration file name (the file need not exist); without it no text form ever read.
    mono_domain_set_config(s_Domain, "/", "/nonexistent/ProfileFuzz.config");
    Open(VELTO_FUZZ_PROTOBUF_DLL);
    Open(VELTO_FUZZ_RECORD_DLL);
    Open(VELTO_FUZZ_SERIALIZER_DLL);
    MonoClass* harness =
        mono_class_from_name(Open(VELTO_FUZZ_HARNESS_DLL), "ProfileFuzz", "ProfileFuzzHarness");
    s_Check = harness != nullptr ? mono_class_get_method_from_name(harness, "Check", 1) : nullptr;
    if (s_Check == nullptr)
    {
        std::fprintf(stderr, "the profile fuzz harness did not load\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxProfileBytes)
        return 0;
    MonoObject* exception = nullptr;
    MonoObject* fault = nullptr;
    char* message = nullptr;
    RunInGCUnsafeState(
        [&]
        {
            MonoArray* bytes = mono_array_new(s_Domain, mono_get_byte_class(), uintptr_t(size));
            if (size > 0)
                std::memcpy(mono_array_addr(bytes, uint8_t, 0), data, size);
            void* arguments[] = {bytes};
            fault = mono_runtime_invoke(s_Check, nullptr, arguments, &exception);
            if (fault != nullptr)
                message = mono_string_to_utf8(reinterpret_cast<MonoString*>(fault));
        });
    if (exception != nullptr || fault != nullptr)
    {
        std::fprintf(stderr, "profile readers failed on a %zu-byte input: %s\n", size,
                     message != nullptr ? message : "the harness raised");
        std::abort();
    }
    return 0;
}
