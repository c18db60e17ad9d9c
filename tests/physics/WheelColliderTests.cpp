// The wheel collider on the real kit: what reaches the kit's wheel shape, the run-time values
// without a shape, and a four-wheel car driven by its motor torque on our own tyre model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/WheelCollider.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
// Tests look for this text inside the captured log with Count(), so it has to match the
// component's message character for character.
const char kNoBodyError[] = "WheelCollider requires an attached Rigidbody to function.";

float FixedDelta()
{
    return 0.02F;
}
// Only the fixed delta is supplied, and the remaining entries stay null. At 0.02 s a step,
// Steps(100) simulates two seconds.
const PhysicsHost kTestHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, nullptr};

// Counts the places where needle starts in text. The search resumes one character after each hit,
// so overlapping matches would count separately; a needle that is absent gives 0.
int Count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class WheelTest : public physics_test::PhysicsTest
{
protected:
    // GTEST_SKIP returns from here, so without a kit the host is never installed and the test body
    // does not run. GoogleTest still calls TearDown, which therefore has to cope with that
    // half-finished setup.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(&kTestHost);
    }
    // Pending reports are delivered before the base class tears down the scene, while the objects
    // they concern still exist. The host is cleared last so that it stays installed during that
    // teardown.
    void TearDown() override
    {
        DeliverPhysicsReports();
        PhysicsTest::TearDown();
        SetPhysicsHost(nullptr);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            PhysicsFixedStep();
    }
    // Builds a wheel whose body sits on its parent. The Rigidbody and the parent link are in place
    // before the WheelCollider is added, because a wheel added without a body gets no kit shape.
    // The scale goes on the wheel object alone, and the car keeps unit scale.
    WheelCollider* WheelOnBody(const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Velto::GameObject* car = MakeObject("car", Vector3f(0, 5, 0));
        Add<BoxCollider>(car);
        Add<Rigidbody>(car);
        Velto::GameObject* wheel = MakeObject("wheel", Vector3f(0, 4.5F, 0), Quaternionf::identity(), scale);
        wheel->GetTransform()->SetParent(car->GetTransform());
        return Add<WheelCollider>(wheel);
    }

    struct Car
    {
        Velto::GameObject* chassis;
        Rigidbody* body;
        std::vector<WheelCollider*> wheels;
        BoxCollider* ground;
    };
    // The heights fit together: the ground box is 1 high and centred at -0.5, so its top is y = 0.
    // A wheel centred at 0.7 with radius 0.4 and 0.3 of travel just reaches it when fully extended
    // (0.7 - 0.3 - 0.4 = 0). Changing one of these numbers means rechecking the others, or the car
    // starts in the air or pressed into the ground.
    Car MakeCar()
    {
        Car car;
        Velto::GameObject* ground = MakeObject("ground", Vector3f(0, -0.5F, 0));
        car.ground = Add<BoxCollider>(ground);
        car.ground->SetSize(Vector3f(200, 1, 200));
        car.chassis = MakeObject("chassis", Vector3f(0, 0.9F, 0));
        Add<BoxCollider>(car.chassis)->SetSize(Vector3f(1.6F, 0.4F, 3.6F));
        car.body = Add<Rigidbody>(car.chassis);
        car.body->SetMass(100.0F);
        const float xs[2] = {-0.8F, 0.8F}, zs[2] = {-1.5F, 1.5F};
        // x is the outer loop, so wheels[0] is the one at (-0.8, -1.5) and wheels[1] the one at
        // (-0.8, 1.5).
        for (float x : xs)
            for (float z : zs)
            {
                Velto::GameObject* w = MakeObject("wheel", Vector3f(x, 0.7F, z));
                w->GetTransform()->SetParent(car.chassis->GetTransform());
                WheelCollider* wheel = Add<WheelCollider>(w);
                wheel->SetRadius(0.4F);
                wheel->SetSuspensionDistance(0.3F);
                JointSpring spring;
                spring.spring = 5000.0F;
                spring.damper = 500.0F;
                wheel->SetSuspensionSpring(spring);
                car.wheels.push_back(wheel);
            }
        return car;
    }
};

TEST_F(WheelTest, WithoutARigidbodyEachCreationLogsAndTheRunTimeValuesAreNeutral)
{
    Velto::GameObject* loose = MakeObject("loose");
    WheelCollider* wheel = nullptr;
    {
        LogCapture log;
        wheel = Add<WheelCollider>(loose);
        // At least one, since adding the component may try to create the shape more than once. The
        // explicit Create calls below are counted exactly, in a fresh capture that leaves these
        // messages out.
        EXPECT_GE(Count(log.Text(), kNoBodyError), 1) << log.Text();
    }
    LogCapture log;
    wheel->Create(nullptr);
    wheel->Create(nullptr);
    EXPECT_EQ(Count(log.Text(), kNoBodyError), 2) << log.Text();
    EXPECT_EQ(nullptr, wheel->GetKitShape());
    EXPECT_FALSE(wheel->IsGrounded());
    EXPECT_EQ(wheel->GetRpm(), 0.0F);
    WheelHit hit;
    EXPECT_FALSE(wheel->GetGroundHit(hit));
}

