// The joint components on the real kit: what reaches the kit descriptor, the frames, breaking with
// its message, and that the joints really constrain their bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CharacterJoint.h"
#include "Runtime/physics/ConfigurableJoint.h"
#include "Runtime/physics/FixedJoint.h"
#include "Runtime/physics/HingeJoint.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/SpringJoint.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::RecordedMessages;

namespace
{
// Puts joint components on box bodies and checks both the descriptor the kit holds and how the
// bodies then move. Setters change the component, which passes the converted values to a live kit
// joint; the tests read them back with saveToDesc instead of trusting the component's getters.
// Motion tests advance the physics in steps of 0.02 s. Break reports are gathered while the scene
// simulates and delivered afterwards, which is when the message goes out and the joint is
// destroyed.
const float kInfinity = std::numeric_limits<float>::infinity();
const char kLimitsError[] =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

// The step length handed to the physics code through the host table; the time and impulse figures
// below are based on it.
float FixedDelta()
{
    return 0.02F;
}
// Only the fixed step callback is filled in. The table has static lifetime because SetPhysicsHost
// receives its address.
const PhysicsHost kTestHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, nullptr};

// Searches again one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class JointTest : public physics_test::PhysicsTest
{
protected:
    // Without a kit the skip returns from here and the test body does not run, but TearDown still
    // does, so it has to work with no host set.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(&kTestHost);
        RecordedMessages().clear();
    }
    // Pending break reports are delivered while their objects still exist, and the messages they
    // cause are then dropped so that the next test starts with an empty list. The host is removed
    // last, after the base class has torn down the objects.
    void TearDown() override
    {
        DeliverPhysicsReports();
        RecordedMessages().clear();
        PhysicsTest::TearDown();
        SetPhysicsHost(nullptr);
    }
    // A box body, gravity on unless asked.
    Velto::GameObject* BoxBody(const char* name, const Vector3f& position, bool gravity = true)
    {
        // The unit box collider is added before the body, so the body has a shape from the start.
        // The game object is returned, and tests look up the Rigidbody by class ID when they need
        // it.
        Velto::GameObject* gameObject = MakeObject(name, position);
        Add<BoxCollider>(gameObject);
        Rigidbody* body = Add<Rigidbody>(gameObject);
        body->SetUseGravity(gravity);
        return gameObject;
    }
    template <class T> T* JointOn(Velto::GameObject* gameObject) { return Add<T>(gameObject); }
    // Returns what the kit holds, not what the component stores. With no kit joint it records a
    // failure and returns a default descriptor, so the test fails without using a null pointer.
    template <class Desc> Desc KitDesc(Joint& joint)
    {
        Desc desc;
        EXPECT_NE(nullptr, joint.GetKitJoint());
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->saveToDesc(desc);
        return desc;
    }
    // Runs whole fixed steps, including delivery of reports; 50 of them make one second.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            PhysicsFixedStep();
    }
};

// ---- hinge ------------------------------------------------------------------------------------

TEST_F(JointTest, HingeLimitsAreClampedWithOneErrorPerEndAndSwappedWholeWhenMinExceedsMax)
{
    // Each end outside the range of -360 to 360 is clamped and logs its own error. Reversed limits
    // are no error: 40 and -30 become -30 and 40.
    HingeJoint* hinge = JointOn<HingeJoint>(BoxBody("door", Vector3f(0, 0, 0)));
    struct Case
    {
        float min, max;
        int errors;
        float low, high; // degrees reaching the kit
        float lowBounce, highBounce;
    };
    // In the last case the bounces change places with the angles: the 0.25 given for min belongs
    // to 40 degrees, which ends up as the high limit. Swapping the angles alone would give each
    // end the wrong bounce.
    const Case cases[] = {
        {-400.0F, 500.0F, 2, -360.0F, 360.0F, 0.25F, 0.5F},
        {-400.0F, 10.0F, 1, -360.0F, 10.0F, 0.25F, 0.5F},
        {40.0F, -30.0F, 0, -30.0F, 40.0F, 0.5F, 0.25F},
    };
    for (const Case& c : cases)
    {
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.minBounce = 0.25F;
        limits.maxBounce = 0.5F;
        // Created anew for each case, so the count covers a single SetLimits call.
        LogCapture log;
        hinge->SetLimits(limits);
        EXPECT_EQ(Count(log.Text(), kLimitsError), c.errors) << c.min << " " << c.max << log.Text();
        const NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(*hinge);
        EXPECT_NEAR(desc.limit.low.value, JointDegreesToRadians(c.low), 1e-6F);
        EXPECT_NEAR(desc.limit.high.value, JointDegreesToRadians(c.high), 1e-6F);
        EXPECT_EQ(desc.limit.low.restitution, c.lowBounce);
        EXPECT_EQ(desc.limit.high.restitution, c.highBounce);
        // The stored limits keep what was given.
        EXPECT_EQ(hinge->GetLimits().min, c.min);
    }
    // The conversion runs at creation too.
    LogCapture log;
    // The limits still stored are 40 and -30, both inside the range, so creating the joint again
    // logs nothing.
    hinge->Create();
    EXPECT_EQ(Count(log.Text(), kLimitsError), 0) << log.Text();
}

