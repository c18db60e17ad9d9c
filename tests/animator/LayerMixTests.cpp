// A layer's clip slots: sampled curves into values with defaults and mask flags, the reference
// table of integer values, start and stop reference values, and the mix of the slots.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animator/runtime/LayerMix.h"

using namespace tarvel;
using math::float4;

namespace animator_test
{
namespace
{
// One position, one rotation, one scale, two floats and one integer.
struct LayerRig
{
    ChainedAllocator allocator{16384};
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    ValueMask* mask = nullptr;
    // Each table gives the index of a value's first sample, or -1 for no curve. The position takes
    // samples 0 to 2, the scale 3 to 5, the first float 6 and the integer 7, which makes the 8
    // samples the tests pass.
    int16_t positions[1] = {0};
    int16_t rotations[1] = {-1};
    int16_t scales[1] = {3};
    int16_t floats[2] = {6, -1};
    int16_t integers[1] = {7};
    // An integer curve does not hold the value itself: its sample is an index into this table.
    int32_t references[3] = {100, 200, 300};
    AnimationSetClip entry;

    LayerRig()
    {
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType,
                                  kFloatType,    kFloatType,      kIntType};
        constant = BuildValueConstantFromTypes(types, 6, allocator);
        defaults = NewValueArray(*constant, allocator);
        values = NewValueArray(*constant, allocator);
        mask = NewValueMask(*constant, allocator);
        defaults->m_QuaternionValues[0] = math::make4(0.0F, 0.0F, 0.0F, 1.0F);
        // The second float has no curve, so this default must come through sampling unchanged.
        defaults->m_FloatValues[1] = 9.0F;
        defaults->m_IntValues[0] = 55;
        entry.m_Tables[kPositionTable] = positions;
        entry.m_Tables[kRotationTable] = rotations;
        entry.m_Tables[kScaleTable] = scales;
        entry.m_Tables[kFloatTable] = floats;
        entry.m_Tables[kIntegerTable] = integers;
        entry.m_ReferenceData = references;
        entry.m_ReferenceCount = 3;
    }
};

TEST(LayerMix, SamplesFillValuesAndMaskFlags)
{
    LayerRig rig;
    const float samples[8] = {1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 0.5F, 2.7F};
    ClipSamplesToValues(*rig.defaults, rig.entry, samples, 8, 4, *rig.values, *rig.mask);
    const ValueArray& v = *rig.values;
    EXPECT_EQ(v.m_PositionValues[0].z, 3.0F);
    // The three samples fill only x, y and z. The fourth component is set to 0 for positions and
    // to 1 for scales.
    EXPECT_EQ(v.m_PositionValues[0].w, 0.0F);
    EXPECT_EQ(v.m_ScaleValues[0].x, 4.0F);
    EXPECT_EQ(v.m_ScaleValues[0].w, 1.0F);
    EXPECT_EQ(v.m_QuaternionValues[0].w, 1.0F); // no curve: the default
    EXPECT_EQ(rig.mask->m_QuaternionValues[0], 0);
    EXPECT_EQ(rig.mask->m_PositionValues[0], 1);
    EXPECT_EQ(v.m_FloatValues[0], 0.5F);
    EXPECT_EQ(v.m_FloatValues[1], 9.0F);
    EXPECT_EQ(rig.mask->m_FloatValues[1], 0);
    // The default of 55 is replaced, as the value has a curve.
    EXPECT_EQ(v.m_IntValues[0], 300); // 2.7 reads entry 2

    // Samples outside the reference table give instance id 0.
    struct Case
    {
        float sample;
        int32_t id;
    };
    // The index drops its fraction, so 1.99 reads entry 1. The sample -0.5 would also be cut to 0
    // and read 100, so the sign has to be tested on the float, before conversion. NaN cannot be
    // converted to an integer at all and must be caught there too.
    const Case cases[] = {{0.0F, 100}, {1.99F, 200}, {3.0F, 0}, {-0.5F, 0},
                          {-1.0F, 0},  {1.0e9F, 0},  {NAN, 0}};
    for (const Case& c : cases)
    {
        float s[8] = {1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 0.5F, c.sample};
        ClipSamplesToValues(*rig.defaults, rig.entry, s, 8, 4, *rig.values, *rig.mask);
        EXPECT_EQ(rig.values->m_IntValues[0], c.id) << c.sample;
    }
}

TEST(LayerMix, ReferenceValuesOfTheWrittenValues)
{
    LayerRig rig;
    ClipMuscleConstant clip;
    // Curve i starts at i and stops at 10 + i, so each result tells which curve it was read from:
    // the position's z at stop is 12, from curve 2.
    for (int i = 0; i < 8; ++i)
        clip.m_ValueArrayDelta.push_back(muscle::ValueDelta{float(i), float(10 + i)});
    const float samples[8] = {};
    // Run here for the mask alone, which tells ClipReferenceValues which values the clip wrote.
    ClipSamplesToValues(*rig.defaults, rig.entry, samples, 8, 4, *rig.values, *rig.mask);
    ValueArray* start = NewValueArray(*rig.constant, rig.allocator);
    ValueArray* stop = NewValueArray(*rig.constant, rig.allocator);
    // A marker that must survive, because the mask flag of this value is 0.
    stop->m_FloatValues[1] = -3.0F;
    ClipReferenceValues(clip, rig.entry, *rig.mask, *start, *stop);
    EXPECT_EQ(start->m_PositionValues[0].y, 1.0F);
    EXPECT_EQ(stop->m_PositionValues[0].z, 12.0F);
    EXPECT_EQ(stop->m_ScaleValues[0].x, 13.0F);
    EXPECT_EQ(stop->m_FloatValues[0], 16.0F);
    EXPECT_EQ(stop->m_FloatValues[1], -3.0F); // not written by the clip
    // The reference value of an integer is the plain number from curve 7. It is not looked up in
    // the reference table, where index 7 would be out of range and give 0.
    EXPECT_EQ(start->m_IntValues[0], 7);
}

TEST(LayerMix, SlotsMixIntoTheLayerAndItsSnapshot)
{
    LayerRig rig;
    ValueArray* a = NewValueArray(*rig.constant, rig.allocator);
    ValueArray* b = NewValueArray(*rig.constant, rig.allocator);
    ValueArray* layer = NewValueArray(*rig.constant, rig.allocator);
    ValueArray* output = NewValueArray(*rig.constant, rig.allocator);
    ValueArray* snapshot = NewValueArray(*rig.constant, rig.allocator);
    ValueMask* snapshotMask = NewValueMask(*rig.constant, rig.allocator);
    FillValueMask(*rig.mask, 1);
    a->m_FloatValues[0] = 1.0F;
    b->m_FloatValues[0] = 3.0F;
    // Differs from slot a's 1, so the results show whether the first slot was read from the slot
    // array or from the output.
    output->m_FloatValues[0] = 2.0F;

    ValueArray* slots[2] = {a, b};
    const float one[1] = {1.0F};
    // Layer 0 with one full slot: the slot is the output.
    EXPECT_TRUE(MixLayerValues(*rig.defaults, *rig.mask, slots, one, 1, *layer, snapshot, snapshotMask,
                               output, false));
    // The snapshot receives the 2 of the output and not the 1 of slot a, since for layer 0 the
    // output stands in for the first slot.
    EXPECT_EQ(snapshot->m_FloatValues[0], 2.0F);
    EXPECT_EQ(snapshotMask->m_FloatValues[0], 1);
    EXPECT_FALSE(
        MixLayerValues(*rig.defaults, *rig.mask, slots, one, 1, *layer, nullptr, nullptr, nullptr, false));
    // Without an output the single slot is copied into the layer, and the call returns false
    // because the layer still has to be laid down.
    EXPECT_EQ(layer->m_FloatValues[0], 1.0F);

    const float transition[2] = {0.75F, 0.25F};
    EXPECT_FALSE(MixLayerValues(*rig.defaults, *rig.mask, slots, transition, 2, *layer, nullptr, nullptr,
                                nullptr, false));
    // 0.75 * 1 + 0.25 * 3 = 1.5, with both slots read from the array.
    EXPECT_FLOAT_EQ(layer->m_FloatValues[0], 1.5F);
    // Layer 0's first slot is read from the output.
    EXPECT_FALSE(MixLayerValues(*rig.defaults, *rig.mask, slots, transition, 2, *layer, nullptr, nullptr,
                                output, false));
    // The output's 2 replaces the 1 of slot a: 0.75 * 2 + 0.25 * 3 = 2.25.
    EXPECT_FLOAT_EQ(layer->m_FloatValues[0], 2.25F);
    // Reading the first slot from the output must not leave the caller's slot array changed.
    EXPECT_EQ(slots[0], a);

    rig.defaults->m_FloatValues[0] = 4.0F;
    // With no slots the layer takes the defaults, and neither the slots nor the weights count.
    MixLayerValues(*rig.defaults, *rig.mask, slots, transition, 0, *layer, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(layer->m_FloatValues[0], 4.0F);
}

TEST(LayerMix, MotionAndPoseCopyOneSlotAndBlendSeveral)
{
    RootMotionRecord a, b, layer, snapshot;
    // Each record is brought to a known state first, as the fields not set below also enter the
    // blend.
    for (RootMotionRecord* r : {&a, &b, &layer, &snapshot})
        InitRootMotionRecord(*r);
    a.m_DX.t.x = 1.0F;
    a.m_GravityWeight = 1.0F;
    b.m_DX.t.x = 3.0F;
    const RootMotionRecord* slots[2] = {&a, &b};
    const float one[1] = {1.0F};
    MixLayerMotion(slots, one, 1, layer, &snapshot, true, false, HumanPoseMask());
    EXPECT_EQ(layer.m_DX.t.x, 1.0F);
    // A single slot goes to the snapshot as well as to the layer.
    EXPECT_EQ(snapshot.m_DX.t.x, 1.0F);
    const float weights[2] = {0.75F, 0.25F};
    MixLayerMotion(slots, weights, 2, layer, nullptr, true, false, HumanPoseMask());
    EXPECT_FLOAT_EQ(layer.m_DX.t.x, 1.5F);
    // Only a carries a gravity weight, and b adds 0 from its initial state: 0.75 * 1 + 0.25 * 0.
    EXPECT_FLOAT_EQ(layer.m_GravityWeight, 0.75F);

    HumanPose p, q, mixed, copy;
    for (HumanPose* pose : {&p, &q, &mixed, &copy})
        InitHumanPose(*pose);
    p.m_DoFArray[3] = 1.0F;
    q.m_DoFArray[3] = 3.0F;
    const HumanPose* poses[2] = {&p, &q};
    MixLayerHumanPose(poses, weights, 2, mixed, &copy);
    EXPECT_FLOAT_EQ(mixed.m_DoFArray[3], 1.5F);
    // The copy receives the finished mix, 0.75 * 1 + 0.25 * 3 = 1.5, and not one of the input
    // poses.
    EXPECT_FLOAT_EQ(copy.m_DoFArray[3], 1.5F);
}
} // namespace
} // namespace animator_test
