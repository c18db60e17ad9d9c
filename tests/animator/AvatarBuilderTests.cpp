// The avatar builder over a small humanoid hierarchy: its checks and messages, the generic
// root-motion chain, the human setup from the scene pose, the colliders and the human pose to
// skeleton pass.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/animator/human/HumanSetup.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;
using namespace animator_test;
using animator_test::Mannequin;
using math::float4;

namespace
{
// Compares component by component, so a quaternion and its negation count as different although
// they turn alike. A tolerance of 0 demands equal values, because EXPECT_NEAR accepts a difference
// up to and including the bound.
void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Shared by the human and generic builds below. A build reports through its returned string: empty
// means success, anything else is the message for the user.
class AvatarBuilderTest : public AnimatorTest
{
protected:
    // Makes another avatar on every call, so a reference from an earlier call keeps its own result
    // while a test builds the next one. The object's instance id goes into m_Objects, not its
    // pointer.
    Avatar& NewAvatar()
    {
        Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        avatar->Reset();
        m_Objects.push_back(avatar->GetInstanceID());
        return *avatar;
    }
    // Builds with the human type and the flag that filters by skeleton bones, and returns the
    // builder's message. The out pointer may be null when the caller does not need the avatar.
    std::string BuildHuman(Mannequin& m, Avatar** built = nullptr)
    {
        Avatar& avatar = NewAvatar();
        // Set before the build, so the caller gets the avatar even when the build fails and can
        // check that it stayed invalid.
        if (built != nullptr)
            *built = &avatar;
        return BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, kBuildFilterBySkeletonBones);
    }
    HumanBone* Find(Mannequin& m, const char* bone)
    {
        for (HumanBone& b : m.description.m_HumanBones)
            if (b.m_HumanBoneName == bone)
                return &b;
        return nullptr;
    }
};
} // namespace

TEST_F(AvatarBuilderTest, DescriptionChecksComeFirstAndNameTheirBones)
{
    // Every edit breaks a fresh mannequin in one way and expects the whole message, word for word.
    // The edits capture nothing, which is what lets the lambdas convert to a plain function
    // pointer.
    struct Case
    {
        const char* what;
        void (*edit)(Mannequin&);
        const char* message;
    } cases[] = {
        {"no hips",
         [](Mannequin& m)
         {
             // Relies on the mannequin listing Hips as its first human bone. If that order
             // changed, another bone would go and the expected message would no longer fit.
             m.description.m_HumanBones.erase(m.description.m_HumanBones.begin());
             m.hierarchy.m_Nodes.resize(1); // never looked at
         },
         "AvatarBuilder 'Mannequin': Required human bone 'Hips' not found"},
        {"spine twice",
         [](Mannequin& m)
         {
             // The second Spine entry is added at the end with transform B, while the one already
             // listed gets A. The message names the later entry's transform first, hence 'B' and
             // then 'A'.
             HumanBone again;
             again.m_HumanBoneName = "Spine";
             again.m_TransformName = "B";
             for (HumanBone& b : m.description.m_HumanBones)
                 if (b.m_HumanBoneName == "Spine")
                     b.m_TransformName = "A";
             m.description.m_HumanBones.push_back(again);
         },
         "AvatarBuilder 'Mannequin': Found duplicate human bone 'Spine' with transform 'B' and 'A'"},
        {"transform twice",
         [](Mannequin& m)
         {
             // Neck is named before Chest in the message because the duplicate is noticed at the
             // later of the two entries, the same order as for a bone listed twice.
             for (HumanBone& b : m.description.m_HumanBones)
                 if (b.m_HumanBoneName == "Chest" || b.m_HumanBoneName == "Neck")
                     b.m_TransformName = "T";
         },
         "AvatarBuilder 'Mannequin': Found duplicate transform 'T' for human bone 'Neck' and 'Chest'"},
        {"hips on the top-level root",
         [](Mannequin& m)
         {
             // Moves the hips to the node at the top of the hierarchy. That transform exists, so
             // the lookup by name succeeds and the parent rule is what fails.
             for (HumanBone& b : m.description.m_HumanBones)
                 if (b.m_HumanBoneName == "Hips")
                     b.m_TransformName = "Mannequin";
         },
         "AvatarBuilder 'Mannequin': Hips bone 'Mannequin' must have a parent"},
        {"hand outside the lower arm",
         [](Mannequin& m)
         {
             // Changes just the parent index and leaves the node in its place in the array.
             // Walking up from LeftHand now meets the hips without passing LeftForeArm, which the
             // LeftLowerArm bone uses.
             for (HierarchyNode& n : m.hierarchy.m_Nodes)
                 if (n.m_Name == "LeftHand")
                     n.m_Parent = 1; // under the hips
         },
         "AvatarBuilder 'Mannequin': Transform 'LeftForeArm' is not an ancestor of 'LeftHand'"},
        {"missing transform",
         [](Mannequin& m)
         {
             for (HumanBone& b : m.description.m_HumanBones)
                 if (b.m_HumanBoneName == "Head")
                     b.m_TransformName = "Nowhere";
         },
         "AvatarBuilder 'Mannequin': Transform 'Nowhere' for human bone 'Head' not found"},
    };
    for (const Case& c : cases)
    {
        // Built anew inside the loop, so that one case's damage cannot cause the message expected
        // from the next.
        Mannequin m;
        c.edit(m);
        Avatar* avatar = nullptr;
        EXPECT_EQ(c.message, BuildHuman(m, &avatar)) << c.what;
        // BuildHuman has set the pointer by now, whatever the build returned. A failed build must
        // not leave a usable avatar behind.
        EXPECT_FALSE(avatar->IsValid()) << c.what;
    }
}

