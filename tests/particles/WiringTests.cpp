// The player's class registration installs the particle system's clock and its two frame hooks.
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

TEST_F(ParticleTest, PlayerStartupInstallsTheClockAndTheFrameHooks)
{
    SetParticleSystemHost(PlayerHost());
    // Without a time manager the player's clock reads the defaults: frames do nothing.
    EXPECT_FLOAT_EQ(0.02f, ParticleSystem::GetHostFixedDeltaTime());

    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().SetEnabled(false);
    system.Emit(1);
    system.GetMainStore().Resize(0);
    ASSERT_TRUE(system.IsListed());
    // The loop's rendering interface reaches EndUpdateAll: a playing system that stopped
    // emitting and has no particles leaves the list.
    GetFrameRendering().ParticleSystemUpdateAll();
    GetFrameRendering().ParticleSystemEndUpdateAll();
    EXPECT_FALSE(system.IsListed());
    EXPECT_FALSE(system.IsPlaying());
}