TEST_F(JointTest, SetLimitsOnALiveHingeSendsTheMotorAgainAndTheSwitchesSetTheKitFlags)
{
    HingeJoint* hinge = JointOn<HingeJoint>(BoxBody("door", Vector3f(0, 0, 0)));
    JointMotor motor;
    motor.targetVelocity = 90.0F;
    motor.force = 10.0F;
    // The motor is stored and sent although the motor switch is still off; the switch is a
    // separate kit flag.
    hinge->SetMotor(motor);
    // Something else changes the kit's motor; the next limits bring the stored one back.
    NxMotorDesc other;
    other.velTarget = 0.5F;
    other.maxForce = 1.0F;
    hinge->GetKitJoint()->setMotor(other);
    hinge->SetLimits(JointLimits());
    const NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(*hinge);
    // Velocity is converted from degrees to radians per second, 90 to about 1.571, while the force
    // is passed on as it is.
    EXPECT_NEAR(desc.motor.velTarget, JointDegreesToRadians(90.0F), 1e-6F);
    EXPECT_EQ(desc.motor.maxForce, 10.0F);
    hinge->SetUseMotor(true);
    hinge->SetUseSpring(true);
    // Compares the whole flag word, so it also shows that SetLimits alone did not switch the
    // limits on.
    EXPECT_EQ(hinge->GetKitJoint()->getFlags(), uint32_t(NX_RJF_MOTOR_ENABLED | NX_RJF_SPRING_ENABLED));
    hinge->SetUseMotor(false);
    hinge->SetUseLimits(true);
    // Switching the motor off and the limits on must leave the spring flag untouched.
    EXPECT_EQ(hinge->GetKitJoint()->getFlags(), uint32_t(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED));
}

TEST_F(JointTest, AngleAndVelocityAreZeroWithoutAKitJoint)
{
    Velto::GameObject* door = BoxBody("door", Vector3f(0, 0, 0));
    HingeJoint* hinge = JointOn<HingeJoint>(door);
    ASSERT_NE(nullptr, hinge->GetKitJoint());
    // Deactivating the object takes its kit joint away while the component lives on, so the
    // getters have to answer without one.
    door->Deactivate();
    EXPECT_EQ(nullptr, hinge->GetKitJoint());
    EXPECT_EQ(hinge->GetAngle(), 0.0F);
    EXPECT_EQ(hinge->GetVelocity(), 0.0F);
    door->Activate();
    EXPECT_NE(nullptr, hinge->GetKitJoint());
}

