// Animator values bound to the scene: transforms by the hash of their path below the root,
// constant bindings the scene already holds dropped, properties through the binding registry,
// the writers and the destruction watch.
#include "tests/animator/AnimatorTestSupport.h"

#include <limits>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/AnimatorBindings.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Tools/animtool/ClipCompiler.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// A test builds a scene with Node, compiles clip text with Clips and joins the two with Bind. The
// controller has no layers and the avatar is left at its defaults, so the results depend on the
// clips and the scene.
class AnimatorBindingTest : public AnimatorTest
{
protected:
    void TearDown() override
    {
        // The set points at transforms of the scene, so it is freed while the hierarchy still
        // exists. Tests that never call Bind pass null here.
        FreeAnimatorBindingSet(m_Set, m_Allocator);
        for (AnimationClip* clip : m_Clips.clips)
            m_Objects.push_back(clip->GetInstanceID());
        // The ID is looked up first because m_Root would dangle if a test had destroyed the root
        // itself.
        if (m_Root != nullptr && Object::IDToPointer(m_RootID) != nullptr)
            DestroyGameObjectHierarchy(*m_Root);
        AnimatorTest::TearDown();
    }

    // A node without a parent becomes the root that TearDown destroys. A second such call would
    // replace it, so a test should build a single tree.
    Transform& Node(const char* name, Transform* parent,
                    const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Velto::GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& transform = *go->GetTransform();
        if (parent != nullptr)
            transform.SetParent(parent, kSetParentKeepLocalValues);
        else
        {
            m_Root = go;
            m_RootID = go->GetInstanceID();
        }
        // Set after parenting, so the position is local to the parent.
        transform.SetLocalPosition(position);
        return transform;
    }

    // Clip bindings of the described clips under a controller without layers.
    const ControllerClipBindings& Clips(const std::string& text)
    {
        std::string error;
        // EXPECT does not leave the function, which has to return a reference.
        EXPECT_TRUE(CompileClips(text, m_Clips, error)) << error;
        std::vector<PPtr<AnimationClip>> list;
        for (AnimationClip* clip : m_Clips.clips)
            list.push_back(PPtr<AnimationClip>(clip));
        m_ClipBindings = BuildControllerClipBindings(&m_Controller, list, m_Allocator);
        return *m_ClipBindings;
    }

    // Needs an earlier call of Clips, whose result it dereferences. It frees the previous set, so
    // a reference from an earlier Bind is dead afterwards.
    AnimatorBindingSet& Bind(Transform& root, bool allowConstant)
    {
        FreeAnimatorBindingSet(m_Set, m_Allocator);
        m_Set = BindAnimatorValues(*m_ClipBindings, root, m_Avatar, m_Controller, allowConstant, m_Allocator);
        return *m_Set;
    }

    // Declared first and therefore destroyed last, after the members that hold or point to memory
    // taken from it.
    ChainedAllocator m_Allocator{65536};
    ControllerConstant m_Controller;
    AvatarConstant m_Avatar;
    CompiledClips m_Clips;
    ControllerClipBindings* m_ClipBindings = nullptr;
    AnimatorBindingSet* m_Set = nullptr;
    Velto::GameObject* m_Root = nullptr;
    int m_RootID = 0;
};

