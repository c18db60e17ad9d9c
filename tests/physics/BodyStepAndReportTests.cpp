// Rigid bodies, the fixed step with its write-back and interpolation, and the reports delivered
// as messages, on the real kit in this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Host/physicskit/KitInternal.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/ConstantForce.h"
#include "Runtime/physics/MeshCollider.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/RaycastCollider.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::RecordedMessages;

namespace
{
// The two clock values the test host reports. They keep their value from one test to the next, so
// a test that depends on them has to set both.
double s_FrameTime = 0.0;
double s_FixedTime = 0.0;
double FrameTime()
{
    return s_FrameTime;
}
double FixedTime()
{
    return s_FixedTime;
}
// One fixed step is 20 ms, so Steps(50) covers one second, and a frame 10 ms after the fixed time
// lies halfway through a step.
float FixedDelta()
{
    return 0.02F;
}
// The host is installed by address, so the table lives at namespace scope and outlasts each
// fixture that points to it.
const PhysicsHost kTestHost = {nullptr, nullptr, &FixedDelta, &FrameTime, &FixedTime, nullptr, nullptr};

// Fixture for tests that run real steps. It installs the test clock as the physics host, starts
// with an empty message log, and offers helpers that build objects, step the scene and search the
// log that the recorder components fill.
class BodyTest : public physics_test::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The base set-up comes first because the kit is looked up here. Skipping returns before
        // the host is installed, yet TearDown still runs, so TearDown must cope with a set-up that
        // stopped halfway.
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(&kTestHost);
        RecordedMessages().clear();
        physics_test::g_OnTriggerEnterHook = nullptr;
    }
    void TearDown() override
    {
        // The hook goes first so that the delivery below cannot run a finished test's callback.
        // The log is cleared after that delivery, because delivering may itself add lines, and the
        // host is removed last.
        physics_test::g_OnTriggerEnterHook = nullptr;
        // Reports of a test never reach the next one.
        DeliverPhysicsReports();
        RecordedMessages().clear();
        PhysicsTest::TearDown();
        SetPhysicsHost(nullptr);
    }
    // Adds the recorder component, which logs each physics message the object receives as
    // "Receiver:Message:Other". An object without it still takes part in the physics but leaves no
    // lines of its own as a receiver.
    Velto::GameObject* Recording(Velto::GameObject* gameObject)
    {
        AddByClass(gameObject, physics_test::kRecorderClassID);
        return gameObject;
    }
    Rigidbody* Body(Velto::GameObject* gameObject) { return Add<Rigidbody>(gameObject); }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            PhysicsFixedStep();
    }
    // Builds a square in the plane y = 0 that reaches half to each side, so 5 gives a 10 by 10
    // floor. Both triangles are wound so that their edge cross product, (p2 - p0) x (p1 - p0) for
    // the first, points up the y axis.
    Mesh* FloorMesh(float half)
    {
        Mesh* mesh = NewMesh();
        const Vector3f points[4] = {Vector3f(-half, 0, -half), Vector3f(half, 0, -half),
                                    Vector3f(half, 0, half), Vector3f(-half, 0, half)};
        const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(points, 4);
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, kIndicesUpdateCollision);
        return mesh;
    }
    // Returns copies of the lines that contain needle anywhere, so the result outlives a clear of
    // the log. A name matches as receiver and as argument alike, and "Body1" would also match
    // "Body10".
    static std::vector<std::string> Matching(const std::string& needle)
    {
        std::vector<std::string> out;
        for (const std::string& line : RecordedMessages())
            if (line.find(needle) != std::string::npos)
                out.push_back(line);
        return out;
    }
};

// ---- reports ----------------------------------------------------------------------------------

TEST_F(BodyTest, AFirstTouchSendsEnterThenStayEachToSideZeroThenSideOneAndAStaticSideGetsItsCollider)
{
    Velto::GameObject* floor = Recording(MakeObject("Floor", Vector3f(0, -0.5F, 0)));
    Add<BoxCollider>(floor)->SetSize(Vector3f(10, 1, 10));
    // The floor's top is at y = 0 and a sphere of radius 0.5 at 0.45 reaches down to -0.05, so the
    // two already touch in the first step.
    Velto::GameObject* ball = Recording(MakeObject("Ball", Vector3f(0, 0.45F, 0)));
    Add<SphereCollider>(ball);
    Rigidbody* body = Body(ball);
    // As for scripts with "OnCollisionStay": start, end and touch are reported.
    body->GetKitActor()->setGroup(2);
    static_cast<BoxCollider*>(floor->FindComponentOfClass(kClassIDBoxCollider))
        ->GetKitShape()
        ->getActor()
        .setGroup(2);
    Steps(1);
    const std::vector<std::string>& seen = RecordedMessages();
    // The four lines copied below need at least four recorded ones, so the test stops here if
    // there are fewer.
    ASSERT_GE(seen.size(), 4u);
    // The body side is side 0 here (it joined the scene later); whichever side, both hear each
    // message before the next one, and the static side's message reaches the floor.
    const std::vector<std::string> first(seen.begin(), seen.begin() + 4);
    // The test does not depend on which object is side zero: it reads the first receiver and
    // derives the expected order from it.
    const bool ballFirst = first[0].rfind("Ball:", 0) == 0;
    const std::string a = ballFirst ? "Ball" : "Floor", b = ballFirst ? "Floor" : "Ball";
    EXPECT_EQ(first[0], a + ":OnCollisionEnter:" + b);
    EXPECT_EQ(first[1], b + ":OnCollisionEnter:" + a);
    EXPECT_EQ(first[2], a + ":OnCollisionStay:" + b);
    EXPECT_EQ(first[3], b + ":OnCollisionStay:" + a);
    RecordedMessages().clear();
    // After the log is cleared, the second step of the same contact must give no Enter and one
    // Stay for each side.
    Steps(1);
    EXPECT_EQ(Matching("OnCollisionEnter").size(), 0u);
    EXPECT_EQ(Matching("OnCollisionStay").size(), 2u);
}

