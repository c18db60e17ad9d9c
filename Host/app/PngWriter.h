#pragma once
// Writes RGBA8 pixels as a PNG file with libpng, to a temporary name renamed into place.
#include <string>

// pixels: width * height * 4 bytes, rows bottom first when bottomUp (as OpenGL reads them).
bool WritePngFile(const std::string& path, const void* pixels, int width, int height, bool bottomUp,
                  std::string* error = nullptr);
