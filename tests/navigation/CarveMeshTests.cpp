// Carving geometry: the 0.01 grid, slivers, subtracting a hull from a polygon and merging the
// pieces back into convex polygons, and the neighbour links of a cleaned carve mesh.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/core/CarveMesh.h"

namespace
{
// Positive for the winding the mesh uses, as isNondegenerate measures it.
float Area(const CarvePoints& q)
{
    float twice = 0.0F;
    for (size_t k = 2; k < q.size(); ++k)
        twice += (q[k - 1].z - q[0].z) * (q[k].x - q[0].x) - (q[k - 1].x - q[0].x) * (q[k].z - q[0].z);
    return twice * 0.5F;
}

CarvePoints Square(float half)
{
    return {{-half, 0.0F, -half}, {-half, 0.0F, half}, {half, 0.0F, half}, {half, 0.0F, -half}};
}

CarveHull Box(float half)
{
    return {{1.0F, 0.0F, 0.0F, -half},
            {-1.0F, 0.0F, 0.0F, -half},
            {0.0F, 0.0F, 1.0F, -half},
            {0.0F, 0.0F, -1.0F, -half}};
}

bool StrictlyInside(const CarvePoint& p, float half)
{
    return std::fabs(p.x) < half - 1e-4F && std::fabs(p.z) < half - 1e-4F;
}

CarvePoint Centroid(const CarvePoints& q)
{
    CarvePoint c = {0.0F, 0.0F, 0.0F};
    for (const CarvePoint& p : q)
    {
        c.x += p.x / float(q.size());
        c.z += p.z / float(q.size());
    }
    return c;
}
} // namespace

TEST(CarveMesh, QuantizeRoundsToTheGridInSinglePrecision)
{
    const struct
    {
        float in, out;
    } rows[] = {{0.005F, 0.01F},   {0.004F, 0.0F},  {-0.005F, 0.0F},
                {-0.006F, -0.01F}, {0.125F, 0.13F}, {-0.015F, -0.02F}};
    for (const auto& row : rows)
        EXPECT_EQ(row.out, quantize(row.in)) << row.in;
}

TEST(CarveMesh, SliversAndReversedPolygonsAreDegenerate)
{
    const CarvePoints line = {{0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 1.0F}, {2.0F, 0.0F, 2.0F}};
    EXPECT_FALSE(isNondegenerate(line.data(), 3));
    CarvePoints square = Square(1.0F);
    EXPECT_TRUE(isNondegenerate(square.data(), 4));
    const CarvePoints reversed(square.rbegin(), square.rend());
    EXPECT_FALSE(isNondegenerate(reversed.data(), 4));
    EXPECT_FALSE(isNondegenerate(square.data(), 2));
}

// A 4 x 4 square with a 2 x 2 hole, and a corner of a square cut by a hole on its edges: convex
// pieces of at most six vertices cover what is left exactly.
TEST(CarveMesh, ASquareHoleLeavesConvexPiecesAroundIt)
{
    const CarvePoints square = Square(2.0F);
    CarvePoints hole;
    clipPolygonByPlanes(hole, square, Box(1.0F));
    ASSERT_EQ(4u, hole.size());
    EXPECT_FLOAT_EQ(4.0F, Area(hole));

    std::vector<CarvePoints> pieces;
    subtractConvex(pieces, square, hole);
    const size_t triangles = pieces.size();
    mergePieces(pieces);
    EXPECT_LT(pieces.size(), triangles);
    float area = 0.0F;
    for (const CarvePoints& piece : pieces)
    {
        EXPECT_LE(piece.size(), 6u);
        EXPECT_TRUE(isNondegenerate(piece.data(), int(piece.size())));
        EXPECT_FALSE(StrictlyInside(Centroid(piece), 1.0F));
        for (const CarvePoint& p : piece)
            EXPECT_FALSE(StrictlyInside(p, 1.0F));
        area += Area(piece);
    }
    EXPECT_NEAR(12.0F, area, 1e-4F);

    const CarvePoints cell = {
        {-5.0F, 0.0F, -5.0F}, {-5.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, -5.0F}};
    clipPolygonByPlanes(hole, cell, Box(1.5F));
    pieces.clear();
    subtractConvex(pieces, cell, hole);
    mergePieces(pieces);
    area = 0.0F;
    for (const CarvePoints& piece : pieces)
    {
        EXPECT_LE(piece.size(), 6u);
        EXPECT_FALSE(StrictlyInside(Centroid(piece), 1.5F));
        area += Area(piece);
    }
    EXPECT_NEAR(25.0F - 2.25F, area, 1e-4F);
}

