// Writes the seed corpus of the sprite fuzz target into the folder named on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/sprites/fuzz/SpriteFuzzSupport.h"

namespace
{
// Builds starting inputs in the layout the fuzz target reads and writes each to its own file.
// Three come from one sprite, serialized before and after an index is changed; two are alpha masks
// put together byte by byte. A failed write does not stop the others, but makes the exit status 1.
bool WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens after a short write too; it also flushes, so its
    // result counts.
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> SpriteBytes(Sprite& sprite)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    sprite.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> seed;
    seed.reserve(bytes.Size() + 1);
    seed.push_back(uint8_t(kSpriteFuzzRead));
    for (uint8_t byte : bytes)
        seed.push_back(byte);
    return seed;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    SetUpSpriteFuzzing();
    const std::string folder = argv[1];
    bool ok = true;

    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::GetClassIDStatic()));
    sprite->Reset();
    sprite->Initialize(nullptr, Rectf(0, 0, 64, 32), Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(1, 2, 3, 4));
    sprite->SetName("quad");
    // Kept from before the index is changed, so the truncated seed is cut from intact bytes.
    const std::vector<uint8_t> quad = SpriteBytes(*sprite);
    ok = WriteSeed(folder, "quad", quad) && ok;
    // An index past the four vertices, and a truncated copy.
    sprite->GetRenderData().indices[5] = 9;
    ok = WriteSeed(folder, "index-past-vertices", SpriteBytes(*sprite)) && ok;
    ok = WriteSeed(folder, "truncated",
                   std::vector<uint8_t>(quad.begin(), quad.begin() + long(quad.size() / 2))) &&
         ok;
    DeleteObject(sprite);

    std::vector<uint8_t> ring = {uint8_t(kSpriteFuzzMask), 24, 24};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const int d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
            // The bounds are strict: at (16, 12) d is 16 and gives 0, at (17, 12) it is 25 and
            // gives 255.
            ring.push_back(d < 100 && d > 16 ? 255 : 0);
        }
    ok = WriteSeed(folder, "ring-mask", ring) && ok;
    // The reader adds one to each side, so 17 and 13 mean 18 by 14, and 252 alpha bytes fill it
    // exactly.
    std::vector<uint8_t> speckles = {uint8_t(kSpriteFuzzMask), 17, 13};
    // 7919 is no multiple of 5, so every fifth byte is set.
    for (int i = 0; i < 18 * 14; ++i)
        speckles.push_back((i * 7919) % 5 == 0 ? 200 : 0);
    ok = WriteSeed(folder, "speckle-mask", speckles) && ok;
    return ok ? 0 : 1;
}
