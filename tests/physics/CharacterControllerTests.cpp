// The character controller: its kit capsule, collide-and-slide moves with steps and slopes, the
// simple move's gravity, and the hit dispatch, on the real kit in this process.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CharacterController.h"
#include "Runtime/physics/PhysicsStep.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
class ControllerTest : public physics_test::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        physics_test::RecordedMessages().clear();
        physics_test::g_OnControllerHitHook = nullptr;
    }
    void TearDown() override
    {
        physics_test::g_OnControllerHitHook = nullptr;
        PhysicsTest::TearDown();
    }
    BoxCollider* Box(const char* name, const Vector3f& position, const Vector3f& size)
    {
        BoxCollider* box = Add<BoxCollider>(MakeObject(name, position));
        box->SetSize(size);
        return box;
    }
    // A ramp of the slope in degrees rising along +x from its foot at (x, 0).
    Velto::GameObject* Ramp(float degrees, float x = 1.0F)
    {
        const float a = degrees * 3.14159265F / 180.0F;
        Velto::GameObject* ramp = MakeObject(
            "Ramp",
            Vector3f(x + 5.0F * std::cos(a) + 0.5F * std::sin(a), 5.0F * std::sin(a) - 0.5F * std::cos(a), 0),
            Quaternionf(0, 0, std::sin(a / 2), std::cos(a / 2)));
        Add<BoxCollider>(ramp)->SetSize(Vector3f(10, 1, 10));
        return ramp;
    }
    // A character standing with its feet at y = 0 on a wide floor.
    CharacterController* Character(const Vector3f& feet = Vector3f(0, 0, 0))
    {
        Box("Floor", Vector3f(0, -0.5F, 0), Vector3f(40, 1, 40));
        Velto::GameObject* gameObject = MakeObject("Player", feet + Vector3f(0, 1.1F, 0));
        CharacterController* controller = Add<CharacterController>(gameObject);
        controller->SetRadius(0.3F);
        return controller;
    }
};

TEST_F(ControllerTest, TheKitCapsuleFollowsTheScaleAndTheSlopeLimitBecomesACosine)
{
    struct Case
    {
        Vector3f scale;
        float slope, radius, height, kitSlope;
    };
    for (const Case& c :
         {Case{Vector3f(2, 1, 3), 45.0F, 0.9F, 0.2F, 0.70710677F},
          Case{Vector3f(1, 1, 1), 95.0F, 0.3F, 1.4F, 0.0F}, Case{Vector3f(1, 0, 1), 0.0F, 0.3F, 1e-5F, 1.0F}})
    {
        Velto::GameObject* gameObject = MakeObject("c", Vector3f(0, 0, 0), Quaternionf::identity(), c.scale);
        CharacterController* controller = Add<CharacterController>(gameObject);
        controller->SetRadius(0.3F);
        controller->SetHeight(2.0F);
        controller->SetSlopeLimit(c.slope);
        ASSERT_NE(controller->GetKitController(), nullptr);
        EXPECT_NEAR(controller->GetKitRadius(), c.radius, 1e-5F);
        EXPECT_NEAR(controller->GetKitHeight(), c.height, 1e-5F);
        EXPECT_NEAR(controller->GetKitController()->getSlopeLimit(), c.kitSlope, 1e-5F);
        EXPECT_NEAR(controller->GetKitShape()->getRadius(), c.radius, 1e-5F);
        DestroyGameObjectHierarchy(*gameObject);
    }
}

TEST_F(ControllerTest, ATriggerRequestIsRefused)
{
    CharacterController* controller = Character();
    LogCapture log;
    controller->SetIsTrigger(true);
    EXPECT_TRUE(log.Contains("A Character Controller cannot be a trigger.")) << log.Text();
    EXPECT_FALSE(controller->GetIsTrigger());
}

