// Rigidbody2D and the world's fixed step: the mass rule, kinematic moves, the write-back order
// and pose, the repair of a non-finite body, interpolation, and the contact filter.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/CircleCollider2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics2d/Physics2DTestSupport.h"

using namespace physics2d_test;

namespace
{
class BodyTest : public Physics2DTest
{
};

// Settable clock for the interpolation pass.
double s_FrameTime = 0.0;
double s_FixedTime = 0.0;
float FixedStep()
{
    return 0.02F;
}
double FrameTime()
{
    return s_FrameTime;
}
double FixedTime()
{
    return s_FixedTime;
}
float InverseDelta()
{
    return 50.0F;
}
const Physics2DHost kClock = {&FixedStep, &FrameTime, &FixedTime, &InverseDelta, nullptr, nullptr};

class ClockScope
{
public:
    ClockScope() { SetPhysics2DHost(&kClock); }
    ~ClockScope() { SetPhysics2DHost(nullptr); }
};

bool TouchingContact(b2Body* body)
{
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        if (edge->contact->IsTouching())
            return true;
    return false;
}
} // namespace

TEST_F(BodyTest, MassIsClampedAndAlwaysTheSetValue)
{
    Velto::GameObject* object = MakeObject("Body");
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    Add<BoxCollider2D>(object);
    body->SetMass(0.0F);
    EXPECT_FLOAT_EQ(0.0001F, body->GetMass());
    EXPECT_FLOAT_EQ(0.0001F, body->GetBody()->GetMass());
    body->SetMass(7.0F);
    EXPECT_FLOAT_EQ(7.0F, body->GetBody()->GetMass());
}

TEST_F(BodyTest, TriggerOnlyBodyHasTheSetMassAndInertiaOne)
{
    Velto::GameObject* object = MakeObject("Trigger body");
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    BoxCollider2D* box = Add<BoxCollider2D>(object);
    box->SetIsTrigger(true);
    body->SetMass(3.0F);
    EXPECT_FLOAT_EQ(3.0F, body->GetBody()->GetMass());
    EXPECT_FLOAT_EQ(1.0F, body->GetInertia());
    EXPECT_FLOAT_EQ(1.0F, body->GetBody()->GetInertia());
}

// Fixtures of density 1 and area 2 (a 2 x 1 box off the origin) sum to mass 2.
TEST_F(BodyTest, InertiaScalesWithTheSetMassAndCustomValuesWin)
{
    Velto::GameObject* object = MakeObject("Box body");
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    BoxCollider2D* box = Add<BoxCollider2D>(object);
    box->SetSize(Vector2f(2.0F, 1.0F));
    box->SetCenter(Vector2f(1.0F, 0.5F));
    const float aboutCenter = 2.0F * (4.0F + 1.0F) / 12.0F;
    body->SetMass(10.0F);
    EXPECT_NEAR(5.0F * aboutCenter, body->GetInertia(), 1e-4F);
    EXPECT_NEAR(1.0F, body->GetCenterOfMass().x, 1e-5F);
    EXPECT_NEAR(0.5F, body->GetCenterOfMass().y, 1e-5F);
    // Box2D keeps the inertia about the origin.
    EXPECT_NEAR(5.0F * aboutCenter + 10.0F * 1.25F, body->GetBody()->GetInertia(), 1e-3F);

    body->SetInertia(3.0F);
    EXPECT_EQ(3.0F, body->GetInertia());
    body->SetCenterOfMass(Vector2f(-1.0F, 0.0F));
    EXPECT_NEAR(-1.0F, body->GetCenterOfMass().x, 1e-6F);
    EXPECT_EQ(3.0F, body->GetInertia());

    // Fixed rotation: no rotational inertia at all.
    body->SetFixedAngle(true);
    const b2Vec2 center = body->GetBody()->GetLocalCenter();
    EXPECT_NEAR(0.0F, body->GetBody()->GetInertia() - 10.0F * b2Dot(center, center), 1e-5F);
    EXPECT_FLOAT_EQ(10.0F, body->GetBody()->GetMass());
}

