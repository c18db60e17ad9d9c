// The Animator component on a small hierarchy: its serialized fields, its place in the manager's
// lists, and the update pass that evaluates its controller and writes the clip's values to the
// transforms.
#include "tests/animator/AnimatorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Runtime/animation/AnimationClip.h"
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
// The text the fixture compiles into its controller. Later tests lean on the parameter kinds: Jump
// and Flag take each other's calls, plumless shares its hash with another name, and Curved is
// named by the clip's float curve, which makes it read-only for scripts. The one state refers to
// clip Idle only by name, so SetUp must still put the compiled clip into the controller's slot.
const char* const kController = "controller Bob\n"
                                "parameter Speed float 0\nparameter Count int 0\nparameter Jump trigger\n"
                                "parameter Flag bool\nparameter plumless float 0\nparameter Curved float 0\n"
                                "machine Base\nstate Idle loop clip Idle\nlayer Base machine Base\n";
// The hips bob between 1 and 2 over a second; the root's own position is animated too; a curve
// drives the parameter Curved.
const char* const kClips = "clip Idle stop 1 loop\n"
                           "position Hips at 0 0 1 0 at 1 0 2 0\n"
                           "position \"\" at 0 0 0 0 at 1 4 0 0\n"
                           "float \"\" Animator Curved at 0 1 at 1 2\n";

// Every test gets a freshly compiled clip and controller, and its animators share that controller.
// The test owns the hierarchies through m_Roots, while clips, controllers and avatars are kept as
// instance IDs in the base fixture.
class AnimatorComponentTest : public AnimatorTest
{
protected:
    // Each step feeds the next: the clip is compiled, the controller text is compiled into an
    // object with one clip slot, the slot is pointed at the clip, and only then do
    // CheckConsistency and OnLoaded run. The clip bindings checked at the end depend on the clip
    // being in its slot by then. A failed ASSERT here keeps the test body from running, but
    // TearDown still does.
    void SetUp() override
    {
        AnimatorTest::SetUp();
        std::string error;
        ASSERT_TRUE(CompileClips(kClips, m_Clips, error)) << error;
        for (AnimationClip* clip : m_Clips.clips)
            m_Objects.push_back(clip->GetInstanceID());
        m_Controller = &MakeController("Bob");
        ASSERT_TRUE(CompileController(kController, *m_Controller, error)) << error;
        ASSERT_EQ(m_Controller->GetAnimationClips().size(), 1U);
        // The compiled controller has a slot for each clip, one here, but the clip object comes
        // from the other compiler, so the two are joined by hand.
        m_Controller->GetAnimationClips()[0] = PPtr<AnimationClip>(m_Clips.clips[0]);
        m_Controller->CheckConsistency();
        m_Controller->OnLoaded(0);
        ASSERT_NE(m_Controller->GetControllerClipBindings(), nullptr);
    }
    // Hierarchies go first, while the controller and clips their animators point to still exist. A
    // test that destroys a root itself has to take it out of m_Roots as well, or it would be
    // destroyed a second time here.
    void TearDown() override
    {
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        AnimatorTest::TearDown();
    }

    // Root (with the animator) and its child Hips.
    Animator& MakeAnimated(const char* name, int updateMode = 0)
    {
        // The nullptr ends the variable-length list of component names.
        Velto::GameObject* root = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Roots.push_back(root);
        Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
        // The child is in place before the controller is set, so the clip's path Hips has a
        // transform to bind to.
        hips->GetTransform()->SetParent(root->GetTransform(), kSetParentKeepLocalValues);
        core::string error;
        Animator* animator = static_cast<Animator*>(AddComponent(*root, kClassIDAnimator, nullptr, &error));
        // This is EXPECT and not ASSERT because the function returns a reference, and ASSERT can
        // only be used in functions returning void.
        EXPECT_NE(animator, nullptr) << error.c_str();
        EXPECT_TRUE(animator->GetEnabled()); // a new component starts enabled
        // The mode is set before the controller, so the animator already has it when the
        // controller brings it into one of the manager's lists.
        animator->SetUpdateMode(updateMode);
        animator->SetRuntimeAnimatorController(m_Controller);
        return *animator;
    }
    // Takes the first child, so Hips has to be attached before any other child. The test that adds
    // Mid below an animated root keeps to this: Mid becomes child 1.
    static Transform& Hips(Animator& animator)
    {
        return *animator.GetGameObject()->GetTransform()->GetChild(0);
    }
    // One whole frame for the normal list: the state machines advance in the evaluate stage and
    // the values reach the transforms in the write stage, with the same times given to both. The
    // physics list is not run. Tests that must look at an animator between the stages call the two
    // functions themselves.
    static void Frame(float dt, float unscaled, float scale)
    {
        GetAnimatorManager()->NormalEvaluate(dt, unscaled, scale);
        GetAnimatorManager()->NormalWrite(dt, unscaled, scale);
    }

