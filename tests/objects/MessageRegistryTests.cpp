#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/objects/GameObjectTestSupport.h"

using namespace objects_test;
using Velto::GameObject;

namespace
{
struct NumberedMessage
{
    int id;
    const char* name;
    int parameterClassID;
    const char* scriptParameterTypeName;
    int options;
};

// The numbered table: ids by name order, the script method cache slot is 21 + id.
const NumberedMessage kNumbered[] = {
    {0, "ForceRecreateCollider", 0, nullptr, 0},
    {1, "OnAnimatorIK", 100000, nullptr, 5},
    {2, "OnAnimatorMove", 0, nullptr, 5},
    {3, "OnAnimatorMoveBuiltin", 100006, nullptr, 0},
    {4, "OnApplicationFocus", 100001, nullptr, 1},
    {5, "OnApplicationPause", 100001, nullptr, 1},
    {6, "OnApplicationQuit", 0, nullptr, 1},
    {7, "OnBecameInvisible", 0, nullptr, 1},
    {8, "OnBecameVisible", 0, nullptr, 1},
    {9, "OnBeforeTransformParentChanged", 0, nullptr, 1},
    {10, "OnCanvasGroupChanged", 0, nullptr, 1},
    {11, "OnCollisionEnter", 100004, nullptr, 1},
    {12, "OnCollisionEnter2D", 100007, nullptr, 1},
    {13, "OnCollisionExit", 100004, nullptr, 1},
    {14, "OnCollisionExit2D", 100007, nullptr, 1},
    {15, "OnCollisionStay", 100004, nullptr, 1},
    {16, "OnCollisionStay2D", 100007, nullptr, 1},
    {17, "OnConnectedToServer", 0, nullptr, 1},
    {18, "OnControllerColliderHit", 100003, nullptr, 1},
    {19, "OnDidAddComponent", 2, nullptr, 0},
    {20, "OnDidModifyAnimatorController", 0, nullptr, 0},
    {21, "OnDidModifyAvatar", 0, nullptr, 0},
    {22, "OnDidModifyMesh", 0, nullptr, 0},
    {23, "OnDidModifyMeshBounds", 0, nullptr, 0},
    {24, "OnDidModifyMeshDelete", 43, nullptr, 0},
    {25, "OnDidModifyMeshValidity", 0, nullptr, 0},
    {26, "OnDidModifyMotion", 0, nullptr, 0},
    {27, "OnDidVelocityChange", 100005, nullptr, 4},
    {28, "OnDisconnectedFromMasterServer", 100000, "NetworkDisconnection", 1},
    {29, "OnDisconnectedFromServer", 100000, "NetworkDisconnection", 1},
    {30, "OnFailedToConnect", 100000, "NetworkConnectionError", 1},
    {31, "OnFailedToConnectToMasterServer", 100000, "NetworkConnectionError", 1},
    {32, "OnJointBreak", 100002, nullptr, 1},
    {33, "OnLayersChanged", 0, nullptr, 0},
    {34, "OnLevelWasLoaded", 100000, nullptr, 1},
    {35, "OnMasterServerEvent", 100000, "MasterServerEvent", 1},
    {36, "OnParticleCollision", 1, nullptr, 1},
    {37, "OnPlayerConnected", 100000, "NetworkPlayer", 1},
    {38, "OnPlayerDisconnected", 100000, "NetworkPlayer", 1},
    {39, "OnPostRender", 0, nullptr, 5},
    {40, "OnPreCull", 0, nullptr, 5},
    {41, "OnPreRender", 0, nullptr, 5},
    {42, "OnRectTransformDimensionsChange", 0, nullptr, 1},
    {43, "OnRectTransformRemoved", 0, nullptr, 1},
    {44, "OnServerInitialized", 100000, "NetworkPlayer", 1},
    {45, "OnTerrainChanged", 100000, "TerrainChangedFlags", 1},
    {46, "OnTransformChanged", 100000, nullptr, 0},
    {47, "OnTransformChildrenChanged", 0, nullptr, 1},
    {48, "OnTransformParentChanged", 0, nullptr, 1},
    {49, "OnTriggerEnter", 56, nullptr, 1},
    {50, "OnTriggerEnter2D", 53, nullptr, 1},
    {51, "OnTriggerExit", 56, nullptr, 1},
    {52, "OnTriggerExit2D", 53, nullptr, 1},
    {53, "OnTriggerStay", 56, nullptr, 1},
    {54, "OnTriggerStay2D", 53, nullptr, 1},
    {55, "OnWillRenderObject", 0, nullptr, 5},
    {56, "RecreateRigidBodyDependencies2D", 50, nullptr, 0},
    {57, "SetLightmapIndex", 100000, nullptr, 1},
    {58, "ShiftLightmapIndex", 100000, nullptr, 1},
};

bool SameText(const char* a, const char* b)
{
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

class MessageRegistryTest : public GameObjectTest
{
public:
    using GameObjectTest::DestroyGameObject;
};

TEST_F(MessageRegistryTest, NumberingFollowsNameOrderAndLeavesTheUnnumberedRecordOut)
{
    const MessageDispatchTable& table = GetMessageDispatchTable();
    ASSERT_EQ(59, table.GetMessageCount());
    EXPECT_EQ(60, GetRegisteredMessageCount());
    for (const NumberedMessage& expected : kNumbered)
    {
        SCOPED_TRACE(expected.name);
        const EngineMessageId message = table.GetMessage(expected.id);
        EXPECT_STREQ(expected.name, message.name);
        EXPECT_EQ(expected.id, message.messageID);
        EXPECT_EQ(expected.parameterClassID, message.parameterClassID);
        EXPECT_TRUE(SameText(expected.scriptParameterTypeName, message.scriptParameterTypeName));
        EXPECT_EQ(expected.options, message.options);
        EXPECT_EQ(expected.id, table.FindMessageID(expected.name));
    }
    // The records themselves carry their ids; a prefix sorts first.
    EXPECT_EQ(11, kOnCollisionEnter.messageID);
    EXPECT_EQ(12, kOnCollisionEnter2D.messageID);
    EXPECT_EQ(-1, kOnDestroyedComponent.messageID);
    EXPECT_EQ(-1, table.FindMessageID("OnDestroyedComponent"));
    EXPECT_EQ(nullptr, table.GetMessageName(59));
    EXPECT_EQ(nullptr, table.GetMessageName(-1));
    // Definition order is kept on the registration list.
    EXPECT_EQ(&kOnTriggerEnter, GetRegisteredMessage(0));
    EXPECT_EQ(&kOnCanvasGroupChanged, GetRegisteredMessage(59));
}

TEST_F(MessageRegistryTest, DuplicateDefinitionsKeepTheFirstAndReportEachConflict)
{
    static const char* const kTypeA = "TypeA";
    static const char kTypeB[] = "TypeA"; // same text, another pointer
    EngineMessageId first("Ping", 1, 100000, kTypeA, EngineMessageId::Unlisted());
    EngineMessageId sameAgain("Ping", 1, 100000, kTypeA, EngineMessageId::Unlisted());
    EngineMessageId otherParameter("Ping", 1, 56, kTypeA, EngineMessageId::Unlisted());
    EngineMessageId otherTypeName("Ping", 1, 100000, kTypeB, EngineMessageId::Unlisted());
    EngineMessageId otherOptions("Ping", 5, 100000, kTypeA, EngineMessageId::Unlisted());
    EngineMessageId unnumbered("Aaa", 2, 0, nullptr, EngineMessageId::Unlisted());
    EngineMessageId later("Abc", 0, 0, nullptr, EngineMessageId::Unlisted());
    EngineMessageId* records[] = {&first,        &sameAgain,  &otherParameter, &otherTypeName,
                                  &otherOptions, &unnumbered, &later};

    MessageDispatchTable table;
    LogCapture log;
    table.NumberMessages(records, 7);

    const std::string definitions =
        "There are conflicting definitions of the message: Ping. The parameter of one "
        "message has to be the same across all definitions of that message.";
    EXPECT_EQ(2, CountLines(log, definitions));
    EXPECT_EQ(1, CountLines(log, "There are conflicting options of the message: Ping"));
    EXPECT_EQ(3u, log.Lines().size());

    ASSERT_EQ(2, table.GetMessageCount());
    EXPECT_STREQ("Abc", table.GetMessageName(0));
    EXPECT_EQ(100000, table.GetMessageParameterClassID(1));
    EXPECT_EQ(1, table.GetMessage(1).options);
    for (EngineMessageId* record : {&first, &sameAgain, &otherParameter, &otherTypeName, &otherOptions})
        EXPECT_EQ(1, record->messageID);
    EXPECT_EQ(-1, unnumbered.messageID);
    EXPECT_EQ(0, later.messageID);
}

// Receiver (214) <- DerivedReceiver (215) <- DeepReceiver (216).
TEST_F(MessageRegistryTest, HandlersAreInheritedNearestBaseFirstAndOwnOnesWin)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnBecameVisible, &RecordMessage, 0);
    GameObject::RegisterMessageCallback(kClassIDTestDerivedReceiver, kOnBecameVisible, &RecordMessageAgain,
                                        0);
    FreezeMessages();

