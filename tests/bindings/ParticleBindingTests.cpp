// The particle system seen from script code: records set and read back, null arrays refused
// before anything changes, the explicit-value emit, the seed's float view, the simulation space,
// a restarted simulation left paused, and family playback stopping at a child without a system.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallParticleProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("ParticleProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, ParticleRecordsRoundTripAndNullArraysRaise)
{
    // Lifetime -1 goes, 0 stays; the null arrays raise and leave the two particles; the emitted
    // record has seed 5 and rotation 0; 1065353216 reads as 1.0; space 5 reads as world.
    EXPECT_EQ(
        CallParticleProbe("Records"),
        "2|NullReferenceException|NullReferenceException|NullReferenceException|2|1|5|0|2|1|1|True|False");
}

TEST_F(BindingSceneTest, FamilyPlaybackStopsAtAChildWithoutASystem)
{
    EXPECT_EQ(CallParticleProbe("Family"), "True|True|False");
}
TEST_F(BindingSceneTest, LegacyParticlesCapArraysAndRefuseWrongColourKeys)
{
    EXPECT_EQ(CallParticleProbe("Legacy"), "16250|VeltoException: Array needs to contain exactly 5 Colors "
                                           "for colorAnimation.|5|0.039|0|1|90.0|2");
}

TEST_F(BindingSceneTest, ParticleRenderersAreRenderersWithAMeshAndATileList)
{
    // 1x1 tiles: no list; 2x2: four generated rectangles; a custom list stays until a tile count
    // changes; null is refused and keeps it.
    EXPECT_EQ(
        CallParticleProbe("Renderers"),
        "True,False,True,True,True|True,True|0|4;0,0.5,0.5,0.5;0.5,0.5,0.5,0.5;0,0,0.5,0.5;0.5,0,0.5,0.5|"
        "1;0.25,0.5,0.125,1|NullReferenceException|1;0.25,0.5,0.125,1|2;0,0.5,1,0.5;0,0,1,0.5|True,True");
}
} // namespace
