// Cubemap: initialisation checks, the six-face upload and the edge smoothing across the seams.
#include <cmath>

#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Checks how a cube texture is set up, how it reaches the device and how SmoothEdges makes the
// borders of neighbouring faces agree. The smoothing tests fill a cube with colours that differ by
// face and position, smooth it in place and compare stored texels on both sides of a seam, at a
// given face and mip level. The comparisons allow for rounding to bytes. The last test runs the
// edge blending directly on float arrays, without a texture or device.
class CubemapTest : public TextureTest
{
protected:
    // Every face a different, position-dependent colour, so that seams differ before smoothing.
    Cubemap* NewPatternedCube(int size)
    {
        Cubemap* cube = NewObject<Cubemap>();
        // The mip chain has to be there from the start, because SmoothEdges leaves a cube without
        // mips alone.
        EXPECT_TRUE(cube->InitTexture(size, size, kTexFormatRGBA32, kTextureCreateMipMap, 6, 0));
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    cube->SetPixel(
                        face, x, y,
                        ColorRGBAf(face / 6.0f, float(x) / size, float(y) / size, 1.0f - face / 8.0f));
        // The loops wrote level 0 only; the smaller levels are derived from it here and must exist
        // before they are smoothed. For size 8, face 3 at (1, 3) holds (0.5, 0.125, 0.375, 0.625),
        // so alpha differs between faces too.
        cube->RebuildMipMap();
        return cube;
    }

    // Reads one stored texel of a face and level. The format is fixed to RGBA32, so the cube must
    // have been made with it.
    static ColorRGBAByte Texel(const Cubemap& cube, int face, int level, int x, int y)
    {
        ImageRef image;
        EXPECT_TRUE(cube.GetImageRef(image, face, level));
        ColorRGBAByte color;
        GetImagePixel(color, image.GetImageData(), image.GetWidth(), image.GetHeight(), kTexFormatRGBA32,
                      true, x, y);
        return color;
    }

    // Equal within one step of 255 in each channel. The bytes are widened to int before the
    // subtraction, so 3 - 5 is -2 and does not wrap.
    static bool Near(const ColorRGBAByte& a, const ColorRGBAByte& b)
    {
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
               std::abs(a.a - b.a) <= 1;
    }
};

TEST_F(CubemapTest, InitTextureRefusesNonSquareAndNonPowerOfTwoFaces)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // 48 × 64 breaks both rules and must report the power-of-two one, which fixes the order of the
    // two checks.
    const Case cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
        {48, 64, "Texture has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Cubemap* cube = NewObject<Cubemap>();
        // A new capture for each case, so a message from the case before cannot satisfy this one.
        LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(nullptr, cube->GetRawImageData());
    }
    Cubemap* cube = NewObject<Cubemap>();
    // The image count is ignored: six faces.
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_EQ(6, cube->GetImageCount());
    EXPECT_EQ(kTextureDimensionCube, cube->GetDimension());
}

TEST_F(CubemapTest, UploadSendsTheSixFacesClampsAndDropsUnreadablePixels)
{
    Cubemap* cube = NewObject<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, 0, 6, 0));
    // Readability and wrap mode are set before the upload, which acts on both: it frees the pixels
    // of an unreadable cube and changes wrap mode 0 to 1.
    cube->SetIsReadable(false);
    cube->GetSettings().m_WrapMode = 0;
    cube->UploadTexture(false);
    ASSERT_EQ(1u, m_Device.cubeUploads.size());
    EXPECT_EQ(int(cube->GetTextureID()), m_Device.cubeUploads[0].first);
    // 256 bytes is one 8 × 8 face at 4 bytes per texel, not all six.
    EXPECT_EQ(8 * 8 * 4, m_Device.cubeUploads[0].second);
    EXPECT_EQ(1, cube->GetWrapMode());
    EXPECT_EQ(cube, Texture::FindTextureByID(cube->GetTextureID()));
    EXPECT_EQ(nullptr, cube->GetRawImageData());
    EXPECT_TRUE(m_Device.uploads.empty());
}