// Covers a nested path, the root's empty path, two siblings with one name and a path the scene
// lacks.
TEST_F(AnimatorBindingTest, TransformsAreFoundByTheHashOfTheirPath)
{
    // The hash is kept in a running state and complemented at the end. AppendPathHash adds the
    // separator itself, so the two steps give the ID that the binding of "Hips/Spine" carries
    // below.
    EXPECT_EQ(~AppendPathHash(AppendPathHash(kPathHashStart, "Hips"), "Spine"), 0x8C21C2CEu);
    // The empty path hashes to 0, which is the ID looked for when the root is matched below.
    EXPECT_EQ(~kPathHashStart, 0u);

    Transform& root = Node("Root", nullptr);
    Transform& hips = Node("Hips", &root);
    Transform& spine = Node("Spine", &hips);
    Transform& first = Node("Twin", &root);
    Transform& second = Node("Twin", &root);
    Clips("clip A\n"
          "position Hips/Spine at 0 1 0 0 at 1 2 0 0\n"
          "position \"\" at 0 0 5 0 at 1 0 6 0\n"
          "position Twin at 0 0 0 7 at 1 0 0 8\n"
          "position Missing at 0 1 1 1 at 1 2 2 2\n");
    AnimatorBindingSet& set = Bind(root, true);
    // The unmatched path counts as well: it keeps its slot, with a null transform.
    ASSERT_EQ(set.m_TransformCount, 4U);
    const ValueArrayConstant& values = *set.m_Values->m_Constant;
    ValueArray& out = *set.m_Values->m_Values;
    ASSERT_EQ(out.m_PositionCount, 4U);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Slots are identified by ID since their order need not be that of the clip text. Twin and
        // Missing are passed over here and checked after the write.
        const uint32_t id = values.m_ValueArray[i].m_ID;
        const Transform* expected = id == 0x8C21C2CEu ? &spine : id == 0 ? &root : nullptr;
        if (expected == nullptr)
            continue;
        EXPECT_EQ(set.m_Transforms[i].m_Transform, expected);
    }
    EXPECT_EQ(set.m_TransformChangeBits, 3U);
    EXPECT_GE(set.m_OwnPosition, 0);

    // Every bound transform takes its value; the one to skip and the unmatched path are left alone.
    for (uint32_t i = 0; i < out.m_PositionCount; ++i)
        out.m_PositionValues[i] = math::float4{float(i + 1), 0.0F, 0.0F, 0.0F};
    // The last argument names the transform to leave out, so the root stays at 0 although its slot
    // holds a value.
    WriteTransformValues(set, out, &root);
    FlushTransformChanges(root, &set, nullptr);
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
    {
        Transform* bound = set.m_Transforms[i].m_Transform;
        if (bound == &spine || bound == &first)
        {
            // One index serves both arrays because the four bindings all animate a position and
            // nothing else.
            EXPECT_EQ(bound->GetLocalPosition().x, float(i + 1)) << i;
        }
        if (values.m_ValueArray[i].m_ID == AnimationCRC32("Missing", 7))
        {
            EXPECT_EQ(bound, nullptr);
        }
    }
    EXPECT_EQ(root.GetLocalPosition().x, 0.0F);
    EXPECT_EQ(second.GetLocalPosition().x, 0.0F); // the second of the same-named siblings
    // The flush has consumed the change that the write left pending.
    EXPECT_EQ(spine.GetPendingChangeMask(), 0);

    // A destroyed transform unbinds; the bindings after it keep their own values.
    DestroyGameObjectHierarchy(*hips.GetGameObject());
    // The same value goes into all four slots, so the checks do not depend on which slot belonged
    // to the destroyed spine.
    out.m_PositionValues[0] = out.m_PositionValues[1] = out.m_PositionValues[2] = out.m_PositionValues[3] =
        math::float4{9.0F, 0.0F, 0.0F, 0.0F};
    // Nothing is left out this time, so the root takes the 9 too. The spine was destroyed along
    // with hips, and its slot must be passed over.
    WriteTransformValues(set, out, nullptr);
    EXPECT_EQ(first.GetLocalPosition().x, 9.0F);
    EXPECT_EQ(root.GetLocalPosition().x, 9.0F);
}

