/*
 * Keeps the weights of a terrain's splat layers in a list of textures, four layers to a texture,
 * and blends the splat textures by those weights into one base map. Changing the splats or either
 * resolution rebuilds the base map at once, while SetAlphamaps and OnLoaded just mark it dirty for
 * RecalculateBasemapIfDirty. A rebuild picks a mip of each splat, reads the weights back through
 * GetAlphamapBytes, which can correct alphamapResolution on the way, and steps through the splats
 * in fixed point. Missing textures are skipped or replaced rather than stopping the work.
 */
#include "Runtime/terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/terrain/Heightmap.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/images/Image.h"

namespace
{
const int kLogError = 1;
const int kLogWarning = 0x200;
const int kRuntimeHideFlags = 13;
const int kFormatARGB32 = 5;
const int kFormatRGBA32 = 4;
const int kWrapClamp = 1;

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// int() of a float that may not fit; false for one that is not finite.
bool ToInt(double value, int& out)
{
    // NaN and infinity leave out untouched, so callers set a default first. Other values are
    // clamped before the cast, which would be undefined if they did not fit: 1e12 becomes
    // 2147483647.
    if (!std::isfinite(value))
        return false;
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    out = int(std::max(low, std::min(high, value)));
    return true;
}

uint8_t ChannelToByte(float value)
{
    // Written as a negated test so that NaN also ends up as 0. In range, adding 0.5 rounds to
    // nearest: 0.5 gives 128.
    if (!(value > 0.0F))
        return 0;
    if (value > 1.0F)
        return 255;
    return uint8_t(value * 255.0F + 0.5F);
}

// Gives the least width and height to assume for a mip level of a format. RecalculateBasemap sizes
// its pixel buffer with it, since shifting a small texture down could otherwise reach 0.
int SmallestMipSize(int format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

// One splat layer read in 16.16 fixed point, wrapping by AND with the masks.
struct Sampler
{
    std::vector<ColorRGBAByte> pixels;
    uint32_t width = 1;
    // Size times 65536 minus 1, which wraps a position by AND if the size is a power of two: width
    // 64 gives 0x3FFFFF. The default 0 pins the position to texel 0, which is what a one-texel
    // sampler needs.
    uint32_t xMask = 0, yMask = 0;
    uint32_t xStep = 0, yStep = 0;
    uint32_t xStart = 0;
    uint32_t yPosition = 0;
    uint32_t xPosition = 0;
    uint32_t rowOffset = 0;
};
} // namespace

void FillTextureWithColor(Texture2D& texture, const ColorRGBAf& color)
{
    ImageRef image;
    if (!texture.GetImageRef(image, 0, 0))
    {
        VELTO_LOG_ERROR("Unable to retrieve image reference");
        return;
    }
    // The bytes are laid out A, R, G, B, so the texture has to be in the 32-bit ARGB format; the
    // calls below resize to it first.
    const uint8_t bytes[4] = {ChannelToByte(color.a), ChannelToByte(color.r), ChannelToByte(color.g),
                              ChannelToByte(color.b)};
    for (int row = 0; row < image.GetHeight(); ++row)
    {
        uint8_t* texel = image.GetRowPtr(row);
        for (int column = 0; column < image.GetWidth(); ++column, texel += 4)
            std::copy(bytes, bytes + 4, texel);
    }
    texture.UpdateImageData();
}

SplatDatabase::SplatDatabase(TerrainChangeListener* owner, const Heightmap* heightmap)
    : m_Owner(owner), m_Heightmap(heightmap)
{
}

SplatDatabase::~SplatDatabase()
{
    DeleteObject(m_BaseMap);
}

int SplatDatabase::ContextID() const
{
    return m_Owner != nullptr ? m_Owner->GetTerrainInstanceID() : 0;
}

// One bad value resets both: a stored alphamap resolution of 0 turns a base map resolution of 1024
// into 512 as well. False tells the caller that the values were changed.
bool SplatDatabase::CheckConsistency(const char* assetName)
{
    const bool valid = alphamapResolution >= 1 && alphamapResolution <= kTextureMaxDataSize &&
                       baseMapResolution >= 1 && baseMapResolution <= kTextureMaxDataSize;
    if (valid)
        return true;
    VELTO_LOG_ERROR(
        FormatString("Terrain data '%s': the stored alphamap resolution %d or base map resolution %d is "
                     "out of range; both are reset to 512.",
                     assetName != nullptr ? assetName : "", alphamapResolution, baseMapResolution)
            .c_str());
    alphamapResolution = 512;
    baseMapResolution = 512;
    return false;
}

Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
    if (index < 0 || size_t(index) >= alphaTextures.size())
        return nullptr;
    return alphaTextures[size_t(index)];
}

