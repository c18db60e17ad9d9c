#pragma once
// Refuses the next thread starts of a test binary with EAGAIN, as a machine at its thread limit does;
// every other start passes through to the system's. One file of the binary defines
// VELTO_DEFINE_THREAD_START_REFUSER before it includes this, which defines pthread_create there.
#include <atomic>

namespace thread_refusal
{
// The starts still to be refused.
inline std::atomic<int>& StartsLeft()
{
    static std::atomic<int> s_Left{0};
    return s_Left;
}

// Refuses the next `count` thread starts of the process while it lives.
struct RefusedThreadStarts
{
    explicit RefusedThreadStarts(int count) { StartsLeft() = count; }
    ~RefusedThreadStarts() { StartsLeft() = 0; }
};
} // namespace thread_refusal

#ifdef VELTO_DEFINE_THREAD_START_REFUSER
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    std::atomic<int>& left = thread_refusal::StartsLeft();
    for (int now = left.load(); now > 0;)
        if (left.compare_exchange_weak(now, now - 1))
            return EAGAIN;
    return real(thread, attributes, entry, argument);
}
#endif