// The record is filled by hand and no scene is involved. The small pointer values are mere markers
// that are compared and not dereferenced, so the record must not go to code that reads the bodies
// or colliders.
TEST_F(BodyTest, TheCollisionViewFlipsNormalsAndSwapsCollidersForSideOne)
{
    Collision record;
    record.events = 2;
    record.bodies[0] = reinterpret_cast<Rigidbody*>(0x10);
    record.bodies[1] = nullptr;
    record.colliders[0] = reinterpret_cast<Collider*>(0x20);
    record.colliders[1] = reinterpret_cast<Collider*>(0x30);
    record.relativeVelocity = Vector3f(1, 2, 3);
    record.points.push_back({record.colliders[0], record.colliders[1], Vector3f(0, 0, 0), Vector3f(0, 1, 0)});
    record.receiverSide = 0;
    // For side zero the other party is index 1, the stored velocity is negated (1 becomes -1) and
    // the normal stays as stored.
    CollisionView zero = GetCollisionView(record);
    EXPECT_EQ(zero.otherRigidbody, nullptr);
    EXPECT_EQ(zero.otherCollider, record.colliders[1]);
    EXPECT_EQ(zero.relativeVelocity.x, -1.0F);
    EXPECT_EQ(zero.points[0].thisCollider, record.colliders[0]);
    EXPECT_EQ(zero.points[0].normal.y, 1.0F);
    record.receiverSide = 1;
    // For side one it is the other way round: the other party is index 0, the velocity stays as
    // stored and the normal is negated. A change to one side's signs has to keep the two views
    // opposite.
    CollisionView one = GetCollisionView(record);
    EXPECT_EQ(one.otherRigidbody, record.bodies[0]);
    EXPECT_EQ(one.otherCollider, record.colliders[0]);
    EXPECT_EQ(one.relativeVelocity.z, 3.0F);
    EXPECT_EQ(one.points[0].thisCollider, record.colliders[1]);
    EXPECT_EQ(one.points[0].normal.y, -1.0F);
}

TEST_F(BodyTest, ATriggerOnAChildOfABodyReachesTheChildAndTheBodyAndLeavesWithExit)
{
    Velto::GameObject* parent = Recording(MakeObject("Carrier", Vector3f(0, 0, 0)));
    Rigidbody* body = Body(parent);
    body->SetUseGravity(false);
    Velto::GameObject* child = Recording(MakeObject("Sensor"));
    child->GetTransform()->SetParent(parent->GetTransform());
    BoxCollider* sensor = Add<BoxCollider>(child);
    sensor->SetIsTrigger(true);
    // Unit boxes at 0 and 0.6 overlap by 0.4 along x. The wall has no body, so the pair yields
    // three messages: to the sensor, to the wall and to the body above the sensor.
    Velto::GameObject* wall = Recording(MakeObject("Wall", Vector3f(0.6F, 0, 0)));
    Add<BoxCollider>(wall);
    Steps(1);
    EXPECT_EQ(Matching("OnTriggerEnter"),
              (std::vector<std::string>{"Sensor:OnTriggerEnter:Wall", "Wall:OnTriggerEnter:Sensor",
                                        "Carrier:OnTriggerEnter:Wall"}));
    RecordedMessages().clear();
    Steps(1);
    EXPECT_EQ(Matching("OnTriggerStay").size(), 3u);
    RecordedMessages().clear();
    // Moving the parent's body lifts the child's sensor with it to y = 5, away from the wall,
    // which ends the pair; the same three receivers hear the exit.
    body->SetPosition(Vector3f(0, 5, 0));
    Steps(1);
    EXPECT_EQ(Matching("OnTriggerExit").size(), 3u);
}

TEST_F(BodyTest, DestroyingAColliderImmediatelyInsideOnTriggerEnterDoesNotCrash)
{
    Velto::GameObject* zone = Recording(MakeObject("Zone"));
    Add<BoxCollider>(zone)->SetIsTrigger(true);
    Velto::GameObject* crate = MakeObject("Crate", Vector3f(0.2F, 0, 0));
    BoxCollider* crateBox = Add<BoxCollider>(crate);
    Body(crate)->SetUseGravity(false);
    // The ID is taken beforehand so that the checks can look the collider up by ID instead of
    // reading through a pointer that may no longer be valid.
    const int crateBoxID = crateBox->GetInstanceID();
    // The callback destroys whatever collider the message names, here the crate's box, while the
    // step is still delivering its reports.
    physics_test::g_OnTriggerEnterHook = [](Velto::GameObject&, Object* argument)
    { DestroyObjectChecked(argument); };
    LogCapture log;
    Steps(1);
    // Refused while the reports are delivered: every later message still finds its colliders.
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted")) << log.Text();
    EXPECT_EQ(Matching("Zone:OnTriggerEnter:Crate").size(), 1u);
    EXPECT_EQ(Object::IDToPointer(crateBoxID), crateBox);
    physics_test::g_OnTriggerEnterHook = nullptr;
    // Outside the delivery it goes at once, and the next step reports nothing for it.
    DestroyObjectChecked(crateBox);
    EXPECT_EQ(Object::IDToPointer(crateBoxID), nullptr);
    RecordedMessages().clear();
    Steps(1);
    // The search covers Stay and Exit as well: a destroyed collider must not even produce a
    // message that says it left.
    EXPECT_EQ(Matching("Crate").size(), 0u);
}

