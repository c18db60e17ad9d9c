/*
 * Checks the modules that move and turn particles against results worked out by hand. Most tests
 * take one resting particle from Still(), bind the system's settings, state and main store in a
 * ParticleModuleContext, and call a module's Update() on the particle range 0 to 1. Velocities are
 * reset between calls because the modules change them in place. Where the transform is turned,
 * PrepareForUpdate() and FinishUpdate() run before the module is called again. The rotation
 * modules are instead checked together over whole frames.
 */
#include <cmath>

#include "Runtime/core/math/Quaternion.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// One particle at rest, emission and shape off; the module under test is set up by the caller.
ParticleSystem& Still(ParticleSystem& system, float lifetime = 100.0f)
{
    // With emission off, Emit(1) is the sole source of particles, so index 0 is the one under
    // test. Lifetime and speed are set before it because a particle gets them at birth.
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(lifetime);
    system.GetInitialModule().startSpeed.SetScalar(0.0f);
    system.Play();
    system.Emit(1);
    return system;
}

// Builds the rotation from the sine and cosine of half the angle, hence 360 and not 180 in the
// divisor. The axis must have length one. For 90 degrees about y the result is about (0, 0.707, 0,
// 0.707).
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                       std::cos(half));
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void SetConstants(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const Vector3f& v)
{
    x.SetScalar(v.x);
    y.SetScalar(v.y);
    z.SetScalar(v.z);
}
} // namespace

TEST_F(ParticleTest, VelocityModuleAddsAnimatedVelocity)
{
    ParticleSystem& system = Still(MakeSystem());
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetConstants(velocity.x, velocity.y, velocity.z, Vector3f(1, 2, 3));
    ParticleSystemParticles& p = system.GetMainStore();
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};
    // The module adds to this value, so it is zeroed before each call to leave only the module's
    // own share.
    p.animatedVelocity[0] = Vector3f(0, 0, 0);
    velocity.Update(c, 0, 1);
    EXPECT_EQ(Vector3f(1, 2, 3), p.animatedVelocity[0]);

    TransformOf(system).SetRotation(AxisAngle(Vector3f(0, 1, 0), 90.0f));
    // Lets the system take up the new rotation before the module is asked again, without running a
    // whole frame.
    system.PrepareForUpdate(0.02f, false);
    system.FinishUpdate();
    velocity.inWorldSpace = true;
    p.animatedVelocity[0] = Vector3f(0, 0, 0);
    velocity.Update(c, 0, 1);
    // The system is turned by 90 degrees about y, so the world velocity (1, 2, 3) is turned back
    // by the same angle to be expressed in local space: x becomes -3 and z becomes 1.
    ExpectNear(Vector3f(-3, 2, 1), p.animatedVelocity[0]);
}

TEST_F(ParticleTest, VelocityBoundsOfTwoConstants)
{
    VelocityModule velocity;
    // Assigning an empty curve first drops whatever keys the module's constructor put there, so
    // the two added keys are the only ones.
    velocity.x.GetMinCurve() = AnimationCurve();
    velocity.x.GetMinCurve().AddKey(Keyframe(0.0f, -2.0f));
    velocity.x.GetMinCurve().AddKey(Keyframe(1.0f, -2.0f));
    velocity.x.GetMaxCurve() = AnimationCurve();
    velocity.x.GetMaxCurve().AddKey(Keyframe(0.0f, 3.0f));
    velocity.x.GetMaxCurve().AddKey(Keyframe(1.0f, 3.0f));
    velocity.x.SetState(kMMCTwoConstants);
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f lo, hi;
    // At constant speeds of -2 and 3 over a lifetime of 4, a particle travels between -2 * 4 = -8
    // and 3 * 4 = 12 along x.
    velocity.CalculateProceduralBounds(lo, hi, identity, 4.0f);
    EXPECT_FLOAT_EQ(-8.0f, lo.x);
    EXPECT_FLOAT_EQ(12.0f, hi.x);
}