// Constants are dropped from the end of the binding order, up to the last one that differs from
// the scene.
TEST_F(AnimatorBindingTest, ConstantBindingsTheSceneHoldsAreDropped)
{
    Transform& root = Node("Root", nullptr);
    Transform& a = Node("A", &root, Vector3f(1.0F, 2.0F, 3.0F));
    Transform& b = Node("B", &root);
    Node("Moving", &root);
    // Constants in binding order: A's position, then B's rotation.
    const ControllerClipBindings& clips = Clips("clip C\n"
                                                "position Moving at 0 0 0 0 at 1 1 0 0\n"
                                                "position A at 0 1 2 3\n"
                                                "rotation B at 0 0 30 0\n");
    ASSERT_EQ(clips.m_AnimatedTransformCount, 1U);
    // Three floats for A's position and four for B's rotation. Moving has two keys, so it counts
    // as animated and adds no default.
    ASSERT_EQ(clips.m_DefaultValueCount, 7U);
    // Skips A's three position floats to reach B's rotation in x, y, z, w order. This depends on
    // the binding order noted above.
    const float* q = clips.m_DefaultValues + 3;
    const struct
    {
        float dx; // added to A's scene position x
        float dq; // added to B's scene rotation x
        // Includes Moving, which always stays. A rotation off by 0.5e-5 still matches, one off by
        // 2e-5 does not. When B differs, A is kept too although it matches, giving 3; when A alone
        // differs, B behind it is dropped, giving 2.
        uint32_t kept;
    } cases[] = {{0.0F, 0.0F, 1}, {0.0F, 0.5e-5F, 1}, {0.0F, 2e-5F, 3}, {2e-5F, 0.0F, 2}};
    for (const auto& c : cases)
    {
        a.SetLocalPosition(Vector3f(1.0F + c.dx, 2.0F, 3.0F));
        Quaternionf rotation;
        // The clip's own default plus the offset, so the difference Bind sees is the offset
        // itself.
        rotation.x = q[0] + c.dq;
        rotation.y = q[1];
        rotation.z = q[2];
        rotation.w = q[3];
        b.SetLocalRotation(rotation);
        // The comparison happens while binding, so the scene must be changed first and bound anew
        // for each case.
        AnimatorBindingSet& set = Bind(root, true);
        EXPECT_EQ(set.m_TransformCount, c.kept) << c.dx << " " << c.dq;
        EXPECT_EQ(set.m_Values->m_Constant->m_Count, c.kept);
        EXPECT_EQ(set.m_ConstantBindingsSatisfied, c.kept == 1U);
    }
    // Without constant sampling everything is kept, with the scene values as defaults.
    AnimatorBindingSet& set = Bind(root, false);
    EXPECT_EQ(set.m_TransformCount, 3U);
    EXPECT_FALSE(set.m_ConstantBindingsSatisfied);
    // The last case left A at 1 + 2e-5, while the clip says 1. The float comparison is tight
    // enough to tell them apart, so this default has to come from the scene.
    EXPECT_FLOAT_EQ(set.m_Values->m_Defaults->m_PositionValues[1].x, 1.0F + 2e-5F);
}