TEST_F(ControllerTest, SimpleMoveFallsLandsAndKeepsTheGroundedSpeedInTheAir)
{
    CharacterController* controller = Character(Vector3f(0, 2, 0));
    Transform* transform = controller->GetGameObject()->GetTransform();
    // In the air from the start: no grounded speed yet, gravity accumulates.
    EXPECT_FALSE(controller->SimpleMove(Vector3f(5, 0, 0)));
    EXPECT_EQ(transform->GetPosition().x, 0.0F);
    const float first = controller->GetVerticalSpeed();
    controller->SimpleMove(Vector3f(5, 0, 0));
    EXPECT_LT(controller->GetVerticalSpeed(), first);
    bool grounded = false;
    for (int i = 0; i < 100 && !grounded; ++i)
        grounded = controller->SimpleMove(Vector3f(0, 0, 0));
    ASSERT_TRUE(grounded);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0F);
    EXPECT_NEAR(transform->GetPosition().y, 1.0F + 0.08F, 0.05F);
    // Walk on the ground, then off a ledge-free floor: the speed stays when airborne.
    controller->SimpleMove(Vector3f(2, 0, 0));
    EXPECT_GT(transform->GetPosition().x, 0.0F);
    EXPECT_NEAR(controller->GetVelocity().x, 2.0F, 0.01F);
    // Teleporting resets the fall speed; a move itself does not.
    controller->Move(Vector3f(0, 3, 0));
    controller->SimpleMove(Vector3f(2, 0, 0));
    EXPECT_LT(controller->GetVerticalSpeed(), 0.0F);
    transform->SetPosition(Vector3f(0, 5, 0));
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0F);
}

TEST_F(ControllerTest, AnimatorRootMotionMovesTheCapsuleAndIsMarkedHandled)
{
    // The record the animator sends with "OnAnimatorMoveBuiltin".
    struct Record
    {
        Vector3f deltaPosition;
        Quaternionf rotation;
        float gravityWeight;
        uint8_t handled;
    };
    CharacterController* controller = Character(Vector3f(0, 2, 0));
    Velto::GameObject& gameObject = *controller->GetGameObject();
    Transform* transform = gameObject.GetTransform();
    const Quaternionf turned(0, 0.38268343F, 0, 0.9238795F);
    // Weight 0: the animation's own rise; weight 1: gravity instead of it.
    Record record{Vector3f(0.5F, 0.25F, 0), turned, 0.0F, 0};
    MessageData data = MessageData::FromPointer(&record, kMessageParameterRootMotion);
    gameObject.DispatchMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_EQ(record.handled, 1);
    EXPECT_NEAR(transform->GetPosition().x, 0.5F, 1e-3F);
    EXPECT_NEAR(transform->GetPosition().y, 3.1F + 0.25F, 1e-3F);
    EXPECT_NEAR(transform->GetRotation().y, turned.y, 1e-5F);
    record = Record{Vector3f(0, 0.25F, 0), turned, 1.0F, 0};
    const float before = transform->GetPosition().y;
    gameObject.DispatchMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_LT(transform->GetPosition().y, before);
    EXPECT_LT(controller->GetVerticalSpeed(), 0.0F);
    // A disabled controller leaves the motion to the animator.
    controller->SetEnabled(false);
    record = Record{Vector3f(1, 0, 0), turned, 0.0F, 0};
    gameObject.DispatchMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_EQ(record.handled, 0);
}