// Colliders far from their body (a child thousands of units off): the inertia about the origin grows
// with the distance squared, and Box2D's own recomputation, which rounding can leave at or below 0
// about the centre, would abort. Fixtures are made and destroyed, the body switched kinematic and
// back and its rotation fixed and freed: the body keeps the set mass and a positive inertia.
TEST_F(BodyTest, CollidersFarFromTheirBodyKeepItsMassRule)
{
    for (const float distance : {1000.0F, 3000.0F, 5000.0F, 12345.6F, 40000.0F, 1.0e6F})
    {
        SCOPED_TRACE(distance);
        Velto::GameObject* holder = MakeObject("Holder");
        Rigidbody2D* body = Add<Rigidbody2D>(holder);
        body->SetMass(2.0F);
        Velto::GameObject* near = MakeObject("Near", Vector3f(0.5F, 0.0F, 0.0F));
        near->GetTransform()->SetParent(holder->GetTransform());
        BoxCollider2D* nearBox = Add<BoxCollider2D>(near);
        nearBox->SetSize(Vector2f(0.8F, 0.8F));
        Velto::GameObject* far = MakeObject("Far", Vector3f(distance, 0.0F, 0.0F));
        far->GetTransform()->SetParent(holder->GetTransform());
        BoxCollider2D* farBox = Add<BoxCollider2D>(far);
        farBox->SetSize(Vector2f(0.8F, 0.8F));
        const auto keepsItsRule = [&]()
        {
            EXPECT_FLOAT_EQ(2.0F, body->GetBody()->GetMass());
            EXPECT_TRUE(body->GetInertia() > 0.0F && std::isfinite(body->GetInertia())) << body->GetInertia();
        };
        keepsItsRule();
        Add<CircleCollider2D>(far)->SetRadius(0.3F);
        keepsItsRule();
        body->SetIsKinematic(true);
        body->SetIsKinematic(false);
        keepsItsRule();
        body->SetFixedAngle(true);
        body->SetFixedAngle(false);
        keepsItsRule();
        far->GetTransform()->SetPosition(Vector3f(-distance, 0.0F, 0.0F));
        keepsItsRule();
        DestroyObjectChecked(nearBox);
        keepsItsRule();
        DestroyObjectChecked(body);
        DestroyGameObjectHierarchy(*holder);
    }
}

TEST_F(BodyTest, CenterOfMassWithoutABodyChangesNothing)
{
    Velto::GameObject* object = MakeObject("Inactive");
    object->SetActive(false);
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    ASSERT_EQ(nullptr, body->GetBody());
    body->SetCenterOfMass(Vector2f(2.0F, 2.0F));
    EXPECT_FALSE(body->HasCustomCenterOfMass());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_EQ(0.0F, body->GetInertia());
}