    GameObject* go = NewGameObject();
    TestReceiver* base = Add<TestReceiver>(go, kClassIDTestReceiver);
    TestDerivedReceiver* derived = Add<TestDerivedReceiver>(go, kClassIDTestDerivedReceiver);
    TestDeepReceiver* deep = Add<TestDeepReceiver>(go, kClassIDTestDeepReceiver);
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);
    Received().clear();

    go->DispatchMessage(kOnLayersChanged);
    go->DispatchMessage(kOnBecameVisible);
    const int layers = kOnLayersChanged.messageID;
    const int visible = kOnBecameVisible.messageID;
    EXPECT_EQ((std::vector<int>{layers, visible}), MessagesOf(base));
    EXPECT_EQ((std::vector<int>{layers, visible + 1000}), MessagesOf(derived));
    EXPECT_EQ((std::vector<int>{layers, visible + 1000}), MessagesOf(deep));
    EXPECT_TRUE(MessagesOf(other).empty());

    const MessageDispatchTable& table = GetMessageDispatchTable();
    EXPECT_TRUE(table.HasHandler(kClassIDTestDeepReceiver, layers));
    EXPECT_FALSE(table.HasHandler(kClassIDTestOther, layers));
    EXPECT_FALSE(table.HasHandler(kClassIDTestReceiver, kOnDestroyedComponent.messageID));
}

