/*
 * Covers how frame time becomes simulation steps and what those steps do to emission, gravity,
 * lifetimes and seeds, along with the repair of stored settings. The stepping tests set up a
 * system, call Play, move time on with Frame and then read the system's clock or its particle
 * store. Where automatic emission would disturb them, Quiet turns it off and particles are put in
 * with Emit. Emission counts, step lengths, random numbers and conversions are checked by calling
 * their functions directly, with the test holding any accumulator between calls.
 */
#include <cmath>
#include <cstdlib>

#include <unistd.h>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ChildRun.h"

using namespace particle_test;

namespace
{
// Emission off: the tests of the step put in the particles they watch.
void Quiet(ParticleSystem& system)
{
    // Emit still adds particles with this module off, so the tests decide exactly when a particle
    // appears.
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
}
} // namespace

TEST(ParticleSteps, StepLengths)
{
    struct Case
    {
        float dt, step;
        int steps;
    };
    // A frame is cut into the fewest equal steps no longer than 0.03: 0.1 / 0.03 is 3.3, hence 4
    // steps of 0.025, and 0.031 just misses a single step and becomes two.
    const Case cases[] = {{0.1f, 0.025f, 4}, {0.03f, 0.03f, 1}, {0.031f, 0.0155f, 2}, {0.01f, 0.01f, 1}};
    for (const Case& c : cases)
    {
        const float step = ParticleSystem::GetStepLength(false, c.dt);
        EXPECT_FLOAT_EQ(c.step, step) << c.dt;
        // Rounding absorbs the float error of the division, which may come out just under a whole
        // number.
        EXPECT_EQ(c.steps, int(std::lround(c.dt / step))) << c.dt;
    }
}

TEST_F(ParticleTest, FramesRunWholeStepsAndPlaybackSpeedScales)
{
    ParticleSystem& system = MakeSystem();
    Quiet(system);
    // Long enough that the clock does not wrap during the test.
    system.GetSettings().lengthInSec = 100.0f;
    system.Play();
    Frame(0.1f);
    EXPECT_FLOAT_EQ(0.1f, system.GetTime());
    // The four steps of 0.025 use up the frame, so nothing is carried to the next one.
    EXPECT_NEAR(0.0f, system.GetState().accumulatedTime, 1e-6f);
    // At speed 2 a frame of 0.02 adds 0.04, taking the clock from 0.1 to 0.14.
    system.GetSettings().speed = 2.0f;
    Frame(0.02f);
    EXPECT_FLOAT_EQ(0.14f, system.GetTime());
}

TEST_F(ParticleTest, TinyFramesChangeNothing)
{
    ParticleSystem& system = MakeSystem();
    Quiet(system);
    system.Play();
    // Taken after Play, so it includes this system. A frame too short to simulate must neither
    // drop it from the active list nor age its particles.
    const int listed = ParticleSystem::GetActiveCount();
    system.Emit(3);
    Frame(0.00005f);
    EXPECT_EQ(listed, ParticleSystem::GetActiveCount());
    EXPECT_EQ(0.0f, system.GetTime());
    EXPECT_EQ(1.0f, system.GetMainStore().lifetime[0]);
}

TEST_F(ParticleTest, StartDelayHoldsTheSteps)
{
    ParticleSystem& system = MakeSystem();
    Quiet(system);
    system.GetSettings().startDelay = 1.0f;
    system.Play();
    // Four frames of 0.25 use up the delay of 1 exactly, because 0.25 has no rounding error in
    // binary. The fifth frame is the first to move the clock.
    for (int i = 0; i < 4; ++i)
        Frame(0.25f);
    EXPECT_EQ(0.0f, system.GetTime());
    Frame(0.25f);
    EXPECT_FLOAT_EQ(0.25f, system.GetTime());
}

TEST_F(ParticleTest, SettingsAreTwentyBytesAndClampedOnRead)
{
    ParticleSystemSettings settings;
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer writer;
    writer.GetCachedWriter().Init(&cacher);
    settings.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    EXPECT_EQ(20u, bytes.Size());

    struct Case
    {
        float length, speed, lifetime;
        int maxParticles;
        float expectLength, expectSpeed, expectLifetime;
        int expectMax;
    };
    // The first row lies below each lower limit and the second tests the upper ones. Speed 3 and
    // maximum 7 are in range and have to come through unchanged.
    const Case cases[] = {{0.0f, -1.0f, 0.01f, -5, 0.1f, 0.0f, 0.05f, 0},
                          {200000.0f, 3.0f, 1e6f, 7, 100000.0f, 3.0f, 100000.0f, 7}};
    for (const Case& c : cases)
    {
        ParticleSystem& source = MakeSystem();
        source.GetSettings().lengthInSec = c.length;
        source.GetSettings().speed = c.speed;
        source.GetInitialModule().startLifetime.SetScalar(c.lifetime);
        source.GetInitialModule().maxNumParticles = c.maxParticles;
        DynamicArray<uint8_t> data;
        MemoryCacheWriter out(data);
        BinaryWriteTransfer write;
        write.GetCachedWriter().Init(&out);
        source.TransferEntry(write);
        write.GetCachedWriter().CompleteWriting();

        ParticleSystem& target = MakeSystem();
        MemoryCacheReader in(data);
        BinaryReadTransfer read;
        read.GetCachedReader().Init(&in, 0, data.Size());
        target.TransferEntry(read);
        // Reading has to end exactly where the data ends, which shows that both directions handle
        // the same fields.
        EXPECT_EQ(data.Size(), read.GetCachedReader().EndReading());
        EXPECT_FLOAT_EQ(c.expectLength, target.GetSettings().lengthInSec);
        EXPECT_FLOAT_EQ(c.expectSpeed, target.GetSettings().speed);
        EXPECT_FLOAT_EQ(c.expectLifetime, target.GetInitialModule().startLifetime.GetScalar());
        EXPECT_EQ(c.expectMax, target.GetInitialModule().maxNumParticles);
        EXPECT_TRUE(target.GetInitialModule().GetEnabled());
    }
}

