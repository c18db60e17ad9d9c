/*
 * Checks how a parent system drives its child systems through the birth, death and collision slots
 * of its sub module. Most tests link two systems by pointer, silence the parent's own emission,
 * emit a known number by hand and step frames until the child's particle count can be predicted
 * exactly. Others skip the frame loop and call the request, lookback or emission step directly.
 * The pointers are plain links, so a chain of systems may also lead back to itself.
 */
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
void Burst(ParticleSystem& child, int count)
{
    EmissionData& e = child.GetEmissionModule().data;
    e.rate.SetScalar(10.0f);
    e.m_BurstCount = 1;
    e.burstTime[0] = 0.0f;
    e.burstCount[0] = uint16_t(count);
}
} // namespace

// The parent's three particles live 0.1 s and ten frames cover 0.2 s, so all die: 3 deaths times a
// burst of 10 is 30. The child's rate of 10 adds nothing to that, and its lifetime of 5 s keeps
// every particle countable.
TEST_F(ParticleTest, DeathChildEmitsItsBurstPerParentDeath)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    Burst(child, 10);
    child.GetInitialModule().startLifetime.SetScalar(5.0f);
    parent.GetEmissionModule().SetEnabled(false);
    parent.GetInitialModule().startLifetime.SetScalar(0.1f);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    parent.Play();
    parent.Emit(3);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_EQ(0, parent.GetParticleCount());
    EXPECT_EQ(30, child.GetParticleCount());
    EXPECT_TRUE(child.GetState().isSubEmitter);
    EXPECT_TRUE(child.IsPlaying());
}

TEST_F(ParticleTest, BirthChildFollowsDelayAndLength)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    child.GetEmissionModule().data.rate.SetScalar(100.0f);
    child.GetSettings().startDelay = 0.5f;
    child.GetSettings().looping = false;
    child.GetSettings().lengthInSec = 1.0f;
    child.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetEmissionModule().SetEnabled(false);
    parent.GetShapeModule().SetEnabled(false);
    parent.GetInitialModule().startLifetime.SetScalar(3.0f);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterBirth = &child;
    parent.Play();
    parent.Emit(1);
    // The value -1 means no child particle has been seen yet; firstFrame is set once, while
    // lastFrame moves on with each frame that still has particles.
    int firstFrame = -1, lastFrame = -1;
    for (int frame = 1; frame <= 100; ++frame)
    {
        Frame(0.02f);
        if (child.GetParticleCount() > 0)
        {
            if (firstFrame < 0)
                firstFrame = frame;
            lastFrame = frame;
        }
    }
    // Parent age 0.5 at frame 25; the child's cycle of 1 s ends at age 1.5 (frame 75), and its
    // particles live 0.05 s more.
    EXPECT_NEAR(26, firstFrame, 1);
    EXPECT_NEAR(77, lastFrame, 2);
}

TEST_F(ParticleTest, SubEmitterListsAndCounts)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    SubModule& sub = parent.GetSubModule();
    // The second birth slot is filled while the first stays empty; the list is still packed from
    // index 0. Kinds outside the known range, here 3 and -1, count as 0.
    sub.subEmitterBirth1 = &child;
    ParticleSystem* list[2] = {};
    EXPECT_EQ(1, sub.GetSubEmittersOfKind(SubModule::kBirth, list));
    EXPECT_EQ(&child, list[0]);
    EXPECT_EQ(1, sub.GetSubEmitterCount(SubModule::kBirth));
    EXPECT_EQ(0, sub.GetSubEmitterCount(SubModule::kCollision));
    EXPECT_EQ(0, sub.GetSubEmitterCount(3));
    EXPECT_EQ(0, sub.GetSubEmitterCount(-1));
}