TEST_F(ControllerTest, MovesSlideAlongWallsClimbStepsAndReportSidesAboveAndBelow)
{
    CharacterController* controller = Character();
    Transform* transform = controller->GetGameObject()->GetTransform();
    controller->Move(Vector3f(0, -0.5F, 0));
    ASSERT_TRUE(controller->IsGrounded());
    // A wall at x = 2: stopped by it, sliding on along z.
    Box("Wall", Vector3f(2.5F, 1, 0), Vector3f(1, 2, 10));
    const int flags = controller->Move(Vector3f(3, 0, 1));
    EXPECT_EQ(flags & 1, 1);
    EXPECT_LT(transform->GetPosition().x, 2.0F - 0.3F + 0.01F);
    EXPECT_GT(transform->GetPosition().z, 0.5F);
    // A step of 0.2 (below the 0.3 offset) is climbed; one of 1 m is not.
    Box("Step", Vector3f(-2.5F, 0.1F, 0), Vector3f(2, 0.2F, 10));
    const int stepFlags = controller->Move(Vector3f(-3.5F, -0.1F, 0));
    EXPECT_EQ(stepFlags & 4, 4);
    EXPECT_LT(transform->GetPosition().x, -1.6F);
    EXPECT_NEAR(transform->GetPosition().y, 0.2F + 1.0F + 0.08F, 0.06F);
    // A ceiling above: moving up reports it.
    Box("Ceiling", Vector3f(-2.5F, 3.5F, 0), Vector3f(2, 1, 10));
    EXPECT_EQ(controller->Move(Vector3f(0, 2, 0)) & 2, 2);
}

TEST_F(ControllerTest, AHandlerThatDropsTheControllerEndsTheMoveWithoutTouchingIt)
{
    CharacterController* controller = Character();
    Velto::GameObject* player = controller->GetGameObject();
    AddByClass(player, physics_test::kRecorderClassID);
    controller->Move(Vector3f(0, -0.5F, 0));
    ASSERT_GE(physics_test::RecordedMessages().size(), 1u);
    physics_test::RecordedMessages().clear();
    const Vector3f before = player->GetTransform()->GetPosition();
    const Vector3f velocity = controller->GetVelocity();
    physics_test::g_OnControllerHitHook = [](Velto::GameObject& receiver, void*)
    {
        CharacterController* own =
            static_cast<CharacterController*>(receiver.FindComponentOfClass(kClassIDCharacterController));
        own->SetEnabled(false);
        // Immediate destruction is refused while the hits are delivered.
        DestroyObjectChecked(own);
    };
    Box("Wall", Vector3f(1.0F, 1, 0), Vector3f(1, 2, 10));
    LogCapture log;
    const int flags = controller->Move(Vector3f(2, -0.1F, 0));
    EXPECT_NE(flags, 0);
    EXPECT_EQ(physics_test::RecordedMessages().size(), 1u);
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(player->GetTransform()->GetPosition().x, before.x);
    EXPECT_EQ(controller->GetVelocity().x, velocity.x);
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0);
}