    // Holds plain pointers to the clips; their IDs are in m_Objects. Tests reach through it to
    // modify the clip or give it events.
    CompiledClips m_Clips;
    AnimatorController* m_Controller = nullptr;
    std::vector<Velto::GameObject*> m_Roots;
};

// Checks the end of the serialized data by counting back from its last byte, so the test does not
// depend on the length of what comes before, such as the references.
TEST_F(AnimatorComponentTest, FieldsAreWrittenInTheirOrder)
{
    Animator& animator = MakeAnimated("Written");
    animator.SetApplyRootMotion(false);
    animator.SetUpdateMode(Animator::kUpdateUnscaled);
    const DynamicArray<uint8_t> data = WriteEntry(animator);
    // ... culling mode, update mode, apply root motion, align, hierarchy flag, sampling flag.
    const size_t n = data.Size();
    // Also guards the reads below: n is unsigned, so n - 14 would wrap around to a huge offset for
    // shorter data.
    ASSERT_GE(n, 14U);
    // The 14 bytes are 4 for the culling mode, 4 for the update mode, 1 for root motion, 3 of
    // padding and 1 for each of the two flags. That puts root motion at n - 6 and the flags at n -
    // 2 and n - 1, after the padding at n - 5 to n - 3.
    EXPECT_EQ(WordAt(data, n - 14), 0U);
    EXPECT_EQ(WordAt(data, n - 10), 2U);
    EXPECT_EQ(data.begin()[n - 6], 0);
    EXPECT_EQ(data.begin()[n - 2], 1);
    EXPECT_EQ(data.begin()[n - 1], 1);
    // And back: the fields land where they came from.
    animator.SetApplyRootMotion(true);
    // The value in the animator now differs from the stored one, so the false found below can only
    // come from the read. ReadEntry is given a copy because data is const.
    DynamicArray<uint8_t> copy = data;
    ReadEntry(animator, copy);
    EXPECT_FALSE(animator.GetApplyRootMotion());
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), m_Controller);
    EXPECT_EQ(animator.GetClassID(), 95);
}

// An animator is in the normal list or the physics list depending on its update mode, and in
// neither without a controller. m_NormalListIndex is its own position in the normal list, or -1
// when it is not there, and the manager has to keep it right when entries move.
TEST_F(AnimatorComponentTest, ManagerListsFollowControllerAndUpdateMode)
{
    Animator& normal = MakeAnimated("Normal");
    Animator& physics = MakeAnimated("Physics", Animator::kUpdatePhysics);
    Animator& odd = MakeAnimated("Odd", 3);
    AnimatorManager& manager = *GetAnimatorManager();
    EXPECT_NE(normal.m_NormalListIndex, -1);
    EXPECT_NE(odd.m_NormalListIndex, -1); // every mode but physics is normal
    EXPECT_EQ(physics.m_NormalListIndex, -1);
    ASSERT_EQ(manager.GetPhysicsList().size(), 1U);

    // A fixed step of 0 skips the physics list; the normal list is not touched by the fixed step.
    const float before = Hips(physics).GetLocalPosition().y;
    manager.PhysicsEvaluate(0.0F);
    manager.PhysicsWrite(0.0F);
    EXPECT_EQ(Hips(physics).GetLocalPosition().y, before);
    // The physics step alone drives this animator: a quarter of the way from 1 to 2 gives 1.25.
    // The normal animator's hips stay at the 0 they were created with, although the clip never
    // goes below 1.
    manager.PhysicsEvaluate(0.25F);
    manager.PhysicsWrite(0.25F);
    EXPECT_FLOAT_EQ(Hips(physics).GetLocalPosition().y, 1.25F);
    EXPECT_EQ(Hips(normal).GetLocalPosition().y, 0.0F);

    // Without a controller the animator leaves the lists; the last entry takes its place.
    normal.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(normal.m_NormalListIndex, -1);
    // The list was normal at 0 and odd at 1. Removing normal moves the last entry into the gap
    // instead of shifting the list, so odd's stored index has to change from 1 to 0 along with it.
    EXPECT_EQ(odd.m_NormalListIndex, 0);
    EXPECT_EQ(manager.GetNormalList().size(), 1U);
    // No controller means no runtime set can be built, and the call reports that by returning
    // false.
    EXPECT_FALSE(normal.EnsureRuntimeSet());
}

