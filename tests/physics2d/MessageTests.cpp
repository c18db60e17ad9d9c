// Collision and trigger messages: one record per collider pair, enter/stay/exit once per
// episode, the receivers of each send, rebuilds and disables, the normals of the payload and
// what a handler's change does to the remaining sends.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/PolygonCollider2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "tests/physics2d/Physics2DTestSupport.h"

namespace physics2d_test
{
namespace
{
struct Received
{
    std::string message;
    int receiver; // game object id
    int other;    // the other side's collider id
    Vector2f normal;
};

std::vector<Received> s_Received;
std::function<void(const Received&)> s_OnReceive;

void Record(Object* receiver, int messageID, MessageData* data)
{
    Received entry;
    entry.message = GetMessageDispatchTable().GetMessageName(messageID);
    entry.receiver = static_cast<Transform*>(receiver)->GetGameObject()->GetInstanceID();
    entry.normal = Vector2f(0.0F, 0.0F);
    if (data->type == kMessageParameterCollision2D)
    {
        const Collision2DView view = GetCollision2DView(*data->GetPointer<CollisionRecord2D>());
        entry.other = view.otherCollider->GetInstanceID();
        entry.normal = view.normal;
    }
    else
    {
        entry.other = data->GetPointer<Collider2D>()->GetInstanceID();
    }
    s_Received.push_back(entry);
    if (g_OnContactMessage != nullptr)
        g_OnContactMessage(entry.message.c_str(), entry.receiver, entry.other);
    if (s_OnReceive)
        s_OnReceive(entry);
}

int Count(const std::string& message, int receiver = 0)
{
    int count = 0;
    for (const Received& entry : s_Received)
        if (entry.message == message && (receiver == 0 || entry.receiver == receiver))
            ++count;
    return count;
}

class MessageTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        s_Received.clear();
        s_OnReceive = nullptr;
    }
    void TearDown() override
    {
        s_OnReceive = nullptr;
        Physics2DTest::TearDown();
        s_Received.clear();
    }

    // A static ground box 20 wide whose top is at y = 0, and a dynamic unit box resting on it.
    void MakeBoxOnGround()
    {
        m_Ground = MakeObject("ground", Vector3f(0.0F, -0.5F, 0.0F));
        m_GroundCollider = Add<BoxCollider2D>(m_Ground);
        m_GroundCollider->SetSize(Vector2f(20.0F, 1.0F));
        m_Box = MakeObject("box", Vector3f(0.0F, 0.5F, 0.0F));
        m_Body = Add<Rigidbody2D>(m_Box);
        m_BoxCollider = Add<BoxCollider2D>(m_Box);
    }

    Velto::GameObject* m_Ground = nullptr;
    Velto::GameObject* m_Box = nullptr;
    BoxCollider2D* m_GroundCollider = nullptr;
    BoxCollider2D* m_BoxCollider = nullptr;
    Rigidbody2D* m_Body = nullptr;
};
} // namespace

void (*g_OnContactMessage)(const char* message, int receiver, int other) = nullptr;

