#include <gtest/gtest.h>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

// Tests force failed allocations with sizes no system can serve; under the address sanitizer
// those must come back as null, as they do from the C library.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv)
{
    // As the process entry does: the main thread is known and has its allocators before tests run.
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
