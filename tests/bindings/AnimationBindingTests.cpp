// Animation from script code: curves and keys, script-made clips, events lent to their handlers,
// and the Animation component's states.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animation/LegacyCurveBinder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/ObjectsMadeDuringTest.h"

namespace
{
using bindings_test::BindingSceneTest;

// The static sits inside the function, so it is built on first use, and the listener can append
// from whichever test logs first. All tests share the one string.
std::string& AnimationLog()
{
    static std::string s_Log;
    return s_Log;
}

// The severity argument is ignored, so a search in the log shows that a message was written but
// not at what level. Messages are cut to 4095 characters by the buffer; an expected text beyond
// that point would not be found. The newline keeps the end of one message from joining the start
// of the next.
void RecordAnimationLog(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    AnimationLog() += text;
    AnimationLog() += "\n";
}

// Calls a static probe method: the instance is null and there are no arguments. A probe returns
// all its results as one string, mostly parted by '|', so a single comparison covers a whole
// scenario and shows every value when it fails.
std::string CallAnimationProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("AnimationProbes"), nullptr, method, nullptr, 0);
}

class AnimationBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        // The initialiser of a static local runs once per process, so the listener is registered
        // by the first test and not again by later ones. It is never removed, hence the clearing
        // below for each test.
        static const bool s_Listening = AddLogListener(&RecordAnimationLog);
        (void)s_Listening;
        // Comes after the base set-up, so whatever that logs is dropped along with the messages of
        // earlier tests. A search therefore sees only what the test body caused.
        AnimationLog().clear();
    }
    // AddClip under a new name keeps a copy the scripts never see: like every unused asset it
    // stays until unused assets are collected, which no test runs.
    void TearDown() override
    {
        // The scene is torn down first, while the clips still exist; only then are the clips
        // destroyed.
        BindingSceneTest::TearDown();
        m_Clips.Destroy();
    }

    // As a member it is constructed with the fixture, before SetUp, and gtest builds a new fixture
    // for each test.
    ObjectsMadeDuringTest m_Clips{kClassIDAnimationClip};
};

TEST_F(AnimationBindingTest, CurvesAddEvaluateWrapAndRefuseKeysPastTheEnd)
{
    EXPECT_EQ(CallAnimationProbe("Curves"),
              "0|-1|5|8|2|0.15625|8|True|IndexOutOfRangeException: GetKey|3 1 9");
}

TEST_F(AnimationBindingTest, ScriptMadeClipsStartAtOneSecondAndRefuseNonComponentCurves)
{
    EXPECT_EQ(CallAnimationProbe("Clips"), "60|0|1|1|2|0|True|True|True|0|0");
    EXPECT_NE(std::string::npos,
              AnimationLog().find("Can't assign curve because the type does not inherit from Component."));
}

TEST_F(AnimationBindingTest, CurvesOnABehavioursOwnFieldsNeedItsScript)
{
    // Halfway and at the end of 0..4; the class without a script kept no curve, so its field stays 0.
    EXPECT_EQ(CallAnimationProbe("ScriptCurves"), "2|NullReferenceException: (null)|4,0");
    // The refusal has to be the one about the missing script. The message for types that are not
    // components must stay absent, as it would mean the behaviour's class was turned down for the
    // wrong reason.
    EXPECT_NE(std::string::npos, AnimationLog().find("The script class couldn't be found")) << AnimationLog();
    EXPECT_EQ(std::string::npos, AnimationLog().find("does not inherit from Component")) << AnimationLog();
}

TEST_F(AnimationBindingTest, TheComponentsStatesFromScripts)
{
    EXPECT_EQ(
        CallAnimationProbe("Component"),
        "True|True|3|VeltoException: Animation State out of bounds!|1|NullReferenceException: GetRef|0");
    EXPECT_NE(
        std::string::npos,
        AnimationLog().find("The animation state missing could not be played because it couldn't be "
                            "found!\nPlease attach an animation clip with the name 'missing' or call this "
                            "function only for existing animations."));
}

