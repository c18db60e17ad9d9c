// Root-motion records: which fields each flag set selects, the weighted blend with its sign
// alignment and gravity mean, additive and override layering, and normalized to clip time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/animator/runtime/RootMotion.h"

using namespace tarvel;
using math::xform;

namespace animator_test
{
namespace
{
// Labels in the order Field() counts the xforms, so index 0 is DX and index 7 is TargetX. The
// letter positions in the expected strings below follow the same order.
const char* const kFieldNames[8] = {"DX",        "MotionX",       "MotionStartX",   "MotionStopX",
                                    "PrevRootX", "PrevLeftFootX", "PrevRightFootX", "TargetX"};

// Reaches the eight xforms by index, which relies on them standing next to each other in the
// record from m_DX on, in the order of kFieldNames. The index must stay within 0 to 7; a member
// moved or inserted among them changes what every expected string means.
xform& Field(RootMotionRecord& record, int index)
{
    return (&record.m_DX)[index];
}

// Record whose field i is a translation of (i + 1, 0, 0) turned a quarter about Y.
RootMotionRecord Distinct(float gravity)
{
    RootMotionRecord record;
    InitRootMotionRecord(record);
    // The sine and the cosine of 45 degrees, which make (0, h, 0, h) a unit quaternion for a 90
    // degree turn.
    const float h = std::sqrt(0.5F);
    for (int i = 0; i < 8; ++i)
    {
        // Starting at 1 keeps even field 0 away from the identity, so IsIdentity() tells a written
        // field from an untouched one.
        Field(record, i).t = math::make4(float(i + 1), 0.0F, 0.0F, 0.0F);
        Field(record, i).q = math::make4(0.0F, h, 0.0F, h);
    }
    record.m_GravityWeight = gravity;
    return record;
}

// Compares exactly, since an untouched field must still hold the very values it was initialized
// with. A cleared field with w = 0 does not count as identity.
bool IsIdentity(const xform& x)
{
    return x.t.x == 0.0F && x.t.y == 0.0F && x.t.z == 0.0F && x.q.x == 0.0F && x.q.y == 0.0F &&
           x.q.z == 0.0F && x.q.w == 1.0F && x.s.x == 1.0F;
}

// The legs switch sets the whole range from the first muscle bit up to, but not including, the
// first goal bit. With both switches off the mask stays as constructed.
HumanPoseMask MaskOf(bool root, bool legs)
{
    HumanPoseMask mask;
    if (root)
        mask.Set(kMaskRootBit);
    if (legs)
        for (int bit = kMaskFirstMuscleBit; bit < kMaskFirstGoalBit; ++bit)
            mask.Set(bit);
    return mask;
}

// Each operation starts from a fresh record and its outcome is spelled out as a string, so one
// expected value serves copy, add and lerp. At weight 0.5 a selected field still moves off the
// identity: field 0 gets x = 0.5 and field 7 gets x = 4.
TEST(RootMotionRecord, FlagsSelectTheSameFieldsForCopyAddAndLerp)
{
    struct Case
    {
        int generic, human;
        bool root, legs;
        const char* fields; // one letter per xform: x changed; then g when the gravity weight changed
    };
    const Case cases[] = {
        {0, 1, false, true, "....xxx."},   // legs without root: only the previous-frame xforms
        {1, 0, false, false, "xxxx....g"}, // generic: delta and motion
        {2, 0, false, false, "x.......g"}, // generic 2: delta only
        {0, 1, true, false, "x......xg"},  // human root: delta and target
        {0, 2, true, true, "........"},    // human must be exactly 1
        {0, 0, true, true, "........"},
    };
    const RootMotionRecord source = Distinct(0.8F);
    for (const Case& c : cases)
    {
        const HumanPoseMask mask = MaskOf(c.root, c.legs);
        for (int op = 0; op < 3; ++op)
        {
            RootMotionRecord record;
            InitRootMotionRecord(record);
            if (op == 0)
                CopyRootMotionRecord(record, source, c.generic, c.human, mask);
            else if (op == 1)
                AddRootMotionRecord(record, source, 0.5F, c.generic, c.human, mask);
            else
                LerpRootMotionRecord(record, source, 0.5F, c.generic, c.human, mask);
            std::string changed;
            for (int i = 0; i < 8; ++i)
                changed += IsIdentity(Field(record, i)) ? '.' : 'x';
            if (record.m_GravityWeight != 0.0F)
                changed += 'g';
            EXPECT_EQ(changed, c.fields) << "generic " << c.generic << " human " << c.human << " op " << op;
        }
    }
}

// The weights add up to 0.3 on purpose. Translations are plain weighted sums, so y is 0.1 * 2 =
// 0.2, while gravity is divided by the total weight: (0.02 + 0.04 + 0.09) / 0.3 = 0.5.
TEST(RootMotionRecord, BlendSumsWeightedAndAveragesGravity)
{
    RootMotionRecord a = Distinct(0.2F), b = Distinct(0.4F), c = Distinct(0.9F);
    a.m_DX.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    b.m_DX.t = math::make4(0.0F, 2.0F, 0.0F, 0.0F);
    c.m_DX.t = math::make4(0.0F, 0.0F, 3.0F, 0.0F);
    // The negated quaternion is the same rotation with the opposite sign, which the blend has to
    // align before it sums.
    b.m_DX.q = math::make4(-b.m_DX.q.x, -b.m_DX.q.y, -b.m_DX.q.z, -b.m_DX.q.w);
    const RootMotionRecord* records[] = {&a, &b, &c};
    const float weights[] = {0.1F, 0.1F, 0.1F};
    // Starts full of other values, so anything the blend failed to overwrite would show.
    RootMotionRecord out = Distinct(5.0F);
    BlendRootMotionRecords(out, records, weights, 3, 2, 0, HumanPoseMask());
    EXPECT_FLOAT_EQ(out.m_DX.t.x, 0.1F);
    EXPECT_FLOAT_EQ(out.m_DX.t.y, 0.2F);
    EXPECT_FLOAT_EQ(out.m_DX.t.z, 0.3F);
    // Either sign stands for the same rotation, hence the absolute values.
    EXPECT_NEAR(std::fabs(out.m_DX.q.y), std::sqrt(0.5F), 1e-5F);
    EXPECT_NEAR(std::fabs(out.m_DX.q.w), std::sqrt(0.5F), 1e-5F);
    EXPECT_NEAR(out.m_GravityWeight, 0.5F, 1e-6F);
    // Unselected fields keep the cleared state.
    EXPECT_EQ(out.m_MotionX.t.x, 0.0F);
    // A w of 0 is neither the identity's 1 nor the value out held before the call.
    EXPECT_EQ(out.m_MotionX.q.w, 0.0F);

    // Two records of one rotation with opposite signs: aligned, they do not cancel.
    const RootMotionRecord* opposite[] = {&a, &b};
    // Without the alignment the sum would be 0.1 h - 0.1 h = 0, with no rotation left to
    // normalize.
    BlendRootMotionRecords(out, opposite, weights, 2, 2, 0, HumanPoseMask());
    EXPECT_NEAR(std::fabs(out.m_DX.q.y), std::sqrt(0.5F), 1e-5F);

    // With a total weight of 0 there is nothing to divide by or normalize; the selected fields
    // must come out as the identity and gravity as 0.
    const float zero[] = {0.0F, 0.0F, 0.0F};
    BlendRootMotionRecords(out, records, zero, 3, 1, 0, HumanPoseMask());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(IsIdentity(Field(out, i))) << kFieldNames[i];
    EXPECT_EQ(out.m_GravityWeight, 0.0F);
}

TEST(RootMotionRecord, AddAndLerpLayerOntoTheRecord)
{
    const RootMotionRecord source = Distinct(0.6F);
    RootMotionRecord record;
    InitRootMotionRecord(record);
    record.m_DX.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    record.m_GravityWeight = 0.2F;
    // Adds half the source onto what is there: 1 + 0.5 * 1 = 1.5, and gravity 0.2 + 0.5 * 0.6 =
    // 0.5.
    AddRootMotionRecord(record, source, 0.5F, 2, 0, HumanPoseMask());
    EXPECT_FLOAT_EQ(record.m_DX.t.x, 1.5F);
    EXPECT_FLOAT_EQ(record.m_GravityWeight, 0.5F);

    InitRootMotionRecord(record);
    LerpRootMotionRecord(record, source, 0.5F, 2, 0, HumanPoseMask());
    EXPECT_FLOAT_EQ(record.m_DX.t.x, 0.5F);
    EXPECT_FLOAT_EQ(record.m_GravityWeight, 0.3F);
    // A weight of 1 or more, or NaN, has to give the source's own values without extrapolation or
    // rounding, so the checks are exact.
    for (float weight : {1.0F, 1.5F, NAN})
    {
        InitRootMotionRecord(record);
        LerpRootMotionRecord(record, source, weight, 2, 0, HumanPoseMask());
        EXPECT_EQ(record.m_DX.t.x, 1.0F) << weight;
        EXPECT_EQ(record.m_DX.q.y, source.m_DX.q.y) << weight;
        EXPECT_EQ(record.m_GravityWeight, 0.6F) << weight;
    }
}

// A looping time keeps its fraction, 1.3 giving 0.3 and 0.5 + 0.3 * 1.5 = 0.95 in the clip;
// otherwise it is clamped to 0 to 1. Reverse turns 0.3 into 0.7. A negative looping time keeps its
// sign, so -0.2 lands at 0.2, before the clip's start. The cycle count is the whole part of the
// time, even when the time is clamped.
TEST(RootMotionRecord, NormalizedClipTime)
{
    struct Case
    {
        float time;
        bool loop, reverse;
        float normalized, clipTime, cycles;
    };
    // Start 0.5, stop 2.0.
    const Case cases[] = {
        {1.3F, false, false, 1.0F, 2.0F, 1.0F},   {1.3F, true, false, 0.3F, 0.95F, 1.0F},
        {1.3F, true, true, 0.7F, 1.55F, 1.0F},    {-0.2F, true, false, -0.2F, 0.2F, -0.0F},
        {-0.2F, false, false, 0.0F, 0.5F, -0.0F}, {0.25F, false, true, 0.75F, 1.625F, 0.0F},
    };
    for (const Case& c : cases)
    {
        // No case expects -9, so an output left unwritten fails.
        float n = -9.0F, cycles = -9.0F;
        const float clipTime = NormalizedClipTime(c.time, 0.5F, 2.0F, 0.0F, c.loop, c.reverse, &n, &cycles);
        EXPECT_NEAR(n, c.normalized, 1e-6F) << c.time << " loop " << c.loop << " reverse " << c.reverse;
        EXPECT_NEAR(clipTime, c.clipTime, 1e-6F) << c.time << " loop " << c.loop << " reverse " << c.reverse;
        EXPECT_EQ(cycles, c.cycles) << c.time;
    }
    // The cycle offset shifts the looping fraction only.
    float n = 0.0F;
    // 0.9 + 0.25 = 1.15 wraps to 0.15. The cycle count is optional and is left out here by passing
    // null.
    NormalizedClipTime(0.9F, 0.0F, 1.0F, 0.25F, true, false, &n, nullptr);
    EXPECT_NEAR(n, 0.15F, 1e-6F);
}
} // namespace
} // namespace animator_test
