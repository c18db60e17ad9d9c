// Writes a 64 x 64 RGBA picture of an opaque ring (through the engine's PNG encoder) to the path
// given, for the probe's test.
#include <cstdio>
#include <vector>

#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    const int size = 64;
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = 200;
            p[1] = 120;
            p[2] = 40;
            p[3] = d < 28 * 28 && d >= 16 * 16 ? 255 : 0;
        }
    const ImageRef image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
    return SaveImageAsPNG(image, argv[1]) ? 0 : 1;
}