// The expected triples follow from the clip time t as 2t, 1 + 2t and 1000 * t / sqrt(t * t + 1),
// rounded. Time 1.25 looped gives t = 0.25 and so 0.5, 1.5, 243; ping-ponged it gives t = 0.75 and
// so 1.5, 2.5, 600. Time 3 clamped stops at t = 1, giving 2, 3, 707.
TEST_F(AnimationBindingTest, GameObjectSamplesAClipOntoItsHierarchyWithTheClipsWrapMode)
{
    // Times 0.5 (default: as given), 1.25 looped and ping-ponged, 3 clamped, rotations normalised
    // (z of (0, 0, t, 1)); the missing path and
    // the one-key scale curve change nothing.
    EXPECT_EQ(CallAnimationProbe("SampleOnGameObject"),
              "1,2,447|0.5,1.5,243|1.5,2.5,600|2,3,707|1,0|NullReferenceException: ");
    EXPECT_NE(
        AnimationLog().find("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();"),
        std::string::npos);
}

TEST_F(AnimationBindingTest, EventsAreLentReadOnlyAndGoOutOfScopeAfterTheirCall)
{
    Velto::GameObject& gameObject = *NewGameObject("EventTarget");
    core::string error;
    Animation* animation =
        static_cast<Animation*>(AddComponent(gameObject, kClassIDAnimation, nullptr, &error));
    ASSERT_NE(nullptr, animation) << error.c_str();
    MonoClass* klass = bindings_test::ProbeClass("AnimationEventTarget");
    ASSERT_NE(nullptr, klass);
    MonoObject* type =
        reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
    // The handlers live on this script, which has to sit on the same game object as the Animation
    // passed to FireAnimationEvents.
    ASSERT_NE(nullptr, MonoAddComponentWithType(gameObject, type));
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    clip->Reset();
    clip->OnLoaded(4);
    // One event for each outcome: a handler that tries to write to the event it is lent, one that
    // takes the string data, and one whose signature cannot be called.
    AnimationEvent lent, text, two;
    lent.time = 0.1F;
    lent.functionName = "OnLent";
    text.time = 0.2F;
    text.functionName = "OnText";
    text.data = "hello";
    two.time = 0.3F;
    two.functionName = "OnTwo";
    clip->AddEvent(lent);
    clip->AddEvent(text);
    clip->AddEvent(two);
    // The event times 0.1, 0.2 and 0.3 all lie between 0.05 and 1.0, so this one call reaches all
    // three. The failure of the first handler must not keep the later ones from being tried.
    clip->FireAnimationEvents(0.05F, 1.0F, *animation);
    EXPECT_EQ(
        CallAnimationProbe("EventTarget"),
        "lent OnLent 0.1 VeltoException: AnimationEvents sent by an Animation Event callback may not modify "
        "the AnimationEvent data;text hello;");
    // Has to run after FireAnimationEvents has returned: the script still holds the event it was
    // lent, and using it now must throw.
    EXPECT_EQ(CallAnimationProbe("AfterEvent"), "NullReferenceException: Animation Event is out of scope");
    EXPECT_NE(std::string::npos,
              AnimationLog().find(
                  "Failed to call AnimationEvent OnTwo of class AnimationEventTarget.\nThe function "
                  "must have either 0 or 1 parameters and the parameter can only be: string, float, "
                  "int, enum, Object and AnimationEvent."));
    // The clip's own record is untouched by the write that was refused.
    EXPECT_EQ(0.1F, clip->GetEvents()[0].time);
    DestroyObjectByInstanceID(clip->GetInstanceID());
}
TEST_F(AnimationBindingTest, OverrideControllersWithoutAnOverriddenControllerHaveNoClips)
{
    EXPECT_EQ(CallAnimationProbe("Overrides"),
              "True|True|0|True|True|0|NullReferenceException: Object reference not set to an instance of an "
              "object");
}

