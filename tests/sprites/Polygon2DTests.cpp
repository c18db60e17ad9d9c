// Polygon paths of the 2D polygon collider: setting one path with the index checks, and filling all
// paths from a sprite's outline.
#include "Runtime/physics2d/Polygon2D.h"
#include "Runtime/sprites/SpritePaths.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace
{
// Must match the text that SetPath logs, since the test tells a refused index by finding it in the
// log.
const char* const kOutOfBounds = "Failed setting path. Index is out of bounds.";

class Polygon2DTest : public SpriteTest
{
};

// An index is accepted if it names an existing path; the one exception is 0 on an empty polygon,
// which creates the first path. With two paths, 1 is accepted and 2 is refused, so SetPath does
// not append in general.
TEST_F(Polygon2DTest, SetPathChecksTheIndex)
{
    const Vector2f points[] = {{0, 0}, {1, 0}, {0, 1}};
    struct Case
    {
        const char* name;
        int existing;
        int index;
        bool accepted;
        int countAfter;
    } cases[] = {
        {"0 on an empty polygon", 0, 0, true, 1},
        {"1 on an empty polygon", 0, 1, false, 0},
        {"-1 on an empty polygon", 0, -1, false, 0},
        {"-1 with paths", 2, -1, false, 2},
        {"last path", 2, 1, true, 2},
        {"one past the paths", 2, 2, false, 2},
    };
    for (const Case& c : cases)
    {
        Polygon2D polygon;
        // Clearing and then setting the count fixes the starting state without relying on what a
        // new polygon holds.
        polygon.Clear();
        polygon.SetPathCount(c.existing);
        // Capturing starts after the setup, so a message found in the log comes from SetPath.
        LogCapture log;
        polygon.SetPath(c.index, points, 3);
        EXPECT_EQ(!c.accepted, log.Contains(kOutOfBounds)) << c.name;
        EXPECT_EQ(c.countAfter, polygon.GetPathCount()) << c.name;
        // Paths made by SetPathCount hold no points, so the total is the three points just set, or
        // 0 after a refusal.
        EXPECT_EQ(c.accepted ? 3 : 0, polygon.GetTotalPointCount()) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ(Vector2f(1, 0), polygon.GetPath(c.index)[1]) << c.name;
        }
    }
}

TEST_F(Polygon2DTest, GenerateFromSpriteReplacesThePathsWithTheOutline)
{
    Texture2D* clear = NewTexture(64, 64, [](int, int) { return 0; });
    Texture2D* blocks = NewTexture(64, 64,
                                   [](int x, int y) {
                                       // Two opaque blocks, 16 x 56 and 20 x 20 pixels, with 20
                                       // clear columns between them, so they trace as two separate
                                       // outlines.
                                       return (x >= 4 && x < 20 && y >= 4 && y < 60) ||
                                                      (x >= 40 && x < 60 && y >= 30 && y < 50)
                                                  ? 255
                                                  : 0;
                                   });
    Sprite* transparent = NewSprite();
    transparent->Initialize(clear, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 32.0F, 0,
                            kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    Sprite* sprite = NewSprite();
    sprite->Initialize(blocks, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 32.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));

    Polygon2D polygon;
    // A path that neither sprite could produce. The transparent sprite has to leave no paths at
    // all, which shows that the old ones are dropped even when there is nothing to put in their
    // place.
    const Vector2f stale[] = {{9, 9}, {9, 8}, {8, 9}};
    polygon.SetPath(0, stale, 3);
    polygon.GenerateFromSprite(*transparent, Vector2f(0, 0), 0.5F, 0, true);
    EXPECT_EQ(0, polygon.GetPathCount());

    polygon.GenerateFromSprite(*sprite, Vector2f(0, 0), 0.5F, 0, true);
    // Has to stop the test on a mismatch, because paths 0 and 1 are fetched below.
    ASSERT_EQ(2, polygon.GetPathCount());
    Polygon2D shifted;
    shifted.GenerateFromSprite(*sprite, Vector2f(1, 0), 0.5F, 0, true);
    // Starts with one path too many, so a result of two shows that the vector is resized to the
    // outline and not merely filled or appended to.
    std::vector<DynamicArray<Vector2f>> paths(3);
    GeneratePolygonPathsFromSprite(*sprite, Vector2f(0, 0), 0.5F, 0, true, paths);
    EXPECT_EQ(2u, paths.size());
    ASSERT_EQ(2, shifted.GetPathCount());
    for (int p = 0; p < 2; ++p)
    {
        const Polygon2D::Path& plain = polygon.GetPath(p);
        const Polygon2D::Path& moved = shifted.GetPath(p);
        ASSERT_EQ(plain.Size(), moved.Size());
        for (uint32_t i = 0; i < plain.Size(); ++i)
        {
            EXPECT_FLOAT_EQ(plain[i].x + 1.0F, moved[i].x);
            EXPECT_FLOAT_EQ(plain[i].y, moved[i].y);
        }
    }
    // World units around the pivot: the left block spans about x -0.9 .. -0.37 at 32 pixels a unit.
    float minX = 1e9F, maxX = -1e9F;
    for (const Polygon2D::Path* path : {&polygon.GetPath(0), &polygon.GetPath(1)})
        for (const Vector2f& point : *path)
        {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
        }
    // The pivot is at pixel 32, and the outline may lie a pixel outside the block: (4 - 32 - 1) /
    // 32 is about -0.906 and (60 - 32 + 1) / 32 about 0.906. The tolerance is one pixel in world
    // units.
    EXPECT_NEAR((4 - 32 - 1) / 32.0F, minX, 1.0F / 32.0F);
    EXPECT_NEAR((60 - 32 + 1) / 32.0F, maxX, 1.0F / 32.0F);
}
} // namespace
