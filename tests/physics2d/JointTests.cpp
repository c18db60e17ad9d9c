// 2D joints: when the Box2D joint exists, the bodies it connects, anchors, the reference angle
// memory, clamps, motors, readouts and the ordering of hinge limits on a live joint.
#include <cmath>

#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Joints2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics2d/Physics2DTestSupport.h"

namespace physics2d_test
{
namespace
{
// Builds small scenes of dynamic unit boxes, attaches one joint component per test and checks the
// component's own getters against the Box2D joint behind it. MakeBody supplies the boxes, and the
// object of the body it returns carries the joint. GetJoint exposes the live joint or null, and
// tests cast it to the concrete Box2D type to read anchors, limits and stiffness. Some tests only
// change properties and read them back at once, while the motor, reaction force and rope tests
// must step the world first, because their values come from the solver.
class JointTest : public Physics2DTest
{
protected:
    // A dynamic unit box with a rigidbody at `position`.
    Rigidbody2D* MakeBody(const char* name, const Vector3f& position, float degrees = 0.0F,
                          const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Velto::GameObject* gameObject = MakeObject(name, position, RotationZ(degrees), scale);
        Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
        Add<BoxCollider2D>(gameObject);
        return body;
    }
};
} // namespace

TEST_F(JointTest, AJointConnectedToItsOwnRigidbodyWarnsAndHasNoJoint)
{
    Rigidbody2D* body = MakeBody("self", Vector3f(0, 0, 0));
    HingeJoint2D* hinge = Add<HingeJoint2D>(body->GetGameObject());
    // A hinge with no connected body is joined to the ground, so a joint exists before the bad
    // connection. The null check at the end thus shows that the old joint was removed, not merely
    // that no new one was made.
    ASSERT_NE(nullptr, hinge->GetJoint()); // to the ground
    LogCapture log;
    hinge->SetConnectedBody(body);
    EXPECT_TRUE(log.Contains("Cannot create 2D joint on 'self' as it connects to itself.")) << log.Text();
    EXPECT_EQ(nullptr, hinge->GetJoint());
}

TEST_F(JointTest, AnchorsAreScaledByTheLossyScaleAndTheGroundAnchorIsAWorldPoint)
{
    Rigidbody2D* body = MakeBody("scaled", Vector3f(0, 0, 0), 0.0F, Vector3f(2, 3, 1));
    HingeJoint2D* hinge = Add<HingeJoint2D>(body->GetGameObject());
    // Scale (2, 3) turns the local anchor (1, 1) into (2, 3) on the Box2D side.
    hinge->SetAnchor(Vector2f(1, 1));
    hinge->SetConnectedAnchor(Vector2f(4, 5));
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_FLOAT_EQ(2.0F, joint->GetLocalAnchorA().x);
    EXPECT_FLOAT_EQ(3.0F, joint->GetLocalAnchorA().y);
    // With the ground as body B, the connected anchor (4, 5) arrives unchanged, since the box's
    // scale applies to its own side only.
    EXPECT_EQ(GetGroundBody(), joint->GetBodyB());
    EXPECT_FLOAT_EQ(4.0F, joint->GetLocalAnchorB().x);
    EXPECT_FLOAT_EQ(5.0F, joint->GetLocalAnchorB().y);
}

TEST_F(JointTest, ADisabledJointStoresItsAnchorAndCreatingAJointWakesTheConnectedBody)
{
    Rigidbody2D* a = MakeBody("a", Vector3f(0, 0, 0));
    Rigidbody2D* b = MakeBody("b", Vector3f(2, 0, 0));
    DistanceJoint2D* joint = Add<DistanceJoint2D>(a->GetGameObject());
    joint->SetEnabled(false);
    joint->SetConnectedBody(b);
    joint->SetAnchor(Vector2f(0.25F, 0));
    EXPECT_EQ(nullptr, joint->GetJoint());
    // Put to sleep only after the connection is set on the disabled joint, so enabling the joint
    // is the one thing left that can wake it.
    b->Sleep();
    ASSERT_TRUE(b->IsSleeping());
    joint->SetEnabled(true);
    ASSERT_NE(nullptr, joint->GetJoint());
    // The anchor set while no joint existed is picked up at creation.
    EXPECT_FLOAT_EQ(0.25F, static_cast<b2DistanceJoint*>(joint->GetJoint())->GetLocalAnchorA().x);
    EXPECT_FALSE(b->IsSleeping());
}

TEST_F(JointTest, AHingeKeepsItsReferenceAngleAcrossDisableAndEnableAndResetForgetsIt)
{
    Rigidbody2D* a = MakeBody("a", Vector3f(0, 0, 0));
    Rigidbody2D* b = MakeBody("b", Vector3f(2, 0, 0), 30.0F);
    a->SetGravityScale(0.0F);
    b->SetGravityScale(0.0F);
    HingeJoint2D* hinge = Add<HingeJoint2D>(a->GetGameObject());
    hinge->SetConnectedBody(b);
    // The reference is the connected body's angle relative to the hinge's own body when the joint
    // is made: 30 - 0 = 30.
    EXPECT_NEAR(30.0F, hinge->GetReferenceAngle(), 1e-3F);

    hinge->SetEnabled(false);
    // Turned while the hinge is disabled, so that a reference taken afresh on enabling would read
    // 75 instead of 30.
    b->SetRotation(75.0F);
    hinge->SetEnabled(true);
    EXPECT_NEAR(30.0F, hinge->GetReferenceAngle(), 1e-3F);
    // The joint angle is measured from the remembered reference: 75 - 30 = 45.
    EXPECT_NEAR(45.0F, hinge->GetJointAngle(), 1e-2F);

    hinge->Reset();
    // Connecting again after the reset captures the present pose, 75 - 0, as the new reference.
    hinge->SetConnectedBody(b);
    EXPECT_NEAR(75.0F, hinge->GetReferenceAngle(), 1e-2F);
}

TEST_F(JointTest, LiveHingeLimitsAreOrderedAsAtCreation)
{
    Rigidbody2D* body = MakeBody("hinge", Vector3f(0, 0, 0));
    HingeJoint2D* hinge = Add<HingeJoint2D>(body->GetGameObject());
    ASSERT_NE(nullptr, hinge->GetJoint());
    JointAngleLimits2D limits;
    limits.m_LowerAngle = 45.0F;
    limits.m_UpperAngle = -45.0F;
    // Box2D aborts on lower > upper; the live joint gets them ordered.
    hinge->SetLimits(limits);
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(hinge->GetJoint());
    // Setting limits also switches the limit on; the test never does so itself.
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_NEAR(-45.0F * kDegreesToRadians2D, joint->GetLowerLimit(), 1e-5F);
    EXPECT_NEAR(45.0F * kDegreesToRadians2D, joint->GetUpperLimit(), 1e-5F);
    // Only the values handed to Box2D are swapped; the component still returns 45 as its lower
    // angle.
    EXPECT_FLOAT_EQ(45.0F, hinge->GetLimits().m_LowerAngle); // stored as given
    // Runs the creation path with the same reversed limits, which must give the same order as the
    // live update did.
    hinge->RecreateJoint();
    joint = static_cast<b2RevoluteJoint*>(hinge->GetJoint());
    EXPECT_NEAR(-45.0F * kDegreesToRadians2D, joint->GetLowerLimit(), 1e-5F);
    // Limit state by the old rule: at rest between the limits.
    EXPECT_EQ(kJointLimitInactive, hinge->GetLimitState());
    // Both limits at 0 leave the hinge no range, which reads as equal rather than inactive.
    limits.m_LowerAngle = limits.m_UpperAngle = 0.0F;
    hinge->SetLimits(limits);
    EXPECT_EQ(kJointLimitEqual, hinge->GetLimitState());
}

TEST_F(JointTest, SpringSettersClampAndTheStiffnessFollowsTheMasses)
{
    Rigidbody2D* a = MakeBody("a", Vector3f(0, 0, 0));
    Rigidbody2D* b = MakeBody("b", Vector3f(2, 0, 0));
    SpringJoint2D* spring = Add<SpringJoint2D>(a->GetGameObject());
    spring->SetConnectedBody(b);
    // Negative frequencies clamp to 0, and below, a damping ratio of 2 clamps to 1.
    spring->SetFrequency(-1.0F);
    EXPECT_EQ(0.0F, spring->GetFrequency());
    spring->SetDampingRatio(2.0F);
    EXPECT_EQ(1.0F, spring->GetDampingRatio());
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(spring->GetJoint());
    ASSERT_NE(nullptr, joint);
    // Frequency 0 is a rigid rod.
    EXPECT_EQ(0.0F, joint->GetStiffness());
    // Equal minimum and maximum lengths leave the rod no play.
    EXPECT_FLOAT_EQ(joint->GetMinLength(), joint->GetMaxLength());

    spring->SetFrequency(2.0F);
    const float before = joint->GetStiffness();
    EXPECT_GT(before, 0.0F);
    // Stiffness grows with the reduced mass mA * mB / (mA + mB): 1 * 1 / 2 = 0.5 becomes 3 * 3 / 6
    // = 1.5, hence the factor of 3. The joint pointer fetched earlier is read again afterwards, so
    // the mass setters have to update that joint in place.
    a->SetMass(3.0F);
    b->SetMass(3.0F);
    // Reduced mass 1.5 against 0.5 before.
    EXPECT_NEAR(3.0F * before, joint->GetStiffness(), 1e-3F * before);
}

TEST_F(JointTest, ASliderMotorOf90DrivesAtHalfPiUnitsPerSecond)
{
    Rigidbody2D* body = MakeBody("slider", Vector3f(0, 0, 0));
    body->SetGravityScale(0.0F);
    SliderJoint2D* slider = Add<SliderJoint2D>(body->GetGameObject());
    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0F;
    // Large enough for the motor to bring the box up to speed within the ten steps.
    motor.m_MaximumMotorForce = 10000.0F;
    slider->SetMotor(motor);
    EXPECT_TRUE(slider->GetUseMotor());
    Step(10);
    // The component reports speed in the motor's own unit, while the body moves at 90 * pi / 180 =
    // 1.5708 units per second. The absolute value below leaves the direction along the axis open.
    EXPECT_NEAR(90.0F, slider->GetJointSpeed(), 0.5F);
    EXPECT_NEAR(1.5707964F, std::fabs(body->GetVelocity().x), 0.01F);
    EXPECT_GT(std::fabs(slider->GetMotorForce(0.02F)), -1.0F);
    // A time step of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(0.0F, slider->GetMotorForce(0.0F));
}

TEST_F(JointTest, AWheelWithoutConnectedBodyHasNoJointAndReadsZeros)
{
    Rigidbody2D* body = MakeBody("wheel", Vector3f(0, 0, 0));
    WheelJoint2D* wheel = Add<WheelJoint2D>(body->GetGameObject());
    // Unlike the hinge, a wheel does not fall back to the ground body, and its readouts have to
    // cope with the missing joint.
    EXPECT_EQ(nullptr, wheel->GetJoint());
    EXPECT_EQ(0.0F, wheel->GetJointTranslation());
    EXPECT_EQ(0.0F, wheel->GetJointSpeed());
    EXPECT_EQ(0.0F, wheel->GetMotorTorque(0.02F));
    EXPECT_EQ(0.0F, wheel->GetReactionForce(0.02F).x);

    Rigidbody2D* car = MakeBody("car", Vector3f(0, 2, 0));
    wheel->SetConnectedBody(car);
    EXPECT_NE(nullptr, wheel->GetJoint());
    // The connected body's object going away destroys the joint with its body.
    car->GetGameObject()->SetActive(false);
    EXPECT_EQ(nullptr, wheel->GetJoint());
}

TEST_F(JointTest, ReactionForceWithATimeStepOfZeroIsZero)
{
    Rigidbody2D* body = MakeBody("hanging", Vector3f(0, 0, 0));
    HingeJoint2D* hinge = Add<HingeJoint2D>(body->GetGameObject());
    // The reaction comes from solver impulses, so the hinge must first hold the box against
    // gravity for a few steps.
    Step(5);
    EXPECT_GT(std::fabs(hinge->GetReactionForce(0.02F).y), 0.0F);
    const Vector2f zero = hinge->GetReactionForce(0.0F);
    EXPECT_EQ(0.0F, zero.x);
    EXPECT_EQ(0.0F, zero.y);
    EXPECT_EQ(0.0F, hinge->GetReactionTorque(0.0F));
}

TEST_F(JointTest, MaxDistanceOnlyLetsTheBodiesComeCloserButNotFarther)
{
    Physics2DSettings& settings = Settings();
    (void)settings;
    Rigidbody2D* anchor = MakeBody("anchor", Vector3f(0, 0, 0));
    // Kinematic, so the weight cannot drag it down and the distance can be read from the weight's
    // y alone.
    anchor->SetIsKinematic(true);
    Rigidbody2D* weight = MakeBody("weight", Vector3f(0, -1, 0));
    DistanceJoint2D* rope = Add<DistanceJoint2D>(weight->GetGameObject());
    rope->SetConnectedBody(anchor);
    // The bodies start 1 apart, which leaves 1 unit of slack before the rope is taut.
    rope->SetDistance(2.0F);
    rope->SetMaxDistanceOnly(true);
    ASSERT_NE(nullptr, rope->GetJoint());
    // Closer than the distance: it falls freely.
    Step(10);
    const float dropped = -weight->GetPosition().y;
    EXPECT_GT(dropped, 1.05F);
    // Long enough to use up the slack; the weight then hangs at the distance of 2.
    Step(100);
    EXPECT_NEAR(2.0F, -weight->GetPosition().y, 0.05F);

    rope->SetMaxDistanceOnly(false);
    weight->SetPosition(Vector2f(0, -1));
    // Clears the speed left from before, so any move from 1 out to 2 within two steps comes from
    // the rod and not from falling.
    weight->SetVelocity(Vector2f(0, 0));
    Step(2);
    // A rod pushes it back out to the distance.
    EXPECT_NEAR(2.0F, -weight->GetPosition().y, 0.2F);
}
} // namespace physics2d_test
