// The registry's entries and the callback table: empty at start, set and cleared by modules, and
// the slots in their fixed order.
#include <gtest/gtest.h>

#include "Runtime/audio/AudioModule.h"
#include "Runtime/audio/IAudio.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/player/ModuleInterfaces.h"

namespace
{
// Overrides nothing: the test only compares its address with what the getter returns.
class TestPhysics : public IPhysics
{
};

class TestRaycast : public IRaycast
{
};

// Hits everything and remembers what it was asked.
class HittingRaycast : public IRaycast
{
public:
    // Reports a hit without filling in the Hit, so a caller under test can rely only on the
    // returned bool.
    bool Raycast(const Ray& ray, float distance, int mask, Hit&) override
    {
        origin = ray.m_Origin;
        askedDistance = distance;
        askedMask = mask;
        return true;
    }
    Vector3f origin;
    float askedDistance = 0.0F;
    int askedMask = 0;
};

class TestGate : public IFrameGate
{
public:
    int ShouldUpdateTime() override { return 1; }
};

TEST(ModuleInterfacesTest, EntriesStartEmptyAndSettersStoreAndClear)
{
    // The entries are shared by the whole process, so these checks hold only if whatever ran
    // earlier in the binary left them empty.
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
    // These objects live on the stack, so the entries must be cleared again before the test
    // returns or they would dangle.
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

TEST(ModuleInterfacesTest, LensFlaresAreHiddenThroughTheInstalledPhysicsRaycast)
{
    HittingRaycast raycast;
    // The flare function is looked up after the raycast is installed, because the getter returns
    // null while there is none.
    GetPhysicsHost().setInterfaces(nullptr, &raycast);
    FlareRaycastFunction flareRaycast = GetFlareRaycastFunction();
    ASSERT_NE(flareRaycast, nullptr);
    Ray ray;
    ray.m_Origin = Vector3f(1.0F, 2.0F, 3.0F);
    ray.m_Direction = Vector3f(0.0F, 0.0F, 1.0F);
    // The mask goes in unsigned and reaches the raycast as an int; 0x30 keeps its value in both.
    // The origin, distance and mask must arrive unchanged.
    EXPECT_TRUE(flareRaycast(ray, 7.5F, 0x30u));
    EXPECT_EQ(raycast.origin.z, 3.0F);
    EXPECT_EQ(raycast.askedDistance, 7.5F);
    EXPECT_EQ(raycast.askedMask, 0x30);
    // Without physics nothing hides a flare.
    GetPhysicsHost().setInterfaces(nullptr, nullptr);
    EXPECT_EQ(GetFlareRaycastFunction(), nullptr);
}

// Never called; the two functions only serve as addresses to store in the first and last slots
// tried below.
void First() {}
void Last() {}

TEST(ModuleInterfacesTest, CallbackSlotsAreNumberedInTableOrder)
{
    // The empty braces set every callback to null, which the loop below checks slot by slot.
    PlayerLoopCallbacks callbacks = {};
    for (int slot = 0; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
    {
        ASSERT_NE(callbacks.Slot(slot), nullptr);
        EXPECT_EQ(*callbacks.Slot(slot), nullptr);
    }
    // Valid slots run from 0 to kSlotCount - 1; one step outside either end gives null instead of
    // a pointer past the table.
    EXPECT_EQ(callbacks.Slot(-1), nullptr);
    EXPECT_EQ(callbacks.Slot(PlayerLoopCallbacks::kSlotCount), nullptr);

    struct Case
    {
        int slot;
        // A pointer to member names a field without an object, so each case can pair a slot number
        // with the field expected there.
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
    // Compares addresses, not values, since all the slots are still null and would look equal.
    // Slot 4, for example, must be the very address of physicsFixedSimulate.
    for (const Case& c : cases)
        EXPECT_EQ(callbacks.Slot(c.slot), &(callbacks.*c.member)) << c.slot;

    *callbacks.Slot(0) = &First;
    *callbacks.Slot(20) = &Last;
    // A write through Slot shows up in the named field, so Slot gives access to the table itself
    // and not to a copy.
    EXPECT_EQ(callbacks.animatorFixedSecondPass, &First);
    EXPECT_EQ(callbacks.spare20, &Last);
    // The table is exactly kSlotCount pointers in size, so a field added without raising the count
    // fails here.
    EXPECT_EQ(sizeof(PlayerLoopCallbacks), PlayerLoopCallbacks::kSlotCount * sizeof(PlayerLoopCallback));
}
} // namespace
