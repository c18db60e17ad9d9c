/*
 * Plays whole systems through the public calls and Frame(), then checks their state, particle
 * count and raycast budget. Emission and lifetime are set so that the expected counts follow from
 * simple arithmetic. Several tests depend on Stop() ending emission only, while Clear() removes
 * the particles that are left.
 */
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

TEST_F(ParticleTest, StopKeepsPlayingUntilTheLastParticleDies)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().data.rate.SetScalar(50.0f);
    system.Play();
    for (int i = 0; i < 10; ++i)
        Frame(0.05f);
    ASSERT_GT(system.GetParticleCount(), 0);
    system.Stop();
    // Living particles keep the system playing; it counts as stopped once the last one has died.
    EXPECT_TRUE(system.IsPlaying());
    int frames = 0;
    // The limit of 100 frames, or 5 s, keeps the test from hanging if the particles never die.
    while (system.GetParticleCount() > 0 && frames < 100)
    {
        EXPECT_TRUE(system.IsPlaying());
        Frame(0.05f);
        ++frames;
    }
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsListed());
}

TEST_F(ParticleTest, PauseResumesAndStopRestarts)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay = 0.5f;
    system.Play();
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    // Ten frames of 0.1 s make 1 s, of which the start delay takes the first 0.5.
    const float time = system.GetTime();
    EXPECT_NEAR(0.5f, time, 1e-5f);
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    // This frame falls into the pause and must not count. The time is therefore compared exactly
    // after Play() resumes.
    Frame(0.1f);
    system.Play();
    EXPECT_EQ(time, system.GetTime());
    system.Stop();
    // Without Clear(), living particles could keep the system playing, and Play() would not start
    // over from time 0 with the full delay.
    system.Clear();
    system.Play();
    EXPECT_EQ(0.0f, system.GetTime());
    EXPECT_EQ(0.5f, system.GetState().delayRemaining);
}

TEST_F(ParticleTest, EmitAddsAtOnceAndStopsRateEmission)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().data.rate.SetScalar(100.0f);
    system.Play();
    Frame(0.05f);
    const int before = system.GetParticleCount();
    // The ten particles are there at once, without a frame. From then on the rate adds nothing,
    // until Play() is called again and brings about 100 * 0.05 = 5 more per frame.
    system.Emit(10);
    EXPECT_EQ(before + 10, system.GetParticleCount());
    Frame(0.05f);
    EXPECT_EQ(before + 10, system.GetParticleCount());
    system.Play();
    Frame(0.05f);
    EXPECT_GT(system.GetParticleCount(), before + 10);
}

TEST_F(ParticleTest, ScriptParticlesClampLifetimesAndDropTheDead)
{
    ParticleSystem& system = MakeSystem();
    ScriptParticle records[3] = {};
    // The remaining lifetime of 5 is cut to the start lifetime of 2, and the cut is written back
    // into the caller's array. The second record is dead and dropped, so two remain.
    records[0].lifetime = 5.0f, records[0].startLifetime = 2.0f, records[0].size = 3.0f;
    records[1].lifetime = -1.0f, records[1].startLifetime = 2.0f;
    records[2].lifetime = 1.0f, records[2].startLifetime = 2.0f;
    system.SetParticles(records, 3);
    EXPECT_EQ(2, system.GetParticleCount());
    EXPECT_EQ(2.0f, records[0].lifetime);
    ScriptParticle out[8];
    EXPECT_EQ(2, system.GetParticles(out, 8));
    // A zeroed record has no lifetime left, so it adds no particle.
    ScriptParticle dead = {};
    system.EmitParticle(dead);
    EXPECT_EQ(2, system.GetParticleCount());
}

TEST_F(ParticleTest, RaycastBudgetIsSharedThenTopped)
{
    FakeRaycast raycast;
    Clock().raycast = &raycast;
    Clock().raycastBudget = 60;
    ParticleSystem* systems[2] = {&MakeSystem("A"), &MakeSystem("B")};
    const int counts[2] = {100, 10};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& s = *systems[k];
        s.GetEmissionModule().SetEnabled(false);
        s.GetInitialModule().startLifetime.SetScalar(100.0f);
        s.GetCollisionModule().SetEnabled(true);
        s.GetCollisionModule().type = CollisionModule::kWorld;
        s.GetCollisionModule().quality = 1;
        s.Play();
        s.Emit(counts[k]);
    }
    Frame(0.02f);
    // Half of the budget of 60 is 30 for each system. B needs only 10, and the 20 it leaves go to
    // A, which wants 100 and ends at 50.
    EXPECT_EQ(50, systems[0]->GetFrameRaycastBudget());
    EXPECT_EQ(10, systems[1]->GetFrameRaycastBudget());
}

TEST_F(ParticleTest, LowQualityRaycastsEveryFifthFrame)
{
    FakeRaycast raycast;
    Clock().raycast = &raycast;
    ParticleSystem& s = MakeSystem();
    s.GetEmissionModule().SetEnabled(false);
    s.GetInitialModule().startLifetime.SetScalar(100.0f);
    s.GetCollisionModule().SetEnabled(true);
    s.GetCollisionModule().type = CollisionModule::kWorld;
    s.GetCollisionModule().quality = 2;
    s.Play();
    // Three particles stay below the clock's default budget of 4, so a frame that casts shows 3,
    // one ray for each particle.
    s.Emit(3);
    std::vector<int> budgets;
    for (int i = 0; i < 11; ++i)
    {
        Frame(0.02f);
        budgets.push_back(s.GetFrameRaycastBudget());
    }
    // Casting happens on the fifth and tenth frame, at indices 4 and 9; the frames between get no
    // budget.
    const std::vector<int> expected = {0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0};
    EXPECT_EQ(expected, budgets);
}

TEST_F(ParticleTest, DeactivatingClearsAndStops)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    system.Emit(5);
    Frame(0.1f);
    ASSERT_GT(system.GetParticleCount(), 0);
    // Takes effect at once, without another frame, and unlike Stop() does not let the particles
    // live out their time.
    system.GetGameObject()->Deactivate();
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsListed());
}

// 120 frames of 1/60 s on the job scheduler: rate 10, lifetime 1 settles at about ten particles.
TEST_F(ParticleTest, DriverRunsOnTheJobScheduler)
{
    // Must be matched by DestroyJobScheduler() at the end. The checks between use EXPECT, which
    // does not leave the test early, so that call is reached even when one fails.
    CreateJobScheduler();
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().data.rate.SetScalar(10.0f);
    system.GetInitialModule().startLifetime.SetScalar(1.0f);
    system.Play();
    for (int frame = 0; frame < 120; ++frame)
        Frame(1.0f / 60.0f);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetParticleCount(), 9);
    EXPECT_LE(system.GetParticleCount(), 11);
    // 120 steps of 1/60 s make 2 s; the tolerance allows for the rounding that adds up over them.
    EXPECT_NEAR(2.0f, system.GetTime(), 1e-3f);
    DestroyJobScheduler();
}