TEST_F(AnimatorComponentTest, FramesWriteTheClipToTheHierarchy)
{
    Animator& animator = MakeAnimated("Bob");
    Transform& hips = Hips(animator);
    Transform& root = *animator.GetGameObject()->GetTransform();
    Frame(0.25F, 0.25F, 1.0F);
    // After 0.25 s the hips are at 1 + 0.25 * (2 - 1) = 1.25 and the root's x is at 0.25 * 4 = 1.
    EXPECT_FLOAT_EQ(hips.GetLocalPosition().y, 1.25F);
    EXPECT_FLOAT_EQ(root.GetLocalPosition().x, 1.0F); // the own binding, applied on the main thread
    EXPECT_EQ(hips.GetPendingChangeMask(), 0);
    Frame(0.5F, 0.5F, 1.0F);
    // Time adds up over frames: 0.25 + 0.5 = 0.75 of the loop, so y is 1.75.
    EXPECT_FLOAT_EQ(hips.GetLocalPosition().y, 1.75F);
    // A generic avatar without a root bone has no root motion.
    EXPECT_EQ(animator.GetDeltaPosition().x, 0.0F);
    EXPECT_EQ(animator.GetDeltaRotation().w, 1.0F);
    EXPECT_FALSE(animator.GetRuntimeSet().m_Memory->m_FirstEval);

    // The controller changing its clips drops the set; the next frame rebuilds it.
    m_Clips.clips[0]->ClipWasModified(false);
    EXPECT_EQ(animator.GetRuntimeSet().m_Memory, nullptr);
    Frame(0.25F, 0.25F, 1.0F);
    // Time starts over at 0 with the new set, which gives 1.25. Had the old time been kept, 0.75 +
    // 0.25 would have reached the end of the loop.
    EXPECT_FLOAT_EQ(hips.GetLocalPosition().y, 1.25F); // a fresh state machine
}

// Scaled animators advance by the first time and unscaled ones by the second. With a time scale of
// 0 the pass still runs as long as unscaled time passes.
TEST_F(AnimatorComponentTest, StoppedTimeMovesOnlyUnscaledAnimators)
{
    Animator& scaled = MakeAnimated("Scaled");
    Animator& unscaled = MakeAnimated("Unscaled", Animator::kUpdateUnscaled);
    Frame(0.0F, 0.25F, 0.0F);
    EXPECT_FLOAT_EQ(Hips(unscaled).GetLocalPosition().y, 1.25F);
    // The hips were created at y = 0 and the clip starts at 1, so a value of 1 shows the scaled
    // animator was evaluated and written even though its time did not move.
    EXPECT_FLOAT_EQ(Hips(scaled).GetLocalPosition().y, 1.0F); // evaluated at time 0
    // Nothing runs when no time passes at all.
    Frame(0.0F, 0.0F, 0.0F);
    EXPECT_FLOAT_EQ(Hips(unscaled).GetLocalPosition().y, 1.25F);
}
// Writing one animator's values can deactivate the object of another that is still waiting in the
// same pass. The list shrinks and the other's runtime memory is freed while the pass is going on,
// so the pass must notice this before it touches that animator.
TEST_F(AnimatorComponentTest, AnAnimatorSwitchedOffByAnotherMidPassIsSkipped)
{
    // Parent's clip switches Mid off; Kid below it has an animator of its own, later in the list.
    std::string error;
    CompiledClips off;
    // A single key at time 0 holds the value 0 for the whole clip, so Mid is switched off by the
    // first write.
    ASSERT_TRUE(CompileClips("clip Off stop 1\nfloat Mid GameObject m_IsActive at 0 0\n", off, error))
        << error;
    for (AnimationClip* clip : off.clips)
        m_Objects.push_back(clip->GetInstanceID());
    AnimatorController& switching = MakeController("Switch");
    ASSERT_TRUE(CompileController("controller Switch\nmachine M\nstate Off clip Off\nlayer L machine M\n",
                                  switching, error))
        << error;
    switching.GetAnimationClips()[0] = PPtr<AnimationClip>(off.clips[0]);
    switching.CheckConsistency();
    switching.OnLoaded(0);

    // Starts with the shared controller and gets the switching one further down, once Mid exists
    // for the clip's path to find. Mid, Kid and the second Hips hang below this root and are
    // destroyed with it, so they are not added to m_Roots.
    Animator& parent = MakeAnimated("Parent");
    Velto::GameObject* mid = CreateGameObjectWithComponents("Mid", "Transform", nullptr);
    mid->GetTransform()->SetParent(parent.GetGameObject()->GetTransform(), kSetParentKeepLocalValues);
    Velto::GameObject* kid = CreateGameObjectWithComponents("Kid", "Transform", nullptr);
    kid->GetTransform()->SetParent(mid->GetTransform(), kSetParentKeepLocalValues);
    Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
    hips->GetTransform()->SetParent(kid->GetTransform(), kSetParentKeepLocalValues);
    core::string text;
    Animator& child = *static_cast<Animator*>(AddComponent(*kid, kClassIDAnimator, nullptr, &text));
    child.SetEnabled(true);
    child.SetRuntimeAnimatorController(m_Controller);
    parent.SetRuntimeAnimatorController(&switching);
    ASSERT_EQ(GetAnimatorManager()->GetNormalList().size(), 2U);
    // The case depends on this order: the child has to come after the parent, so that it is still
    // to be written when Mid goes off.
    ASSERT_EQ(GetAnimatorManager()->GetNormalList()[1], &child);

    Frame(0.25F, 0.25F, 1.0F);
    EXPECT_FALSE(mid->IsSelfActive());
    // Kid is inactive because of its parent Mid. That is enough to take its animator off the list
    // and free its runtime set.
    EXPECT_EQ(child.m_NormalListIndex, -1);
    EXPECT_EQ(GetAnimatorManager()->GetNormalList().size(), 1U);
    EXPECT_EQ(child.GetRuntimeSet().m_Memory, nullptr);
    // A second frame has to run with the shortened list.
    Frame(0.25F, 0.25F, 1.0F);
}

