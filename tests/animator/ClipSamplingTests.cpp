// Clip sampling: dense frames, the keyframe stream and its cache, constant values, the curve
// numbering across the three parts, clip memories and the damping step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/runtime/ClipSampling.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Hands out memory filled with NaN bytes and keeps count of what is still held.
class PoisonAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so at the minimum of 16
        // a request for 20 bytes becomes 32.
        void* block = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) / 16 * 16);
        // Four such bytes read as NaN in a float and -1 in an int32_t, so a field used before it
        // is set spoils the expected value instead of passing as zero.
        std::memset(block, 0xFF, size);
        m_Live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        // A pointer that is not held, such as one given back twice, fails here, and the assertion
        // returns before free is reached.
        ASSERT_EQ(m_Live.erase(pointer), 1U);
        std::free(pointer);
    }
    // Blocks still held when a test stops early are released here; leaks are reported only where a
    // test checks Live().
    ~PoisonAllocator() override
    {
        for (void* block : m_Live)
            std::free(block);
    }
    size_t Live() const { return m_Live.size(); }

private:
    std::set<void*> m_Live;
};

// c[3] is the value at the key's time and c[2] the slope per second from there: {0, 0, 2, 1} gives
// 2 * 0.25 + 1 = 1.5 a quarter second later. The two higher coefficients are zero in each key
// whose value is checked.
struct Key
{
    int32_t curve;
    float c[4];
};

// Appends one frame of keys to a stream.
void AddFrame(std::vector<uint32_t>& words, float time, const std::vector<Key>& keys)
{
    // A frame is its time, its key count, then five words per key: 8 bytes plus 20 for each key.
    // Floats are stored by their bits, so they are copied rather than converted.
    uint32_t word = 0;
    std::memcpy(&word, &time, 4);
    words.push_back(word);
    words.push_back(uint32_t(keys.size()));
    for (const Key& key : keys)
    {
        words.push_back(uint32_t(key.curve));
        for (float c : key.c)
        {
            std::memcpy(&word, &c, 4);
            words.push_back(word);
        }
    }
}

// Samples lie frame by frame with the curves side by side, so curve c of frame f is at f * curves
// + c. The counts are not checked against the array, which lets a test build a clip that is short
// of samples.
muscle::DenseClip Dense(int32_t frames, uint32_t curves, float rate, float begin, std::vector<float> samples)
{
    muscle::DenseClip dense;
    dense.m_FrameCount = frames;
    dense.m_CurveCount = curves;
    dense.m_SampleRate = rate;
    dense.m_BeginTime = begin;
    dense.m_SampleArray = std::move(samples);
    return dense;
}

TEST(ClipSampling, DenseFramesInterpolateAndClamp)
{
    // Two curves, three frames at 30 per second from 1.0 s.
    const muscle::DenseClip dense = Dense(3, 2, 30.0F, 1.0F, {0.0F, 100.0F, 10.0F, 200.0F, 30.0F, 400.0F});
    struct Case
    {
        float time;
        float curve0, curve1;
    };
    // At 1.05 s the position is 0.05 * 30 = 1.5 frames, halfway from 10 to 30 and from 200 to 400.
    // Half a frame early gives 0 - 0.5 * 10 = -5 and 100 - 0.5 * 100 = 50. The huge times need
    // clamping before the frame number becomes an integer, since converting an out-of-range float
    // is undefined.
    const Case cases[] = {
        {1.05F, 20.0F, 300.0F},              // frames 1 and 2, r = 0.5
        {1.0F, 0.0F, 100.0F},                // frame 0
        {50.0F, 30.0F, 400.0F},              // past the end: the last frame
        {1.0F - 0.5F / 30.0F, -5.0F, 50.0F}, // under a frame early: extrapolates frames 0 and 1
        {0.0F, 0.0F, 100.0F},                // earlier: frame 0
        {-3.0e38F, 0.0F, 100.0F},            // far out of the integer range
        {3.0e38F, 30.0F, 400.0F},
    };
    for (const Case& c : cases)
    {
        float out[2] = {};
        SampleDenseClip(dense, c.time, out);
        EXPECT_NEAR(out[0], c.curve0, 1e-3F) << "t = " << c.time;
        EXPECT_NEAR(out[1], c.curve1, 1e-3F) << "t = " << c.time;
        // Sampling a single curve must agree with sampling them all, at the clamped and
        // extrapolated times too.
        EXPECT_NEAR(SampleDenseCurve(dense, 1, c.time), c.curve1, 1e-3F) << "t = " << c.time;
    }
    // Curve 2 is one past the last, and must give zero rather than the first sample of the next
    // frame.
    EXPECT_EQ(SampleDenseCurve(dense, 2, 1.0F), 0.0F);
}

