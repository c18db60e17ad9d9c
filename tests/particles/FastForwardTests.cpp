/*
 * Checks the ways a particle system jumps through time: Simulate with and without a restart,
 * prewarming in Play, and catching up after culling. Each test sets rate, lifetime and duration
 * first, because the jump uses them, and then compares the clock, the play state and the particle
 * count with the steady state, which is rate times lifetime. The culling test also installs
 * renderer hooks that read a file-level render mode, so it can change the mode midway.
 */
#include <algorithm>
#include <cmath>

#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// The hooks are plain functions without a context argument, so the mode reaches them through this
// static.
int s_RenderMode = 0;
int RenderModeHook(ParticleSystem&)
{
    return s_RenderMode;
}
bool InSceneHook(ParticleSystem&)
{
    return true;
}
const ParticleSystemRendererHooks s_Hooks = {&RenderModeHook, &InSceneHook, nullptr};
} // namespace

TEST_F(ParticleTest, SimulateDeadNonLoopingSystemEndsStoppedAndEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 2.0f;
    system.GetInitialModule().startLifetime.SetScalar(3.0f);
    // The last particle is born before 2 s and lives 3 s, so nothing can be alive after 5 s, well
    // before the 10 s asked for.
    system.Simulate(10.0f, true);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_EQ("", LogText());
}

TEST_F(ParticleTest, SimulateEndsPausedAndSeeksTheLastLifetime)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().data.rate.SetScalar(10.0f);
    system.GetInitialModule().startLifetime.SetScalar(1.0f);
    system.GetSettings().lengthInSec = 3.0f;
    system.Simulate(100.0f, true);
    EXPECT_TRUE(system.IsPaused());
    EXPECT_FALSE(system.IsListed());
    // Only the last lifetime (plus the part of a fixed step) is simulated: 100 - 1 - f, then 1 + f.
    const float f = std::fmod(100.0f, 0.02f);
    // Here f is almost 0, so the seek goes to 99, which is 0 in the 3 s cycle, and one more second
    // gives a time near 1. The outer fmod folds the sum back into the cycle.
    EXPECT_NEAR(std::fmod(std::fmod(100.0f - 1.0f - f, 3.0f) + 1.0f + f, 3.0f), system.GetTime(), 0.03f);
    EXPECT_GE(system.GetParticleCount(), 9);
    EXPECT_LE(system.GetParticleCount(), 11);

    system.Simulate(0.5f, false);
    EXPECT_TRUE(system.IsPaused());
}

TEST_F(ParticleTest, PrewarmedSystemIsFullAtTheFirstFrame)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().prewarm = true;
    system.GetEmissionModule().data.rate.SetScalar(10.0f);
    system.GetInitialModule().startLifetime.SetScalar(1.0f);
    system.Play();
    // The clock still reads the start of the cycle although a full lifetime of particles, about 10
    // * 1, already exists.
    EXPECT_EQ(0.0f, system.GetTime());
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetParticleCount(), 9);
}

TEST_F(ParticleTest, PrewarmPrecisionIssueIsLoggedAndStops)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().prewarm = true;
    // Floats near 1000000 are 0.0625 apart, so adding a step of 0.02 there changes nothing.
    system.SetStartLifetime(1000000.0f);
    system.Play();
    EXPECT_TRUE(Logged(
        "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a "
        "too large value."));
    EXPECT_EQ(0, system.GetParticleCount());
    Frame(0.02f);
    EXPECT_TRUE(system.IsStopped());
}

TEST_F(ParticleTest, CulledSystemIsResimulatedWhenSeen)
{
    SetParticleSystemRendererHooks(&s_Hooks);
    s_RenderMode = 0;
    ParticleSystem& system = MakeSystem();
    system.GetSettings().lengthInSec = 2.0f;
    system.GetInitialModule().startLifetime.SetScalar(1.0f);
    system.Play();
    ASSERT_TRUE(system.CanBeProcedural());
    system.OnBecameInvisible();
    EXPECT_TRUE(system.GetState().culled);
    EXPECT_FALSE(system.IsListed());
    EXPECT_EQ(0, system.GetParticleCount());

    // The state is set by hand to make the gap exact. cullTime is taken before the clock moves, so
    // the system has been away for 5 s.
    system.GetState().time = 1.0f;
    system.GetState().numLoops = 3;
    system.GetState().cullTime = Clock().time;
    Clock().time += 5.0;
    system.OnBecameVisible();
    // Re-simulated as Simulate(5 + 1 + 3 * 2 = 12, restart): the seek lands at cycle time
    // fmod(12 - 1 - f, 2) + 1 + f.
    const float f = std::fmod(12.0f, 0.02f);
    const float expected = std::fmod(std::fmod(12.0f - 1.0f - f, 2.0f) + 1.0f + f, 2.0f);
    // The expected time comes out near 0, as 11 mod 2 + 1 = 2 wraps round. A system time just
    // under 2 is then almost 2 away by plain difference, though close on the cycle.
    const float apart = std::fabs(expected - system.GetTime());
    EXPECT_LT(std::min(apart, 2.0f - apart), 0.03f); // on the cycle, 0 and 2 meet
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GT(system.GetParticleCount(), 0);

    // The same system that was culled in mode 0 stays unculled in this mode.
    s_RenderMode = 1; // stretched billboards
    system.OnBecameInvisible();
    EXPECT_FALSE(system.GetState().culled);
}

TEST_F(ParticleTest, ProceduralAndStepwiseSimulationAgree)
{
    ParticleSystem& a = MakeSystem("Procedural");
    ParticleSystem& b = MakeSystem("Stepwise");
    for (ParticleSystem* s : {&a, &b})
    {
        s->GetSettings().randomSeed = 3;
        s->GetShapeModule().SetEnabled(false);
        s->GetEmissionModule().data.rate.SetScalar(5.0f);
        s->GetInitialModule().startLifetime.SetScalar(2.0f);
    }
    b.GetState().supportsProcedural = false; // forces the step-by-step path
    a.Simulate(5.0f, true);
    b.Simulate(5.0f, true);
    // Makes sure the two systems really took different paths; otherwise the comparison below would
    // prove nothing.
    EXPECT_TRUE(a.CanBeProcedural());
    // Steady state of rate 5 and lifetime 2 either way; the closed form may round one particle
    // at the lifetime's edge differently.
    EXPECT_NEAR(a.GetParticleCount(), b.GetParticleCount(), 1);
    EXPECT_NEAR(10, a.GetParticleCount(), 1);
}
