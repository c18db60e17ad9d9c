/*
 * Fills small textures pixel by pixel from generator functions, keeps the engine's fixed set of
 * them, and binds most of that set to the device's built-in texture slots. CreateBuiltinTextures
 * drives it: each texture is created, initialised, filled in memory by its generator, uploaded and
 * stored in one static record that the getters at the end read. RegisterBuiltinTextures copies
 * references from that record into the device, and DestroyBuiltinTextures clears the slots,
 * deletes the objects and resets the record so that creation can run again. Until creation has
 * run, the getters yield null and the ID lookups 0.
 */
#include "Runtime/textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TexturePixelCore.h"

// The slots are the device's built-in texture environments, named by GetBuiltinTexEnvParamName.
static_assert(int(kBuiltinTextureSlotCount) == int(ShaderLab::kShaderTexEnvCount),
              "one slot per built-in texture");

namespace
{
const int kGeneratedHideFlags = 13;
// Sizes defaultIDs and bounds the index GetDefaultTextureId accepts, so the two cannot drift
// apart.
const int kDefaultTextureDimensions = 6;

struct BuiltinTextureRefs
{
    PPtr<Texture2D> white, black, bump, red, gray, grayscaleRamp, randomRotation, haloFalloff, lightFalloff;
    PPtr<Texture3D> ditherMask;
    PPtr<Cubemap> defaultCube;
    PPtr<Texture2D> default2D;
    PPtr<Texture3D> default3D;
    // Indexed by texture dimension. An entry stays 0 when its dimension has no default texture or
    // when creating that texture failed.
    TextureID defaultIDs[kDefaultTextureDimensions] = {};
};

BuiltinTextureRefs s_Builtins;
// Set at the start of creation and cleared only by DestroyBuiltinTextures, so a texture that
// failed to create is not retried until then.
bool s_Created = false;

// xorshift128, seeded with 0: each next word is the previous × 1812433253 + 1.
struct RandomGenerator
{
    // The four state words must not all be 0, or every draw would be 0. Seed guarantees this: seed
    // 0 gives x = 0 but y = 1.
    uint32_t x, y, z, w;
    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    // Shifts the state down one word and mixes the dropped x with the old w into the new w, which
    // is also the result.
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

RandomGenerator s_Random;

// Clamps to 0 to 1, then rounds to the nearest byte: 0.5 becomes 127.5, plus 0.5 is 128, while
// -0.2 gives 0 and 1.3 gives 255.
uint8_t Quantize01(float value)
{
    return uint8_t(int(std::min(1.0f, std::max(0.0f, value)) * 255.0f + 0.5f));
}

// Writes width x height texels from the start of the image data, row by row without padding. The
// generator receives a pointer to its texel and must stay within the format's bytes per pixel.
void FillTexture2D(Texture2D& texture, TextureGenerator::Generator2D generator)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int step = GetBytesPerPixel(texture.GetTextureFormat());
    uint8_t* pixel = texture.GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += step)
            generator(texture, pixel, x, y, width, height);
}

void FillTexture2D16(Texture2D& texture, TextureGenerator::Generator2D16 generator)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    // The pointer counts 16-bit units, so the byte size is halved: a 2-byte texel advances it by
    // 1.
    const int step = GetBytesPerPixel(texture.GetTextureFormat()) / 2;
    uint16_t* pixel = reinterpret_cast<uint16_t*>(texture.GetRawImageData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += step)
            generator(texture, pixel, x, y, width, height);
}

// The slice is the outermost loop, so whole slices follow each other in memory; FillDitherMask
// relies on the same layout.
void FillTexture3D(Texture3D& texture, TextureGenerator::Generator3D generator)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int depth = texture.GetDepth();
    const int step = GetBytesPerPixel(texture.GetFormat());
    uint8_t* pixel = texture.GetImageData();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += step)
                generator(pixel, x, y, z, width, height, depth);
}

