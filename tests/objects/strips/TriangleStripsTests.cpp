/*
 * Checks turning triangle strips into triangle lists and triangle lists into a single strip. One
 * table of strips runs through the counting and converting functions for both index widths, which
 * have to agree, and a further test appends to a growing vector. The stripifying tests put a fake
 * behind global hooks, and its static fields decide what the code under test gets back. A test
 * therefore fills lengths and indices before the call and reads the counters after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/TriangleStrips.h"
#include "tests/core/log/LogCapture.h"

namespace
{
typedef std::vector<uint32_t> Indices;

struct StripCase
{
    const char* name;
    Indices strip;
    // Expected list with three indices per triangle, so its size divided by 3 is also the expected
    // count.
    Indices triangles;
};

// At odd positions the first two indices swap to keep the winding: the quad's window 1, 2, 3 comes
// out as 2, 1, 3. A window with two equal indices is dropped but still takes up a position. So 1,
// 2, 1, 3 loses window 0, and window 1 (2, 1, 3) is odd and becomes 1, 2, 3.
const StripCase kStripCases[] = {
    {"quad", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    // Two strips joined by repeated indices; parity follows the position (5 is odd).
    {"joined", {0, 1, 2, 2, 3, 3, 4, 5}, {0, 1, 2, 4, 3, 5}},
    {"two indices", {0, 1}, {}},
    {"empty", {}, {}},
    {"only joints", {4, 4, 4, 5}, {}},
    {"first and third equal", {1, 2, 1, 3}, {1, 2, 3}},
};

TEST(TriangleStripsTest, ConversionsAgreeForEveryIndexWidth)
{
    for (const StripCase& test : kStripCases)
    {
        SCOPED_TRACE(test.name);
        const int n = int(test.strip.size());
        const std::vector<uint16_t> strip16(test.strip.begin(), test.strip.end());
        const int count = int(test.triangles.size() / 3);
        EXPECT_EQ(count, CountNonDegenerateStripTriangles(strip16.data(), n));
        EXPECT_EQ(count, CountNonDegenerateStripTriangles32(test.strip.data(), n));

        // One spare slot each shows that nothing is written past the triangles.
        std::vector<uint16_t> out16(test.triangles.size() + 1, 0xBEEF);
        StripToTriangleList16(strip16.data(), n, out16.data());
        EXPECT_EQ(0xBEEF, out16.back());
        // The spare slot has to go first, because comparing vectors compares their sizes too.
        out16.pop_back();
        EXPECT_EQ(std::vector<uint16_t>(test.triangles.begin(), test.triangles.end()), out16);

        Indices out32(test.triangles.size() + 1, 0xDEADBEEF);
        StripToTriangleList16To32(strip16.data(), n, out32.data());
        EXPECT_EQ(0xDEADBEEFu, out32.back());
        EXPECT_EQ(test.triangles, Indices(out32.begin(), out32.end() - 1));

        Indices direct(test.triangles.size() + 1, 0xDEADBEEF);
        StripToTriangleList32(test.strip.data(), n, direct.data());
        EXPECT_EQ(test.triangles, Indices(direct.begin(), direct.end() - 1));
    }
}

TEST(TriangleStripsTest, AppendGrowsTheVectorByTheTriangles)
{
    StripIndexVector triangles(kMemTempAlloc);
    // An element already present must stay in front, which shows that appending does not start the
    // vector again.
    triangles.PushBack(42);
    const uint16_t quad[] = {0, 1, 2, 3};
    AppendStripAsTriangles16(quad, 4, triangles);
    const uint32_t joined[] = {0, 1, 2, 2, 3, 3, 4, 5};
    AppendStripAsTriangles32(joined, 8, triangles);
    // Two indices span no triangle, so this call must add nothing.
    AppendStripAsTriangles32(joined, 2, triangles);
    EXPECT_EQ((Indices{42, 0, 1, 2, 2, 1, 3, 0, 1, 2, 4, 3, 5}), Indices(triangles.begin(), triangles.end()));
    EXPECT_EQ(kMemTempAlloc, triangles.Label());
}

// A stand-in for the mesh code's stripifier: it answers with the strips a test sets up.
struct FakeStripifier
{
    static bool startResult;
    static bool computeResult;
    static std::vector<int> lengths;
    static Indices indices;
    static int started;
    static int released;
    static int lastTriangleCount;

    // Counts each call and sets a state even when told to fail, so a test can check that a failed
    // start is released as well.
    static bool Start(void** state, int triangleCount, const uint32_t*)
    {
        ++started;
        lastTriangleCount = triangleCount;
        *state = &started;
        return startResult;
    }
    // The pointers handed out lead into the static vectors, so they hold until a test assigns
    // lengths or indices again.
    static bool Compute(void*, int* stripCount, const int** stripLengths, const uint32_t** stripIndices)
    {
        *stripCount = int(lengths.size());
        *stripLengths = lengths.data();
        *stripIndices = indices.data();
        return computeResult;
    }
    static void Release(void*) { ++released; }
};
bool FakeStripifier::startResult = true;
bool FakeStripifier::computeResult = true;
std::vector<int> FakeStripifier::lengths;
Indices FakeStripifier::indices;
int FakeStripifier::started = 0;
int FakeStripifier::released = 0;
int FakeStripifier::lastTriangleCount = 0;

// Installs the fake before each test. SetUp resets the flags and the two counters but not lengths
// and indices, so a test that needs strips sets them itself.
class StripifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeStripifier::startResult = true;
        FakeStripifier::computeResult = true;
        FakeStripifier::started = 0;
        FakeStripifier::released = 0;
        const TriangleStripifierHooks hooks = {&FakeStripifier::Start, &FakeStripifier::Compute,
                                               &FakeStripifier::Release};
        SetTriangleStripifierHooks(&hooks);
    }
    // The hooks are global and would otherwise stay in place for tests outside this fixture.
    void TearDown() override { SetTriangleStripifierHooks(nullptr); }

    // Two triangles and one index left over: a count of 7 gives 7 / 3 = 2 triangles, and a count
    // of 6 uses the two exactly.
    const uint32_t m_List[7] = {0, 1, 2, 2, 1, 3, 9};
};

TEST_F(StripifyTest, OneStripFillsAVectorOfExactlyItsLength)
{
    FakeStripifier::lengths = {4};
    FakeStripifier::indices = {0, 1, 2, 3};
    StripIndexVector strip(kMemTempAlloc);
    // Spare capacity and an old element, both of which must be gone afterwards: size and capacity
    // end at the strip's 4.
    strip.Reserve(64);
    strip.PushBack(7);
    // A trailing index that makes no whole triangle is not counted.
    EXPECT_TRUE(StripifyTriangleList(m_List, 7, strip));
    EXPECT_EQ(2, FakeStripifier::lastTriangleCount);
    EXPECT_EQ((Indices{0, 1, 2, 3}), Indices(strip.begin(), strip.end()));
    EXPECT_EQ(4u, strip.Capacity());
    EXPECT_EQ(1, FakeStripifier::released);
}

TEST_F(StripifyTest, NoSingleStripGivesFalseAndAnEmptyVector)
{
    StripIndexVector strip(kMemTempAlloc);
    strip.PushBack(7);
    // Without a triangle the stripifier is not even started, yet the old content is still cleared.
    EXPECT_FALSE(StripifyTriangleList(m_List, 0, strip));
    EXPECT_TRUE(strip.Empty());
    EXPECT_EQ(0, FakeStripifier::started);

    // Two strips cannot be handed back as one, so the call fails although the stripifier itself
    // succeeded.
    FakeStripifier::lengths = {4, 3};
    FakeStripifier::indices = {0, 1, 2, 3, 5, 6, 7};
    strip.PushBack(7);
    EXPECT_FALSE(StripifyTriangleList(m_List, 6, strip));
    EXPECT_TRUE(strip.Empty());

    FakeStripifier::lengths = {4};
    FakeStripifier::computeResult = false;
    EXPECT_FALSE(StripifyTriangleList(m_List, 6, strip));
    FakeStripifier::startResult = false;
    EXPECT_FALSE(StripifyTriangleList(m_List, 6, strip));
    EXPECT_TRUE(strip.Empty());
    // Released after every start, failed or not.
    EXPECT_EQ(3, FakeStripifier::started);
    EXPECT_EQ(3, FakeStripifier::released);

    SetTriangleStripifierHooks(nullptr);
    LogCapture log;
    EXPECT_FALSE(StripifyTriangleList(m_List, 6, strip));
    EXPECT_TRUE(log.Contains("no triangle stripifier"));
}
} // namespace
