// Sprites read from outside bytes, as downloaded bundles hand them over: the checked read must leave
// a mesh whose indices all lie within its vertices. Alpha masks go through the outline tracer,
// which must end and keep its triangles on the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/sprites/SpriteOutline.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/sprites/fuzz/SpriteFuzzSupport.h"

namespace
{
// The first input byte sends the rest to a sprite read or to an outline trace, and any other value
// is ignored. Both paths check the triangles they end up with and abort on a broken one, which the
// fuzzer reports as a crash. Classes and device are set up once per process, while sprite and
// outline buffers are made anew for each input.
void ReadSprite(const uint8_t* data, size_t size)
{
    static Texture2D* s_Texture = []
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
        return texture;
    }();
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::GetClassIDStatic()));
    sprite->Reset();
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        sprite->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }
    // Set before the checks below, so they run with a live texture whatever reference the bytes
    // held.
    sprite->GetRenderData().texture = s_Texture;
    sprite->CheckConsistency();
    sprite->OnLoaded(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    for (uint16_t index : rd.indices)
        if (index >= rd.vertices.size())
            std::abort();
    DeleteObject(sprite);
}

void TraceMask(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // Both sides fall in 1 to 48, never zero: a byte of 48 gives 1, and 255 gives 15 + 1 = 16.
    const int width = data[0] % 48 + 1, height = data[1] % 48 + 1;
    std::vector<ColorRGBAByte> pixels(size_t(width) * height);
    // Pixels past the end of the input get alpha 0, so a short input still fills the mask; surplus
    // bytes are not used as alpha.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i].a = 2 + i < size ? data[2 + i] : 0;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<DynamicArray<Vector2f>> paths;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.paths = &paths;
    // The last byte, which may also be a pixel's alpha, picks -0.25, 0, 0.25, 0.5 or 0.75; with no
    // byte after the two sides it is -1.
    const float detail = size > 2 ? float(data[size - 1] % 5) / 4.0F - 0.25F : -1.0F;
    GenerateSpriteOutlineFromPixels(
        pixels.data(), width, height, 0, 0, 1.0F, Rectf(0, 0, float(width), float(height)),
        Vector2f(-width / 2.0F, -height / 2.0F), detail, 0, (size & 1) != 0, size % 4, outputs);
    for (uint16_t index : indices)
        if (index >= vertices.size())
            std::abort();
    for (const SpriteVertex& vertex : vertices)
        if (vertex.pos.x < 0.0F || vertex.pos.y < 0.0F || vertex.pos.x > float(width) ||
            vertex.pos.y > float(height))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpSpriteFuzzing();
    // An empty input has no mode byte to read.
    if (size == 0)
        return 0;
    if (data[0] == kSpriteFuzzRead)
        ReadSprite(data + 1, size - 1);
    else if (data[0] == kSpriteFuzzMask)
        TraceMask(data + 1, size - 1);
    return 0;
}