// Hands the generator a direction instead of coordinates. Faces run +X, -X, +Y, -Y, +Z, -Z, each
// with its own pixel block.
void FillCubemap(Cubemap& cubemap, TextureGenerator::GeneratorCube generator)
{
    const int size = cubemap.GetDataWidth();
    const int step = GetBytesPerPixel(cubemap.GetTextureFormat());
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixel = cubemap.GetRawImageData(face);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, pixel += step)
            {
                // Maps the column to -1 up to just below 1: with size 4, x = 0, 1, 2, 3 gives -1,
                // -0.5, 0, 0.5. The resulting direction is not normalised.
                const float s = 2.0f * float(x) / float(size) - 1.0f;
                const float t = 2.0f * float(y) / float(size) - 1.0f;
                const float directions[6][3] = {{1.0f, -t, -s}, {-1.0f, -t, s}, {s, 1.0f, t},
                                                {s, -1.0f, -t}, {s, -t, 1.0f},  {-s, -t, -1.0f}};
                generator(pixel, directions[face]);
            }
    }
}

void SetRGBA(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

// A flat normal: 127 decodes to about 0 and 255 to 1 under the usual times two minus one. Alpha
// holds 127 as well, so a decode that takes x from alpha and y from green also gets a flat normal.
void BumpTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 127, 127, 255, 127);
}
void WhiteTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 255, 255, 255, 255);
}
// Alpha is 0 too, so this is transparent black; the red texel also has alpha 0, whereas white has
// 255.
void BlackTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 0, 0, 0, 0);
}
void RedTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 255, 0, 0, 0);
}
void GrayTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 127, 127, 127, 127);
}
// One step brighter than GrayTexel (128 against 127). This value fills the default textures of
// each dimension, not the gray slots.
void MidGrayTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    SetRGBA(pixel, 128, 128, 128, 128);
}
void MidGrayTexel3D(uint8_t* pixel, int, int, int, int, int, int)
{
    SetRGBA(pixel, 128, 128, 128, 128);
}
void MidGrayTexelCube(uint8_t* pixel, const float*)
{
    SetRGBA(pixel, 128, 128, 128, 128);
}
// The column number is the value, which needs a width of at most 256; a wider texture would wrap
// back to 0 at column 256.
void RampTexel(Texture2D&, uint8_t* pixel, int x, int, int, int)
{
    const uint8_t value = uint8_t(x);
    SetRGBA(pixel, value, value, value, value);
}

// Stores a random 2D rotation matrix as (cos, -sin, sin, cos), each moved from -1..1 to 0..1 to
// fit a byte. Each texel takes one draw, so the fill order together with the seed decides the
// picture.
void RandomRotationTexel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    // Keeps 23 bits, which a float holds exactly; the factor on the next line scales them to about
    // 0 to 1 before the full turn is applied.
    const uint32_t draw = s_Random.Next() & 0x7FFFFFu;
    const float angle = (float(draw) * 1.1920930e-7f) * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetRGBA(pixel, Quantize01(0.5f + 0.5f * c), Quantize01(0.5f - 0.5f * s), Quantize01(0.5f + 0.5f * s),
            Quantize01(0.5f + 0.5f * c));
}

// One minus the squared distance from the centre, cut off at 0. In the 64 x 64 texture, texel (32,
// 32) gives 255, (48, 32) has dx = 0.5 and gives 0.75 x 255, so 191, and column 0 gives 0. Both
// sides must be at least 2, since half of each is a divisor.
void HaloTexel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    const int halfWidth = width >> 1;
    const int halfHeight = height >> 1;
    const float dx = float(x - halfWidth) / float(halfWidth);
    const float dy = float(y - halfHeight) / float(halfHeight);
    pixel[0] = uint8_t(RoundGeneratedValue(1.0f - std::min(1.0f, dx * dx + dy * dy), 255.0f));
}

// Column x stands for the distance x / 1024, so the divisor must match the width of 1024 used at
// creation. Column 256 is distance 0.25: 1 / 7.25 x 255 rounds to 35.
void LightFalloffTexel8(Texture2D&, uint8_t* pixel, int x, int, int, int)
{
    pixel[0] = uint8_t(RoundGeneratedValue(LightAttenuation(float(x) / 1024.0f), 255.0f));
}

void LightFalloffTexel16(Texture2D&, uint16_t* pixel, int x, int, int, int)
{
    const int value = RoundGeneratedValue(LightAttenuation(float(x) / 1024.0f), 65535.0f);
    // Little-endian, luminance byte first.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pixel);
    // For column 256 the value is 9039, or 0x234F, stored as 0x4F and then 0x23.
    bytes[0] = uint8_t(value & 0xFF);
    bytes[1] = uint8_t(value >> 8);
}

// Cells holding 9 are dark in the first eight slices and lit in the last eight.
const int kDitherOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

