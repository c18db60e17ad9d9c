// One clip sampled onto a game object: through the object's Animator, which poses the hierarchy as
// its own evaluation would at that time without touching its runtime set, and curve by curve for
// objects without an Animator and for legacy clips.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/ClipSampling.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// The hips rise from 1 to 2 and turn a quarter about z, the root slides to x = 4, and the hips'
// Animation component is switched on once the float leaves 0.
const char* const kClips = "clip Bob stop 1 loop\n"
                           "position Hips at 0 0 1 0 at 1 0 2 0\n"
                           "rotation Hips at 0 0 0 0 at 1 0 0 90\n"
                           "position \"\" at 0 0 0 0 at 1 4 0 0\n"
                           "float Hips Animation m_Enabled at 0 0 at 1 1\n";
// One looping state that plays the clip from time 0. The text only names the clip; Controller()
// puts the object itself into the controller.
const char* const kController =
    "controller Bob\nmachine Base\nstate Bob loop clip Bob\nlayer Base machine Base\n";

// Sums the component differences, so a quaternion and its negation count as far apart although
// they are the same rotation. The comparisons below therefore ask for matching signs too.
float Difference(const Quaternionf& a, const Quaternionf& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
}

// Gives each test a fresh clip and a controller that plays it, plus helpers that build small rigs.
// Tests usually compare a rig posed by SampleClipOnGameObject() with one driven through Frame(),
// or with values worked out from the clip's keys. Since SetUp() compiles the clip again for every
// test, a test may change its wrap mode or add curves to it.
class SampleAnimationTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        ASSERT_NE(GetAnimatorClipSampling(), nullptr); // installed with the Animator class
        m_Clip = Compile(kClips);
        ASSERT_NE(m_Clip, nullptr);
        // Needs the compiled clip, which the assertion above guarantees.
        m_Controller = &Controller(kController, *m_Clip);
    }
    void TearDown() override
    {
        // The rigs go before the base fixture is torn down. Destroying a root takes its children
        // along, so m_Roots must list roots only.
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        AnimatorTest::TearDown();
    }

    // Registers every clip the text yields but returns just the first one, or null when there is
    // none. A compile error is recorded without ending the test, so callers check the pointer
    // themselves.
    AnimationClip* Compile(const char* text)
    {
        std::string error;
        CompiledClips compiled;
        EXPECT_TRUE(CompileClips(text, compiled, error)) << error;
        for (AnimationClip* clip : compiled.clips)
        {
            m_Objects.push_back(clip->GetInstanceID());
            clip->OnLoaded(0); // as a loaded clip: its range is worked out afresh
        }
        return compiled.clips.empty() ? nullptr : compiled.clips[0];
    }
    AnimatorController& Controller(const char* text, AnimationClip& clip)
    {
        AnimatorController& controller = MakeController("Played");
        std::string error;
        EXPECT_TRUE(CompileController(text, controller, error)) << error;
        // The controller text must use a clip, so that slot 0 exists. The slot is filled before
        // the consistency check and the load step, so both run on a controller that already holds
        // its clip.
        controller.GetAnimationClips()[0] = PPtr<AnimationClip>(&clip);
        controller.CheckConsistency();
        controller.OnLoaded(0);
        return controller;
    }

    // A root with its child Hips, which has a disabled Animation component; the root has an Animator
    // (without controller or avatar) when asked for.
    Velto::GameObject& MakeRig(const char* name, bool withAnimator)
    {
        Velto::GameObject* root = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Roots.push_back(root);
        Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
        // Keeps the child's local values, so the rig starts from the transforms' own defaults.
        hips->GetTransform()->SetParent(root->GetTransform(), kSetParentKeepLocalValues);
        core::string error;
        Animation* animation =
            static_cast<Animation*>(AddComponent(*hips, kClassIDAnimation, nullptr, &error));
        EXPECT_NE(animation, nullptr) << error.c_str();
        // Starts switched off, so finding it enabled later shows that the clip's float curve was
        // applied.
        animation->SetEnabled(false);
        if (withAnimator)
        {
            EXPECT_NE(AddComponent(*root, kClassIDAnimator, nullptr, &error), nullptr) << error.c_str();
        }
        return *root;
    }
    // Only for rigs made with an Animator that is still there, as the result is dereferenced at
    // once.
    static Animator& AnimatorOf(Velto::GameObject& go)
    {
        return *static_cast<Animator*>(go.FindComponentOfExactClass(kClassIDAnimator));
    }
    // The first child of the root, so it can't be used once a test has destroyed the hips.
    static Transform& Hips(Velto::GameObject& go) { return *go.GetTransform()->GetChild(0); }
    static bool HipsAnimationEnabled(Velto::GameObject& go)
    {
        return static_cast<Behaviour*>(Hips(go).GetGameObject()->FindComponentOfExactClass(kClassIDAnimation))
            ->GetEnabled();
    }
    // One frame of the manager's normal update. Poses are evaluated first and written to the
    // transforms second, so a test that reads transforms needs both calls in this order.
    static void Frame(float dt)
    {
        GetAnimatorManager()->NormalEvaluate(dt, dt, 1.0F);
        GetAnimatorManager()->NormalWrite(dt, dt, 1.0F);
    }

    // Compiled from kClips by SetUp().
    AnimationClip* m_Clip = nullptr;
    AnimatorController* m_Controller = nullptr;
    // Roots of the rigs, destroyed by TearDown().
    std::vector<Velto::GameObject*> m_Roots;
};

