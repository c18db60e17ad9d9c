/*
 * Frame calls append "label.Kind" to one shared log and then fire a one-shot hook, which lets a
 * test change state in the middle of a manager pass. Joining and leaving handle the three nodes
 * together and count themselves, so a real state change can be told from a no-op. The fixture has
 * the managers in place before a behaviour is added, and keeps them until the base fixture has
 * torn down.
 */
#pragma once
// Behaviour tests: a behaviour class that joins all three frame managers under a chosen
// execution order and records every call, and a fixture that owns the update managers.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "tests/objects/GameObjectTestSupport.h"

namespace behaviour_test
{
// Ids that no engine class and no other object-model test uses.
enum BehaviourTestClassIDs
{
    kClassIDTestBehaviour = 200,
};

inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

class TestBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour)
public:
    TestBehaviour(int memLabel, int creationMode)
        : Super(memLabel, creationMode), updateNode(this), fixedNode(this), lateNode(this)
    {
        // Enabled from construction, so adding it to an active game object joins the managers
        // without a SetEnabled call.
        m_Enabled = 1;
    }
    ~TestBehaviour() override {}

    void Update() override { Called("Update", onUpdate); }
    void FixedUpdate() override { Called("FixedUpdate", onFixedUpdate); }
    void LateUpdate() override { Called("LateUpdate", onLateUpdate); }

    void AddToManager() override
    {
        ++addCount;
        // The order is handed over here, so a test that changes executionOrder does so while the
        // behaviour is out of the lists.
        GetBehaviourManager().QueueBehaviour(updateNode, executionOrder);
        GetFixedBehaviourManager().QueueBehaviour(fixedNode, executionOrder);
        GetLateBehaviourManager().QueueBehaviour(lateNode, executionOrder);
        // Last, so the hook sees all three nodes queued.
        RunOnce(onAdd);
    }
    void RemoveFromManager() override
    {
        ++removeCount;
        GetBehaviourManager().RemoveBehaviour(updateNode);
        GetFixedBehaviourManager().RemoveBehaviour(fixedNode);
        GetLateBehaviourManager().RemoveBehaviour(lateNode);
    }

    std::string label = "?";
    int executionOrder = 0;
    int addCount = 0;
    int removeCount = 0;
    // Run once, on the next call of that kind, then cleared.
    std::function<void()> onUpdate;
    std::function<void()> onFixedUpdate;
    std::function<void()> onLateUpdate;
    std::function<void()> onAdd;
    BehaviourManagerNode updateNode;
    BehaviourManagerNode fixedNode;
    BehaviourManagerNode lateNode;

private:
    void Called(const char* kind, std::function<void()>& hook)
    {
        // Logged before the hook runs, so the call is recorded whatever the hook disables or
        // destroys.
        CallLog().push_back(label + "." + kind);
        RunOnce(hook);
    }
    static void RunOnce(std::function<void()>& hook)
    {
        if (!hook)
            return;
        // Moved out and cleared first: the hook may install a successor or re-enter without
        // running twice, and its closure stays alive in the local.
        std::function<void()> once = std::move(hook);
        hook = nullptr;
        once();
    }
};

inline void EnsureBehaviourClassesRegistered()
{
    static const bool s_Registered = []
    {
        objects_test::EnsureGameObjectClassesRegistered();
        Object::RegisterClassInfo(kClassIDTestBehaviour, kClassIDBehaviour, "TestBehaviour",
                                  int(sizeof(TestBehaviour)), &ProduceObject<TestBehaviour>, false);
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

class BehaviourTest : public objects_test::GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        EnsureBehaviourClassesRegistered();
        Behaviour::InitializeClass();
        CallLog().clear();
    }

    void TearDown() override
    {
        // The base goes first, while the managers still exist, because RemoveFromManager fetches
        // all three.
        GameObjectTest::TearDown();
        Behaviour::CleanupClass();
        CallLog().clear();
    }

    // An enabled behaviour on the game object; it joins the managers when the object is active.
    TestBehaviour* AddBehaviour(Velto::GameObject* gameObject, const char* label, int executionOrder = 0)
    {
        TestBehaviour* behaviour = NewComponent<TestBehaviour>(kClassIDTestBehaviour);
        // Label and order are set before the component is added, since adding may call
        // AddToManager at once.
        behaviour->label = label;
        behaviour->executionOrder = executionOrder;
        gameObject->AddComponentInternal(behaviour);
        return behaviour;
    }

    static std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = CallLog();
        CallLog().clear();
        return log;
    }
};
} // namespace behaviour_test