// A float curve drives a bool by its magnitude: the switch lies between 0.0009 and 0.0011, and the
// sign does not matter.
TEST_F(AnimatorBindingTest, BoundBoolFieldsTakeTheThreshold)
{
    Transform& root = Node("Root", nullptr);
    Transform& child = Node("Child", &root);
    core::string error;
    Animation* animation =
        static_cast<Animation*>(AddComponent(*child.GetGameObject(), kClassIDAnimation, nullptr, &error));
    ASSERT_NE(animation, nullptr) << error.c_str();
    // Two keys with different values make this an animated property, not a constant that could be
    // dropped.
    Clips("clip E\nfloat Child Animation m_Enabled at 0 0 at 1 1\n");
    AnimatorBindingSet& set = Bind(root, true);
    ASSERT_EQ(set.m_FloatCount, 1U);
    ASSERT_EQ(set.m_Floats[0].kind, int(BoundValue::kBoolField));
    ValueArray& values = *set.m_Values->m_Values;
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0011F, true}, {0.0009F, false}, {-0.0009F, false}, {-0.0011F, true}};
    for (const auto& c : cases)
    {
        values.m_FloatValues[0] = c.value;
        WriteBoundFloats(set, values);
        EXPECT_EQ(animation->GetEnabled(), c.enabled) << c.value;
    }
    // The component going away unbinds the property.
    DestroyObjectChecked(animation);
    // The set was not bound again, so destroying the component must itself have reached the
    // binding.
    EXPECT_EQ(set.m_Floats[0].kind, int(BoundValue::kUnbound));
    // Has no expectation of its own; the write has to pass over the unbound entry without touching
    // the destroyed component.
    WriteBoundFloats(set, values);
}
// Writes a pose with obvious values into a human skeleton and checks which transforms it reaches.
TEST_F(AnimatorBindingTest, HumanNodesTakeThePoseButTheSkeletonRootStays)
{
    Mannequin mannequin;
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    avatar.Reset();
    ASSERT_EQ("", BuildAvatar(avatar, mannequin.hierarchy, mannequin.description, kHumanAvatar, 0));
    const AvatarConstant& constant = *avatar.GetConstant();
    // The scene lacks the left toe.
    std::vector<Transform*> nodes;
    for (const HierarchyNode& node : mannequin.hierarchy.m_Nodes)
    {
        if (node.m_Name == "LeftToe")
        {
            // A placeholder keeps this list in step with the hierarchy, whose parent indices are
            // used to look up transforms.
            nodes.push_back(nullptr);
            continue;
        }
        // Parents must come before their children in the list. A child of the skipped toe would
        // get a null parent and become a new root, so the toe has to be a leaf.
        Transform& t = Node(node.m_Name.c_str(), node.m_Parent >= 0 ? nodes[size_t(node.m_Parent)] : nullptr,
                            Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
        nodes.push_back(&t);
    }
    SkeletonTransformBindings* bindings = BindSkeletonTransforms(*nodes[0], constant, m_Allocator);
    ASSERT_NE(bindings, nullptr);
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    ASSERT_EQ(bindings->m_NodeCount, skeleton.m_Count);
    EXPECT_EQ(bindings->m_ChangeBits, 3U);
    EXPECT_EQ(bindings->m_NodeTransforms[0], nodes[0]);
    SkeletonPose* pose = NewSkeletonPose(skeleton, m_Allocator);
    // 9 in every node, so an untouched transform stands out from a written one.
    for (uint32_t n = 0; n < pose->m_Count; ++n)
        pose->m_X[n].t = math::float4{9.0F, 9.0F, 9.0F, 0.0F};
    // A degenerate node (NaN) is not written either.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pose->m_X[1].t = math::float4{nan, nan, nan, 0.0F};
    pose->m_X[1].q = math::float4{nan, nan, nan, nan};
    Transform* hips = bindings->m_NodeTransforms[1];
    ASSERT_NE(hips, nullptr);
    const Vector3f hipsBefore = hips->GetLocalPosition();
    WriteSkeletonLocalPose(*bindings, *pose);
    EXPECT_EQ(hips->GetLocalPosition().y, hipsBefore.y);
    // Node sets no rotation, so w = 1 shows that the NaN rotation was not written.
    EXPECT_EQ(hips->GetLocalRotation().w, 1.0F);
    EXPECT_EQ(nodes[0]->GetLocalPosition().x, 0.0F); // node 0 is never written
    uint32_t bound = 0;
    // Starts at 2 because node 0 and the NaN node 1 have their own checks above.
    for (uint32_t n = 2; n < bindings->m_NodeCount; ++n)
    {
        Transform* t = bindings->m_NodeTransforms[n];
        if (t == nullptr)
            continue;
        ++bound;
        EXPECT_EQ(t->GetLocalPosition().x, 9.0F) << t->GetName();
        EXPECT_STRNE(t->GetName(), "LeftToe");
    }
    // The list still counts the toe's placeholder, hence three to subtract. An equal count shows
    // that the remaining nodes were bound.
    EXPECT_EQ(bound, uint32_t(nodes.size()) - 3U); // all but the root, the hips and the missing toe
    // These bindings are separate from m_Set, so TearDown does not free them.
    FreeSkeletonTransformBindings(bindings, m_Allocator);
}
} // namespace
} // namespace animator_test
