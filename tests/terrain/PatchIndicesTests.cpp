// Patch index lists: every edge mask covers the 16 x 16 cells exactly once with one winding,
// stitched sides skip their odd vertices, and the strips are cached per mask.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/PatchIndices.h"

namespace
{
struct Point
{
    float x, z;
};

Point Position(uint32_t index)
{
    // A patch has 17 vertices a side, numbered along z first: index 35 is x = 2, z = 1.
    return {float(index / 17), float(index % 17)};
}

float Cross(Point a, Point b, Point c)
{
    // This is twice the signed area. Its sign gives the winding, and zero means the three points
    // lie on a line.
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

bool Inside(Point p, Point a, Point b, Point c)
{
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    // Either winding is accepted, so coverage is judged apart from direction. Zero counts as
    // inside, so a point on a shared edge would be counted for both triangles.
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// How many triangles hold each of a few points inside each cell (off every edge and diagonal).
std::vector<int> Coverage(const std::vector<uint32_t>& list)
{
    const Point offsets[] = {{0.31F, 0.52F}, {0.73F, 0.41F}, {0.12F, 0.83F}, {0.88F, 0.07F}};
    std::vector<int> counts;
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            for (const Point& o : offsets)
            {
                const Point p{float(x) + o.x, float(z) + o.z};
                int count = 0;
                // Every point is tested against the whole list, which finds gaps (0) and overlaps
                // (2 or more) alike. A full patch yields 16 * 16 * 4 = 1024 counts.
                for (size_t t = 0; t + 2 < list.size(); t += 3)
                    count +=
                        Inside(p, Position(list[t]), Position(list[t + 1]), Position(list[t + 2])) ? 1 : 0;
                counts.push_back(count);
            }
    return counts;
}
} // namespace

TEST(PatchIndicesTest, EveryMaskCoversThePatchOnceWithOneWinding)
{
    // Winding of the first interior triangle (v(0,0), v(0,1), v(1,1)).
    const float winding = Cross({0, 0}, {0, 1}, {1, 1});
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint32_t> list = BuildPatchTriangleList(mask);
        int stitched = 0;
        // A set bit means a side at full resolution; a clear bit means a stitched one.
        for (int bit = 0; bit < 4; ++bit)
            stitched += (mask & (1 << bit)) == 0 ? 1 : 0;
        // Full resolution takes 16 * 16 cells * 2 triangles * 3 indices = 1536. Each stitched side
        // saves 8 triangles, or 24 indices, so mask 0 comes to 1536 - 96 = 1440.
        EXPECT_EQ(size_t(1536 - 24 * stitched), list.size()) << "mask " << mask;
        const std::vector<int> coverage = Coverage(list);
        EXPECT_TRUE(std::all_of(coverage.begin(), coverage.end(), [](int c) { return c == 1; }))
            << "mask " << mask;
        for (size_t t = 0; t + 2 < list.size(); t += 3)
        {
            const float area = Cross(Position(list[t]), Position(list[t + 1]), Position(list[t + 2]));
            // The product is positive only when both signs match, so this also rejects triangles
            // of zero area.
            ASSERT_GT(area * winding, 0.0F) << "mask " << mask << " triangle " << t / 3;
        }
        // Only the low four bits choose the sides; higher ones must not change the list.
        EXPECT_EQ(list, BuildPatchTriangleList(mask | 16 | 64)) << "mask " << mask;
    }
    EXPECT_EQ(1440U, BuildPatchTriangleList(0).size());
}

TEST(PatchIndicesTest, StitchedSidesSkipTheirOddVertices)
{
    struct Side
    {
        int bit;
        // The position runs from 0 to 16 along the side. Bits 1 and 2 are the sides x = 0 and x =
        // 16, bits 4 and 8 the sides z = 16 and z = 0.
        bool (*onSide)(uint32_t index, int position);
    };
    const Side sides[] = {
        {1, [](uint32_t i, int p) { return i == uint32_t(17 * 0 + p); }},
        {2, [](uint32_t i, int p) { return i == uint32_t(17 * 16 + p); }},
        {4, [](uint32_t i, int p) { return i == uint32_t(17 * p + 16); }},
        {8, [](uint32_t i, int p) { return i == uint32_t(17 * p + 0); }},
    };
    for (const Side& side : sides)
    {
        // The side is tried stitched alone and together with all the others, since neighbouring
        // stitched sides meet at the corners.
        for (int mask : {15 & ~side.bit, 0})
        {
            const std::vector<uint32_t> list = BuildPatchTriangleList(mask);
            for (int odd = 1; odd < 16; odd += 2)
                EXPECT_EQ(0, std::count_if(list.begin(), list.end(),
                                           [&](uint32_t i) { return side.onSide(i, odd); }))
                    << "side " << side.bit << " mask " << mask << " vertex " << odd;
        }
        // At full resolution the odd vertices are used.
        const std::vector<uint32_t> full = BuildPatchTriangleList(15);
        // This is the control: it shows that the zero counts above come from stitching, not from a
        // predicate that matches nothing.
        EXPECT_GT(std::count_if(full.begin(), full.end(), [&](uint32_t i) { return side.onSide(i, 7); }), 0);
    }
}

TEST(PatchIndicesTest, StripsAreBuiltOncePerMask)
{
    const std::vector<uint16_t>& strip = GetPatchIndexStrip(15);
    ASSERT_FALSE(strip.empty());
    EXPECT_NE(BuildPatchTriangleList(15).size(), strip.size());
    // Comparing addresses, not contents, shows that the strip was kept instead of rebuilt.
    EXPECT_EQ(&strip, &GetPatchIndexStrip(15));
    EXPECT_EQ(&strip, &GetPatchIndexStrip(15 | 32));
    // The strip holds the list's triangles (degenerate joins aside).
    std::set<std::set<uint16_t>> triangles;
    for (size_t i = 2; i < strip.size(); ++i)
    {
        // Each three neighbouring indices form a triangle, and a join repeats an index, which
        // leaves fewer than three in the set. Sets ignore order, so winding is not compared here.
        const std::set<uint16_t> triangle{strip[i - 2], strip[i - 1], strip[i]};
        if (triangle.size() == 3)
            triangles.insert(triangle);
    }
    // 16 * 16 cells with two triangles each give 512 distinct triangles, so none is lost in the
    // conversion.
    EXPECT_EQ(512U, triangles.size());
    for (int mask = 0; mask < 16; ++mask)
        EXPECT_FALSE(GetPatchIndexStrip(mask).empty()) << mask;
}
