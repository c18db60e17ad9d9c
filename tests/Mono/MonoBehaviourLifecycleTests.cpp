// MonoBehaviour lifecycle: the order of the script callbacks over frames driven in the player
// loop's pass order, Awake failures, disabling before Start, and the enabled-flag binding.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/serialize/CloneObject.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
MonoClass* ScriptClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("LifecycleScripts", name);
}

MonoClass* RecorderClass()
{
    return ScriptClass("Recorder");
}

void SetRecorderFrame(int frame)
{
    MonoClass* recorder = RecorderClass();
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), recorder),
                                mono_class_get_field_from_name(recorder, "Frame"), &frame);
}

std::string TakeRecorded()
{
    MonoObject* exception = nullptr;
    MonoMethod* take = mono_class_get_method_from_name(RecorderClass(), "Take", 0);
    MonoObject* text = mono_runtime_invoke(take, nullptr, nullptr, &exception);
    return ScriptingStringToStdString(reinterpret_cast<MonoString*>(text));
}

// The recorded callbacks without their "@frame" parts.
std::string WithoutFrames(const std::string& recorded)
{
    std::string text;
    bool inFrame = false;
    for (char c : recorded)
    {
        if (c == '@')
            inFrame = true;
        else if (c == ' ')
            inFrame = false;
        if (!inFrame)
            text += c;
    }
    return text;
}

// The managers a frame needs, made once.
void EnsureFrameManagers()
{
    mono_test::GetLoadedMonoManager();
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        SetGameManagerByIndex(kDelayedCallManagerSlot, CreateGameManagerFromCode(kClassIDDelayedCallManager));
}

// One frame in the player loop's pass order: delayed calls before the fixed step, the fixed step,
// Update, LateUpdate and the end of the frame.
void RunFrame(int frame)
{
    SetRecorderFrame(frame);
    DelayedCallManager& delayed = GetDelayedCallManager();
    delayed.Update(kRunStartupFrame);
    GetFixedBehaviourManager().Update();
    delayed.Update(kRunFixedFrameRate);
    GetBehaviourManager().Update();
    delayed.Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    delayed.Update(kRunDynamicFrameRate);
    delayed.Update(kEndOfFrame);
}

// A game object holding one script behaviour, woken as a scene load wakes it: the behaviour is
// bound while the game object is inactive, then the game object activates.
struct ScriptedObject
{
    explicit ScriptedObject(const char* className, bool enabled = true)
    {
        EnsureFrameManagers();
        SetRecorderFrame(0);
        script = CreateMonoScriptForClass(ScriptClass(className));
        gameObject = CreateGameObjectWithComponentsEx(className, 0, 0, "Transform", nullptr);
        behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
        behaviour->Reset();
        if (!enabled)
            behaviour->SetEnabled(false);
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScript(script);
        behaviourID = behaviour->GetInstanceID();
        gameObjectID = gameObject->GetInstanceID();
    }
    ~ScriptedObject()
    {
        if (Object::IDToPointer(gameObjectID) != nullptr)
            DestroyGameObjectHierarchy(*gameObject);
        DestroyObjectByInstanceID(script->GetInstanceID());
        TakeRecorded();
    }
    bool BehaviourAlive() const { return Object::IDToPointer(behaviourID) != nullptr; }

    MonoScript* script;
    Velto::GameObject* gameObject;
    MonoBehaviour* behaviour;
    int behaviourID;
    int gameObjectID;
};
} // namespace

TEST(MonoBehaviourLifecycle, CallbacksOverFiveFrames)
{
    ScriptedObject object("LifecycleProbe");
    EXPECT_EQ(TakeRecorded(), "ctor@0");
    object.gameObject->Activate();
    EXPECT_EQ(TakeRecorded(), "Awake@0 OnEnable@0");
    std::string frames;
    for (int frame = 1; frame <= 5; ++frame)
    {
        RunFrame(frame);
        frames += TakeRecorded() + "|";
    }
    EXPECT_EQ(frames, "Start@1 FixedUpdate@1 Update@1 LateUpdate@1|FixedUpdate@2 Update@2 LateUpdate@2|"
                      "FixedUpdate@3 Update@3 LateUpdate@3|FixedUpdate@4 Update@4 LateUpdate@4|"
                      "FixedUpdate@5 Update@5 LateUpdate@5|");
    SetRecorderFrame(6);
    DestroyGameObjectHierarchy(*object.gameObject);
    EXPECT_EQ(TakeRecorded(), "OnDisable@6 OnDestroy@6");
}