TEST(ClipSampling, DenseWithoutItsFramesSamplesZero)
{
    const muscle::DenseClip noFrames = Dense(0, 2, 30.0F, 0.0F, {});
    // Three frames of two curves need six samples and only four are there, so even the frames that
    // are present are not used.
    const muscle::DenseClip shortArray = Dense(3, 2, 30.0F, 0.0F, {1.0F, 2.0F, 3.0F, 4.0F});
    for (const muscle::DenseClip* dense : {&noFrames, &shortArray})
    {
        // Starting from 7 shows that the zeros are written, not just left over.
        float out[2] = {7.0F, 7.0F};
        SampleDenseClip(*dense, 10.0F, out);
        EXPECT_EQ(out[0], 0.0F);
        EXPECT_EQ(out[1], 0.0F);
        EXPECT_EQ(SampleDenseCurve(*dense, 1, 10.0F), 0.0F);
    }
}

class StreamedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Clip.curveCount = 2;
        // Both curves are keyed at 0 s but only curve 0 again at 1 s, so curve 1 has to carry its
        // first key across that frame. The empty frame at 1e30 closes the stream beyond any time
        // sampled here.
        AddFrame(m_Clip.data, 0.0F, {{0, {0.0F, 0.0F, 2.0F, 1.0F}}, {1, {0.0F, 0.0F, 0.0F, 5.0F}}});
        AddFrame(m_Clip.data, 1.0F, {{0, {0.0F, 0.0F, 0.0F, 9.0F}}});
        AddFrame(m_Clip.data, 1.0e30F, {});
        // Built once the curve count and the frames are in place, and freed in TearDown with the
        // same allocator.
        NewStreamedClipCache(m_Clip, m_Cache, m_Allocator);
    }
    void TearDown() override { FreeStreamedClipCache(m_Cache, m_Allocator); }

    PoisonAllocator m_Allocator;
    muscle::StreamedClip m_Clip;
    StreamedClipCache m_Cache;
};

TEST_F(StreamedFixture, CubicSegmentsAndForwardWalk)
{
    float out[2] = {};
    SampleStreamedClip(m_Clip, m_Cache, 0.25F, out);
    EXPECT_FLOAT_EQ(out[0], 1.5F); // 2 * 0.25 + 1
    EXPECT_FLOAT_EQ(out[1], 5.0F);
    const int32_t afterFirst = m_Cache.m_Offset;
    // The offset counts bytes: the first frame has an 8 byte head and two keys of 20, so the next
    // read starts at 48.
    EXPECT_EQ(afterFirst, 8 + 2 * 20);
    // Sampling the same time again must not consume another frame.
    SampleStreamedClip(m_Clip, m_Cache, 0.25F, out);
    EXPECT_EQ(m_Cache.m_Offset, afterFirst);

    // A key takes effect at exactly its own time: the old segment would give 2 * 1 + 1 = 3 here,
    // the new one gives 9.
    EXPECT_FLOAT_EQ(SampleStreamedCurve(m_Clip, m_Cache, 0, 1.0F), 9.0F);
    EXPECT_FLOAT_EQ(SampleStreamedCurve(m_Clip, m_Cache, 1, 1.0F), 5.0F);
    // Going back replays the stream from its start up to 0.5 s.
    EXPECT_FLOAT_EQ(SampleStreamedCurve(m_Clip, m_Cache, 0, 0.5F), 2.0F);
    // After the rewind only the first frame has been read again, so the offset is back at 48.
    EXPECT_EQ(m_Cache.m_Offset, afterFirst);
    EXPECT_EQ(SampleStreamedCurve(m_Clip, m_Cache, 2, 0.5F), 0.0F);
}

