// The Animator from script code: name hashes, the parameter calls by name and by hash with their
// silent refusals, the component's switches and modes, and the controller it plays.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>
#include <string>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "tests/animator/Mannequin.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

// The text gathers for the whole process and outlives each test, so a fixture has to clear it
// before its test counts messages or expects none.
std::string& AnimatorLog()
{
    static std::string s_Log;
    return s_Log;
}

// Every message is stored whatever its first argument says, so errors and plain logs look alike
// here and tests tell them apart by text. A message longer than 4095 characters is cut, not
// overrun.
void RecordAnimatorLog(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    AnimatorLog() += text;
    AnimatorLog() += "\n";
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". It runs over the whole log, so one message holding the text twice counts as two.
int Count(const std::string& text, const char* what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Idle and Walk play the same clip, so a single clip fills the controller, and a test can tell the
// two states apart only by name or hash, not by the pose.
const char* const kController =
    "controller Bob\n"
    "parameter Speed float 0\nparameter Count int 0\nparameter Jump trigger\n"
    "parameter Flag bool\nparameter Curved float 0\n"
    "machine Base\nstate Idle loop clip Idle\nstate Walk loop clip Idle\nlayer Base machine Base\n";
// Hips rises from y 1 to y 2 over one second, so a height reads back as a time: half-way is 1.5.
// The second curve drives the Curved parameter, which is what makes script calls on it refused.
const char* const kClips = "clip Idle stop 1 loop\n"
                           "position Hips at 0 0 1 0 at 1 0 2 0\n"
                           "float \"\" Animator Curved at 0 1 at 1 2\n";

// Builds a two-node rig playing the controller above, afresh for each test. The rig, the
// controller and the clips belong to the fixture, which destroys them in TearDown.
class AnimatorBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        // A static local is initialised once per process, so this fixture registers the listener
        // on its first SetUp only. Registering on every SetUp could record a message several times
        // and spoil the exact counts.
        static const bool s_Listening = AddLogListener(&RecordAnimatorLog);
        (void)s_Listening;
        // The player makes the animator manager at start-up; the scene tests start without it.
        if (GetAnimatorManager() == nullptr)
            Animator::InitializeClass();
        std::string error;
        ASSERT_TRUE(CompileClips(kClips, m_Clips, error)) << error;
        m_Controller = static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
        m_Controller->Reset();
        m_Controller->SetName("Bob");
        ASSERT_TRUE(CompileController(kController, *m_Controller, error)) << error;
        m_Controller->GetAnimationClips()[0] = PPtr<AnimationClip>(m_Clips.clips[0]);
        m_Controller->CheckConsistency();
        m_Controller->OnLoaded(0);
        m_Root = CreateGameObjectWithComponents("Rig", "Transform", nullptr);
        Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
        // The child's name has to match the clip's "Hips" path, or the position curve has nothing
        // to write to and the height check after an update fails.
        hips->GetTransform()->SetParent(m_Root->GetTransform(), kSetParentKeepLocalValues);
        core::string added;
        m_Animator = static_cast<Animator*>(AddComponent(*m_Root, kClassIDAnimator, nullptr, &added));
        ASSERT_NE(m_Animator, nullptr) << added.c_str();
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        // Building the runtime here, not at first use, lets a test note the built controller's
        // address before it calls any script.
        ASSERT_TRUE(m_Animator->EnsureRuntimeSet());
        // Whatever the set-up logged is dropped last, so the counts in a test cover only its own
        // calls.
        AnimatorLog().clear();
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp returns early and gtest still runs TearDown, so the root and
        // the controller may be null here. The rig goes first, as its animator uses the
        // controller, which in turn refers to the clips.
        if (m_Root != nullptr)
            DestroyGameObjectHierarchy(*m_Root);
        if (m_Controller != nullptr)
            DeleteObject(m_Controller);
        for (AnimationClip* clip : m_Clips.clips)
            DeleteObject(clip);
        BindingSceneTest::TearDown();
    }

    // The probe methods are static, hence the null instance; the animator's script wrapper is
    // their one argument. Each returns its answers as one string joined by '|', so a single
    // comparison checks a whole series of calls.
    std::string Call(const char* method)
    {
        void* arguments[] = {GetScriptingWrapper(m_Animator)};
        return bindings_test::Invoke(bindings_test::ProbeClass("AnimatorProbes"), nullptr, method, arguments,
                                     1);
    }

    CompiledClips m_Clips;
    AnimatorController* m_Controller = nullptr;
    Velto::GameObject* m_Root = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorBindingTest, NamesHashToTheirCrc32AsSignedIntegers)
{
    // "" and null give 0; an ASCII name its CRC-32; a non-ASCII name the CRC-32 of its UTF-8 bytes.
    EXPECT_EQ(
        bindings_test::Invoke(bindings_test::ProbeClass("AnimatorProbes"), nullptr, "Hashes", nullptr, 0),
        "0|0|-823668238|-1804693483");
}