// Drives a full human avatar from muscle curves. Root motion moves the object and the muscles turn
// the bones, so the test checks both the distance covered and the rotation of one leg.
TEST_F(AnimatorComponentTest, AHumanoidWalksItsBonesAndMovesByItsRootMotion)
{
    std::string error;
    CompiledClips walk;
    // MotionT.z covers 1.5 in the one-second loop. The curves with one key hold still: an
    // unrotated motion and body, and a body height of 1. The leg muscle goes from 0 to 1, so its
    // rotation differs from frame to frame.
    ASSERT_TRUE(CompileClips("clip Walk stop 1 loop\n"
                             "muscle MotionT.z at 0 0 at 1 1.5\nmuscle MotionQ.w at 0 1\n"
                             "muscle RootT.y at 0 1\nmuscle RootQ.w at 0 1\n"
                             "muscle \"Left Upper Leg Front-Back\" at 0 0 at 1 1\n",
                             walk, error))
        << error;
    for (AnimationClip* clip : walk.clips)
        m_Objects.push_back(clip->GetInstanceID());
    AnimatorController& walking = MakeController("Walking");
    ASSERT_TRUE(CompileController(
        "controller Walking\nmachine M\nstate Walk loop clip Walk\nlayer L machine M\n", walking, error))
        << error;
    walking.GetAnimationClips()[0] = PPtr<AnimationClip>(walk.clips[0]);
    walking.CheckConsistency();
    walking.OnLoaded(0);

    Mannequin mannequin;
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    avatar.Reset();
    // BuildAvatar returns its error as text, and an empty text means success.
    ASSERT_EQ("", BuildAvatar(avatar, mannequin.hierarchy, mannequin.description, kHumanAvatar,
                              kBuildSkeletonPoseFromScene));
    // The distances expected below are multiples of the human scale. A scale near 0 would let them
    // pass within their tolerance without any movement.
    ASSERT_GT(avatar.GetHumanScale(), 0.5F);
    std::vector<Transform*> nodes;
    // Builds the scene's transforms from the same hierarchy the avatar was built from, so names
    // and parents agree. A parent must come before its children in m_Nodes, since it is looked up
    // among the transforms made so far. Only parentless nodes go into m_Roots.
    for (const HierarchyNode& node : mannequin.hierarchy.m_Nodes)
    {
        Velto::GameObject* go = CreateGameObjectWithComponents(node.m_Name.c_str(), "Transform", nullptr);
        Transform& t = *go->GetTransform();
        if (node.m_Parent >= 0)
            t.SetParent(nodes[size_t(node.m_Parent)], kSetParentKeepLocalValues);
        else
            m_Roots.push_back(go);
        t.SetLocalPosition(Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
        nodes.push_back(&t);
    }
    core::string text;
    Animator& animator =
        *static_cast<Animator*>(AddComponent(*nodes[0]->GetGameObject(), kClassIDAnimator, nullptr, &text));
    animator.SetEnabled(true);
    animator.SetAvatar(&avatar);
    animator.SetRuntimeAnimatorController(&walking);
    Transform* upLeg = nullptr;
    for (Transform* t : nodes)
        if (std::strcmp(t->GetName(), "LeftUpLeg") == 0)
            upLeg = t;
    ASSERT_NE(upLeg, nullptr);
    // Taken before the first frame, while the leg still has the rotation it was created with.
    const Quaternionf rest = upLeg->GetLocalRotation();

    Frame(0.5F, 0.5F, 1.0F);
    // Half a second of 1.5 m/s at the mannequin's human scale, forward.
    EXPECT_NEAR(animator.GetDeltaPosition().z, 0.75F * avatar.GetHumanScale(), 1e-3F);
    for (Transform* t : nodes)
        EXPECT_TRUE(std::isfinite(t->GetLocalPosition().x) && std::isfinite(t->GetLocalRotation().w))
            << t->GetName();
    EXPECT_NEAR(nodes[0]->GetPosition().z, 0.75F * avatar.GetHumanScale(), 1e-3F);
    const Quaternionf first = upLeg->GetLocalRotation();
    EXPECT_GT(std::fabs(first.x - rest.x) + std::fabs(first.y - rest.y) + std::fabs(first.z - rest.z), 1e-3F);
    Frame(0.25F, 0.25F, 1.0F);
    const Quaternionf second = upLeg->GetLocalRotation();
    EXPECT_GT(std::fabs(second.x - first.x) + std::fabs(second.y - first.y) + std::fabs(second.z - first.z),
              1e-3F);

    // Through the loop's wraps the figure keeps walking: three whole loops go three loops' distance.
    for (int frame = 0; frame < 9; ++frame)
    {
        Frame(0.25F, 0.25F, 1.0F);
        // Checks every frame because the wrap is the hard part. In the step that ends at 1.0 the
        // clip's z falls from 1.125 back to 0, and a plain difference would send the figure
        // backwards by 1.125 times its scale.
        EXPECT_GT(animator.GetDeltaPosition().z, 0.0F) << "frame " << frame;
    }
    // The frames add up to 0.5 + 0.25 + 9 * 0.25 = 3 s, and 3 * 1.5 = 4.5. The tolerance is wider
    // than before because rounding errors of eleven frames add up.
    EXPECT_NEAR(nodes[0]->GetPosition().z, 4.5F * avatar.GetHumanScale(), 1e-2F);
}

// With culling mode 1 an invisible animator still evaluates, so its time and root motion go on,
// but the values for the hierarchy below are held back. Visibility follows the events of the
// renderers below the animator.
TEST_F(AnimatorComponentTest, CulledAnimatorsEvaluateButAreWrittenOnlyWhileARendererShows)
{
    // No renderer in the hierarchy: never written, yet the state advances and the root moves.
    Animator& bare = MakeAnimated("Bare");
    bare.SetCullingMode(1);
    EXPECT_FALSE(bare.IsVisible());
    Frame(0.25F, 0.25F, 1.0F);
    EXPECT_EQ(Hips(bare).GetLocalPosition().y, 0.0F);
    EXPECT_FLOAT_EQ(bare.GetGameObject()->GetTransform()->GetLocalPosition().x, 1.0F);

    // One renderer on the hips: written while it shows; destroying it hides the animator again.
    Animator& shown = MakeAnimated("Shown");
    core::string error;
    Object* renderer = AddComponent(*Hips(shown).GetGameObject(), kClassIDMeshRenderer, nullptr, &error);
    ASSERT_NE(renderer, nullptr) << error.c_str();
    shown.SetCullingMode(1);
    EXPECT_TRUE(shown.IsVisible()); // left as it was until the renderer reports
    renderer->InvokeEventCallbacks(kEventRendererBecameInvisible);
    EXPECT_FALSE(shown.IsVisible());
    renderer->InvokeEventCallbacks(kEventRendererBecameVisible);
    EXPECT_TRUE(shown.IsVisible());
    Frame(0.25F, 0.25F, 1.0F);
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.25F);
    DestroyObjectChecked(renderer);
    EXPECT_FALSE(shown.IsVisible());
    Frame(0.25F, 0.25F, 1.0F);
    // The state is now at 0.5 and a write would have given 1.5. The 1.25 of the last visible frame
    // stays.
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.25F);
    shown.SetCullingMode(0);
    // Mode 0 does not ask for renderers, so the animator counts as visible without one.
    EXPECT_TRUE(shown.IsVisible());
}