TEST_F(MessageRegistryTest, AParameterTypeThatDiffersFromTheMessageIsRefused)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTriggerEnter2D, &RecordMessage, 56);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTriggerExit2D, &RecordMessage, 53);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTriggerStay2D, &RecordMessage, 0);
    LogCapture log;
    FreezeMessages();
    const std::string expected =
        "The message: OnTriggerEnter2D in the class with classID: 214 uses a parameter type "
        "that is different from the message's parameter type: 56 != 53.";
    // The derived classes inherit the handler and with it the mismatch.
    EXPECT_EQ(1, CountLines(log, expected));
    EXPECT_EQ(3, CountLines(log, "OnTriggerEnter2D in the class with classID"));

    const MessageDispatchTable& table = GetMessageDispatchTable();
    EXPECT_FALSE(table.HasHandler(kClassIDTestReceiver, kOnTriggerEnter2D.messageID));
    EXPECT_TRUE(table.HasHandler(kClassIDTestReceiver, kOnTriggerExit2D.messageID));
    EXPECT_TRUE(table.HasHandler(kClassIDTestReceiver, kOnTriggerStay2D.messageID));

    GameObject* go = NewGameObject();
    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);
    MessageData none;
    go->DispatchMessage(kOnTriggerEnter2D, none);
    EXPECT_TRUE(MessagesOf(receiver).empty());
}

