// Value constants, arrays and masks: numbering, copies, the mask algebra and the four blends.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animator/ValueArray.h"

using namespace tarvel;
using math::float4;
using math::make4;

namespace
{
// Each call to Values() or Mask() hands out a new object, so a test may change one without
// touching another. They are built from one six-entry constant, one entry per kind, which is why
// index 0 reaches the single value of a kind throughout the tests that use them.
class ValueArrayTest : public ::testing::Test
{
protected:
    // One value of each stored kind: float, int, bool, position, quaternion, scale.
    ValueArrayConstant& Constant()
    {
        // Built on first use and then kept, so the arrays and masks of one test have the same
        // layout and can be passed together to a blend.
        if (m_Constant == nullptr)
        {
            const uint32_t types[] = {kFloatType,    kIntType,        kBoolType,
                                      kPositionType, kQuaternionType, kScaleType};
            m_Constant = BuildValueConstantFromTypes(types, 6, m_Allocator);
        }
        return *m_Constant;
    }
    ValueArray& Values() { return *NewValueArray(Constant(), m_Allocator); }
    ValueMask& Mask(uint8_t value)
    {
        ValueMask& mask = *NewValueMask(Constant(), m_Allocator);
        FillValueMask(mask, value);
        return mask;
    }
    // Bools and quaternions are left as they were, so a test that needs a rotation sets it itself.
    // The position lanes differ to expose swapped lanes: base 4 gives position (4, 5, 6, 0), scale
    // (4, 4, 4, 1) and int 4.
    static void Fill(ValueArray& values, float base)
    {
        values.m_FloatValues[0] = base;
        values.m_IntValues[0] = int32_t(base);
        values.m_PositionValues[0] = make4(base, base + 1, base + 2, 0);
        values.m_ScaleValues[0] = make4(base, base, base, 1);
    }