TEST_F(AnimatorComponentTest, AnAnimatorComingIntoViewIsBroughtUpToDateAtOnce)
{
    Animator& shown = MakeAnimated("Shown");
    core::string error;
    Object* renderer = AddComponent(*Hips(shown).GetGameObject(), kClassIDMeshRenderer, nullptr, &error);
    ASSERT_NE(renderer, nullptr) << error.c_str();
    shown.SetCullingMode(1);
    renderer->InvokeEventCallbacks(kEventRendererBecameInvisible);
    // The update on becoming visible happens inside the event, where no caller passes in any
    // times, so it asks this source for them. The previous source is kept and put back at the end
    // so that later tests are unaffected. Nothing in between may leave the test early, which is
    // why only EXPECT is used from here on.
    const AnimatorLoopTimeSource previous = SetAnimatorLoopTimeSource(
        [] {
            return AnimatorLoopTimes{0.25F, 0.25F, 1.0F, 0.02F};
        });
    // Never evaluated: evaluated by the frame's time and written.
    renderer->InvokeEventCallbacks(kEventRendererBecameVisible);
    // No frame has run yet: the 0.25 s comes from the time source and gives 1.25.
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.25F);
    // Evaluated while hidden: written from that evaluation, not evaluated again.
    renderer->InvokeEventCallbacks(kEventRendererBecameInvisible);
    Frame(0.25F, 0.25F, 1.0F);
    // Evaluated to 0.5 by the frame but not written while hidden.
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.25F);
    renderer->InvokeEventCallbacks(kEventRendererBecameVisible);
    // 1.5 is the value at 0.5. Evaluating again with the source's 0.25 would have given 1.75.
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.5F);
    // Already visible: nothing more.
    renderer->InvokeEventCallbacks(kEventRendererBecameVisible);
    EXPECT_FLOAT_EQ(Hips(shown).GetLocalPosition().y, 1.5F);
    SetAnimatorLoopTimeSource(previous);
}

