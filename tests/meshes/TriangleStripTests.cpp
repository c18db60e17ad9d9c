/*
 * Checks the conversion of triangle lists to strips, and the radix sort. Strip runs the conversion
 * and hands back its output and result flag; ExpectSameTriangles unrolls a strip again and
 * compares it with the source list. Fixed strips pin the exact output for small lists, while
 * longer lists only have to keep their triangles and windings.
 */
#include "Runtime/meshes/TriangleStripifier.h"
#include "Runtime/objects/TriangleStrips.h"
#include "tests/meshes/MeshTestSupport.h"

namespace
{
std::vector<uint32_t> Strip(const std::vector<uint32_t>& triangles, bool* made = nullptr)
{
    DynamicArray<uint32_t> out;
    const bool result = ConvertToTriangleStrip(triangles.data(), int(triangles.size()), out);
    if (made != nullptr)
        *made = result;
    return std::vector<uint32_t>(out.begin(), out.end());
}

// Every triangle of the list comes back from the strip with its winding (as a rotation).
void ExpectSameTriangles(const std::vector<uint32_t>& triangles, const std::vector<uint32_t>& strip)
{
    DynamicArray<uint32_t> unrolled;
    AppendStripAsTriangles32(strip.data(), int(strip.size()), unrolled);
    // Rotates a triangle so its smallest index comes first, which keeps the winding: {2, 0, 1}
    // becomes {0, 1, 2}, but the flipped {1, 0, 2} becomes {0, 2, 1}.
    auto canonical = [](const uint32_t* t)
    {
        int first = 0;
        for (int k = 1; k < 3; ++k)
            if (t[k] < t[first])
                first = k;
        return std::vector<uint32_t>{t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
    };
    std::vector<std::vector<uint32_t>> expected, actual;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        expected.push_back(canonical(&triangles[i]));
    for (uint32_t i = 0; i + 2 < unrolled.Size(); i += 3)
        actual.push_back(canonical(&unrolled[i]));
    // Strips may reorder triangles, so both sides are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(expected, actual);
}
} // namespace

TEST(TriangleStrips, KnownStrips)
{
    EXPECT_EQ(Strip({0, 1, 2}), (std::vector<uint32_t>{2, 0, 1}));
    // Every second triangle of a strip is flipped: 3, 2, 1 is a rotation of 2, 1, 3, and 2, 1, 0
    // flipped is a rotation of 0, 1, 2.
    EXPECT_EQ(Strip({0, 1, 2, 2, 1, 3}), (std::vector<uint32_t>{3, 2, 1, 0}));
    // Seven indices: the surplus one is ignored.
    EXPECT_EQ(Strip({0, 1, 2, 2, 1, 3, 7}), (std::vector<uint32_t>{3, 2, 1, 0}));
    bool made = true;
    // Three triangles share the edge 0-1, so the conversion reports failure and leaves no indices.
    EXPECT_TRUE(Strip({0, 1, 2, 1, 0, 3, 0, 1, 4}, &made).empty());
    EXPECT_FALSE(made);
    EXPECT_TRUE(Strip({}, &made).empty());
    EXPECT_FALSE(made);
}

TEST(TriangleStrips, JoinedStripsKeepEveryTriangleAndItsWinding)
{
    const std::vector<std::vector<uint32_t>> lists = {
        {0, 1, 2, 1, 2, 3},                                     // shared edge, opposite windings
        {0, 1, 2, 3, 4, 5, 6, 7, 8},                            // three separate triangles
        {0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6}, // a 3 x 1 grid
        {0, 0, 1, 1, 2, 3},                                     // a degenerate one
    };
    for (const std::vector<uint32_t>& list : lists)
    {
        bool made = false;
        const std::vector<uint32_t> strip = Strip(list, &made);
        ASSERT_TRUE(made);
        // Skips the list starting 0, 0, which only has to convert.
        if (list[0] != list[1])
            ExpectSameTriangles(list, strip);
    }
    // The grid strips in one run, with at most one repeated vertex for the winding.
    EXPECT_LE(Strip(lists[2]).size(), 9u);
}

TEST(TriangleStrips, RadixSortKeepsSortedInputAndSortsSigned)
{
    RadixSortU32 sorter;
    const uint32_t sorted[5] = {1, 2, 2, 7, 300};
    ASSERT_TRUE(sorter.Sort(sorted, 5, false));
    // Input already in order takes no pass, and equal keys keep their order.
    EXPECT_EQ(sorter.GetLastPassCount(), 0);
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 5),
              (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    RadixSortU32 signedSorter;
    const uint32_t keys[5] = {5, uint32_t(-3), 0x10000, uint32_t(-300), 5};
    ASSERT_TRUE(signedSorter.Sort(keys, 5, true));
    // As signed values the keys are 5, -3, 65536, -300, 5; the two fives stay in input order, 0
    // before 4.
    EXPECT_EQ(std::vector<uint32_t>(signedSorter.GetRanks(), signedSorter.GetRanks() + 5),
              (std::vector<uint32_t>{3, 1, 0, 4, 2}));
}

TEST(TriangleStrips, TheMeshClassesInstallTheStripifier)
{
    EnsureMeshClassesRegistered();
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    DynamicArray<uint32_t> strip;
    ASSERT_TRUE(StripifyTriangleList(triangles, 6, strip));
    EXPECT_EQ(std::vector<uint32_t>(strip.begin(), strip.end()), (std::vector<uint32_t>{3, 2, 1, 0}));
}