// Bodies made (collider then rigidbody, and rigidbody then collider) and destroyed among other
// trigger and touching pairs: the pairs that stay keep staying, the new ones enter once, the
// destroyed ones are heard of no more (a shape made at the address of one is new), and an
// ignored pair dies with its shape.
TEST_F(BodyTest, BodiesMadeAndDestroyedAmongManyPairsLeaveTheOtherPairsAsTheyWere)
{
    // Each round builds the whole scene again, so both creation orders face the same counts.
    for (const bool colliderFirst : {true, false})
    {
        SCOPED_TRACE(colliderFirst ? "collider first" : "rigidbody first");
        RecordedMessages().clear();
        Velto::GameObject* zone = Recording(MakeObject("Zone", Vector3f(0, 20, 0)));
        BoxCollider* zoneBox = Add<BoxCollider>(zone);
        // The zone spans y from 17 to 23, which holds the bystanders at 18, the floating bodies at
        // 20 and the later ones at 21.5 in separate rows. The resting bodies on the floor stay
        // well outside it.
        zoneBox->SetSize(Vector3f(60, 6, 6));
        zoneBox->SetIsTrigger(true);
        Velto::GameObject* floor = Recording(MakeObject("Floor", Vector3f(0, -0.5F, 0)));
        BoxCollider* floorBox = Add<BoxCollider>(floor);
        floorBox->SetSize(Vector3f(60, 1, 6));
        // As for scripts with "OnCollisionStay": start, end and touch are reported.
        floorBox->GetKitShape()->getActor().setGroup(2);
        // Counts whole lines that are equal, where Matching would let "Body1" also count "Body10".
        // The per-body checks need that exactness.
        const auto lines = [](const std::string& line)
        { return std::count(RecordedMessages().begin(), RecordedMessages().end(), line); };
        int made = 0;
        // Makes a unit box body at (x, y) with the creation order of this round. The counter made
        // is captured by reference, so names stay unique over the round and a body made in the
        // place of a destroyed one can be told apart in the log.
        const auto make = [&](float x, float y, bool weightless)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Body%d", made++);
            Velto::GameObject* object = MakeObject(name, Vector3f(x, y, 0));
            if (colliderFirst)
                Add<BoxCollider>(object);
            Rigidbody* body = Body(object);
            if (!colliderFirst)
                Add<BoxCollider>(object);
            body->SetUseGravity(!weightless);
            body->GetKitActor()->setGroup(2);
            return object;
        };
        std::vector<Velto::GameObject*> resting, floating;
        for (int i = 0; i < 20; ++i)
        {
            // The bodies stand 2 apart and are 1 wide, so neighbours in a row do not touch. At y =
            // 0.5 a box rests exactly on the floor's top at 0.
            resting.push_back(make(-25.0F + 2.0F * float(i), 0.5F, false));
            floating.push_back(make(-25.0F + 2.0F * float(i), 20.0F, true));
        }
        // Bystanders: more pairs than the bodies that go make.
        for (int i = 0; i < 60; ++i)
            make(-29.0F + float(i), 18.0F, true);
        Steps(1);
        // 20 floating bodies and 60 bystanders give 80 trigger pairs; the floor has its 20 resting
        // bodies. These are asserts because the later counts build on them.
        ASSERT_EQ(Matching("Zone:OnTriggerEnter").size(), 80u);
        ASSERT_EQ(Matching("Floor:OnCollisionEnter").size(), 20u);
        RecordedMessages().clear();
        Steps(1);
        ASSERT_EQ(Matching("Zone:OnTriggerStay").size(), 80u);
        ASSERT_EQ(Matching("Floor:OnCollisionStay").size(), 20u);

        // Every other one goes; as many come, some at the addresses the others left.
        std::vector<std::string> gone;
        for (int i = 0; i < 20; i += 2)
        {
            // The names are copied before the objects are destroyed, since they are needed for the
            // search through the log afterwards.
            gone.push_back(":" + std::string(resting[i]->GetName()));
            gone.push_back(":" + std::string(floating[i]->GetName()));
            DestroyGameObjectHierarchy(*resting[i]);
            DestroyGameObjectHierarchy(*floating[i]);
        }
        std::vector<Velto::GameObject*> newResting, newFloating;
        for (int i = 0; i < 10; ++i)
        {
            // The ten newcomers in each row are shifted by half a unit from where the old ones
            // stood, and the floating ones are placed higher, at 21.5.
            newResting.push_back(make(-24.5F + 2.0F * float(i), 0.5F, false));
            newFloating.push_back(make(-24.5F + 2.0F * float(i), 21.5F, true));
        }
        RecordedMessages().clear();
        Steps(1);
        for (int i = 1; i < 20; i += 2)
        {
            EXPECT_EQ(lines(std::string("Zone:OnTriggerStay:") + floating[i]->GetName()), 1);
            EXPECT_EQ(lines(std::string("Floor:OnCollisionStay:") + resting[i]->GetName()), 1);
        }
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(lines(std::string("Zone:OnTriggerEnter:") + newFloating[i]->GetName()), 1);
            EXPECT_EQ(lines(std::string("Floor:OnCollisionEnter:") + newResting[i]->GetName()), 1);
        }
        // Ten of the 80 zone pairs were replaced, so 10 enter and 70 stay. On the floor the 10
        // kept bodies and the 10 new ones all report a stay, which makes 20.
        EXPECT_EQ(Matching("Zone:OnTriggerEnter").size(), 10u);
        EXPECT_EQ(Matching("Zone:OnTriggerStay").size(), 70u);
        EXPECT_EQ(Matching("Floor:OnCollisionEnter").size(), 10u);
        // A first touch is also its first stay.
        EXPECT_EQ(Matching("Floor:OnCollisionStay").size(), 20u);
        EXPECT_TRUE(Matching("Exit").empty());
        // The argument stands at the end of a line, so a line that ends in a destroyed body's name
        // would mean that its old pair was still being reported.
        for (const std::string& line : RecordedMessages())
            for (const std::string& name : gone)
                EXPECT_FALSE(line.size() > name.size() &&
                             line.compare(line.size() - name.size(), name.size(), name) == 0)
                    << line;
        // The scene's own table must agree with the messages: 80 pairs again, with no leftovers
        // from the destroyed shapes.
        EXPECT_EQ(GetPhysicsScene()->getData().triggerPairs.size(), 80u);

        // Two weightless bodies that overlap and ignore each other; the ignore dies with one of
        // them and does not pass to a body made in its place.
        Velto::GameObject* a = make(0.0F, 40.0F, true);
        Velto::GameObject* b = make(0.5F, 40.0F, true);
        // Only this body records, so the lines about the two overlapping bodies are those received
        // by a.
        Recording(a);
        Collider* colliderA = static_cast<Collider*>(a->FindComponentOfClass(kClassIDCollider));
        Manager().IgnoreCollision(colliderA,
                                  static_cast<Collider*>(b->FindComponentOfClass(kClassIDCollider)), true);
        // A second ignored pair shares just one shape with the first. Destroying b must then
        // remove one entry of two and leave this one, which the flags checked below confirm.
        Manager().IgnoreCollision(colliderA, zoneBox, true);
        RecordedMessages().clear();
        Steps(1);
        EXPECT_TRUE(Matching(std::string(a->GetName()) + ":OnCollision").empty());
        const physicskit::SceneData& data = GetPhysicsScene()->getData();
        EXPECT_EQ(data.ignoredPairs.size(), 2u);
        DestroyGameObjectHierarchy(*b);
        EXPECT_EQ(data.ignoredPairs.size(), 1u);
        EXPECT_EQ(GetPhysicsScene()->getShapePairFlags(*colliderA->GetKitShape(), *zoneBox->GetKitShape()),
                  1u);
        // The new body stands exactly where the destroyed one was. It must collide with a, since
        // an ignore belongs to a shape and not to a place or an address.
        Velto::GameObject* c = make(0.5F, 40.0F, true);
        RecordedMessages().clear();
        Steps(1);
        EXPECT_EQ(lines(std::string(a->GetName()) + ":OnCollisionEnter:" + c->GetName()), 1);
        DestroyGameObjectHierarchy(*a);
        EXPECT_TRUE(data.ignoredPairs.empty());
        // The fixture is cycled by hand to empty the scene between rounds. After the last round
        // SetUp runs once more, so the TearDown that the test framework calls still finds a
        // matching set-up.
        TearDown();
        SetUp();
    }
}

TEST_F(BodyTest, TheZeroTimeStepStillDeliversATriggerThatStartsWhilePaused)
{
    Velto::GameObject* zone = Recording(MakeObject("Zone"));
    Add<BoxCollider>(zone)->SetIsTrigger(true);
    Velto::GameObject* crate = MakeObject("Crate", Vector3f(3, 0, 0));
    Add<BoxCollider>(crate);
    Rigidbody* body = Body(crate);
    body->SetUseGravity(false);
    PhysicsSimulateZeroTime();
    EXPECT_TRUE(RecordedMessages().empty());
    // At x = 3 the unit boxes are apart and the first call reports nothing; at 0.1 they overlap.
    // The trigger must be found although no time passes between the two calls.
    crate->GetTransform()->SetPosition(Vector3f(0.1F, 0, 0));
    PhysicsSimulateZeroTime();
    EXPECT_EQ(Matching("Zone:OnTriggerEnter:Crate").size(), 1u);
    // No pose was written: the body did not move.
    EXPECT_NEAR(crate->GetTransform()->GetPosition().x, 0.1F, 1e-6F);
}