// One rig plays the controller while its twin, with a bare Animator, is sampled at the same
// running time. The steps add up to 0.25, 0.6 and 0.9, short of the loop's end, so no wrap enters
// the comparison.
TEST_F(SampleAnimationTest, AnAnimatorWithoutControllerOrAvatarPosesAsTheEvaluationDoes)
{
    Velto::GameObject& played = MakeRig("Played", true);
    AnimatorOf(played).SetRuntimeAnimatorController(m_Controller);
    Velto::GameObject& sampled = MakeRig("Sampled", true);
    Animator& animator = AnimatorOf(sampled);
    const float steps[] = {0.25F, 0.35F, 0.3F};
    float time = 0.0F;
    for (float step : steps)
    {
        time += step;
        Frame(step);
        SampleClipOnGameObject(sampled, *m_Clip, time);
        const Vector3f expected = Hips(played).GetLocalPosition();
        // Checks the reference itself: the hips rise by 1 a second from 1, so 0.25 s gives 1.25.
        // Without this, two equally wrong rigs would agree.
        EXPECT_NEAR(expected.y, 1.0F + time, 1e-5F) << time;
        EXPECT_FLOAT_EQ(Hips(sampled).GetLocalPosition().y, expected.y) << time;
        EXPECT_LT(Difference(Hips(sampled).GetLocalRotation(), Hips(played).GetLocalRotation()), 1e-5F)
            << time;
        EXPECT_FLOAT_EQ(sampled.GetTransform()->GetLocalPosition().x,
                        played.GetTransform()->GetLocalPosition().x)
            << time;
        // The float is only 0.25 at the first step, and that already has to switch the component
        // on.
        EXPECT_TRUE(HipsAnimationEnabled(sampled)) << time;
        // The sample must not leave transform changes waiting to be sent out.
        EXPECT_EQ(Hips(sampled).GetPendingChangeMask(), 0) << time;
    }
    EXPECT_TRUE(HipsAnimationEnabled(played));
    // The sample has a set of its own; the animator's has no controller half and stays so.
    EXPECT_NE(animator.GetSamplingSet().m_Bindings, nullptr);
    // The runtime set exists, but sampling must not have given it controller memory.
    ASSERT_NE(animator.GetRuntimeSet().m_Memory, nullptr);
    EXPECT_TRUE(animator.GetRuntimeSet().m_Memory->m_ControllerMemory.IsNull());
    EXPECT_EQ(animator.m_NormalListIndex, -1);
    EXPECT_TRUE(LogText().empty()) << LogText();
}