TEST_F(AvatarBuilderTest, GenericBuildMakesTheRootMotionChain)
{
    Hierarchy chain;
    for (int i = 0; i < 4; ++i)
    {
        HierarchyNode node;
        node.m_Name = i == 0 ? "root" : i == 1 ? "a" : i == 2 ? "b" : "c";
        // Gives the parents -1, 0, 1, 1: b and c are siblings under a. The tree needs this fork to
        // show that the root-motion chain follows ancestors and does not simply take the first
        // nodes up to some index.
        node.m_Parent = i == 3 ? 1 : i - 1;
        // Node i stands i units above its parent, so a local position read back from a pose tells
        // which node it came from; c, for example, has y = 3.
        node.m_Local.t = float4{0.0F, float(i), 0.0F, 0.0F};
        chain.m_Nodes.push_back(node);
    }
    HumanDescription description;
    description.m_RootMotionName = "b";
    Avatar& avatar = NewAvatar();
    ASSERT_EQ("", BuildAvatar(avatar, chain, description, kGenericAvatar, 0));
    const AvatarConstant& constant = *avatar.GetConstant();
    EXPECT_EQ(2, constant.m_RootMotionBoneIndex);
    ASSERT_NE(nullptr, constant.m_RootMotionSkeleton.Get());
    // The chain from the top down to b is root, a, b. Its sibling c is left out, so three of the
    // four nodes remain.
    EXPECT_EQ(3u, constant.m_RootMotionSkeleton->m_Count);
    EXPECT_EQ(1, constant.m_RootMotionSkeleton->m_Node[2].m_ParentId);
    // Nodes keep their path ids in the shorter skeleton, which lets the two skeletons be matched
    // by id.
    EXPECT_EQ(constant.m_AvatarSkeleton->m_ID[2], constant.m_RootMotionSkeleton->m_ID[2]);
    EXPECT_EQ(0.0F, constant.m_RootMotionBoneX.t.y); // from the skeleton pose, identity here
    EXPECT_FALSE(avatar.IsHuman());
    // Paths: the top-level root's is empty, so its id and name id are 0.
    EXPECT_EQ(0u, constant.m_AvatarSkeleton->m_ID[0]);
    EXPECT_EQ(0u, constant.m_SkeletonNameIDArray[0]);
    // The id hashes the path below the top-level root, "a/b", while the name id hashes the last
    // part, "b". The second argument is the length in characters.
    EXPECT_EQ(AnimationCRC32("a/b", 3), constant.m_AvatarSkeleton->m_ID[2]);
    EXPECT_EQ(AnimationCRC32("b", 1), constant.m_SkeletonNameIDArray[2]);
    EXPECT_EQ("a/b", avatar.GetTOS().at(constant.m_AvatarSkeleton->m_ID[2]));
    // The skeleton pose stays identity; the default pose holds the scene's locals.
    EXPECT_EQ(0.0F, constant.m_AvatarSkeletonPose->m_X[3].t.y);
    EXPECT_EQ(3.0F, constant.m_DefaultPose->m_X[3].t.y);

    // An empty name asks for no root motion and is not an error: the index stays -1 and no chain
    // skeleton is made.
    description.m_RootMotionName.clear();
    Avatar& plain = NewAvatar();
    ASSERT_EQ("", BuildAvatar(plain, chain, description, kGenericAvatar, 0));
    EXPECT_EQ(-1, plain.GetConstant()->m_RootMotionBoneIndex);
    EXPECT_EQ(nullptr, plain.GetConstant()->m_RootMotionSkeleton.Get());
    // A name that matches no node is an error, unlike the empty one. The prefix carries the
    // hierarchy's top node, here 'root', as it carries 'Mannequin' in the human cases.
    description.m_RootMotionName = "zz";
    EXPECT_EQ("AvatarBuilder 'root': Cannot find root motion transform 'zz'",
              BuildAvatar(NewAvatar(), chain, description, kGenericAvatar, 0));
}

