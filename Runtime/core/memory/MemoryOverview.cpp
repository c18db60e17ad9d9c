/*
 * Builds a text report of memory use by walking the memory manager's allocators by index and
 * formatting name, used, peak and reserved bytes for each. One variant appends to a string, the
 * other to a caller's fixed buffer, passing the current length from call to call. Both use the
 * same title and line format, so a change to the format's arguments must be made in both.
 */
#include "Runtime/core/memory/MemoryOverview.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
const char kOverviewTitle[] = "Memory overview\n\n";
const char kOverviewLine[] = "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n";
} // namespace

size_t AppendFormatToBuffer(char* buffer, size_t capacity, size_t length, const char* format, ...)
{
    // Stops when no character fits beside the terminator; this also keeps the subtraction below
    // from wrapping.
    if (length + 1 >= capacity)
        return length;
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    if (written < 0)
        return length;
    // vsnprintf returns the length the whole text needed, not what was stored. With capacity 16,
    // length 10 and 9 characters to add, end is 19 and the result is 15, the terminator's index.
    const size_t end = length + size_t(written);
    return end < capacity ? end : capacity - 1;
}

size_t AppendMemoryOverview(char* buffer, size_t capacity, size_t length)
{
    MemoryManager& manager = GetMemoryManager();
    length = AppendFormatToBuffer(buffer, capacity, length, "%s", kOverviewTitle);
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        length =
            AppendFormatToBuffer(buffer, capacity, length, kOverviewLine, allocator->GetName(),
                                 allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                                 allocator->GetReservedSizeTotal());
    }
    return length;
}

void PrintMemoryOverview(core::temp_string& text)
{
    MemoryManager& manager = GetMemoryManager();
    text += kOverviewTitle;
    char line[256];
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        // A line longer than 255 characters is cut here, so a very long name costs the figures
        // after it.
        snprintf(line, sizeof(line), kOverviewLine, allocator->GetName(), allocator->GetAllocatedMemorySize(),
                 allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedSizeTotal());
        text += line;
    }
}
