// Many systems with sub-emitters and world collisions updated on the job scheduler: the scene the
// thread sanitizer build runs to see that jobs touch nothing but their own system.
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

TEST_F(ParticleTest, StressSceneWithSubEmittersAndCollisions)
{
    CreateJobScheduler();
    FakeRaycast raycast;
    raycast.floors.push_back({-1.0f, 9, 0});
    Clock().raycast = &raycast;
    Clock().raycastBudget = 200;
    std::vector<ParticleSystem*> parents;
    for (int i = 0; i < 24; ++i)
    {
        ParticleSystem& parent = MakeSystem("Parent");
        ParticleSystem& child = MakeSystem("Child");
        // With one burst entry of two particles, a request that reaches the child adds a couple of
        // short-lived particles, so 24 children stay small while the sub-emitter path is kept
        // busy.
        child.GetEmissionModule().data.m_BurstCount = 1;
        child.GetEmissionModule().data.burstCount[0] = 2;
        child.GetInitialModule().startLifetime.SetScalar(0.3f);
        parent.GetEmissionModule().data.rate.SetScalar(60.0f);
        parent.GetInitialModule().startLifetime.SetScalar(0.5f);
        parent.GetInitialModule().startSpeed.SetScalar(4.0f);
        parent.GetInitialModule().gravityModifier = 1.0f;
        // The remainders mix the settings: 24 is twice 12, so each pairing of i % 3 (quality,
        // birth child) with i % 4 (messages) occurs twice. The velocity module is on exactly where
        // moveWithTransform is off.
        parent.GetSettings().moveWithTransform = (i % 2) == 0;
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().subEmitterDeath = &child;
        parent.GetSubModule().subEmitterCollision = &child;
        parent.GetSubModule().subEmitterBirth = (i % 3) == 0 ? &child : nullptr;
        CollisionModule& collision = parent.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = CollisionModule::kWorld;
        collision.quality = i % 3;
        collision.collisionMessages = (i % 4) == 0;
        parent.GetVelocityModule().SetEnabled(i % 2 == 1);
        parent.GetRotationModule().SetEnabled(true);
        parent.Play();
        parents.push_back(&parent);
    }
    // 90 frames of 1/60 s make 1.5 s, three parent lifetimes of 0.5 s, so births, collisions and
    // deaths overlap within the same frames.
    for (int frame = 0; frame < 90; ++frame)
        Frame(1.0f / 60.0f);
    int alive = 0;
    for (ParticleSystem* parent : parents)
    {
        EXPECT_TRUE(parent->IsPlaying());
        // A rate of 60 per second and a life of 0.5 s leave about 30 particles alive, far below
        // this bound.
        EXPECT_LE(parent->GetParticleCount(), 1000);
        alive += parent->GetParticleCount();
    }
    EXPECT_GT(alive, 0);
    EXPECT_GT(raycast.batches, 0);
    DestroyJobScheduler();
}