// Samples a rig in the middle of playing. The pose jumps to the sampled time, while the runtime
// set keeps its memory and generation, so the next frame carries on from the controller's own
// time.
TEST_F(SampleAnimationTest, APlayingAnimatorIsPosedButItsControllerTimeGoesOn)
{
    Velto::GameObject& played = MakeRig("Played", true);
    Animator& animator = AnimatorOf(played);
    animator.SetRuntimeAnimatorController(m_Controller);
    Frame(0.25F);
    const AvatarRunMemory* memory = animator.GetRuntimeSet().m_Memory;
    const uint32_t generation = animator.GetRuntimeSetGeneration();
    SampleClipOnGameObject(played, *m_Clip, 0.9F);
    EXPECT_FLOAT_EQ(Hips(played).GetLocalPosition().y, 1.9F);
    EXPECT_EQ(animator.GetRuntimeSet().m_Memory, memory);
    EXPECT_EQ(animator.GetRuntimeSetGeneration(), generation);
    Frame(0.25F);
    // The controller has advanced 0.25 + 0.25 = 0.5 s, giving 1.5. Had the sample moved its clock
    // to 0.9, the next frame would wrap to 0.15 and give 1.15.
    EXPECT_FLOAT_EQ(Hips(played).GetLocalPosition().y, 1.5F);

    // A rebuilt runtime set drops the sample's set with it.
    animator.Rebind();
    // Both halves of the sample's set have to go, since a later sample builds them again when
    // needed.
    EXPECT_EQ(animator.GetSamplingSet().m_Bindings, nullptr);
    EXPECT_EQ(animator.GetSamplingSet().m_Memory, nullptr);
}

// The expected height is 1 plus the time left after wrapping: 1.25 repeated is 0.25 and gives
// 1.25, and ping-pong runs back to 0.75 and gives 1.75. With wrap mode 0 a time past the end holds
// the last key, even though the clip's text marks it as looping.
TEST_F(SampleAnimationTest, TimesAreWrappedByTheClipAndHeldAtItsEnds)
{
    Velto::GameObject& sampled = MakeRig("Sampled", true);
    const struct
    {
        float time;
        int wrapMode;
        float y;
    } cases[] = {
        {-1.0F, 0, 1.0F},                                   // before the first key
        {3.0F, 0, 2.0F},                                    // past the last one
        {std::numeric_limits<float>::quiet_NaN(), 0, 1.0F}, // no time at all: the start
        {1.25F, 2, 1.25F},                                  // repeated
        {1.25F, 4, 1.75F},                                  // ping-pong
        {-0.5F, 8, 1.0F},                                   // clamped
    };
    for (const auto& c : cases)
    {
        m_Clip->SetWrapMode(c.wrapMode);
        // A height of 7 lies outside the clip's range, so a sample that wrote nothing can't pass
        // on the value of the case before.
        Hips(sampled).SetLocalPosition(Vector3f(0, 7, 0));
        SampleClipOnGameObject(sampled, *m_Clip, c.time);
        EXPECT_FLOAT_EQ(Hips(sampled).GetLocalPosition().y, c.y) << c.time << " mode " << c.wrapMode;
    }
}

// Covers both ways a clip is sampled. Which one applies depends on the clip as well as on the
// object: a legacy clip goes curve by curve even where there is an Animator, and a clip with
// compiled curves goes through the Animator only where there is one.
TEST_F(SampleAnimationTest, LegacyClipsAndObjectsWithoutAnAnimatorAreSampledCurveByCurve)
{
    AnimationClip* legacy = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    legacy->Reset();
    m_Objects.push_back(legacy->GetInstanceID());
    Vector3Curve rise;
    rise.path = "Hips";
    rise.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
    rise.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(0, 3, 0)));
    legacy->GetPositionCurves().push_back(rise);
    // Runs after the curve is added, so that the load step sees it.
    legacy->OnLoaded(0);
    ASSERT_FALSE(legacy->IsAnimatorMotion());

    Velto::GameObject& plain = MakeRig("Plain", false);
    Velto::GameObject& animated = MakeRig("Animated", true);
    for (Velto::GameObject* go : {&plain, &animated})
    {
        SampleClipOnGameObject(*go, *legacy, 0.5F);
        // Halfway between keys at 0 and 3. Easing with flat tangents is symmetric, so the middle
        // is still 1.5.
        EXPECT_FLOAT_EQ(Hips(*go).GetLocalPosition().y, 1.5F) << go->GetName();
    }
    // The Animator does not take a legacy clip, so it builds nothing for it.
    EXPECT_EQ(AnimatorOf(animated).GetSamplingSet().m_Bindings, nullptr);
    // The animator's clip with a legacy curve beside its compiled ones: an Animator that takes the
    // clip samples no legacy curve; without one only the legacy curve is read.
    Vector3Curve grow;
    grow.path = "Hips";
    grow.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(1, 1, 1)));
    grow.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(3, 3, 3)));
    m_Clip->GetScaleCurves().push_back(grow);
    // Loaded again, because the clip has just gained a curve.
    m_Clip->OnLoaded(0);
    SampleClipOnGameObject(animated, *m_Clip, 0.25F);
    EXPECT_FLOAT_EQ(Hips(animated).GetLocalPosition().y, 1.25F);
    // The new curve would have scaled the hips above 1, so an unchanged scale shows it was not
    // read.
    EXPECT_FLOAT_EQ(Hips(animated).GetLocalScale().x, 1.0F);
    SampleClipOnGameObject(plain, *m_Clip, 0.25F);
    // Left from the legacy clip sampled above; the compiled position curve, which would give 1.25,
    // does not reach this object.
    EXPECT_FLOAT_EQ(Hips(plain).GetLocalPosition().y, 1.5F);
    // At a quarter of the way the flat tangents give about 0.156 instead of 0.25, so the scale is
    // near 1.31.
    EXPECT_GT(Hips(plain).GetLocalScale().x, 1.1F); // eased: the keys have flat tangents
    // The switch is a compiled curve as well, so it does nothing here.
    EXPECT_FALSE(HipsAnimationEnabled(plain));
}