TEST_F(AnimatorComponentTest, StatsCountTheControllersClipsAndCurves)
{
    Animator& animator = MakeAnimated("Counted");
    // Two position bindings of three curves each and one float, all keyed over time.
    EXPECT_EQ(std::string(animator.GetStats().c_str()),
              "Clip Count: 1\nCurves Pos: 2 Rot: 0 Scale: 0 Muscles: 0 Generic: 1 PPtr: 0\n"
              "Curves Count: 7 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 7 (100.0%)\n");
    animator.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(std::string(animator.GetStats().c_str()), "Not initialized");
}

TEST_F(AnimatorComponentTest, TheAvatarRootFollowsTheTransformByChangeMask)
{
    Animator& animator = MakeAnimated("Moved");
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    Transform& root = *animator.GetGameObject()->GetTransform();
    // A reference into the runtime set's memory, so each check below sees the current value
    // without fetching it again. It holds only as long as the set is not rebuilt.
    const math::xform& x = animator.GetRuntimeSet().m_Memory->m_AvatarX;
    root.SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F)); // notified with its own mask
    EXPECT_EQ(x.t.z, 3.0F);
    // The deferred setter sends no notification, so the stored root stays behind until
    // TransformChanged is called by hand. Mask 0x4 does not cover a position change and leaves z
    // at 3; mask 0x1 does and brings it to 5.
    root.SetLocalPositionDeferred(Vector3f(5.0F, 5.0F, 5.0F));
    animator.TransformChanged(0x4);
    EXPECT_EQ(x.t.z, 3.0F);
    animator.TransformChanged(0x1);
    EXPECT_EQ(x.t.z, 5.0F);
    root.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    EXPECT_EQ(x.s.x, 2.0F);
}