TEST_F(ParticleTest, ClampVelocityLimits)
{
    ParticleSystem& system = Still(MakeSystem());
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    ParticleSystemParticles& p = system.GetMainStore();
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};
    clamp.magnitude.SetScalar(2.0f);

    struct Case
    {
        float dampen;
        Vector3f velocity, animated;
        std::vector<float> speeds;
    };
    // Dampen is the share of the excess speed removed per update. At 0.5 with limit 2, a speed of
    // 6 loses half of its excess of 4 and becomes 4; the next update takes half of 2 and leaves 3.
    const Case cases[] = {{1.0f, {6, 0, 0}, {0, 0, 0}, {2.0f}}, {0.5f, {6, 0, 0}, {0, 0, 0}, {4.0f, 3.0f}}};
    for (const Case& k : cases)
    {
        clamp.dampen = k.dampen;
        p.velocity[0] = k.velocity;
        p.animatedVelocity[0] = k.animated;
        // The velocity is not reset between these updates, so each listed speed follows from the
        // one before.
        for (float speed : k.speeds)
        {
            clamp.Update(c, 0, 1);
            EXPECT_FLOAT_EQ(speed, Magnitude(p.velocity[0] + p.animatedVelocity[0]));
        }
    }
    // The limit applies to the sum of both velocities, but the correction goes into the particle's
    // own. The total of 6 is cut to 2, and 2 - 3 leaves -1.
    clamp.dampen = 1.0f;
    p.velocity[0] = Vector3f(3, 0, 0);
    p.animatedVelocity[0] = Vector3f(3, 0, 0);
    clamp.Update(c, 0, 1);
    EXPECT_EQ(Vector3f(-1, 0, 0), p.velocity[0]);

    // Each axis now has its own limit of 1 and keeps its sign: -3 becomes -1, 0.5 is within the
    // limit and stays, 2 becomes 1.
    clamp.separateAxis = true;
    SetConstants(clamp.x, clamp.y, clamp.z, Vector3f(1, 1, 1));
    p.velocity[0] = Vector3f(-3, 0.5f, 2);
    p.animatedVelocity[0] = Vector3f(0, 0, 0);
    clamp.Update(c, 0, 1);
    EXPECT_EQ(Vector3f(-1, 0.5f, 1), p.velocity[0]);

    clamp.dampen = 1.5f;
    clamp.CheckConsistency();
    EXPECT_EQ(1.0f, clamp.dampen);
    clamp.dampen = -0.2f;
    clamp.CheckConsistency();
    EXPECT_EQ(0.0f, clamp.dampen);
}

TEST_F(ParticleTest, ForceOverLifetime)
{
    ParticleSystem& system = Still(MakeSystem());
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    SetConstants(force.x, force.y, force.z, Vector3f(0, 10, 0));
    ParticleSystemParticles& p = system.GetMainStore();
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};
    p.velocity[0] = Vector3f(0, 0, 0);
    // A force of 10 applied for 0.1 s adds 1 to the velocity.
    force.Update(c, 0, 1, 0.1f);
    ExpectNear(Vector3f(0, 1, 0), p.velocity[0]);

    // The particles no longer follow the transform, so the local force is turned into world space.
    // A quarter turn about z takes (0, 10, 0) to (-10, 0, 0), which gives -1 after 0.1 s.
    system.GetSettings().moveWithTransform = false;
    TransformOf(system).SetRotation(AxisAngle(Vector3f(0, 0, 1), 90.0f));
    system.PrepareForUpdate(0.02f, false);
    system.FinishUpdate();
    p.velocity[0] = Vector3f(0, 0, 0);
    force.Update(c, 0, 1, 0.1f);
    ExpectNear(Vector3f(-1, 0, 0), p.velocity[0]);
}

namespace
{
WindZoneSource s_Zone;
// Returns the number of zones even when nothing is written, so a call with a null array or no
// capacity still learns the count.
int OneZone(WindZoneSource* out, int capacity)
{
    if (out != nullptr && capacity >= 1)
        out[0] = s_Zone;
    return 1;
}
} // namespace

