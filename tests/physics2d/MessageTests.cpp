// Collision and trigger messages: one record per collider pair, enter/stay/exit once per
// episode, the receivers of each send, rebuilds and disables, the normals of the payload and
// what a handler's change does to the remaining sends.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/physics2d/BoxCollider2D.h"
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
} // namespace physics2d_test