TEST_F(AnimatorComponentTest, ParametersAnswerWithTheirResultCodesInOrder)
{
    // Built by hand because MakeAnimated would set a controller, and this animator must have none.
    Velto::GameObject* bare = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    m_Roots.push_back(bare);
    core::string error;
    Animator& none = *static_cast<Animator*>(AddComponent(*bare, kClassIDAnimator, nullptr, &error));
    // Starts at 1 so that the 0 expected below shows the failed read wrote to it. The 7 in i
    // further down serves the same purpose.
    float f = 1.0F;
    EXPECT_EQ(none.SetFloat(AnimatorParameterId("Speed"), 1.0F), kParameterNotInitialized);
    EXPECT_EQ(none.GetFloat(AnimatorParameterId("Speed"), f), kParameterNotInitialized);
    EXPECT_EQ(f, 0.0F);

    Animator& animator = MakeAnimated("Params");
    ASSERT_TRUE(animator.EnsureRuntimeSet());
    const uint32_t speed = AnimatorParameterId("Speed");
    int32_t i = 7;
    bool b = true;
    // The calls run while the table is being filled. C++ evaluates the entries of a braced list
    // from first to last, so Jump is set before it is read, and i and b hold their final values
    // once the table is complete.
    const struct
    {
        int result;
        int expected;
        const char* text;
    } cases[] = {
        {animator.SetFloat(AnimatorParameterId("Missing"), 1.0F), kParameterDoesNotExist,
         "Parameter 'Missing' does not exist."},
        {animator.SetFloat(AnimatorParameterId("Curved"), 5.0F), kParameterControlledByCurve,
         "Parameter 'Curved' is controlled by a curve."},
        {animator.SetFloat(AnimatorParameterId("Count"), 1.0F), kParameterTypeMismatch,
         "Parameter type 'Count' does not match."},
        {animator.GetInteger(speed, i), kParameterTypeMismatch, "Parameter type 'Speed' does not match."},
        {animator.IsParameterControlledByCurve(AnimatorParameterId("Curved")), kParameterControlledByCurve,
         "Parameter 'Curved' is controlled by a curve."},
        {animator.IsParameterControlledByCurve(speed), kParameterOK, ""},
        {animator.SetBool(AnimatorParameterId("Jump"), true), kParameterOK, ""}, // a bool call on a trigger
        {animator.GetBool(AnimatorParameterId("Jump"), b), kParameterOK, ""},
        {animator.ResetTrigger(AnimatorParameterId("Flag")), kParameterOK, ""}, // a trigger call on a bool
        {animator.SetInteger(AnimatorParameterId("Count"), 3), kParameterOK, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, c.expected) << c.text;
        // Cuts the parameter's name out of the expected text, so it is written only once: from
        // "Parameter 'Missing' does not exist." the part between the quotes, Missing. An empty
        // text, for success, gives an empty name.
        const char* name = std::strchr(c.text, '\'') != nullptr ? std::strchr(c.text, '\'') + 1 : "";
        const std::string shown(name, std::strcspn(name, "'"));
        EXPECT_EQ(AnimatorParameterResultText(c.result, shown.c_str(), 0), c.text);
    }
    EXPECT_EQ(i, 0); // a failed read gives 0
    EXPECT_TRUE(b);
    EXPECT_EQ(animator.GetInteger(AnimatorParameterId("Count"), i), kParameterOK);
    EXPECT_EQ(i, 3);
    // Without a name the message shows the hash, printed as a signed number: 0x80000001 is
    // 2147483649, and minus 4294967296 that is -2147483647.
    EXPECT_EQ(AnimatorParameterResultText(kParameterDoesNotExist, nullptr, 0x80000001u),
              "Parameter 'Hash -2147483647' does not exist.");

    // Damped from 0 toward 1 over 0.1 s with a damp time of 0.1: half way; the step's sign is ignored.
    EXPECT_EQ(animator.SetFloatDamped(speed, 1.0F, 0.1F, -0.1F), kParameterOK);
    EXPECT_EQ(animator.GetFloat(speed, f), kParameterOK);
    EXPECT_FLOAT_EQ(f, 0.5F);
    // "plumless" and "buckeroo" share one CRC-32: both names reach the one parameter.
    EXPECT_EQ(AnimatorParameterId("plumless"), AnimatorParameterId("buckeroo"));
    // The controller declares no parameter called buckeroo. The call succeeds because parameters
    // are found by hash and names are not compared.
    EXPECT_EQ(animator.SetFloat(AnimatorParameterId("buckeroo"), 2.5F), kParameterOK);
    EXPECT_EQ(animator.GetFloat(AnimatorParameterId("plumless"), f), kParameterOK);
    EXPECT_EQ(f, 2.5F);

    // The curve keeps its parameter: after a frame it holds the curve's value.
    Frame(0.5F, 0.5F, 1.0F);
    EXPECT_EQ(animator.GetFloat(AnimatorParameterId("Curved"), f), kParameterOK);
    // The curve runs from 1 to 2, so it is 1.5 at half time. The 5 refused earlier left no trace.
    EXPECT_FLOAT_EQ(f, 1.5F);
}
} // namespace

namespace
{
// What the event hook saw, and what a handler does to the animator inside the pass.
struct EventProbe
{
    std::vector<std::pair<std::string, float>> fired;
    std::function<void(Animator&)> action;
};
// The hook is a plain function with no argument leading back to the test, so it finds the probe
// here. It is set only while an AnimatorEventTest is running.
EventProbe* s_Probe = nullptr;

// Records each event before running the action, because the action may destroy the animator whose
// name is read here. A target that is not an animator is recorded as "?".
void RecordEvent(AnimationEvent& event, AnimationState*, Velto::Component* target)
{
    Animator* animator = dynamic_cast<Animator*>(target);
    s_Probe->fired.emplace_back(animator != nullptr ? animator->GetGameObject()->GetName() : "?", event.time);
    if (s_Probe->action && animator != nullptr)
    {
        // Moved out and cleared before the call, so an event fired from within the action, or by
        // the next animator in the pass, does not run it again.
        auto action = std::move(s_Probe->action);
        s_Probe->action = nullptr;
        action(*animator);
    }
}

class AnimatorEventTest : public AnimatorComponentTest
{
protected:
    // The base has to run first, since it compiles the clip that gets the events. The events are
    // in the clip before any animator is made.
    void SetUp() override
    {
        AnimatorComponentTest::SetUp();
        AnimationEvent events[2];
        events[0].time = 0.1F;
        events[0].functionName = "Early";
        events[1].time = 0.6F;
        events[1].functionName = "Late";
        m_Clips.clips[0]->SetEvents(events, 2);
        s_Probe = &m_Probe;
        SetAnimationEventDispatch(&RecordEvent);
    }
    void TearDown() override
    {
        // The hook is removed before the probe pointer is cleared, because RecordEvent uses that
        // pointer without checking it.
        SetAnimationEventDispatch(nullptr);
        s_Probe = nullptr;
        AnimatorComponentTest::TearDown();
    }
    EventProbe m_Probe;
};
} // namespace

