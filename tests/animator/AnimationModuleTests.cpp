// The animation module on an optimized generic character: bones mapped to skeleton nodes, bone
// matrices from the pose with indices checked, the skinning job, and sampling one clip on an object.
#include "tests/animator/AnimatorTestSupport.h"

#include <string>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/ClipSampling.h"
#include "Runtime/animator/AnimationModule.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/animator/human/Skeleton.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ModuleInterfaces.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Returned by value so it can be pushed straight into a mesh as a bind pose that leaves the node
// matrix as it is.
Matrix4x4f IdentityPose()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Steps one character past each hit, so overlapping matches count too: "aa" is found twice in
// "aaa". The log checks use it to tell a message written once from one written per call.
int Count(const std::string& text, const char* what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Builds Character with Hips below it and Spine below Hips, plus a generic avatar named Stick made
// from that hierarchy. The tests rely on the resulting node numbers: Character 0, Hips 1, Spine 2.
class AnimationModuleTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        m_Character = CreateGameObjectWithComponents("Character", "Transform", nullptr);
        Velto::GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
        hips->GetTransform()->SetParent(m_Character->GetTransform(), kSetParentKeepLocalValues);
        // Local positions add up along the chain, so Spine ends at y = 1 + 0.5 = 1.5 relative to
        // the character. The matrix test expects these sums.
        hips->GetTransform()->SetLocalPosition(Vector3f(0, 1, 0));
        Velto::GameObject* spine = CreateGameObjectWithComponents("Spine", "Transform", nullptr);
        spine->GetTransform()->SetParent(hips->GetTransform(), kSetParentKeepLocalValues);
        spine->GetTransform()->SetLocalPosition(Vector3f(0, 0.5F, 0));
        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Avatar->Reset();
        m_Avatar->SetName("Stick");
        // Recorded before the ASSERT below, which can leave SetUp early; the avatar is then
        // already on the list.
        m_Objects.push_back(m_Avatar->GetInstanceID());
        HumanDescription description;
        // An empty string means the build succeeded. The hierarchy is collected at this point, so
        // the bones have to be parented and placed before this call.
        ASSERT_EQ("", BuildAvatar(*m_Avatar, CollectHierarchy(*m_Character->GetTransform()), description,
                                  kGenericAvatar, 0));
        core::string error;
        m_Animator = static_cast<Animator*>(AddComponent(*m_Character, kClassIDAnimator, nullptr, &error));
        m_Animator->SetAvatar(m_Avatar);
        m_Module = GetIAnimation();
        ASSERT_NE(m_Module, nullptr);
    }
    void TearDown() override
    {
        // Runs even after an ASSERT in SetUp has failed. m_Character is assigned ahead of those
        // ASSERTs, so it can be dereferenced here.
        DestroyGameObjectHierarchy(*m_Character);
        AnimatorTest::TearDown();
    }

    Velto::GameObject* m_Character = nullptr;
    Avatar* m_Avatar = nullptr;
    Animator* m_Animator = nullptr;
    IAnimation* m_Module = nullptr;
};