TEST_F(BodyTest, MovePositionReachesTheTargetAndRestoresTheVelocity)
{
    // Within the 2 units a step that this host's Box2D lets a body travel.
    Velto::GameObject* object = MakeObject("Mover", Vector3f(0.0F, 3.0F, 0.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetVelocity(Vector2f(0.0F, -5.0F));
    body->MovePosition(Vector2f(0.0F, 1.5F));
    body->MovePosition(Vector2f(1.0F, 2.5F));
    EXPECT_FLOAT_EQ(-5.0F, body->GetVelocity().y); // the stash is reported while the move runs
    Step();
    EXPECT_NEAR(1.0F, body->GetPosition().x, 1e-4F);
    EXPECT_NEAR(2.5F, body->GetPosition().y, 1e-4F);
    // The transform is written one step of gravity ahead, as a falling body would be.
    EXPECT_NEAR(2.5F - 9.81F * 0.02F, object->GetTransform()->GetPosition().y, 1e-4F);
    EXPECT_FLOAT_EQ(-5.0F, body->GetVelocity().y);
    EXPECT_EQ(0.0F, body->GetVelocity().x);
    EXPECT_FLOAT_EQ(1.0F, body->GetBody()->GetGravityScale());

    // A velocity set while a move is pending is what comes back.
    body->MovePosition(Vector2f(1.0F, 2.0F));
    body->SetVelocity(Vector2f(1.0F, 0.0F));
    Step();
    EXPECT_NEAR(2.0F, body->GetPosition().y, 1e-4F);
    EXPECT_FLOAT_EQ(1.0F, body->GetVelocity().x);
}

TEST_F(BodyTest, MoveRotationTakesTheShorterWay)
{
    Velto::GameObject* object = MakeObject("Turner", Vector3f(0.0F, 0.0F, 0.0F), RotationZ(170.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetGravityScale(0.0F);
    body->MoveRotation(-170.0F);
    EXPECT_NEAR(20.0F, body->GetBody()->GetAngularVelocity() * kRadiansToDegrees2D * 0.02F, 1e-3F);
    Step();
    EXPECT_NEAR(190.0F, body->GetRotation(), 1e-2F);
    EXPECT_EQ(0.0F, body->GetAngularVelocity());
}

// A non-finite rotation or position from a script is refused with an error naming the body, not
// clamped to the far edge of the world; finite values beyond it still clamp.
TEST_F(BodyTest, NonFinitePosesAreRefused)
{
    Velto::GameObject* object = MakeObject("Spinner", Vector3f(1.0F, 2.0F, 0.0F), RotationZ(30.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    for (float bad : {NAN, INFINITY, -INFINITY})
    {
        LogCapture log;
        body->SetRotation(bad);
        body->SetPosition(Vector2f(bad, 0.0F));
        EXPECT_TRUE(log.Contains("Rigidbody2D.rotation of 'Spinner' can not be set to")) << log.Text();
        EXPECT_TRUE(log.Contains("Rigidbody2D.position of 'Spinner' can not be set to (")) << log.Text();
        EXPECT_NEAR(30.0F, body->GetRotation(), 1e-3F);
        EXPECT_FLOAT_EQ(1.0F, body->GetPosition().x);
        EXPECT_FLOAT_EQ(2.0F, body->GetPosition().y);
    }
    body->SetRotation(3e6F);
    EXPECT_FLOAT_EQ(1000000.0F * kDegreesToRadians2D, body->GetBody()->GetAngle());
}

TEST_F(BodyTest, KinematicSwitchStopsTheBody)
{
    Velto::GameObject* object = MakeObject("Switcher");
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetVelocity(Vector2f(3.0F, 1.0F));
    body->SetAngularVelocity(90.0F);
    body->SetIsKinematic(true);
    EXPECT_EQ(b2_kinematicBody, body->GetBody()->GetType());
    EXPECT_EQ(0.0F, body->GetVelocity().x);
    EXPECT_EQ(0.0F, body->GetAngularVelocity());
    body->SetIsKinematic(false);
    EXPECT_EQ(0.0F, body->GetVelocity().x);
    EXPECT_FLOAT_EQ(1.0F, body->GetBody()->GetMass());
}

// Only the rotation about world z follows the body.
TEST_F(BodyTest, WriteBackKeepsTheTiltAboutX)
{
    const float half = 0.5F * 30.0F * kDegreesToRadians2D;
    const Quaternionf tilt(std::sin(half), 0.0F, 0.0F, std::cos(half));
    Velto::GameObject* object = MakeObject("Tilted", Vector3f(1.0F, 2.0F, 5.0F), tilt);
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetGravityScale(0.0F);
    body->SetAngularVelocity(45.0F);
    Step();
    Vector3f position;
    Quaternionf rotation;
    object->GetTransform()->GetPositionAndRotation(position, rotation);
    EXPECT_FLOAT_EQ(5.0F, position.z);
    EXPECT_NEAR(body->GetBody()->GetAngle(), ZAngleOfRotation(rotation), 1e-5F);
    // The local x axis still leaves the xy plane by 30 degrees.
    Matrix3x3f matrix;
    QuaternionToMatrix3x3(rotation, matrix);
    const Vector3f up = matrix.MultiplyVector3(Vector3f(0.0F, 1.0F, 0.0F));
    EXPECT_NEAR(std::sin(30.0F * kDegreesToRadians2D), up.z, 1e-5F);
}

// Parents are written before their children: a kinematic child is carried by its parent's move
// before its own bucket is written.
TEST_F(BodyTest, ParentsAreWrittenFirst)
{
    Velto::GameObject* parent = MakeObject("Parent", Vector3f(0.0F, 0.0F, 0.0F));
    Rigidbody2D* parentBody = Add<Rigidbody2D>(parent);
    parentBody->SetGravityScale(0.0F);
    Velto::GameObject* middle = MakeObject("Middle", Vector3f(0.0F, 1.0F, 0.0F), Quaternionf::identity(),
                                           Vector3f(1.0F, 1.0F, 1.0F), parent);
    Velto::GameObject* child = MakeObject("Child", Vector3f(0.0F, 2.0F, 0.0F), Quaternionf::identity(),
                                          Vector3f(1.0F, 1.0F, 1.0F), middle);
    Rigidbody2D* childBody = Add<Rigidbody2D>(child);
    childBody->SetIsKinematic(true);
    EXPECT_EQ(1, GetPhysics2DManager()->GetBucketSize(2));
    parentBody->SetVelocity(Vector2f(50.0F, 0.0F));
    Step();
    // The parent moved by 1; the kinematic child went with it, and its body followed.
    EXPECT_NEAR(1.0F, parent->GetTransform()->GetPosition().x, 1e-4F);
    EXPECT_NEAR(1.0F, child->GetTransform()->GetPosition().x, 1e-4F);
    EXPECT_NEAR(1.0F, childBody->GetBody()->GetPosition().x, 1e-4F);

    // Reparenting deeper re-registers the body in the deeper bucket.
    Velto::GameObject* deeper = MakeObject("Deeper", Vector3f(0.0F, 0.0F, 0.0F), Quaternionf::identity(),
                                           Vector3f(1.0F, 1.0F, 1.0F), child);
    Rigidbody2D* moved = Add<Rigidbody2D>(deeper);
    EXPECT_EQ(1, GetPhysics2DManager()->GetBucketSize(3));
    deeper->GetTransform()->SetParent(parent->GetTransform());
    EXPECT_EQ(0, GetPhysics2DManager()->GetBucketSize(3));
    EXPECT_NE(nullptr, moved->GetBody());
}

TEST_F(BodyTest, NonFiniteBodyReturnsToTheOriginAtRest)
{
    Velto::GameObject* object = MakeObject("Lost", Vector3f(3.0F, 3.0F, 0.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    // Straight into Box2D: the engine's setters refuse non-finite values.
    body->GetBody()->SetLinearVelocity(b2Vec2(NAN, 0.0F));
    Step();
    EXPECT_EQ(0.0F, body->GetPosition().x);
    EXPECT_EQ(0.0F, body->GetPosition().y);
    EXPECT_EQ(0.0F, body->GetVelocity().x);
    EXPECT_EQ(0.0F, body->GetVelocity().y);
    EXPECT_EQ(0.0F, object->GetTransform()->GetPosition().x);

    body->SetVelocity(Vector2f(INFINITY, 1.0F));
    body->AddForce(Vector2f(NAN, 0.0F), 1);
    EXPECT_EQ(0.0F, body->GetVelocity().y);
}

TEST_F(BodyTest, InterpolationWritesPreviousThenCurrentPose)
{
    ClockScope clock;
    Velto::GameObject* object = MakeObject("Smooth", Vector3f(0.0F, 0.0F, 0.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetInterpolation(Rigidbody2D::kInterpolate);
    body->SetGravityScale(0.0F);
    body->SetVelocity(Vector2f(10.0F, 0.0F));
    Transform* transform = object->GetTransform();

    // The first step builds the list; the body has no previous pose yet.
    Step();
    EXPECT_TRUE(GetPhysics2DManager()->IsInInterpolationList(*body));
    EXPECT_FALSE(body->GetState().hasPreviousPose);
    const float afterFirst = transform->GetPosition().x;
    s_FixedTime = 0.02;
    s_FrameTime = 0.02;
    GetPhysics2DManager()->Interpolate();
    EXPECT_EQ(afterFirst, transform->GetPosition().x);

    Step();
    const float afterSecond = body->GetState().currentPose.position.x;
    ASSERT_TRUE(body->GetState().hasPreviousPose);
    s_FixedTime = 0.04;
    s_FrameTime = 0.04; // time = fixed time: the previous pose
    GetPhysics2DManager()->Interpolate();
    EXPECT_FLOAT_EQ(afterFirst, transform->GetPosition().x);
    s_FrameTime = 0.07; // more than one step later: the current pose
    GetPhysics2DManager()->Interpolate();
    EXPECT_FLOAT_EQ(afterSecond, transform->GetPosition().x);
    s_FrameTime = 0.03; // before the fixed time: the previous pose
    GetPhysics2DManager()->Interpolate();
    EXPECT_FLOAT_EQ(afterFirst, transform->GetPosition().x);
    // The written pose did not move the body.
    EXPECT_FLOAT_EQ(afterSecond, body->GetPosition().x);
    s_FrameTime = s_FixedTime = 0.0;
}

TEST_F(BodyTest, ExtrapolationTurnsByTheAngularVelocity)
{
    ClockScope clock;
    Velto::GameObject* object = MakeObject("Spinner");
    Rigidbody2D* body = Add<Rigidbody2D>(object);
    body->SetInterpolation(Rigidbody2D::kExtrapolate);
    body->SetGravityScale(0.0F);
    body->SetAngularDrag(0.0F);
    body->SetAngularVelocity(90.0F);
    Step(2);
    const float current = ZAngleOfRotation(body->GetState().currentPose.rotation) * kRadiansToDegrees2D;
    s_FixedTime = 0.04;
    s_FrameTime = 0.05;
    GetPhysics2DManager()->Interpolate();
    const float written = ZAngleOfRotation(object->GetTransform()->GetRotation()) * kRadiansToDegrees2D;
    EXPECT_NEAR(current + 0.9F, written, 2e-3F);
    s_FrameTime = s_FixedTime = 0.0;
}

class FilterTest : public Physics2DTest
{
};

// Box2D itself never pairs two bodies of which neither is dynamic, so with this host's build
// two kinematic triggers do not meet either; the engine's filter still answers as it should.
TEST_F(FilterTest, KinematicPairsTouchOnlyThroughTriggers)
{
    Velto::GameObject* a = MakeObject("A");
    Rigidbody2D* bodyA = Add<Rigidbody2D>(a);
    bodyA->SetIsKinematic(true);
    BoxCollider2D* boxA = Add<BoxCollider2D>(a);
    Velto::GameObject* b = MakeObject("B", Vector3f(0.5F, 0.0F, 0.0F));
    Rigidbody2D* bodyB = Add<Rigidbody2D>(b);
    bodyB->SetIsKinematic(true);
    BoxCollider2D* boxB = Add<BoxCollider2D>(b);
    Step(2);
    EXPECT_FALSE(TouchingContact(bodyA->GetBody()));
    ContactFilter2D filter;
    EXPECT_FALSE(filter.ShouldCollide(boxA->GetFixtures()[0], boxB->GetFixtures()[0]));
    boxA->SetIsTrigger(true);
    EXPECT_TRUE(filter.ShouldCollide(boxA->GetFixtures()[0], boxB->GetFixtures()[0]));
    EXPECT_TRUE(filter.ShouldCollide(boxB->GetFixtures()[0], boxA->GetFixtures()[0]));
    // A disabled collider touches nothing; layers the matrix ignores neither.
    boxB->SetEnabled(false);
    boxB->SetEnabled(true);
    b->SetLayer(4);
    Settings().IgnoreLayerCollision(0, 4, true);
    EXPECT_FALSE(filter.ShouldCollide(boxA->GetFixtures()[0], boxB->GetFixtures()[0]));
}

TEST_F(FilterTest, IgnoredPairsEndAndAllowContacts)
{
    Velto::GameObject* ground = MakeObject("Ground");
    BoxCollider2D* groundBox = Add<BoxCollider2D>(ground);
    groundBox->SetSize(Vector2f(10.0F, 1.0F));
    Velto::GameObject* a = MakeObject("A", Vector3f(0.0F, 1.0F, 0.0F));
    Rigidbody2D* bodyA = Add<Rigidbody2D>(a);
    BoxCollider2D* boxA = Add<BoxCollider2D>(a);

    Physics2DManager& manager = *GetPhysics2DManager();
    manager.IgnoreCollision(boxA, boxA, true);
    EXPECT_EQ(0u, manager.GetIgnoredPairCount());
    EXPECT_FALSE(manager.GetIgnoreCollision(boxA, boxA));
    manager.IgnoreCollision(boxA, groundBox, false);
    EXPECT_EQ(0u, manager.GetIgnoredPairCount());

    Step(5);
    EXPECT_TRUE(TouchingContact(bodyA->GetBody()));
    manager.IgnoreCollision(groundBox, boxA, true);
    EXPECT_TRUE(manager.GetIgnoreCollision(boxA, groundBox));
    Step();
    EXPECT_FALSE(TouchingContact(bodyA->GetBody()));
    manager.IgnoreCollision(boxA, groundBox, false);
    Step();
    EXPECT_TRUE(TouchingContact(bodyA->GetBody()));

    // A deactivated collider forgets its pairs.
    manager.IgnoreCollision(boxA, groundBox, true);
    ground->SetActive(false);
    EXPECT_EQ(0u, manager.GetIgnoredPairCount());
}