TEST_F(AnimatorEventTest, EventsFireFromTheEvaluatedClipOnTheAnimator)
{
    MakeAnimated("Bob");
    Frame(0.25F, 0.25F, 1.0F);
    // The step from 0 to 0.25 passes the event at 0.1 but not the one at 0.6.
    ASSERT_EQ(m_Probe.fired.size(), 1U);
    EXPECT_EQ(m_Probe.fired[0].first, "Bob");
    EXPECT_FLOAT_EQ(m_Probe.fired[0].second, 0.1F);
    Frame(0.25F, 0.25F, 1.0F); // 0.25 to 0.5: none
    EXPECT_EQ(m_Probe.fired.size(), 1U);
    // The early event would come round again at 1.1, which this step does not reach.
    Frame(0.5F, 0.5F, 1.0F); // 0.5 to 1.0 (looping): the late one
    ASSERT_EQ(m_Probe.fired.size(), 2U);
    EXPECT_FLOAT_EQ(m_Probe.fired[1].second, 0.6F);
}

// Changes asked for during the evaluate pass are put off until it ends, because the pass is still
// using the animator's memory. Each case uses a new pair of animators, makes one such change from
// First's event, and looks at the state between the evaluate and write stages.
TEST_F(AnimatorEventTest, AnEventHandlerChangingItsAnimatorLeavesThePassSafe)
{
    // Each handler runs in the first animator's evaluate stage; the second must still be written.
    struct Case
    {
        const char* name;
        std::function<void(Animator&)> action;
        bool setAfterPass; // the first animator's runtime set once the evaluate pass has ended
    };
    // A local copy, so that the lambda can capture the pointer by value.
    AnimatorController* other = m_Controller;
    const Case cases[] = {
        {"clear",
         [](Animator& a)
         {
             a.ClearRuntimeSet();
             EXPECT_NE(a.GetRuntimeSet().m_Memory, nullptr); // freed once the pass is over
         },
         false},
        {"rebuild", [](Animator& a) { a.BuildRuntimeSet(); }, true},
        {"controller",
         [other](Animator& a)
         {
             a.SetRuntimeAnimatorController(nullptr);
             a.SetRuntimeAnimatorController(other);
         },
         true},
        {"disable", [](Animator& a) { a.GetGameObject()->Deactivate(); }, false},
        {"reentrant update",
         [](Animator& a)
         {
             Animator* self = &a;
             // A pass inside a pass is refused with a log message. It changes nothing, so this is
             // the one case whose set generation stays the same.
             GetAnimatorManager()->UpdateBatch(&self, 1, 0.1F, true, true, 0.0F);
         },
         true},
        {"destroy",
         [this](Animator& a)
         {
             Velto::GameObject* go = a.GetGameObject();
             // Taken out of m_Roots before it is destroyed, since the loop below destroys whatever
             // is still listed.
             m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), go));
             DestroyGameObjectHierarchy(*go);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator& first = MakeAnimated("First");
        Animator& second = MakeAnimated("Second");
        // The reference may be dead after the pass, so the ID is kept to ask whether the animator
        // still exists.
        const int firstID = first.GetInstanceID();
        const uint32_t generation = first.GetRuntimeSetGeneration();
        LogText().clear();
        m_Probe.fired.clear();
        m_Probe.action = c.action;
        GetAnimatorManager()->NormalEvaluate(0.25F, 0.25F, 1.0F);
        // One event from each animator: whatever First's handler did, Second was still evaluated
        // in the same pass.
        EXPECT_EQ(m_Probe.fired.size(), 2U);
        if (Object::IDToPointer(firstID) != nullptr)
        {
            EXPECT_EQ(first.GetRuntimeSet().m_Memory != nullptr, c.setAfterPass);
            // Put-off changes are carried out by the end of the evaluate pass, so the write stage
            // does not find any waiting.
            EXPECT_FALSE(first.HasDeferredRuntimeSetChange());
            const bool reentrant = std::string(c.name) == "reentrant update";
            EXPECT_EQ(first.GetRuntimeSetGeneration() != generation, !reentrant);
            EXPECT_EQ(LogText().find("an update pass is already running") != std::string::npos, reentrant);
        }
        GetAnimatorManager()->NormalWrite(0.25F, 0.25F, 1.0F);
        EXPECT_FLOAT_EQ(Hips(second).GetLocalPosition().y, 1.25F);
        Frame(0.25F, 0.25F, 1.0F); // and the next frame runs as usual
        // Empties the manager's lists of this case's animators, so First comes first again in the
        // next one.
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        m_Roots.clear();
    }
}
} // namespace animator_test