TEST_F(AvatarBuilderTest, HumanSetupFromTheScenePose)
{
    Mannequin m;
    // The skeleton pose comes from the description's bones: give it the scene's.
    for (const HierarchyNode& node : m.hierarchy.m_Nodes)
    {
        // Bones are tied to nodes by transform name, and m_X is the node's local transform, not
        // its global one.
        SkeletonBone bone;
        bone.m_TransformName = node.m_Name;
        bone.m_X = node.m_Local;
        m.description.m_SkeletonBones.push_back(bone);
    }
    Avatar* avatar = nullptr;
    ASSERT_EQ("", BuildHuman(m, &avatar));
    ASSERT_TRUE(avatar->IsHuman());
    const AvatarConstant& constant = *avatar->GetConstant();
    const Human& human = *constant.m_Human;
    // The human scale is the height of the centre of mass, which is also the body root.
    ChainedAllocator allocator(8192);
    // The centre of mass needs global positions, so the local pose is first accumulated down the
    // hierarchy into a separate pose from the same allocator.
    SkeletonPose* global = NewSkeletonPose(*human.m_Skeleton, allocator);
    ComputeGlobalPose(*human.m_Skeleton, *human.m_SkeletonPose, *global);
    const float4 center = HumanCenterOfMass(human, *global);
    EXPECT_NEAR(center.y, human.m_Scale, 1e-5F);
    ExpectNear4(human.m_RootX.t, center, 1e-5F, "root");
    // A loose range for the height itself. The two comparisons above only show that the stored
    // values agree with HumanCenterOfMass, so a mistake inside that function would slip past them.
    EXPECT_GT(human.m_Scale, 0.9F);
    EXPECT_LT(human.m_Scale, 1.3F);
    // Feet stand 0.1 above the ground; the hands and index fingers are mapped.
    EXPECT_NEAR(0.1F, avatar->GetLeftFeetBottomHeight(), 1e-6F);
    EXPECT_TRUE(human.m_HasLeftHand && human.m_HasRightHand);
    EXPECT_GE(human.m_LeftHand->m_HandBoneIndex[3], 0);
    EXPECT_NEAR(0.25F, avatar->GetAxisLength(human::kLeftLowerArm), 1e-6F);
    // The index array has one entry per human skeleton node, to be read with a human node number
    // and giving an avatar node number.
    EXPECT_EQ(constant.m_HumanSkeletonIndexCount, human.m_Skeleton->m_Count);
    EXPECT_EQ(0, human.m_ColliderIndex[0]);
    EXPECT_TRUE(avatar->HasCollider(human::kHead));
}