TEST_F(AnimatorBindingTest, ParametersByNameAndHashRefuseSilently)
{
    // Damped 0 -> 0.5 with damp and delta time 0.1; damp time 0 sets exactly; a bool call on a float,
    // an unknown id and a curve-driven parameter change nothing; triggers and bools take each
    // other's calls; vectors and rotations give fixed answers.
    EXPECT_EQ(Call("Parameters"), "0.5|0.5|2|2|False|0|0|False|0|True|False|True|4|True|False|True|"
                                  "(0.0, 0.0, 0.0)|(0.0, 0.0, 0.0, 1.0)");
    EXPECT_EQ(AnimatorLog(), "");
}

TEST_F(AnimatorBindingTest, SwitchesModesAndTheControllerFromScripts)
{
    // Kept to compare addresses afterwards: a rebuilt runtime would normally show up as a
    // different pointer, even if its contents were equal.
    const tarvel::ControllerConstant* built = m_Animator->GetRuntimeSet().m_Controller;
    EXPECT_EQ(Call("Properties"), "2|False|False|BasedOnRenderers|AnimatePhysics|True|True|"
                                  "True|False|False|(0.0, 0.0, 0.0)|(0.0, 0.0, 0.0, 1.0)|True|True");
    EXPECT_EQ(m_Animator->GetUpdateMode(), Animator::kUpdatePhysics);
    EXPECT_EQ(m_Animator->GetCullingMode(), 1);
    EXPECT_FALSE(m_Animator->GetApplyRootMotion());
    // The same controller assigned again keeps the runtime already built.
    EXPECT_EQ(m_Animator->GetRuntimeSet().m_Controller, built);
    // The script's view and the native getter are both checked, so a wrapper that merely reported
    // null while the animator kept its controller would be caught.
    EXPECT_EQ(Call("DropController"), "True|0");
    EXPECT_EQ(m_Animator->GetRuntimeAnimatorController(), nullptr);
}

TEST_F(AnimatorBindingTest, LayersByIndexWithAnErrorForAnIndexOutOfRange)
{
    EXPECT_EQ(Call("Layers"), "1|Base|1|0.25|[]|0");
    // SetLayerWeight(1, ..), GetLayerName(5) and GetLayerWeight(-1).
    EXPECT_EQ(Count(AnimatorLog(), "Invalid Layer Index"), 3) << AnimatorLog();
}

TEST_F(AnimatorBindingTest, StatesOfALayerAfterAnUpdateByHand)
{
    // Two quarters of the looping one-second Idle, written to the hips; no next state; layers 3 and -1
    // are errors with zeros.
    EXPECT_EQ(Call("States"), "0.25/True|False|0.5|1|True|True|False|False|0|0|0|False");
    // Two steps of 0.25 s reach time 0.5 of the clip, where y is 1 + 0.5 * (2 - 1) = 1.5. This
    // proves that an update by hand also writes the transforms.
    EXPECT_NEAR(m_Root->GetTransform()->GetChild(0)->GetLocalPosition().y, 1.5F, 1e-5F);
    EXPECT_EQ(Count(AnimatorLog(), "Invalid Layer Index"), 2) << AnimatorLog();
}

TEST_F(AnimatorBindingTest, PlayAndCrossFadeTakeEffectAtTheNextUpdate)
{
    // Walk from half-way on; Walk again without a time leaves it running; a cross-fade back to Idle
    // is a transition with Idle next (a cross-fade has no transition hash); an unknown state is an error.
    EXPECT_EQ(Call("GotoStates"), "Idle@0.25|Walk@0.75|Walk@1|Walk@1.1|True|True|0|True|0");
    EXPECT_EQ(Count(AnimatorLog(), "Animator.GotoState: State could not be found"), 1) << AnimatorLog();
    EXPECT_EQ(Count(AnimatorLog(), "Invalid Layer Index"), 1) << AnimatorLog();
}

TEST_F(AnimatorBindingTest, RecordingFromScriptsIsCappedAndSeeksOnlyInPlayback)
{
    EXPECT_EQ(Call("Recording"), "-1|-1|0|0.75|0|1|1|0|0.5|-1");
    // The message is matched letter by letter, so a change to the engine's wording has to be made
    // here as well.
    EXPECT_EQ(Count(AnimatorLog(),
                    "Could not allocate requested frameCount for Animator Recording. 10000 frames "
                    "where allocated."),
              1)
        << AnimatorLog();
    EXPECT_EQ(Call("Utility"), "1|1");
}

