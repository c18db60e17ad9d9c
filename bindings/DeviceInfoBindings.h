#pragma once
// The script memory totals of the Profiler bodies: a 64-bit byte count clamped to INT32_MAX.
#include <cstddef>
#include <cstdint>

uint32_t SaturatedScriptMemoryTotal(size_t bytes);
