#pragma once
// Index lists of one 17 x 17 vertex terrain patch (vertex v(x, z) = 17 x + z). Each bit of the
// edge mask keeps one side at full resolution (1: x = 0, 2: x = 16, 4: z = 16, 8: z = 0); a clear
// bit stitches that side to a coarser neighbour by skipping its odd vertices.
#include <cstdint>
#include <vector>

// The triangle list for the mask's low 4 bits: 1536 indices for mask 15, 24 fewer per stitched side.
std::vector<uint32_t> BuildPatchTriangleList(int mask);

// The same as one triangle strip, built once per mask and shared; empty when no single strip
// could be made.
const std::vector<uint16_t>& GetPatchIndexStrip(int mask);