TEST_F(AnimatorBindingTest, AnAnimatorWithoutControllerAnswersNeutralValuesAndADestroyedOneRaises)
{
    // The fixture's animator is not passed in. Exceptions come back as text in the result, and the
    // empty log below shows that the neutral answers are given without a message.
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("AnimatorProbes"), nullptr, "Bare", nullptr, 0),
              "0|False|True|0|[]|NullReferenceException: |NullReferenceException: ");
    EXPECT_EQ(AnimatorLog(), "");
}
TEST_F(AnimatorBindingTest, TheHumanModelsTablesAndARefusedHumanBuildFromScripts)
{
    // Degrees of freedom outside 0..2 and bones outside 0..53 have no muscle.
    EXPECT_EQ(
        bindings_test::Invoke(bindings_test::ProbeClass("AnimatorProbes"), nullptr, "HumanModel", nullptr, 0),
        "-1,0,52,73,-1,-1,-1,|19,26,-1,-1|Left Little Distal,Right Little 3 "
        "Stretched,False,92,54|True,False");
    // The text stops at the opening quote, so the test does not depend on which missing bone is
    // reported, only that one report is made.
    EXPECT_EQ(Count(AnimatorLog(), "AvatarBuilder 'Empty Rig': Required human bone '"), 1) << AnimatorLog();
}

// A walking mannequin, for the humanoid calls and the messages scripts receive from the animator.
class AnimatorHumanoidBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        static const bool s_Listening = AddLogListener(&RecordAnimatorLog);
        (void)s_Listening;
        if (GetAnimatorManager() == nullptr)
            Animator::InitializeClass();
        std::string error;
        // MotionT.z climbs 1.5 over the one-second clip, so a frame of 0.5 s covers 0.75 in the
        // curve's units. That steady forward motion is what the root-motion test measures.
        ASSERT_TRUE(CompileClips("clip Walk stop 1 loop\n"
                                 "muscle MotionT.z at 0 0 at 1 1.5\nmuscle MotionQ.w at 0 1\n"
                                 "muscle RootT.y at 0 1\nmuscle RootQ.w at 0 1\n",
                                 m_Clips, error))
            << error;
        m_Controller = static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
        m_Controller->Reset();
        m_Controller->SetName("Walking");
        // Three layers; only the middle one asks for IK.
        ASSERT_TRUE(CompileController("controller Walking\nmachine M\nstate Walk loop clip Walk\n"
                                      "layer A machine M noik\nlayer B machine M weight 0\n"
                                      "layer C machine M weight 0 noik\n",
                                      *m_Controller, error))
            << error;
        // All three layers share one machine and there is one clip, so however many slots the
        // compiler made, each gets that clip.
        for (PPtr<AnimationClip>& slot : m_Controller->GetAnimationClips())
            slot = PPtr<AnimationClip>(m_Clips.clips[0]);
        m_Controller->CheckConsistency();
        m_Controller->OnLoaded(0);

        animator_test::Mannequin mannequin;
        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Avatar->Reset();
        // BuildAvatar answers with an empty string on success and the reason otherwise, so
        // comparing with "" prints the reason when it fails.
        ASSERT_EQ("", tarvel::BuildAvatar(*m_Avatar, mannequin.hierarchy, mannequin.description,
                                          tarvel::kHumanAvatar, tarvel::kBuildSkeletonPoseFromScene));
        std::vector<Transform*> nodes;
        for (const tarvel::HierarchyNode& node : mannequin.hierarchy.m_Nodes)
        {
            Velto::GameObject* go = CreateGameObjectWithComponents(node.m_Name.c_str(), "Transform", nullptr);
            Transform& t = *go->GetTransform();
            if (node.m_Parent >= 0)
                t.SetParent(nodes[size_t(node.m_Parent)], kSetParentKeepLocalValues);
            else
                m_Root = go;
            t.SetLocalPosition(Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
            nodes.push_back(&t);
            if (node.m_Name == "LeftHand")
                m_LeftHand = &t;
        }
        core::string added;
        m_Animator = static_cast<Animator*>(AddComponent(*m_Root, kClassIDAnimator, nullptr, &added));
        ASSERT_NE(m_Animator, nullptr) << added.c_str();
        m_Animator->SetAvatar(m_Avatar);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        ASSERT_TRUE(m_Animator->EnsureRuntimeSet());
        AnimatorLog().clear();
    }
    void TearDown() override
    {
        if (m_Root != nullptr)
            DestroyGameObjectHierarchy(*m_Root);
        DeleteObject(m_Controller);
        DeleteObject(m_Avatar);
        for (AnimationClip* clip : m_Clips.clips)
            DeleteObject(clip);
        BindingSceneTest::TearDown();
    }

    // The receiver sits on the same object as the animator, where its messages arrive. An ASSERT
    // in this helper leaves only the helper, so the test itself carries on after a failure.
    void AddReceiver()
    {
        MonoClass* klass = bindings_test::ProbeClass("AnimatorReceiver");
        ASSERT_NE(klass, nullptr);
        MonoObject* type = reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
        ASSERT_NE(MonoAddComponentWithType(*m_Root, type), nullptr);
    }
    static std::string Receiver(const char* method)
    {
        return bindings_test::Invoke(bindings_test::ProbeClass("AnimatorReceiver"), nullptr, method, nullptr,
                                     0);
    }
    // Stands in for one pass of the player loop. Evaluation has to come before the write, which
    // puts the evaluated result on the transforms.
    static void Frame(float dt)
    {
        GetAnimatorManager()->NormalEvaluate(dt, dt, 1.0F);
        GetAnimatorManager()->NormalWrite(dt, dt, 1.0F);
    }
    std::string Call(const char* method)
    {
        void* arguments[] = {GetScriptingWrapper(m_Animator)};
        return bindings_test::Invoke(bindings_test::ProbeClass("AnimatorIKProbes"), nullptr, method,
                                     arguments, 1);
    }

    CompiledClips m_Clips;
    AnimatorController* m_Controller = nullptr;
    Avatar* m_Avatar = nullptr;
    Velto::GameObject* m_Root = nullptr;
    Transform* m_LeftHand = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorHumanoidBindingTest, GoalsOutsideTheFourLogAndAnswerZeros)
{
    Frame(0.1F);
    EXPECT_EQ(Call("BadGoals"), "0.00,0.00,0.00|0.00,0.00,0.00|0.00,0.00,0.00,1.00|0");
    EXPECT_EQ(Count(AnimatorLog(), "Invalid Goal Index"), 6) << AnimatorLog();
}