TEST_F(ParticleTest, SeedsAndRandomValues)
{
    EXPECT_NEAR(0.5841397f, RandomFromSeed(0, 0), 1e-7f);
    const Rand fresh(0);
    // Each word is the one before times 1812433253 plus 1, modulo 2^32: 0, 1, 1812433254,
    // 1900727103.
    EXPECT_EQ(0u, fresh.x);
    EXPECT_EQ(1u, fresh.y);
    EXPECT_EQ(1812433254u, fresh.z);
    EXPECT_EQ(1900727103u, fresh.w);

    ParticleSystem& system = MakeSystem();
    system.GetSettings().randomSeed = 7;
    system.GetSettings().looping = true;
    uint32_t firstSeeds[2];
    Vector3f firstPositions[2];
    for (int run = 0; run < 2; ++run)
    {
        // Restarts the system without moving time, so with seed 7 both runs have to emit the same
        // first particle.
        system.Simulate(0.0f, true);
        system.Emit(1);
        firstSeeds[run] = system.GetMainStore().randomSeed[0];
        firstPositions[run] = system.GetMainStore().position[0];
    }
    EXPECT_EQ(firstSeeds[0], firstSeeds[1]);
    EXPECT_EQ(firstPositions[0], firstPositions[1]);

    // Seed 0 asks for a fresh seed at each restart, so the two runs must differ.
    system.GetSettings().randomSeed = 0;
    for (int run = 0; run < 2; ++run)
    {
        system.Simulate(0.0f, true);
        system.Emit(1);
        firstSeeds[run] = system.GetMainStore().randomSeed[0];
    }
    EXPECT_NE(firstSeeds[0], firstSeeds[1]);
}

// The counter is process-wide: the first fresh seed is checked in a process of its own.
TEST(ParticleSeeds, FirstFreshSeedIs4920)
{
    // The child branch. It returns before the code that starts a process, so the child does not
    // start another.
    if (getenv("VELTO_PARTICLE_SEED_CHILD") != nullptr)
    {
        EXPECT_EQ(4920u, NextFreshParticleSeed());
        EXPECT_EQ(4921u, NextFreshParticleSeed());
        return;
    }
    char self[4096];
    // readlink writes no terminating zero, so one byte is kept free for the one added below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    // Set before the start because the child inherits the environment, and removed afterwards so
    // that a repeated run in this process does not take the child branch.
    setenv("VELTO_PARTICLE_SEED_CHILD", "1", 1);
    const test_support::ChildRun run =
        test_support::RunChild({self, "--gtest_filter=ParticleSeeds.FirstFreshSeedIs4920"});
    unsetenv("VELTO_PARTICLE_SEED_CHILD");
    EXPECT_EQ(0, run.status) << run.output;
}

TEST_F(ParticleTest, RateEmissionCarriesFractions)
{
    EmissionData emission;
    // 16 per second over steps of 1/64 s is 0.25 particles a step, so the first whole particle is
    // due in the fourth. These values are exact in binary, which allows equal comparisons.
    emission.rate.SetScalar(16.0f);
    float accumulator[2] = {0.0f, 0.0f};
    const int expected[] = {0, 0, 0, 1};
    for (int step = 0; step < 4; ++step)
    {
        int total, rate;
        emission.ComputeEmitCount(accumulator, Vector3f(0, 0, 0), step / 64.0f, (step + 1) / 64.0f,
                                  1.0f / 64.0f, 5.0f, total, rate);
        EXPECT_EQ(expected[step], total) << step;
        // The first slot holds the spacing between particles in steps, 1 / 0.25 = 4.
        EXPECT_EQ(4.0f, accumulator[0]);
    }
}