TEST(MonoBehaviourLifecycle, DisabledBehaviourGetsAwakeOnlyAndStartsWhenEnabled)
{
    ScriptedObject object("LifecycleProbe", false);
    object.gameObject->Activate();
    EXPECT_EQ(TakeRecorded(), "ctor@0 Awake@0");
    RunFrame(1);
    EXPECT_EQ(TakeRecorded(), "");
    object.behaviour->SetEnabled(true);
    EXPECT_EQ(TakeRecorded(), "OnEnable@1");
    // Disabled again before its Start ran: the pending Start is dropped, a new one comes with
    // the next enabling.
    object.behaviour->SetEnabled(false);
    RunFrame(2);
    EXPECT_EQ(TakeRecorded(), "OnDisable@1");
    object.behaviour->SetEnabled(true);
    RunFrame(3);
    EXPECT_EQ(TakeRecorded(), "OnEnable@2 Start@3 FixedUpdate@3 Update@3 LateUpdate@3");
}

TEST(MonoBehaviourLifecycle, StartPrecedesAnUpdateThatComesFirst)
{
    ScriptedObject object("LifecycleProbe");
    object.gameObject->Activate();
    TakeRecorded();
    // Added after this frame's delayed-call passes: the update pass still calls Start first.
    GetBehaviourManager().IntegrateLists();
    SetRecorderFrame(1);
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeRecorded(), "Start@1 Update@1");
    RunFrame(2);
    EXPECT_EQ(TakeRecorded(), "FixedUpdate@2 Update@2 LateUpdate@2");
}

// A behaviour destroyed by its own callback gets OnDestroy and nothing more, whichever call it
// was in; ASan builds catch any later touch of the freed behaviour.
TEST(MonoBehaviourLifecycle, BehaviourThatDestroysItselfInACallbackGetsNoFurtherCalls)
{
    enum Drive
    {
        kActivate,    // woken by the activation
        kFrame,       // a frame in the player loop's order
        kUpdateFirst, // the update pass before any delayed call
        kGUIFirst,    // the GUI pass before anything else
    };
    const struct
    {
        const char* className;
        Drive drive;
        const char* recorded;
    } cases[] = {
        {"AwakeDestroysItself", kActivate, "Awake OnDestroy"},
        {"AwakeDestroysItselfAndThrows", kActivate, "Awake OnDestroy"},
        {"MainDestroysItself", kFrame, "Main OnDestroy"},
        {"MainDestroysItself", kUpdateFirst, "Main OnDestroy"},
        {"StartDestroysItself", kUpdateFirst, "Start OnDestroy"},
        {"StartDestroysItself", kGUIFirst, "Start OnDestroy"},
        {"UpdateDestroysItselfAndThrows", kFrame, "Update OnDestroy"},
    };
    for (const auto& c : cases)
    {
        LogListenerCapture log;
        ScriptedObject object(c.className);
        object.gameObject->Activate();
        if (c.drive == kUpdateFirst)
        {
            GetBehaviourManager().IntegrateLists();
            GetBehaviourManager().Update();
        }
        else if (c.drive == kGUIFirst)
        {
            object.behaviour->RunOnGUI(0, 0);
        }
        else if (c.drive == kFrame)
        {
            RunFrame(1);
        }
        EXPECT_FALSE(object.BehaviourAlive()) << c.className;
        RunFrame(2);
        EXPECT_EQ(WithoutFrames(TakeRecorded()), c.recorded) << c.className << " drive " << c.drive;
    }
}

TEST(MonoBehaviourLifecycle, AwakeThatThrowsDisablesTheBehaviour)
{
    LogListenerCapture log;
    ScriptedObject object("ThrowingAwake");
    object.gameObject->Activate();
    EXPECT_EQ(TakeRecorded(), "Awake@0");
    EXPECT_FALSE(object.behaviour->GetEnabled());
    EXPECT_TRUE(log.Contains("awake failed"));
    RunFrame(1);
    EXPECT_EQ(TakeRecorded(), "");
}

TEST(MonoBehaviourLifecycle, NewInstanceRunsItsParameterlessConstructor)
{
    const struct
    {
        const char* className;
        const char* recorded;
        bool throws;
    } cases[] = {{"TwoConstructors", "ctor@0", false}, {"ThrowingConstructor", "ctor@0", true}};
    // The first instances of a class run the constructor through the runtime's invoke, later ones
    // through its direct entry: the same on both sides of the switch.
    const int instances = MonoScriptCache::kInvokesBeforeThunk + 2;
    for (const auto& c : cases)
    {
        for (int i = 0; i < instances; ++i)
        {
            LogListenerCapture log;
            ScriptedObject object(c.className);
            EXPECT_EQ(TakeRecorded(), c.recorded) << c.className << " instance " << i;
            EXPECT_EQ(log.Contains("ctor failed"), c.throws) << c.className << " instance " << i;
            // A constructor that throws leaves the instance bound with what it set before throwing.
            MonoObject* instance = object.behaviour->GetInstance();
            ASSERT_NE(instance, nullptr) << c.className;
            EXPECT_EQ(ScriptingObjectCachedPtrOrNull(instance), object.behaviour);
            if (c.throws)
            {
                int32_t kept = 0;
                mono_field_get_value(
                    instance, mono_class_get_field_from_name(mono_object_get_class(instance), "kept"), &kept);
                EXPECT_EQ(kept, 7) << "instance " << i;
            }
        }
    }
}

