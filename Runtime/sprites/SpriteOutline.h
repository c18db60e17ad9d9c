#pragma once
// Sprite outlines from texture alpha: the opaque pixels of a window become a few polygons on the
// pixel-corner grid (alpha masks, dilation, contour tracing), which become outline paths in world
// units or a triangulated tight mesh with 16-bit indices.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/sprites/OutlinePolygon.h"

class Texture2D;
struct SpriteVertex;

// A bit grid, 32 bits to a word, row after row. Reads outside give 0, writes outside do nothing.
class PixelMask
{
public:
    PixelMask(int width, int height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool Test(int x, int y) const;
    void Set(int x, int y);
    void Toggle(int x, int y);
    void Clear(int x, int y);
    // The first set bit in row order; false when none is set.
    bool FindFirstSet(int& x, int& y) const;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    int m_Width, m_Height;
    std::vector<uint32_t> m_Bits;
};

// The corner mask of a window: (W+1) x (H+1) corners, set around every pixel whose alpha exceeds
// the tolerance after dilation by extrude pixels (city-block distance).
PixelMask BuildCornerMask(const ColorRGBAByte* pixels, int width, int height, unsigned alphaTolerance,
                          unsigned extrude);

class OutlineGenerator
{
public:
    OutlineGenerator(const ColorRGBAByte* pixels, int width, int height, unsigned alphaTolerance,
                     unsigned extrude);

    // detail: negative = automatic, else the fraction of vertices to drop. Fills polygons.
    void TraceShapes(float detail, bool holeDetection, float expansion);
    // One contour: its kind ('+' or '-'), |area| and points; false when the mask is exhausted.
    bool TraceNextContour(char& kind, float& area, std::vector<OutlineGridPoint>& points);

    std::vector<OutlinePolygon> polygons;

private:
    bool StepContour(const OutlineGridPoint& previous, const OutlineGridPoint& current,
                     OutlineGridPoint& next) const;
    void InvertContourInterior(const std::vector<OutlineGridPoint>& points);

    int m_Width, m_Height;
    PixelMask m_Reference;
    PixelMask m_Working;
};

// The detail (fraction to drop) chosen from the polygons' area and vertex counts.
float AutomaticOutlineDetail(const std::vector<OutlinePolygon>& polygons, float totalArea);

// The pixel window of a sprite rectangle in a texture of the given size, clamped to the texture;
// width or height 0 when the rectangle misses it.
struct SpritePixelWindow
{
    int x0, y0, width, height;
};
SpritePixelWindow ComputeSpritePixelWindow(const Rectf& rect, int textureWidth, int textureHeight);

enum SpriteOutlineResult
{
    kSpriteOutlineDone = 0,
    kSpriteOutlineNoTexture,
    kSpriteOutlineUnreadable,
    // The triangulation has more vertices than 16-bit indices reach; the mesh outputs are kept.
    kSpriteOutlineTooManyVertices,
};

struct SpriteOutlineOutputs
{
    std::vector<DynamicArray<Vector2f>>* paths = nullptr;
    std::vector<SpriteVertex>* vertices = nullptr;
    std::vector<uint16_t>* indices = nullptr;
    Rectf* rect = nullptr;
    Vector4f* uvTransform = nullptr;
};

// Outline of the window of rect in the texture (pixels-to-units p, pivot offset from the
// rectangle's centre in pixels). Only the outputs given are written.
SpriteOutlineResult GenerateSpriteOutline(const PPtr<Texture2D>& texture, float pixelsToUnits,
                                          const Rectf& rect, const Vector2f& offset, float detail,
                                          unsigned alphaTolerance, bool holeDetection, unsigned extrude,
                                          const SpriteOutlineOutputs& outputs);

// The same over a window of pixels already read (row after row, width x height).
SpriteOutlineResult GenerateSpriteOutlineFromPixels(const ColorRGBAByte* window, int width, int height,
                                                    int x0, int y0, float pixelsToUnits, const Rectf& rect,
                                                    const Vector2f& offset, float detail,
                                                    unsigned alphaTolerance, bool holeDetection,
                                                    unsigned extrude, const SpriteOutlineOutputs& outputs);

// Stores a triangulation as the tight mesh: indices reversed (the winding flips) into 16 bits.
// False, with an error and the outputs unchanged, when the vertices are more than 16-bit indices
// can address.
bool StoreSpriteMesh(const std::vector<Vector2f>& points, const std::vector<int>& triangles, float pivotX,
                     float pivotY, float pixelsToUnits, std::vector<SpriteVertex>& vertices,
                     std::vector<uint16_t>& indices);
