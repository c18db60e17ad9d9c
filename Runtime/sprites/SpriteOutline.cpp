/*
 * Turns the alpha of a texture window into simplified polygons and writes them out as paths, a
 * triangle mesh, bounds and a UV transform. GenerateSpriteOutline reads and crops the pixels;
 * GenerateSpriteOutlineFromPixels does the rest through an OutlineGenerator. The generator works
 * on pixel corners: one mask stays untouched to tell solid from hole, and a second is changed by
 * each traced contour until no bit is left. Polygons are all gathered before they are reduced,
 * since the automatic detail depends on the whole set. Coordinates stay in window pixels until the
 * outputs are written.
 */
#include "Runtime/sprites/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
// index: (dx, dy), counter-clockwise from left.
const int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// Takes the direction from b back to a and returns the index after it, so a scan around b tries a
// last. With a one to the left of b, (dx, dy) is (-1, 0), index 0, and the result is 1. Equal or
// non-adjacent points give -1.
int ContourDirection(const OutlineGridPoint& a, const OutlineGridPoint& b)
{
    const int dx = a.x - b.x, dy = a.y - b.y;
    if (dx == 0 && dy == 0)
        return -1;
    for (int i = 0; i < 8; ++i)
        if (kDirections[i][0] == dx && kDirections[i][1] == dy)
            return (i + 1) % 8;
    return -1;
}

