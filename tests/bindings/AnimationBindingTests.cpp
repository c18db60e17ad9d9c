// Animation from script code: curves and keys, script-made clips, events lent to their handlers,
// and the Animation component's states.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/animation/Animation.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/support/ObjectsMadeDuringTest.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string& AnimationLog()
{
    static std::string s_Log;
    return s_Log;
}

void RecordAnimationLog(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    AnimationLog() += text;
    AnimationLog() += "\n";
}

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
        static const bool s_Listening = AddLogListener(&RecordAnimationLog);
        (void)s_Listening;
        AnimationLog().clear();
    }
    // AddClip under a new name keeps a copy the scripts never see: like every unused asset it
    // stays until unused assets are collected, which no test runs.
    void TearDown() override
    {
        BindingSceneTest::TearDown();
        m_Clips.Destroy();
    }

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
    ASSERT_NE(nullptr, MonoAddComponentWithType(gameObject, type));
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    clip->Reset();
    clip->OnLoaded(4);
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
    clip->FireAnimationEvents(0.05F, 1.0F, *animation);
    EXPECT_EQ(
        CallAnimationProbe("EventTarget"),
        "lent OnLent 0.1 VeltoException: AnimationEvents sent by an Animation Event callback may not modify "
        "the AnimationEvent data;text hello;");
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
} // namespace