// Needs a 4 x 4 x 16 texture with one byte per texel. Slice i lights the cells whose order is
// below i, and slice 15 - i is its exact inverse. Slices 0 to 7 therefore have 0 to 7 lit cells
// and slices 8 to 15 have 9 to 16; a count of 8 does not occur.
void FillDitherMask(Texture3D& texture)
{
    uint8_t* data = texture.GetImageData();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            data[i * 16 + j] = kDitherOrder[j] < i ? 255 : 0;
            data[(15 - i) * 16 + j] = kDitherOrder[j] < i ? 0 : 255;
        }
}

// Builds an engine object without a file: create by class ID, reset to defaults, then report it as
// loaded. Callers change settings only afterwards, so Reset cannot undo them. Returns null when
// creation fails.
template <class T> T* CreateFromCode(int loadMode, int memLabel)
{
    T* object = static_cast<T*>(Object::CreateByClassID(T::GetClassIDStatic(), 0, memLabel));
    if (!object)
        return nullptr;
    object->Reset();
    object->OnLoaded(loadMode);
    return object;
}

// Changing the settings structure alone is not enough here; ApplySettings follows to put the new
// wrap mode into effect.
void ClampAndApply(Texture& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

TextureID IDOf(const Texture* texture)
{
    return texture ? texture->GetTextureID() : 0;
}
} // namespace

// Rounds to the nearest integer for both signs. The int cast truncates toward zero, so negative
// sums are first lowered by almost 1: -1.7 becomes -1.2, then about -2.2, and the cast gives -2
// instead of -1. The constant is just below 1 so that an exact -1.0 stays -1.
int RoundGeneratedValue(float value, float scale)
{
    float v = value * scale + 0.5f;
    if (v < 0.0f)
        v -= 0.99999994f;
    return int(v);
}

float LightAttenuation(float distance)
{
    const float kFadeStart = 0.64000005f;
    const float kFadeLength = 0.35999995f;
    if (distance > 1.0f)
        return 0.0f;
    const float attenuation = 1.0f / (1.0f + 25.0f * distance);
    if (distance < kFadeStart)
        return attenuation;
    return attenuation * (1.0f - (distance - kFadeStart) / kFadeLength);
}

Texture2D* CreateTexture2DObject(int loadMode, int memLabel)
{
    return CreateFromCode<Texture2D>(loadMode, memLabel);
}

Texture3D* CreateTexture3DObject(int loadMode, int memLabel)
{
    return CreateFromCode<Texture3D>(loadMode, memLabel);
}

Cubemap* CreateCubemapObject(int loadMode, int memLabel)
{
    return CreateFromCode<Cubemap>(loadMode, memLabel);
}

namespace
{
// Shared first half of the 2D creators: returns an initialised texture whose pixels are not yet
// filled, or null. Only options equal to 1 requests mipmaps.
Texture2D* NewGenerated2D(int width, int height, int format, int options)
{
    Texture2D* texture = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemTexture);
    if (!texture)
        return nullptr;
    texture->SetHideFlags(kGeneratedHideFlags);
    if (!texture->InitTexture(width, height, format, options == 1 ? kTextureCreateMipMap : 0, 1, 0))
    {
        // A texture whose storage could not be set up is deleted here, so callers see either a
        // usable object or null.
        DeleteObject(texture);
        return nullptr;
    }
    texture->GetSettings().m_Aniso = 0;
    return texture;
}

// Must get the same options value as NewGenerated2D, because the choice of update has to match
// whether mipmaps were allocated.
void UploadGenerated2D(Texture2D& texture, int options)
{
    if (options == 1)
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
}
} // namespace

Texture2D* CreateGeneratedTexture2D(int width, int height, int format,
                                    TextureGenerator::Generator2D generator, int options)
{
    Texture2D* texture = NewGenerated2D(width, height, format, options);
    if (!texture)
        return nullptr;
    FillTexture2D(*texture, generator);
    UploadGenerated2D(*texture, options);
    return texture;
}

// Same path as the 8-bit creator, but the format's texel size must be a multiple of 2 bytes for
// the pointer stepping to work.
Texture2D* CreateGeneratedTexture2D16(int width, int height, int format,
                                      TextureGenerator::Generator2D16 generator, int options)
{
    Texture2D* texture = NewGenerated2D(width, height, format, options);
    if (!texture)
        return nullptr;
    FillTexture2D16(*texture, generator);
    UploadGenerated2D(*texture, options);
    return texture;
}