bool s_ScriptAnswer = true;
bool AnswerScriptQuery(Object*, int, MessageData* data)
{
    EXPECT_EQ(0, data->type);
    EXPECT_EQ(0, data->data);
    return s_ScriptAnswer;
}

TEST_F(MessageRegistryTest, AScriptHandlerReceivesExactlyTheMessagesForScripts)
{
    GameObject::RegisterAllMessagesHandler(kClassIDTestReceiver, &RecordMessage, &AnswerScriptQuery);
    GameObject::RegisterMessageCallback(kClassIDTestOther, kOnLayersChanged, &RecordMessage, 0);
    FreezeMessages();

    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (const NumberedMessage& message : kNumbered)
    {
        SCOPED_TRACE(message.name);
        EXPECT_EQ((message.options & 1) != 0, table.HasHandler(kClassIDTestReceiver, message.id));
        // Inherited by the derived class along with the query.
        EXPECT_EQ((message.options & 1) != 0, table.HasHandler(kClassIDTestDeepReceiver, message.id));
    }

    GameObject* go = NewGameObject();
    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);
    Received().clear();
    MessageData paused = MessageData::FromBool(true);
    go->DispatchMessage(kOnApplicationPause, paused);
    go->DispatchMessage(kOnLayersChanged);
    ASSERT_EQ(1u, Received().size());
    EXPECT_EQ(receiver, Received()[0].receiver);
    EXPECT_TRUE(Received()[0].data.GetBool());

    // Will-handle asks the script query; an own handler needs no query.
    s_ScriptAnswer = false;
    EXPECT_FALSE(go->WillHandleMessage(kOnApplicationPause));
    s_ScriptAnswer = true;
    EXPECT_TRUE(go->WillHandleMessage(kOnApplicationPause));
    EXPECT_FALSE(go->WillHandleMessage(kOnLayersChanged));
    Add<TestOther>(go, kClassIDTestOther);
    EXPECT_TRUE(go->WillHandleMessage(kOnLayersChanged));
    EXPECT_TRUE(table.WillHandle(receiver, kClassIDTestOther, kOnLayersChanged.messageID));
}

TEST_F(MessageRegistryTest, RegistrationsOutsideTheCollectingStateChangeNothing)
{
    FreezeMessages();
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnDestroyedComponent, &RecordMessage, 0);
    GameObject::InitializeMessageHandlers();
    EXPECT_TRUE(IsMessageDispatchTableFrozen());
    EXPECT_FALSE(GetMessageDispatchTable().HasHandler(kClassIDTestReceiver, kOnLayersChanged.messageID));
    // Class count covers the highest registered class.
    EXPECT_EQ(236, GetMessageDispatchTable().GetClassCount());
}

// A receiver that changes the component list while a message is being sent.
void AddOneMore(Object* receiver, int messageID, MessageData* data);
void RemoveSelf(Object* receiver, int messageID, MessageData* data);
GameObject* s_Target = nullptr;
int s_Added = 0;

void AddOneMore(Object* receiver, int messageID, MessageData* data)
{
    RecordMessage(receiver, messageID, data);
    if (s_Added++ == 0)
    {
        TestReceiver* extra = static_cast<TestReceiver*>(Object::CreateByClassID(kClassIDTestReceiver));
        s_Target->AddComponentQuiet(extra);
    }
}

void RemoveSelf(Object* receiver, int messageID, MessageData* data)
{
    RecordMessage(receiver, messageID, data);
    s_Target->RemoveComponentAtIndex(s_Target->GetComponentIndex(static_cast<Velto::Component*>(receiver)));
}