TEST(ClipSampling, DamagedStreamsStayInsideTheirData)
{
    PoisonAllocator allocator;
    muscle::StreamedClip clip;
    clip.curveCount = 2;
    // Curve 1 is first keyed at 2 s; keys for curves 7 and -1 do not exist; no closing frame, and a
    // last frame whose key count runs past the data.
    AddFrame(clip.data, 0.0F,
             {{0, {0.0F, 0.0F, 1.0F, 0.0F}}, {7, {1.0F, 1.0F, 1.0F, 1.0F}}, {-1, {1.0F, 1.0F, 1.0F, 1.0F}}});
    AddFrame(clip.data, 2.0F, {{1, {0.0F, 0.0F, 0.0F, 4.0F}}});
    AddFrame(clip.data, 3.0F, {});
    // The frame has no keys, so the last word in the data is its key count.
    clip.data.back() = 0x7FFFFFFF;
    StreamedClipCache cache;
    NewStreamedClipCache(clip, cache, allocator);

    float out[2] = {};
    SampleStreamedClip(clip, cache, 1.0F, out);
    EXPECT_FLOAT_EQ(out[0], 1.0F);
    EXPECT_EQ(out[1], 0.0F); // not keyed yet: zero, not the allocator's bytes
    // Reads through all the frames: curve 0 is still on its first segment, slope 1 for 100
    // seconds, and curve 1 has picked up its key at 2 s.
    SampleStreamedClip(clip, cache, 100.0F, out);
    EXPECT_FLOAT_EQ(out[0], 100.0F);
    EXPECT_FLOAT_EQ(out[1], 4.0F);
    // The data is counted in words and the offset in bytes, hence the factor of 4.
    EXPECT_LE(size_t(cache.m_Offset), clip.data.size() * 4);
    FreeStreamedClipCache(cache, allocator);
    EXPECT_EQ(allocator.Live(), 0U);
}

// One streamed curve (2t + 1), one dense curve, three constants.
muscle::Clip ThreePartClip()
{
    muscle::Clip clip;
    clip.m_StreamedClip.curveCount = 1;
    AddFrame(clip.m_StreamedClip.data, 0.0F, {{0, {0.0F, 0.0F, 2.0F, 1.0F}}});
    AddFrame(clip.m_StreamedClip.data, 1.0e30F, {});
    // Two frames one second apart, so 0.5 s falls midway between 10 and 20 and gives 15.
    clip.m_DenseClip = Dense(2, 1, 1.0F, 0.0F, {10.0F, 20.0F});
    clip.m_ConstantClip.data = {7.0F, 8.0F, 9.0F};
    return clip;
}

TEST(ClipSampling, CurvesNumberAcrossTheThreeParts)
{
    PoisonAllocator allocator;
    const muscle::Clip clip = ThreePartClip();
    EXPECT_EQ(ClipCurveCount(clip), 5U);
    ClipMemory* memory = NewClipMemory(clip, 5, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_ConstantCount, 3U);
    // One slot more than the clip's five curves; its -1 must survive, which shows that nothing is
    // written past the end.
    std::vector<float> out(6, -1.0F);
    SampleClip(clip, 0.5F, *memory, out.data());
    EXPECT_EQ(out, (std::vector<float>{2.0F, 15.0F, 7.0F, 8.0F, 9.0F, -1.0F}));
    const float expected[] = {2.0F, 15.0F, 7.0F, 8.0F, 9.0F, 0.0F};
    // Curve 5 does not exist: reading it alone gives zero, whereas the full sampling leaves its
    // slot untouched.
    for (uint32_t curve = 0; curve < 6; ++curve)
        EXPECT_EQ(SampleClipCurve(clip, 0.5F, *memory, curve), expected[curve]) << "curve " << curve;
    FreeClipMemory(memory, allocator);

    // Without a dense part the constants follow the streamed values directly.
    muscle::Clip noDense = ThreePartClip();
    noDense.m_DenseClip = muscle::DenseClip();
    // One streamed curve and three constants make four, so the constants move up to slots 1 to 3.
    memory = NewClipMemory(noDense, 4, allocator);
    std::fill(out.begin(), out.end(), -1.0F);
    SampleClip(noDense, 0.5F, *memory, out.data());
    EXPECT_EQ(out, (std::vector<float>{2.0F, 7.0F, 8.0F, 9.0F, -1.0F, -1.0F}));
    FreeClipMemory(memory, allocator);
    // Freeing null is allowed and must leave the count of live blocks alone.
    FreeClipMemory(nullptr, allocator);
    EXPECT_EQ(allocator.Live(), 0U);
}

TEST(ClipSampling, CallerCurveCountBoundsTheConstantTail)
{
    PoisonAllocator allocator;
    const muscle::Clip clip = ThreePartClip();
    struct Case
    {
        uint32_t curveCount;
        uint32_t constants;
        uint32_t written;
    };
    // Fewer curves than the streamed and dense parts hold give no constants (not a wrapped count);
    // more than the clip holds give only the constants it has.
    const Case cases[] = {{0, 0, 2}, {1, 0, 2}, {3, 1, 3}, {5, 3, 5}, {40, 3, 5}};
    // Streamed and dense curves take two slots whatever the caller asks for, so a count of 0 still
    // writes 2 and the output buffer must have room for them. A count of 3 leaves 3 - 2 = 1
    // constant, and 40 stops at the three there are.
    for (const Case& c : cases)
    {
        ClipMemory* memory = NewClipMemory(clip, c.curveCount, allocator);
        EXPECT_EQ(memory->m_ConstantCount, c.constants) << c.curveCount;
        EXPECT_EQ(ClipOutputCount(clip, c.curveCount), c.written) << c.curveCount;
        std::vector<float> out(8, -1.0F);
        SampleClip(clip, 0.0F, *memory, out.data());
        for (size_t i = c.written; i < out.size(); ++i)
            EXPECT_EQ(out[i], -1.0F) << c.curveCount << " wrote slot " << i;
        FreeClipMemory(memory, allocator);
    }
    EXPECT_EQ(allocator.Live(), 0U);
}