Texture3D* CreateGeneratedTexture3D(int width, int height, int depth, int format,
                                    TextureGenerator::Generator3D generator)
{
    Texture3D* texture = CreateTexture3DObject(kLoadModeCreatedFromCode, kMemTexture);
    if (!texture)
        return nullptr;
    texture->SetHideFlags(kGeneratedHideFlags);
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DeleteObject(texture);
        return nullptr;
    }
    FillTexture3D(*texture, generator);
    texture->Apply(false);
    return texture;
}

// Unlike the 2D and 3D creators, this one also sets the wrap mode; 2D callers that need it call
// ClampAndApply themselves.
Cubemap* CreateGeneratedCubemap(int size, int format, TextureGenerator::GeneratorCube generator)
{
    Cubemap* cubemap = CreateCubemapObject(kLoadModeCreatedFromCode, kMemTexture);
    if (!cubemap)
        return nullptr;
    cubemap->SetHideFlags(kGeneratedHideFlags);
    if (!cubemap->InitTexture(size, size, format, 0, 6, 0))
    {
        DeleteObject(cubemap);
        return nullptr;
    }
    FillCubemap(*cubemap, generator);
    cubemap->UpdateImageDataDontTouchMipmap();
    ClampAndApply(*cubemap);
    return cubemap;
}

// Runs once until DestroyBuiltinTextures. A texture that fails to create leaves a null reference
// and the rest are still made.
void CreateBuiltinTextures()
{
    // Without a device (a start-up without graphics) there is nothing to make them for.
    if (s_Created || !GetGfxDeviceUnchecked())
        return;
    s_Created = true;
    // Reseeding on each creation makes the random rotation texture identical every time, also
    // after a destroy and re-create.
    s_Random.Seed(0);
    BuiltinTextureRefs& b = s_Builtins;

    b.bump = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &BumpTexel);
    b.white = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &WhiteTexel);
    b.black = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &BlackTexel);
    b.randomRotation = CreateGeneratedTexture2D(16, 16, kTexFormatRGBA32, &RandomRotationTexel);
    // The only built-in texture made with mipmaps (options 1).
    b.red = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &RedTexel, 1);
    b.gray = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &GrayTexel);

    Texture2D* ramp = CreateGeneratedTexture2D(256, 2, kTexFormatRGBA32, &RampTexel);
    if (ramp)
        ClampAndApply(*ramp);
    b.grayscaleRamp = ramp;

    Texture2D* halo = CreateGeneratedTexture2D(64, 64, kTexFormatAlpha8, &HaloTexel);
    if (halo)
        ClampAndApply(*halo);
    b.haloFalloff = halo;

    // Prefers 16-bit precision, because the attenuation gets very small towards the far end and 8
    // bits would leave few distinct steps there. The fallback carries the same curve in a single
    // byte per texel.
    Texture2D* falloff =
        gGraphicsCaps.supportsTextureFormat[kTexFormatLuminanceAlpha16]
            ? CreateGeneratedTexture2D16(1024, 1, kTexFormatLuminanceAlpha16, &LightFalloffTexel16)
            : CreateGeneratedTexture2D(1024, 1, kTexFormatAlpha8, &LightFalloffTexel8);
    if (falloff)
        ClampAndApply(*falloff);
    b.lightFalloff = falloff;

    Texture2D* default2D = CreateGeneratedTexture2D(16, 16, kTexFormatRGBA32, &MidGrayTexel);
    b.default2D = default2D;
    b.defaultIDs[kTextureDimension2D] = IDOf(default2D);
    // This dimension has no texture of its own and shares the 2D default.
    b.defaultIDs[5] = IDOf(default2D);

    // Without 3D texture support the 3D default ID stays 0, and further down the dither mask stays
    // null.
    if (gGraphicsCaps.has3DTexture)
    {
        Texture3D* default3D = CreateGeneratedTexture3D(1, 1, 1, kTexFormatRGBA32, &MidGrayTexel3D);
        b.default3D = default3D;
        b.defaultIDs[kTextureDimension3D] = IDOf(default3D);
    }

    Cubemap* cube = CreateGeneratedCubemap(1, kTexFormatRGBA32, &MidGrayTexelCube);
    b.defaultCube = cube;
    b.defaultIDs[kTextureDimensionCube] = IDOf(cube);

    if (gGraphicsCaps.has3DTexture)
    {
        // Built by hand because its pattern is written for the whole volume at once, not through a
        // per-texel generator. The reference is stored only after InitTexture succeeds; otherwise
        // the object is deleted.
        Texture3D* dither = CreateTexture3DObject(kLoadModeCreatedFromCode, kMemTexture);
        if (dither)
        {
            dither->SetHideFlags(kGeneratedHideFlags);
            if (dither->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
            {
                dither->GetSettings().m_FilterMode = 0;
                dither->GetSettings().m_Aniso = 0;
                dither->ApplySettings();
                FillDitherMask(*dither);
                dither->Apply(false);
                b.ditherMask = dither;
            }
            else
                DeleteObject(dither);
        }
    }

    // Comes last, since the slots take whatever references the record holds at this moment.
    RegisterBuiltinTextures();
}

