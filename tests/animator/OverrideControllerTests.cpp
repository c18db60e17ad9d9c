// An override controller playing a compiled controller: its clip pairs by name, the messages it
// sends, its bindings built from the effective clips, and pairs that outlive a missing base.
#include "tests/animator/AnimatorTestSupport.h"

#include <string>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Both states name the same clip, yet the compiled controller keeps one clip slot per state: 0 for
// A and 1 for B.
const char* const kController = "controller Base\nmachine M\nstate A loop clip Walk\nstate B loop clip Walk\n"
                                "layer L machine M\n";
// Two originals named Walk (the second is renamed below) and what replaces them.
const char* const kClips = "clip Walk stop 1 loop\nposition Hips at 0 0 1 0 at 1 0 1 0\n"
                           "clip Other stop 1 loop\nposition Hips at 0 0 2 0 at 1 0 2 0\n"
                           "clip Walk2 stop 1 loop\nposition Hips at 0 0 5 0 at 1 0 5 0\n"
                           "clip Run stop 1 loop\nposition Hips at 0 0 7 0 at 1 0 7 0\n";

// Counts the messages an override controller sends to its users; a test resets it just before the
// step it measures.
int s_Told = 0;
void CountTold(Object*, RuntimeAnimatorController*)
{
    ++s_Told;
}

// Sets up an override controller over a base with two different clips that are both called Walk.
// Each clip holds the hips at one constant height, 1, 2, 5 or 7 for Clip(0) to Clip(3), so the
// height read from a transform tells which clip is playing, whatever the time.
class OverrideControllerTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        std::string error;
        ASSERT_TRUE(CompileClips(kClips, m_Clips, error)) << error;
        for (AnimationClip* clip : m_Clips.clips)
            m_Objects.push_back(clip->GetInstanceID());
        // The rename has to wait until after compiling, where the clip still needed a name of its
        // own in the text.
        m_Clips.clips[1]->SetName("Walk"); // a second original of that name
        m_Base = &MakeController("Base");
        ASSERT_TRUE(CompileController(kController, *m_Base, error)) << error;
        // A fatal check, since the next lines write to slots 0 and 1.
        ASSERT_EQ(m_Base->GetAnimationClips().size(), 2U);
        // The slots are filled by hand, so that two distinct clips of one name stand behind the
        // two states.
        m_Base->GetAnimationClips()[0] = PPtr<AnimationClip>(m_Clips.clips[0]);
        m_Base->GetAnimationClips()[1] = PPtr<AnimationClip>(m_Clips.clips[1]);
        m_Base->CheckConsistency();
        m_Base->OnLoaded(0);
        m_Override = static_cast<AnimatorOverrideController*>(
            Object::CreateByClassID(kClassIDAnimatorOverrideController));
        m_Objects.push_back(m_Override->GetInstanceID());
        m_Override->Reset();
        m_Override->OnLoaded(4);
        m_Override->SetAnimatorController(m_Base);
    }
    void TearDown() override
    {
        // The game objects go first, while the controllers their animators refer to still exist.
        // Only roots are listed; children are destroyed with their hierarchy.
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        AnimatorTest::TearDown();
    }
    AnimationClip* Clip(int i) { return m_Clips.clips[size_t(i)]; }

    CompiledClips m_Clips;
    AnimatorController* m_Base = nullptr;
    AnimatorOverrideController* m_Override = nullptr;
    std::vector<Velto::GameObject*> m_Roots;
};