TEST_F(AnimationBindingTest, AvatarsAndTheHumanoidModelFromScripts)
{
    // The fixture's own tracker covers animation clips only, so avatars need one here.
    ObjectsMadeDuringTest avatars{kClassIDAvatar};
    EXPECT_EQ(CallAnimationProbe("Avatars"),
              "92|54|Left Thumb Proximal|22|26|15|False|-90|50|True|False|True|False");
    EXPECT_NE(std::string::npos,
              AnimationLog().find("AvatarBuilder 'Rig': Required human bone 'Hips' not found"))
        << AnimationLog();
    // Reached even when a comparison above fails, since EXPECT, unlike ASSERT, does not leave the
    // test.
    avatars.Destroy();
}

// Builds the key by which a field is looked up. The field's name goes in only as its CRC32, so the
// binder must match hashes, not text. The script must not be null.
ClipGenericBinding ScriptBinding(MonoScript* script, const char* attribute, bool reference)
{
    ClipGenericBinding binding;
    binding.classID = kClassIDMonoBehaviour;
    binding.script = PPtr<Object>::FromInstanceID(script->GetInstanceID());
    binding.attribute = AnimationCRC32(attribute, std::strlen(attribute));
    binding.isPPtrCurve = reference ? 1 : 0;
    return binding;
}

// Reads the fields from the script's side, by handing the managed instance to the probe. This
// proves that a native write arrived in the managed object.
std::string FieldsOf(MonoBehaviour& behaviour)
{
    void* arguments[] = {behaviour.GetInstance()};
    return bindings_test::Invoke(bindings_test::ProbeClass("AnimationProbes"), nullptr, "Fields", arguments,
                                 1);
}

