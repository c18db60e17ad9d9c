/*
 * Passes the storage calls of the DynamicArray template to the labelled memory manager and logs
 * growth that failed.
 */
#include "Runtime/core/containers/DynamicArray.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"

namespace dynamic_array_detail
{
void* Allocate(size_t bytes, size_t alignment, int label, int line)
{
    return MallocWithLabel(bytes, alignment, label, 0, "", line);
}

// An owning array without storage also grows through here, with ptr null; Allocate serves only
// arrays leaving wrapped storage.
void* Reallocate(void* ptr, size_t bytes, size_t alignment, int label, int line)
{
    return ReallocWithLabel(ptr, bytes, alignment, label, 0, "", line);
}

void Free(void* ptr, int label)
{
    FreeWithLabel(ptr, label);
}

// Also reached before any allocation is tried, when count exceeds the 31-bit capacity.
void ReportGrowFailure(size_t count, size_t elementSize, int label)
{
    const std::string message = FormatString(
        "DynamicArray could not grow to %zu elements of %zu bytes (label %d); the old storage is kept", count,
        elementSize, label);
    LogMessage(message.c_str(), 0, "", __LINE__, 1);
}
} // namespace dynamic_array_detail