// Pairs are found by the original's name, so either Walk leads to the same single pair, and that
// pair acts on the first original only. The second keeps playing itself.
TEST_F(OverrideControllerTest, PairsByNameActOnTheFirstOriginalAndFallBackWhenGone)
{
    EXPECT_EQ(m_Override->GetClipByName("Walk", true), nullptr); // no pair: null, not the original
    m_Override->SetClipByName("Walk", Clip(2));
    ASSERT_EQ(m_Override->GetClipPairs().size(), 1U);
    EXPECT_EQ(m_Override->GetClipPairs()[0].m_OriginalClip.GetInstanceID(), Clip(0)->GetInstanceID());
    EXPECT_EQ(m_Override->GetClip(Clip(1), true), Clip(2)); // by the second original: still the first
    // Set through the second original, this replaces the override in the existing pair instead of
    // adding another.
    m_Override->SetClip(Clip(1), Clip(3));
    ASSERT_EQ(m_Override->GetClipPairs().size(), 1U);
    EXPECT_EQ(m_Override->GetClipByName("Walk", false), Clip(3));
    RuntimeAnimatorController::Clips effective = m_Override->ListAnimationClips();
    EXPECT_EQ(effective[0].GetInstanceID(), Clip(3)->GetInstanceID());
    EXPECT_EQ(effective[1].GetInstanceID(), Clip(1)->GetInstanceID());

    // The override clip destroyed: the effective list shows the original, the override list the
    // stale reference.
    const int run = Clip(3)->GetInstanceID();
    DestroyObjectByInstanceID(run);
    effective = m_Override->ListAnimationClips();
    EXPECT_EQ(effective[0].GetInstanceID(), Clip(0)->GetInstanceID());
    EXPECT_EQ(m_Override->GetOverrideClips()[0].GetInstanceID(), run);
    // A pair whose override is gone gives the original, unlike the null returned at the start when
    // there was no pair at all.
    EXPECT_EQ(m_Override->GetClipByName("Walk", true), Clip(0));
}

TEST_F(OverrideControllerTest, TheSameBaseTwiceSendsNothingAndKeepsTheBindings)
{
    const ControllerClipBindings* bindings = m_Override->GetControllerClipBindings();
    ASSERT_NE(bindings, nullptr);
    // The state machine data is the base's own; only the clip bindings belong to the override.
    EXPECT_EQ(m_Override->GetControllerConstant(), m_Base->GetControllerConstant());
    Object listener(kMemBaseObject, kCreateObjectDefault);
    m_Override->AddObjectUser(&listener, &CountTold);
    // Reset after registering, so that only what follows is counted.
    s_Told = 0;
    m_Override->SetAnimatorController(m_Base);
    EXPECT_EQ(s_Told, 0);
    // The same pointer shows that the bindings were kept and not built again.
    EXPECT_EQ(m_Override->GetControllerClipBindings(), bindings);
    m_Override->SetClipByName("Walk", Clip(2));
    EXPECT_EQ(s_Told, 1);
    // The listener lives on the stack, so it has to be unregistered before it goes out of scope
    // and leaves a dangling user behind.
    m_Override->RemoveObjectUser(&listener);
}

TEST_F(OverrideControllerTest, PairsSurviveAMissingBaseAndAnimatorsPlayTheOverride)
{
    m_Override->SetClipByName("Walk", Clip(2));
    // Without a base there is no clip list to bind, so the bindings go away while the pairs stay.
    m_Override->SetAnimatorController(nullptr);
    EXPECT_EQ(m_Override->GetControllerClipBindings(), nullptr);
    EXPECT_EQ(m_Override->GetClipPairs().size(), 1U); // kept for when the base returns
    m_Override->SetAnimatorController(m_Base);
    ASSERT_NE(m_Override->GetControllerClipBindings(), nullptr);
    EXPECT_EQ(m_Override->GetClipByName("Walk", true), Clip(2));

    Velto::GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    m_Roots.push_back(root);
    Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
    // The clips address the transform by the path Hips, which is found only as a child of the
    // animator's root.
    hips->GetTransform()->SetParent(root->GetTransform(), kSetParentKeepLocalValues);
    core::string error;
    Animator* animator = static_cast<Animator*>(AddComponent(*root, kClassIDAnimator, nullptr, &error));
    animator->SetRuntimeAnimatorController(m_Override);
    // Evaluating comes before writing, which puts the result into the transforms read below.
    GetAnimatorManager()->NormalEvaluate(0.1F, 0.1F, 1.0F);
    GetAnimatorManager()->NormalWrite(0.1F, 0.1F, 1.0F);
    EXPECT_FLOAT_EQ(hips->GetTransform()->GetLocalPosition().y, 5.0F); // Walk2 plays in state A
    EXPECT_EQ(std::string(animator->GetLayerName(0).c_str()), "L");

    // A change of the pair reaches the animator, which rebinds to the new clip.
    m_Override->SetClipByName("Walk", Clip(3));
    GetAnimatorManager()->NormalEvaluate(0.1F, 0.1F, 1.0F);
    GetAnimatorManager()->NormalWrite(0.1F, 0.1F, 1.0F);
    // Walk2 would still give 5; the 7 belongs to Run, without the controller being assigned to the
    // animator again.
    EXPECT_FLOAT_EQ(hips->GetTransform()->GetLocalPosition().y, 7.0F);
}
} // namespace
} // namespace animator_test