// ---- rigidbody --------------------------------------------------------------------------------

TEST_F(BodyTest, InertiaTensorMustBePositiveOnEveryAxis)
{
    Rigidbody* body = Body(MakeObject("b"));
    // The three cases fail on different axes and in different ways: zero, negative, and positive
    // but as small as 1e-8, so the limit lies above bare zero.
    for (const Vector3f& bad : {Vector3f(0, 1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1e-8F)})
    {
        LogCapture log;
        body->SetInertiaTensor(bad);
        EXPECT_TRUE(log.Contains("Inertia tensor must be larger then zero in all coordinates."))
            << log.Text();
        EXPECT_FALSE(body->HasAutomaticMass());
    }
    // A valid tensor after three refusals must still be accepted and read back.
    body->SetInertiaTensor(Vector3f(2, 3, 4));
    EXPECT_EQ(body->GetInertiaTensor().y, 3.0F);
}

TEST_F(BodyTest, DeactivatingKeepsTheBodyStateInTheInactiveSceneAndReactivatingBringsItBack)
{
    Velto::GameObject* gameObject = MakeObject("b");
    Add<BoxCollider>(gameObject);
    Rigidbody* body = Body(gameObject);
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(1, 2, 3));
    body->SetDrag(0.5F);
    gameObject->SetActive(false);
    // Deactivating does not leave the body without an actor: the actor sits in the inactive scene,
    // so getters such as GetVelocity still work meanwhile. The assert guards the dereference on
    // the following line.
    ASSERT_NE(body->GetKitActor(), nullptr);
    EXPECT_EQ(&body->GetKitActor()->getScene(), GetInactivePhysicsScene());
    EXPECT_EQ(body->GetVelocity().y, 2.0F);
    gameObject->SetActive(true);
    EXPECT_EQ(&body->GetKitActor()->getScene(), GetPhysicsScene());
    EXPECT_EQ(body->GetVelocity().z, 3.0F);
    EXPECT_EQ(body->GetDrag(), 0.5F);
    // The collider hangs on the body's new actor.
    EXPECT_EQ(body->GetKitActor()->getNbShapes(), 1u);
}