TEST_F(AvatarBuilderTest, MissingChestMovesItsMassAndShiftsTheColliders)
{
    Mannequin m(false, true);
    Avatar* avatar = nullptr;
    ASSERT_EQ("", BuildHuman(m, &avatar));
    const Human& human = *avatar->GetConstant()->m_Human;
    const float* d = human::kBodyBoneDefaultMass;
    // The spine carries the default masses 7, 8, 9, 11 and 12, divided by 82.5, the same divisor
    // the default masses of an empty avatar show. The chest's own entry has to be 0, or its mass
    // would count twice.
    EXPECT_NEAR((d[7] + d[8] + d[9] + d[11] + d[12]) / 82.5F, human.m_HumanBoneMass[human::kSpine], 1e-6F);
    EXPECT_EQ(0.0F, human.m_HumanBoneMass[human::kChest]);
    // An unmapped bone has no collider and is marked -1. Colliders are numbered without gaps, so
    // the bones after it move down: the neck is 8 here and 9 in the full mannequin below.
    EXPECT_EQ(-1, human.m_ColliderIndex[human::kChest]);
    EXPECT_EQ(7, human.m_ColliderIndex[human::kSpine]);
    EXPECT_EQ(8, human.m_ColliderIndex[human::kNeck]); // one lower than with a chest

    Mannequin full;
    ASSERT_EQ("", BuildHuman(full, &avatar));
    EXPECT_EQ(9, avatar->GetConstant()->m_Human->m_ColliderIndex[human::kNeck]);
}

TEST_F(AvatarBuilderTest, ColliderSizesFollowTheSpansAndBoneLengths)
{
    ChainedAllocator allocator(8192);
    // 25 nodes and 24 axes: node 0 stands for no body bone, and body bone b sits on node b + 1
    // with axes b.
    Skeleton* skeleton = NewSkeleton(25, 24, allocator);
    SkeletonPose* pose = NewSkeletonPose(*skeleton, allocator);
    Human* human = NewHuman(skeleton, pose, 0, 24, allocator);
    for (int b = 0; b < human::kBodyBoneCount; ++b)
    {
        human->m_HumanBoneIndex[b] = b + 1;
        skeleton->m_Node[size_t(b + 1)].m_AxesId = b; // fresh axes: length 1
    }
    // The upper arms end up 0.4 apart and the upper legs 0.2 apart along x. These two spans, with
    // the bone length of 1, are the measurements the expected sizes rest on.
    pose->m_X[size_t(1 + human::kLeftUpperArm)].t.x = -0.2F;
    pose->m_X[size_t(1 + human::kRightUpperArm)].t.x = 0.2F;
    pose->m_X[size_t(1 + human::kLeftUpperLeg)].t.x = -0.1F;
    pose->m_X[size_t(1 + human::kRightUpperLeg)].t.x = 0.1F;
    // The hand-written pose goes in directly, without ComputeGlobalPose, so its positions are the
    // ones the spans are measured from.
    BuildHumanColliders(*human, *pose);
    // Reading this array by bone number works because every body bone is mapped here. With a bone
    // missing, the entries would shift and m_ColliderIndex would be needed.
    const Collider* c = human->m_ColliderArray.Get();
    ExpectNear4(c[human::kHips].m_X.s, float4{1.0F, 0.2F, 0.3F, 1.0F}, 1e-6F, "hips");
    ExpectNear4(c[human::kHips].m_X.t, float4{0, 0, 0, 0}, 0.0F, "hips centre");
    ExpectNear4(c[human::kChest].m_X.s, float4{1.0F, 0.24F, 0.4F, 1.0F}, 1e-6F, "chest");
    ExpectNear4(c[human::kHead].m_X.s, float4{0.24F, 0.18F, 0.16F, 1.0F}, 1e-6F, "head");
    ExpectNear4(c[human::kHead].m_X.t, float4{0.5F, 0.048F, 0.0F, 0.0F}, 1e-6F, "head centre");
    // The two elbows mirror each other: the left one bends towards -130 and the right one towards
    // 130.
    EXPECT_EQ(-130.0F, c[human::kLeftLowerArm].m_MinLimitX);
    EXPECT_EQ(130.0F, c[human::kRightLowerArm].m_MaxLimitX);
    EXPECT_EQ(1u, c[human::kHips].m_Type);
    EXPECT_EQ(0u, c[human::kHips].m_XMotionType);
    // With w at 0 this is a half turn, about the diagonal between x and z.
    ExpectNear4(GoalAxisRotation(2), float4{0.70710677F, 0.0F, 0.70710677F, 0.0F}, 0.0F);
}