TEST_F(JointTest, AMotorisedHingeTurnsItsBodyAboutTheAxisAndStopsAtTheLimit)
{
    // Gravity is off so that only the motor turns the body.
    Velto::GameObject* door = BoxBody("door", Vector3f(0, 0, 0), false);
    HingeJoint* hinge = JointOn<HingeJoint>(door);
    hinge->SetAxis(Vector3f(0, 1, 0));
    JointMotor motor;
    motor.targetVelocity = 90.0F;
    motor.force = 100.0F;
    hinge->SetMotor(motor);
    JointLimits limits;
    limits.min = -45.0F;
    limits.max = 45.0F;
    hinge->SetLimits(limits);
    hinge->SetUseMotor(true);
    hinge->SetUseLimits(true);
    // At 90 degrees per second a step turns at most 1.8 degrees, so after 10 steps the hinge has
    // moved 18 at most and cannot have reached the limit at 45 yet.
    Steps(10);
    EXPECT_GT(std::fabs(hinge->GetVelocity()), 45.0F);
    // The limit is some 25 steps away at full speed, so 100 more leave plenty of time to arrive
    // and settle.
    Steps(100);
    // Held at one end of the range, the hinge position unchanged.
    EXPECT_NEAR(std::fabs(hinge->GetAngle()), 45.0F, 3.0F);
    // The anchor is at the body's centre, so the body must turn without moving. The x and z parts
    // of its rotation stay near 0 because it turns about Y only.
    EXPECT_LT(Magnitude(door->GetTransform()->GetPosition()), 0.01F);
    EXPECT_NEAR(door->GetTransform()->GetRotation().x, 0.0F, 0.01F);
    EXPECT_NEAR(door->GetTransform()->GetRotation().z, 0.0F, 0.01F);
}

TEST_F(JointTest, AHingeToTheWorldHoldsAPendulumAtItsAnchorDistance)
{
    Velto::GameObject* bob = BoxBody("bob", Vector3f(1, 0, 0));
    HingeJoint* hinge = JointOn<HingeJoint>(bob);
    // One unit to the left of the bob at x = 1 is the world origin. With no connected body the
    // hinge is held by the world there, so the bob's distance from the origin is the length of the
    // arm.
    hinge->SetAnchor(Vector3f(-1, 0, 0));
    hinge->SetAxis(Vector3f(0, 0, 1));
    float lowest = 0.0F;
    for (int i = 0; i < 50; ++i)
    {
        // Single steps, because a check at the end would miss an arm that stretched during the
        // swing.
        Steps(1);
        const Vector3f p = bob->GetTransform()->GetPosition();
        EXPECT_NEAR(Magnitude(p), 1.0F, 0.05F) << i;
        EXPECT_NEAR(p.z, 0.0F, 0.01F);
        lowest = std::min(lowest, p.y);
    }
    // The bob must have swung down; a joint that froze the body would also keep the distance of 1.
    EXPECT_LT(lowest, -0.5F);
}

// ---- spring and fixed -------------------------------------------------------------------------

TEST_F(JointTest, SpringDistancesReachTheKitOrderedWithAllThreeFlags)
{
    SpringJoint* spring = JointOn<SpringJoint>(BoxBody("a", Vector3f(0, 0, 0)));
    // Given in the wrong order on purpose: min 1 and max 0.5 reach the kit as 0.5 and 1.
    spring->SetMinDistance(1.0F);
    spring->SetMaxDistance(0.5F);
    // Builds the kit joint again from the stored distances, so the descriptor shows what creation
    // makes of them.
    spring->Create();
    NxDistanceJointDesc desc = KitDesc<NxDistanceJointDesc>(*spring);
    EXPECT_EQ(desc.minDistance, 0.5F);
    EXPECT_EQ(desc.maxDistance, 1.0F);
    // 7 is 1 + 2 + 4, the three lowest flag bits together.
    EXPECT_EQ(desc.flags, 7u);
    EXPECT_EQ(desc.spring.spring, 2.0F);
    EXPECT_NEAR(desc.spring.damper, 0.2F, 1e-7F);
    spring->SetDamper(3.0F);
    // A new damper reaches the live joint without another Create call.
    EXPECT_EQ(KitDesc<NxDistanceJointDesc>(*spring).spring.damper, 3.0F);
}

TEST_F(JointTest, ASpringPendulumHangsWithinItsRange)
{
    Velto::GameObject* bob = BoxBody("bob", Vector3f(0, -0.7F, 0));
    SpringJoint* spring = JointOn<SpringJoint>(bob);
    // The anchor 0.7 above the bob's centre is at the world origin, the same point as the
    // connected anchor, so the spring starts with length 0.
    spring->SetAnchor(Vector3f(0, 0.7F, 0));
    // Automatic placement is turned off before the connected anchor is set, so that the given
    // point stays in use.
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor(Vector3f(0, 0, 0));
    spring->SetSpring(500.0F);
    spring->SetMinDistance(0.0F);
    spring->SetMaxDistance(0.2F);
    Steps(100);
    // Pulled down past the range by gravity, the spring holds the bob near it.
    const float y = bob->GetTransform()->GetPosition().y;
    // The bob's height is -0.7 minus the spring's length, so these bounds allow lengths from 0.1
    // to 0.4. A 1 kg bob stretches a spring of 500 by only 9.81 / 500, about 0.02, past the range
    // of 0.2, which puts its rest near -0.92.
    EXPECT_GT(y, -1.1F);
    EXPECT_LT(y, -0.8F);
}

