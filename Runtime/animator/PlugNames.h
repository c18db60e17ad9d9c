#pragma once
// The names of the computation nodes' inputs and outputs with their CRC-32 ids, in one fixed
// order; built once at first use, thread-safely, and read-only afterwards.
#include <cstdint>

namespace tarvel
{
constexpr int kPlugNameCount = 103;

struct PlugName
{
    uint32_t id;
    const char* name;
};

// The table's first entry.
const PlugName* GetPlugNameTable();
// The id of entry `index` (0 <= index < kPlugNameCount); 0 outside.
uint32_t PlugId(int index);

enum PlugIndex
{
    kPlugResult = 12,
    kPlugValue = 15,
    kPlugDampTime = 40,
    kPlugGravityWeight = 43,
    kPlugRootX = 66,
    kPlugDynamicCurve = 102,
};
} // namespace tarvel