// Destroys bound objects between samples, first a child and then the Animator itself. The root
// slides 4 units a second, so its x shows whether a sample still reached it.
TEST_F(SampleAnimationTest, ObjectsLeavingTheHierarchyAreLetGoOf)
{
    Velto::GameObject& sampled = MakeRig("Sampled", true);
    SampleClipOnGameObject(sampled, *m_Clip, 0.5F);
    ASSERT_FLOAT_EQ(sampled.GetTransform()->GetLocalPosition().x, 2.0F);
    // The hips go while the sample's set still holds them; the next sample binds what is there.
    DestroyGameObjectHierarchy(*Hips(sampled).GetGameObject());
    // The hips' curves have no target any more, but the root's still has to be applied: 0.75 * 4 =
    // 3.
    SampleClipOnGameObject(sampled, *m_Clip, 0.75F);
    EXPECT_FLOAT_EQ(sampled.GetTransform()->GetLocalPosition().x, 3.0F);
    // And the animator goes with its sample's set still built.
    DestroyObjectChecked(&AnimatorOf(sampled));
    SampleClipOnGameObject(sampled, *m_Clip, 0.25F);
    // Without an Animator only legacy curves are read and this clip has none, so x stays at 3
    // instead of going to 1.
    EXPECT_FLOAT_EQ(sampled.GetTransform()->GetLocalPosition().x, 3.0F);
}

// Adds a human avatar built from the mannequin's hierarchy and description, and creates matching
// transforms on demand. Mannequins made in one test share the avatar, so a played and a sampled
// one can be compared bone by bone.
class HumanSampleTest : public SampleAnimationTest
{
protected:
    void SetUp() override
    {
        SampleAnimationTest::SetUp();
        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Objects.push_back(m_Avatar->GetInstanceID());
        m_Avatar->Reset();
        // BuildAvatar() returns its error as text, and an empty one means success.
        ASSERT_EQ("", BuildAvatar(*m_Avatar, m_Mannequin.hierarchy, m_Mannequin.description, kHumanAvatar,
                                  kBuildSkeletonPoseFromScene));
    }

