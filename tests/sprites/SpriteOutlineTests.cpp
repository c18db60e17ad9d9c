// Outline tracing and the tight mesh: what the window's alpha becomes, the alpha tolerance, the
// extrude limit, holes, windows of rectangles outside the texture and the 16-bit index limit.
#include <random>

#include "Runtime/sprites/SpriteOutline.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace
{
// A tight mesh of a window with the pivot at the window origin, so positions are window pixels.
struct WindowMesh
{
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<DynamicArray<Vector2f>> paths;
    Rectf rect;
    SpriteOutlineResult result;

    // One pixel per unit and no offset, which fits only meshes built by TraceWindow, where the
    // pivot is at the window's corner.
    Triangulation InPixels() const { return MeshInPixels(vertices, indices, 1.0F, 0.0F, 0.0F); }
};

// Runs the whole outline path on bare pixels, without a texture or sprite. The outputs structure
// only points into the mesh and is not used after the call, so returning the mesh by value leaves
// nothing dangling.
WindowMesh TraceWindow(const std::vector<ColorRGBAByte>& pixels, int width, int height, float detail,
                       unsigned tolerance, bool holes, unsigned extrude)
{
    WindowMesh mesh;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    outputs.paths = &mesh.paths;
    outputs.rect = &mesh.rect;
    const Rectf rect(0, 0, float(width), float(height));
    // The pivot offset counts from the centre of the rectangle: for a 32 x 32 window (-16, -16) is
    // its corner, which makes the positions window pixels.
    mesh.result = GenerateSpriteOutlineFromPixels(pixels.data(), width, height, 0, 0, 1.0F, rect,
                                                  Vector2f(-width / 2.0F, -height / 2.0F), detail, tolerance,
                                                  holes, extrude, outputs);
    return mesh;
}

// Compares two point sets regardless of order, which is why both are taken by value and sorted.
// Coordinates must match exactly, and a duplicated point fails the comparison because the sizes
// then differ.
bool SameCorners(std::vector<Vector2f> points, std::vector<Vector2f> expected)
{
    auto less = [](const Vector2f& a, const Vector2f& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(points.begin(), points.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    return points == expected;
}

class SpriteOutlineTest : public SpriteTest
{
};

TEST_F(SpriteOutlineTest, OpaqueWindowBecomesTwoTrianglesAtItsCorners)
{
    const std::vector<ColorRGBAByte> pixels = MakeAlphaPixels(32, 32, [](int, int) { return 255; });
    const WindowMesh mesh = TraceWindow(pixels, 32, 32, -1.0F, 0, true, 0);
    ASSERT_EQ(kSpriteOutlineDone, mesh.result);
    ASSERT_EQ(6u, mesh.indices.size());
    const Triangulation triangles = mesh.InPixels();
    EXPECT_TRUE(SameCorners(triangles.points, {{0, 0}, {32, 0}, {0, 32}, {32, 32}}));
    // Six indices and these four corners could still describe two overlapping triangles; the full
    // area of 1024 shows that they tile the window.
    EXPECT_DOUBLE_EQ(32.0 * 32.0, triangles.Area());
    EXPECT_EQ(Rectf(0, 0, 32, 32), mesh.rect);
}

TEST_F(SpriteOutlineTest, AlphaToleranceIsExclusive)
{
    struct Case
    {
        int alpha;
        unsigned tolerance;
        // A pixel counts as opaque only when its alpha is greater than the tolerance: 129 over 128
        // is traced, 128 over 128 is not, and with a tolerance of 255 no pixel can be.
        bool traced;
    } cases[] = {{128, 128, false}, {129, 128, true}, {0, 0, false}, {1, 0, true}, {255, 255, false}};
    for (const Case& c : cases)
    {
        const std::vector<ColorRGBAByte> pixels = MakeAlphaPixels(
            40, 40, [&](int x, int y) { return x >= 8 && x < 32 && y >= 8 && y < 32 ? c.alpha : 0; });
        const WindowMesh mesh = TraceWindow(pixels, 40, 40, 0.5F, c.tolerance, true, 0);
        EXPECT_EQ(c.traced, !mesh.paths.empty()) << c.alpha << " over " << c.tolerance;
        EXPECT_EQ(c.traced, !mesh.indices.empty()) << c.alpha << " over " << c.tolerance;
        if (!c.traced)
        {
            // The rectangle is written even when nothing was traced, so a caller can use it
            // without looking at the paths first.
            EXPECT_EQ(Rectf(0, 0, 40, 40), mesh.rect) << "the whole window without polygons";
        }
    }
}

TEST_F(SpriteOutlineTest, ExtrudeAbove32BehavesAs32)
{
    // The square leaves 56 clear pixels on each side, so even an extrude of 40 would end 16 pixels
    // short of the window's edge. Equal results for 32 and 40 therefore come from the limit and
    // not from clipping to the window.
    const std::vector<ColorRGBAByte> pixels = MakeAlphaPixels(
        120, 120, [](int x, int y) { return x >= 56 && x < 64 && y >= 56 && y < 64 ? 255 : 0; });
    const WindowMesh at32 = TraceWindow(pixels, 120, 120, 0.5F, 0, true, 32);
    const WindowMesh at40 = TraceWindow(pixels, 120, 120, 0.5F, 0, true, 40);
    const WindowMesh at31 = TraceWindow(pixels, 120, 120, 0.5F, 0, true, 31);
    EXPECT_EQ(at32.rect, at40.rect);
    EXPECT_EQ(at32.indices, at40.indices);
    // Shows that the limit is not below 32: one step less still gives a different rectangle.
    EXPECT_NE(at32.rect, at31.rect);
    // Dilated by 32 the 8-pixel square reaches 32 pixels further on each side, and up to 1 more for
    // the expansion of the outline.
    EXPECT_GE(at32.rect.x, 23.0F);
    // The square starts at 56, so dilation by 32 moves its left edge to 24 and the expansion moves
    // it a little further. The width is 8 + 2 * 32 = 72 plus at most 1 on each side.
    EXPECT_LT(at32.rect.x, 24.0F);
    EXPECT_GT(at32.rect.width, 72.0F);
    EXPECT_LE(at32.rect.width, 74.0F);
}

TEST_F(SpriteOutlineTest, SinglePixelDilatesToAnOctagonOfArea7)
{
    // The lambda returns a bool, so the pixel has alpha 1, the smallest value that passes a
    // tolerance of 0.
    const std::vector<ColorRGBAByte> pixels =
        MakeAlphaPixels(8, 8, [](int x, int y) { return x == 3 && y == 3; });
    // Extrude 0 is taken as 1 by the caller.
    OutlineGenerator generator(pixels.data(), 8, 8, 0, 1);
    char kind;
    float area;
    std::vector<OutlineGridPoint> points;
    ASSERT_TRUE(generator.TraceNextContour(kind, area, points));
    EXPECT_EQ('+', kind);
    // The pixel grows to a 3 x 3 block whose four corners are cut off by half a pixel each: 9 - 4
    // * 0.5 = 7, with two vertices left at each corner.
    EXPECT_FLOAT_EQ(7.0F, area);
    EXPECT_EQ(8u, points.size());
    // The generator hands out one contour per call and returns false when none is left, so this
    // checks that the pixel gave exactly one.
    EXPECT_FALSE(generator.TraceNextContour(kind, area, points));

    const WindowMesh mesh = TraceWindow(pixels, 8, 8, -1.0F, 0, true, 0);
    ASSERT_EQ(1u, mesh.paths.size());
    EXPECT_FALSE(mesh.indices.empty());
    // Pixel 3 spans 3 to 4, so 3.5 is its centre.
    EXPECT_TRUE(mesh.InPixels().Covers(3.5F, 3.5F));
}

// A hole can vanish in two ways: automatic detail (-1) drops one that is small against the window,
// here 256 of 4096 pixels, and the holes flag drops it at an explicit detail. Both leave one path
// and a covered centre; only explicit detail with holes on keeps a second path.
TEST_F(SpriteOutlineTest, SmallHoleIsFilledWithAutomaticDetailAndKeptWithExplicitDetail)
{
    // A square ring in a 64 x 64 window; its hole (16 x 16) is under a quarter of the window.
    auto ring = [](int x, int y)
    {
        const bool outer = x >= 4 && x < 60 && y >= 4 && y < 60;
        const bool hole = x >= 24 && x < 40 && y >= 24 && y < 40;
        return outer && !hole ? 255 : 0;
    };
    const std::vector<ColorRGBAByte> pixels = MakeAlphaPixels(64, 64, ring);
    const WindowMesh automatic = TraceWindow(pixels, 64, 64, -1.0F, 0, true, 0);
    const WindowMesh explicitDetail = TraceWindow(pixels, 64, 64, 0.5F, 0, true, 0);
    const WindowMesh noHoles = TraceWindow(pixels, 64, 64, 0.5F, 0, false, 0);
    EXPECT_EQ(1u, automatic.paths.size());
    EXPECT_EQ(2u, explicitDetail.paths.size());
    EXPECT_EQ(1u, noHoles.paths.size());
    EXPECT_TRUE(automatic.InPixels().Covers(32.0F, 32.0F));
    EXPECT_FALSE(explicitDetail.InPixels().Covers(32.0F, 32.0F));
    EXPECT_TRUE(noHoles.InPixels().Covers(32.0F, 32.0F));
    // Whichever way the hole is treated, the ring's own pixels must stay covered; the test is made
    // at their centres.
    for (const WindowMesh* mesh : {&automatic, &explicitDetail, &noHoles})
    {
        const Triangulation triangles = mesh->InPixels();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (ring(x, y))
                {
                    ASSERT_TRUE(triangles.Covers(x + 0.5F, y + 0.5F)) << x << "," << y;
                }
    }
    // The hole is 256 pixels, but its outline may be drawn smaller than that, so the check asks
    // only for a clear difference of 50.
    EXPECT_LT(explicitDetail.InPixels().Area(), noHoles.InPixels().Area() - 50.0);
}

TEST_F(SpriteOutlineTest, TransparentWindowKeepsTheMeshOutputs)
{
    const std::vector<ColorRGBAByte> pixels = MakeAlphaPixels(40, 40, [](int, int) { return 0; });
    WindowMesh mesh;
    // Marker values that no trace of this window would give, so an overwritten or cleared index
    // list shows up. The rectangle, in contrast, is expected to be written.
    mesh.indices = {7, 7, 7};
    SpriteOutlineOutputs outputs;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    outputs.rect = &mesh.rect;
    GenerateSpriteOutlineFromPixels(pixels.data(), 40, 40, 0, 0, 1.0F, Rectf(0, 0, 40, 40), Vector2f(), -1.0F,
                                    0, true, 0, outputs);
    EXPECT_EQ((std::vector<uint16_t>{7, 7, 7}), mesh.indices);
    EXPECT_EQ(Rectf(0, 0, 40, 40), mesh.rect);
}

// The window is the rectangle rounded outwards to whole pixels and then clamped to the texture.
// For the fractional case x runs from 8.5 to 24.5, which becomes 8 to 25 and so a width of 17. A
// rectangle that misses the texture or has a negative size gives a width or height of 0, never a
// negative one.
TEST_F(SpriteOutlineTest, WindowsOfRectanglesOutsideTheTextureAreClamped)
{
    struct Case
    {
        const char* name;
        Rectf rect;
        // Written as x0, y0, width, height. The last two cases matter because converting a float
        // that is NaN or out of range to int is undefined in C++, so clamping has to come before
        // the conversion.
        SpritePixelWindow window;
    } cases[] = {
        {"inside", Rectf(8, 4, 16, 20), {8, 4, 16, 20}},
        {"fractional", Rectf(8.5F, 4.25F, 16, 20), {8, 4, 17, 21}},
        {"left of and below", Rectf(-10, -5, 50, 50), {0, 0, 40, 45}},
        {"beyond the right edge", Rectf(70, 0, 10, 10), {64, 0, 0, 10}},
        {"beyond the top edge", Rectf(0, 64, 10, 10), {0, 64, 10, 0}},
        {"negative size", Rectf(10, 10, -20, 5), {10, 10, 0, 5}},
        {"wholly left", Rectf(-100, 0, 50, 10), {0, 0, 0, 10}},
        {"huge", Rectf(-3e38F, -3e38F, 3e38F, 3e38F), {0, 0, 0, 0}},
        {"not a number", Rectf(NAN, 0, NAN, 10), {0, 0, 0, 10}},
    };
    for (const Case& c : cases)
    {
        const SpritePixelWindow window = ComputeSpritePixelWindow(c.rect, 64, 64);
        EXPECT_EQ(c.window.x0, window.x0) << c.name;
        EXPECT_EQ(c.window.y0, window.y0) << c.name;
        EXPECT_EQ(c.window.width, window.width) << c.name;
        EXPECT_EQ(c.window.height, window.height) << c.name;
    }

    // Through a sprite of a real texture: no read outside the pixels, and an empty window traces
    // nothing.
    Texture2D* texture = NewTexture(64, 64, [](int, int) { return 255; });
    for (const Case& c : cases)
    {
        Sprite* sprite = NewSprite();
        sprite->Initialize(texture, c.rect, Vector2f(0.5F, 0.5F), 100.0F, 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0));
        std::vector<DynamicArray<Vector2f>> paths;
        // An empty window is not a failure: the call still returns true, and only the paths tell
        // whether there was something to trace.
        EXPECT_TRUE(sprite->GenerateOutline(0.5F, 0, true, paths, 0)) << c.name;
        EXPECT_EQ(c.window.width > 0 && c.window.height > 0, !paths.empty()) << c.name;
    }
    // A tight sprite over a rectangle that sticks out on the left traces what lies on the texture;
    // one that misses the texture keeps the quad.
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(-16, 0, 48, 48), Vector2f(0.5F, 0.5F), 1.0F, 0, kSpriteMeshTypeTight,
                       Vector4f(0, 0, 0, 0));
    // The flag is set only if a tight mesh was really built; the sprite further down asks for the
    // same mesh type but misses the texture and ends without it.
    EXPECT_NE(0u, sprite->GetRenderData().settingsRaw & kSpriteTightMesh);
    EXPECT_FALSE(sprite->GetRenderData().indices.empty());
    // The rectangle's centre is texture x 8 and its left 16 pixels are off the texture: the mesh
    // begins at -8, and its UVs map back onto the texture's left edge.
    sprite->OnLoaded(0);
    float left = 1e9F, leftU = 1e9F;
    for (const SpriteVertex& vertex : sprite->GetRenderData().vertices)
    {
        left = std::min(left, vertex.pos.x);
        leftU = std::min(leftU, vertex.uv.x);
    }
    EXPECT_FLOAT_EQ(-8.0F, left);
    EXPECT_FLOAT_EQ(0.0F, leftU);
    EXPECT_FLOAT_EQ(0.0F, sprite->GetRenderData().textureRect.x);
    // The rectangle begins at -16 and the used part of the texture at 0, so the offset inside the
    // rectangle is 0 - (-16) = 16.
    EXPECT_FLOAT_EQ(16.0F, sprite->GetRenderData().textureRectOffset.x);
    Sprite* outside = NewSprite();
    outside->Initialize(texture, Rectf(80, 0, 48, 48), Vector2f(0.5F, 0.5F), 1.0F, 0, kSpriteMeshTypeTight,
                        Vector4f(0, 0, 0, 0));
    // Texture columns end at 64 and the rectangle begins at 80, so nothing can be traced and the
    // four vertices of the quad stay.
    EXPECT_EQ(0u, outside->GetRenderData().settingsRaw & kSpriteTightMesh);
    EXPECT_EQ(4u, outside->GetRenderData().vertices.size());
}

TEST_F(SpriteOutlineTest, MoreVerticesThan16BitIndicesReachKeepTheOutputs)
{
    // 65537 points make 65536 the highest index, one more than 16 bits hold; cut down to 16 bits
    // it would become 0 and silently point at the first vertex.
    std::vector<Vector2f> points(0x10001, Vector2f(1, 1));
    std::vector<int> triangles = {0, 1, 0x10000};
    // The outputs start as a plain quad. After the refusal both sizes must be unchanged, so the
    // caller still has a mesh that can be drawn.
    std::vector<SpriteVertex> vertices(4);
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    {
        LogCapture log;
        EXPECT_FALSE(StoreSpriteMesh(points, triangles, 0, 0, 1, vertices, indices));
        EXPECT_TRUE(log.Contains("more than 16-bit indices can address"));
    }
    EXPECT_EQ(4u, vertices.size());
    EXPECT_EQ(6u, indices.size());

    // 65536 vertices still fit; the triangle order is reversed.
    points.resize(0x10000);
    // The highest index is now 65535, the largest that fits. The old quad must be replaced and not
    // extended.
    triangles = {0, 1, 0xFFFF};
    EXPECT_TRUE(StoreSpriteMesh(points, triangles, 0, 0, 1, vertices, indices));
    EXPECT_EQ((std::vector<uint16_t>{0xFFFF, 1, 0}), indices);
    EXPECT_EQ(0x10000u, vertices.size());
}

// Every opaque pixel centre of random masks stays inside the triangulation, whatever the detail.
TEST_F(SpriteOutlineTest, ReductionNeverUncoversAnOpaquePixel)
{
    // A fixed seed makes the masks the same on each run. The standard defines the output of
    // mt19937, and the plain remainders used below avoid the distribution classes, whose results
    // differ between libraries.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round)
    {
        const int width = 24 + int(random() % 40), height = 24 + int(random() % 40);
        std::vector<int> mask(size_t(width) * height, 0);
        const int blobs = 1 + int(random() % 5);
        for (int b = 0; b < blobs; ++b)
        {
            // The centre may lie anywhere in the window and the radius is 2 to 13, so discs can
            // overlap and can be cut by the edge.
            const int cx = int(random() % width), cy = int(random() % height), r = 2 + int(random() % 12);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        mask[size_t(y) * width + x] = 255;
        }
        // Flips up to one pixel in twenty: 255 becomes 0 inside a blob and 0 becomes 255 outside.
        // A 24 x 24 window gets 28 flips, and a pixel hit twice returns to its old value.
        for (int n = 0; n < width * height / 20; ++n)
            mask[random() % mask.size()] ^= 255; // speckles and pinholes
        // A speckle in a window corner dilates into a contour under 4 pixels of area, which tracing
        // drops by design; a clear border keeps the test to what reduction does.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                    mask[size_t(y) * width + x] = 0;
        const std::vector<ColorRGBAByte> pixels =
            MakeAlphaPixels(width, height, [&](int x, int y) { return mask[size_t(y) * width + x]; });
        // Automatic detail, the two ends of the explicit range and a value between them.
        const float details[] = {-1.0F, 0.0F, 0.3F, 1.0F};
        for (float detail : details)
        {
            // Odd rounds trace holes and even rounds fill them. Opaque pixels have to be covered
            // either way, but a transparent pixel may be too, so nothing is checked for those.
            const bool holes = (round & 1) != 0;
            const WindowMesh mesh = TraceWindow(pixels, width, height, detail, 0, holes, 0);
            const Triangulation triangles = mesh.InPixels();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (mask[size_t(y) * width + x])
                    {
                        ASSERT_TRUE(triangles.Covers(x + 0.5F, y + 0.5F))
                            << "round " << round << " detail " << detail << " pixel " << x << "," << y;
                    }
            // Guards the other direction: covering the pixels must not be bought with a mesh
            // larger than the window. The half pixel allows for rounding in the sum.
            EXPECT_LE(triangles.Area(), double(width) * height + 0.5) << round;
        }
    }
}
} // namespace

