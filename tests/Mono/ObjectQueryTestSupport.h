#pragma once
// Shared by the scriptable-object, object-query, component-query, creation-helper and
// component-rule tests: the loaded runtime with the QueryScripts assembly, stand-ins for engine
// behaviour classes that are not built yet, and a fixture that frees what a test made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace query_test
{
// A class id no engine class uses: a behaviour class derived from Camera.
enum
{
    kClassIDCameraVariant = 214,
};

// A behaviour that reports the id of a class whose subsystem is not built yet.
template <int ID> class StandInBehaviour : public Behaviour
{
public:
    StandInBehaviour(int memLabel, int creationMode) : Behaviour(memLabel, creationMode) {}
    ~StandInBehaviour() override {}
    int GetClassIdSlot() const override { return ID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template <int ID> Object* ProduceStandIn(int memLabel, int creationMode)
{
    return ProduceObject<StandInBehaviour<ID>>(memLabel, creationMode);
}

inline MonoClass* ScriptClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("QueryScripts", name);
}

inline MonoClass* EngineClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().GetEngineClass(name);
}

inline MonoObject* TypeOf(MonoClass* klass)
{
    return reinterpret_cast<MonoObject*>(ScriptingClassGetSystemType(klass));
}

// A static method of QueryScripts.QueryDriver that answers with a string.
inline std::string CallDriver(const char* method)
{
    MonoObject* result = CallStaticMethod(ScriptClass("QueryDriver"), method, nullptr);
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "(null)";
}

class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
        RegisterCameraVariantOnce();
        Lend(kClassIDCamera, &ProduceStandIn<kClassIDCamera>);
        // The class tables take the test class in.
        mono_test::GetLoadedMonoManager().RebuildClassIDToScriptingClass();
        m_ScriptsBefore = ScriptIDs();
    }

    void TearDown() override
    {
        GetDelayedCallManager().ClearAll();
        for (int instanceID : m_Objects)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr)
                DestroyObjectChecked(object, true);
        }
        m_Objects.clear();
        // Script assets made during the test (by the test or by an add by type) go with it.
        for (int instanceID : ScriptIDs())
        {
            if (std::find(m_ScriptsBefore.begin(), m_ScriptsBefore.end(), instanceID) ==
                m_ScriptsBefore.end())
                DestroyObjectByInstanceID(instanceID);
        }
        for (auto it = m_Lent.rbegin(); it != m_Lent.rend(); ++it)
            it->first->factory = it->second;
        m_Lent.clear();
    }

    // Activated, with a transform; freed at the end of the test.
    Velto::GameObject* NewGameObject(const char* name = "Go")
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Track(gameObject);
        return gameObject;
    }

    Velto::GameObject* NewChild(Velto::GameObject& parent, const char* name)
    {
        Velto::GameObject* child = NewGameObject(name);
        child->GetTransform()->SetParent(parent.GetTransform());
        return child;
    }

    void Track(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
    }

    // A script behaviour through the checked add; fails the test on refusal.
    MonoBehaviour* AddScript(Velto::GameObject& gameObject, const char* className)
    {
        core::string error;
        Velto::Component* added =
            AddComponent(gameObject, kClassIDMonoBehaviour, ScriptClass(className), &error);
        EXPECT_NE(nullptr, added) << error.c_str();
        return static_cast<MonoBehaviour*>(added);
    }

    Velto::Component* AddEngine(Velto::GameObject& gameObject, int classID)
    {
        core::string error;
        Velto::Component* added = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(nullptr, added) << error.c_str();
        return added;
    }

    // A script asset for the class, as the data of a game would hold it.
    MonoScript* EnsureScript(const char* className)
    {
        MonoClass* klass = ScriptClass(className);
        MonoScript* script = FindScriptForClass(klass);
        return script != nullptr ? script : CreateMonoScriptForClass(klass);
    }

private:
    static std::vector<int> ScriptIDs()
    {
        DynamicArray<int> ids(kMemTempAlloc);
        Object::FindAllDerivedObjects(kClassIDMonoScript, &ids, true);
        return std::vector<int>(ids.begin(), ids.end());
    }

    static void RegisterCameraVariantOnce()
    {
        static const bool s_Registered = []
        {
            Object::RegisterClassInfo(kClassIDCameraVariant, kClassIDCamera, "TestCameraVariant",
                                      int(sizeof(StandInBehaviour<kClassIDCameraVariant>)),
                                      &ProduceStandIn<kClassIDCameraVariant>, false);
            Object::RegisterAllClasses();
            return true;
        }();
        (void)s_Registered;
    }

    // The registry keeps the class's row; only its factory is lent for the test.
    void Lend(int classID, ObjectFactoryFunction factory)
    {
        ClassRegistryEntry* entry = const_cast<ClassRegistryEntry*>(Object::FindClassInfo(classID));
        ASSERT_NE(nullptr, entry);
        m_Lent.push_back(std::make_pair(entry, entry->factory));
        entry->factory = factory;
    }

    std::vector<int> m_Objects;
    std::vector<int> m_ScriptsBefore;
    std::vector<std::pair<ClassRegistryEntry*, ObjectFactoryFunction>> m_Lent;
};
} // namespace query_test
