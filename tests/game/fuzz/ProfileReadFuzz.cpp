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
#include <type_traits>

// Sanitizer builds: the runtime lives until the process ends (it cannot start twice); what its own
// allocator still holds then is the runtime's, not a leak of the readers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

namespace
{
MonoDomain* s_Domain = nullptr;
MonoMethod* s_Check = nullptr;

extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

// Runtime calls from native code run in the GC-unsafe state, as the engine makes them. The runtime
// copies the stack between its state changes and `stackData`: this frame keeps that range free of
// the address sanitizer's guard zones.
__attribute__((noinline, no_sanitize("address"))) void RunInGCUnsafeState(void (*call)(void*), void* argument)
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    call(argument);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

template <class Call> void RunInGCUnsafeState(Call&& call)
{
    RunInGCUnsafeState([](void* target) { (*static_cast<std::remove_reference_t<Call>*>(target))(); }, &call);
}

MonoImage* Open(const char* path)
{
    MonoAssembly* assembly = mono_domain_assembly_open(s_Domain, path);
    if (assembly == nullptr)
    {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::abort();
    }
    return mono_assembly_get_image(assembly);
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
    Open(VELTO_FUZZ_PROTOBUF_DLL);
    Open(VELTO_FUZZ_RECORD_DLL);
    Open(VELTO_FUZZ_SERIALIZER_DLL);
    MonoClass* harness = mono_class_from_name(Open(VELTO_FUZZ_HARNESS_DLL), "ProfileFuzz", "ProfileFuzzHarness");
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