TEST_F(JointTest, AFixedJointLoadedFromAFileHasTheDefaultAnchorAndAxis)
{
    Velto::GameObject* a = BoxBody("a", Vector3f(0, 0, 0));
    FixedJoint* fixed = JointOn<FixedJoint>(a);
    fixed->SetAnchor(Vector3f(1, 2, 3));
    fixed->SetAxis(Vector3f(0, 0, 1));
    fixed->SetBreakForce(12.0F);
    // Filled by the writer in one scope and read in the next, so writing is finished before the
    // size is taken.
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        fixed->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Created by class ID with no game object, so it has to be deleted by hand at the end.
    FixedJoint* copy = static_cast<FixedJoint*>(Object::CreateByClassID(kClassIDFixedJoint));
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        copy->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }
    // The changed anchor and axis do not survive the round trip, while the break force does: a
    // fixed joint comes back with the defaults for the first two.
    EXPECT_EQ(copy->GetAnchor(), Vector3f(0, 0, 0));
    EXPECT_EQ(copy->GetAxis(), Vector3f(1, 0, 0));
    EXPECT_EQ(copy->GetBreakForce(), 12.0F);
    DeleteObject(copy);
}

// ---- breaking ---------------------------------------------------------------------------------

TEST_F(JointTest, AnInfiniteBreakForceReachesTheKitAsTheLargestFloat)
{
    FixedJoint* fixed = JointOn<FixedJoint>(BoxBody("a", Vector3f(0, 0, 0)));
    // The component goes on reporting infinity; only the value sent to the kit is replaced.
    EXPECT_EQ(fixed->GetBreakForce(), kInfinity);
    float force = 0.0F, torque = 0.0F;
    fixed->GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, 3.40282347e38F);
    EXPECT_EQ(torque, 3.40282347e38F);
    fixed->SetBreakForce(5.0F);
    // Going from a finite force back to infinity must send the largest float again and not leave
    // the 5 in the kit.
    fixed->SetBreakForce(kInfinity);
    // Changing the torque must not disturb the force, which is read back along with it.
    fixed->SetBreakTorque(7.0F);
    fixed->GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, 3.40282347e38F);
    EXPECT_EQ(torque, 7.0F);
}

TEST_F(JointTest, AnOverloadedFixedJointBreaksSendsTheImpulseAndIsDestroyed)
{
    Velto::GameObject* anchor = BoxBody("anchor", Vector3f(0, 0, 0), false);
    // A kinematic body does not give way, so the joint has to carry the full weight of the load.
    static_cast<Rigidbody*>(anchor->FindComponentOfClass(kClassIDRigidbody))->SetIsKinematic(true);
    // The centres are 1.5 apart and the boxes 1 high, which leaves a gap of 0.5: contact cannot
    // carry any of the load.
    Velto::GameObject* load = BoxBody("load", Vector3f(0, -1.5F, 0));
    // The recorder component writes the messages its object receives to the shared list.
    AddByClass(load, physics_test::kRecorderClassID);
    FixedJoint* fixed = JointOn<FixedJoint>(load);
    fixed->SetConnectedBody(static_cast<Rigidbody*>(anchor->FindComponentOfClass(kClassIDRigidbody)));
    fixed->SetBreakForce(5.0F); // the 1 kg box weighs 9.81 N
    // Taken before the break, because the joint is destroyed during the steps and its pointer must
    // not be used after them.
    const int id = fixed->GetInstanceID();
    Steps(3);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    ASSERT_EQ(RecordedMessages().size(), 1u);
    const std::string& line = RecordedMessages()[0];
    // rfind with position 0 matches only at the start, so this is a prefix test; what follows the
    // prefix is the impulse.
    ASSERT_EQ(line.rfind("load:OnJointBreak:", 0), 0u) << line;
    // Force over the limit times the step.
    const float impulse = std::stof(line.substr(std::string("load:OnJointBreak:").size()));
    // The limit of 5 N over a step of 0.02 s is an impulse of 0.1. The upper bound of 0.6 would
    // catch a force reported without being multiplied by the step.
    EXPECT_GT(impulse, 5.0F * 0.02F);
    EXPECT_LT(impulse, 30.0F * 0.02F);
    // Free of the joint the load falls.
    const float y = load->GetTransform()->GetPosition().y;
    // Ten steps are 0.2 s, in which free fall covers about 0.2 units even from rest, well over the
    // 0.05 asked for.
    Steps(10);
    EXPECT_LT(load->GetTransform()->GetPosition().y, y - 0.05F);
}