Texture2D* SplatDatabase::CreateAlphamapTexture(const ColorRGBAf& color)
{
    Texture2D* texture = CreateTexture2DObject(kLoadModeDefault, kMemTerrain);
    if (texture == nullptr)
        return nullptr;
    texture->Resize(alphamapResolution, alphamapResolution, kFormatARGB32, true);
    texture->SetWrapMode(kWrapClamp);
    FillTextureWithColor(*texture, color);
    texture->SetName(FormatString("SplatAlpha %u", unsigned(alphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& list)
{
    const size_t needed = (list.size() + 3) / 4;
    while (alphaTextures.size() < needed)
    {
        // Red in the first texture is the weight of layer 0, so a new list shows the first splat
        // everywhere; later textures start with no weight.
        const ColorRGBAf color =
            alphaTextures.empty() ? ColorRGBAf(1.0F, 0.0F, 0.0F, 0.0F) : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
        alphaTextures.push_back(PPtr<Texture2D>(CreateAlphamapTexture(color)));
    }
    // Surplus textures are deleted while the list still refers to them; shrinking it first would
    // lose them. Weights in the kept textures are unchanged.
    for (size_t i = needed; i < alphaTextures.size(); ++i)
        DeleteObject(static_cast<Texture2D*>(alphaTextures[i]));
    alphaTextures.resize(needed);
    splats = list;
    RecalculateBasemap(true);
}

// Painted weights are not resampled: every texture present is refilled, leaving layer 0 at full
// weight and the rest at 0. A caller that wants to keep the weights has to read them before this
// call.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    alphamapResolution = Clamp(resolution, kMinResolution, kMaxResolution);
    for (size_t i = 0; i < alphaTextures.size(); ++i)
    {
        Texture2D* texture = alphaTextures[i];
        if (texture == nullptr)
            continue;
        texture->Resize(alphamapResolution, alphamapResolution, kFormatARGB32, true);
        FillTextureWithColor(*texture, i == 0 ? ColorRGBAf(1.0F, 0.0F, 0.0F, 0.0F)
                                              : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    baseMapResolution = Clamp(resolution, kMinResolution, kMaxResolution);
    RecalculateBasemap(true);
}

// Expects out to hold width * height * GetDepth() floats, with all layers of a texel side by side.
// A texture that is missing or can't be read gives weight 0 for its layers.
void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
    if (out == nullptr || width <= 0 || height <= 0)
        return;
    const int layers = GetDepth();
    const size_t texels = size_t(width) * size_t(height);
    std::vector<ColorRGBAf> colors(texels);
    for (int i = 0; i < NeededAlphaTextures(); ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        std::fill(colors.begin(), colors.end(), ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
        if (texture == nullptr)
            LogMessage(FormatString("splatdatabase alphamap %d is null", i).c_str(), 0, "", __LINE__,
                       kLogError, ContextID());
        else if (!texture->GetPixels(x, y, width, height, 0, colors.data()))
            std::fill(colors.begin(), colors.end(), ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
        // The last texture may be partly used: with 6 layers, texture 1 supplies min(4, 6 - 4) = 2
        // channels. Its green at texel 2 then lands at 2 * 6 + 4 + 1 = 17.
        const int channels = std::min(4, layers - 4 * i);
        for (size_t t = 0; t < texels; ++t)
        {
            const float values[4] = {colors[t].r, colors[t].g, colors[t].b, colors[t].a};
            for (int c = 0; c < channels; ++c)
                out[t * size_t(layers) + size_t(4 * i + c)] = values[c];
        }
    }
}

void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    if (in == nullptr || width <= 0 || height <= 0)
        return;
    const int layers = GetDepth();
    const size_t texels = size_t(width) * size_t(height);
    std::vector<ColorRGBAf> colors(texels);
    for (int i = 0; i < NeededAlphaTextures(); ++i)
    {
        std::fill(colors.begin(), colors.end(), ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
        const int channels = std::min(4, layers - 4 * i);
        for (size_t t = 0; t < texels; ++t)
        {
            float values[4] = {0.0F, 0.0F, 0.0F, 0.0F};
            for (int c = 0; c < channels; ++c)
                values[c] = in[t * size_t(layers) + size_t(4 * i + c)];
            colors[t] = ColorRGBAf(values[0], values[1], values[2], values[3]);
        }
        Texture2D* texture = GetAlphamapTexture(i);
        if (texture == nullptr)
        {
            LogMessage(FormatString("splatdatabase alphamap %d is null", i).c_str(), 0, "", __LINE__,
                       kLogError, ContextID());
            continue;
        }
        texture->SetPixels(x, y, width, height, int(texels), colors.data(), 0);
        texture->UpdateImageData();
    }
    // Marking instead of rebuilding lets several edits share one rebuild, done by the next
    // RecalculateBasemapIfDirty.
    m_BaseMapDirty = true;
}

// Reads all weights as bytes, the layers of a texel side by side. This may change
// alphamapResolution, so a caller has to read that member afterwards to index the result.
void SplatDatabase::GetAlphamapBytes(std::vector<uint8_t>& bytes)
{
    // Entries past the list (a stored list can fall short of the splats) count as unresolved.
    const int count = NeededAlphaTextures();
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        if (texture == nullptr)
        {
            LogMessage(FormatString("splatdatabase alphamap %d is null", i).c_str(), 0, "", __LINE__,
                       kLogError, ContextID());
            continue;
        }
        if (texture->GetDataWidth() == alphamapResolution)
            continue;
        // Texture 0 decides the resolution, and being first in the loop it corrects the value
        // before the others are compared with it. A later texture that differs is logged here, and
        // its layers stay 0 in the second pass.
        if (i == 0)
        {
            LogMessage(
                FormatString("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                             "setting: please resave the terrain asset.",
                             0)
                    .c_str(),
                0, "", __LINE__, kLogWarning, ContextID());
            alphamapResolution = texture->GetDataWidth();
        }
        else
        {
            LogMessage(
                FormatString(
                    "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", i)
                    .c_str(),
                0, "", __LINE__, kLogError, ContextID());
        }
    }
    const int layers = GetDepth();
    const int resolution = std::max(alphamapResolution, 0);
    const size_t texels = size_t(resolution) * size_t(resolution);
    // Many layers at a large resolution would not fit in memory: no weights then.
    if (uint64_t(layers) * texels > (uint64_t(1) << 30))
    {
        LogMessage(FormatString("splatdatabase: %d layers of %d x %d alphamap texels are too many to read",
                                layers, resolution, resolution)
                       .c_str(),
                   0, "", __LINE__, kLogError, ContextID());
        bytes.clear();
        return;
    }
    bytes.assign(size_t(layers) * texels, 0);
    std::vector<ColorRGBAByte> pixels(texels);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        // Both dimensions are checked before GetPixels32 writes, because pixels holds exactly
        // resolution * resolution texels.
        const bool valid = texture != nullptr && texture->GetDataWidth() == resolution &&
                           texture->GetDataHeight() == resolution && texture->GetPixels32(0, pixels.data());
        if (!valid)
        {
            LogMessage(FormatString("splatdatabase alphamap %d is invalid", i).c_str(), 0, "", __LINE__,
                       kLogError, ContextID());
            continue;
        }
        const int channels = std::min(4, layers - 4 * i);
        for (size_t t = 0; t < texels; ++t)
        {
            const uint8_t values[4] = {pixels[t].r, pixels[t].g, pixels[t].b, pixels[t].a};
            for (int c = 0; c < channels; ++c)
                bytes[t * size_t(layers) + size_t(4 * i + c)] = values[c];
        }
    }
}

// Prepares one sampler per splat, blends row by row, then rebuilds the mips. If the texture can't
// be created, a set dirty flag stays set, so RecalculateBasemapIfDirty tries again.
void SplatDatabase::RecalculateBasemap(bool registerTexture)
{
    const int size = Clamp(baseMapResolution, 1, 8192);
    if (m_BaseMap == nullptr)
    {
        m_BaseMap = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D, 0, kMemTerrain));
        if (m_BaseMap == nullptr)
            return;
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(size, size, kFormatRGBA32, kTextureCreateMipMap | kTextureCreateKeepPrevious,
                               1);
    }
    else if (m_BaseMap->GetDataWidth() != size || m_BaseMap->GetDataHeight() != size ||
             m_BaseMap->GetTextureFormat() != kFormatRGBA32 || !m_BaseMap->HasMipMap())
    {
        m_BaseMap->Resize(size, size, kFormatRGBA32, true);
    }
    // Without a heightmap the size is 0, so no splat gets a tile count and each one stays white.
    const Vector3f terrainSize = m_Heightmap != nullptr ? m_Heightmap->GetSize() : Vector3f(0.0F, 0.0F, 0.0F);
    const float sx = terrainSize.x;
    const float sz = terrainSize.z;

    std::vector<Sampler> samplers(splats.size());
    bool srgb = false;
    for (size_t k = 0; k < splats.size(); ++k)
    {
        Sampler& sampler = samplers[k];
        // Stays in use when a continue below skips the setup: the masks are 0, so this one white
        // texel is read for every pixel and the layer adds its weight as grey.
        sampler.pixels.assign(1, ColorRGBAByte(255, 255, 255, 255));
        const SplatPrototype& splat = splats[k];
        Texture2D* texture = splat.texture;
        if (texture == nullptr)
        {
            LogMessage(FormatString("Terrain splat %d is null.", int(k)).c_str(), 0, "", __LINE__, kLogError,
                       ContextID());
            continue;
        }
        srgb = srgb || texture->GetStoredColorSpace() == 1;
        const double tilesX = double(sx / splat.tileSize.x);
        const double tilesZ = double(sz / splat.tileSize.y);
        // px and pz become the base map pixels that one tile covers: a size of 512 with 8 tiles
        // gives 64.
        int px = 0, pz = 0;
        // A zero tile size or a terrain without size has no tile count: drawn as a missing splat.
        if (!(tilesX > 0.0) || !(tilesZ > 0.0) || !std::isfinite(tilesX) || !std::isfinite(tilesZ) ||
            !ToInt(double(size) / tilesX, px) || !ToInt(double(size) / tilesZ, pz))
        {
            LogMessage(FormatString(
                           "Terrain splat %d has no tile count (tile size %g x %g, terrain size %g x %g); "
                           "it is drawn white.",
                           int(k), double(splat.tileSize.x), double(splat.tileSize.y), double(sx), double(sz))
                           .c_str(),
                       0, "", __LINE__, kLogError, ContextID());
            continue;
        }
        // More tiles than pixels truncates to 0, which would divide by zero in the ratio below.
        px = std::max(1, px);
        pz = std::max(1, pz);
        const int w0 = texture->GetDataWidth();
        const int h0 = texture->GetDataHeight();
        // Compares the splat's texels with the pixels a tile covers; half the log2 of that area
        // ratio is the mip level. A 1024 x 1024 splat on 64 x 64 pixels gives 1048576 / 4096 =
        // 256, log2 8, level 4, so the 64 x 64 mip is read.
        const int64_t ratio = (int64_t(w0) * h0) / (int64_t(px) * pz);
        int level = ratio > 0 ? int(0.5 * std::log2(double(ratio))) : 0;
        level = Clamp(level, 0, std::max(texture->GetMipmapCount() - 1, 0));
        const int minimum = SmallestMipSize(texture->GetTextureFormat());
        const int w = std::max(w0 >> level, minimum);
        const int h = std::max(h0 >> level, minimum);
        sampler.pixels.assign(size_t(w) * size_t(h), ColorRGBAByte(0, 0, 0, 0));
        if (!texture->GetPixels32(level, sampler.pixels.data()))
        {
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBAByte(0, 0, 0, 0));
            LogMessage("Failed to get pixels of splat texture", 0, "", __LINE__, kLogError, ContextID());
        }
        int xStep = 0, yStep = 0, xStart = 0, yStart = 0;
        // Texels to move per base map pixel, scaled by 65536: 8 tiles of a 64-texel mip over 512
        // pixels give 1.0, stored as 65536.
        ToInt(tilesX * w / size * 65536.0, xStep);
        ToInt(tilesZ * h / size * 65536.0, yStep);
        ToInt(double(w) * (tilesX * (double(splat.tileOffset.x) / sx)) * 65536.0, xStart);
        ToInt(tilesZ * (double(splat.tileOffset.y) / sz) * h * 65536.0, yStart);
        sampler.width = uint32_t(w);
        sampler.xMask = uint32_t(w) * 65536U - 1U;
        sampler.yMask = uint32_t(h) * 65536U - 1U;
        sampler.xStep = uint32_t(xStep);
        sampler.yStep = uint32_t(yStep);
        // A negative start turns into a large unsigned value and the mask wraps it back: a start
        // of -1 texel in a 64-texel mip reads texel 63.
        sampler.xStart = uint32_t(xStart);
        // Half a step is added so that sampling happens at pixel centres; x gets the same at the
        // start of each row.
        sampler.yPosition = sampler.yMask & (uint32_t(yStart) + uint32_t(yStep / 2));
    }
    m_BaseMap->SetColorSpaceNoApply(srgb ? 1 : 0);

    uint8_t* data = m_BaseMap->GetRawImageData(0);
    const int layers = GetDepth();
    if (data != nullptr && layers == 0)
    {
        std::fill(data, data + size_t(size) * size_t(size) * 4, uint8_t(255));
    }
    else if (data != nullptr)
    {
        std::vector<uint8_t> weights;
        GetAlphamapBytes(weights);
        const int resolution = std::max(alphamapResolution, 1);
        // Picks the weight texel in 16.16 without filtering: resolution 512 over size 1024 gives
        // 32768, so pixel 3 reads (3 * 32768) >> 16 = 1.
        const uint32_t step = uint32_t((int64_t(resolution) * 65536) / size);
        for (int j = 0; j < size; ++j)
        {
            const size_t ay = size_t((uint64_t(j) * step) >> 16);
            for (Sampler& sampler : samplers)
            {
                sampler.xPosition = sampler.xMask & (sampler.xStart + sampler.xStep / 2);
                sampler.rowOffset = sampler.width * (sampler.yPosition >> 16);
            }
            uint8_t* row = data + size_t(j) * size_t(size) * 4;
            for (int i = 0; i < size; ++i)
            {
                const size_t ax = size_t((uint64_t(i) * step) >> 16);
                const size_t texel = (ay * size_t(resolution) + ax) * size_t(layers);
                uint32_t result = 0;
                for (size_t k = 0; k < samplers.size(); ++k)
                {
                    Sampler& sampler = samplers[k];
                    const uint32_t w = texel + k < weights.size() ? weights[texel + k] : 0;
                    const size_t at = size_t(sampler.rowOffset) + (sampler.xPosition >> 16);
                    const ColorRGBAByte p =
                        at < sampler.pixels.size() ? sampler.pixels[at] : ColorRGBAByte(0, 0, 0, 0);
                    sampler.xPosition = sampler.xMask & (sampler.xPosition + sampler.xStep);
                    // The channels are summed packed in one integer. A weight total of at most 255
                    // keeps each channel sum at 254 or less, so no carry spills into the next one.
                    // No term goes into the top byte, so alpha is then 0.
                    result += ((uint32_t(p.r) * w) >> 8) | (((uint32_t(p.g) * w) >> 8) << 8) |
                              (((uint32_t(p.b) * w) >> 8) << 16);
                }
                row[size_t(i) * 4 + 0] = uint8_t(result);
                row[size_t(i) * 4 + 1] = uint8_t(result >> 8);
                row[size_t(i) * 4 + 2] = uint8_t(result >> 16);
                row[size_t(i) * 4 + 3] = uint8_t(result >> 24);
            }
            for (Sampler& sampler : samplers)
                sampler.yPosition = sampler.yMask & (sampler.yPosition + sampler.yStep);
        }
    }
    m_BaseMap->RebuildMipMap();
    if (registerTexture)
        RegisterBasemap();
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::RegisterBasemap()
{
    if (m_BaseMap == nullptr)
        return;
    // The ID, hide flags and wrap mode are set on the first call, before OnLoaded; OnLoaded itself
    // runs on every call, so it also follows each later rebuild.
    if (!m_BaseMapRegistered)
    {
        m_BaseMapRegistered = true;
        if (m_BaseMap->GetInstanceID() == 0)
            Object::AssignNewInstanceID(m_BaseMap);
        m_BaseMap->SetHideFlags(kRuntimeHideFlags);
        m_BaseMap->SetWrapMode(kWrapClamp);
    }
    m_BaseMap->OnLoaded(kLoadModeDefault);
}

// Completes the list after loading: entries that resolve to a texture are kept, the others get a
// new one. Entries past the needed count are left alone. A loadMode containing the value 2 skips
// all of this, the dirty mark included.
void SplatDatabase::OnLoaded(int loadMode)
{
    if ((loadMode & 2) != 0)
        return;
    const size_t needed = size_t(NeededAlphaTextures());
    // A stored list that falls short of the splats grows to hold them.
    if (alphaTextures.size() < needed)
        alphaTextures.resize(needed);
    for (size_t i = 0; i < needed; ++i)
    {
        if (static_cast<Texture2D*>(alphaTextures[i]) != nullptr)
            continue;
        const ColorRGBAf color =
            i == 0 ? ColorRGBAf(1.0F, 0.0F, 0.0F, 0.0F) : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
        alphaTextures[i] = PPtr<Texture2D>(CreateAlphamapTexture(color));
    }
    m_BaseMapDirty = true;
}
