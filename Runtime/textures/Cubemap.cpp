/*
 * Builds, uploads and smooths a texture made of six square faces. InitTexture lets only equal
 * power-of-two sides through to the Texture2D storage, RebuildMipMap filters each face by itself,
 * and UploadTexture hands all six to the device. SmoothEdges copies one mip level at a time into
 * float scratch faces, has FixupCubeEdges match the texels that meet at corners and edges, and
 * writes them back. It changes memory only, so an upload has to follow, and a later RebuildMipMap
 * replaces its work on the smaller levels.
 */
#include "Runtime/textures/Cubemap.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
bool IsPowerOfTwoSize(int value)
{
    // A power of two has a single bit set: 64 & 63 is 0, while 6 & 5 is 4. Zero would pass the bit
    // test, so it is excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

// Face corners in the order top-left, top-right, bottom-left, bottom-right, as cube corners.
const int kFaceCorners[6][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

struct EdgeRef
{
    int face, edge;
};

// Neighbour of each face edge (0 left, 1 right, 2 top, 3 bottom).
const EdgeRef kEdgeNeighbours[6][4] = {
    {{4, 1}, {5, 0}, {2, 1}, {3, 1}}, {{5, 1}, {4, 0}, {2, 0}, {3, 0}}, {{1, 2}, {0, 2}, {5, 2}, {4, 2}},
    {{1, 3}, {0, 3}, {4, 3}, {5, 3}}, {{1, 1}, {0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 0}, {2, 2}, {3, 3}},
};

// The twelve cube edges, each once.
const EdgeRef kCubeEdges[12] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3},
};

// Texel index of position i along an edge, moved `inward` texels into the face.
int EdgeTexel(int edge, int size, int i, int inward)
{
    // The position runs top to bottom on the left and right edges and left to right on the other
    // two. In a face of size 8, position 2 on the right edge moved 1 inward is 2 * 8 + 6 = 22.
    switch (edge)
    {
    case 0:
        return i * size + inward;
    case 1:
        return i * size + (size - 1 - inward);
    case 2:
        return inward * size + i;
    default:
        return (size - 1 - inward) * size + i;
    }
}

int CornerTexel(int corner, int size)
{
    // Bit 0 of the corner selects the right column and bit 1 the bottom row, the order of
    // kFaceCorners; corner 2 of a size 4 face is texel 12.
    const int x = (corner & 1) ? size - 1 : 0;
    const int y = (corner & 2) ? size - 1 : 0;
    return y * size + x;
}

double BlendWeight(int blendKind, double t)
{
    // Smoothstep keeps 0, 0.5 and 1 in place and flattens both ends: 0.75 becomes 0.84375 and 0.25
    // becomes 0.15625.
    if (blendKind == kCubeEdgeBlendSmoothPull || blendKind == kCubeEdgeBlendSmoothAverage)
        return 3.0 * t * t - 2.0 * t * t * t;
    return t;
}

// Adjusts the texels inward from one edge texel whose value moved from `before` to `middle`.
void BlendInward(float* face, int edge, int size, int position, int channelCount, int blendKind, int region,
                 const float* before, const float* middle)
{
    // The edge texel itself, k = 0, is already set by the caller. A region of 4 gives the next
    // three texels weights 0.75, 0.5 and 0.25 before smoothing; a region of 1 leaves the inside
    // alone.
    for (int k = 1; k < region; ++k)
    {
        const double weight = BlendWeight(blendKind, double(region - k) / double(region));
        float* texel = face + EdgeTexel(edge, size, position, k) * channelCount;
        for (int c = 0; c < channelCount; ++c)
        {
            // Pull shifts the texel by a share of the edge's change and keeps its own detail: an
            // edge going from 0.8 to 0.6 with weight 0.5 takes 0.1 off. The other kinds close a
            // share of the gap to the new edge value, so 0.4 becomes 0.5.
            if (blendKind == kCubeEdgeBlendLinearPull || blendKind == kCubeEdgeBlendSmoothPull)
                texel[c] = float(texel[c] - (before[c] - middle[c]) * weight);
            else
                texel[c] = float(texel[c] - (texel[c] - middle[c]) * weight);
        }
    }
}
} // namespace

