/*
 * Checks that vertices with equal positions are merged, the first of each kept in its original
 * order, and that the index list is rewritten to match. The remap table has one entry per old
 * vertex, giving its new index. The return value tells whether anything was merged.
 */
#include "Runtime/core/geometry/WeldVertices.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(WeldVertices, MergesIdenticalPositionsAndRewritesIndices)
{
    const Vector3f a(1, 2, 3), b(-4, 0.5f, 7);
    std::vector<Vector3f> positions = {a, b, a, b};
    std::vector<uint16_t> indices = {0, 1, 2, 3, 2, 1};
    std::vector<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions, (std::vector<Vector3f>{a, b}));
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 0, 1}));
    // Each index goes through remap: old vertices 2 and 3 became 0 and 1, so the list 0, 1, 2, 3,
    // 2, 1 turns into 0, 1, 0, 1, 0, 1.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 0, 1, 0, 1}));
}

TEST(WeldVertices, NothingChangesWithoutDuplicates)
{
    // Near misses, and NaN, which never equals itself.
    const std::vector<Vector3f> original = {
        {1, 2, 3}, {1, 2, 3.0000002f}, {2, 1, 3}, {NAN, 0, 0}, {NAN, 0, 0}};
    const std::vector<uint16_t> originalIndices = {4, 3, 2, 1, 0};
    std::vector<Vector3f> positions = original;
    std::vector<uint16_t> indices = originalIndices;
    std::vector<uint16_t> remap;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), original.size());
    // Compares bytes because the NaN entries would make an ordinary comparison fail even on
    // unchanged data.
    EXPECT_EQ(0, memcmp(positions.data(), original.data(), original.size() * sizeof(Vector3f)));
    EXPECT_EQ(indices, originalIndices);
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 2, 3, 4}));

    positions.clear();
    indices.clear();
    // remap still holds five entries from the call above, so this also shows that it is cleared
    // for empty input.
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(WeldVertices, ManyVerticesKeepFirstSeenOrder)
{
    // 1000 vertices cycling through 37 positions: hash chains collide and are walked.
    std::vector<Vector3f> positions;
    // x alone tells the 37 positions apart; y and z follow from the same remainder, so equal x
    // means an equal vertex.
    for (int i = 0; i < 1000; ++i)
        positions.push_back(Vector3f(float(i % 37), float((i % 37) * 3 % 5), -float(i % 37) * 0.5f));
    std::vector<uint16_t> indices = {999, 36, 37, 0};
    std::vector<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 37u);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(positions[i].x, float(i));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(remap[i], i % 37) << i;
    // 999 is 27 * 37, so the last vertex repeats vertex 0, as does vertex 37.
    EXPECT_EQ(indices, (std::vector<uint16_t>{999 % 37, 36, 0, 0}));
}

TEST(WeldVertices, SignedZerosShareAHashAndCompareEqual)
{
    // The sign bit is masked out of the hash and -0 == +0, so the two positions merge.
    std::vector<Vector3f> positions = {
        {0.0f, 1, 2}, {-0.0f, 1, 2}, {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}};
    std::vector<uint16_t> indices = {1, 3};
    std::vector<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    // The first pair differs only in the sign of a zero x, the second in the sign of all three
    // zeros; each pair becomes one vertex.
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 0, 1, 1}));
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1}));
}
