#include <gtest/gtest.h>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

// Tests force failed allocations with sizes no system can serve; under the address sanitizer
// those must come back as null, as they do from the C library. The sanitizer's guess at the size
// of a dynamic TLS block (the GL driver's, loaded at run time) can read a bogus range and crash its
// leak check at exit; the engine's own thread-local data is static TLS, scanned either way.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}

// The thread sanitizer's allocator must fail the same way; the GL driver's threads are not ours.
#if defined(VELTO_TSAN_SUPPRESSIONS)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:suppressions=" VELTO_TSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv)
{
    // As the process entry does: the main thread is known and has its allocators before tests run.
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
