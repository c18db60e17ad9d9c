#pragma once
// The draw demo's frame: a vertex-coloured mesh through a vertex buffer, a dynamic batch of two
// copies of it, an immediate-mode cube and lines, a fixed-function lit dodecahedron and, on
// OpenGL ES 3.0, a strip skinned on the GPU. The golden-image tests draw the same frame.
#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;

enum
{
    kDrawDemoSize = 64,
};

// Draws the frame on the current device into its 64x64 back buffer and reads it back: RGBA8,
// rows bottom first. False when the read-back failed.
bool DrawDemoFrame(GfxDevice& device, std::vector<uint8_t>& rgba);

// The frame statistics as text, one counter per line.
std::string DescribeFrameStats(const GfxDevice& device);

// PNG files of RGBA8 pixels (rows bottom first in memory, top first in the file), written to a
// temporary name and renamed into place.
bool WriteRGBAPng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
bool ReadRGBAPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