TEST_F(BodyTest, ConstraintsFreezeRotationAndWakeUp)
{
    Velto::GameObject* gameObject = MakeObject("b");
    Add<BoxCollider>(gameObject);
    Rigidbody* body = Body(gameObject);
    body->SetConstraints(2 | 4 | 16);
    body->SetFreezeRotation(true);
    // Freezing sets all three rotation bits, 16, 32 and 64, on top of the 16 already there.
    // Unfreezing clears all three, so the 16 that was set on its own is lost too, while 2 and 4
    // stay.
    EXPECT_EQ(body->GetConstraints(), 2 | 4 | 16 | 32 | 64);
    body->SetFreezeRotation(false);
    EXPECT_EQ(body->GetConstraints(), 2 | 4);
    // Adding a bit leaves a sleeping body asleep; releasing one wakes it.
    body->Sleep();
    body->SetConstraints(2 | 4 | 8);
    EXPECT_TRUE(body->IsSleeping());
    body->SetConstraints(2 | 4);
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(BodyTest, ExplosionForceFallsOffWithTheRadius)
{
    struct Case
    {
        float radius;
        Vector3f origin;
        bool pushed;
    };
    // The body sits at the origin, 10 units from the blast. Radius 0 means no fall-off and a full
    // push, radius 5 does not reach the body, and radius 20 reaches it with some push left.
    for (const Case& c : {Case{0.0F, Vector3f(-10, 0, 0), true}, Case{5.0F, Vector3f(-10, 0, 0), false},
                          Case{20.0F, Vector3f(-10, 0, 0), true}})
    {
        Velto::GameObject* gameObject = MakeObject("b");
        Add<SphereCollider>(gameObject);
        Rigidbody* body = Body(gameObject);
        body->SetUseGravity(false);
        body->AddExplosionForce(10.0F, c.origin, c.radius, 0.0F, NX_IMPULSE);
        const float speed = body->GetVelocity().x;
        if (c.pushed)
        {
            EXPECT_GT(speed, 0.0F) << c.radius;
        }
        else
        {
            EXPECT_EQ(speed, 0.0F) << c.radius;
        }
        if (c.radius == 0.0F)
        {
            // Without fall-off the impulse acts in full along x, so the speed is impulse over
            // mass, 10 / mass.
            EXPECT_NEAR(speed, 10.0F / body->GetMass(), 1e-3F);
        }
        DestroyGameObjectHierarchy(*gameObject);
    }
}

TEST_F(BodyTest, ABodyWithOnlyTriggersKeepsItsMassACentreAtTheOriginAndUnitInertia)
{
    Velto::GameObject* gameObject = MakeObject("b");
    Rigidbody* body = Body(gameObject);
    body->SetMass(3.0F);
    BoxCollider* box = Add<BoxCollider>(gameObject);
    // The box is deliberately off centre: if a trigger counted towards the mass, the centre of
    // mass would move to x = 1 instead of staying at 0.
    box->SetCenter(Vector3f(1, 0, 0));
    box->SetIsTrigger(true);
    // The mass is set again after each change to the box, so the centre and inertia read below
    // belong to the shapes as they are now.
    body->SetMass(3.0F);
    EXPECT_EQ(body->GetMass(), 3.0F);
    EXPECT_EQ(body->GetCenterOfMass().x, 0.0F);
    EXPECT_EQ(body->GetInertiaTensor().x, 1.0F);
    EXPECT_EQ(body->GetInertiaTensor().z, 1.0F);
    // A solid shape gives the mass a centre and an inertia from the shape.
    box->SetIsTrigger(false);
    body->SetMass(3.0F);
    EXPECT_NEAR(body->GetCenterOfMass().x, 1.0F, 1e-5F);
    EXPECT_NE(body->GetInertiaTensor().x, 1.0F);
}

// ---- the step ---------------------------------------------------------------------------------

TEST_F(BodyTest, ABodySeventyLevelsDeepWarnsAndGoesToTheLastDepthList)
{
    Velto::GameObject* parent = MakeObject("level0");
    // The loop adds 69 children below level0, which makes 70 levels, and the body goes on the
    // deepest one.
    for (int i = 1; i < 70; ++i)
    {
        Velto::GameObject* child = MakeObject("level");
        child->GetTransform()->SetParent(parent->GetTransform());
        parent = child;
    }
    LogCapture log;
    Rigidbody* body = Body(parent);
    EXPECT_TRUE(log.Contains(
        "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"))
        << log.Text();
    // Depths beyond the last list share that list. The body's own node is linked straight into it,
    // so finding the node first in the list proves where the body went.
    const PhysicsListNode& last = Manager().GetDepthList(PhysicsManager::kDepthListCount - 1);
    EXPECT_EQ(last.next, &body->GetDepthNode());
}

TEST_F(BodyTest, AChildBodyIsWrittenAfterItsParentSoItsWorldPoseIsTheSimulatedOne)
{
    Velto::GameObject* parent = MakeObject("parent", Vector3f(0, 10, 0));
    Add<BoxCollider>(parent);
    Rigidbody* parentBody = Body(parent);
    Velto::GameObject* child = MakeObject("child", Vector3f(3, 10, 0));
    child->GetTransform()->SetParent(parent->GetTransform());
    Add<BoxCollider>(child);
    Rigidbody* childBody = Body(child);
    // Both bodies fall. Writing the parent's transform carries the child along, so the child must
    // be written afterwards; in the other order its world pose would be shifted again by the
    // parent's fall. Standing 3 apart, the two boxes do not touch.
    Steps(10);
    EXPECT_NEAR(child->GetTransform()->GetPosition().y, childBody->GetPosition().y, 1e-4F);
    EXPECT_NEAR(parent->GetTransform()->GetPosition().y, parentBody->GetPosition().y, 1e-4F);
    EXPECT_LT(child->GetTransform()->GetPosition().y, 10.0F);
}

TEST_F(BodyTest, AKinematicBodyMovedThroughItsTransformKeepsThatPose)
{
    Velto::GameObject* gameObject = MakeObject("k", Vector3f(0, 2, 0));
    Add<BoxCollider>(gameObject);
    Rigidbody* body = Body(gameObject);
    body->SetIsKinematic(true);
    // Moving the transform of a kinematic body marks it as driven by the transform, so the step
    // takes the pose from there and does not write an old body pose back over it.
    gameObject->GetTransform()->SetPosition(Vector3f(4, 2, 0));
    EXPECT_TRUE(body->IsTransformDriven());
    Steps(3);
    EXPECT_EQ(gameObject->GetTransform()->GetPosition().x, 4.0F);
    EXPECT_NEAR(body->GetPosition().x, 4.0F, 1e-5F);
    // A pose given through the body hands the transform back to the step.
    body->MovePosition(Vector3f(6, 2, 0));
    Steps(1);
    EXPECT_NEAR(gameObject->GetTransform()->GetPosition().x, 6.0F, 1e-5F);
}

// A body added in play and made kinematic takes no spin from what lands on it off its centre, made so
// before its first step (its collider added before it or after) or after a step as a dynamic body,
// and keeps its transform's pose.
TEST_F(BodyTest, ABodyMadeKinematicTakesNoSpinFromContacts)
{
    struct Case
    {
        const char* name;
        bool colliderFirst;
        int dynamicSteps;
    };
    const Case cases[] = {
        {"the collider first", true, 0}, {"the body first", false, 0}, {"after a dynamic step", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case stands apart from the last.
        const float x = 50.0F * float(&c - cases);
        // With x at 0, 50 and 100 and floors 20 wide, what is left of one case cannot touch the
        // next.
        Velto::GameObject* floor = MakeObject("Floor", Vector3f(x, -0.5F, 0));
        Add<BoxCollider>(floor)->SetSize(Vector3f(20, 1, 20));
        Velto::GameObject* box = MakeObject("Box", Vector3f(x, 0.5F, 0));
        if (c.colliderFirst)
            Add<BoxCollider>(box);
        Rigidbody* body = Body(box);
        if (!c.colliderFirst)
            Add<BoxCollider>(box);
        body->SetUseGravity(false);
        // For the first two cases the count is 0, so the body turns kinematic before it has ever
        // been stepped.
        Steps(c.dynamicSteps);
        body->SetIsKinematic(true);
        // The ball lands 0.4 and 0.3 off the box's centre, which would spin a dynamic box. Its
        // underside is at 1.5 and the box's top at 1.0, so at a speed of 6 it covers the gap of
        // 0.5 in under 0.1 s, well within the 40 steps of 0.8 s.
        Velto::GameObject* ball = MakeObject("Ball", Vector3f(x + 0.4F, 2.0F, 0.3F));
        Add<SphereCollider>(ball);
        Body(ball)->SetVelocity(Vector3f(0, -6, 0));
        Steps(40);
        EXPECT_TRUE(body->GetIsKinematic());
        // The spin must be exactly zero and not merely small, and the transform's rotation is
        // compared exactly as well, because a kinematic body's transform is not to be rewritten.
        EXPECT_EQ(body->GetAngularVelocity(), Vector3f(0, 0, 0));
        EXPECT_NEAR(body->GetRotation().w, 1.0F, 1e-6F);
        EXPECT_EQ(box->GetTransform()->GetRotation().w, 1.0F);
        EXPECT_NEAR(body->GetPosition().y, 0.5F, 1e-5F);
    }
}

TEST_F(BodyTest, ASleepingBodyIsNeitherWrittenNorInterpolated)
{
    Velto::GameObject* gameObject = MakeObject("s", Vector3f(0, 5, 0));
    Add<BoxCollider>(gameObject);
    Rigidbody* body = Body(gameObject);
    // Interpolation is switched on so that the later interpolation call would have a reason to
    // touch this body if sleep did not exclude it.
    body->SetInterpolation(Rigidbody::kInterpolate);
    Steps(2);
    body->Sleep();
    // Moved behind the kit's back: a sleeping body's transform is left as it is.
    body->GetKitActor()->setGlobalPosition(NxVec3(9, 9, 9));
    // The transform is moved without notification so that the body does not learn of it. Actor and
    // transform now disagree, 9 against 1, which shows whether anything was copied.
    gameObject->GetTransform()->SetPositionWithoutNotification(Vector3f(1, 1, 1));
    // Sleep is requested again in case moving the actor woke it.
    body->Sleep();
    Steps(1);
    PhysicsInterpolateRigidbodies();
    EXPECT_EQ(gameObject->GetTransform()->GetPosition().x, 1.0F);
}

// ---- interpolation ----------------------------------------------------------------------------

TEST_F(BodyTest, TheBlendFactorIsClampedAndSubtractsTheTimesInDouble)
{
    struct Case
    {
        double frame, fixed;
        float alpha;
    };
    // The factor is (frame - fixed) / 0.02, held between 0 and 1: -0.01 gives 0, 0.01 gives 0.5,
    // and 0.05 would give 2.5 but is held at 1. The last argument may be null.
    for (const Case& c :
         {Case{1.00, 1.01, 0.0F}, Case{1.01, 1.00, 0.5F}, Case{1.05, 1.00, 1.0F}, Case{1.00, 1.00, 0.0F}})
        EXPECT_NEAR(ComputeInterpolationBlend(c.frame, c.fixed, 0.02F, nullptr), c.alpha, 1e-4F) << c.frame;
    // 18 hours in: converting each time to float first would lose the 10 ms entirely.
    const double late = 18.0 * 3600.0;
    // The last argument receives the elapsed seconds, here 0.010, next to the blend of 0.5.
    float delta = 0.0F;
    EXPECT_NEAR(ComputeInterpolationBlend(late + 0.010, late, 0.02F, &delta), 0.5F, 1e-3F);
    EXPECT_NEAR(delta, 0.010F, 1e-6F);
}

TEST_F(BodyTest, InterpolationBlendsAndExtrapolationMovesByVelocityKeepingTheRotation)
{
    Velto::GameObject* a = MakeObject("interp", Vector3f(0, 0, 0));
    Add<SphereCollider>(a);
    Rigidbody* interp = Body(a);
    interp->SetUseGravity(false);
    interp->SetInterpolation(Rigidbody::kInterpolate);
    Velto::GameObject* b = MakeObject("extrap", Vector3f(10, 0, 0));
    Add<SphereCollider>(b);
    Rigidbody* extrap = Body(b);
    extrap->SetUseGravity(false);
    extrap->SetInterpolation(Rigidbody::kExtrapolate);
    // A turn of 45 degrees about y, since the components are the sine and cosine of 22.5 degrees.
    // Extrapolation has to keep it.
    const Quaternionf turned = Normalize(Quaternionf(0, 0.3826834F, 0, 0.9238795F));
    extrap->SetRotation(turned);
    interp->SetVelocity(Vector3f(1, 0, 0));
    extrap->SetVelocity(Vector3f(0, 2, 0));
    Steps(1);
    // The clock is set after the step to a frame 10 ms past the fixed time, so the blend is 0.5.
    s_FixedTime = 100.0;
    s_FrameTime = 100.01;
    // One step at speed 1 takes the body from 0 to about 0.02. Halfway between the two poses the
    // transform should show about 0.01, while the body itself stays at the simulated pose.
    const float simulated = interp->GetPosition().x;
    PhysicsInterpolateRigidbodies();
    EXPECT_NEAR(a->GetTransform()->GetPosition().x, simulated * 0.5F, 1e-4F);
    // Extrapolation starts from the simulated pose and adds velocity times elapsed time: 2 * 0.01
    // = 0.02 further up.
    EXPECT_NEAR(b->GetTransform()->GetPosition().y, extrap->GetPosition().y + 2.0F * 0.01F, 1e-4F);
    const Quaternionf rotation = b->GetTransform()->GetRotation();
    // A quaternion and its negative describe the same rotation, so only the size of the component
    // is compared.
    EXPECT_NEAR(std::fabs(rotation.y), turned.y, 1e-4F);
    // A pose set by script between steps is left alone until the next step.
    interp->SetPosition(Vector3f(7, 0, 0));
    PhysicsInterpolateRigidbodies();
    EXPECT_NEAR(a->GetTransform()->GetPosition().x, simulated * 0.5F, 1e-4F);
}

TEST_F(BodyTest, TheClothFactorIsNeverInfiniteOnAFirstStepWithDeltaZero)
{
    // The factor is the first time over the second, 0.02 / 0.04 = 0.5. A second time of zero or
    // less gives 0 instead of a division.
    EXPECT_EQ(ComputeClothTimeFactor(0.02F, 0.0F), 0.0F);
    EXPECT_EQ(ComputeClothTimeFactor(0.02F, -1.0F), 0.0F);
    EXPECT_NEAR(ComputeClothTimeFactor(0.02F, 0.04F), 0.5F, 1e-6F);
    // After the reset the smoothed time is 0 and one cloth step leaves it there, so the last check
    // feeds the zero that a first step really sees into the factor.
    ResetClothSmoothedFrameTime();
    PhysicsStepClothScenes();
    EXPECT_EQ(GetClothSmoothedFrameTime(), 0.0F);
    EXPECT_TRUE(std::isfinite(ComputeClothTimeFactor(0.02F, GetClothSmoothedFrameTime())));
}

// ---- colliders --------------------------------------------------------------------------------

TEST_F(BodyTest, SphereRadiiReachTheKitScaledAndNeverZero)
{
    struct Case
    {
        float radius;
        Vector3f scale;
        float kit;
    };
    // The kit radius is the radius times the largest scale component by size: 0.5 * |-2| = 1 and
    // 0.5 * 3 = 1.5. A zero radius or zero scale is raised to 0.00001, so the kit does not get an
    // empty sphere.
    for (const Case& c : {Case{0.0F, Vector3f(1, 1, 1), 0.00001F}, Case{0.5F, Vector3f(0, 0, 0), 0.00001F},
                          Case{0.5F, Vector3f(-2, 1, 1), 1.0F}, Case{0.5F, Vector3f(1, 3, 2), 1.5F}})
    {
        Velto::GameObject* gameObject = MakeObject("s", Vector3f(0, 0, 0), Quaternionf::identity(), c.scale);
        SphereCollider* sphere = Add<SphereCollider>(gameObject);
        sphere->SetRadius(c.radius);
        sphere->ReCreate();
        ASSERT_NE(sphere->GetKitShape(), nullptr);
        EXPECT_NEAR(sphere->GetKitShape()->getRadius(), c.kit, 1e-7F) << c.radius;
        DestroyGameObjectHierarchy(*gameObject);
    }
}

TEST_F(BodyTest, TheSphereSkeletonIsAnOctahedronOfTheScaledRadiusTimesTheScale)
{
    SphereCollider* sphere =
        Add<SphereCollider>(MakeObject("s", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2)));
    // The radius of 0.5 doubled by the object's scale gives 1.0, so the skeleton made with a scale
    // of 0.5 has to come out at 0.5.
    ASSERT_NEAR(sphere->GetScaledRadius(), 1.0F, 1e-6F);
    NxCCDSkeleton* skeleton = sphere->CreateCCDSkeleton(0.5F);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getNbVertices(), 6u);
    EXPECT_NEAR(skeleton->getSweptSphereRadius(), 0.5F, 1e-5F);
    // The skeleton is released by the test itself, because nothing else here has taken it over.
    GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
}

