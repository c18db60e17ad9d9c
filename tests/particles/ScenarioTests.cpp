// The parts together: a cone emitter aimed at a floor plane with a death sub-emitter.
#include <cmath>

#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

TEST_F(ParticleTest, ConeOntoAFloorWithADeathChild)
{
    Transform& floor = *MakeObject("Floor").GetTransform();
    ParticleSystem& child = MakeSystem("Sparks");
    child.GetEmissionModule().data.m_BurstCount = 1;
    // Three sparks per death, which the last check relies on.
    child.GetEmissionModule().data.burstCount[0] = 3;
    child.GetInitialModule().startLifetime.SetScalar(0.5f);

    ParticleSystem& parent = MakeSystem("Fountain");
    // Forward (+z) turned onto -y, one unit above the floor.
    const float half = 3.14159265f / 4.0f;
    // The quaternion takes half the angle, so pi / 4 here is a quarter turn about x.
    TransformOf(parent).SetRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
    TransformOf(parent).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    parent.GetSettings().moveWithTransform = false;
    parent.GetEmissionModule().data.rate.SetScalar(20.0f);
    parent.GetInitialModule().startSpeed.SetScalar(5.0f);
    parent.GetInitialModule().startLifetime.SetScalar(1.0f);
    parent.GetCollisionModule().SetEnabled(true);
    parent.GetCollisionModule().planes[0] = &floor;
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    parent.Play();

    bool flipped = false;
    // Stays at -1 if the sampling frame is not reached, which the check for 0 would report.
    int childAtOneSecond = -1;
    float previousY = 0.0f;
    for (int frame = 1; frame <= 90; ++frame)
    {
        Frame(1.0f / 60.0f);
        if (parent.GetParticleCount() > 0)
        {
            // The store's first slot keeps the oldest particle until it dies.
            const float y = parent.GetMainStore().velocity[0].y;
            // Vertical speed going from negative to positive is the bounce. At speed 5 the floor,
            // one unit down, is reached after about 0.2 s.
            if (previousY < 0.0f && y > 0.0f)
                flipped = true;
            previousY = y;
            for (int i = 0; i < parent.GetParticleCount(); ++i)
                EXPECT_GE(parent.GetMainStore().position[uint32_t(i)].y, -0.02f);
        }
        // Frame 55 is at about 0.92 s, before a particle with a lifetime of 1 s can have died. The
        // loop runs on to 1.5 s, so deaths follow.
        if (frame == 55)
            childAtOneSecond = child.GetParticleCount();
    }
    EXPECT_TRUE(flipped);
    EXPECT_EQ(0, childAtOneSecond);
    EXPECT_GT(child.GetParticleCount(), 0);
    // Sparks of one burst share a lifetime and vanish together, so the count stays a multiple of
    // 3.
    EXPECT_EQ(0, child.GetParticleCount() % 3);
}