TEST(MonoBehaviourLifecycle, BehavioursShareTheirScriptsCache)
{
    ScriptedObject first("LifecycleProbe");
    ScriptedObject second("LifecycleProbe");
    MonoScriptCache* cache = first.script->GetScriptCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(first.behaviour->GetScriptCache(), cache);
    EXPECT_EQ(second.behaviour->GetScriptCache(), cache);
    // The table, the two scripts and the two behaviours.
    EXPECT_EQ(cache->GetRefCount(), 5);
    // Bound by class alone, a behaviour finds the same cache through the class key.
    MonoBehaviour* byClass = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    byClass->Reset();
    byClass->SetClassAndInstance(ScriptClass("LifecycleProbe"), nullptr);
    EXPECT_EQ(byClass->GetScriptCache(), cache);
    EXPECT_EQ(cache->GetRefCount(), 6);
    DestroyObjectByInstanceID(byClass->GetInstanceID());
    EXPECT_EQ(cache->GetRefCount(), 5);
    TakeRecorded();
}

// The scripting host's class registration installs the clone's script binding: a cloned game
// object's behaviour runs the same script, also when it was bound by class alone (the script
// reference in its data then names no script).
TEST(MonoBehaviourLifecycle, AClonedBehaviourKeepsItsScriptClass)
{
    ScriptedObject original("LifecycleProbe");
    MonoBehaviour* byClass = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    byClass->Reset();
    original.gameObject->AddComponentInternal(byClass);
    byClass->SetClassAndInstance(ScriptClass("LifecycleProbe"), nullptr);

    Velto::GameObject* copy = static_cast<Velto::GameObject*>(CloneObject(*original.gameObject));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetComponentCount(), original.gameObject->GetComponentCount());
    for (int i = 0; i < copy->GetComponentCount(); ++i)
    {
        Velto::Component* source = original.gameObject->GetComponentAtIndex(i);
        if (source->GetClassID() != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* copied = static_cast<MonoBehaviour*>(copy->GetComponentAtIndex(i));
        EXPECT_EQ(copied->GetScript(), static_cast<MonoBehaviour*>(source)->GetScript()) << i;
        EXPECT_EQ(copied->GetClass(), ScriptClass("LifecycleProbe")) << i;
    }
    DestroyGameObjectHierarchy(*copy);
    TakeRecorded();
}

TEST(MonoBehaviourLifecycle, MissingScriptWarnsAndGetsNoInstance)
{
    LogListenerCapture log;
    EnsureFrameManagers();
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    behaviour->Reset();
    behaviour->SetClass(ScriptClass("AbstractScript"));
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("The class named 'LifecycleScripts.AbstractScript' is abstract."));
    MonoScript* missing = static_cast<MonoScript*>(Object::CreateByClassID(kClassIDMonoScript));
    missing->SetScriptNames("Gone", "", "LifecycleScripts.dll");
    missing->OnLoaded(kLoadModeFromFile);
    behaviour->SetScript(missing);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("The referenced script on this Behaviour is missing!"));
    DestroyObjectByInstanceID(behaviour->GetInstanceID());
    DestroyObjectByInstanceID(missing->GetInstanceID());
}

TEST(MonoBehaviourLifecycle, EnabledFlagBinding)
{
    IAnimationBinding* binding = GetAnimationBindingRegistry().GetBinding(kMonoBehaviourBindingType);
    const bool madeHere = binding == nullptr;
    if (madeHere)
    {
        InitializeMonoBehaviourPropertyBinding();
        binding = GetAnimationBindingRegistry().GetBinding(kMonoBehaviourBindingType);
    }
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(GetAnimationBindingRegistry().GetBindingTypeForClass(kClassIDMonoBehaviour),
              kMonoBehaviourBindingType);

    ScriptedObject object("LifecycleProbe");
    object.gameObject->Activate();
    BoundCurve curve;
    curve.targetObject = object.behaviour;
    EXPECT_EQ(binding->GetFloatValue(curve), 1.0f);
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {0.002f, true}, {0.0f, false}, {-0.002f, true}, {-0.0005f, false}};
    for (const auto& c : cases)
    {
        binding->SetFloatValue(curve, c.value);
        EXPECT_EQ(object.behaviour->GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(binding->GetFloatValue(curve), c.enabled ? 1.0f : 0.0f);
    }
    GenericBinding out;
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, out));
    EXPECT_FALSE(binding->GenerateBinding("m_enabled", false, out));
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, out));
    EXPECT_FALSE(binding->GenerateBinding("someField", false, out));
    uint32_t bound = 0;
    EXPECT_EQ(binding->GetPPtrReferencedClassID(object.behaviour, out, bound), 100001);
    if (madeHere)
        CleanupMonoBehaviourPropertyBinding();
}