TEST_F(BodyTest, MeshCollidersShareTheMeshsKitMeshUnscaledAndCookTheirOwnScaled)
{
    Mesh* mesh = FloorMesh(1.0F);
    // Both counts are compared as differences from here, so meshes that already exist do not
    // matter.
    const size_t before = MeshCollider::GetSharedKitMeshCount();
    const uint32_t cookedBefore = GetPhysicsSDK()->getNbTriangleMeshes();
    Velto::GameObject* plain = MakeObject("plain");
    MeshCollider* a = Add<MeshCollider>(plain);
    a->SetSharedMesh(mesh);
    MeshCollider* b = Add<MeshCollider>(MakeObject("plain2"));
    b->SetSharedMesh(mesh);
    ASSERT_NE(a->GetKitShape(), nullptr);
    EXPECT_TRUE(a->UsesSharedKitMesh());
    EXPECT_EQ(a->GetKitMesh(), b->GetKitMesh());
    EXPECT_EQ(MeshCollider::GetSharedKitMeshCount(), before + 1);
    // Two unscaled colliders on one mesh add a single kit mesh between them.
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), cookedBefore + 1);

    // The uneven scale cannot use the shared mesh, so this collider cooks its own and the count
    // rises to two.
    Velto::GameObject* wide =
        MakeObject("wide", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(2, 1, 1));
    MeshCollider* c = Add<MeshCollider>(wide);
    c->SetSharedMesh(mesh);
    ASSERT_NE(c->GetKitShape(), nullptr);
    EXPECT_FALSE(c->UsesSharedKitMesh());
    EXPECT_NE(c->GetKitMesh(), a->GetKitMesh());
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), cookedBefore + 2);
    // Cleanup frees only the collider's own cooked mesh; the shared one stays because the two
    // unscaled colliders still use it.
    c->Cleanup();
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), cookedBefore + 1);
    // Convex switches the kind on the live collider (a flat quad has no hull: a tetrahedron).
    Mesh* tetra = NewMesh();
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Four faces close the tetrahedron, so it has volume and can form a convex hull.
    const uint32_t triangles[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    tetra->SetVertices(points, 4);
    tetra->SetIndices(triangles, 12, 0, kPrimitiveTriangles, kIndicesUpdateCollision);
    a->SetSharedMesh(tetra);
    ASSERT_EQ(a->GetKitShape()->getType(), int(NX_SHAPE_MESH));
    // The live shape is replaced when the flag changes, so a kit shape pointer taken before this
    // call must be fetched again.
    a->SetConvex(true);
    ASSERT_NE(a->GetKitShape(), nullptr);
    EXPECT_EQ(a->GetKitShape()->getType(), int(NX_SHAPE_CONVEX));
}