TEST_F(JointTest, AJointBrokenOnAnInactiveObjectGetsNoMessageButIsStillDestroyed)
{
    Velto::GameObject* load = BoxBody("load", Vector3f(0, 0, 0));
    AddByClass(load, physics_test::kRecorderClassID);
    FixedJoint* fixed = JointOn<FixedJoint>(load);
    // Far below the weight of the box, so gravity breaks the joint in a single step.
    fixed->SetBreakForce(1.0F);
    const int id = fixed->GetInstanceID();
    // The kit reports during the step; the object goes inactive before the delivery.
    GetPhysicsScene()->simulate(0.02F);
    // The component lets go of its kit joint during the simulation itself, before the report is
    // delivered. Simulating the scene directly keeps those two moments apart, which a whole fixed
    // step would not.
    EXPECT_EQ(nullptr, fixed->GetKitJoint());
    load->Deactivate();
    // Delivery finds the object inactive: the message is left out, but the component is still
    // destroyed.
    DeliverPhysicsReports();
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(JointTest, AJointWhoseConnectedBodyIsDestroyedForgetsTheDroppedKitJointAndJoinsTheWorldAgain)
{
    Velto::GameObject* other = BoxBody("other", Vector3f(2, 0, 0));
    Velto::GameObject* own = BoxBody("own", Vector3f(0, 0, 0));
    HingeJoint* hinge = JointOn<HingeJoint>(own);
    // The hinge depends on a body of another object, which can disappear while the hinge lives on.
    hinge->SetConnectedBody(static_cast<Rigidbody*>(other->FindComponentOfClass(kClassIDRigidbody)));
    ASSERT_NE(nullptr, hinge->GetKitJoint());
    // The kit drops the joint with the body's actor; the component must not use it after.
    DestroyGameObjectHierarchy(*other);
    EXPECT_EQ(nullptr, hinge->GetKitJoint());
    // These calls run with no kit joint. They have to store their values and return, and the angle
    // has to read as 0.
    JointMotor motor;
    motor.force = 1.0F;
    hinge->SetMotor(motor);
    hinge->SetBreakForce(3.0F);
    hinge->SetUseLimits(true);
    EXPECT_EQ(hinge->GetAngle(), 0.0F);
    hinge->Create();
    ASSERT_NE(nullptr, hinge->GetKitJoint());
    // A null second actor means the world; the destroyed body must not be found again when the
    // joint is created.
    EXPECT_EQ(KitDesc<NxRevoluteJointDesc>(*hinge).actor[1], nullptr);
    // Stepping shows that the kit can use the rebuilt joint.
    Steps(2);
}

// ---- frames -----------------------------------------------------------------------------------

TEST_F(JointTest, AZeroAxisBuildsTheFrameOnX)
{
    HingeJoint* hinge = JointOn<HingeJoint>(BoxBody("a", Vector3f(0, 0, 0)));
    hinge->SetAnchor(Vector3f(0, 1, 0));
    // A zero vector has no direction and cannot be normalised, so the frame uses X in its place.
    hinge->SetAxis(Vector3f(0, 0, 0));
    const NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(*hinge);
    EXPECT_NEAR(desc.localAxis[0].x, 1.0F, 1e-6F);
    EXPECT_NEAR(desc.localAxis[0].y, 0.0F, 1e-6F);
    // The normal is perpendicular to it.
    EXPECT_NEAR(desc.localNormal[0].x, 0.0F, 1e-6F);
}

TEST_F(JointTest, AConnectedBodyOnAnInactiveObjectJoinsTheWorldInWorldSpace)
{
    Velto::GameObject* other = BoxBody("other", Vector3f(5, 0, 0));
    Rigidbody* otherBody = static_cast<Rigidbody*>(other->FindComponentOfClass(kClassIDRigidbody));
    // An inactive object has no actor in the scene, so there is nothing for the joint to attach to
    // but the world.
    other->Deactivate();
    Velto::GameObject* own = BoxBody("own", Vector3f(1, 2, 3));
    HingeJoint* hinge = JointOn<HingeJoint>(own);
    hinge->SetAnchor(Vector3f(0, 1, 0));
    hinge->SetConnectedBody(otherBody);
    const NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(*hinge);
    EXPECT_EQ(desc.actor[1], nullptr);
    // The own anchor (0, 1, 0) on a body at (1, 2, 3) is the world point (1, 3, 3), which is what
    // the kit needs when the second actor is the world.
    EXPECT_NEAR(desc.localAnchor[1].x, 1.0F, 1e-5F);
    EXPECT_NEAR(desc.localAnchor[1].y, 3.0F, 1e-5F);
    EXPECT_NEAR(desc.localAnchor[1].z, 3.0F, 1e-5F);
    // Once the body is active again a new actor pair rebuilds the joint in its space.
    other->Activate();
    hinge->Create();
    EXPECT_NE(KitDesc<NxRevoluteJointDesc>(*hinge).actor[1], nullptr);
    // Now measured from the other body at x = 5: the same world point has x = 1 - 5 = -4.
    EXPECT_NEAR(hinge->GetConnectedAnchor().x, -4.0F, 1e-5F);
}

TEST_F(JointTest, TheConsistencyCheckUndoesTheOwnBodyAsConnectedBody)
{
    Velto::GameObject* own = BoxBody("own", Vector3f(0, 0, 0));
    HingeJoint* hinge = JointOn<HingeJoint>(own);
    // The setter accepts the joint's own body; only CheckConsistency puts the connected body back
    // to null.
    hinge->SetConnectedBody(static_cast<Rigidbody*>(own->FindComponentOfClass(kClassIDRigidbody)));
    EXPECT_NE(nullptr, hinge->GetConnectedBody());
    hinge->CheckConsistency();
    EXPECT_EQ(nullptr, hinge->GetConnectedBody());
}

// ---- character and configurable ---------------------------------------------------------------

TEST_F(JointTest, ACharacterJointWithLowTwistAboveHighGetsTheRangeSwapped)
{
    CharacterJoint* joint = JointOn<CharacterJoint>(BoxBody("limb", Vector3f(0, 0, 0)));
    SoftJointLimit low, high;
    // Low 60 and high 30 are stored as given and swapped on the way to the kit, which receives 30
    // and 60.
    low.limit = 60.0F;
    high.limit = 30.0F;
    joint->SetLowTwistLimit(low);
    joint->SetHighTwistLimit(high);
    const NxD6JointDesc desc = KitDesc<NxD6JointDesc>(*joint);
    EXPECT_NEAR(desc.twistLimit.low.value, JointDegreesToRadians(30.0F), 1e-6F);
    EXPECT_NEAR(desc.twistLimit.high.value, JointDegreesToRadians(60.0F), 1e-6F);
    // The twist is limited and the x motion locked, so the limb can turn within its range but
    // cannot slide along x.
    EXPECT_EQ(desc.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(desc.xMotion, NX_D6JOINT_MOTION_LOCKED);
    // Limits beyond the kit's ranges are brought back by the consistency check.
    SoftJointLimit wide;
    wide.limit = 250.0F;
    joint->SetSwing1Limit(wide);
    joint->CheckConsistency();
    // The stored value itself is cut from 250 to 180, unlike the twist swap above, which changes
    // only what the kit gets.
    EXPECT_EQ(joint->GetSwing1Limit().limit, 180.0F);
}

TEST_F(JointTest, CharacterTargetRotationBeforeTheKitJointExistsHasNoEffect)
{
    Velto::GameObject* limb = BoxBody("limb", Vector3f(0, 0, 0));
    CharacterJoint* joint = JointOn<CharacterJoint>(limb);
    limb->Deactivate();
    // With the object inactive there is no kit joint to receive the rotation, and the component
    // does not keep it for later, so the getter still gives identity.
    joint->SetTargetRotation(Quaternionf(0, 0.7071068F, 0, 0.7071068F));
    EXPECT_EQ(joint->GetTargetRotation(), Quaternionf::identity());
}

TEST_F(JointTest, SwappedBodiesPutTheConnectedBodyFirstWithAnchorsOnTheSameWorldPoints)
{
    Velto::GameObject* other = BoxBody("other", Vector3f(3, 0, 0));
    Velto::GameObject* own = BoxBody("own", Vector3f(0, 1, 0));
    ConfigurableJoint* joint = JointOn<ConfigurableJoint>(own);
    // The anchor is the world point (1, 1, 0); seen from the connected body at (3, 0, 0) it is
    // (-2, 1, 0).
    joint->SetAnchor(Vector3f(1, 0, 0));
    joint->SetConnectedBody(static_cast<Rigidbody*>(other->FindComponentOfClass(kClassIDRigidbody)));
    const NxD6JointDesc plain = KitDesc<NxD6JointDesc>(*joint);
    joint->SetSwapBodies(true);
    const NxD6JointDesc swapped = KitDesc<NxD6JointDesc>(*joint);
    EXPECT_EQ(swapped.actor[0], plain.actor[1]);
    EXPECT_EQ(swapped.actor[1], plain.actor[0]);
    for (int i = 0; i < 2; ++i)
    {
        // Index 1 - i pairs each body with itself in the other order: its anchor must move with
        // it, or the joint would pull different points together.
        EXPECT_NEAR(swapped.localAnchor[i].x, plain.localAnchor[1 - i].x, 1e-5F);
        EXPECT_NEAR(swapped.localAnchor[i].y, plain.localAnchor[1 - i].y, 1e-5F);
    }
}

TEST_F(JointTest, ConfigurableWorldSpaceRecreatesTheKitJointAndAMotionOnlyReloadsIt)
{
    ConfigurableJoint* joint = JointOn<ConfigurableJoint>(BoxBody("a", Vector3f(0, 0, 0)));
    // A mark that survives a reload but not a new kit joint.
    joint->GetKitJoint()->setBreakable(7.0F, 7.0F);
    // The component's own break force is still infinite, so reading 7 afterwards shows that the
    // same kit joint was kept and only reloaded.
    joint->SetXMotion(ConfigurableJoint::kMotionLocked);
    float force = 0.0F, torque = 0.0F;
    joint->GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, 7.0F);
    EXPECT_EQ(KitDesc<NxD6JointDesc>(*joint).xMotion, NX_D6JOINT_MOTION_LOCKED);
    // Changing the space builds a new kit joint from the component's values, so the 7 is gone and
    // the infinite force is back as the largest float.
    joint->SetConfiguredInWorldSpace(true);
    joint->GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, 3.40282347e38F);
    // A slerp drive with a locked angular motion is refused on reload: the kit keeps its state.
    joint->SetRotationDriveMode(1);
    EXPECT_EQ(KitDesc<NxD6JointDesc>(*joint).flags, 1u);
    joint->SetAngularXMotion(ConfigurableJoint::kMotionLocked);
    // The kit still reports the twist as free although the setter was called: a refused reload
    // changes nothing, so component and kit can differ here.
    EXPECT_EQ(KitDesc<NxD6JointDesc>(*joint).twistMotion, NX_D6JOINT_MOTION_FREE);
}

TEST_F(JointTest, AConfigurableJointWithLinearMotionsLockedHoldsItsBodyAgainstGravity)
{
    Velto::GameObject* a = BoxBody("a", Vector3f(0, 2, 0));
    ConfigurableJoint* joint = JointOn<ConfigurableJoint>(a);
    // The three linear motions are locked one by one, with no connected body, so the world holds
    // the box.
    joint->SetXMotion(ConfigurableJoint::kMotionLocked);
    joint->SetYMotion(ConfigurableJoint::kMotionLocked);
    joint->SetZMotion(ConfigurableJoint::kMotionLocked);
    // One second of free fall would drop the box almost 5 units, so staying within 0.02 can only
    // be the joint's work.
    Steps(50);
    EXPECT_NEAR(a->GetTransform()->GetPosition().y, 2.0F, 0.02F);
}
} // namespace