// Reduction may move a hole's corner past the window's edge (here at y = -1 before the fix); the
// mesh stays on the window's pixels all the same.
TEST_F(SpriteOutlineTest, HolesReducedPastTheWindowEdgeKeepTheMeshInside)
{
    const char* const rows[] = {
        "........#################", "....#....#....#.....####.", "###......................",
        ".........................", "...................######", "####..#.....#............",
        ".........................", ".################..#.....",
    };
    const int width = 25, height = 25;
    // The rows fill y 0 to 7 and the rest of the window is transparent. The test y < 8 has to come
    // first, as it keeps rows[y] inside the array.
    const std::vector<ColorRGBAByte> pixels =
        MakeAlphaPixels(width, height, [&](int x, int y) { return y < 8 && rows[y][x] == '#' ? 255 : 0; });
    const WindowMesh mesh = TraceWindow(pixels, width, height, 0.0F, 0, true, 1);
    // With no vertices the loop below would pass without checking anything.
    ASSERT_FALSE(mesh.vertices.empty());
    for (const SpriteVertex& vertex : mesh.vertices)
    {
        // TraceWindow gives positions in window pixels, so the window's own size serves as the
        // limit without any conversion.
        EXPECT_GE(vertex.pos.x, 0.0F);
        EXPECT_GE(vertex.pos.y, 0.0F);
        EXPECT_LE(vertex.pos.x, float(width));
        EXPECT_LE(vertex.pos.y, float(height));
    }
}