TEST_F(BodyTest, ASphereBodyDroppedOnAMeshFloorComesToRestOnIt)
{
    Velto::GameObject* floor = MakeObject("Floor");
    Add<MeshCollider>(floor)->SetSharedMesh(FloorMesh(5.0F));
    Velto::GameObject* ball = MakeObject("Ball", Vector3f(0, 3, 0));
    Add<SphereCollider>(ball);
    Body(ball);
    // 150 steps are 3 s. The fall from 3 to 0.5 takes well under a second at ordinary gravity, and
    // the rest is time to settle with the sphere's centre one radius above the floor.
    Steps(150);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 0.5F, 0.05F);
}

TEST_F(BodyTest, ConstantForceNeedsABodyAndPushesIt)
{
    // Adding one brings a body along; a force with no body beside it complains on every step.
    ConstantForce* lone = static_cast<ConstantForce*>(Object::CreateByClassID(kClassIDConstantForce));
    m_Assets.push_back(lone);
    for (int step = 0; step < 2; ++step)
    {
        // Each pass has a log capture of its own, so the second pass proves that the message is
        // repeated and not just remembered from the first.
        LogCapture log;
        lone->FixedUpdate();
        EXPECT_TRUE(log.Contains("ConstantForce requires a Rigidbody component, but non is present."))
            << log.Text();
    }
    Velto::GameObject* pushed = MakeObject("pushed");
    Add<SphereCollider>(pushed);
    ConstantForce* push = Add<ConstantForce>(pushed);
    // The test never adds this body; it came with the ConstantForce.
    Rigidbody* body = DynamicObjectCast<Rigidbody>(pushed->FindComponentOfClass(kClassIDRigidbody));
    ASSERT_NE(body, nullptr);
    body->SetUseGravity(false);
    push->m_Force = Vector3f(10, 0, 0);
    // The update is called by hand, and the step after it turns the applied force into velocity.
    push->FixedUpdate();
    Steps(1);
    EXPECT_GT(body->GetVelocity().x, 0.0F);
    // Nothing on a kinematic body, and no message.
    body->SetIsKinematic(true);
    LogCapture log;
    push->FixedUpdate();
    EXPECT_FALSE(log.Contains("ConstantForce"));
}
} // namespace

namespace
{
TEST_F(BodyTest, RaycastCollidersAreThinCapsulesWhoseHeightFollowsTheYScale)
{
    struct Case
    {
        bool trigger;
        Vector3f scale;
        float radius, height;
    };
    // A solid ray is 0.00001 thick and a trigger one 0.05. The height is length times y scale, so
    // 2 * 3 = 6, and a zero scale is raised to 0.00001 instead of giving a capsule without height.
    for (const Case& c :
         {Case{false, Vector3f(1, 1, 1), 0.00001F, 2.0F}, Case{true, Vector3f(1, 1, 1), 0.05F, 2.0F},
          Case{false, Vector3f(1, 3, 1), 0.00001F, 6.0F}, Case{false, Vector3f(1, 0, 1), 0.00001F, 0.00001F}})
    {
        Velto::GameObject* gameObject =
            MakeObject("ray", Vector3f(0, 5, 0), Quaternionf::identity(), c.scale);
        RaycastCollider* ray = Add<RaycastCollider>(gameObject);
        ray->SetLength(2.0F);
        ray->SetIsTrigger(c.trigger);
        ray->ReCreate();
        ASSERT_NE(ray->GetKitShape(), nullptr);
        EXPECT_NEAR(ray->GetKitShape()->getRadius(), c.radius, 1e-7F);
        EXPECT_NEAR(ray->GetKitShape()->getHeight(), c.height, 1e-5F);
        // The centre sits half the unscaled length down, then scaled by the transform.
        const NxMat34 pose = ray->GetKitShape()->getGlobalPose();
        // Half of the length 2 is 1, so the centre lies at 5 - 1 = 4, at 5 - 3 = 2 for a y scale
        // of 3, and at the object itself for scale 0.
        EXPECT_NEAR(pose.t.y, 5.0F - 1.0F * c.scale.y, 1e-4F);
        DestroyGameObjectHierarchy(*gameObject);
    }
}

TEST_F(BodyTest, RaycastTexCoordsInterpolateTheHitTrianglesUVsAndFallBackToZero)
{
    Mesh* mesh = FloorMesh(1.0F);
    const Vector2f uvs[4] = {Vector2f(0.1F, 0.2F), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh->SetUV(0, uvs, 4);
    MeshCollider* collider = Add<MeshCollider>(MakeObject("floor"));
    collider->SetSharedMesh(mesh);
    BoxCollider* box = Add<BoxCollider>(MakeObject("box"));
    struct Case
    {
        Collider* collider;
        Vector2f barycentric;
        uint32_t triangle;
        int set;
        Vector2f expected;
    };
    // Triangle 0 is (0, 2, 1); set 1 is missing, so set 0 answers.
    for (const Case& c : {Case{collider, Vector2f(0, 0), 0, 0, Vector2f(0.1F, 0.2F)},
                          Case{collider, Vector2f(1, 0), 0, 1, Vector2f(1, 1)},
                          Case{collider, Vector2f(0, 1), 0, 0, Vector2f(1, 0)},
                          Case{collider, Vector2f(0.5F, 0), 9, 0, Vector2f(0, 0)},
                          Case{box, Vector2f(0.3F, 0.3F), 0, 0, Vector2f(0, 0)},
                          Case{nullptr, Vector2f(0, 0), 0, 0, Vector2f(0, 0)}})
    {
        const Vector2f uv =
            CalculateRaycastTexCoord(c.collider, c.barycentric, Vector3f(0, 0, 0), c.triangle, c.set);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-6F) << c.triangle;
        EXPECT_NEAR(uv.y, c.expected.y, 1e-6F) << c.triangle;
    }
}

TEST_F(BodyTest, ARaycastColliderAddsNoMassToItsBody)
{
    Velto::GameObject* gameObject = MakeObject("car");
    Rigidbody* body = Body(gameObject);
    // As with a body that has only triggers, the mass stays as it was set and the inertia stays at
    // 1, so a ray shape must be left out of the mass computation.
    Add<RaycastCollider>(gameObject);
    body->SetMass(2.0F);
    EXPECT_EQ(body->GetMass(), 2.0F);
    EXPECT_EQ(body->GetInertiaTensor().y, 1.0F);
}
} // namespace

