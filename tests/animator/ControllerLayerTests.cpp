// Laying layers onto the output: layer weights, root motion and human poses by layer and mask, and
// the feet pivot with the predicted avatar root.
#include <gtest/gtest.h>

#include "Runtime/animator/runtime/ControllerLayers.h"

using namespace tarvel;
using math::float4;

namespace animator_test
{
namespace
{
TEST(ControllerLayers, LayerWeights)
{
    // Later layers multiply the two weights, 0.5 x 0.5 = 0.25. Layer 0 ignores both and gives 1
    // even with a weight of zero, and for layer 2 a single zero factor silences the layer.
    EXPECT_FLOAT_EQ(LayerMixWeight(1, 0.5F, 0.5F), 0.25F);
    EXPECT_FLOAT_EQ(LayerMixWeight(0, 0.0F, 0.5F), 1.0F);
    EXPECT_FLOAT_EQ(LayerMixWeight(2, 1.0F, 0.0F), 0.0F);
}

TEST(ControllerLayers, MotionOfLayerZeroIsCopiedAndLaterLayersWeighed)
{
    RootMotionRecord layer, output;
    InitRootMotionRecord(layer);
    InitRootMotionRecord(output);
    layer.m_DX.t.x = 2.0F;
    layer.m_PrevRootX.t.x = 5.0F;
    layer.m_GravityWeight = 1.0F;
    // The weight is 0 and the mask is empty, yet layer 0 still replaces the output, so there is a
    // defined base for later layers.
    ApplyLayerMotion(layer, 0, 0.0F, false, output, false, false, HumanPoseMask());
    EXPECT_EQ(output.m_DX.t.x, 2.0F);
    EXPECT_EQ(output.m_PrevRootX.t.x, 5.0F); // the whole record, whatever the mask

    layer.m_DX.t.x = 4.0F;
    // From layer 1 on the weight counts, so a weight of zero leaves the 2.0 from layer 0 in place.
    ApplyLayerMotion(layer, 1, 0.0F, false, output, true, false, HumanPoseMask());
    EXPECT_EQ(output.m_DX.t.x, 2.0F);
    ApplyLayerMotion(layer, 1, 0.5F, false, output, true, false, HumanPoseMask());
    // Blending halfway from 2 to 4 gives 3.
    EXPECT_FLOAT_EQ(output.m_DX.t.x, 3.0F);
    ApplyLayerMotion(layer, 1, 0.5F, true, output, true, false, HumanPoseMask());
    // The additive form adds the weighted delta to what is there: 3 + 0.5 x 4 = 5.
    EXPECT_FLOAT_EQ(output.m_DX.t.x, 5.0F);
}

TEST(ControllerLayers, MassCentrePoseTakesOnlyLayersWithTheRoot)
{
    Human human;
    HumanPose layer, full, massCentre;
    InitHumanPose(layer);
    InitHumanPose(full);
    InitHumanPose(massCentre);
    HumanPoseMask all;
    FullHumanPoseMask(all);
    layer.m_DoFArray[0] = 1.0F;
    // The 0.3 has no effect on layer 0: both poses take the full value of 1.
    ApplyLayerHumanPose(human, layer, all, 0, 0.3F, false, full, massCentre);
    EXPECT_EQ(full.m_DoFArray[0], 1.0F);
    EXPECT_EQ(massCentre.m_DoFArray[0], 1.0F);

    HumanPoseMask noRoot = all;
    noRoot.Set(kMaskRootBit, false);
    layer.m_DoFArray[0] = 3.0F;
    ApplyLayerHumanPose(human, layer, noRoot, 1, 0.5F, false, full, massCentre);
    // The full pose moves halfway from 1 to 3. The mass centre pose stays at 1 because this mask
    // lacks the root.
    EXPECT_FLOAT_EQ(full.m_DoFArray[0], 2.0F);
    EXPECT_EQ(massCentre.m_DoFArray[0], 1.0F);
    ApplyLayerHumanPose(human, layer, all, 1, 0.5F, false, full, massCentre);
    // With the root back in the mask the mass centre pose blends as well, from its own earlier
    // value: 1 + 0.5 x (3 - 1) = 2.
    EXPECT_FLOAT_EQ(massCentre.m_DoFArray[0], 2.0F);
}

// The avatar points at the human held in the same rig, so a rig must not be copied or moved once
// built.
struct PivotRig
{
    ChainedAllocator allocator{16384};
    Human human;
    AvatarConstant avatar;
    AvatarFrameInput input;
    AvatarRunMemory* memory = nullptr;
    AvatarRunWorkspace* workspace = nullptr;
    AvatarRunOutput* output = nullptr;