TEST_F(CubemapTest, SmoothEdgesJoinsCornersEdgesAndTheSmallestLevel)
{
    const int size = 16;
    Cubemap* cube = NewPatternedCube(size);
    cube->SmoothEdges(4);

    // Corners: the three texels that meet at each cube corner.
    const int corners[6][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7},
                               {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};
    // The last level is left out: its faces are one texel, so all four corners would be the same
    // texel. It is checked at the end.
    for (int level = 0; level < cube->CountMipmaps() - 1; ++level)
    {
        const int s = size >> level;
        for (int cubeCorner = 0; cubeCorner < 8; ++cubeCorner)
        {
            std::vector<ColorRGBAByte> texels;
            for (int face = 0; face < 6; ++face)
                for (int corner = 0; corner < 4; ++corner)
                    if (corners[face][corner] == cubeCorner)
                        texels.push_back(
                            Texel(*cube, face, level, (corner & 1) ? s - 1 : 0, (corner & 2) ? s - 1 : 0));
            ASSERT_EQ(3u, texels.size());
            EXPECT_TRUE(Near(texels[0], texels[1]) && Near(texels[0], texels[2]))
                << "level " << level << " corner " << cubeCorner;
        }
    }
    // One edge: face 0's left column meets face 4's right column, both walked downwards.
    for (int y = 1; y < size - 1; ++y)
        EXPECT_TRUE(Near(Texel(*cube, 0, 0, 0, y), Texel(*cube, 4, 0, size - 1, y))) << y;
    // One reversed edge: face 0's top row meets face 2's right column from its far end.
    for (int x = 1; x < size - 1; ++x)
        EXPECT_TRUE(Near(Texel(*cube, 0, 0, x, 0), Texel(*cube, 2, 0, size - 1, size - 1 - x))) << x;

    // A one-texel face touches its neighbours on every side, so all six must end up with one
    // colour.
    const int last = cube->CountMipmaps() - 1;
    const ColorRGBAByte first = Texel(*cube, 0, last, 0, 0);
    for (int face = 1; face < 6; ++face)
        EXPECT_TRUE(Near(first, Texel(*cube, face, last, 0, 0))) << face;
}

TEST_F(CubemapTest, RegionWidthOneChangesOnlyEdgeTexelsAndNoMipsChangesNothing)
{
    const int size = 8;
    Cubemap* cube = NewPatternedCube(size);
    const ColorRGBAByte inner = Texel(*cube, 3, 0, 1, 3);
    const ColorRGBAByte edge = Texel(*cube, 3, 0, 0, 3);
    cube->SmoothEdges(1);
    // With a region one texel wide the column next to the border keeps its colour, while the
    // border itself must really change.
    EXPECT_TRUE(Near(inner, Texel(*cube, 3, 0, 1, 3)));
    EXPECT_FALSE(Near(edge, Texel(*cube, 3, 0, 0, 3)));

    Cubemap* plain = NewObject<Cubemap>();
    ASSERT_TRUE(plain->InitTexture(size, size, kTexFormatRGBA32, 0, 6, 0));
    // The red texel lies in the left border column, just where smoothing would act if the cube had
    // mips.
    plain->SetPixel(0, 0, 3, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    plain->SmoothEdges(4);
    EXPECT_EQ(255, Texel(*plain, 0, 0, 0, 3).r);
}

TEST(CubeEdgeFixupTest, OneTexelFacesTakeTheirAverage)
{
    float texels[6][4];
    float* faces[6];
    for (int f = 0; f < 6; ++f)
    {
        for (int c = 0; c < 4; ++c)
            texels[f][c] = float(f * 6 + c);
        faces[f] = texels[f];
    }
    FixupCubeEdges(faces, 1, 4, kCubeEdgeBlendSmoothPull, 2);
    // Channel c of face f starts as 6f + c. The mean of 0, 6, 12, 18, 24 and 30 is 15, so every
    // face ends with 15 + c and the channels do not mix.
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(15.0f + float(c), texels[f][c]);
}
} // namespace