// The drive is the component's: kept while it has no shape (disabled, or no body yet) and given to
// each new shape.
TEST_F(WheelTest, MotorBrakeAndSteerOutliveTheShape)
{
    WheelCollider* wheel = WheelOnBody();
    ASSERT_NE(nullptr, wheel->GetKitShape());
    wheel->SetMotorTorque(100.0F);
    wheel->SetBrakeTorque(5.0F);
    wheel->SetSteerAngle(20.0F);
    wheel->SetEnabled(false);
    EXPECT_EQ(nullptr, wheel->GetKitShape());
    EXPECT_EQ(wheel->GetMotorTorque(), 100.0F);
    wheel->SetEnabled(true);
    // The shape is fetched again because disabling the wheel dropped the earlier one; a pointer
    // kept from before would be stale.
    NxShape* shape = wheel->GetKitShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape->getMotorTorque(), 100.0F);
    EXPECT_EQ(shape->getBrakeTorque(), 5.0F);
    // The kit holds the steer angle in radians while the component speaks degrees: 20 degrees is
    // about 0.349.
    EXPECT_NEAR(shape->getSteerAngle(), 20.0F / 180.0F * 3.14159265F, 1e-5F);
    EXPECT_NEAR(wheel->GetSteerAngle(), 20.0F, 1e-5F);

    // Set before there is a body: the shape made with the body has it.
    WheelCollider* loose = Add<WheelCollider>(MakeObject("loose"));
    loose->SetSteerAngle(30.0F);
    loose->SetBrakeTorque(7.0F);
    EXPECT_EQ(loose->GetSteerAngle(), 30.0F);
    Add<Rigidbody>(loose->GetGameObject());
    ASSERT_NE(nullptr, loose->GetKitShape());
    EXPECT_EQ(loose->GetKitShape()->getBrakeTorque(), 7.0F);
    EXPECT_NEAR(loose->GetKitShape()->getSteerAngle(), 30.0F / 180.0F * 3.14159265F, 1e-5F);
}

TEST_F(WheelTest, MassIsNeverStoredBelowTheMinimumAndReachesTheKitInverted)
{
    WheelCollider* wheel = WheelOnBody();
    ASSERT_NE(nullptr, wheel->GetKitShape());
    wheel->SetMass(-1.0F);
    // The negative mass is raised to 0.00001, which keeps the inverse finite: 1 / 0.00001 =
    // 100000. The tolerance of 1 absorbs float rounding in that division.
    EXPECT_EQ(wheel->GetMass(), 0.00001F);
    EXPECT_NEAR(wheel->GetKitShape()->getInverseWheelMass(), 100000.0F, 1.0F);
    // The wheel sits on the scene's frictionless material and never as a trigger.
    EXPECT_EQ(wheel->GetKitShape()->getMaterial(), 2);
    EXPECT_FALSE(wheel->GetIsTrigger());
}

TEST_F(WheelTest, OnlyTheYScaleScalesRadiusAndTravel)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(3, 2, 5));
    ASSERT_NE(nullptr, wheel->GetKitShape());
    EXPECT_FLOAT_EQ(wheel->GetKitShape()->getRadius(), 2.0F);
    EXPECT_FLOAT_EQ(wheel->GetKitShape()->getSuspensionTravel(), 0.2F);
    wheel->SetRadius(0.0F);
    // The minimum applies to the scaled radius: clamping before scaling would give 0.00002 here.
    EXPECT_EQ(wheel->GetKitShape()->getRadius(), 0.00001F);
}

