#pragma once
// Traced sprite outlines as polygons on the pixel-corner grid of a sprite window: the conservative
// vertex reduction (it never uncovers a covered pixel), clipping to the bounds, removal of
// degenerate points and the triangulation of the result.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"

struct OutlinePoint
{
    float x, y; // grid units: pixels of the sprite window
    float normalX, normalY;
    int32_t turn;       // +1 or -1
    float error;        // area already added next to this vertex
    float cost;         // of removing the vertex; -1: not removable
    float normalOffset; // how far a convex removal pushes the neighbours out
};

// A traced point on the corner grid.
struct OutlineGridPoint
{
    int x, y;
    bool operator==(const OutlineGridPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const OutlineGridPoint& other) const { return !(*this == other); }
};

class OutlinePolygon
{
public:
    // Outer contours run with positive signed area (counter-clockwise with y up), holes negative.
    enum Kind
    {
        kOuter = '+',
        kHole = '-',
    };

    std::vector<OutlinePoint> points;
    int32_t width = 0, height = 0;
    char kind = kOuter;
    float area = 0.0F;
    float minX = 0.0F, minY = 0.0F, maxX = 0.0F, maxY = 0.0F;
    std::vector<OutlinePoint> prepared; // what ReduceVertices starts from
    std::vector<int> dirty;

    // First reduction of a traced contour to its straight runs, then pushed out by expansion
    // along the vertex normals.
    void Prepare(const std::vector<OutlineGridPoint>& traced, int imageWidth, int imageHeight,
                 char polygonKind, float polygonArea, float expansion);
    // Bounds of the points clamped to the image.
    void ComputeBounds();
    // detail: the fraction of vertices to drop (0 keeps all but one removable vertex).
    void ReduceVertices(float detail);
    void ClipToBounds();

    // Exposed for tests.
    void SetPoints(const std::vector<Vector2f>& positions);
};

void ComputeVertexNormal(OutlinePolygon& polygon, int index);
bool SegmentCrossesPolygon(const OutlinePolygon& polygon, const Vector2f& a, const Vector2f& b);
void RemoveDegeneratePoints(std::vector<OutlinePoint>& points);

// Triangles over the polygons (non-zero winding, so holes stay open): 2D vertices rounded to the
// grid and three indices per triangle. False when the tessellator failed.
bool TriangulateOutlines(const std::vector<OutlinePolygon>& polygons, std::vector<Vector2f>& vertices,
                         std::vector<int>& indices);
// The union of the polygons' bounds; false without polygons.
bool OutlineBounds(const std::vector<OutlinePolygon>& polygons, Rectf& bounds);
