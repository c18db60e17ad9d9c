// Writes the seed corpus of the image loading fuzz target: PNG files of every colour type the
// encoder writes, JPEG files at two qualities, and truncated and bit-flipped copies of them.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
// The folder has to exist, since fopen creates none. A file that can't be opened is skipped
// without a message.
void WriteSeed(const std::string& folder, const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Writes three files per picture: whole, first half (101 bytes give 50) and damaged.
void WriteWithDamage(const std::string& folder, const std::string& name, const DynamicArray<uint8_t>& bytes)
{
    WriteSeed(folder, name, bytes.Data(), bytes.Size());
    WriteSeed(folder, name + ".cut", bytes.Data(), bytes.Size() / 2);
    std::vector<uint8_t> flipped(bytes.begin(), bytes.end());
    // Changes bytes 16, 53, 90 and so on. The first 16 stay intact, so a damaged PNG keeps its
    // 8-byte signature and gets past that check.
    for (size_t i = 16; i < flipped.size(); i += 37)
        flipped[i] ^= 0x5A;
    WriteSeed(folder, name + ".flip", flipped.data(), flipped.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    const int formats[] = {kTexFormatRGB24, kTexFormatARGB32, kTexFormatAlpha8, kTexFormatRGB565};
    for (int format : formats)
    {
        Image image(13, 7, format);
        // Walks bytes, not pixels, so one loop fits each format. Values wrap at 256: byte 14 of
        // row 0 is 266, stored as 10.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int i = 0; i < image.GetRowBytes(); ++i)
                image.GetRowPtr(y)[i] = uint8_t(i * 19 + y * 41);
        DynamicArray<uint8_t> png;
        // A format the encoder refuses simply adds no files.
        if (EncodeImageToPNG(image, png))
            WriteWithDamage(folder, "image" + std::to_string(format) + ".png", png);
        for (int quality : {10, 90})
        {
            DynamicArray<uint8_t> jpeg;
            if (EncodeImageToJPEG(image, jpeg, quality))
                WriteWithDamage(
                    folder, "image" + std::to_string(format) + "_q" + std::to_string(quality) + ".jpg", jpeg);
        }
    }
    // Seven bytes, one fewer than a PNG signature, for input that ends early.
    const uint8_t junk[7] = {0x89, 'P', 'N', 'G', 0xFF, 0xD8, 0};
    WriteSeed(folder, "junk", junk, sizeof(junk));
    return 0;
}
