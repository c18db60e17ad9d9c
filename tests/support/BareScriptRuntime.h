#pragma once
// A bare scripting runtime for the fuzz targets that read outside bytes through managed readers:
// the calls into it as the engine makes them, and its assemblies opened or the target aborted.
// Include it once per target.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

// Sanitizer builds: the runtime lives until the process ends (it cannot start twice); what its own
// allocator still holds then is the runtime's, not a leak of the readers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

namespace bare_runtime
{
// Runtime calls from native code run in the GC-unsafe state, as the engine makes them. The runtime
// copies the stack between its state changes and `stackData`: this frame keeps that range free of
// the address sanitizer's guard zones.
__attribute__((noinline, no_sanitize("address"))) inline void RunInGCUnsafeState(void (*call)(void*),
                                                                                 void* argument)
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

inline MonoImage* Open(MonoDomain* domain, const char* path)
{
    MonoAssembly* assembly = mono_domain_assembly_open(domain, path);
    if (assembly == nullptr)
    {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::abort();
    }
    return mono_assembly_get_image(assembly);
}
} // namespace bare_runtime