TEST(ClipSampling, AnimatorClipMemoriesSizeTheSharedOutput)
{
    PoisonAllocator allocator;
    ClipMuscleConstant small;
    small.m_Clip.data = ThreePartClip();
    ClipMuscleConstant large;
    large.m_Clip.data = ThreePartClip();
    // With ten constants this clip has 1 + 1 + 10 = 12 curves against 5 in the small one. Entry 1
    // gets no clip at all.
    large.m_Clip.data.m_ConstantClip.data.resize(10, 1.0F);

    AnimationSetClip entries[3];
    entries[0].m_Clip = &small;
    entries[0].m_CurveCount = 1;
    entries[2].m_Clip = &large;
    entries[2].m_CurveCount = 4;
    AnimationSet set;
    set.m_ClipCount = 3;
    set.m_Clips = entries;

    struct Case
    {
        bool onlyNeeded;
        uint32_t outputCount;
        uint32_t largeConstants;
    };
    // The shared output is sized for the largest need among the clips. With all curves that is 12;
    // with only the needed ones the large clip asks for 4, of which 4 - 2 = 2 are constants, and
    // the small one still writes 2.
    const Case cases[] = {{false, 12, 10}, {true, 4, 2}};
    for (const Case& c : cases)
    {
        AnimatorClipMemories* memories = NewAnimatorClipMemories(set, c.onlyNeeded, allocator);
        ASSERT_NE(memories, nullptr);
        EXPECT_EQ(memories->m_ClipCount, 3U);
        EXPECT_NE(memories->m_Memories[0], nullptr);
        // An entry without a clip keeps its place with a null memory, so memories and entries
        // share the same index.
        EXPECT_EQ(memories->m_Memories[1], nullptr);
        EXPECT_EQ(memories->m_Memories[2]->m_ConstantCount, c.largeConstants);
        EXPECT_EQ(memories->m_Output->m_Count, c.outputCount);
        // The allocator hands out 0xFF bytes, so a zero in the last slot means the output was
        // cleared on creation.
        EXPECT_EQ(memories->m_Output->m_Values[c.outputCount - 1], 0.0F);
        FreeAnimatorClipMemories(memories, allocator);
        EXPECT_EQ(allocator.Live(), 0U);
    }

    AnimationSetClip empty[2];
    set.m_ClipCount = 2;
    set.m_Clips = empty;
    AnimatorClipMemories* memories = NewAnimatorClipMemories(set, false, allocator);
    EXPECT_EQ(memories->m_Memories[0], nullptr);
    EXPECT_EQ(memories->m_Memories[1], nullptr);
    // With no clip in the set there is nothing to write, so the output exists but has no values
    // array.
    EXPECT_EQ(memories->m_Output->m_Count, 0U);
    EXPECT_EQ(memories->m_Output->m_Values, nullptr);
    FreeAnimatorClipMemories(memories, allocator);
    FreeAnimatorClipMemories(nullptr, allocator);
    EXPECT_EQ(allocator.Live(), 0U);
}

TEST(ClipSampling, DampFloatStepsTowardTheTarget)
{
    struct Case
    {
        float dampTime, value, target, dt, expected;
    };
    // With positive damping the results match value + (target - value) * |dt| / (dampTime + |dt|):
    // 0.1 / 0.2 moves halfway, a negative step counts by its size, and a zero step changes
    // nothing. Damping of zero or less jumps to the target, even when dt is zero.
    const Case cases[] = {
        {0.1F, 0.0F, 1.0F, 0.1F, 0.5F},  {0.1F, 0.0F, 1.0F, -0.1F, 0.5F}, {0.0F, 0.0F, 1.0F, 0.1F, 1.0F},
        {-1.0F, 3.0F, 1.0F, 0.0F, 1.0F}, {0.1F, 2.0F, 1.0F, 0.0F, 2.0F},
    };
    for (const Case& c : cases)
    {
        DampedFloat damped{c.dampTime, c.value};
        DampFloat(damped, c.target, c.dt);
        EXPECT_FLOAT_EQ(damped.m_Value, c.expected) << c.dampTime << " " << c.dt;
    }
}
} // namespace
} // namespace animator_test