bool AreBuiltinTexturesCreated()
{
    return s_Created;
}

// Only reads the record, so it can be repeated to bind the same textures again; without a device
// it does nothing. Gray and the ramp each fill two slots and black fills five, so replacing one of
// these textures affects several shader parameters.
void RegisterBuiltinTextures()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (!device)
        return;
    const BuiltinTextureRefs& b = s_Builtins;
    Texture* const textures[kBuiltinTextureSlotCount] = {
        b.white, b.black, b.red,   b.gray,  b.gray,  b.grayscaleRamp, b.grayscaleRamp,
        b.bump,  b.black, b.black, b.black, b.black, b.ditherMask,    b.randomRotation,
    };
    // Runs parallel to the list above: slot 0 (white) uses 85 and slot 12 (dither mask) uses 99.
    // The numbers are not contiguous, jumping from 96 to 99, so they cannot be computed from the
    // slot.
    const int vectors[kBuiltinTextureSlotCount] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 99, 100};
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int slot = 0; slot < kBuiltinTextureSlotCount; ++slot)
        values.GetWritableTexEnvParam(slot).SetTextureObject(textures[slot], nullptr, vectors[slot]);
}

void DestroyBuiltinTextures()
{
    BuiltinTextureRefs& b = s_Builtins;
    // The slots are emptied before the objects are deleted, so the device is not left pointing at
    // destroyed textures. Without a device this step is skipped, but the objects are still
    // deleted.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        for (int slot = 0; slot < kBuiltinTextureSlotCount; ++slot)
            device->GetBuiltinParamValues().GetWritableTexEnvParam(slot).SetTextureObject(nullptr, nullptr,
                                                                                          -1);
    Object* const objects[] = {b.white,         b.black,          b.bump,        b.red,          b.gray,
                               b.grayscaleRamp, b.randomRotation, b.haloFalloff, b.lightFalloff, b.ditherMask,
                               b.defaultCube,   b.default2D,      b.default3D};
    for (Object* object : objects)
        DeleteObject(object);
    // Also zeroes the default IDs, so GetDefaultTextureId stops handing out IDs of deleted
    // textures.
    s_Builtins = BuiltinTextureRefs();
    s_Created = false;
}

// Returns 0 for a dimension out of range, for one without a default texture, and before creation,
// so callers must treat 0 as no texture.
TextureID GetDefaultTextureId(int dimension)
{
    if (dimension < 0 || dimension >= kDefaultTextureDimensions)
        return 0;
    return s_Builtins.defaultIDs[dimension];
}

Texture2D* Texture2D::GetWhiteTexture()
{
    return s_Builtins.white;
}

Texture2D* Texture2D::GetBlackTexture()
{
    return s_Builtins.black;
}

Texture2D* Texture2D::GetLightFalloffTexture()
{
    return s_Builtins.lightFalloff;
}

Texture2D* Texture2D::GetHaloFalloffTexture()
{
    return s_Builtins.haloFalloff;
}

// Goes through IDOf, so a missing black texture yields 0 instead of a null dereference.
TextureID Texture2D::GetBlackTextureId()
{
    return IDOf(GetBlackTexture());
}

Texture* GetBuiltinRandomRotationTexture()
{
    return s_Builtins.randomRotation;
}

// Can be null even after successful creation, namely on devices without 3D textures.
Texture3D* GetBuiltinDitherMaskTexture()
{
    return s_Builtins.ditherMask;
}

Texture2D* GetBuiltinRedTexture()
{
    return s_Builtins.red;
}

Texture2D* GetBuiltinGrayscaleRampTexture()
{
    return s_Builtins.grayscaleRamp;
}