// A staircase of 0.25 m steps is walked up and down again; a single step climbs only up to the step
// offset, whatever the capsule's round end could ride over (radius 0.5: 0.8 m before).
TEST_F(ControllerTest, SimpleMoveWalksAStaircaseAndStepsAboveTheOffsetBlock)
{
    {
        CharacterController* controller = Character();
        controller->SetRadius(0.5F);
        Transform* transform = controller->GetGameObject()->GetTransform();
        for (int i = 0; i < 5; ++i)
            Box("Stair", Vector3f(1.3F + 0.6F * float(i) + 3.0F, 0.125F * float(i + 1), 0),
                Vector3f(6, 0.25F * float(i + 1), 10));
        float highest = 0.0F;
        for (int frame = 0; frame < 100; ++frame)
        {
            controller->SimpleMove(Vector3f(3, 0, 0));
            highest = std::max(highest, transform->GetPosition().y);
        }
        EXPECT_GT(transform->GetPosition().x, 5.0F);
        EXPECT_NEAR(transform->GetPosition().y, 1.25F + 1.08F, 0.03F);
        EXPECT_TRUE(controller->IsGrounded());
        EXPECT_LT(highest, 1.25F + 1.08F + 0.31F);
        for (int frame = 0; frame < 100; ++frame)
            controller->SimpleMove(Vector3f(-3, 0, 0));
        EXPECT_LT(transform->GetPosition().x, 0.0F);
        EXPECT_NEAR(transform->GetPosition().y, 1.08F, 0.03F);
        EXPECT_TRUE(controller->IsGrounded());
        DestroyGameObjectHierarchy(*controller->GetGameObject());
    }
    struct Case
    {
        float height;
        bool climbed;
    };
    float lane = 6.0F;
    for (const Case& c :
         {Case{0.2F, true}, Case{0.29F, true}, Case{0.31F, false}, Case{0.5F, false}, Case{0.8F, false}})
    {
        SCOPED_TRACE(c.height);
        lane += 2.5F;
        CharacterController* controller = Character(Vector3f(0, 0, lane));
        controller->SetRadius(0.5F);
        Transform* transform = controller->GetGameObject()->GetTransform();
        Box("Step", Vector3f(3, c.height * 0.5F, lane), Vector3f(2, c.height, 2));
        for (int frame = 0; frame < 60; ++frame)
            controller->SimpleMove(Vector3f(3, 0, 0));
        if (c.climbed)
        {
            EXPECT_GT(transform->GetPosition().x, 3.0F);
        }
        else
        {
            EXPECT_LT(transform->GetPosition().x, 1.6F);
            EXPECT_NEAR(transform->GetPosition().y, 1.08F, 0.01F);
            EXPECT_TRUE(controller->IsGrounded());
        }
        // One long move into the step: the same.
        transform->SetPosition(Vector3f(0, 1.08F, lane));
        controller->Move(Vector3f(0, -0.1F, 0));
        controller->Move(Vector3f(2.5F, -0.1F, 0));
        EXPECT_EQ(transform->GetPosition().y > 1.08F + 0.1F, c.climbed);
        DestroyGameObjectHierarchy(*controller->GetGameObject());
    }
}

// Slopes up to the limit (45 degrees) are walked up; steeper ones stop the character at their
// foot, standing; put on one, it slides down rather than clinging to it.
TEST_F(ControllerTest, SlopesAboveTheLimitAreNotClimbedAndSlideTheCharacterDown)
{
    struct Case
    {
        float degrees;
        bool climbed;
    };
    for (const Case& c : {Case{30.0F, true}, Case{44.0F, true}, Case{46.0F, false}, Case{50.0F, false}})
    {
        SCOPED_TRACE(c.degrees);
        CharacterController* controller = Character();
        Transform* transform = controller->GetGameObject()->GetTransform();
        Velto::GameObject* ramp = Ramp(c.degrees);
        for (int frame = 0; frame < 100; ++frame)
            controller->SimpleMove(Vector3f(3, 0, 0));
        if (c.climbed)
        {
            EXPECT_GT(transform->GetPosition().y, 1.08F + 4.0F * std::tan(c.degrees * 3.14159265F / 180.0F));
            EXPECT_TRUE(controller->IsGrounded());
        }
        else
        {
            EXPECT_LT(transform->GetPosition().x, 1.0F);
            EXPECT_NEAR(transform->GetPosition().y, 1.08F, 0.03F);
            EXPECT_TRUE(controller->IsGrounded());
            // One long move up it climbs nothing either.
            controller->Move(Vector3f(2, -0.1F, 0));
            EXPECT_NEAR(transform->GetPosition().y, 1.08F, 0.03F);
            // Put on it two metres up, the character slides to its foot.
            transform->SetPosition(
                Vector3f(3.0F, 2.0F * std::tan(c.degrees * 3.14159265F / 180.0F) + 2.0F, 0));
            for (int frame = 0; frame < 100; ++frame)
                controller->SimpleMove(Vector3f(0, 0, 0));
            EXPECT_NEAR(transform->GetPosition().y, 1.08F, 0.05F);
            EXPECT_LT(transform->GetPosition().x, 1.0F);
        }
        DestroyGameObjectHierarchy(*controller->GetGameObject());
        DestroyGameObjectHierarchy(*ramp);
    }
}
} // namespace
