#pragma once
// Hierarchy, activation and destruction tests: a component that logs its lifecycle calls and can
// run code from them (as a script would), stand-ins for the engine classes whose rules these tests
// exercise, and a fixture that builds small scenes in code.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObjectManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/objects/GameObjectTestSupport.h"

namespace hierarchy_test
{
// Ids that no engine class and no other object-model test uses.
enum HierarchyTestClassIDs
{
    kClassIDLifecycleProbe = 209,
};

inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Logs "label.Call(argument)" and runs its hook (once) from the call.
class LifecycleProbe : public Velto::Component
{
    DECLARE_OBJECT_CLASS(LifecycleProbe, Velto::Component)
public:
    LifecycleProbe(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~LifecycleProbe() override {}

    void OnLoaded(int loadMode) override
    {
        Super::OnLoaded(loadMode);
        Log("Awake", loadMode, onAwake);
    }
    void Deactivate(int operation) override { Log("Deactivate", operation, onDeactivate); }
    void BeforeComponentDestroy() override { Log("BeforeDestroy", -1, onBeforeDestroy); }

    std::string label = "?";
    std::function<void()> onAwake;
    std::function<void()> onDeactivate;
    std::function<void()> onBeforeDestroy;

private:
    void Log(const char* call, int argument, std::function<void()>& hook)
    {
        Calls().push_back(label + "." + call + (argument >= 0 ? "(" + std::to_string(argument) + ")" : ""));
        if (!hook)
            return;
        std::function<void()> once = std::move(hook);
        hook = nullptr;
        once();
    }
};

// Stand-ins with the engine classes' ids, made without the class registry (their rows are
// placeholders); the rules under test read only the ids.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    Camera(int memLabel, int creationMode) : Super(memLabel, creationMode) { m_Enabled = 1; }
    ~Camera() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void SetEnabledFlag(bool enabled) { m_Enabled = enabled ? 1 : 0; }
};

class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    MonoBehaviour(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MonoBehaviour() override {}
    void OnLoaded(int loadMode) override
    {
        Super::OnLoaded(loadMode);
        Calls().push_back(scriptClass + ".Awake(" + std::to_string(loadMode) + ")");
    }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    std::string scriptNamespace;
    std::string scriptClass;
    bool destroyInProgress = false;
};

class Rigidbody : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Velto::Component)
public:
    Rigidbody(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~Rigidbody() override {}
};

class HingeJoint : public Velto::Component
{
    DECLARE_OBJECT_CLASS(HingeJoint, Velto::Component)
public:
    HingeJoint(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~HingeJoint() override {}
};

class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
public:
    AssetBundle(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~AssetBundle() override {}
};

inline void EnsureHierarchyClassesRegistered()
{
    static const bool s_Registered = []
    {
        objects_test::EnsureGameObjectClassesRegistered();
        Object::RegisterClassInfo(kClassIDLifecycleProbe, kClassIDComponent, "LifecycleProbe",
                                  int(sizeof(LifecycleProbe)), &ProduceObject<LifecycleProbe>, false);
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

class HierarchyTest : public objects_test::GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        EnsureHierarchyClassesRegistered();
        Calls().clear();
        SetScriptObjectQueries(nullptr);
    }

    void TearDown() override
    {
        SetScriptObjectQueries(nullptr);
        SetImmediateDestroyForbidden(0);
        GameObjectTest::TearDown();
        Calls().clear();
    }

    // A game object with a transform under parent (raw links), own flag as given, linked into
    // the active lists as loading links it.
    Velto::GameObject* Node(Transform* parent, const char* name, bool active = true)
    {
        Velto::GameObject* gameObject = NewChild(parent, name, active);
        gameObject->UpdateActiveListNode();
        return gameObject;
    }

    LifecycleProbe* Probe(Velto::GameObject* gameObject, const char* label)
    {
        LifecycleProbe* probe = Add<LifecycleProbe>(gameObject, kClassIDLifecycleProbe);
        probe->label = label;
        return probe;
    }

    // A stand-in component made outside the registry, added like any other.
    template <class T> T* AddStandIn(Velto::GameObject* gameObject)
    {
        T* component = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectDefault));
        Object::AssignNewInstanceID(component);
        component->Reset();
        gameObject->AddComponentInternal(component);
        return component;
    }

    static bool Alive(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    // Game objects of one active list, in order.
    static std::vector<Velto::GameObject*> ListOf(GameObjectManager::Node& list)
    {
        std::vector<Velto::GameObject*> objects;
        for (GameObjectManager::Node* node = list.next; node != &list; node = node->next)
            objects.push_back(node->owner);
        return objects;
    }
};
} // namespace hierarchy_test
