// A generic character's hierarchy optimized away and rebuilt from its avatar: exposed and
// component-carrying bones survive at their world pose, missing bones come back at their default
// pose, and avatar paths never reach outside the character.
#include "tests/animator/AnimatorTestSupport.h"

#include <string>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorUtility.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/animator/human/Skeleton.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Builds a small character, bakes an avatar from it while it is whole, and hangs that avatar on an
// Animator. The tests then strip the hierarchy and rebuild it, and compare the result with what
// was set up here.
class HierarchyOptimizationTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        // Character / Hips / (Spine / Head, Leg with a mesh filter), and a World beside it.
        m_World = CreateGameObjectWithComponents("World", "Transform", nullptr);
        m_Character = CreateGameObjectWithComponents("Character", "Transform", nullptr);
        // The character stands off the origin, so a mix-up of world and character space shows up
        // as a wrong position.
        m_Character->GetTransform()->SetLocalPosition(Vector3f(1, 0, 0));
        m_Hips = Child(*m_Character, "Hips", Vector3f(0, 1, 0));
        // A turn of 45 degrees about y (sine and cosine of 22.5 degrees). Bones below the hips
        // therefore need their rotation undone as well as their offset when they change parent.
        m_Hips->GetTransform()->SetLocalRotation(Quaternionf(0.0F, 0.38268343F, 0.0F, 0.92387953F));
        m_Spine = Child(*m_Hips, "Spine", Vector3f(0, 0.5F, 0));
        Child(*m_Spine, "Head", Vector3f(0, 0.25F, 0));
        m_Leg = Child(*m_Hips, "Leg", Vector3f(0.2F, -0.5F, 0), "MeshFilter");

        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Avatar->Reset();
        m_Objects.push_back(m_Avatar->GetInstanceID());
        HumanDescription description;
        // BuildAvatar returns an error text, empty on success. The hierarchy has to be complete at
        // this point, because the avatar is the source of the default poses for bones that are
        // destroyed later.
        ASSERT_EQ("", BuildAvatar(*m_Avatar, CollectHierarchy(*m_Character->GetTransform()), description,
                                  kGenericAvatar, 0));
        core::string error;
        m_Animator = static_cast<Animator*>(AddComponent(*m_Character, kClassIDAnimator, nullptr, &error));
        ASSERT_NE(m_Animator, nullptr) << error.c_str();
        m_Animator->SetAvatar(m_Avatar);
    }
    void TearDown() override
    {
        // Destroying from the top takes along whatever children a test left, rebuilt bones
        // included. World is not under the character, so it needs its own call.
        DestroyGameObjectHierarchy(*m_Character);
        DestroyGameObjectHierarchy(*m_World);
        AnimatorTest::TearDown();
    }
    static Velto::GameObject* Child(Velto::GameObject& parent, const char* name, const Vector3f& at,
                                    const char* extra = nullptr)
    {
        // The component names end at the first null, so a null extra simply ends the list early
        // and the object gets a Transform alone.
        Velto::GameObject* go = CreateGameObjectWithComponents(name, "Transform", extra, nullptr);
        go->GetTransform()->SetParent(parent.GetTransform(), kSetParentKeepLocalValues);
        // Set after parenting, so the position is in the parent's space.
        go->GetTransform()->SetLocalPosition(at);
        return go;
    }
    Transform& Root() { return *m_Character->GetTransform(); }
    static void ExpectNear(const Vector3f& got, const Vector3f& want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-5F);
        EXPECT_NEAR(got.y, want.y, 1e-5F);
        EXPECT_NEAR(got.z, want.z, 1e-5F);
    }

    Velto::GameObject* m_World = nullptr;
    Velto::GameObject* m_Character = nullptr;
    Velto::GameObject* m_Hips = nullptr;
    // Dangles once the hierarchy has been optimized, since the spine is neither exposed nor
    // carries a component; tests must not follow it after that.
    Velto::GameObject* m_Spine = nullptr;
    Velto::GameObject* m_Leg = nullptr;
    Avatar* m_Avatar = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(HierarchyOptimizationTest, OptimizingKeepsExposedAndComponentBonesAtTheirWorldPose)
{
    // World positions are taken before the call, while the bones still hang in the full hierarchy.
    const Vector3f hipsAt = m_Hips->GetTransform()->GetPosition();
    const Vector3f legAt = m_Leg->GetTransform()->GetPosition();
    // The id is saved because the object is about to be destroyed; looking the id up afterwards is
    // the way to ask whether it is gone.
    const int spine = m_Spine->GetInstanceID();
    const core::string exposed[] = {"Hips"};
    OptimizeTransformHierarchy(*m_Character, exposed, 1);

    EXPECT_FALSE(m_Animator->GetHasTransformHierarchy());
    ASSERT_EQ(Root().GetChildCount(), 2);
    EXPECT_EQ(m_Hips->GetTransform()->GetParent(), &Root());
    EXPECT_EQ(m_Leg->GetTransform()->GetParent(), &Root()); // it carries a mesh filter
    ExpectNear(m_Hips->GetTransform()->GetPosition(), hipsAt);
    ExpectNear(m_Leg->GetTransform()->GetPosition(), legAt);
    EXPECT_EQ(Object::IDToPointer(spine), nullptr);
    EXPECT_EQ(Root().FindDescendantByName("Head"), nullptr);

    // Already optimized: nothing changes.
    OptimizeTransformHierarchy(*m_Character, nullptr, 0);
    EXPECT_EQ(Root().GetChildCount(), 2);
}