    // The mannequin's transforms, with an Animator on its root playing `controller` (or nothing).
    Animator& MakeMannequin(AnimatorController* controller)
    {
        // Runs parallel to the hierarchy's nodes, so that a node's parent index also finds its
        // transform. A parent has to come before its children in the list.
        std::vector<Transform*> nodes;
        for (const HierarchyNode& node : m_Mannequin.hierarchy.m_Nodes)
        {
            Velto::GameObject* go = CreateGameObjectWithComponents(node.m_Name.c_str(), "Transform", nullptr);
            Transform& t = *go->GetTransform();
            // A negative parent index marks a root, and only that goes to m_Roots, because
            // destroying it takes the rest along.
            if (node.m_Parent >= 0)
                t.SetParent(nodes[size_t(node.m_Parent)], kSetParentKeepLocalValues);
            else
                m_Roots.push_back(go);
            // Only the positions are copied; rotation and scale stay as the new transforms have
            // them.
            t.SetLocalPosition(Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
            nodes.push_back(&t);
        }
        core::string error;
        // Node 0 has to be the root, since the Animator is to stand above all the bones.
        Animator& animator = *static_cast<Animator*>(
            AddComponent(*nodes[0]->GetGameObject(), kClassIDAnimator, nullptr, &error));
        animator.SetAvatar(m_Avatar);
        animator.SetRuntimeAnimatorController(controller);
        return animator;
    }
    // Searches depth first with a stack of its own and returns the first exact match. An unknown
    // name records a failure and returns the root, so that the caller still gets a valid
    // transform.
    static Transform& Bone(Animator& animator, const char* name)
    {
        std::vector<Transform*> pending{animator.GetGameObject()->GetTransform()};
        while (!pending.empty())
        {
            Transform* t = pending.back();
            pending.pop_back();
            if (std::strcmp(t->GetName(), name) == 0)
                return *t;
            for (int c = 0; c < t->GetChildCount(); ++c)
                pending.push_back(t->GetChild(c));
        }
        ADD_FAILURE() << name;
        return *animator.GetGameObject()->GetTransform();
    }

    // Ready before SetUp() runs, which builds the avatar from it.
    Mannequin m_Mannequin;
    Avatar* m_Avatar = nullptr;
};

// Samples a muscle clip onto a mannequin without a controller and compares its limbs with those of
// a twin that plays the clip. Halfway through, the leg muscles stand at 0.5 and -0.5, and the
// arm's passes through 0.
TEST_F(HumanSampleTest, AHumanoidClipBendsTheLimbsAsTheEvaluationDoes)
{
    AnimationClip* kick = Compile("clip Kick stop 1\n"
                                  "muscle \"Left Upper Leg Front-Back\" at 0 0 at 1 1\n"
                                  "muscle \"Right Lower Leg Stretch\" at 0 0 at 1 -1\n"
                                  "muscle \"Left Arm Down-Up\" at 0 0.5 at 1 -0.5\n");
    ASSERT_NE(kick, nullptr);
    AnimatorController& kicking =
        Controller("controller Kick\nmachine M\nstate Kick noikonfeet clip Kick\nlayer L machine M\n", *kick);
    Animator& played = MakeMannequin(&kicking);
    Animator& sampled = MakeMannequin(nullptr);
    const char* const bones[] = {"LeftUpLeg", "RightLeg", "LeftArm"};
    // Taken before anything poses the mannequin, to compare with at the end.
    const Quaternionf rest = Bone(sampled, "LeftUpLeg").GetLocalRotation();
    Frame(0.5F);
    SampleClipOnGameObject(*sampled.GetGameObject(), *kick, 0.5F);
    for (const char* bone : bones)
    {
        const Quaternionf expected = Bone(played, bone).GetLocalRotation();
        const Quaternionf got = Bone(sampled, bone).GetLocalRotation();
        // A looser tolerance than for the plain rig, as these rotations are worked out from muscle
        // values instead of being read from curves.
        EXPECT_LT(Difference(got, expected), 1e-4F)
            << bone << " (" << got.x << "," << got.y << "," << got.z << "," << got.w << ") against ("
            << expected.x << "," << expected.y << "," << expected.z << "," << expected.w << ")";
    }
    // The twins would also agree if neither had moved, so the leg must have left its rest
    // rotation.
    EXPECT_GT(Difference(Bone(sampled, "LeftUpLeg").GetLocalRotation(), rest), 1e-2F);

    // A humanoid clip without compiled curves puts the character in the default human pose and
    // leaves the clip to the curve-by-curve sampling.
    AnimationClip* empty = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    empty->Reset();
    m_Objects.push_back(empty->GetInstanceID());
    // Makes the clip humanoid although it holds no curves.
    empty->SetAnimationType(AnimationClip::kHumanoid);
    // A quarter turn about z that the default pose has to replace.
    Bone(sampled, "LeftUpLeg").SetLocalRotation(Quaternionf(0.0F, 0.0F, 0.70710677F, 0.70710677F));
    // Called directly because the result matters here: false tells the caller that the clip still
    // needs the curve-by-curve sampling.
    EXPECT_FALSE(sampled.SampleSingleClip(*empty, 0.5F));
    const Quaternionf reset = Bone(sampled, "LeftUpLeg").GetLocalRotation();
    EXPECT_TRUE(std::isfinite(reset.w));
    // The turn set above must be gone, even though the call returned false.
    EXPECT_GT(Difference(reset, Quaternionf(0.0F, 0.0F, 0.70710677F, 0.70710677F)), 1e-2F);
    EXPECT_TRUE(LogText().empty()) << LogText();
}
} // namespace
} // namespace animator_test
