/*
 * Tests an id against a fixed set held as bits.
 */
#include "Runtime/core/utility/BuildTargetSet.h"

#include <cstdint>

bool IsBuildTargetInSet(int targetID)
{
    const uint32_t kTargets = 1u << 19 | 1u << 20 | 1u << 22 | 1u << 24 | 1u << 25;
    // The range test comes first to keep the shift count valid.
    return targetID >= 0 && targetID <= 25 && (kTargets >> targetID & 1u) != 0;
}
