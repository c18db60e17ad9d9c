#pragma once
// The memory overview: one line per allocator of the manager's list.
#include <cstddef>

#include "Runtime/core/strings/String.h"

void PrintMemoryOverview(core::temp_string& text);
// Appends the overview to a fixed buffer (always terminated); returns the new length. For the
// out-of-memory report, which must not depend on the heap that just failed.
size_t AppendMemoryOverview(char* buffer, size_t capacity, size_t length);
// vsnprintf-appends to a fixed buffer (always terminated, cut when full); returns the new length.
size_t AppendFormatToBuffer(char* buffer, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
