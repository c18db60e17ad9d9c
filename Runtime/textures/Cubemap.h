#pragma once
// Cubemap (89): a Texture2D whose six images are the square faces of a cube map, in the order
// the device uploads them. It keeps the pixel access, serialization and reload of Texture2D and
// replaces the initialisation checks, the upload and the mip rebuild; SmoothEdges blends texels
// across the seams so that bilinear sampling shows none.
#include <vector>

#include "Runtime/objects/PPtr.h"
#include "Runtime/textures/Texture2D.h"

class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cubemap(int memLabel, int creationMode);
    ~Cubemap() override;

    int GetDimension() const override { return kTextureDimensionCube; }
    // The image count is ignored: a cube map always has six.
    bool InitTexture(int width, int height, int format, int flags = kTextureCreateMipMap, int imageCount = 6,
                     intptr_t nativeTexture = 0) override;
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    // Blends the texels within regionWidth of every cube edge, on every mip level.
    void SmoothEdges(int regionWidth);

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Blend kinds of FixupCubeEdges: 1 linear and 2 smoothstep pull the inner texels by the edge
// texel's change; 3 linear and 4 smoothstep move them towards the edge's new value.
enum CubeEdgeBlend
{
    kCubeEdgeBlendNone = 0,
    kCubeEdgeBlendLinearPull = 1,
    kCubeEdgeBlendSmoothPull = 2,
    kCubeEdgeBlendLinearAverage = 3,
    kCubeEdgeBlendSmoothAverage = 4,
};

// faces: six row-major size × size images of channelCount floats per texel.
void FixupCubeEdges(float* faces[6], int size, int channelCount, int blendKind, int regionWidth);