TEST_F(HierarchyOptimizationTest, DeoptimizingRebuildsMissingBonesAndReusesThoseThatStayed)
{
    const core::string exposed[] = {"Hips"};
    OptimizeTransformHierarchy(*m_Character, exposed, 1);
    DeoptimizeTransformHierarchy(*m_Character);

    EXPECT_TRUE(m_Animator->GetHasTransformHierarchy());
    // Optimizing left two children, the hips and the leg; the leg has moved back under the hips,
    // so one remains.
    EXPECT_EQ(Root().GetChildCount(), 1);
    EXPECT_EQ(Root().FindByPath("Hips"), m_Hips->GetTransform()); // reused, not a second one
    EXPECT_EQ(Root().FindByPath("Hips/Leg"), m_Leg->GetTransform());
    Transform* spine = Root().FindByPath("Hips/Spine");
    Transform* head = Root().FindByPath("Hips/Spine/Head");
    ASSERT_NE(spine, nullptr);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(spine->GetGameObject()->GetComponentCount(), 1); // a Transform only
    ExpectNear(spine->GetLocalPosition(), Vector3f(0, 0.5F, 0));
    ExpectNear(head->GetLocalPosition(), Vector3f(0, 0.25F, 0));
    // While optimized, the leg sat directly under the character at about (0.141, 0.5, -0.141).
    // Getting (0.2, -0.5, 0) back means that the hips' offset and 45 degree turn were both taken
    // out again.
    ExpectNear(m_Leg->GetTransform()->GetLocalPosition(), Vector3f(0.2F, -0.5F, 0));
    EXPECT_NEAR(m_Hips->GetTransform()->GetLocalRotation().y, 0.38268343F, 1e-5F);
}

