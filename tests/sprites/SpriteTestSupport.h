/*
 * Registers the engine classes once per process, builds textures from alpha functions and turns
 * sprite meshes back into pixel space so that tests can check them geometrically. SpriteTest
 * installs a test device and fixed graphics caps before each test, and its New helpers record what
 * they create for deletion in TearDown. MeshInPixels feeds Triangulation, whose coverage and area
 * checks ignore triangle winding. Code that creates objects by class ID needs
 * EnsureSpriteClassesRegistered to have run first.
 */
#pragma once
// Shared by the sprite tests: the class table with textures and sprites attached, a device without
// GL, textures made from alpha masks and helpers that check a triangulation's coverage and area.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"

inline void EnsureSpriteClassesRegistered()
{
    // The static initialiser runs the lambda on the first call only, so every fixture and test can
    // call this without registering a class twice.
    static const bool s_Registered = []
    {
        RegisterTextureClasses();
        // Sprite renderers derive from the meshes library's renderer base.
        RegisterMeshClasses();
        // Sprite renderers draw through materials and shaders.
        RegisterShaderClasses();
        RegisterSpriteClasses();
        RegisterAllClassCallbacks();
        // Comes last because it works on the classes that the calls above have put forward.
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

// alpha(x, y) for every pixel of a width x height window, row after row from the bottom.
inline std::vector<ColorRGBAByte> MakeAlphaPixels(int width, int height,
                                                  const std::function<int(int, int)>& alpha)
{
    std::vector<ColorRGBAByte> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = ColorRGBAByte(255, 255, 255, uint8_t(alpha(x, y)));
    return pixels;
}

struct Triangulation
{
    std::vector<Vector2f> points;
    std::vector<int> indices;

    // Sums half the absolute cross product of each index triple. Winding does not matter, but
    // overlapping triangles count twice, so this is the sum of the triangles and not the area of
    // their union.
    double Area() const
    {
        double area = 0.0;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector2f& a = points[indices[i]];
            const Vector2f& b = points[indices[i + 1]];
            const Vector2f& c = points[indices[i + 2]];
            area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                              (double(b.y) - a.y) * (double(c.x) - a.x)) /
                    2.0;
        }
        return area;
    }
    // A point is inside a triangle when its three edge cross products do not have mixed signs.
    // Either winding works, and a point on an edge, where a product is 0, counts as covered.
    bool Covers(float x, float y) const
    {
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector2f& a = points[indices[i]];
            const Vector2f& b = points[indices[i + 1]];
            const Vector2f& c = points[indices[i + 2]];
            const double d1 =
                (double(b.x) - a.x) * (double(y) - a.y) - (double(b.y) - a.y) * (double(x) - a.x);
            const double d2 =
                (double(c.x) - b.x) * (double(y) - b.y) - (double(c.y) - b.y) * (double(x) - b.x);
            const double d3 =
                (double(a.x) - c.x) * (double(y) - c.y) - (double(a.y) - c.y) * (double(x) - c.x);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            if (!(negative && positive))
                return true;
        }
        return false;
    }
};

// A sprite mesh back in window pixels (the inverse of its pivot mapping).
inline Triangulation MeshInPixels(const std::vector<SpriteVertex>& vertices,
                                  const std::vector<uint16_t>& indices, float pixelsToUnits, float pivotX,
                                  float pivotY)
{
    Triangulation result;
    // With 100 pixels to a unit and a pivot at 32, a position of 0.32 comes back as pixel 64.
    for (const SpriteVertex& vertex : vertices)
        result.points.push_back(
            Vector2f(vertex.pos.x * pixelsToUnits + pivotX, vertex.pos.y * pixelsToUnits + pivotY));
    for (uint16_t index : indices)
        result.indices.push_back(index);
    return result;
}

class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSpriteClassesRegistered();
        // The caps are global, so they are saved before being changed and put back in TearDown.
        // Tests can then alter npotSupport without affecting later ones.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.npotSupport = kNPOTFull;
        gGraphicsCaps.maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Deletes newest first, while the test device is still installed. A test that deletes an
        // object itself also takes its ID out of this list.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(Object::IDToPointer(*it));
        m_Objects.clear();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    template <class T> T* NewObject()
    {
        T* object = static_cast<T*>(Object::CreateByClassID(T::GetClassIDStatic()));
        if (object)
        {
            object->Reset();
            // Keeps the instance ID and not the pointer; TearDown looks the object up again.
            m_Objects.push_back(object->GetInstanceID());
        }
        return object;
    }
    // An RGBA32 texture without mips holding the pixels.
    Texture2D* NewTexture(int width, int height, const std::vector<ColorRGBAByte>& pixels)
    {
        Texture2D* texture = NewObject<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        return texture;
    }
    Texture2D* NewTexture(int width, int height, const std::function<int(int, int)>& alpha)
    {
        return NewTexture(width, height, MakeAlphaPixels(width, height, alpha));
    }
    Sprite* NewSprite() { return NewObject<Sprite>(); }

    TestGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<int> m_Objects;
};
