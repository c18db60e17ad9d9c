// The registry's entries and the callback table: empty at start, set and cleared by modules, and
// the slots in their fixed order.
#include <gtest/gtest.h>

#include "Runtime/audio/AudioModule.h"
#include "Runtime/audio/IAudio.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/player/ModuleInterfaces.h"

namespace
{
class TestPhysics : public IPhysics
{
};

class TestRaycast : public IRaycast
{
};

class TestGate : public IFrameGate
{
public:
    int ShouldUpdateTime() override { return 1; }
};

TEST(ModuleInterfacesTest, EntriesStartEmptyAndSettersStoreAndClear)
{
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    // The player's class registration, which this binary runs at start, installs the audio module.
    EXPECT_EQ(GetIAudio(), &GetAudioModule());
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetITerrainManager(), nullptr);
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetFrameGate(), nullptr);

    TestPhysics physics;
    TestRaycast raycast;
    TestGate gate;
    SetIPhysics(&physics);
    SetIRaycast(&raycast);
    SetFrameGate(&gate);
    EXPECT_EQ(GetIPhysics(), &physics);
    EXPECT_EQ(GetIRaycast(), &raycast);
    EXPECT_EQ(GetFrameGate(), &gate);

    // A module's shut-down clears its entries; callers then see null.
    SetIPhysics(nullptr);
    SetIRaycast(nullptr);
    SetFrameGate(nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetFrameGate(), nullptr);
}

void First() {}
void Last() {}

TEST(ModuleInterfacesTest, CallbackSlotsAreNumberedInTableOrder)
{
    PlayerLoopCallbacks callbacks = {};
    for (int slot = 0; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
    {
        ASSERT_NE(callbacks.Slot(slot), nullptr);
        EXPECT_EQ(*callbacks.Slot(slot), nullptr);
    }
    EXPECT_EQ(callbacks.Slot(-1), nullptr);
    EXPECT_EQ(callbacks.Slot(PlayerLoopCallbacks::kSlotCount), nullptr);

    struct Case
    {
        int slot;
        PlayerLoopCallback PlayerLoopCallbacks::*member;
    };
    const Case cases[] = {
        {0, &PlayerLoopCallbacks::animatorFixedSecondPass},
        {3, &PlayerLoopCallbacks::animatorFixedFirstPass},
        {4, &PlayerLoopCallbacks::physicsFixedSimulate},
        {8, &PlayerLoopCallbacks::physicsSyncTransforms},
        {10, &PlayerLoopCallbacks::physics2DFixedStep},
        {11, &PlayerLoopCallbacks::navMeshUpdate},
        {12, &PlayerLoopCallbacks::animationUpdateSpare},
        {13, &PlayerLoopCallbacks::animationUpdate},
        {14, &PlayerLoopCallbacks::spare14},
        {20, &PlayerLoopCallbacks::spare20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callbacks.Slot(c.slot), &(callbacks.*c.member)) << c.slot;

    *callbacks.Slot(0) = &First;
    *callbacks.Slot(20) = &Last;
    EXPECT_EQ(callbacks.animatorFixedSecondPass, &First);
    EXPECT_EQ(callbacks.spare20, &Last);
    EXPECT_EQ(sizeof(PlayerLoopCallbacks), PlayerLoopCallbacks::kSlotCount * sizeof(PlayerLoopCallback));
}
} // namespace