TEST(CarveMesh, MergingKeepsConvexPolygonsOfAtMostSixVertices)
{
    // Two triangles of a square merge into it.
    const CarvePoints lower = {{0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 1.0F}, {1.0F, 0.0F, 0.0F}};
    const CarvePoints upper = {{0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, {1.0F, 0.0F, 1.0F}};
    CarvePoints merged;
    ASSERT_TRUE(mergeTwo(merged, lower, upper));
    EXPECT_EQ(4u, merged.size());
    EXPECT_FLOAT_EQ(1.0F, Area(merged));

    // A pentagon and a square sharing an edge would give seven vertices.
    const CarvePoints pentagon = {
        {0.0F, 0.0F, 0.0F}, {-1.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 0.0F}};
    const CarvePoints square = {
        {1.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 2.0F}, {2.0F, 0.0F, 2.0F}, {2.0F, 0.0F, 0.0F}};
    EXPECT_FALSE(mergeTwo(merged, pentagon, square));
    EXPECT_EQ(4u, merged.size()); // untouched

    // Joined where the outline would turn back at (0, 1): refused.
    const CarvePoints corner = {{0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, {1.0F, 0.0F, 0.0F}};
    const CarvePoints beyond = {{1.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, {-0.5F, 0.0F, 2.0F}};
    ASSERT_TRUE(isNondegenerate(beyond.data(), 3));
    EXPECT_FALSE(mergeTwo(merged, corner, beyond));
}

// Carving a mesh of two squares: the one under the hull is cut into carved pieces of its source,
// the other stays; a square wholly inside a hull disappears.
TEST(CarveMesh, CarvingReplacesCutPolygonsAndRemovesCoveredOnes)
{
    CarveMesh mesh;
    const CarvePoint points[] = {{-2.0F, 0.0F, -2.0F}, {-2.0F, 0.0F, 2.0F}, {2.0F, 0.0F, 2.0F},
                                 {2.0F, 0.0F, -2.0F},  {2.0F, 0.0F, 6.0F},  {-2.0F, 0.0F, 6.0F}};
    for (const CarvePoint& p : points)
        addCarveVertex(mesh, p);
    const uint16_t cut[] = {0, 1, 2, 3};
    const uint16_t kept[] = {1, 5, 4, 2};
    addCarvePolygon(mesh, cut, 4, 7);
    addCarvePolygon(mesh, kept, 4, 8);
    ASSERT_TRUE(carvePolygons(mesh, {Box(1.0F)}));
    cleanCarveMesh(mesh);
    ASSERT_GE(mesh.polygons.size(), 3u);
    EXPECT_EQ(0, mesh.polygons[0].carved);
    EXPECT_EQ(8, mesh.sourceIndexes[0]);
    float area = 0.0F;
    for (size_t i = 1; i < mesh.polygons.size(); ++i)
    {
        const CarvePolygon& polygon = mesh.polygons[i];
        EXPECT_EQ(1, polygon.carved);
        EXPECT_EQ(7, mesh.sourceIndexes[i]);
        CarvePoints q;
        for (int k = 0; k < polygon.vertCount; ++k)
            q.push_back(mesh.vertices[polygon.verts[k]]);
        area += Area(q);
        // Every link is answered by the neighbour.
        for (int k = 0; k < polygon.vertCount; ++k)
        {
            const int other = polygon.neighbours[k];
            if (other == 0)
                continue;
            const CarvePolygon& back = mesh.polygons[size_t(other - 1)];
            bool answered = false;
            for (int e = 0; e < back.vertCount; ++e)
                answered = answered || back.neighbours[e] == uint16_t(i + 1);
            EXPECT_TRUE(answered) << i << " edge " << k;
        }
    }
    EXPECT_NEAR(12.0F, area, 1e-3F);

    CarveMesh covered;
    for (const CarvePoint& p : Square(0.5F))
        addCarveVertex(covered, p);
    const uint16_t all[] = {0, 1, 2, 3};
    addCarvePolygon(covered, all, 4, 0);
    EXPECT_TRUE(carvePolygons(covered, {Box(1.0F)}));
    EXPECT_TRUE(covered.polygons.empty());
    EXPECT_TRUE(covered.sourceIndexes.empty());
}

TEST(CarveMesh, AnEdgeOfThreePolygonsLinksOnlyTheFirstTwo)
{
    CarveMesh mesh;
    const CarvePoint points[] = {
        {0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, {0.5F, 0.0F, 1.0F}, {0.5F, 0.0F, -1.0F}, {0.5F, 0.0F, -2.0F}};
    for (const CarvePoint& p : points)
        addCarveVertex(mesh, p);
    const uint16_t a[] = {0, 2, 1};
    const uint16_t b[] = {0, 1, 3};
    const uint16_t c[] = {0, 1, 4};
    addCarvePolygon(mesh, a, 3, 0);
    addCarvePolygon(mesh, b, 3, 0);
    addCarvePolygon(mesh, c, 3, 0);
    cleanCarveMesh(mesh);
    ASSERT_EQ(3u, mesh.polygons.size());
    EXPECT_EQ(2, mesh.polygons[0].neighbours[2]); // edge 1 -> 0
    EXPECT_EQ(1, mesh.polygons[1].neighbours[0]); // edge 0 -> 1
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0, mesh.polygons[2].neighbours[k]) << k;
}