// The manager's count is what new bodies start with, and a body's own count replaces it on its
// kit actor, which the solver runs its island with.
TEST_F(BodyTest, NewBodiesTakeTheManagersSolverIterationCountAndKeepTheirOwn)
{
    PhysicsManager& manager = *GetPhysicsManager();
    // The manager outlives this test, so its count is saved here and put back at the end for the
    // bodies of other tests.
    const int saved = manager.GetSolverIterationCount();
    manager.SetSolverIterationCount(17);
    Velto::GameObject* ball = MakeObject("Ball", Vector3f(0, 5, 0));
    Add<SphereCollider>(ball);
    Rigidbody* body = Body(ball);
    ASSERT_NE(body->GetKitActor(), nullptr);
    EXPECT_EQ(body->GetKitActor()->getSolverIterationCount(), 17u);
    // The new value must show both on the component and on the live actor, without the body being
    // made again.
    body->SetSolverIterationCount(3);
    EXPECT_EQ(body->GetSolverIterationCount(), 3);
    EXPECT_EQ(body->GetKitActor()->getSolverIterationCount(), 3u);
    manager.SetSolverIterationCount(saved);
}

namespace
{
// Mesh collision cooking as the player installs it, straight onto the kit.
void* CookForTest(Mesh& mesh, bool convex)
{
    // The stream starts empty; CookMesh fills it and the kit then builds its mesh from the same
    // stream. A missing kit or a failed cook returns null. The identity matrix means that the
    // vertices are cooked unscaled.
    MemoryStream stream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    if (GetPhysicsSDK() == nullptr || !CookMesh(mesh, convex, identity, 0, stream))
        return nullptr;
    // The type is lost in the void pointer, so the caller has to release the result with the
    // function that matches the convex flag it passed in.
    return convex ? static_cast<void*>(GetPhysicsSDK()->createConvexMesh(stream))
                  : static_cast<void*>(GetPhysicsSDK()->createTriangleMesh(stream));
}
void ReleaseTriangleForTest(void* mesh)
{
    // Without a kit there is nothing left to release, as the meshes went with it; the convex
    // version follows the same rule.
    if (GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(mesh));
}
void ReleaseConvexForTest(void* mesh)
{
    if (GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->releaseConvexMesh(*static_cast<NxConvexMesh*>(mesh));
}
// Only the cook and the two release entries are filled; the order of these last three must match
// the functions, as the release functions have the same signature and a swap would still compile.
const MeshCollisionCooking kTestCooking = {
    nullptr, nullptr, nullptr, &CookForTest, &ReleaseTriangleForTest, &ReleaseConvexForTest};
} // namespace

// The kit frees the meshes it made when it goes; a Mesh that held one forgets it and cooks a new
// one from the next kit, instead of handing out the freed one. Run in a child: the kit restarts.
TEST_F(BodyTest, AMeshForgetsItsKitMeshWhenTheKitGoesAndCooksANewOneFromTheNext)
{
    Mesh* mesh = FloorMesh(1.0F);
    // The block runs in a child process, so shutting the kit down does not disturb the parent's
    // scene. Each stage is folded into ok, which becomes the exit code. The child leaves through
    // _exit, which does not flush stdio, hence the explicit flush before it.
    EXPECT_EXIT(
        {
            SetMeshCollisionCooking(&kTestCooking);
            bool ok = mesh->GetCollisionData().GetTriangleMesh(*mesh) != nullptr &&
                      GetPhysicsSDK()->getNbTriangleMeshes() >= 1;
            PhysicsManager::CleanupClass();
            ok = ok && GetPhysicsSDK() == nullptr && mesh->GetCollisionData().PeekTriangleMesh() == nullptr;
            PhysicsManager::InitializeClass();
            SetMeshCollisionCooking(&kTestCooking);
            ok = ok && GetPhysicsSDK() != nullptr && GetPhysicsSDK()->getNbTriangleMeshes() == 0 &&
                 mesh->GetCollisionData().GetTriangleMesh(*mesh) != nullptr &&
                 GetPhysicsSDK()->getNbTriangleMeshes() == 1;
            std::fflush(stdout);
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A collider and a body are made where their object stands: made at the origin and moved there,
// each would leave a pair with whatever is at the origin until the next step.
TEST_F(BodyTest, CollidersAndBodiesAreMadeWhereTheyStandAndPairWithNothingOnTheWay)
{
    // This box is the bait: anything made at the origin first and moved afterwards would overlap
    // it for a moment and leave a pair behind.
    Add<BoxCollider>(MakeObject("at the origin"));
    Velto::GameObject* far = MakeObject("far", Vector3f(50.0F, 0.0F, 0.0F));
    Add<BoxCollider>(far);
    Velto::GameObject* body = MakeObject("body", Vector3f(0.0F, 0.0F, 50.0F));
    Add<BoxCollider>(body);
    Add<Rigidbody>(body);
    // The pair cache is read without any step in between, because a step would drop a stale pair
    // and hide it. With the objects 50 apart, even one pair means that something passed through
    // the origin.
    btOverlappingPairCache& cache = *GetPhysicsScene()->getData().broadphase.getOverlappingPairCache();
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0);
}