TEST_F(ParticleTest, WindZonesPush)
{
    ParticleSystem& system = Still(MakeSystem());
    ExternalForcesModule& external = system.GetExternalForcesModule();
    external.SetEnabled(true);
    external.multiplier = 0.5f;
    // The provider stays installed after this test body; TearDown() takes it out again.
    SetWindZoneProvider(&OneZone);
    ParticleSystemParticles& p = system.GetMainStore();
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};

    // This zone pushes along its direction: strength 2.0 * multiplier 0.5 * 0.1 s = 0.1 on z.
    s_Zone = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0, 0.0f, 2.0f, 0.0f, 0.0f};
    external.PrepareWindZones(system.GetState(), 0.0);
    p.velocity[0] = Vector3f(0, 0, 0);
    external.Update(c, 0, 1, 0.1f);
    ExpectNear(Vector3f(0, 0, 0.1f), p.velocity[0], 1e-6f);

    external.multiplier = 1.0f;
    struct Case
    {
        float distance, push;
    };
    // The push fades with the square of distance over radius. At 5 of 10 the factor is 1 - 0.25 =
    // 0.75, so 4 * 0.75 * 0.1 = 0.3; at 12 the particle is outside the radius and gets nothing.
    const Case cases[] = {{5.0f, 4.0f * 0.75f * 0.1f}, {12.0f, 0.0f}};
    for (const Case& k : cases)
    {
        s_Zone = {Vector3f(k.distance, 0, 0), Vector3f(0, 0, 1), 1, 10.0f, 4.0f, 0.0f, 0.0f};
        external.PrepareWindZones(system.GetState(), 0.0);
        // No frame runs between the cases, so the bounds are set by hand to enclose the particle
        // at the origin.
        system.GetState().boundsMin = Vector3f(-1, -1, -1);
        system.GetState().boundsMax = Vector3f(1, 1, 1);
        p.position[0] = Vector3f(0, 0, 0);
        p.velocity[0] = Vector3f(0, 0, 0);
        external.Update(c, 0, 1, 0.1f);
        EXPECT_NEAR(k.push, p.velocity[0].x, 1e-6f) << k.distance;
    }
    // The test called PrepareWindZones() itself, so it also has to release what that left in the
    // state.
    ExternalForcesModule::ReleaseWindZones(system.GetState());
}

TEST_F(ParticleTest, RotationModulesAddUp)
{
    ParticleSystem& system = Still(MakeSystem());
    system.GetRotationModule().SetEnabled(true);
    system.GetRotationModule().curve.SetScalar(2.0f);
    Frame(0.1f); // turns on the rotational speeds
    const float start = system.GetMainStore().rotation[0];
    Frame(0.1f);
    const float step = 0.1f / std::ceil(0.1f / 0.03f);
    EXPECT_NEAR(0.2f, system.GetMainStore().rotation[0] - start, 1e-5f);
    (void)step;
    // The second module's speed is added to the first: (2 + 1) * 0.1 s = 0.3.
    system.GetRotationBySpeedModule().SetEnabled(true);
    system.GetRotationBySpeedModule().curve.SetScalar(1.0f);
    const float before = system.GetMainStore().rotation[0];
    Frame(0.1f);
    EXPECT_NEAR(0.3f, system.GetMainStore().rotation[0] - before, 1e-5f);

    RotationBySpeedModule bySpeed;
    bySpeed.range = Vector2f(3.0f, 3.0f);
    bySpeed.CheckConsistency();
    // An empty range is widened by 0.001 at its upper end, so its width is not zero.
    EXPECT_FLOAT_EQ(3.001f, bySpeed.range.y);
}

TEST_F(ParticleTest, ProceduralRotationIntegratesFromBirth)
{
    ParticleSystem& system = MakeSystem();
    RotationModule& rotation = system.GetRotationModule();
    rotation.curve.SetScalar(1.0f);
    ParticleSystemParticles& p = system.GetMainStore();
    // The particle is written straight into the store instead of emitted. It has 1 of its 2
    // seconds left, so its age is 1 s, and a speed of 1 turns the starting 0.5 into 1.5.
    p.Resize(1);
    p.startLifetime[0] = 2.0f;
    p.lifetime[0] = 1.0f;
    p.rotation[0] = 0.5f;
    p.randomSeed[0] = 12345;
    const ParticleModuleContext c{system.GetSettings(), system.GetState(), p};
    rotation.IntegrateFromBirth(c);
    EXPECT_NEAR(1.5f, p.rotation[0], 1e-5f);
}