// City-block distance to the nearest set pixel, then every pixel within extrude is set.
void DilateMask(PixelMask& mask, unsigned extrude)
{
    const int w = mask.GetWidth(), h = mask.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const int far = w + h;
    std::vector<int> distance(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            distance[size_t(y) * w + x] = mask.Test(x, y) ? 0 : far;
    // This pass brings distances from lower x and y, the next one from higher x and y; both are
    // needed. One set pixel in the middle of a 5 x 1 mask gives 6 6 0 1 2 here and 2 1 0 1 2 after
    // the second pass, so extrude 1 sets the middle three.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int& d = distance[size_t(y) * w + x];
            if (y > 0)
                d = std::min(d, distance[size_t(y - 1) * w + x] + 1);
            if (x > 0)
                d = std::min(d, distance[size_t(y) * w + x - 1] + 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
        {
            int& d = distance[size_t(y) * w + x];
            if (y + 1 < h)
                d = std::min(d, distance[size_t(y + 1) * w + x] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[size_t(y) * w + x + 1] + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (unsigned(distance[size_t(y) * w + x]) <= extrude)
                mask.Set(x, y);
}

const char* const kUnreadableMessage =
    "Sprite outline generation failed - could not read texture pixel data. Did "
    "you forget to make the texture readable?";
} // namespace

// Negative sizes become 0. The word count rounds up, so 33 bits take 2 words; m_Bits uses the
// clamped sizes and must stay declared after them.
PixelMask::PixelMask(int width, int height)
    : m_Width(std::max(0, width)), m_Height(std::max(0, height)),
      m_Bits((size_t(m_Width) * size_t(m_Height) + 31) / 32, 0u)
{
}

bool PixelMask::Test(int x, int y) const
{
    if (!Inside(x, y))
        return false;
    const size_t bit = size_t(y) * size_t(m_Width) + size_t(x);
    return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
}

void PixelMask::Set(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[bit >> 5] |= 1u << (bit & 31);
}

void PixelMask::Toggle(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[bit >> 5] ^= 1u << (bit & 31);
}

void PixelMask::Clear(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[bit >> 5] &= ~(1u << (bit & 31));
}

bool PixelMask::FindFirstSet(int& x, int& y) const
{
    for (size_t word = 0; word < m_Bits.size(); ++word)
        if (m_Bits[word] != 0)
        {
            // __builtin_ctz is undefined for 0, hence the test above. The lowest bit of the first
            // non-zero word has the lowest y and, in that row, the lowest x.
            const size_t bit = word * 32 + size_t(__builtin_ctz(m_Bits[word]));
            x = int(bit % size_t(m_Width));
            y = int(bit / size_t(m_Width));
            return true;
        }
    return false;
}

PixelMask BuildCornerMask(const ColorRGBAByte* pixels, int width, int height, unsigned alphaTolerance,
                          unsigned extrude)
{
    PixelMask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(y) * width + x].a > alphaTolerance)
                mask.Set(x, y);
    if (extrude > 0)
        DilateMask(mask, extrude);
    // One more corner than pixels each way: pixel (2, 3) sets (2, 3), (3, 3), (2, 4) and (3, 4).
    // Pixels that touch only diagonally share a corner and so are joined.
    PixelMask corners(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask.Test(x, y))
            {
                corners.Set(x, y);
                corners.Set(x + 1, y);
                corners.Set(x, y + 1);
                corners.Set(x + 1, y + 1);
            }
    return corners;
}

OutlineGenerator::OutlineGenerator(const ColorRGBAByte* pixels, int width, int height,
                                   unsigned alphaTolerance, unsigned extrude)
    : m_Width(width), m_Height(height),
      m_Reference(BuildCornerMask(pixels, width, height, alphaTolerance, extrude)), m_Working(m_Reference)
{
}

// Scans the eight neighbours counter-clockwise from just past previous and takes the first set
// one. Previous itself comes last, so the walk turns back only at a dead end. False means an
// isolated corner.
bool OutlineGenerator::StepContour(const OutlineGridPoint& previous, const OutlineGridPoint& current,
                                   OutlineGridPoint& next) const
{
    const int s = ContourDirection(previous, current);
    for (int i = 0; i < 8; ++i)
    {
        const int* d = kDirections[(s + i + 8) % 8];
        const OutlineGridPoint candidate = {current.x + d[0], current.y + d[1]};
        if (m_Working.Test(candidate.x, candidate.y))
        {
            next = candidate;
            return true;
        }
    }
    return false;
}

// Flips m_Working inside the contour, then clears the contour itself. Inside an outer contour
// solid corners become 0 and hole corners 1, so a later search finds the hole; tracing the hole
// brings back islands within it. Each crossing of a row flips everything between it and the fixed
// column x0, and overlapping flips cancel, which leaves the span between the left and right edges.
void OutlineGenerator::InvertContourInterior(const std::vector<OutlineGridPoint>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    const int x0 = points[0].x;
    int prevY = points[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        OutlineGridPoint c = points[i];
        const int y = c.y;
        size_t k = i + 1;
        // A run of points on one row counts as one crossing. Coming from a lower y it is taken at
        // its largest x, from a higher y at its smallest, which makes the span as wide as the run
        // allows.
        for (; k < n && points[k].y == y; ++k)
        {
            const int dx = points[k].x - c.x;
            if ((dx > 0 && prevY < y) || (dx < 0 && prevY > y))
                c = points[k];
        }
        const int from = std::min(x0, c.x), to = std::max(x0, c.x);
        for (int x = from; x < to; ++x)
            m_Working.Toggle(x, y);
        // The next point is back on the row the walk came from, so this run is a turning point,
        // not a crossing, and the second flip undoes the first. For a 4 x 4 block of corners from
        // (0, 0), row 3 is flipped at x 0 to 2 and flipped back, while rows 1 and 2 stay flipped.
        if (k < n && prevY != y && points[k].y == prevY)
            for (int x = from; x < to; ++x)
                m_Working.Toggle(x, y);
        prevY = y;
        i = k;
    }
    for (const OutlineGridPoint& point : points)
        m_Working.Clear(point.x, point.y);
}

bool OutlineGenerator::TraceNextContour(char& kind, float& area, std::vector<OutlineGridPoint>& points)
{
    // A contour visits each corner at most a few times; past this something is wrong with the walk.
    const size_t kStepLimit = size_t(m_Width + 1) * size_t(m_Height + 1) * 4 + 8;
    for (;;)
    {
        OutlineGridPoint start;
        if (!m_Working.FindFirstSet(start.x, start.y))
            return false;
        // A corner that is set now but clear in the reference was set by the flip of an enclosing
        // contour, so it belongs to a hole.
        kind = m_Reference.Test(start.x, start.y) ? OutlinePolygon::kOuter : OutlinePolygon::kHole;
        points.clear();
        // The start is the first set corner in row order, so the corner to its left is clear and
        // can stand for where the walk came from.
        OutlineGridPoint previous = {start.x - 1, start.y};
        OutlineGridPoint current = start;
        double signedArea = 0.0;
        for (;;)
        {
            points.push_back(current);
            OutlineGridPoint next;
            if (!StepContour(previous, current, next) || points.size() > kStepLimit)
                break;
            // Shoelace sum; adding before the test for start takes in the closing edge too.
            signedArea += (double(current.x) * next.y - double(current.y) * next.x) / 2.0;
            if (next == start)
                break;
            previous = current;
            current = next;
        }
        InvertContourInterior(points);
        // The start corner is cleared with the contour, so the search always moves on.
        if (std::fabs(signedArea) < 4.0)
            continue;
        // Outer contours leave with positive signed area and holes with negative. The walk order
        // is still needed by InvertContourInterior, so the reversal comes after it.
        if ((kind == OutlinePolygon::kOuter && signedArea < 0.0) ||
            (kind == OutlinePolygon::kHole && signedArea > 0.0))
            std::reverse(points.begin(), points.end());
        area = float(std::fabs(signedArea));
        return true;
    }
}

// Gives polygons only on the first call: tracing uses up m_Working, so a second call would end
// with an empty list.
void OutlineGenerator::TraceShapes(float detail, bool holeDetection, float expansion)
{
    polygons.clear();
    float totalArea = 0.0F;
    char kind;
    float area;
    std::vector<OutlineGridPoint> points;
    while (TraceNextContour(kind, area, points))
    {
        if (kind == OutlinePolygon::kHole)
        {
            // The contour has already been taken out of m_Working, so skipping a hole here does
            // not stop islands inside it from being traced.
            if (!holeDetection)
                continue;
            // With automatic detail a 100 x 100 window keeps only holes of area 2500 and up.
            if (detail < 0.0F && area < float(m_Width) * float(m_Height) * 0.25F)
                continue;
        }
        polygons.emplace_back();
        polygons.back().Prepare(points, m_Width, m_Height, kind, area, expansion);
        totalArea += kind == OutlinePolygon::kOuter ? area : -area;
    }
    if (detail < 0.0F)
        detail = AutomaticOutlineDetail(polygons, totalArea);
    for (OutlinePolygon& polygon : polygons)
    {
        polygon.ReduceVertices(detail);
        for (OutlinePoint& point : polygon.points)
        {
            point.x = std::floor(point.x + 0.5F);
            point.y = std::floor(point.y + 0.5F);
        }
    }
}

// The more area per counted unit, the smaller the share dropped. Area 100000 over a total of 100
// gives q = 0.407 and a detail of 0.593. A total of 0 or less returns before the division.
float AutomaticOutlineDetail(const std::vector<OutlinePolygon>& polygons, float totalArea)
{
    float total = 0.0F;
    for (const OutlinePolygon& polygon : polygons)
        total += polygon.kind == OutlinePolygon::kOuter ? float(polygon.points.size()) - 2.0F : 2.0F;
    if (total <= 0.0F)
        return 0.0F;
    const float q = 0.000406901F * totalArea / total;
    if (1.0F - q < 0.0F)
        return 0.0F;
    return std::min(1.0F, 1.0F - q);
}

// Lower edges round down and upper edges up, so a partly covered pixel counts. From x = -3.5 with
// width 10 the edges are -4 and 7, clamped to 0 and 7 in a texture at least 7 wide. A rectangle
// beyond one side has both edges clamped to the same value, which gives 0.
SpritePixelWindow ComputeSpritePixelWindow(const Rectf& rect, int textureWidth, int textureHeight)
{
    // Rectangles from scripts may lie partly or wholly outside the texture: the lower edges are
    // clamped as the upper ones are, in double so that huge values cannot overflow.
    auto clampEdge = [](double value, int limit) { return int(std::clamp(value, 0.0, double(limit))); };
    SpritePixelWindow window;
    const double left = std::isnan(rect.x) ? 0.0 : std::floor(double(rect.x));
    const double bottom = std::isnan(rect.y) ? 0.0 : std::floor(double(rect.y));
    const double right = std::isnan(rect.width) ? left : std::ceil(double(rect.x) + double(rect.width));
    const double top = std::isnan(rect.height) ? bottom : std::ceil(double(rect.y) + double(rect.height));
    window.x0 = clampEdge(left, textureWidth);
    window.y0 = clampEdge(bottom, textureHeight);
    window.width = std::max(0, clampEdge(right, textureWidth) - window.x0);
    window.height = std::max(0, clampEdge(top, textureHeight) - window.y0);
    return window;
}

bool StoreSpriteMesh(const std::vector<Vector2f>& points, const std::vector<int>& triangles, float pivotX,
                     float pivotY, float pixelsToUnits, std::vector<SpriteVertex>& vertices,
                     std::vector<uint16_t>& indices)
{
    // Tested before the outputs are cleared, so a refusal keeps the old mesh. 65536 points still
    // pass, as their last index is 65535.
    if (points.size() > 0x10000u)
    {
        const std::string message = FormatString(
            "Sprite outline generation failed - the tight mesh has %d vertices, more than 16-bit indices can "
            "address. The sprite keeps a rectangle mesh.",
            int(points.size()));
        VELTO_LOG_ERROR(message.c_str());
        return false;
    }
    vertices.clear();
    indices.clear();
    indices.reserve(triangles.size());
    // Read backwards, 0 1 2, 3 4 5 becomes 5 4 3, 2 1 0, which flips each triangle.
    for (size_t i = triangles.size(); i-- > 0;)
        indices.push_back(uint16_t(triangles[i]));
    vertices.reserve(points.size());
    for (const Vector2f& point : points)
    {
        SpriteVertex vertex;
        vertex.pos = Vector3f((point.x - pivotX) / pixelsToUnits, (point.y - pivotY) / pixelsToUnits, 0.0F);
        vertex.uv = Vector2f(0.0F, 0.0F);
        vertices.push_back(vertex);
    }
    return true;
}

SpriteOutlineResult GenerateSpriteOutlineFromPixels(const ColorRGBAByte* window, int width, int height,
                                                    int x0, int y0, float pixelsToUnits, const Rectf& rect,
                                                    const Vector2f& offset, float detail,
                                                    unsigned alphaTolerance, bool holeDetection,
                                                    unsigned extrude, const SpriteOutlineOutputs& outputs)
{
    // Callers give the share of detail to keep, the generator takes the share to drop: 0.25
    // becomes 0.75, and 1 or more becomes 0. Negative stays negative, for automatic.
    const float passedDetail = detail >= 0.0F ? 1.0F - std::min(1.0F, detail) : detail;
    const unsigned passedExtrude = extrude == 0 ? 1u : std::min(extrude, 32u);
    OutlineGenerator generator(window, width, height, alphaTolerance, passedExtrude);
    generator.TraceShapes(passedDetail, holeDetection, 1.0F);

    // A rectangle that starts left of or below the texture is traced over the clamped window only;
    // the pivot and the covered rectangle are then given in the frame of the window the rectangle
    // asked for, which begins shift pixels earlier, so that positions and UVs match the quad's.
    auto shiftOf = [](float start, int clampedStart)
    { return std::isfinite(start) ? std::max(0.0F, float(clampedStart) - std::floor(start)) : 0.0F; };
    // With rect.x = -10, width 50 and offset 0 the window starts at 0 and is 40 wide. shiftX is
    // 10, px is (40 + 10) / 2 = 25 and windowPivotX is 15. At 100 pixels per unit, window pixel 0
    // lies at -0.15, and uvTransform's (100, 15) maps that back to texture pixel 0.
    const float shiftX = shiftOf(rect.x, x0), shiftY = shiftOf(rect.y, y0);
    const float px = offset.x + (float(width) + shiftX) / 2.0F - (rect.x - (float(x0) - shiftX));
    const float py = offset.y + (float(height) + shiftY) / 2.0F - (rect.y - (float(y0) - shiftY));
    if (outputs.uvTransform)
        *outputs.uvTransform = Vector4f(pixelsToUnits, px + rect.x, pixelsToUnits, py + rect.y);
    // The pivot in the traced window's own pixels.
    const float windowPivotX = px - shiftX, windowPivotY = py - shiftY;
    if (outputs.paths)
        for (const OutlinePolygon& polygon : generator.polygons)
        {
            // A copy, because the removal of points is meant for the paths alone; the
            // triangulation below still reads the polygons.
            std::vector<OutlinePoint> points = polygon.points;
            RemoveDegeneratePoints(points);
            outputs.paths->emplace_back();
            DynamicArray<Vector2f>& path = outputs.paths->back();
            path.Reserve(uint32_t(points.size()));
            for (const OutlinePoint& point : points)
                path.PushBack(Vector2f((point.x - windowPivotX) / pixelsToUnits,
                                       (point.y - windowPivotY) / pixelsToUnits));
        }
    SpriteOutlineResult result = kSpriteOutlineDone;
    if (outputs.vertices && outputs.indices)
    {
        std::vector<Vector2f> points;
        std::vector<int> triangles;
        const bool triangulated = TriangulateOutlines(generator.polygons, points, triangles);
        // Outer outlines are clipped to the window, but a reduced hole can poke past its outer
        // outline and the window's edge; the mesh never reaches pixels outside the window.
        for (Vector2f& point : points)
        {
            point.x = std::clamp(point.x, 0.0F, float(width));
            point.y = std::clamp(point.y, 0.0F, float(height));
        }
        // A failed or empty triangulation leaves vertices and indices as they were and still
        // returns kSpriteOutlineDone.
        if (triangulated && !triangles.empty() &&
            !StoreSpriteMesh(points, triangles, windowPivotX, windowPivotY, pixelsToUnits, *outputs.vertices,
                             *outputs.indices))
            result = kSpriteOutlineTooManyVertices;
    }
    if (outputs.rect)
    {
        // Without bounds the whole window is used. The shift then moves the rectangle into the
        // unclamped frame: with shiftX 10, x 0 becomes 10.
        if (!OutlineBounds(generator.polygons, *outputs.rect))
            *outputs.rect = Rectf(0.0F, 0.0F, float(width), float(height));
        outputs.rect->x += shiftX;
        outputs.rect->y += shiftY;
    }
    return result;
}

SpriteOutlineResult GenerateSpriteOutline(const PPtr<Texture2D>& texture, float pixelsToUnits,
                                          const Rectf& rect, const Vector2f& offset, float detail,
                                          unsigned alphaTolerance, bool holeDetection, unsigned extrude,
                                          const SpriteOutlineOutputs& outputs)
{
    const Texture2D* source = texture;
    if (source == nullptr)
        return kSpriteOutlineNoTexture;
    const int textureWidth = source->GetDataWidth(), textureHeight = source->GetDataHeight();
    std::vector<ColorRGBAByte> full;
    // Size and raw data are tested before any pixels are asked for. A missing texture returns
    // silently above, an unreadable one is logged; neither touches the outputs.
    bool read = textureWidth > 0 && textureHeight > 0 && source->GetRawImageData() != nullptr;
    if (read)
    {
        full.resize(size_t(textureWidth) * size_t(textureHeight));
        read = source->GetPixels32(0, full.data());
    }
    if (!read)
    {
        VELTO_LOG_ERROR(kUnreadableMessage);
        return kSpriteOutlineUnreadable;
    }

    const SpritePixelWindow window = ComputeSpritePixelWindow(rect, textureWidth, textureHeight);
    std::vector<ColorRGBAByte> pixels(size_t(window.width) * size_t(window.height));
    // In a texture 64 wide, x0 5 and y0 2 start the copy at 2 * 64 + 5 = 133. An empty window
    // copies nothing.
    for (int y = 0; y < window.height; ++y)
        std::copy_n(full.begin() + long(size_t(window.y0 + y) * textureWidth + size_t(window.x0)),
                    window.width, pixels.begin() + long(size_t(y) * window.width));
    // The swap frees the full-size copy before tracing allocates its masks; clear() would keep the
    // memory.
    std::vector<ColorRGBAByte>().swap(full);
    return GenerateSpriteOutlineFromPixels(pixels.data(), window.width, window.height, window.x0, window.y0,
                                           pixelsToUnits, rect, offset, detail, alphaTolerance, holeDetection,
                                           extrude, outputs);
}
