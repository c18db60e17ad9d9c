/*
 * Builds small scenes of real script behaviours and runs them against a clock that the tests
 * advance by hand. SetUp loads the scripting runtime, registers the script message handler once
 * per process, installs the fake clock and empties the script-side trace. A test then adds objects
 * and scripts, dispatches messages or calls RunFrame, and compares the trace the scripts wrote.
 * The clock and trace base are process-wide and carry over between tests, so frame numbers are
 * rebased instead of reset. TearDown destroys the recorded root objects and the script assets that
 * were added since SetUp, then removes the clock.
 */
#pragma once
// Scenes of script behaviours for the coroutine and message tests: game objects with behaviours of
// the MessageScripts test assembly, frames driven by hand in the player loop's pass order, and the
// scripts' trace ("text@frame" lines).
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Mono/CreationHelpers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace message_test
{
// The static inside an inline function is one variable shared by all sources that include this
// header, so they see the same time.
inline double& ClockTime()
{
    static double s_Time = 10.0;
    return s_Time;
}

inline int& ClockFrame()
{
    static int s_Frame = 0;
    return s_Frame;
}

// The trace counts frames from here; the clock itself never goes back.
inline int& TraceFrameBase()
{
    static int s_Base = 0;
    return s_Base;
}

inline MonoClass* ScriptClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("MessageScripts", name);
}

// The unchecked cast relies on the handler being registered for kClassIDMonoBehaviour alone. The
// data pointer is dereferenced, so it must not be null.
inline void DeliverScriptMessage(Object* receiver, int messageID, MessageData* data)
{
    HandleNotifyMessage(*static_cast<MonoBehaviour*>(receiver), messageID, *data);
}

inline bool QueryScriptMessage(Object* receiver, int messageID, MessageData*)
{
    return static_cast<MonoBehaviour*>(receiver)->WillHandleMessage(messageID);
}

// What the player's start-up provides: the behaviour managers, and engine messages numbered and
// frozen with the script handler of class 114.
inline void EnsureEngineClassesInitialized()
{
    // The state set up here belongs to the process, while this function runs for each test. The
    // guards make repeated calls do nothing.
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    if (!IsMessageDispatchTableFrozen())
    {
        // The order matters: the identifiers create the table, the handler is entered into it, and
        // the last call completes it. Once the table is frozen the whole block is skipped, so a
        // handler must be added before that point.
        if (GetMessageDispatchTablePtr() == nullptr)
            Velto::GameObject::InitializeMessageIdentifiers();
        Velto::GameObject::RegisterAllMessagesHandler(kClassIDMonoBehaviour, &DeliverScriptMessage,
                                                      &QueryScriptMessage);
        Velto::GameObject::InitializeMessageHandlers();
    }
}

class ScriptSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        EnsureEngineClassesInitialized();
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
        // The clock is static because its address is handed over and used after SetUp returns. The
        // lambdas capture nothing, which lets them convert to plain function pointers.
        static const DelayedCallClock kClock = {[] { return ClockTime(); }, [] { return ClockFrame(); }};
        SetDelayedCallClock(&kClock);
        ResetTrace();
        // This snapshot lets TearDown tell scripts made by the test from those that were there
        // before.
        m_ScriptsBefore = GetScriptingManager().GetScripts();
    }

    void TearDown() override
    {
        // Looking objects up by instance ID, and not by stored pointer, lets a test destroy a game
        // object itself: the lookup then gives null and the entry is skipped.
        for (int id : m_GameObjects)
            if (Velto::GameObject* gameObject = static_cast<Velto::GameObject*>(Object::IDToPointer(id)))
                DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
        // The script assets the adds made for the classes.
        const ScriptingManager::ScriptSet scripts = GetScriptingManager().GetScripts();
        // The loop walks a copy of the set, so destroying scripts cannot disturb the iteration.
        for (int id : scripts)
            if (m_ScriptsBefore.count(id) == 0 && Object::IDToPointer(id) != nullptr)
                DestroyObjectByInstanceID(id);
        SetDelayedCallClock(nullptr);
    }

    // Only objects without a parent are recorded for clean-up; a child is left to go with its
    // parent.
    Velto::GameObject* NewGameObject(const char* name, Velto::GameObject* parent = nullptr)
    {
        Velto::GameObject* gameObject = MonoCreateGameObject(name);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform());
        else
            m_GameObjects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    // The class name becomes a class, then the managed type object that the add call takes, and
    // the managed instance it returns is mapped back to its native behaviour. The checks are
    // non-fatal because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    MonoBehaviour* AddScript(Velto::GameObject& gameObject, const char* className)
    {
        MonoClass* klass = ScriptClass(className);
        EXPECT_NE(klass, nullptr) << className;
        MonoObject* type = reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
        MonoObject* instance = MonoAddComponentWithType(gameObject, type);
        EXPECT_NE(instance, nullptr) << className;
        return ScriptingObjectToObjectOf<MonoBehaviour>(instance);
    }

    // One frame in the player loop's pass order.
    void RunFrame()
    {
        // Clock and trace frame move before any pass, so all lines written during the frame carry
        // its number. The step of 0.25 is exact in binary, so time does not drift: four frames
        // take 10.0 to exactly 11.0.
        ++ClockFrame();
        ClockTime() += 0.25;
        SetTraceFrame(ClockFrame() - TraceFrameBase());
        DelayedCallManager& calls = GetDelayedCallManager();
        calls.Update(kRunStartupFrame);
        GetFixedBehaviourManager().Update();
        calls.Update(kRunFixedFrameRate);
        GetBehaviourManager().Update();
        calls.Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        // Dynamic-rate calls are run on both sides of the late pass. Tests compare whole trace
        // strings, so the order of these passes is part of what they check.
        calls.Update(kRunDynamicFrameRate);
        calls.Update(kEndOfFrame);
    }

    // An empty trace, counting frames from 0 again.
    static void ResetTrace()
    {
        // With the clock at frame 7 the base becomes 7, and the next RunFrame traces 8 - 7 = 1.
        TraceFrameBase() = ClockFrame();
        CallStatic("Trace", "Clear");
    }

    static MonoObject* CallStatic(const char* className, const char* method)
    {
        ScriptingInvocation invocation(ScriptClass(className), method);
        return invocation.Invoke();
    }

    static void SetTraceFrame(int frame)
    {
        MonoClass* klass = ScriptClass("Trace");
        // Static fields belong to a class within a domain, hence the vtable lookup. Mono copies
        // the integer from the given address.
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, "frame"), &frame);
    }

    static std::string Trace()
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(CallStatic("Trace", "Joined")));
    }

    // Instance method of the behaviour's script with up to one object argument.
    static MonoObject* Call(MonoBehaviour& behaviour, const char* method, MonoObject* argument = nullptr)
    {
        ScriptingInvocation invocation(mono_object_get_class(behaviour.GetInstance()), method);
        invocation.object = behaviour.GetInstance();
        // A null argument means that none is passed, so this helper cannot hand an explicit null
        // to a script method.
        if (argument != nullptr)
            invocation.arguments.AddObject(argument);
        return invocation.Invoke();
    }

    static MonoObject* Text(const char* text)
    {
        return reinterpret_cast<MonoObject*>(ScriptingStringNew(text));
    }

    // Mono expects the address of the data for a value-type field, but the object pointer itself
    // for a reference field.
    static void SetField(MonoBehaviour& behaviour, const char* field, void* value)
    {
        MonoObject* instance = behaviour.GetInstance();
        mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field),
                             value);
    }

    static MonoObject* GetObjectField(MonoBehaviour& behaviour, const char* field)
    {
        MonoObject* instance = behaviour.GetInstance();
        MonoObject* value = nullptr;
        // Reading differs from writing: the address of the local is passed even for a reference
        // field, and Mono stores the object pointer there.
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field),
                             &value);
        return value;
    }

    // Mono copies as many bytes as the class's value size, so T must match klass, such as int for
    // Int32.
    template <class T> static MonoObject* Box(MonoClass* klass, T value)
    {
        return mono_value_box(mono_domain_get(), klass, &value);
    }

private:
    // Instance IDs of the parentless objects made by NewGameObject.
    std::vector<int> m_GameObjects;
    ScriptingManager::ScriptSet m_ScriptsBefore;
};

// A scene of one game object "Target" with a Receiver behaviour.
class ReceiverSceneTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        target = NewGameObject("Target");
        receiver = AddScript(*target, "Receiver");
        ASSERT_NE(receiver, nullptr);
    }

    // Both objects belong to the scene and are destroyed by the base TearDown, as the target is a
    // recorded root.
    Velto::GameObject* target = nullptr;
    MonoBehaviour* receiver = nullptr;
};
} // namespace message_test