TEST_F(AvatarBuilderTest, PoseToSkeletonFoldsMissingBonesAndScalesRootAndGoals)
{
    Mannequin m(true, false);
    for (const HierarchyNode& node : m.hierarchy.m_Nodes)
    {
        SkeletonBone bone;
        bone.m_TransformName = node.m_Name;
        bone.m_X = node.m_Local;
        m.description.m_SkeletonBones.push_back(bone);
    }
    Avatar* avatar = nullptr;
    ASSERT_EQ("", BuildHuman(m, &avatar));
    Human& human = *avatar->GetConstant()->m_Human;

    HumanPose pose;
    // This mannequin has no left shoulder bone, so shoulder muscle values would be lost unless the
    // upper arm takes them over.
    pose.m_DoFArray[34] = 1.0F; // Left Shoulder Down-Up
    pose.m_DoFArray[35] = 1.0F; // Left Shoulder Front-Back
    pose.m_DoFArray[36] = 0.5F;
    FoldMissingBoneMuscles(human, pose);
    // The arm value keeps its own 0.5 and gains 0.15 from the fold, giving 0.65. Value 37 started
    // at its default and ends at 0.28125, which shows that the full shoulder value does not carry
    // over one to one.
    EXPECT_FLOAT_EQ(0.5F + 0.15F, pose.m_DoFArray[36]);
    EXPECT_FLOAT_EQ(0.28125F, pose.m_DoFArray[37]);
    // The sources are cleared after the fold, so folding the same pose again finds nothing more to
    // add.
    EXPECT_EQ(0.0F, pose.m_DoFArray[34]);
    EXPECT_EQ(0.0F, pose.m_DoFArray[35]);

    // Overwrites the built scale with a round number, so that scaled lengths double and unscaled
    // ones stand out.
    human.m_Scale = 2.0F;
    HumanPose in;
    in.m_RootX.t = float4{0.1F, 0.5F, 0.2F, 0.0F};
    in.m_GoalArray[0].m_X.t = float4{0.3F, 0.1F, 0.0F, 0.0F};
    in.m_GoalArray[2].m_X.t = float4{-0.3F, 0.6F, 0.1F, 0.0F};
    HumanPose out;
    ChainedAllocator allocator(8192);
    SkeletonPose* local = NewSkeletonPose(*human.m_Skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(*human.m_Skeleton, allocator);
    HumanPoseToSkeletonPose(human, in, nullptr, math::IdentityXform(), out, *local, *global);
    // Root and hand goal are multiplied by the scale: 0.1, 0.5, 0.2 become 0.2, 1.0, 0.4, and the
    // hand's -0.3 becomes -0.6.
    ExpectNear4(out.m_RootX.t, float4{0.2F, 1.0F, 0.4F, 0.0F}, 1e-6F, "root");
    ExpectNear4(out.m_GoalArray[2].m_X.t, float4{-0.6F, 1.2F, 0.2F, 0.0F}, 1e-6F, "hand goal");
    // The foot goal moves by the unscaled foot length along its -x axis.
    const float foot = GetFeetBottomHeight(human, true);
    EXPECT_NEAR(0.1F, foot, 1e-6F);
    // The goal's 0.3 is scaled to 0.6 first and then loses the foot length of 0.1, leaving 0.5.
    // Had the length been scaled too, the result would be 0.4.
    ExpectNear4(out.m_GoalArray[0].m_X.t, float4{0.6F - foot, 0.2F, 0.0F, 0.0F}, 1e-6F, "foot goal");
    ExpectNear4(local->m_X[0].t, out.m_RootX.t, 0.0F, "skeleton root");
}