TEST_F(AnimatorHumanoidBindingTest, GoalsBodyRootBonesAndMatchingFromScripts)
{
    Frame(0.1F);
    // The first four numbers are a rotation of unit length: 1, 2, 3, 4 divided by the square root
    // of 30, about 5.48, gives 0.18, 0.37, 0.55, 0.73.
    EXPECT_EQ(Call("Humanoid"),
              "0.18,0.37,0.55,0.73|0.5|1.00,2.00,3.00|0.00,0.00,7.00|"
              "LeftHand|True|True|Mannequin|True|True|True|True,False|True,0.5,True|False,1,False|"
              "Clip Count: 3");
    EXPECT_EQ(Count(AnimatorLog(), "Invalid Target Index"), 1) << AnimatorLog();
}

TEST_F(AnimatorHumanoidBindingTest, OnAnimatorIKArrivesForTheIKLayerAndItsGoalBendsTheArm)
{
    AddReceiver();
    Receiver("Seen");
    Frame(0.1F);
    Frame(0.1F);
    // Each frame gives the move message first, then one IK message. The 1 is the index of layer B,
    // the only layer without "noik"; its weight of 0 does not stop the message.
    EXPECT_EQ(Receiver("Seen"), "move|ik1|move|ik1|");
    std::istringstream target(Receiver("Target"));
    float x = 0, y = 0, z = 0;
    target >> x >> y >> z;
    const Vector3f hand = m_LeftHand->GetPosition();
    EXPECT_NEAR(hand.x, x, 2e-2F);
    EXPECT_NEAR(hand.y, y, 2e-2F);
    EXPECT_NEAR(hand.z, z, 2e-2F);
}

TEST_F(AnimatorHumanoidBindingTest, OnAnimatorMoveLeavesTheMoveToTheScriptAndTheRootFollowsIt)
{
    AddReceiver();
    Receiver("Seen");
    Frame(0.5F);
    const float step = m_Animator->GetDeltaPosition().z;
    // Without this a step of zero would satisfy both checks below, since twice zero is zero.
    EXPECT_GT(step, 0.1F);
    // Moved once, by the script: twice the animation's step, and the avatar root is where it put it.
    EXPECT_NEAR(m_Root->GetTransform()->GetPosition().z, 2.0F * step, 1e-4F);
    EXPECT_NEAR(m_Animator->GetRootPosition().z, 2.0F * step, 1e-4F);
    EXPECT_EQ(Receiver("Seen"), "move|ik1|");
}
} // namespace