TEST_F(ParticleTest, BurstWindows)
{
    EmissionData emission;
    emission.rate.SetScalar(0.0f);
    emission.m_BurstCount = 3;
    // Counts of 1, 10 and 100 make each burst a digit of the total, so the sum tells which ones
    // fired.
    emission.burstTime[0] = 0.0f, emission.burstCount[0] = 1;
    emission.burstTime[1] = 4.995f, emission.burstCount[1] = 10;
    emission.burstTime[2] = 5.0f, emission.burstCount[2] = 100;
    float accumulator[2] = {0.0f, 0.0f};
    int total, rate;
    // Looping: the step wraps from 4.99 to 0.01.
    emission.ComputeEmitCount(accumulator, Vector3f(0, 0, 0), 4.99f, 0.01f, 0.02f, 5.0f, total, rate);
    // All three fire: 4.995 and 5.0 before the wrap, 0.0 after it.
    EXPECT_EQ(111, total);
    // Not looping: the cycle ends at 5.0, the window before it.
    emission.ComputeEmitCount(accumulator, Vector3f(0, 0, 0), 4.99f, 5.0f, 0.01f, 5.0f, total, rate);
    // The burst at exactly 5.0 is left out, since the end of the window does not belong to it.
    EXPECT_EQ(10, total);
}

// A stored burst count above the four slots is cut to four.
TEST_F(ParticleTest, BurstCountIsClampedToTheSlots)
{
    ParticleSystem& system = MakeSystem();
    EmissionData& data = system.GetEmissionModule().data;
    data.m_BurstCount = 200;
    for (int i = 0; i < 4; ++i)
        data.burstTime[i] = 0.0f, data.burstCount[i] = 1;
    system.CheckConsistency();
    EXPECT_EQ(4, data.m_BurstCount);
    // One particle from each of the four slots. Counting with the stored 200 would read past the
    // arrays.
    EXPECT_EQ(4, data.CountBursts(0.0f, 1.0f));
}

TEST_F(ParticleTest, RateParticlesAreSpreadOverTheStep)
{
    ParticleSystem& system = MakeSystem();
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(10.0f);
    system.GetState().playing = true;
    // A spacing of 0.1 steps and no carried remainder, so particle i is born i x 0.1 steps apart
    // from the first. Its age is 0.002 x i seconds, up to 0.018 for the last.
    system.GetState().emissionAccumulator[0] = 0.1f;
    system.GetState().emissionAccumulator[1] = 0.0f;
    const float dt = 0.02f;
    system.EmitOverTime(system.GetMainStore(), 0.0f, dt, 10, 10, 0.0f);
    ParticleSystemParticles& p = system.GetMainStore();
    ASSERT_EQ(10u, p.GetCount());
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_NEAR(i * 0.1f * dt, p.startLifetime[i] - p.lifetime[i], 1e-6f) << i;
}

TEST_F(ParticleTest, GravityFromThePhysicsModule)
{
    ParticleSystem& system = MakeSystem();
    Quiet(system);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.Play();
    system.Emit(1);
    // Clears the start speed, so that what is read after the frame comes from gravity alone: -9.81
    // x 0.02 = -0.1962.
    system.GetMainStore().velocity[0] = Vector3f(0, 0, 0);
    Frame(0.02f);
    EXPECT_NEAR(-0.1962f, system.GetMainStore().velocity[0].y, 1e-6f);
    EXPECT_EQ(0.0f, system.GetMainStore().velocity[0].x);

    // Without a physics module there is no gravity to read, and the velocity has to stay at zero.
    Clock().physics = nullptr;
    system.GetMainStore().velocity[0] = Vector3f(0, 0, 0);
    Frame(0.02f);
    EXPECT_EQ(Vector3f(0, 0, 0), system.GetMainStore().velocity[0]);
}

TEST_F(ParticleTest, NegativeLifetimeFromTheCurveIsZero)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().startLifetime.SetScalar(-1.0f);
    system.Play();
    ParticleSystemParticles& p = system.GetMainStore();
    // Makes the slot by hand, because Start fills in an existing particle and is called here
    // directly for index 0.
    p.Resize(1);
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};
    Matrix4x4f identity;
    identity.SetIdentity();
    system.GetInitialModule().Start(c, identity, 0, 0.0f);
    EXPECT_EQ(0.0f, p.lifetime[0]);
    EXPECT_EQ(0.0f, p.startLifetime[0]);
    // Its normalized age is the end of life, not 0/0.
    EXPECT_EQ(1.0f, NormalizedAge(p.lifetime[0], p.startLifetime[0]));
}

TEST(ParticleFloatRules, ConversionsSaturate)
{
    // A plain cast of a float outside the integer's range is undefined in C++, so these helpers
    // clamp first and turn NaN into 0.
    EXPECT_EQ(INT32_MAX, SaturateToInt32(1e12f));
    EXPECT_EQ(INT32_MIN, SaturateToInt32(-1e12f));
    EXPECT_EQ(0, SaturateToInt32(std::nanf("")));
    // Conversion cuts towards zero; rounding down would give -4.
    EXPECT_EQ(-3, SaturateToInt32(-3.7f));
    EXPECT_EQ(UINT32_MAX, SaturateToUInt32(1e12f));
    EXPECT_EQ(0u, SaturateToUInt32(-5.0f));
    // The sort key of an age above 53687 s stays positive.
    EXPECT_EQ(INT32_MAX, SaturateToInt32(100000.0f * 40000.0f));
}