// Mapping turns path hashes into skeleton node indices in input order and stops at the first hash
// the skeleton lacks.
TEST_F(AnimationModuleTest, BonesMapToSkeletonNodesUpToTheFirstMissingOne)
{
    // Paths start below the root, so the character's own name is not part of them. The second
    // argument is the path length, 10 for "Hips/Spine". The middle hash stands for a bone the
    // skeleton does not have.
    const uint32_t hashes[] = {AnimationCRC32("Hips", 4), 0xDEADBEEFU, AnimationCRC32("Hips/Spine", 10)};
    // 7 is no node of this three-node skeleton, so an entry that still holds it was not written.
    int16_t indices[3] = {7, 7, 7};
    // A hierarchy-keeping animator maps nothing and says nothing.
    EXPECT_FALSE(m_Module->MapBonesToSkeleton(*m_Animator, hashes, 3, indices));
    EXPECT_EQ(indices[0], 7);
    EXPECT_TRUE(LogText().empty()) << LogText();

    m_Animator->SetHasTransformHierarchy(false);
    // A false result can still leave the output partly written: the hit gives 1, the miss gives -1
    // and the third entry keeps its 7. Callers must check the result before using the indices.
    EXPECT_FALSE(m_Module->MapBonesToSkeleton(*m_Animator, hashes, 3, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], -1);
    EXPECT_EQ(indices[2], 7); // not reached
    EXPECT_EQ(Count(LogText(),
                    "The input bones do not match the skeleton of the Avatar(Stick).\nPlease check if "
                    "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                    "attached SkinnedMeshRenderer."),
              1)
        << LogText();

    // Child before parent, to show that the output follows the order of the input and not that of
    // the skeleton: {2, 1}.
    const uint32_t found[] = {AnimationCRC32("Hips/Spine", 10), AnimationCRC32("Hips", 4)};
    EXPECT_TRUE(m_Module->MapBonesToSkeleton(*m_Animator, found, 2, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
}

TEST_F(AnimationModuleTest, BoneMatricesComeFromTheDefaultPoseAndRefuseIndicesOutsideIt)
{
    m_Animator->SetHasTransformHierarchy(false);
    // The offset lies on x while the bones are spread along y, so placement and pose can be
    // checked separately.
    m_Character->GetTransform()->SetPosition(Vector3f(3, 0, 0));
    const uint16_t nodes[] = {2, 1};
    Matrix4x4f matrices[2];
    // Before the first evaluation: the default pose, placed at the animator.
    ASSERT_TRUE(m_Module->CalculateBoneMatrices(*m_Animator, nodes, matrices, 2));
    EXPECT_NEAR(matrices[0].GetPosition().x, 3.0F, 1e-5F);
    EXPECT_NEAR(matrices[0].GetPosition().y, 1.5F, 1e-5F);
    EXPECT_NEAR(matrices[1].GetPosition().y, 1.0F, 1e-5F);

    // A mapping made for a larger skeleton reads nothing past the pose.
    const uint16_t stale[] = {1, 40};
    // A false result still fills the whole output. Index 1 gives Hips at y = 1, and index 40,
    // outside the three nodes, gives a plain identity without the animator's offset of 3.
    EXPECT_FALSE(m_Module->CalculateBoneMatrices(*m_Animator, stale, matrices, 2));
    EXPECT_TRUE(matrices[1].IsIdentity());
    EXPECT_NEAR(matrices[0].GetPosition().y, 1.0F, 1e-5F);

    // The skinning job: the base times pose times bind pose, with the same check.
    memory::TarvelAllocator allocator(kMemAnimation);
    SkeletonPose* pose = NewSkeletonPose(3, allocator);
    // Identity in all three nodes first, so that the translation given to node 1 below is the one
    // pose value that shows in the results.
    for (uint32_t i = 0; i < 3; ++i)
        pose->m_X[i] = math::IdentityXform();
    pose->m_X[1].t = math::float4{0.0F, 2.0F, 0.0F, 0.0F};
    Matrix4x4f binds[2];
    binds[0].SetIdentity();
    binds[1].SetIdentity();
    // Cancels part of the pose: node 1 sits at y = 2 and the bind pose moves by -1, which leaves
    // the y = 1 expected below.
    binds[0].SetTranslate(Vector3f(0, -1, 0));
    SkinMatricesRecord record;
    // The record holds pointers to the pose, indices, bind poses and output, so these must stay
    // alive until the last job call below.
    record.m_Pose = pose;
    record.m_NodeIndices = stale;
    record.m_Base.SetIdentity();
    record.m_Base.SetTranslate(Vector3f(10, 0, 0));
    record.m_BoneCount = 2;
    record.m_BindPoses = binds;
    record.m_Output = matrices;
    // Returns 1 when an index falls outside the pose and 0 when both fit. The bad bone falls back
    // to identity but still gets the base, unlike in CalculateBoneMatrices, hence x = 10 for the
    // second matrix.
    EXPECT_EQ(m_Module->GetSkinningJob()(&record), 1);
    EXPECT_NEAR(matrices[0].GetPosition().x, 10.0F, 1e-5F);
    EXPECT_NEAR(matrices[0].GetPosition().y, 1.0F, 1e-5F);
    EXPECT_NEAR(matrices[1].GetPosition().x, 10.0F, 1e-5F); // identity, then the base
    record.m_NodeIndices = nodes;
    EXPECT_EQ(SkinMatricesJob(&record), 0);
    // Freed through the allocator that made it, after the last job call that reads it.
    FreeSkeletonPose(pose, allocator);
}

// Follows one renderer through a first mapping, a change of skeleton, the loss of the module and
// meshes that cannot be bound.
TEST_F(AnimationModuleTest, TheSkinnedMeshRendererMapsItsBonesThroughTheModuleAndRemapsAStaleMapping)
{
    // Character(0) Hips(1) Spine(2) Prop(3) A(4) B(5); the mesh is skinned to Prop/B alone.
    auto child = [](Transform& parent, const char* name, const Vector3f& at) -> Transform*
    {
        Velto::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        object->GetTransform()->SetParent(&parent, kSetParentKeepLocalValues);
        object->GetTransform()->SetLocalPosition(at);
        return object->GetTransform();
    };
    Transform& root = *m_Character->GetTransform();
    Transform* prop = child(root, "Prop", Vector3f(1, 0, 0));
    Transform* a = child(*prop, "A", Vector3f(0, 1, 0));
    child(*prop, "B", Vector3f(0, 0, 2));
    // Collects the hierarchy at the time of the call, so the same lambda yields a six-node avatar
    // now and a five-node one once A is destroyed.
    auto avatar = [&](const char* name) -> Avatar*
    {
        Avatar* built = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        built->Reset();
        built->SetName(name);
        m_Objects.push_back(built->GetInstanceID());
        HumanDescription description;
        // EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ("", BuildAvatar(*built, CollectHierarchy(root), description, kGenericAvatar, 0));
        return built;
    };
    m_Animator->SetAvatar(avatar("Big"));
    m_Animator->SetHasTransformHierarchy(false);
    root.SetPosition(Vector3f(3, 0, 0));

    core::string error;
    auto* skin = static_cast<SkinnedMeshRenderer*>(
        AddComponent(*m_Character, kClassIDSkinnedMeshRenderer, nullptr, &error));
    ASSERT_NE(skin, nullptr) << error.c_str();
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Objects.push_back(mesh->GetInstanceID());
    mesh->GetBoneNameHashesForWrite().PushBack(AnimationCRC32("Prop/B", 6));
    mesh->GetBindposesForWrite().PushBack(IdentityPose());
    skin->SetMesh(mesh);

    Matrix4x4f bone;
    // No mapping was requested beforehand; computing the matrices creates it on demand.
    ASSERT_TRUE(skin->ComputeBoneMatrices(&bone, 1));
    // The braces make a vector with the single element 5, not five elements.
    ASSERT_EQ(skin->GetSkeletonIndices(), std::vector<uint16_t>{5});
    // Root x of 3 plus Prop's local 1; z is B's own local 2.
    EXPECT_NEAR(bone.GetPosition().x, 4.0F, 1e-5F);
    EXPECT_NEAR(bone.GetPosition().z, 2.0F, 1e-5F);

    // Another skeleton without A: node 5 lies past its pose, so the renderer maps again.
    DestroyGameObjectHierarchy(*a->GetGameObject());
    // Built after A is gone, so B moves from node 5 to node 4, the last of five nodes.
    m_Animator->SetAvatar(avatar("Small"));
    root.SetPosition(Vector3f(-3, 0, 0));
    ASSERT_TRUE(skin->ComputeBoneMatrices(&bone, 1));
    EXPECT_EQ(skin->GetSkeletonIndices(), std::vector<uint16_t>{4});
    // -3 + 1. The root moved as well, so a matrix left over from the previous call would still
    // show 4 and fail.
    EXPECT_NEAR(bone.GetPosition().x, -2.0F, 1e-5F);
    EXPECT_NEAR(bone.GetPosition().z, 2.0F, 1e-5F);
    // The remap succeeded, so the stale index must not have produced a mismatch message.
    EXPECT_TRUE(LogText().empty()) << LogText();

    // Without the module the bones are transforms again, and this renderer has none.
    SetSkinnedMeshAnimation(nullptr);
    EXPECT_FALSE(skin->ComputeBoneMatrices(&bone, 1));
    // With the module back, the same renderer and mesh work again without another SetMesh.
    CreateAnimationModule();
    EXPECT_TRUE(skin->ComputeBoneMatrices(&bone, 1));

    // A bone missing from the skeleton: no matrices, and the mismatch is logged once, not every frame.
    Mesh* other = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Objects.push_back(other->GetInstanceID());
    // A was destroyed before the Small avatar was built, so this path has no node in it.
    other->GetBoneNameHashesForWrite().PushBack(AnimationCRC32("Prop/A", 6));
    other->GetBindposesForWrite().PushBack(IdentityPose());
    skin->SetMesh(other);
    EXPECT_FALSE(skin->ComputeBoneMatrices(&bone, 1));
    EXPECT_FALSE(skin->ComputeBoneMatrices(&bone, 1));
    // A failed mapping leaves no partial list of indices behind.
    EXPECT_TRUE(skin->GetSkeletonIndices().empty());
    EXPECT_EQ(Count(LogText(), "The input bones do not match the skeleton of the Avatar(Small)."), 1)
        << LogText();

    // Bind poses and bone names that disagree in number: no binding, one error naming the problem.
    for (int poses : {0, 2})
    {
        // A new mesh with one bone name per round, paired with too few bind poses (0) and then too
        // many (2).
        Mesh* uneven = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Objects.push_back(uneven->GetInstanceID());
        uneven->GetBoneNameHashesForWrite().PushBack(AnimationCRC32("Prop/B", 6));
        for (int i = 0; i < poses; ++i)
            uneven->GetBindposesForWrite().PushBack(IdentityPose());
        skin->SetMesh(uneven);
        // Cleared after SetMesh, so the single message counted below has to come from the two
        // compute calls.
        LogText().clear();
        EXPECT_FALSE(skin->ComputeBoneMatrices(&bone, 1)) << poses;
        EXPECT_FALSE(skin->ComputeBoneMatrices(&bone, 1)) << poses;
        EXPECT_EQ(Count(LogText(), "Bones do not match bindpose."), 1) << poses << ": " << LogText();
    }
}

// Samples a clip directly on the object and checks two edge cases, a rotation that cannot be
// normalized and a curve with one key.
TEST_F(AnimationModuleTest, SamplingAClipWritesAZeroRotationAsIdentityAndSkipsOneKeyCurves)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    clip->Reset();
    m_Objects.push_back(clip->GetInstanceID());
    QuaternionCurve zero;
    zero.path = "Hips";
    // Both keys are zero, so the value halfway between them is zero too and has no direction to
    // normalize.
    zero.curve.AddKey(KeyframeTpl<Quaternionf>(0.0F, Quaternionf(0, 0, 0, 0)));
    zero.curve.AddKey(KeyframeTpl<Quaternionf>(1.0F, Quaternionf(0, 0, 0, 0)));
    clip->GetRotationCurves().push_back(zero);
    QuaternionCurve single;
    single.path = "Hips/Spine";
    // A half turn about y, far from the spine's starting rotation, so applying this key would be
    // noticed.
    single.curve.AddKey(KeyframeTpl<Quaternionf>(0.0F, Quaternionf(0, 1, 0, 0)));
    clip->GetRotationCurves().push_back(single);
    // Called once both curves are in the clip and before it is sampled.
    clip->OnLoaded(0);

    Transform& hips = *m_Character->GetTransform()->GetChild(0);
    Transform& spine = *hips.GetChild(0);
    // A quarter turn about y as the starting value. If the zero curve were skipped instead of
    // written as identity, y would stay at 0.707.
    hips.SetLocalRotation(Quaternionf(0.0F, 0.70710677F, 0.0F, 0.70710677F));
    const Quaternionf spineBefore = spine.GetLocalRotation();
    SampleClipOnGameObject(*m_Character, *clip, 0.5F);
    EXPECT_EQ(hips.GetLocalRotation().w, 1.0F);
    EXPECT_EQ(hips.GetLocalRotation().y, 0.0F);
    EXPECT_EQ(spine.GetLocalRotation().y, spineBefore.y);
    EXPECT_EQ(spine.GetLocalRotation().w, spineBefore.w);
}
} // namespace
} // namespace animator_test