TEST_F(WheelTest, AnEqualCurveForwardsNothingAndAChangeForwardsTheWholeCurve)
{
    WheelCollider* wheel = WheelOnBody();
    NxShape* shape = wheel->GetKitShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape->getLongitudalTireForceFunction().extremumValue, 20000.0F);
    // A mark in the kit that only a forwarded curve would overwrite.
    NxTireFunctionDesc marked = shape->getLongitudalTireForceFunction();
    marked.stiffnessFactor = 3.0F;
    shape->setLongitudalTireForceFunction(marked);
    WheelFrictionCurve same = wheel->GetForwardFriction();
    wheel->SetForwardFriction(same);
    // The mark survives because a curve equal to the stored one is not sent. The component never
    // learns of the 3, so the next real change puts its own stiffness of 1 back along with the new
    // asymptote.
    EXPECT_EQ(shape->getLongitudalTireForceFunction().stiffnessFactor, 3.0F);
    same.asymptoteValue = 5000.0F;
    wheel->SetForwardFriction(same);
    EXPECT_EQ(shape->getLongitudalTireForceFunction().stiffnessFactor, 1.0F);
    EXPECT_EQ(shape->getLongitudalTireForceFunction().asymptoteValue, 5000.0F);
    wheel->SetSteerAngle(30.0F);
    EXPECT_NEAR(wheel->GetSteerAngle(), 30.0F, 1e-4F);
}

// Stiffness multiplies the curve's values, so the peak is 2 * 10 = 20 and the tail 1 * 10 = 10.
// Negative slip mirrors the force, and slip past asymptoteSlip stays on the tail value. At slip
// 0.5 a straight line to the peak would give 10, so a larger result shows the curve bulging above
// it.
TEST_F(WheelTest, TheTyreCurveRisesToTheExtremumThenSettlesOnTheAsymptote)
{
    NxTireFunctionDesc curve;
    curve.extremumSlip = 1.0F;
    curve.extremumValue = 2.0F;
    curve.asymptoteSlip = 2.0F;
    curve.asymptoteValue = 1.0F;
    curve.stiffnessFactor = 10.0F;
    EXPECT_EQ(curve.hermiteEval(0.0F), 0.0F);
    EXPECT_FLOAT_EQ(curve.hermiteEval(1.0F), 20.0F);
    EXPECT_FLOAT_EQ(curve.hermiteEval(-1.0F), -20.0F);
    EXPECT_FLOAT_EQ(curve.hermiteEval(5.0F), 10.0F);
    EXPECT_GT(curve.hermiteEval(0.5F), 10.0F);
    EXPECT_LT(curve.hermiteEval(1.5F), 20.0F);
}

TEST_F(WheelTest, ACarRestsOnItsFourWheelsAndDrivesForwardOnMotorTorque)
{
    Car car = MakeCar();
    Steps(100);
    for (WheelCollider* wheel : car.wheels)
    {
        EXPECT_TRUE(wheel->IsGrounded());
        WheelHit hit;
        // Asserted rather than expected, because the checks below read fields that are only
        // meaningful after a hit.
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, car.ground);
        // A quarter of the weight each.
        EXPECT_NEAR(hit.force, 100.0F * 9.81F / 4.0F, 60.0F);
        EXPECT_NEAR(wheel->GetRpm(), 0.0F, 1.0F);
    }
    // Taken once the suspension has settled; its height is the baseline for checking that driving
    // neither lifts nor sinks the car.
    const Vector3f rest = car.chassis->GetTransform()->GetPosition();
    EXPECT_NEAR(rest.x, 0.0F, 0.01F);
    EXPECT_NEAR(rest.z, 0.0F, 0.01F);
    for (WheelCollider* wheel : car.wheels)
        wheel->SetMotorTorque(40.0F);
    Steps(100);
    const Vector3f moved = car.chassis->GetTransform()->GetPosition();
    // Four wheels at torque 40 and radius 0.4 push with about 400 N, or 4 m/s² on 100 kg. Two
    // seconds of that would cover some 8 units, so 3 leaves room for slip and wheel inertia.
    EXPECT_GT(moved.z, 3.0F);
    // Straight ahead, up to the wheels' one-by-one solve.
    EXPECT_LT(std::fabs(moved.x), 0.05F * moved.z);
    EXPECT_NEAR(moved.y, rest.y, 0.1F);
    // Rolling: the axle speed matches the ground speed.
    const float speed = car.body->GetVelocity().z;
    EXPECT_GT(speed, 2.0F);
    // Speed over radius gives radians per second; dividing by 2 pi and multiplying by 60 gives
    // rpm. At speed 2 that is about 47.7, with a tolerance of 5, so the allowance is roughly a
    // tenth at whatever speed is reached.
    EXPECT_NEAR(car.wheels[0]->GetRpm(), speed / 0.4F / 6.2831855F * 60.0F,
                0.1F * std::fabs(speed) / 0.4F * 10.0F);
    // Braking stops it.
    for (WheelCollider* wheel : car.wheels)
    {
        // Torque persists on the component until it is set again, so the motor has to be zeroed or
        // it would work against the brake.
        wheel->SetMotorTorque(0.0F);
        wheel->SetBrakeTorque(500.0F);
    }
    Steps(150);
    EXPECT_NEAR(car.body->GetVelocity().z, 0.0F, 0.1F);
}
} // namespace