TEST_F(ParticleTest, ParentAtRestGivesIdentityRotationAtTheParticle)
{
    ParticleSystem& child = MakeSystem("Child");
    child.GetShapeModule().SetEnabled(false);
    child.GetSettings().moveWithTransform = false;
    SubEmitterRequest request = {};
    request.position = Vector3f(1, 2, 3);
    request.count = 1;
    request.timedCount = 0;
    // The request is handed over without a parent or a frame, so position and velocity show only
    // what the request itself produced.
    child.EmitFromRequest(request, false);
    ASSERT_EQ(1, child.GetParticleCount());
    EXPECT_EQ(Vector3f(1, 2, 3), child.GetMainStore().position[0]);
    // The start direction is the matrix's z axis: (0, 0, 1) for the identity.
    EXPECT_EQ(Vector3f(0, 0, 1), child.GetMainStore().velocity[0]);
}

TEST_F(ParticleTest, PendingRequestsAreCappedAt1024)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    Burst(child, 1);
    // Both particle limits are raised out of the way, so the cap on requests is the only thing
    // that can hold the child at 1024 of the 3000 deaths that fall in one frame.
    child.GetInitialModule().maxNumParticles = 100000;
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    parent.GetEmissionModule().SetEnabled(false);
    parent.GetInitialModule().maxNumParticles = 5000;
    parent.GetInitialModule().startLifetime.SetScalar(0.01f);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    parent.Play();
    parent.Emit(3000);
    Frame(0.02f);
    EXPECT_EQ(0, parent.GetParticleCount());
    EXPECT_EQ(1024, child.GetParticleCount());
}

TEST_F(ParticleTest, LookbackFollowsChainsAndStopsAtCycles)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    b.GetInitialModule().startLifetime.SetScalar(2.0f);
    c.GetInitialModule().startLifetime.SetScalar(3.0f);
    a.GetSubModule().subEmitterDeath = &b;
    b.GetSubModule().subEmitterDeath = &c;
    // The lookback adds the lifetimes along the chain to the argument: 1 + 2 for B + 3 for C = 6.
    // The links that close cycles below must not change the sum.
    EXPECT_FLOAT_EQ(6.0f, a.GetSubEmitterLookback(1.0f));
    // A names B, B names A: a cycle ends instead of recursing without end.
    b.GetSubModule().subEmitterBirth = &a;
    a.GetSubModule().subEmitterBirth = &a;
    EXPECT_FLOAT_EQ(6.0f, a.GetSubEmitterLookback(1.0f));
    c.GetSubModule().subEmitterBirth = &b;
    EXPECT_FLOAT_EQ(6.0f, a.GetSubEmitterLookback(1.0f));
    a.GetSubModule().SetEnabled(true);
    // Simulating has to return even though the links now form loops, and it leaves the system
    // paused.
    a.Simulate(5.0f, true);
    EXPECT_TRUE(a.IsPaused());
}

TEST_F(ParticleTest, ParticlesOlderThanTheirLifetimeDieAtBirth)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    Burst(child, 1);
    parent.GetShapeModule().SetEnabled(false);
    parent.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    // The flag is set directly instead of through Play, because the test drives a single step by
    // hand: prepare, emit, finish.
    parent.GetState().playing = true;
    parent.PrepareForUpdate(0.1f, false);
    // Ten rate particles spread over a step of 0.1 s: ages 0 .. 0.09; those past 0.05 die.
    parent.GetState().emissionAccumulator[0] = 0.1f;
    parent.GetState().emissionAccumulator[1] = 0.0f;
    parent.EmitOverTime(parent.GetMainStore(), 0.0f, 0.1f, 10, 10, 0.0f);
    parent.FinishUpdate();
    // Ages 0 to 0.05 survive, which is six; 0.06 to 0.09 are four deaths with one child particle
    // each. Those may sit in either the incoming or the main store, so both are summed.
    EXPECT_EQ(6, parent.GetParticleCount());
    EXPECT_EQ(4u, child.GetIncomingStore().GetCount() + child.GetMainStore().GetCount());
}