    PivotRig()
    {
        human.m_Skeleton.Set(NewSkeleton(2, 0, allocator));
        avatar.m_Human.Set(&human);
        memory = NewAvatarRunMemory(allocator);
        workspace = NewAvatarRunWorkspace(avatar, allocator);
        output = NewAvatarRunOutput(avatar, true, allocator);
        // The feet stand at x = -1 and x = 1, so a pivot weight w puts the pivot at -1 + 2w.
        output->m_FullPose->m_GoalArray[0].m_X.t = math::make4(-1.0F, 0.0F, 0.0F, 0.0F);
        output->m_FullPose->m_GoalArray[1].m_X.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    }
};

TEST(ControllerLayers, PivotWeightFollowsThePlantedFoot)
{
    struct Case
    {
        float left, right, weight;
    };
    // Equal speeds give the middle. A moving left foot gives 1.25 / 1.5, about 0.83, which draws
    // the pivot towards the still right foot at x = 0.67, and the last case mirrors it.
    const Case cases[] = {{0.0F, 0.0F, 0.5F}, {1.0F, 0.0F, 1.25F / 1.5F}, {0.0F, 1.0F, 0.25F / 1.5F}};
    for (const Case& c : cases)
    {
        PivotRig rig;
        // The left foot's speed is in the first lane and the right foot's in the third.
        rig.workspace->m_FootSpeeds = math::make4(c.left, 0.0F, c.right, 0.0F);
        UpdateFeetPivotAndPredictRoot(rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace);
        EXPECT_FLOAT_EQ(rig.memory->m_PivotWeight, c.weight) << c.left << " " << c.right;
        EXPECT_FLOAT_EQ(rig.memory->m_Pivot.x, -1.0F + 2.0F * c.weight);
    }
}

TEST(ControllerLayers, PivotShiftsTheDeltaAfterTheFirstEvaluation)
{
    PivotRig rig;
    rig.human.m_Scale = 2.0F;
    rig.memory->m_Pivot = math::make4(0.4F, 3.0F, 0.0F, 0.0F);
    rig.output->m_Motion->m_DX.t = math::make4(0.0F, 0.0F, 1.0F, 0.0F);
    UpdateFeetPivotAndPredictRoot(rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace);
    EXPECT_EQ(rig.output->m_Motion->m_DX.t.x, 0.0F);              // first evaluation: no shift
    EXPECT_FLOAT_EQ(rig.workspace->m_PredictedAvatarX.t.z, 2.0F); // scaled by the human

    rig.memory->m_FirstEval = false;
    // The first call stored a new pivot, so the old one has to be set again to give the second
    // call a known movement.
    rig.memory->m_Pivot = math::make4(0.4F, 3.0F, 0.0F, 0.0F);
    rig.memory->m_PivotWeight = 0.5F;
    rig.input.m_FeetPivotActive = 0.5F;
    UpdateFeetPivotAndPredictRoot(rig.avatar, rig.input, *rig.output, *rig.memory, *rig.workspace);
    // Previous feet at the origin: the pivot moved 0.4 (height ignored), half of it applied.
    EXPECT_FLOAT_EQ(rig.output->m_Motion->m_DX.t.x, 0.2F);
    EXPECT_EQ(rig.output->m_Motion->m_DX.t.y, 0.0F);
}
} // namespace
} // namespace animator_test
