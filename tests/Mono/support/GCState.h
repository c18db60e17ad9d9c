#pragma once
// Whether the calling thread runs in the runtime's GC-unsafe state (the runtime tests).

extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

namespace mono_test
{
// Entering the GC-unsafe state from inside it changes nothing and hands back no cookie.
__attribute__((noinline, no_sanitize("address"))) inline bool InGCUnsafeState()
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
    return cookie == nullptr;
}
} // namespace mono_test
