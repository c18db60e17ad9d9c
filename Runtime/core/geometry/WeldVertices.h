#pragma once
// Merges exactly coincident vertex positions and rewrites a 16-bit index list to match.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector3.h"

// remap receives one entry per input vertex: the kept vertex it became. Positions are compacted
// in first-seen order and every index v becomes remap[v]; nothing changes when no vertex merges.
// Coordinates compare as floats, so +0 and -0 are equal; NaN never merges.
// Returns true when at least one vertex was merged.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices,
                  std::vector<uint16_t>& remap);