TEST_F(HierarchyOptimizationTest, SkinnedMeshesLoseTheirBonesAndGetThemBackByName)
{
    // A body skinned to the hips and spine, and one whose mesh names no skeleton node as its root.
    auto skinned = [&](const char* name, uint32_t rootHash) -> SkinnedMeshRenderer*
    {
        Velto::GameObject* body = Child(*m_Character, name, Vector3f(0, 0, 0));
        core::string error;
        auto* skin = static_cast<SkinnedMeshRenderer*>(
            AddComponent(*body, kClassIDSkinnedMeshRenderer, nullptr, &error));
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Objects.push_back(mesh->GetInstanceID());
        mesh->SetRootBoneNameHash(rootHash);
        // The hash covers the path below the character, not the bone's name alone; the second
        // argument is the length of the text.
        mesh->GetBoneNameHashesForWrite().PushBack(AnimationCRC32("Hips/Spine", 10));
        // Matches no node of the skeleton, so this slot has to come back as a null bone.
        mesh->GetBoneNameHashesForWrite().PushBack(0x1234U);
        skin->SetMesh(mesh);
        skin->SetRootBone(PPtr<Transform>(m_Hips->GetTransform()));
        // This list deliberately differs from the mesh's hashes: slot 0 holds the hips here but
        // the spine there. After the round trip the slot holds the spine, so the bones come from
        // the hashes and not from a remembered list.
        skin->SetBones({PPtr<Transform>(m_Hips->GetTransform()), PPtr<Transform>(m_Spine->GetTransform())});
        return skin;
    };
    SkinnedMeshRenderer* body = skinned("Body", AnimationCRC32("Hips", 4));
    SkinnedMeshRenderer* odd = skinned("Odd", 0x5678U);
    // Read before optimizing, because nothing is exposed and the hips will be destroyed.
    const Vector3f hipsAt = m_Hips->GetTransform()->GetPosition();
    OptimizeTransformHierarchy(*m_Character, nullptr, 0);
    EXPECT_EQ(static_cast<Transform*>(body->GetRootBone()), nullptr);
    EXPECT_TRUE(body->GetBones().empty());
    // The body started at the character's own position (1, 0, 0) and ends at (1, 1, 0), where the
    // hips were.
    ExpectNear(body->GetGameObject()->GetTransform()->GetPosition(), hipsAt); // placed at its root bone
    EXPECT_EQ(Root().FindDescendantByName("Hips"), nullptr);                  // nothing kept it

    DeoptimizeTransformHierarchy(*m_Character);
    EXPECT_EQ(static_cast<Transform*>(body->GetRootBone()), Root().FindByPath("Hips"));
    // The unmatched hash keeps its slot, so the other bones stay at the index the mesh expects.
    ASSERT_EQ(body->GetBones().size(), 2U);
    EXPECT_EQ(static_cast<Transform*>(body->GetBones()[0]), Root().FindByPath("Hips/Spine"));
    EXPECT_EQ(static_cast<Transform*>(body->GetBones()[1]), nullptr);
    EXPECT_EQ(static_cast<Transform*>(odd->GetRootBone()), nullptr);
}

TEST_F(HierarchyOptimizationTest, AvatarPathsThatLeaveTheCharacterPlaceNothing)
{
    // A crafted avatar names the spine outside the character, and the head at an absolute path.
    Avatar::TOS tos = m_Avatar->GetTOS();
    for (auto& entry : tos)
    {
        // Just the path text changes and the keys stay, so the skeleton's nodes now lead to the
        // new paths. From Hips, the first step up reaches the character and the second leaves it,
        // towards World.
        if (entry.second == "Hips/Spine")
            entry.second = "Hips/../../World/Stolen";
        else if (entry.second == "Hips/Spine/Head")
            entry.second = "/World/Planted";
    }
    Avatar* crafted = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    crafted->Reset();
    m_Objects.push_back(crafted->GetInstanceID());
    // The skeleton is the same as before; the path table alone differs.
    crafted->SetAsset(m_Avatar->GetConstant(), tos);
    m_Animator->SetAvatar(crafted);
    const core::string exposed[] = {"Hips"};
    OptimizeTransformHierarchy(*m_Character, exposed, 1);
    DeoptimizeTransformHierarchy(*m_Character);

    // World having no children covers both paths, whatever name an added bone might have been
    // given.
    EXPECT_EQ(m_World->GetTransform()->GetChildCount(), 0);
    EXPECT_EQ(m_World->GetTransform()->FindDescendantByName("Stolen"), nullptr);
    EXPECT_EQ(Root().FindDescendantByName("Stolen"), nullptr);
    EXPECT_EQ(Root().FindDescendantByName("Planted"), nullptr);
    EXPECT_EQ(m_World->GetTransform()->FindDescendantByName("Planted"), nullptr);
    EXPECT_EQ(Root().FindByPath("Hips/Leg"), m_Leg->GetTransform()); // the honest bones still come back
    // This path would end at the character itself, which is inside, yet it is refused: a step
    // upwards is not accepted wherever it leads.
    EXPECT_EQ(FindAvatarPath(Root(), "Hips/.."), nullptr);
    EXPECT_EQ(FindAvatarPath(Root(), "/World"), nullptr);
    EXPECT_EQ(FindAvatarPath(Root(), "Hips/Leg"), m_Leg->GetTransform());
}
} // namespace
} // namespace animator_test