void RegisterContactMessageRecorder()
{
    for (const EngineMessageId* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        Velto::GameObject::RegisterMessageCallback(kClassIDTransform, *message, &Record,
                                                   kMessageParameterCollision2D);
    for (const EngineMessageId* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        Velto::GameObject::RegisterMessageCallback(kClassIDTransform, *message, &Record, kClassIDCollider2D);
}

TEST_F(MessageTest, PolygonsTouchingThroughSeveralFixturePairsGetOneEnterOneStayPerStepAndOneExit)
{
    // A ground with three teeth; its pieces are separate fixtures, and a wide box rests on all
    // three teeth at once.
    Velto::GameObject* ground = MakeObject("comb");
    PolygonCollider2D* comb = Add<PolygonCollider2D>(ground);
    const Vector2f path[] = {Vector2f(-3, -1),  Vector2f(3, -1),  Vector2f(3, 1),   Vector2f(2, 1),
                             Vector2f(2, 0),    Vector2f(0.5, 0), Vector2f(0.5, 1), Vector2f(-0.5, 1),
                             Vector2f(-0.5, 0), Vector2f(-2, 0),  Vector2f(-2, 1),  Vector2f(-3, 1)};
    comb->GetPolygonForEditing().SetPath(0, path, 12);
    comb->RefreshShapes();
    ASSERT_GE(comb->GetShapeCount(), 3);
    Velto::GameObject* box = MakeObject("plank", Vector3f(0.0F, 1.3F, 0.0F));
    Rigidbody2D* body = Add<Rigidbody2D>(box);
    BoxCollider2D* plank = Add<BoxCollider2D>(box);
    plank->SetSize(Vector2f(6.5F, 0.5F));

    Step(30);
    const CollisionRecord2D* record = GetCollisionListener2D().FindRecord(comb, plank);
    ASSERT_NE(nullptr, record);
    EXPECT_GE(record->contactCount, 3);
    EXPECT_EQ(1, Count("OnCollisionEnter2D", box->GetInstanceID()));
    EXPECT_EQ(1, Count("OnCollisionEnter2D", ground->GetInstanceID()));

    s_Received.clear();
    Step(5);
    EXPECT_EQ(5, Count("OnCollisionStay2D", box->GetInstanceID()));
    EXPECT_EQ(0, Count("OnCollisionEnter2D"));

    body->SetVelocity(Vector2f(0.0F, 30.0F));
    body->SetGravityScale(0.0F);
    Step(10);
    EXPECT_EQ(1, Count("OnCollisionExit2D", box->GetInstanceID()));
    EXPECT_EQ(1, Count("OnCollisionExit2D", ground->GetInstanceID()));
    EXPECT_EQ(0, Count("OnCollisionEnter2D"));
    EXPECT_EQ(nullptr, GetCollisionListener2D().FindRecord(comb, plank));
}

TEST_F(MessageTest, EachGameObjectOfAPairReceivesEachMessageOnce)
{
    MakeBoxOnGround();
    // A second collider on a child of the body's game object.
    Velto::GameObject* child =
        MakeObject("child", Vector3f(3.0F, 0.5F, 0.0F), Quaternionf::identity(), Vector3f(1, 1, 1), m_Box);
    Add<BoxCollider2D>(child);
    Step(3);
    // Collider and rigidbody on one object: once per message for the box's own pair; the child's
    // pair reaches the body's object and the child's object.
    EXPECT_EQ(2, Count("OnCollisionEnter2D", m_Box->GetInstanceID()));
    EXPECT_EQ(1, Count("OnCollisionEnter2D", child->GetInstanceID()));
    EXPECT_EQ(2, Count("OnCollisionEnter2D", m_Ground->GetInstanceID()));
}

TEST_F(MessageTest, DisablingATouchingColliderSendsNoExitAndReEnablingSendsAnEnter)
{
    MakeBoxOnGround();
    m_Body->SetGravityScale(0.0F);
    Step(3);
    ASSERT_EQ(1, Count("OnCollisionEnter2D", m_Box->GetInstanceID()));
    s_Received.clear();

    m_GroundCollider->SetEnabled(false);
    Step(3);
    EXPECT_EQ(0, Count("OnCollisionExit2D"));
    EXPECT_EQ(0, Count("OnCollisionStay2D"));

    m_GroundCollider->SetEnabled(true);
    Step(2);
    EXPECT_EQ(1, Count("OnCollisionEnter2D", m_Box->GetInstanceID()));
    EXPECT_EQ(1, Count("OnCollisionEnter2D", m_Ground->GetInstanceID()));
    EXPECT_EQ(0, Count("OnCollisionExit2D"));
}

// A box resting on the ground, or the ground, made inactive and active again (or switched off and
// on) between two steps: the collision goes on as a stay on both sides, with no enter or exit.
TEST_F(MessageTest, ATouchingColliderSwitchedOffAndOnInOneStepGoesOnStaying)
{
    for (int change = 0; change < 4; ++change)
    {
        SCOPED_TRACE(change);
        MakeBoxOnGround();
        m_Body->SetGravityScale(0.0F);
        Step(3);
        ASSERT_EQ(1, Count("OnCollisionEnter2D", m_Box->GetInstanceID()));
        s_Received.clear();
        Velto::GameObject* object = change % 2 == 0 ? m_Box : m_Ground;
        if (change < 2)
        {
            object->SetActive(false);
            object->SetActive(true);
        }
        else
        {
            Collider2D* collider = change == 2 ? static_cast<Collider2D*>(m_BoxCollider) : m_GroundCollider;
            collider->SetEnabled(false);
            collider->SetEnabled(true);
        }
        Step(2);
        EXPECT_EQ(0, Count("OnCollisionEnter2D"));
        EXPECT_EQ(0, Count("OnCollisionExit2D"));
        EXPECT_EQ(2, Count("OnCollisionStay2D", m_Box->GetInstanceID()));
        EXPECT_EQ(2, Count("OnCollisionStay2D", m_Ground->GetInstanceID()));
        TearDown();
        SetUp();
    }
}

TEST_F(MessageTest, MovingATouchingStaticColliderSlightlyGivesOnlyStays)
{
    MakeBoxOnGround();
    Step(3);
    s_Received.clear();
    for (int i = 0; i < 3; ++i)
    {
        m_Ground->GetTransform()->SetPosition(Vector3f(0.001F * float(i + 1), -0.5F, 0.0F));
        Step();
    }
    EXPECT_EQ(3, Count("OnCollisionStay2D", m_Box->GetInstanceID()));
    EXPECT_EQ(0, Count("OnCollisionExit2D"));
    EXPECT_EQ(0, Count("OnCollisionEnter2D"));
}

TEST_F(MessageTest, ATouchAgainBeforeTheExitIsSentContinuesAsAStay)
{
    MakeBoxOnGround();
    Step(3);
    s_Received.clear();
    b2Contact* contact = GetPhysics2DWorld()->GetContactList();
    ASSERT_NE(nullptr, contact);
    ASSERT_TRUE(contact->IsTouching());
    // The pair ends and begins again between two reports.
    GetCollisionListener2D().EndContact(contact);
    GetCollisionListener2D().BeginContact(contact);
    GetCollisionListener2D().ReportCollisions();
    EXPECT_EQ(0, Count("OnCollisionEnter2D"));
    EXPECT_EQ(0, Count("OnCollisionExit2D"));
    EXPECT_EQ(1, Count("OnCollisionStay2D", m_Box->GetInstanceID()));
}

TEST_F(MessageTest, ABoxOnGroundSeesTheNormalUpAndTheGroundDown)
{
    MakeBoxOnGround();
    Step(3);
    bool sawBox = false;
    bool sawGround = false;
    for (const Received& entry : s_Received)
    {
        if (entry.message != "OnCollisionStay2D" && entry.message != "OnCollisionEnter2D")
            continue;
        const float expectedY = entry.receiver == m_Box->GetInstanceID() ? 1.0F : -1.0F;
        sawBox |= entry.receiver == m_Box->GetInstanceID();
        sawGround |= entry.receiver == m_Ground->GetInstanceID();
        if (entry.message == "OnCollisionStay2D")
        {
            EXPECT_NEAR(0.0F, entry.normal.x, 1e-4F);
            EXPECT_NEAR(expectedY, entry.normal.y, 1e-4F) << entry.receiver;
        }
    }
    EXPECT_TRUE(sawBox);
    EXPECT_TRUE(sawGround);
}

TEST_F(MessageTest, TriggersPassTheOtherCollider)
{
    MakeBoxOnGround();
    m_BoxCollider->SetIsTrigger(true);
    m_Body->SetGravityScale(0.0F);
    Step(2);
    EXPECT_EQ(1, Count("OnTriggerEnter2D", m_Box->GetInstanceID()));
    EXPECT_EQ(1, Count("OnTriggerEnter2D", m_Ground->GetInstanceID()));
    for (const Received& entry : s_Received)
        EXPECT_EQ(entry.receiver == m_Box->GetInstanceID() ? m_GroundCollider->GetInstanceID()
                                                           : m_BoxCollider->GetInstanceID(),
                  entry.other);
    m_Body->SetPosition(Vector2f(0.0F, 10.0F));
    Step(2);
    EXPECT_EQ(1, Count("OnTriggerExit2D", m_Box->GetInstanceID()));
}

TEST_F(MessageTest, ChangeStopsCallbacksDecidesWhetherADeactivationInAHandlerEndsTheSends)
{
    for (const bool stops : {true, false})
    {
        SCOPED_TRACE(stops);
        Settings().SetChangeStopsCallbacks(stops);
        MakeBoxOnGround();
        m_Body->SetGravityScale(0.0F);
        s_Received.clear();
        // Whoever hears the enter first deactivates the other side.
        bool done = false;
        Velto::GameObject* box = m_Box;
        Velto::GameObject* ground = m_Ground;
        s_OnReceive = [&](const Received& entry)
        {
            if (done || entry.message != "OnCollisionEnter2D")
                return;
            done = true;
            (entry.receiver == box->GetInstanceID() ? ground : box)->SetActive(false);
        };
        Step();
        s_OnReceive = nullptr;
        EXPECT_EQ(stops ? 1 : 2, Count("OnCollisionEnter2D"));
        TearDown();
        SetUp();
    }
}

namespace
{
int ColliderID(Velto::GameObject* gameObject)
{
    return gameObject->FindComponentOfClass(kClassIDCollider2D)->GetInstanceID();
}

int CountFrom(const std::string& message, int receiver, int other)
{
    int count = 0;
    for (const Received& entry : s_Received)
        if (entry.message == message && entry.receiver == receiver && entry.other == other)
            ++count;
    return count;
}
} // namespace

// Bodies made (collider then rigidbody, and rigidbody then collider) and destroyed among other
// touching and trigger pairs: the pairs that stay keep staying, the new ones enter once, the
// destroyed ones are heard of no more, and an ignored pair dies with its collider.
TEST_F(MessageTest, BodiesMadeAndDestroyedAmongManyPairsLeaveTheOtherPairsAsTheyWere)
{
    for (const bool colliderFirst : {true, false})
    {
        SCOPED_TRACE(colliderFirst ? "collider first" : "rigidbody first");
        const float x0 = 0.0F;
        Velto::GameObject* ground = MakeObject("ground", Vector3f(x0 + 20.0F, -0.5F, 0.0F));
        Add<BoxCollider2D>(ground)->SetSize(Vector2f(60.0F, 1.0F));
        Velto::GameObject* zone = MakeObject("zone", Vector3f(x0 + 20.0F, 20.0F, 0.0F));
        BoxCollider2D* zoneCollider = Add<BoxCollider2D>(zone);
        zoneCollider->SetSize(Vector2f(60.0F, 6.0F));
        zoneCollider->SetIsTrigger(true);
        const auto make = [&](const char* name, float x, float y, bool weightless)
        {
            Velto::GameObject* object = MakeObject(name, Vector3f(x0 + x, y, 0.0F));
            Rigidbody2D* body = nullptr;
            if (colliderFirst)
                Add<BoxCollider2D>(object);
            body = Add<Rigidbody2D>(object);
            if (!colliderFirst)
                Add<BoxCollider2D>(object);
            if (weightless)
                body->SetGravityScale(0.0F);
            return object;
        };
        std::vector<Velto::GameObject*> resting, floating;
        for (int i = 0; i < 20; ++i)
        {
            resting.push_back(make("resting", 2.0F * float(i), 0.5F, false));
            floating.push_back(make("floating", 2.0F * float(i), 20.0F, true));
        }
        Step(2);
        ASSERT_EQ(20, Count("OnCollisionStay2D", ground->GetInstanceID()));
        ASSERT_EQ(20, Count("OnTriggerStay2D", zone->GetInstanceID()));

        // Every other one goes; as many come, some at the addresses the others left.
        std::vector<int> goneResting, goneFloating;
        for (int i = 0; i < 20; i += 2)
        {
            goneResting.push_back(ColliderID(resting[i]));
            goneFloating.push_back(ColliderID(floating[i]));
            DestroyGameObjectHierarchy(*resting[i]);
            DestroyGameObjectHierarchy(*floating[i]);
        }
        std::vector<Velto::GameObject*> newResting, newFloating;
        for (int i = 0; i < 10; ++i)
        {
            newResting.push_back(make("new resting", 2.0F * float(i) + 0.5F, 0.5F, false));
            newFloating.push_back(make("new floating", 2.0F * float(i) + 0.5F, 21.5F, true));
        }
        s_Received.clear();
        Step(1);
        for (int i = 1; i < 20; i += 2)
        {
            EXPECT_EQ(1, CountFrom("OnCollisionStay2D", ground->GetInstanceID(), ColliderID(resting[i])));
            EXPECT_EQ(1, CountFrom("OnTriggerStay2D", zone->GetInstanceID(), ColliderID(floating[i])));
        }
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(1, CountFrom("OnCollisionEnter2D", ground->GetInstanceID(), ColliderID(newResting[i])));
            EXPECT_EQ(1, CountFrom("OnTriggerEnter2D", zone->GetInstanceID(), ColliderID(newFloating[i])));
        }
        EXPECT_EQ(10, Count("OnCollisionEnter2D", ground->GetInstanceID()));
        EXPECT_EQ(10, Count("OnCollisionStay2D", ground->GetInstanceID()));
        EXPECT_EQ(0, Count("OnCollisionExit2D"));
        EXPECT_EQ(10, Count("OnTriggerEnter2D", zone->GetInstanceID()));
        EXPECT_EQ(10, Count("OnTriggerStay2D", zone->GetInstanceID()));
        EXPECT_EQ(0, Count("OnTriggerExit2D"));
        for (const Received& entry : s_Received)
        {
            EXPECT_EQ(goneResting.end(), std::find(goneResting.begin(), goneResting.end(), entry.other));
            EXPECT_EQ(goneFloating.end(), std::find(goneFloating.begin(), goneFloating.end(), entry.other));
        }

        // A rigidbody that goes leaves its collider on the ground body, where it touches nothing
        // static: its pair with the ground ends with one exit, and then nothing.
        DestroyObjectChecked(resting[1]->FindComponentOfClass(kClassIDRigidbody2D));
        s_Received.clear();
        Step(1);
        EXPECT_EQ(0, CountFrom("OnCollisionStay2D", ground->GetInstanceID(), ColliderID(resting[1])));
        EXPECT_EQ(1, CountFrom("OnCollisionExit2D", ground->GetInstanceID(), ColliderID(resting[1])));
        EXPECT_EQ(19, Count("OnCollisionStay2D", ground->GetInstanceID()));
        s_Received.clear();
        Step(1);
        EXPECT_EQ(0, CountFrom("OnCollisionExit2D", ground->GetInstanceID(), ColliderID(resting[1])));

        // Two floating bodies that overlap and ignore each other; the ignore dies with one of
        // them and does not pass to a body made in its place.
        Physics2DManager& manager = *GetPhysics2DManager();
        const size_t ignoredBefore = manager.GetIgnoredPairCount();
        Velto::GameObject* a = make("a", 0.0F, 40.0F, true);
        Velto::GameObject* b = make("b", 0.5F, 40.0F, true);
        Collider2D* colliderA = static_cast<Collider2D*>(a->FindComponentOfClass(kClassIDCollider2D));
        manager.IgnoreCollision(colliderA,
                                static_cast<Collider2D*>(b->FindComponentOfClass(kClassIDCollider2D)), true);
        manager.IgnoreCollision(colliderA, zoneCollider, true);
        s_Received.clear();
        Step(1);
        EXPECT_EQ(0, Count("OnCollisionEnter2D", a->GetInstanceID()));
        EXPECT_EQ(ignoredBefore + 2, manager.GetIgnoredPairCount());
        DestroyGameObjectHierarchy(*b);
        EXPECT_EQ(ignoredBefore + 1, manager.GetIgnoredPairCount());
        EXPECT_TRUE(manager.GetIgnoreCollision(colliderA, zoneCollider));
        Velto::GameObject* c = make("c", 0.5F, 40.0F, true);
        s_Received.clear();
        Step(1);
        EXPECT_EQ(1, CountFrom("OnCollisionEnter2D", a->GetInstanceID(), ColliderID(c)));
        DestroyGameObjectHierarchy(*a);
        EXPECT_EQ(ignoredBefore, manager.GetIgnoredPairCount());
        TearDown();
        SetUp();
    }
}

// A collider moved off its rigidbody keeps its record, suspended, naming that rigidbody; when the
// rigidbody goes before the next step the record no longer names it, and the pair (static on
// static now) ends with its exit.
TEST_F(MessageTest, ARigidbodyThatGoesIsTakenOutOfTheRecordsThatStillNameItAfterItsColliderMovedOff)
{
    MakeBoxOnGround();
    Velto::GameObject* carrier = MakeObject("carrier", Vector3f(3.0F, 0.5F, 0.0F));
    Add<Rigidbody2D>(carrier);
    Velto::GameObject* child = MakeObject("child", Vector3f(3.0F, 0.5F, 0.0F), Quaternionf::identity(),
                                          Vector3f(1.0F, 1.0F, 1.0F), carrier);
    BoxCollider2D* childCollider = Add<BoxCollider2D>(child);
    Step(2);
    ASSERT_EQ(1, CountFrom("OnCollisionStay2D", m_Ground->GetInstanceID(), childCollider->GetInstanceID()));
    child->GetTransform()->SetParent(nullptr);
    ASSERT_EQ(nullptr, childCollider->GetAttachedRigidbody());
    ASSERT_NE(nullptr, GetCollisionListener2D().FindRecord(m_GroundCollider, childCollider));
    DestroyGameObjectHierarchy(*carrier);
    const CollisionRecord2D* record = GetCollisionListener2D().FindRecord(m_GroundCollider, childCollider);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(nullptr, record->rigidbodyA);
    EXPECT_EQ(nullptr, record->rigidbodyB);
    s_Received.clear();
    Step(1);
    EXPECT_EQ(nullptr, GetCollisionListener2D().FindRecord(m_GroundCollider, childCollider));
    EXPECT_EQ(1, CountFrom("OnCollisionExit2D", m_Ground->GetInstanceID(), childCollider->GetInstanceID()));
    EXPECT_EQ(1, CountFrom("OnCollisionExit2D", child->GetInstanceID(), m_GroundCollider->GetInstanceID()));
    EXPECT_EQ(1, Count("OnCollisionStay2D", m_Box->GetInstanceID()));
}
// Random making, destroying, disabling, re-parenting, moving and ignoring among touching and
// trigger pairs: after every change the listener holds records of live colliders and rigidbodies
// only, and every message names a live collider.
TEST_F(MessageTest, RandomChangesAmongPairsLeaveRecordsOfLiveCollidersAndRigidbodiesOnly)
{
    std::mt19937 random(199);
    Velto::GameObject* ground = MakeObject("ground", Vector3f(0.0F, -0.5F, 0.0F));
    Add<BoxCollider2D>(ground)->SetSize(Vector2f(20.0F, 1.0F));
    std::vector<Velto::GameObject*> carriers, movers;
    for (int i = 0; i < 2; ++i)
    {
        carriers.push_back(MakeObject("carrier", Vector3f(float(i), 0.5F, 0.0F)));
        Add<Rigidbody2D>(carriers.back());
        Add<BoxCollider2D>(carriers.back());
    }
    for (int i = 0; i < 6; ++i)
    {
        movers.push_back(MakeObject("mover", Vector3f(0.4F * float(i), 0.5F, 0.0F)));
        Add<BoxCollider2D>(movers.back());
        if (i % 3 != 2)
            Add<Rigidbody2D>(movers.back());
        else
            static_cast<Collider2D*>(movers.back()->FindComponentOfClass(kClassIDCollider2D))
                ->SetIsTrigger(true);
    }
    std::vector<Velto::GameObject*> all(carriers);
    all.insert(all.end(), movers.begin(), movers.end());
    all.push_back(ground);
    const auto colliders = [&]()
    {
        std::vector<Collider2D*> out;
        for (Velto::GameObject* object : all)
            if (Collider2D* c = static_cast<Collider2D*>(object->FindComponentOfClass(kClassIDCollider2D)))
                out.push_back(c);
        return out;
    };
    const auto check = [&](int op)
    {
        const std::vector<Collider2D*> live = colliders();
        std::set<const Rigidbody2D*> bodies;
        for (Velto::GameObject* object : all)
            if (Object* body = object->FindComponentOfClass(kClassIDRigidbody2D))
                bodies.insert(static_cast<Rigidbody2D*>(body));
        size_t found = 0;
        for (size_t a = 0; a < live.size(); ++a)
            for (size_t b = a + 1; b < live.size(); ++b)
                if (const CollisionRecord2D* record = GetCollisionListener2D().FindRecord(live[a], live[b]))
                {
                    ++found;
                    for (const Rigidbody2D* body : {record->rigidbodyA, record->rigidbodyB})
                        ASSERT_TRUE(body == nullptr || bodies.count(body) != 0) << "op " << op;
                }
        ASSERT_EQ(found, GetCollisionListener2D().GetRecordCount()) << "op " << op;
    };
    // Open episodes per receiver and other collider.
    std::set<std::pair<int, int>> open;
    for (int op = 0; op < 3000; ++op)
    {
        Velto::GameObject* object = all[random() % (all.size() - 1)];
        Velto::GameObject* mover = movers[random() % movers.size()];
        Object* body = object->FindComponentOfClass(kClassIDRigidbody2D);
        Collider2D* collider = static_cast<Collider2D*>(object->FindComponentOfClass(kClassIDCollider2D));
        switch (random() % 12)
        {
        case 0:
            if (body != nullptr)
                DestroyObjectChecked(body);
            else
                Add<Rigidbody2D>(object);
            break;
        case 1:
            if (collider != nullptr && random() % 2 == 0)
                DestroyObjectChecked(collider);
            else if (collider == nullptr)
                Add<BoxCollider2D>(object);
            break;
        case 2:
            if (collider != nullptr && (random() % 4 == 0 || !collider->GetEnabled()))
                collider->SetEnabled(!collider->GetEnabled());
            break;
        case 3:
            if (collider != nullptr)
                collider->SetIsTrigger(!collider->GetIsTrigger());
            break;
        case 4:
            if (random() % 4 == 0 || !object->IsSelfActive())
                object->SetActive(!object->IsSelfActive());
            break;
        case 5:
        {
            const int to = int(random() % 3);
            mover->GetTransform()->SetParent(to == 2 ? nullptr : carriers[size_t(to)]->GetTransform());
            break;
        }
        case 6:
        {
            const std::vector<Collider2D*> live = colliders();
            if (live.size() >= 2)
            {
                Collider2D* a = live[random() % live.size()];
                Collider2D* b = live[random() % live.size()];
                if (a != b)
                    GetPhysics2DManager()->IgnoreCollision(a, b,
                                                           !GetPhysics2DManager()->GetIgnoreCollision(a, b));
            }
            break;
        }
        case 7:
        case 8:
            mover->GetTransform()->SetPosition(
                Vector3f(float(random() % 20) * 0.1F, 0.4F + float(random() % 10) * 0.1F, 0.0F));
            break;
        default:
            s_Received.clear();
            Step(1);
            for (const Received& entry : s_Received)
                ASSERT_NE(nullptr, Object::IDToPointer(entry.other)) << "op " << op << ": " << entry.message;
            break;
        }
        check(op);
        if (HasFatalFailure())
            return;
    }
}
// A collider destroyed on an inactive game object (so never deactivated on its way out), or
// disabled first, takes its ignored pairs with it: none names it afterwards, the partner's own
// release finds nothing of it, and a collider made in its memory collides.
TEST_F(MessageTest, AColliderDestroyedWhileInactiveOrDisabledTakesItsIgnoredPairs)
{
    Physics2DManager& manager = *GetPhysics2DManager();
    for (const bool inactive : {true, false})
    {
        SCOPED_TRACE(inactive ? "inactive game object" : "disabled collider");
        const size_t before = manager.GetIgnoredPairCount();
        Velto::GameObject* gone = MakeObject("gone");
        Velto::GameObject* partner = MakeObject("partner");
        Collider2D* goneCollider = Add<BoxCollider2D>(gone);
        Collider2D* partnerCollider = Add<BoxCollider2D>(partner);
        if (inactive)
            gone->SetActive(false);
        else
            goneCollider->SetEnabled(false);
        manager.IgnoreCollision(goneCollider, partnerCollider, true);
        ASSERT_EQ(before + 1, manager.GetIgnoredPairCount());
        DestroyObjectChecked(goneCollider);
        EXPECT_EQ(before, manager.GetIgnoredPairCount());
        gone->SetActive(true);
        Collider2D* successor = Add<BoxCollider2D>(gone);
        EXPECT_FALSE(manager.GetIgnoreCollision(successor, partnerCollider));
        DestroyGameObjectHierarchy(*partner);
        EXPECT_EQ(before, manager.GetIgnoredPairCount());
        DestroyGameObjectHierarchy(*gone);
    }
}
// A collider inside a moving trigger whose rigidbody comes, goes, or is a holder's it leaves, or
// that is disabled and enabled again, is rebuilt on its new body; the pair goes on: one enter, stays while it
// overlaps, one exit. A body the collider leaves hears the pair end, one it joins hears it begin.
TEST_F(MessageTest, AColliderInsideATriggerThatChangesRigidbodyKeepsItsPair)
{
    Velto::GameObject* zone = MakeObject("zone");
    BoxCollider2D* zoneCollider = Add<BoxCollider2D>(zone);
    zoneCollider->SetSize(Vector2f(6.0F, 6.0F));
    zoneCollider->SetIsTrigger(true);
    Add<Rigidbody2D>(zone)->SetGravityScale(0.0F);
    Velto::GameObject* holder = MakeObject("holder", Vector3f(1.0F, 0.0F, 0.0F));
    Add<Rigidbody2D>(holder)->SetGravityScale(0.0F);
    Velto::GameObject* ball =
        MakeObject("ball", Vector3f(1.0F, 0.0F, 0.0F), Quaternionf::identity(), Vector3f(1, 1, 1), holder);
    BoxCollider2D* ballCollider = Add<BoxCollider2D>(ball);
    ballCollider->SetSize(Vector2f(0.5F, 0.5F));
    // Enters, stays and exits the zone, the holder and the ball heard of the pair in a step.
    const auto heard = [&]()
    {
        s_Received.clear();
        Step(1);
        std::string out;
        for (const auto& receiver : {std::make_pair(zone, ballCollider->GetInstanceID()),
                                     std::make_pair(holder, zoneCollider->GetInstanceID()),
                                     std::make_pair(ball, zoneCollider->GetInstanceID())})
        {
            out += out.empty() ? "" : " ";
            for (const char* message : {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"})
                out += std::to_string(CountFrom(message, receiver.first->GetInstanceID(), receiver.second));
        }
        return out;
    };
    // The zone, the holder, the ball.
    EXPECT_EQ("100 100 100", heard());
    const struct
    {
        const char* change;
        std::function<void()> apply;
        const char* heard;
    } changes[] = {
        {"the holder's rigidbody goes",
         [&] { DestroyObjectChecked(holder->FindComponentOfClass(kClassIDRigidbody2D)); }, "010 001 010"},
        {"a rigidbody of its own comes", [&] { Add<Rigidbody2D>(ball)->SetGravityScale(0.0F); },
         "010 000 010"},
        {"its own goes", [&] { DestroyObjectChecked(ball->FindComponentOfClass(kClassIDRigidbody2D)); },
         "010 000 010"},
        {"the holder gets one again", [&] { Add<Rigidbody2D>(holder)->SetGravityScale(0.0F); },
         "010 100 010"},
        {"off the holder", [&] { ball->GetTransform()->SetParent(nullptr); }, "010 001 010"},
        {"onto it again", [&] { ball->GetTransform()->SetParent(holder->GetTransform()); }, "010 100 010"},
        {"off and on again",
         [&]
         {
             ballCollider->SetEnabled(false);
             ballCollider->SetEnabled(true);
         },
         "010 010 010"},
        {"stays", [] {}, "010 010 010"},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.change);
        change.apply();
        EXPECT_EQ(change.heard, heard());
    }
    holder->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
    EXPECT_EQ("001 001 001", heard());
    EXPECT_EQ("000 000 000", heard());
}
// Random scenes: pieces (boxes of side 0.5, on holders or on their own) move on the x axis and
// change rigidbody every way there is; after each step the zone and every game object that hears
// a piece's pair (its body's, and its own when that is another) must have heard what the pieces'
// places say: an enter on coming in or joining, a stay while in, an exit on going out or leaving.
TEST_F(MessageTest, RandomRigidbodyChangesInsideATriggerMatchAnOverlapOracle)
{
    const int kLayer = 8, kHolders = 3, kPieces = 5, kSteps = 30;
    Physics2DSettings& settings = *GetPhysics2DSettingsOrNull();
    settings.IgnoreLayerCollision(kLayer, kLayer, true);
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
        // Integer places: a piece is inside the zone (7 wide) when |x| < 3.5, never near its edge.
        const auto place = [&]() { return Vector3f(float(pick(15) - 7), 0.0F, 0.0F); };
        Velto::GameObject* zone = MakeObject("zone");
        BoxCollider2D* zoneCollider = Add<BoxCollider2D>(zone);
        zoneCollider->SetSize(Vector2f(7.0F, 7.0F));
        zoneCollider->SetIsTrigger(true);
        const auto body = [&](Velto::GameObject* object)
        {
            // Awake throughout: a sleeping body meets nothing new until it wakes.
            Rigidbody2D* made = Add<Rigidbody2D>(object);
            made->SetGravityScale(0.0F);
            made->SetSleepMode(Rigidbody2D::kNeverSleep);
            return made;
        };
        std::vector<Velto::GameObject*> holders, pieces;
        std::vector<Rigidbody2D*> holderBodies(kHolders, nullptr), pieceBodies(kPieces, nullptr);
        for (int h = 0; h < kHolders; ++h)
        {
            holders.push_back(MakeObject("holder", place()));
            holders[h]->SetLayer(kLayer);
            if (pick(4) != 0)
                holderBodies[h] = body(holders[h]);
        }
        for (int p = 0; p < kPieces; ++p)
        {
            pieces.push_back(MakeObject("piece", place()));
            pieces[p]->SetLayer(kLayer);
            Add<BoxCollider2D>(pieces[p])->SetSize(Vector2f(0.5F, 0.5F));
            if (pick(3) == 0)
                pieces[p]->GetTransform()->SetParent(holders[pick(kHolders)]->GetTransform());
        }
        // Who hears a piece's pair with the (static) zone: none unless it overlaps on a moving
        // body; the piece when the body is its own, else the holder and the piece.
        const auto listeners = [&](int p)
        {
            std::set<int> out;
            if (!(std::abs(pieces[p]->GetTransform()->GetPosition().x) < 3.5F))
                return out;
            // A kinematic body never meets a static collider.
            if (pieceBodies[p] != nullptr)
            {
                if (!pieceBodies[p]->GetIsKinematic())
                    out.insert(pieces[p]->GetInstanceID());
                return out;
            }
            Transform* parent = pieces[p]->GetTransform()->GetParent();
            for (int h = 0; h < kHolders; ++h)
                if (parent == holders[h]->GetTransform() && holderBodies[h] != nullptr &&
                    !holderBodies[h]->GetIsKinematic())
                    out = {holders[h]->GetInstanceID(), pieces[p]->GetInstanceID()};
            return out;
        };
        // What a script counting enters and exits would hold, by receiver and other collider.
        std::map<std::pair<int, int>, int> inside;
        for (int step = 0; step < kSteps; ++step)
        {
            for (int change = pick(4); change > 0; --change)
            {
                const int p = pick(kPieces), h = pick(kHolders);
                switch (pick(8))
                {
                case 6: // off and on again before the step
                {
                    Collider2D* collider =
                        static_cast<Collider2D*>(pieces[p]->FindComponentOfClass(kClassIDCollider2D));
                    collider->SetEnabled(false);
                    collider->SetEnabled(true);
                    break;
                }
                case 0:
                    pieces[p]->GetTransform()->SetParent(pick(4) == 0 ? nullptr : holders[h]->GetTransform());
                    break;
                case 1:
                    if (pieceBodies[p] == nullptr)
                        pieceBodies[p] = body(pieces[p]);
                    else
                    {
                        DestroyObjectChecked(pieceBodies[p]);
                        pieceBodies[p] = nullptr;
                    }
                    break;
                case 2:
                    if (holderBodies[h] == nullptr)
                        holderBodies[h] = body(holders[h]);
                    else
                    {
                        DestroyObjectChecked(holderBodies[h]);
                        holderBodies[h] = nullptr;
                    }
                    break;
                case 3:
                    if (Rigidbody2D* moving = holderBodies[h] != nullptr ? holderBodies[h] : pieceBodies[p])
                        moving->SetIsKinematic(!moving->GetIsKinematic());
                    break;
                case 4:
                    holders[h]->GetTransform()->SetPosition(place());
                    break;
                default:
                    pieces[p]->GetTransform()->SetPosition(place());
                    break;
                }
            }
            // A teleported body meets what it lands in a step later: two steps, and every message
            // counted as a script would count it.
            for (int settle = 0; settle < 2; ++settle)
            {
                s_Received.clear();
                Step(1);
                for (const Received& entry : s_Received)
                {
                    const bool aboutZone = entry.other == zoneCollider->GetInstanceID();
                    if (!aboutZone && entry.receiver != zone->GetInstanceID())
                        continue;
                    int& in = inside[std::make_pair(entry.receiver, entry.other)];
                    const std::string what = entry.message + " at " + std::to_string(entry.receiver) +
                                             " of " + std::to_string(entry.other) + ", step " +
                                             std::to_string(step);
                    // A holder hears one pair for each of its pieces; a piece and the zone one.
                    const bool one = std::find(holders.begin(), holders.end(),
                                               Object::IDToPointer(entry.receiver)) == holders.end();
                    if (entry.message == "OnTriggerEnter2D")
                        ASSERT_TRUE(!one || in == 0) << "a second " << what;
                    else
                        ASSERT_LT(0, in) << what << " with no enter";
                    in += entry.message == "OnTriggerEnter2D"  ? 1
                          : entry.message == "OnTriggerExit2D" ? -1
                                                               : 0;
                }
            }
            for (int p = 0; p < kPieces; ++p)
            {
                const std::set<int> now = listeners(p);
                const int piece = ColliderID(pieces[p]);
                ASSERT_EQ(now.empty() ? 0 : 1, inside[std::make_pair(zone->GetInstanceID(), piece)])
                    << "the zone of piece " << p << ", step " << step;
                ASSERT_EQ(now.count(pieces[p]->GetInstanceID()) != 0 ? 1 : 0,
                          inside[std::make_pair(pieces[p]->GetInstanceID(), zoneCollider->GetInstanceID())])
                    << "piece " << p << ", step " << step;
            }
            // A holder hears of as many pieces in as hang on it there.
            for (Velto::GameObject* holder : holders)
            {
                int in = 0;
                for (int p = 0; p < kPieces; ++p)
                    in += int(listeners(p).count(holder->GetInstanceID()));
                ASSERT_EQ(in, inside[std::make_pair(holder->GetInstanceID(), zoneCollider->GetInstanceID())])
                    << "holder, step " << step;
            }
        }
        for (Velto::GameObject* piece : pieces)
            DestroyGameObjectHierarchy(*piece);
        for (Velto::GameObject* holder : holders)
            DestroyGameObjectHierarchy(*holder);
        DestroyGameObjectHierarchy(*zone);
        Step(1);
    }
    settings.IgnoreLayerCollision(kLayer, kLayer, false);
}
} // namespace physics2d_test