void FixupCubeEdges(float* faces[6], int size, int channelCount, int blendKind, int regionWidth)
{
    if (blendKind == kCubeEdgeBlendNone || regionWidth == 0 || size < 1 || channelCount < 1)
        return;
    // In a 1 × 1 level the single texel belongs to every edge and corner of its face, so all six
    // faces take one common average.
    if (size == 1)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < 6; ++f)
                sum += faces[f][c];
            for (int f = 0; f < 6; ++f)
                faces[f][c] = sum / 6.0f;
        }
        return;
    }

    // Corners: the three texels of each cube corner take their average.
    for (int cubeCorner = 0; cubeCorner < 8; ++cubeCorner)
    {
        // Each cube corner occurs exactly three times in kFaceCorners, so all three pointers are
        // set before they are read.
        float* texels[3];
        int found = 0;
        for (int f = 0; f < 6 && found < 3; ++f)
            for (int corner = 0; corner < 4; ++corner)
                if (kFaceCorners[f][corner] == cubeCorner && found < 3)
                    texels[found++] = faces[f] + CornerTexel(corner, size) * channelCount;
        for (int c = 0; c < channelCount; ++c)
        {
            const float average = (texels[0][c] + texels[1][c] + texels[2][c]) * 0.33333334f;
            for (int t = 0; t < found; ++t)
                texels[t][c] = average;
        }
    }

    // Half the face at most, so that blends from opposite edges do not overlap and an inward step
    // never reaches a border texel that another edge has averaged.
    const int region = std::min(regionWidth, size / 2);
    float before[2][4];
    float middle[4];
    for (const EdgeRef& first : kCubeEdges)
    {
        const EdgeRef second = kEdgeNeighbours[first.face][first.edge];
        // Two faces may run along their shared edge in opposite directions. The top of face 0
        // meets the right of face 2, 2 + 1 = 3, so with size 8 position 1 pairs with position 6.
        const bool reversed = first.edge == second.edge || first.edge + second.edge == 3;
        // Corners are left out because they already hold their three-way average, which a two-way
        // average here would split again.
        for (int i = 1; i <= size - 2; ++i)
        {
            const int j = reversed ? size - 1 - i : i;
            float* a = faces[first.face] + EdgeTexel(first.edge, size, i, 0) * channelCount;
            float* b = faces[second.face] + EdgeTexel(second.edge, size, j, 0) * channelCount;
            const int channels = std::min(channelCount, 4);
            for (int c = 0; c < channels; ++c)
            {
                before[0][c] = a[c];
                before[1][c] = b[c];
                middle[c] = (a[c] + b[c]) * 0.5f;
                a[c] = b[c] = middle[c];
            }
            BlendInward(faces[first.face], first.edge, size, i, channels, blendKind, region, before[0],
                        middle);
            BlendInward(faces[second.face], second.edge, size, j, channels, blendKind, region, before[1],
                        middle);
        }
    }
}

Cubemap::Cubemap(int memLabel, int creationMode) : Super(memLabel, creationMode), m_SourceTextures(6) {}

Cubemap::~Cubemap() {}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures", 0);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ReportTextureError("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ReportTextureError("Cubemap faces must be square", this);
        return false;
    }
    return Super::InitTexture(width, width, format, flags, 6, nativeTexture);
}

void Cubemap::UploadTexture(bool force)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
        ReportTextureError("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", this);
    if (!m_TexData)
    {
        ReportTextureError("No Texture memory available to upload", this);
        return;
    }
    // Read before m_TextureUploaded is set below, so the device gets 1 on a first or forced upload
    // and 0 otherwise.
    const bool upload = force || !m_TextureUploaded;
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
    GetGfxDevice().UploadTextureCube(int(m_TexID), m_TexData, m_CompleteImageSize, GetGLWidth(),
                                     m_TextureFormat, CountMipmaps(), upload ? 1u : 0u, colorSpace);
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (!m_TexData || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ReportTextureError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_ImageCount != 6)
    {
        ReportTextureError("Cubemap must have 6 faces", this);
        return;
    }
    for (int face = 0; face < 6; ++face)
        BuildMipChain(GetRawImageData(face), m_Width, m_Height, 1, m_TextureFormat);
}

void Cubemap::SmoothEdges(int regionWidth)
{
    if (!m_TexData || !m_MipMap)
        return;
    const int width = m_Width;
    // Sized for level 0 with four floats a texel. Smaller levels use the front of each face's
    // share, so one allocation serves the whole chain.
    const size_t faceFloats = size_t(width) * size_t(width) * 4;
    float* scratch = static_cast<float*>(
        MallocWithLabel(faceFloats * 6 * sizeof(float), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    if (!scratch)
        return;
    float* faces[6];
    for (int f = 0; f < 6; ++f)
        faces[f] = scratch + faceFloats * size_t(f);

    const int levels = CountMipmaps();
    for (int level = 0; level < levels; ++level)
    {
        const int size = std::max(1, width >> level);
        ImageRef images[6];
        for (int f = 0; f < 6; ++f)
        {
            if (!GetImageRef(images[f], f, level))
            {
                ReportTextureError("Can't draw into cubemap", this);
                FreeWithLabel(scratch, kMemTempAlloc);
                return;
            }
            float* out = faces[f];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x, out += 4)
                {
                    ColorRGBAByte color;
                    GetImagePixel(color, images[f].GetImageData(), size, size, m_TextureFormat, true, x, y);
                    out[0] = color.r / 255.0f;
                    out[1] = color.g / 255.0f;
                    out[2] = color.b / 255.0f;
                    out[3] = color.a / 255.0f;
                }
        }
        // All six faces have to be read before this call and none written back until it is done,
        // as each edge needs texels from two faces.
        FixupCubeEdges(faces, size, 4, kCubeEdgeBlendSmoothPull, regionWidth);
        for (int f = 0; f < 6; ++f)
        {
            const float* in = faces[f];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x, in += 4)
                    SetImagePixel(images[f], x, y, true, ColorRGBAf(in[0], in[1], in[2], in[3]));
        }
    }
    FreeWithLabel(scratch, kMemTempAlloc);
}
