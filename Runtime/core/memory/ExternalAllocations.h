#pragma once
// Registry of memory that lives outside the engine's allocators (graphics buffers), for reports.
// Keys are address-sized values; graphics code tags buffer names with 0xb0000000.
#include <cstddef>

// A key registered twice is an error (logged); the first record stays, but the total counts both.
void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int line);
// Key 0 and unknown keys are ignored.
void UnregisterExternalAllocation(const void* key);
size_t GetRegisteredExternalMemory();
