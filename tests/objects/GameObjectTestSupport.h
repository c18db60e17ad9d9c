/*
 * Builds small scenes of game objects, components and transforms for tests and tears them down
 * again. EnsureGameObjectClassesRegistered adds the test classes to the registry once per process,
 * and the fixture's helpers then create objects by class id. Message handlers write into one
 * shared list that tests read back through MessagesOf. A test registers its handlers after SetUp
 * and calls FreezeMessages before it sends anything. The fixture remembers objects by instance id,
 * so TearDown can cope with those a test has already deleted.
 */
#pragma once
// Shared by the game object, message, named object and transform tests: the classes they need
// registered with factories, a few component classes of their own, a recording message handler
// and a fixture that builds and frees small scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/ObjectTestSupport.h"

namespace objects_test
{
// Ids that no engine class uses.
enum TestClassIDs
{
    // These ids have no row in the class table and are listed as free in the registry tests, which
    // therefore skip ids without a row when they look at the shared registry.
    kClassIDTestReceiver = 214,
    kClassIDTestDerivedReceiver = 215,
    kClassIDTestDeepReceiver = 216,
    kClassIDTestOther = 217,
    kClassIDTestAsset = 218,
};

// Records every wake-up mode it gets.
class TestReceiver : public Velto::Component
{
    // The base class handles the load first, then the mode is recorded, so loadModes lists the
    // calls in order.
    DECLARE_OBJECT_CLASS(TestReceiver, Velto::Component)
public:
    TestReceiver(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~TestReceiver() override {}
    void OnLoaded(int loadMode) override
    {
        Super::OnLoaded(loadMode);
        loadModes.push_back(loadMode);
    }
    std::vector<int> loadModes;
};

// Middle of a three-step chain, with TestReceiver above and TestDeepReceiver below, for checks on
// what a class inherits from a direct or a more distant base.
class TestDerivedReceiver : public TestReceiver
{
    DECLARE_OBJECT_CLASS(TestDerivedReceiver, TestReceiver)
public:
    TestDerivedReceiver(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~TestDerivedReceiver() override {}
};

class TestDeepReceiver : public TestDerivedReceiver
{
    DECLARE_OBJECT_CLASS(TestDeepReceiver, TestDerivedReceiver)
public:
    TestDeepReceiver(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~TestDeepReceiver() override {}
};

// Shares only Component and its bases with the receivers, so what is registered for TestReceiver
// does not reach it.
class TestOther : public Velto::Component
{
    DECLARE_OBJECT_CLASS(TestOther, Velto::Component)
public:
    TestOther(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~TestOther() override {}
};

// A named object that is not a component, so it can exist without a game object.
class TestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestAsset, NamedObject)
public:
    TestAsset(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~TestAsset() override {}
};

// A stand-in for the GUI's rect transform: a transform whose class id is 224.
class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)
public:
    RectTransform(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~RectTransform() override {}
};

inline void EnsureGameObjectClassesRegistered()
{
    // The initializer of a function-local static runs once per process, so calling this from each
    // SetUp does not register the classes again.
    static const bool s_Registered = []
    {
        EnsureObjectClassesRegistered();

        // Bases come before the classes derived from them: 214, then 215, then 216. Component and
        // NamedObject are already there from the call above.
        Object::RegisterClassInfo(kClassIDTestReceiver, kClassIDComponent, "TestReceiver",
                                  int(sizeof(TestReceiver)), &ProduceObject<TestReceiver>, false);
        Object::RegisterClassInfo(kClassIDTestDerivedReceiver, kClassIDTestReceiver, "TestDerivedReceiver",
                                  int(sizeof(TestDerivedReceiver)), &ProduceObject<TestDerivedReceiver>,
                                  false);
        Object::RegisterClassInfo(kClassIDTestDeepReceiver, kClassIDTestDerivedReceiver, "TestDeepReceiver",
                                  int(sizeof(TestDeepReceiver)), &ProduceObject<TestDeepReceiver>, false);
        Object::RegisterClassInfo(kClassIDTestOther, kClassIDComponent, "TestOther", int(sizeof(TestOther)),
                                  &ProduceObject<TestOther>, false);
        Object::RegisterClassInfo(kClassIDTestAsset, kClassIDNamedObject, "TestAsset", int(sizeof(TestAsset)),
                                  &ProduceObject<TestAsset>, false);
        // Rebuilds the derivation table with the test classes.
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        return true;
    }();
    (void)s_Registered;
}

// One received message.
struct ReceivedMessage
{
    Object* receiver;
    int messageID;
    // A copy, so a test can still read it after the sender's own data is gone.
    MessageData data;
};

// A local static of an inline function is one object for the whole program, so handlers and tests
// share the same list even across source files.
inline std::vector<ReceivedMessage>& Received()
{
    static std::vector<ReceivedMessage> s_Received;
    return s_Received;
}

// Dereferences data, so a handler call with a null pointer is not allowed.
inline void RecordMessage(Object* receiver, int messageID, MessageData* data)
{
    Received().push_back({receiver, messageID, *data});
}

// Shifts the id by 1000 to tell a second handler from the first: message 3 appears as 1003 here
// and as 3 from RecordMessage.
inline void RecordMessageAgain(Object* receiver, int messageID, MessageData* data)
{
    Received().push_back({receiver, messageID + 1000, *data});
}

// Messages delivered to one receiver, in order.
inline std::vector<int> MessagesOf(const Object* receiver)
{
    std::vector<int> ids;
    for (const ReceivedMessage& message : Received())
    {
        if (message.receiver == receiver)
            ids.push_back(message.messageID);
    }
    return ids;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
inline int CountLines(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const ConsoleLine& line : log.Lines())
    {
        if (line.text.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

// A test creates objects through the helpers, which note what has to be freed. Attached components
// go with their game object; anything standing alone must be passed to Loose.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameObjectClassesRegistered();
        Received().clear();
        // Numbered but with no handlers until a test freezes its own.
        Velto::GameObject::InitializeMessageIdentifiers();
    }

    void TearDown() override
    {
        // Game objects go first and take their attached components along. The loose objects are
        // then looked up by id, which avoids keeping a pointer to something already deleted.
        for (int instanceID : m_GameObjects)
            DestroyGameObject(instanceID);
        m_GameObjects.clear();
        for (int instanceID : m_Loose)
            DeleteObject(Object::IDToPointer(instanceID));
        m_Loose.clear();
        // Follows the deletions, and the list is cleared last, so messages recorded while objects
        // are being destroyed do not leak into the next test.
        CleanupMessageDispatchTable();
        Received().clear();
    }

    // Registration is open between SetUp and this call.
    void FreezeMessages() { Velto::GameObject::InitializeMessageHandlers(); }

    Velto::GameObject* NewGameObject(const char* name = "Go", bool active = false)
    {
        Velto::GameObject* gameObject =
            static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        EXPECT_NE(nullptr, gameObject);
        // Reset comes first, so that the name and the active state set below are not overwritten
        // by defaults.
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->SetSelfActiveInternal(active);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    // The cast is unchecked: classID must belong to T or to a class derived from it. The component
    // is not noted for deletion, so attach it or pass it to Loose.
    template <class T> T* NewComponent(int classID)
    {
        T* component = static_cast<T*>(Object::CreateByClassID(classID));
        EXPECT_NE(nullptr, component);
        component->Reset();
        return component;
    }

    // Kept alive until the end of the test, then deleted when it still exists.
    template <class T> T* Loose(T* object)
    {
        m_Loose.push_back(object->GetInstanceID());
        return object;
    }

    template <class T> T* Add(Velto::GameObject* gameObject, int classID)
    {
        T* component = NewComponent<T>(classID);
        gameObject->AddComponentInternal(component);
        return component;
    }

    Transform* AddTransform(Velto::GameObject* gameObject)
    {
        return Add<Transform>(gameObject, kClassIDTransform);
    }

    RectTransform* NewRectTransform()
    {
        // Calls the factory function directly, because the registry has none for class 224 and
        // CreateByClassID would return null. The instance id that CreateByClassID would have given
        // must then be assigned here, before the object is used. The caller has to attach the
        // result or pass it to Loose.
        RectTransform* rect =
            static_cast<RectTransform*>(ProduceObject<RectTransform>(kMemBaseObject, kCreateObjectDefault));
        Object::AssignNewInstanceID(rect);
        rect->Reset();
        return rect;
    }

    // A game object with a transform under parent (raw links, no messages).
    Velto::GameObject* NewChild(Transform* parent, const char* name = "Child", bool active = false)
    {
        Velto::GameObject* gameObject = NewGameObject(name, active);
        Transform* transform = AddTransform(gameObject);
        if (parent != nullptr)
        {
            // Both directions are linked by hand, the father in the child and the child in the
            // father's list. With just one of them, walking up and walking down would disagree.
            // The game object is told last, when both links are in place.
            transform->SetFatherInternal(parent);
            parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
            gameObject->TransformParentHasChanged();
        }
        return gameObject;
    }

    static void DestroyGameObject(int instanceID)
    {
        // Gives null when the id no longer names a game object, for example because the test
        // deleted it, and then there is nothing to do.
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr)
            return;
        Velto::GameObject::Container& entries = gameObject->GetComponentContainerInternal();
        for (uint32_t i = 0; i < entries.Size(); ++i)
        {
            const int componentID = entries[i].component.GetInstanceID();
            Object* component = Object::IDToPointer(componentID);
            // Deletes a component only if it still exists and points back to this game object. One
            // that is listed here but belongs to another object is left to its owner.
            if (component != nullptr &&
                static_cast<Velto::Component*>(component)->GetGameObject() == gameObject)
                DeleteObject(component);
        }
        // The entries refer to components that were just deleted, so they are dropped before the
        // game object itself is destroyed.
        entries.Clear();
        DeleteObject(gameObject);
    }

    // Instance ids, not pointers: an id can still be looked up after its object has been deleted.
    std::vector<int> m_GameObjects;
    std::vector<int> m_Loose;
};
} // namespace objects_test