TEST_F(MessageRegistryTest, DispatchWalksTheListByIndexAndSeesChangesBehindIt)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &AddOneMore, 0);
    GameObject::RegisterMessageCallback(kClassIDTestOther, kOnLayersChanged, &RemoveSelf, 0);
    FreezeMessages();

    GameObject* go = NewGameObject();
    s_Target = go;
    s_Added = 0;
    TestReceiver* first = Add<TestReceiver>(go, kClassIDTestReceiver);
    TestOther* remover = Add<TestOther>(go, kClassIDTestOther);
    TestReceiver* skipped = Add<TestReceiver>(go, kClassIDTestReceiver);
    Received().clear();

    go->DispatchMessage(kOnLayersChanged);
    // first adds a receiver at the end (reached); remover takes itself out, so skipped moves into
    // its index and is passed over.
    ASSERT_EQ(3, go->GetComponentCount());
    Velto::Component* added = go->GetComponentAtIndex(2);
    EXPECT_EQ((std::vector<int>{kOnLayersChanged.messageID}), MessagesOf(first));
    EXPECT_EQ((std::vector<int>{kOnLayersChanged.messageID}), MessagesOf(remover));
    EXPECT_TRUE(MessagesOf(skipped).empty());
    EXPECT_EQ((std::vector<int>{kOnLayersChanged.messageID}), MessagesOf(added));
    Loose(remover);
    s_Target = nullptr;
}

void DestroyTarget(Object* receiver, int messageID, MessageData* data)
{
    RecordMessage(receiver, messageID, data);
    MessageRegistryTest::DestroyGameObject(s_Target->GetInstanceID());
}

// A receiver that destroys its game object ends the dispatch: nothing reads the freed object.
TEST_F(MessageRegistryTest, DispatchEndsWhenAReceiverDestroysTheGameObject)
{
    GameObject::RegisterMessageCallback(kClassIDTestOther, kOnLayersChanged, &DestroyTarget, 0);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    FreezeMessages();

    GameObject* go = NewGameObject();
    s_Target = go;
    Add<TestOther>(go, kClassIDTestOther);
    Add<TestReceiver>(go, kClassIDTestReceiver);
    const int goID = go->GetInstanceID();
    Received().clear();

    go->DispatchMessage(kOnLayersChanged);
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(1u, Received().size()) << "only the destroying receiver heard the message";
    s_Target = nullptr;
}

TEST_F(MessageRegistryTest, DispatchResolvesOnlyTheReceiversItCalls)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    FreezeMessages();

    GameObject* empty = NewGameObject();
    empty->DispatchMessage(kOnLayersChanged);
    EXPECT_TRUE(Received().empty());

    GameObject* go = NewGameObject();
    TestOther* other = Add<TestOther>(go, kClassIDTestOther);
    TestReceiver* receiver = Add<TestReceiver>(go, kClassIDTestReceiver);
    GameObject::Container& entries = go->GetComponentContainerInternal();
    entries[0].component.SetUnresolvedInstanceID(other->GetInstanceID());
    entries[1].component.SetUnresolvedInstanceID(receiver->GetInstanceID());

    go->DispatchMessage(kOnLayersChanged);
    EXPECT_TRUE(entries[0].component.IsUnresolved());
    EXPECT_FALSE(entries[1].component.IsUnresolved());
    EXPECT_EQ(receiver, entries[1].component.GetResolvedPointer());
    EXPECT_EQ(1u, MessagesOf(receiver).size());

    // One component at a time, by its cached class id.
    Received().clear();
    MessageData none;
    Velto::DispatchMessageToComponent(other, kOnLayersChanged, none);
    Velto::DispatchMessageToComponent(receiver, kOnLayersChanged, none);
    ASSERT_EQ(1u, Received().size());
    EXPECT_EQ(receiver, Received()[0].receiver);

    // A detached component forwards nothing.
    TestReceiver* detached = Loose(NewComponent<TestReceiver>(kClassIDTestReceiver));
    detached->DispatchMessage(kOnLayersChanged);
    EXPECT_EQ(1u, Received().size());
}

TEST_F(MessageRegistryTest, NothingIsDeliveredBeforeTheTableIsFrozen)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLayersChanged, &RecordMessage, 0);
    GameObject* go = NewGameObject();
    Add<TestReceiver>(go, kClassIDTestReceiver);
    go->DispatchMessage(kOnLayersChanged);
    EXPECT_FALSE(go->WillHandleMessage(kOnLayersChanged));
    EXPECT_TRUE(Received().empty());
}
} // namespace