TEST_F(AnimationBindingTest, ScriptFieldsBindThroughTheRegistryAndTheLegacyBinder)
{
    MonoClass* klass = bindings_test::ProbeClass("AnimatedFields");
    ASSERT_NE(nullptr, klass);
    MonoObject* type =
        reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
    MonoBehaviour* behaviours[2] = {};
    // The loop variable is a reference to the pointer, so assigning it fills the array. Two
    // behaviours of one class on separate game objects are needed to tell what is shared per class
    // from what belongs to an object.
    for (MonoBehaviour*& behaviour : behaviours)
    {
        Velto::GameObject& gameObject = *NewGameObject("Fields");
        ASSERT_NE(nullptr, MonoAddComponentWithType(gameObject, type));
        behaviour = static_cast<MonoBehaviour*>(gameObject.FindComponentOfClass(kClassIDMonoBehaviour));
        ASSERT_NE(nullptr, behaviour);
        ASSERT_NE(nullptr, behaviour->GetScript());
    }
    MonoBehaviour& fields = *behaviours[0];
    MonoScript* script = fields.GetScript();
    Velto::Component& transform = *fields.GetGameObject()->GetTransform();

    // What each field binds as: float and bool values, a reference to an engine class, nothing else.
    struct Case
    {
        const char* attribute;
        bool reference;
        int type;
    };
    // A type of -1 means that nothing was bound. The field must exist, be of a supported type and
    // be asked for in the right way: "picture" binds as a reference but not as a float, and
    // "speed" the other way round.
    const Case cases[] = {
        {"speed", false, 100002},
        {"on", false, 100001},
        {"picture", true, kClassIDTexture2D},
        {"look", true, kClassIDMaterial},
        {"picture", false, -1},
        {"speed", true, -1},
        {"count", false, -1},
        {"missing", false, -1},
    };
    // Starts from no tables, so that the count of one below can come only from the bindings made
    // here.
    ClearGenericBindingTables();
    BoundValue bound;
    for (const Case& c : cases)
        EXPECT_EQ(c.type,
                  c.reference
                      ? BindGenericPPtrValue(ScriptBinding(script, c.attribute, true), transform, bound)
                      : BindGenericFloatValue(ScriptBinding(script, c.attribute, false), transform, bound))
            << c.attribute;
    // One table for the class, shared by the second behaviour.
    EXPECT_EQ(1, GetGenericBindingTableCount());
    // Looking up through the second object's transform adds no table, yet the bound target is the
    // second behaviour: the table belongs to the class, the target to the object.
    ASSERT_EQ(100002, BindGenericFloatValue(ScriptBinding(script, "speed", false),
                                            *behaviours[1]->GetGameObject()->GetTransform(), bound));
    EXPECT_EQ(1, GetGenericBindingTableCount());
    EXPECT_EQ(behaviours[1], bound.target);

    // Binds again because `bound` now points at the second behaviour; without this the writes
    // below would miss `fields`.
    ASSERT_EQ(100002, BindGenericFloatValue(ScriptBinding(script, "speed", false), transform, bound));
    // The setter returns whether the value changed, so writing the same 2.5 twice gives true and
    // then false.
    EXPECT_TRUE(SetBoundFloatValue(bound, 2.5F));
    EXPECT_FALSE(SetBoundFloatValue(bound, 2.5F));
    ASSERT_EQ(100001, BindGenericFloatValue(ScriptBinding(script, "on", false), transform, bound));
    // A small value such as 0.002 already counts as true for a bool field, while the 0.0005
    // written through the legacy binder below counts as false.
    EXPECT_TRUE(SetBoundFloatValue(bound, 0.002F));

    // A reference goes into the managed field as the object's wrapper and reads back as its id.
    Object* texture = Object::CreateByClassID(kClassIDTexture2D);
    ASSERT_NE(nullptr, texture);
    texture->Reset();
    static_cast<NamedObject*>(texture)->SetName("Checker");
    texture->OnLoaded(4);
    ASSERT_EQ(kClassIDTexture2D,
              BindGenericPPtrValue(ScriptBinding(script, "picture", true), transform, bound));
    EXPECT_TRUE(SetBoundPPtrValue(bound, texture->GetInstanceID()));
    EXPECT_FALSE(SetBoundPPtrValue(bound, texture->GetInstanceID()));
    EXPECT_EQ(texture->GetInstanceID(), GetBoundPPtrValue(bound));
    EXPECT_EQ(FieldsOf(fields), "2.5|True|Checker|null");
    // Instance ID 0 stands for no object. It also clears the field before the texture is destroyed
    // at the end.
    EXPECT_TRUE(SetBoundPPtrValue(bound, 0));
    EXPECT_EQ(0, GetBoundPPtrValue(bound));

    // The legacy binder finds the same fields in the managed instance.
    BoundAnimationCurve curve;
    Transform& root = *fields.GetGameObject()->GetTransform();
    ASSERT_TRUE(BindAnimationCurve(root, "", kClassIDMonoBehaviour, script->GetInstanceID(), "speed", curve));
    EXPECT_EQ(int(BoundAnimationCurve::kFloatField), curve.kind);
    EXPECT_EQ(&fields, curve.target);
    EXPECT_TRUE(SetBoundCurveFloatValue(curve, 7.0F));
    ASSERT_TRUE(BindAnimationCurve(root, "", kClassIDMonoBehaviour, script->GetInstanceID(), "on", curve));
    EXPECT_EQ(int(BoundAnimationCurve::kBoolField), curve.kind);
    // Returns true because the field still holds the true written through the registry, so this is
    // a change to false.
    EXPECT_TRUE(SetBoundCurveFloatValue(curve, 0.0005F));
    ASSERT_TRUE(BindAnimationCurve(root, "", kClassIDMonoBehaviour, script->GetInstanceID(), "look", curve));
    EXPECT_EQ(int(BoundAnimationCurve::kMaterialReference), curve.kind);
    EXPECT_FALSE(
        BindAnimationCurve(root, "", kClassIDMonoBehaviour, script->GetInstanceID(), "count", curve));
    // Without a script ID the binding is refused, although "speed" exists on the behaviour.
    EXPECT_FALSE(BindAnimationCurve(root, "", kClassIDMonoBehaviour, 0, "speed", curve));
    // Speed went from 2.5 to 7 and the bool to false. The third field is null because its
    // reference was cleared, the last because "look" was bound but never written.
    EXPECT_EQ(FieldsOf(fields), "7|False|null|null");
    DestroyObjectByInstanceID(texture->GetInstanceID());
    ClearGenericBindingTables();
}
} // namespace
