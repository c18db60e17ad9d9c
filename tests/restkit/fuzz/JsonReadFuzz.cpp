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
#include <type_traits>
#include <vector>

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

// The engine's log is not here: script log lines are dropped.
void DropLog(int, MonoString*, MonoObject*) {}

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