    ChainedAllocator m_Allocator;
    ValueArrayConstant* m_Constant = nullptr;
};

// A tolerance of 0 asks for equal lanes, used where a value must be copied or computed without
// rounding. Quaternions are compared lane by lane, so q and -q count as different here although
// they are the same rotation.
void ExpectNear4(const float4& expected, const float4& actual, float tolerance = 1e-6F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST_F(ValueArrayTest, BoolsAndTriggersShareOneSequenceAndMasksHaveNoBools)
{
    const uint32_t types[] = {kBoolType, kFloatType, kTriggerType, kBoolType, 2, 5, kTriggerType, kFloatType};
    ValueArrayConstant& constant = *BuildValueConstantFromTypes(types, 8, m_Allocator);
    // Entries 0, 2, 3 and 6 are bools or triggers and are numbered 0, 1, 2, 3 in one run; the
    // floats at entries 1 and 7 get 0 and 1. The codes 2 and 5 take index 0 and move no counter.
    const uint32_t expected[] = {0, 0, 1, 2, 0, 0, 3, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], constant.m_ValueArray[i].m_Index) << i;

    ValueArray& values = *NewValueArray(constant, m_Allocator);
    EXPECT_EQ(4u, values.m_BoolCount);
    EXPECT_EQ(2u, values.m_FloatCount);
    EXPECT_TRUE(ValueIndicesFit(constant, values));

    ValueMask& mask = *NewValueMask(constant, m_Allocator);
    // The value array has four bools where its mask has none and a null pointer, so a loop over
    // mask bools must not take its count from the array.
    EXPECT_EQ(0u, mask.m_BoolCount);
    EXPECT_TRUE(mask.m_BoolValues.IsNull());
    EXPECT_EQ(2u, mask.m_FloatCount);

    // Masked copies never touch bools.
    ValueArray& source = *NewValueArray(constant, m_Allocator);
    source.m_BoolValues[1] = true;
    source.m_FloatValues[1] = 4.0F;
    FillValueMask(mask, 1);
    AssignMaskedValues(source, values, mask);
    EXPECT_FALSE(values.m_BoolValues[1]);
    EXPECT_EQ(4.0F, values.m_FloatValues[1]);

    // Codes without storage give six empty slots.
    const uint32_t none[] = {2, 5, kNoValueType};
    ValueArray& empty = *NewValueArray(*BuildValueConstantFromTypes(none, 3, m_Allocator), m_Allocator);
    for (int slot = 0; slot < kValueSlotCount; ++slot)
        EXPECT_EQ(0u, empty.GetCount(ValueSlot(slot)));
}

TEST_F(ValueArrayTest, DefaultsUniformConstantsClonesAndLookup)
{
    ValueArray& values = Values();
    EXPECT_FALSE(values.m_BoolValues[0]);
    ExpectNear4(make4(0, 0, 0, 1), values.m_QuaternionValues[0], 0.0F);
    ExpectNear4(make4(1, 1, 1, 1), values.m_ScaleValues[0], 0.0F);

    // Entries of a uniform constant are numbered in order within their slot, so the third has
    // index 2. The IDs are set by hand, with 7 twice, to pin down which duplicate a lookup
    // returns.
    ValueArrayConstant& uniform = *NewUniformValueConstant(kPositionType, 3, m_Allocator);
    EXPECT_EQ(2u, uniform.m_ValueArray[2].m_Index);
    uniform.m_ValueArray[0].m_ID = 7;
    uniform.m_ValueArray[1].m_ID = 9;
    uniform.m_ValueArray[2].m_ID = 7;
    EXPECT_EQ(0, IndexOfValueId(&uniform, 7)); // the first of two
    EXPECT_EQ(1, IndexOfValueId(&uniform, 9));
    EXPECT_EQ(-1, IndexOfValueId(&uniform, 8));
    EXPECT_EQ(-1, IndexOfValueId(nullptr, 7));

    // The clone carries the IDs along with the entries, and its count is the smaller of the
    // requested and the source count: 2 of 3 gives 2, 10 of 3 gives 3.
    ValueArrayConstant& clone = *CloneValueConstant(uniform, 2, m_Allocator);
    EXPECT_EQ(2u, clone.m_Count);
    EXPECT_EQ(9u, clone.m_ValueArray[1].m_ID);
    EXPECT_EQ(3u, CloneValueConstant(uniform, 10, m_Allocator)->m_Count); // never past the source
    // With no entries the pointer is null, so readers have to go by the count before they touch
    // the array.
    ValueArrayConstant& none = *NewUniformValueConstant(kFloatType, 0, m_Allocator);
    EXPECT_TRUE(none.m_ValueArray.IsNull());
}

TEST_F(ValueArrayTest, GatherAndScatterFollowTheMapAndSkipMismatches)
{
    const uint32_t sourceTypes[] = {kFloatType, kIntType, kFloatType};
    const uint32_t destinationTypes[] = {kFloatType, kFloatType, kFloatType};
    ValueArrayConstant& from = *BuildValueConstantFromTypes(sourceTypes, 3, m_Allocator);
    ValueArrayConstant& to = *BuildValueConstantFromTypes(destinationTypes, 3, m_Allocator);
    ValueArray& source = *NewValueArray(from, m_Allocator);
    ValueArray& destination = *NewValueArray(to, m_Allocator);
    source.m_FloatValues[0] = 1.0F;
    // Float index 1 belongs to source entry 2, since entry 1 is an int and has its own numbering.
    source.m_FloatValues[1] = 3.0F;
    source.m_IntValues[0] = 5;

    // A gather map has one element per destination entry and names the source entry to read, not
    // an index within a slot. Destination 0 reads source entry 2, whose float index is 1, and gets
    // 3. An element of -1 leaves its destination alone.
    const int32_t gather[] = {2, 1, -1}; // entry 1 is an int: skipped
    GatherValues(from, source, to, destination, gather);
    EXPECT_EQ(3.0F, destination.m_FloatValues[0]);
    EXPECT_EQ(0.0F, destination.m_FloatValues[1]);
    EXPECT_EQ(0.0F, destination.m_FloatValues[2]);

    // A scatter map runs the other way: one element per source entry, naming the destination
    // entry. Source entry 0 holds 1 and lands in destination entry 2.
    const int32_t scatter[] = {2, 0, -1};
    ScatterValues(from, source, to, destination, scatter);
    EXPECT_EQ(1.0F, destination.m_FloatValues[2]);

    // An index past its slot is skipped, not written.
    to.m_ValueArray[1].m_Index = 40;
    // Both ends of this pair are floats, so the type check lets it through; what stops the write
    // is index 40 against a slot of three floats.
    const int32_t wide[] = {-1, 0, -1};
    GatherValues(from, source, to, destination, wide);
    EXPECT_EQ(0.0F, destination.m_FloatValues[1]);
}

TEST_F(ValueArrayTest, MaskAlgebra)
{
    ValueMask& mask = Mask(0);
    ValueMask& other = Mask(0);
    other.m_FloatValues[0] = 2; // a nonzero flag other than 1
    mask.m_IntValues[0] = 1;

    // Uniting adds flags and clears none: the int flag stays 1 although the other mask has 0
    // there.
    UniteValueMask(mask, other);
    EXPECT_EQ(2, mask.m_FloatValues[0]); // copied as it is
    EXPECT_EQ(1, mask.m_IntValues[0]);

    // Intersecting keeps a flag where both masks are nonzero, so the float flag survives and the
    // int flag falls to 0.
    IntersectValueMask(mask, other);
    EXPECT_EQ(2, mask.m_FloatValues[0]);
    EXPECT_EQ(0, mask.m_IntValues[0]);

    // Refilled with ones because the float flag is still 2 from the steps above, and the flips
    // below are checked with flags of 0 and 1.
    FillValueMask(mask, 1);
    mask.m_ScaleValues[0] = 0;
    FlipValueMask(mask);
    EXPECT_EQ(0, mask.m_FloatValues[0]);
    EXPECT_EQ(1, mask.m_ScaleValues[0]);
    FlipValueMask(mask);
    EXPECT_EQ(1, mask.m_FloatValues[0]);
    EXPECT_EQ(0, mask.m_ScaleValues[0]);

    // Assigning copies zeros too, unlike uniting: the position flag was 1 after the two flips and
    // becomes 0.
    AssignValueMask(mask, other);
    EXPECT_EQ(2, mask.m_FloatValues[0]);
    EXPECT_EQ(0, mask.m_PositionValues[0]);
}

TEST_F(ValueArrayTest, WeightedSumWithDefaultsOppositeQuaternionsAndInts)
{
    ValueArray& a = Values();
    ValueArray& b = Values();
    ValueArray& defaults = Values();
    ValueArray& output = Values();
    Fill(a, 4.0F);
    Fill(b, 8.0F);
    Fill(defaults, 2.0F);
    const float4 q = math::simd::normalize(make4(0.1F, 0.2F, 0.3F, 0.9F));
    a.m_QuaternionValues[0] = q;
    b.m_QuaternionValues[0] = math::simd::neg(q);
    const ValueArray* inputs[] = {&a, &b};
    ValueMask& mask = Mask(1);

    // The defaults take the weight the inputs leave over: in the first case 1 + 2 + 0.5 * 2 = 4.
    // Ints are not mixed but taken from one input. The defaults do not compete for that choice:
    // their share of 0.5 is the largest there, yet the int is 4 from the first input and not 2.
    struct Case
    {
        float w0, w1;
        float position; // x lane
        int32_t chosenInt;
    } cases[] = {
        {0.25F, 0.25F, 0.25F * 4 + 0.25F * 8 + 0.5F * 2, 4}, // defaults fill the missing half
        {0.5F, 0.5F, 6.0F, 4},                               // weights sum to 1: no defaults; first of equals
        {0.25F, 0.75F, 7.0F, 8},                             // the heaviest input's ints
    };
    for (const Case& c : cases)
    {
        const float weights[] = {c.w0, c.w1};
        WeightedSumValues(&defaults, output, inputs, weights, 2, mask);
        EXPECT_FLOAT_EQ(c.position, output.m_PositionValues[0].x) << c.w0 << "," << c.w1;
        EXPECT_FLOAT_EQ(c.position, output.m_FloatValues[0]);
        EXPECT_FLOAT_EQ(c.position, output.m_ScaleValues[0].x);
        EXPECT_EQ(c.chosenInt, output.m_IntValues[0]);
    }

    // q and -q at equal weights blend to q, not to a zero vector.
    const float equal[] = {0.5F, 0.5F};
    // Null defaults are accepted here, where the weights sum to 1. Added lane by lane, 0.5 * q and
    // 0.5 * -q would cancel, so one sign has to be turned before the sum.
    WeightedSumValues(nullptr, output, inputs, equal, 2, mask);
    ExpectNear4(q, output.m_QuaternionValues[0]);

    // Unmasked values stay as they are.
    output.m_FloatValues[0] = -1.0F;
    ValueMask& none = Mask(0);
    // A blend that ignored the mask would leave 6 here, so the -1 shows that nothing was written.
    WeightedSumValues(&defaults, output, inputs, equal, 2, none);
    EXPECT_EQ(-1.0F, output.m_FloatValues[0]);
}

TEST_F(ValueArrayTest, LayerOverrideWeightsAndTheUnwrittenMask)
{
    ValueArray& defaults = Values();
    ValueArray& layer = Values();
    Fill(defaults, 1.0F);
    Fill(layer, 9.0F);
    layer.m_QuaternionValues[0] = math::simd::normalize(make4(0, 0.6F, 0, 0.8F));
    ValueMask& layerMask = Mask(1);

    // The base of the blend is the output's 5, or the defaults' 1 where the unwritten flag is set.
    // At weight 0.5 the float is therefore 5 + 0.5 * 4 = 7 in the first case and 1 * 0.5 + 9 * 0.5
    // = 5 in the second. Ints switch to the layer's 9 once the weight is above 0.5.
    struct Case
    {
        float weight;
        bool unwritten;
        int32_t expectedInt;
        float expectedFloat;
    } cases[] = {
        {0.5F, false, 5, 5.0F + 0.5F * 4.0F}, // exactly 0.5 keeps the output's own int
        {0.5F, true, 1, 5.0F},                // ...or the defaults' when nothing wrote it yet
        {0.51F, false, 9, 5.0F * 0.49F + 9.0F * 0.51F},
        {1.0F, true, 9, 9.0F}, // copies the layer whatever the base
    };
    for (const Case& c : cases)
    {
        // LayerValues changes both the output and the unwritten mask, so each case starts with new
        // ones.
        ValueArray& output = Values();
        Fill(output, 5.0F);
        ValueMask& unwritten = Mask(c.unwritten ? 1 : 0);
        LayerValues(defaults, layer, layerMask, c.weight, kLayerOverride, output, unwritten);
        EXPECT_EQ(c.expectedInt, output.m_IntValues[0]) << c.weight;
        if (c.weight >= 1.0F)
        {
            EXPECT_EQ(9.0F, output.m_FloatValues[0]);
            ExpectNear4(layer.m_PositionValues[0], output.m_PositionValues[0], 0.0F);
            ExpectNear4(layer.m_QuaternionValues[0], output.m_QuaternionValues[0], 0.0F);
        }
        else
        {
            EXPECT_FLOAT_EQ(c.expectedFloat, output.m_FloatValues[0]) << c.weight;
        }
        // Every written value's flag is cleared, on each path.
        EXPECT_EQ(0, unwritten.m_IntValues[0]);
        EXPECT_EQ(0, unwritten.m_FloatValues[0]);
        EXPECT_EQ(0, unwritten.m_QuaternionValues[0]);
    }
}

TEST_F(ValueArrayTest, AdditiveLayerStartsFromDefaultsAndUndoesASubtraction)
{
    ValueArray& defaults = Values();
    Fill(defaults, 2.0F);
    defaults.m_QuaternionValues[0] = math::simd::normalize(make4(0.2F, 0, 0, 0.98F));
    ValueArray& values = Values();
    Fill(values, 7.0F);
    values.m_QuaternionValues[0] = math::simd::normalize(make4(0.1F, 0.5F, -0.2F, 0.8F));
    const ValueArray& original = *[&]
    {
        ValueArray& copy = Values();
        // The source comes first and the destination second, the reverse of AssignValueMask. The
        // copy is needed because SubtractReferenceValues overwrites values in place.
        AssignValueArray(values, copy);
        return &copy;
    }();
    ValueMask& all = Mask(1);

    // values -> differences from the reference, then applied onto that reference with weight 1.
    SubtractReferenceValues(defaults, values, all);
    // 7 minus the reference's 2.
    EXPECT_FLOAT_EQ(5.0F, values.m_FloatValues[0]);
    ValueArray& output = Values();
    Fill(output, 100.0F); // stale output that the unwritten flags must hide
    ValueMask& unwritten = Mask(1);
    // With the flags set the difference goes onto the defaults: 2 + 5 = 7. Built on the stale
    // output it would be 105.
    LayerValues(defaults, values, all, 1.0F, kLayerAdditive, output, unwritten);
    EXPECT_FLOAT_EQ(7.0F, output.m_FloatValues[0]);
    ExpectNear4(original.m_PositionValues[0], output.m_PositionValues[0], 1e-5F);
    ExpectNear4(original.m_ScaleValues[0], output.m_ScaleValues[0], 1e-5F);
    ExpectNear4(original.m_QuaternionValues[0], output.m_QuaternionValues[0], 1e-5F);

    // A weighted difference of weight 0 changes nothing.
    ValueArray& target = Values();
    Fill(target, 3.0F);
    AddWeightedDifference(original, defaults, target, 0.0F, all);
    EXPECT_EQ(3.0F, target.m_FloatValues[0]);
    ExpectNear4(make4(3, 4, 5, 0), target.m_PositionValues[0], 0.0F);
    // Adds the first array minus the second, times the weight, to what the target holds: 3 + (7 -
    // 2) * 1 = 8.
    AddWeightedDifference(original, defaults, target, 1.0F, all);
    EXPECT_FLOAT_EQ(8.0F, target.m_FloatValues[0]);
}

TEST(TransformHelpersTest, WeightAndNlerp)
{
    math::xform a = math::IdentityXform();
    math::xform b = math::IdentityXform();
    a.t = make4(0, 0, 0, 0);
    b.t = make4(2, 4, 6, 0);
    b.s = make4(3, 3, 3, 1);
    // At weight 0.5 a plain lane blend of w = 1 and w = -1 would give 0 and nothing to normalize,
    // so the signs must be aligned first.
    b.q = make4(0, 0, 0, -1); // the same rotation through the other sign
    math::xform out;
    NlerpXform(out, a, b, math::splat4(0.5F));
    ExpectNear4(make4(1, 2, 3, 0), out.t, 0.0F);
    ExpectNear4(make4(2, 2, 2, 1), out.s, 0.0F);
    ExpectNear4(make4(0, 0, 0, 1), out.q);

    math::xform x = math::IdentityXform();
    x.t = make4(2, 2, 2, 2);
    x.q = math::simd::normalize(make4(0, 1, 0, 1));
    x.s = make4(5, 5, 5, 5);
    // Weight 0 gives the identity transform, not zeros: translation goes to 0, but scale goes to 1
    // and the rotation to (0, 0, 0, 1).
    WeightXform(out, x, math::splat4(0.0F));
    ExpectNear4(make4(0, 0, 0, 0), out.t, 0.0F);
    ExpectNear4(make4(0, 0, 0, 1), out.q);
    ExpectNear4(make4(1, 1, 1, 1), out.s, 0.0F);

    float4 v;
    // Each lane has its own weight, so 4 * 0.25 = 1 in x up to 4 * 1 = 4 in w.
    LerpVector4(v, make4(0, 0, 0, 0), make4(4, 4, 4, 4), make4(0.25F, 0.5F, 0.75F, 1.0F));
    ExpectNear4(make4(1, 2, 3, 4), v, 0.0F);
    // The result is 1 + (3 - 1) * 2 = 5 in each lane; v still holds (1, 2, 3, 4) from the blend
    // above and is overwritten, not added to.
    AddScaledDifferenceVector4(v, make4(1, 1, 1, 1), make4(3, 3, 3, 3), make4(1, 1, 1, 1), math::splat4(2));
    ExpectNear4(make4(5, 5, 5, 5), v, 0.0F);
}
} // namespace
