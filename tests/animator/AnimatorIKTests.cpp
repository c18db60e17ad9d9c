// A walking humanoid's root, body and IK goals as the script calls reach them, and target matching:
// the window placed in the state's loop, the root steered onto the target, and the match ended by a
// transition.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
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
// Counts the places where the text occurs, moving on one character after each hit. The tests use
// it to check how many times a message was logged.
int Count(const std::string& text, const char* what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// There is no shared controller here: each test calls MakeWalker with the text it needs. m_Avatar
// and m_Nodes describe the walker made last, so a test that makes a second one loses the first
// from Node().
class AnimatorIKTest : public AnimatorTest
{
protected:
    void TearDown() override
    {
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        AnimatorTest::TearDown();
    }

    // The mannequin walking forward at 1.5 a second and raising its left arm (one-second loop), with
    // the controller given.
    // With `holder`, the animator sits on a parent of that name above the rig.
    Animator& MakeWalker(const char* controllerText, const char* holder = nullptr)
    {
        std::string error;
        CompiledClips walk;
        EXPECT_TRUE(CompileClips("clip Walk stop 1 loop\n"
                                 "muscle MotionT.z at 0 0 at 1 1.5\nmuscle MotionQ.w at 0 1\n"
                                 "muscle RootT.y at 0 1\nmuscle RootQ.w at 0 1\n"
                                 "muscle \"Left Arm Down-Up\" at 0 0 at 1 1\n",
                                 walk, error))
            << error;
        for (AnimationClip* clip : walk.clips)
            m_Objects.push_back(clip->GetInstanceID());
        AnimatorController& controller = MakeController("Walking");
        EXPECT_TRUE(CompileController(controllerText, controller, error)) << error;
        // Every slot gets the same clip, whatever its state is called. A controller with two
        // states, such as Walk and Run, therefore plays the walk in both.
        for (PPtr<AnimationClip>& slot : controller.GetAnimationClips())
            slot = PPtr<AnimationClip>(walk.clips[0]);
        controller.CheckConsistency();
        controller.OnLoaded(0);

        Mannequin mannequin;
        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Objects.push_back(m_Avatar->GetInstanceID());
        m_Avatar->Reset();
        EXPECT_EQ("", BuildAvatar(*m_Avatar, mannequin.hierarchy, mannequin.description, kHumanAvatar,
                                  kBuildSkeletonPoseFromScene));
        // Pointers from an earlier walker are dropped, as its transforms may already be destroyed.
        m_Nodes.clear();
        // Each parent has to come before its children in m_Nodes, because it is looked up among
        // the transforms made so far.
        for (const HierarchyNode& node : mannequin.hierarchy.m_Nodes)
        {
            Velto::GameObject* go = CreateGameObjectWithComponents(node.m_Name.c_str(), "Transform", nullptr);
            Transform& t = *go->GetTransform();
            if (node.m_Parent >= 0)
                t.SetParent(m_Nodes[size_t(node.m_Parent)], kSetParentKeepLocalValues);
            else
                m_Roots.push_back(go);
            t.SetLocalPosition(Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
            m_Nodes.push_back(&t);
        }
        Velto::GameObject* carrier = m_Nodes[0]->GetGameObject();
        if (holder != nullptr)
        {
            carrier = CreateGameObjectWithComponents(holder, "Transform", nullptr);
            m_Nodes[0]->SetParent(carrier->GetTransform(), kSetParentKeepLocalValues);
            // The last entry is the rig's root, pushed in the loop above. The holder takes its
            // place because destroying the holder takes the rig with it; listing both would
            // destroy the rig twice.
            m_Roots.back() = carrier;
        }
        core::string text;
        Animator& animator =
            *static_cast<Animator*>(AddComponent(*carrier, kClassIDAnimator, nullptr, &text));
        animator.SetAvatar(m_Avatar);
        animator.SetRuntimeAnimatorController(&controller);
        // Built here so that tests can read the set's input, output and memory before the first
        // frame.
        EXPECT_TRUE(animator.EnsureRuntimeSet());
        return animator;
    }
    // Looks for the name a transform has now, so a renamed bone is found only under its new name.
    // Returns nullptr if there is none.
    Transform* Node(const char* name) const
    {
        for (Transform* t : m_Nodes)
            if (std::strcmp(t->GetName(), name) == 0)
                return t;
        return nullptr;
    }
    // Scaled and unscaled time are the same here, at a time scale of 1.
    static void Frame(float dt)
    {
        GetAnimatorManager()->NormalEvaluate(dt, dt, 1.0F);
        GetAnimatorManager()->NormalWrite(dt, dt, 1.0F);
    }
    // Refers to the state machine memory inside the runtime set, so the result must not be kept
    // past a rebuild of the set.
    static const StateMachineRunMemory& LayerZero(Animator& animator)
    {
        return *animator.GetRuntimeSet().m_Memory->m_ControllerMemory->m_StateMachineMemory[0];
    }

    Avatar* m_Avatar = nullptr;
    std::vector<Transform*> m_Nodes;
    std::vector<Velto::GameObject*> m_Roots;
};

const char* const kWalker = "controller Walking\nmachine M\nstate Walk loop clip Walk\nlayer L machine M\n";
} // namespace

// Goals 0 to 3 are valid. Outside them the getters answer with a default value, the setters do
// nothing, and each call logs one message.
TEST_F(AnimatorIKTest, GoalCallsRefuseIndicesOutsideTheFourGoals)
{
    Animator& animator = MakeWalker(kWalker);
    Frame(0.1F);
    const HumanPose& pose = *animator.GetRuntimeSet().m_Output->m_FullPose;
    // The pose is compared as raw bytes, so a setter writing just before or after the goal array
    // would show up too, not only a changed goal.
    std::vector<unsigned char> before(sizeof(HumanPose));
    std::memcpy(before.data(), &pose, sizeof(HumanPose));
    // The indices just outside either end, and the smallest int. That one is written as a
    // subtraction because 2147483648 does not fit an int.
    for (int goal : {-1, 4, -2147483647 - 1})
    {
        SCOPED_TRACE(goal);
        LogText().clear();
        EXPECT_EQ(animator.GetIKPosition(goal), Vector3f());
        EXPECT_EQ(animator.GetIKRotation(goal), Quaternionf());
        EXPECT_EQ(animator.GetIKPositionWeight(goal), 0.0F);
        EXPECT_EQ(animator.GetIKRotationWeight(goal), 0.0F);
        animator.SetIKPosition(goal, Vector3f(9, 9, 9));
        animator.SetIKRotation(goal, Quaternionf(0, 1, 0, 0));
        animator.SetIKPositionWeight(goal, 1.0F);
        animator.SetIKRotationWeight(goal, 1.0F);
        // Four getters and four setters, one message each.
        EXPECT_EQ(Count(LogText(), "Invalid Goal Index"), 8) << LogText();
    }
    // Nothing was written, in the goals or next to them.
    EXPECT_EQ(std::memcmp(before.data(), &pose, sizeof(HumanPose)), 0);
}

TEST_F(AnimatorIKTest, GoalsBodyAndRootStoreWhatTheyAreGiven)
{
    Animator& animator = MakeWalker(kWalker);
    Frame(0.1F);
    animator.SetIKPosition(2, Vector3f(-0.5F, 1.25F, 0.5F));
    EXPECT_EQ(animator.GetIKPosition(2), Vector3f(-0.5F, 1.25F, 0.5F));
    // Rotations come back as given, in every goal's frame.
    const Quaternionf given(0.18257419F, 0.36514837F, 0.54772256F, 0.73029674F);
    for (int goal = 0; goal < 4; ++goal)
    {
        animator.SetIKRotation(goal, given);
        const Quaternionf back = animator.GetIKRotation(goal);
        EXPECT_NEAR(back.x, given.x, 1e-5F) << goal;
        EXPECT_NEAR(back.w, given.w, 1e-5F) << goal;
        animator.SetIKPositionWeight(goal, 0.25F);
        EXPECT_EQ(animator.GetIKPositionWeight(goal), 0.25F);
    }
    // The stored values fit the first weight multiplied into the three after it: 0.5 itself, then
    // 0.5 * 1, 0.5 * 1 and 0.5 * 0.
    animator.SetLookAtWeight(0.5F, 1.0F, 1.0F, 0.0F, 0.5F);
    const math::float4& look = animator.GetRuntimeSet().m_Output->m_FullPose->m_LookAtWeight;
    EXPECT_EQ(look.x, 0.5F);
    EXPECT_EQ(look.y, 0.5F);
    EXPECT_EQ(look.z, 0.5F);
    EXPECT_EQ(look.w, 0.0F);
    animator.SetBodyPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(animator.GetBodyPosition(), Vector3f(1, 2, 3));
    animator.SetRootPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(animator.GetRootPosition(), Vector3f(4, 5, 6));
    animator.SetRootRotation(Quaternionf(0, 0, 0, 2)); // stored as given, read normalized
    EXPECT_EQ(animator.GetRootRotation().w, 1.0F);
    // A bone's transform, and none for a bone the avatar lacks.
    EXPECT_EQ(animator.GetBoneTransform(17), Node("LeftHand"));
    EXPECT_TRUE(animator.IsBoneTransform(Node("LeftHand")));
    EXPECT_EQ(animator.GetBoneTransform(23), nullptr); // no jaw
    EXPECT_EQ(animator.GetBoneTransform(-1), nullptr);
    EXPECT_EQ(animator.GetBoneTransform(54), nullptr);

    // A generic animator has no body and ignores goals.
    Velto::GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    m_Roots.push_back(plain);
    core::string text;
    Animator& generic = *static_cast<Animator*>(AddComponent(*plain, kClassIDAnimator, nullptr, &text));
    // The same controller without an avatar, so the only difference is that this animator is not
    // human. The setters are ignored and the getters give defaults.
    generic.SetRuntimeAnimatorController(animator.GetRuntimeAnimatorController());
    ASSERT_TRUE(generic.EnsureRuntimeSet());
    generic.SetBodyRotation(Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(generic.GetBodyRotation(), Quaternionf());
    generic.SetIKPosition(0, Vector3f(1, 1, 1));
    EXPECT_EQ(generic.GetIKPosition(0), Vector3f());
}

// The window is given as 0.3 to 0.6 of a loop and is placed by the state's current time. At 2.4 it
// lies at 2.3 to 2.6 and has begun, so it starts now and ends at 2.6. At 2.7 this loop's window is
// over, so the next one, 3.3 to 3.6, is taken. At 0.1 it is still ahead, at 0.3 to 0.6.
TEST_F(AnimatorIKTest, MatchTargetPlacesItsWindowInTheStatesCurrentLoop)
{
    struct Case
    {
        float now, start, target; // normalized times
    };
    for (const Case& c : {Case{2.4F, 2.4F, 2.6F}, Case{2.7F, 3.3F, 3.6F}, Case{0.1F, 0.3F, 0.6F}})
    {
        SCOPED_TRACE(c.now);
        Animator& animator = MakeWalker(kWalker);
        // One step as long as the wanted time: the clip lasts a second, so seconds and normalized
        // time are the same number.
        Frame(c.now);
        ASSERT_NEAR(LayerZero(animator).m_CurrentStatePreviousTime, c.now, 1e-5F);
        animator.MatchTarget(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 0), 0, math::float4{1, 1, 1, 0}, 0.3F,
                             0.6F);
        ASSERT_TRUE(animator.IsMatchingTarget());
        EXPECT_NEAR(animator.GetMatchState().startTime, c.start, 1e-5F);
        EXPECT_NEAR(animator.GetRuntimeSet().m_Input->m_TargetTime, c.target, 1e-5F);
        EXPECT_EQ(animator.GetMatchState().rotation.w, 1.0F); // a zero rotation is the identity
        EXPECT_EQ(animator.GetRuntimeSet().m_Input->m_TargetIndex, 0);
        // Another request while matching changes nothing; an interrupt allows one.
        animator.MatchTarget(Vector3f(), Quaternionf(), 1, math::float4{1, 1, 1, 0}, 0.0F, 0.9F);
        EXPECT_EQ(animator.GetRuntimeSet().m_Input->m_TargetIndex, 0);
        animator.InterruptMatchTarget(false);
        EXPECT_FALSE(animator.IsMatchingTarget());
        animator.MatchTarget(Vector3f(), Quaternionf(), 1, math::float4{1, 1, 1, 0}, 0.0F, 0.9F);
        EXPECT_EQ(animator.GetRuntimeSet().m_Input->m_TargetIndex, 1);
        LogText().clear();
        // The second match is still running, so the call logs a warning but stores its index.
        animator.SetTarget(2, 0.5F);
        EXPECT_EQ(Count(LogText(), "Calling Animator::SetTarget while already Matching Target"), 1);
        EXPECT_EQ(animator.GetRuntimeSet().m_Input->m_TargetIndex, 2); // stored all the same
        // The index is checked before anything else matters: 6 is reported although a match is
        // already running.
        animator.MatchTarget(Vector3f(), Quaternionf(), 6, math::float4{1, 1, 1, 0}, 0.0F, 0.9F);
        EXPECT_EQ(Count(LogText(), "Invalid Target Index"), 1);
        // Each case needs a walker whose state starts at 0, so this one goes before the next is
        // made.
        for (Velto::GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        m_Roots.clear();
    }
}

TEST_F(AnimatorIKTest, AMatchSteersTheRootOntoTheTargetByTheEndOfItsWindow)
{
    Animator& animator = MakeWalker(kWalker);
    Transform& root = *animator.GetGameObject()->GetTransform();
    Frame(0.1F);
    // Walking alone would reach z = 0.75 * scale at time 0.5; the match asks for (1, 0, 2) there.
    animator.MatchTarget(Vector3f(1, 0, 2), Quaternionf(), 0, math::float4{1, 1, 1, 0}, 0.1F, 0.5F);
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1F);
    // Nobody interrupts the match; it ends by itself when the window is over.
    EXPECT_FALSE(animator.IsMatchingTarget());
    EXPECT_NEAR(root.GetPosition().x, 1.0F, 1e-3F);
    EXPECT_NEAR(root.GetPosition().z, 2.0F, 1e-3F);
    // After the window the walk goes on from there.
    Frame(0.1F);
    // The walk only moves along z, so x keeps the value the match gave it while z grows.
    EXPECT_NEAR(root.GetPosition().x, 1.0F, 1e-3F);
    EXPECT_GT(root.GetPosition().z, 2.0F);
}

// A transition on layer 0 cuts a match short. The root is then moved the rest of the way in that
// same frame instead of being left halfway.
TEST_F(AnimatorIKTest, AMatchEndsInTheFrameLayerZeroEntersATransition)
{
    Animator& animator = MakeWalker("controller Walking\nparameter Go trigger\nmachine M\n"
                                    "state Walk loop clip Walk\nstate Run loop clip Walk\n"
                                    "transition Walk Run duration 0.5 when Go if\nlayer L machine M\n");
    Frame(0.1F);
    animator.MatchTarget(Vector3f(5, 0, 0), Quaternionf(), 0, math::float4{1, 1, 1, 0}, 0.1F, 0.9F);
    Frame(0.1F);
    ASSERT_TRUE(animator.IsMatchingTarget()); // a tenth of the way at most
    // Shows the root is still clearly short of 5, so arriving there in the next frame is the
    // transition's doing.
    EXPECT_LT(animator.GetGameObject()->GetTransform()->GetPosition().x, 4.0F);
    animator.SetTrigger(AnimatorParameterId("Go"));
    // The state is at about 0.3, well before the window's end at 0.9, when the trigger starts the
    // transition.
    Frame(0.1F);
    ASSERT_TRUE(LayerZero(animator).m_InTransition);
    EXPECT_FALSE(animator.IsMatchingTarget());
    // Completed at once: the root is where the match asked.
    EXPECT_NEAR(animator.GetGameObject()->GetTransform()->GetPosition().x, 5.0F, 1e-3F);
}
TEST_F(AnimatorIKTest, TheAvatarRootIsTheTransformBelowTheAnimatorThatCarriesTheSkeleton)
{
    Animator& animator = MakeWalker(kWalker, "Character");
    Transform& character = *animator.GetGameObject()->GetTransform();
    // The animator sits on Character, but the avatar's skeleton begins at Mannequin one level
    // below, and that is the transform found.
    EXPECT_EQ(&animator.GetAvatarRoot(), Node("Mannequin"));
    // Five muscle curves: three of one key are constant, the forward motion and the arm streamed.
    EXPECT_EQ(std::string(animator.GetStats().c_str()),
              "Clip Count: 1\nCurves Pos: 0 Rot: 0 Scale: 0 Muscles: 5 Generic: 0 PPtr: 0\n"
              "Curves Count: 5 Constant: 3 (60.0%) Dense: 0 (0.0%) Stream: 2 (40.0%)\n");
    // The bones are bound below it; the root motion moves the animator's own object.
    EXPECT_EQ(animator.GetBoneTransform(17), Node("LeftHand"));
    Frame(0.5F);
    // Half a second at 1.5 gives 0.75 times the human scale. It goes to Character, while Mannequin
    // keeps its local position.
    EXPECT_NEAR(character.GetPosition().z, 0.75F * m_Avatar->GetHumanScale(), 1e-3F);
    EXPECT_EQ(Node("Mannequin")->GetLocalPosition().z, 0.0F);
    // Nothing below that carries it: the animator's own transform.
    for (Velto::GameObject* root : m_Roots)
        DestroyGameObjectHierarchy(*root);
    m_Roots.clear();
    Animator& renamed = MakeWalker(kWalker, "Other");
    // Without a transform called Hips the skeleton no longer matches what is below the animator.
    // The rename comes after MakeWalker has built the runtime set, so the answer must not be one
    // kept from that time.
    Node("Hips")->GetGameObject()->SetName("Pelvis");
    EXPECT_EQ(&renamed.GetAvatarRoot(), renamed.GetGameObject()->GetTransform());
}
TEST_F(AnimatorIKTest, AnOptimizedHierarchyPlacesItsExposedBonesWhereTheFullOneHasThem)
{
    // The reference for the comparison: both animators share avatar and controller and go through
    // the same frames, so their poses must agree at every moment.
    Animator& full = MakeWalker(kWalker);
    // The same avatar on a rig of the root and two exposed bones only.
    Velto::GameObject* rig = CreateGameObjectWithComponents("Mannequin", "Transform", nullptr);
    m_Roots.push_back(rig);
    Transform* exposed[2] = {};
    const char* names[2] = {"Hips", "LeftHand"};
    for (int i = 0; i < 2; ++i)
    {
        exposed[i] = CreateGameObjectWithComponents(names[i], "Transform", nullptr)->GetTransform();
        // The hand hangs directly below the rig with no arm in between, so its place has to be
        // worked out from the avatar's skeleton and cannot come from parent transforms.
        exposed[i]->SetParent(rig->GetTransform(), kSetParentKeepLocalValues);
    }
    // A skinned body named like no bone follows its mesh's root bone, the hips.
    Velto::GameObject* body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
    body->GetTransform()->SetParent(rig->GetTransform(), kSetParentKeepLocalValues);
    core::string added;
    auto* skin =
        static_cast<SkinnedMeshRenderer*>(AddComponent(*body, kClassIDSkinnedMeshRenderer, nullptr, &added));
    ASSERT_NE(skin, nullptr) << added.c_str();
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Objects.push_back(mesh->GetInstanceID());
    // The mesh names its root bone by the hash of the bone's name; the 4 is the length of "Hips".
    mesh->SetRootBoneNameHash(AnimationCRC32("Hips", 4));
    skin->SetMesh(mesh);
    // The full rig stays on x = 0 and this one stands 3 to the side, which is the offset added to
    // the expected positions below.
    rig->GetTransform()->SetPosition(Vector3f(3, 0, 0));
    core::string text;
    Animator& optimized = *static_cast<Animator*>(AddComponent(*rig, kClassIDAnimator, nullptr, &text));
    // Set before the avatar and the controller, so the first runtime set is already built for the
    // optimized form.
    optimized.SetHasTransformHierarchy(false);
    optimized.SetAvatar(m_Avatar);
    optimized.SetRuntimeAnimatorController(full.GetRuntimeAnimatorController());
    ASSERT_TRUE(optimized.EnsureRuntimeSet());
    EXPECT_EQ(&optimized.GetAvatarRoot(), rig->GetTransform());
    EXPECT_EQ(optimized.GetBoneTransform(17), exposed[1]);
    EXPECT_TRUE(optimized.IsBoneTransform(exposed[0]));
    // Only the exposed bones count as bones; the rig's own root does not.
    EXPECT_FALSE(optimized.IsBoneTransform(rig->GetTransform()));
    Frame(0.2F);
    // Kept from time 0.2 to compare with 0.6. The arm rises in between, so a hand placed once and
    // then left alone would fail the check further down.
    const Vector3f firstHand = exposed[1]->GetPosition();
    Frame(0.2F);
    Frame(0.2F);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(names[i]);
        const Vector3f want = Node(names[i])->GetPosition() + Vector3f(3, 0, 0);
        const Vector3f got = exposed[i]->GetPosition();
        EXPECT_NEAR(got.x, want.x, 1e-4F);
        EXPECT_NEAR(got.y, want.y, 1e-4F);
        EXPECT_NEAR(got.z, want.z, 1e-4F);
    }
    EXPECT_GT(std::fabs(exposed[1]->GetPosition().y - firstHand.y), 0.05F); // placed anew each frame
    EXPECT_NEAR(body->GetTransform()->GetPosition().y, exposed[0]->GetPosition().y, 1e-5F);
    EXPECT_NEAR(body->GetTransform()->GetPosition().z, exposed[0]->GetPosition().z, 1e-5F);
    // Back to a full hierarchy: the exposed bones are bound by path again, the hand is not there.
    optimized.SetHasTransformHierarchy(true);
    ASSERT_TRUE(optimized.EnsureRuntimeSet());
    EXPECT_EQ(optimized.GetBoneTransform(17), nullptr);
}
} // namespace animator_test
