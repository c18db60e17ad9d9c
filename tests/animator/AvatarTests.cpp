// The Avatar asset: its stream, the blob image it installs, the load repair and checks, its users,
// and the humanoid axes queries and edits.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/human/MuscleSpace.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "tests/support/ChildRun.h"

using namespace tarvel;
using namespace animator_test;
using math::float4;

namespace
{
void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Quaternion from an axis of any length and an angle in radians. Dividing by the length normalizes
// the axis, so it must not be zero. An angle of 0.4 about (0, 1, 0) gives y = sin 0.2 and w = cos
// 0.2.
float4 Rotation(float ax, float ay, float az, float angle)
{
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle * 0.5F) / l;
    return float4{ax * s, ay * s, az * s, std::cos(angle * 0.5F)};
}

// Offsets in the stream of an empty avatar named "Empty": the name takes 12 bytes, the size 4.
constexpr size_t kConstantAt = 16;
// Before the human stand six empty arrays, written as a count of 4 bytes each: three of the
// skeleton, one in each of the two poses and one for the name ids. That makes 24, so the human
// begins at byte 40.
constexpr size_t kHumanAt = kConstantAt + 24;
// The left hand's count lies at byte 104. A change to any field written before it moves this
// offset and the ones that follow.
constexpr size_t kLeftHandCountAt = kHumanAt + 64;
constexpr size_t kRootMotionIndexAt = kConstantAt + 568;

class AvatarTest : public AnimatorTest
{
protected:
    // Named and registered for the tests. The name given here lasts only until a stream is read
    // into the avatar, since the stream brings its own.
    Avatar& MakeAvatar(const char* name)
    {
        Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        avatar->Reset();
        avatar->SetName(name);
        m_Objects.push_back(avatar->GetInstanceID());
        return *avatar;
    }

    // Reads an avatar and then runs the check that a load needs. The reading alone does not repair
    // index arrays or reject bad indices, so tests that expect a verdict go through here.
    Avatar& ReadBack(DynamicArray<uint8_t>& bytes, const char* name)
    {
        Avatar& avatar = MakeAvatar(name);
        ReadEntry(avatar, bytes);
        avatar.CheckConsistency();
        return avatar;
    }

    // A human of `nodes` nodes whose node i (i >= 1) stands for body bone i - 1 and has axes
    // i - 1; the avatar skeleton holds the same ids in reverse order.
    AvatarConstant* HumanConstant(uint32_t nodes, bool withIndexArray)
    {
        // Needs at least one node, because nodes - 1 is unsigned and would wrap around for 0.
        AvatarConstant* constant = New<AvatarConstant>();
        Skeleton* avatarSkeleton = NewSkeleton(nodes, 0, m_Allocator);
        Skeleton* humanSkeleton = NewSkeleton(nodes, nodes - 1, m_Allocator);
        for (uint32_t i = 0; i < nodes; ++i)
        {
            // With 12 nodes, id 1000 is human node 0 and avatar node 11. The reversed order makes
            // a mix-up between human and avatar indices visible, which equal numbering would hide.
            humanSkeleton->m_ID[i] = 1000 + i;
            avatarSkeleton->m_ID[nodes - 1 - i] = 1000 + i;
            // Both skeletons are a single chain, each node the child of the one before. Node 0
            // gets -1 as parent and -1 as axes, meaning it has neither.
            humanSkeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            avatarSkeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            humanSkeleton->m_Node[i].m_AxesId = int32_t(i) - 1;
        }
        constant->m_AvatarSkeleton.Set(avatarSkeleton);
        constant->m_AvatarSkeletonPose.Set(NewSkeletonPose(*avatarSkeleton, m_Allocator));
        constant->m_DefaultPose.Set(NewSkeletonPose(*avatarSkeleton, m_Allocator));
        Human* human = New<Human>();
        human->m_Skeleton.Set(humanSkeleton);
        human->m_SkeletonPose.Set(NewSkeletonPose(*humanSkeleton, m_Allocator));
        // Maps body bone b to node b + 1 as far as nodes exist: with 4 nodes bones 0 to 2 are
        // mapped, with 20 nodes bones 0 to 18. The others keep -1.
        for (uint32_t b = 0; b + 1 < nodes && b < uint32_t(human::kBodyBoneCount); ++b)
            human->m_HumanBoneIndex[b] = int32_t(b + 1);
        // A right hand without any mapped finger, and no left hand at all. Tests use the pair to
        // tell an absent hand from an empty one.
        human->m_RightHand.Set(NewHand(m_Allocator));
        constant->m_Human.Set(human);
        if (withIndexArray)
        {
            // Allocates four bytes an entry for the map from human to avatar nodes. It mirrors the
            // ids above: human node i is avatar node nodes - 1 - i.
            int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(4 * nodes, 4));
            for (uint32_t i = 0; i < nodes; ++i)
                indices[i] = int32_t(nodes - 1 - i);
            constant->m_HumanSkeletonIndexCount = nodes;
            constant->m_HumanSkeletonIndexArray.Set(indices);
        }
        return constant;
    }

    // Constructs in the allocator's memory. The object goes when the allocator releases it, and
    // nothing here runs its destructor, so it must not own other memory.
    template <class T> T* New() { return new (m_Allocator.Allocate(sizeof(T), alignof(T))) T(); }

    // Static, because it is registered as a plain function pointer and has no fixture to count in.
    static void CountCall(Object*, Avatar*) { ++s_Calls; }

    ChainedAllocator m_Allocator{4096};
    // Shared by all tests of the fixture, so a test that counts calls sets it to 0 first.
    static int s_Calls;
};
int AvatarTest::s_Calls = 0;
} // namespace

TEST_F(AvatarTest, EmptyAvatarWritesADefaultConstantAndReadsBackValidNotHuman)
{
    Avatar& empty = MakeAvatar("Empty");
    // Without an installed constant the avatar is not valid, yet the scale query still answers
    // with a neutral 1.
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsHuman());
    EXPECT_EQ(1.0F, empty.GetHumanScale());

    DynamicArray<uint8_t> bytes = WriteEntry(empty);
    // 16 bytes of name and size, 640 of constant and 4 for the count of the name table: 660. A
    // field added, dropped or padded differently changes this sum first.
    ASSERT_EQ(kConstantAt + 640 + 4, bytes.Size());
    EXPECT_EQ(0u, WordAt(bytes, 12));                          // m_AvatarSize
    EXPECT_EQ(0u, WordAt(bytes, kConstantAt + 640));           // no m_TOS entries
    EXPECT_EQ(0xFFFFFFFFu, WordAt(bytes, kRootMotionIndexAt)); // no root motion node
    // Skips the index (4 bytes), the four floats of the translation (16) and x, y, z of the
    // rotation (12) to reach q.w. An identity transform has 1 there.
    EXPECT_EQ(1.0F, *reinterpret_cast<const float*>(bytes.begin() + kRootMotionIndexAt + 4 + 28)); // q.w
    // Each default hand is written as its capacity, then fifteen -1.
    for (size_t hand : {kLeftHandCountAt, kLeftHandCountAt + 64})
    {
        EXPECT_EQ(15u, WordAt(bytes, hand));
        for (size_t i = 1; i <= 15; ++i)
            EXPECT_EQ(0xFFFFFFFFu, WordAt(bytes, hand + 4 * i)) << hand << " " << i;
    }
    // The three body-bone arrays are written with their full capacity.
    const size_t boneIndexAt = kHumanAt + 200;
    // Each array takes 100 bytes: a count and 24 entries of 4 bytes.
    for (size_t array = 0; array < 3; ++array)
        EXPECT_EQ(24u, WordAt(bytes, boneIndexAt + array * 100)) << array;
    EXPECT_EQ(0xFFFFFFFFu, WordAt(bytes, boneIndexAt + 4));
    // The second array starts at 100 and its first entry at 104, which is the mass of body bone 0.
    // The offset 300 below lies just behind the third array.
    EXPECT_FLOAT_EQ(12.0F / 82.5F, *reinterpret_cast<const float*>(bytes.begin() + boneIndexAt + 104));
    EXPECT_EQ(1.0F, *reinterpret_cast<const float*>(bytes.begin() + boneIndexAt + 300)); // m_Scale

    Avatar& back = ReadBack(bytes, "Again");
    EXPECT_TRUE(back.IsValid()) << LogText();
    // Valid yet not human: after a read there is a constant, with a Human inside it, but one
    // without a skeleton to drive.
    EXPECT_FALSE(back.IsHuman());
    EXPECT_EQ(1.0F, back.GetHumanScale());
    const AvatarConstant* constant = back.GetConstant();
    EXPECT_EQ(-1, constant->m_RootMotionBoneIndex);
    ASSERT_NE(nullptr, constant->m_Human.Get());
    // The hand object is there because the stream always holds its fields. Whether the human has a
    // hand is told by m_HasLeftHand, not by this pointer.
    ASSERT_NE(nullptr, constant->m_Human->m_LeftHand.Get());
    EXPECT_EQ(-1, constant->m_Human->m_LeftHand->m_HandBoneIndex[14]);
    EXPECT_FALSE(constant->m_Human->m_HasLeftHand);
    EXPECT_EQ(0u, constant->m_AvatarSkeleton->m_Count);
    EXPECT_TRUE(constant->m_AvatarSkeleton->m_Node.IsNull());

    // Writing, reading and writing again must give the same bytes. The comparison starts at the
    // size word, behind the name.
    DynamicArray<uint8_t> again = WriteEntry(back);
    ASSERT_EQ(bytes.Size(), again.Size());
    EXPECT_EQ(0, std::memcmp(bytes.begin() + 12, again.begin() + 12, bytes.Size() - 12));
}

TEST_F(AvatarTest, CorruptCountsFailTheAvatarWithoutOverflowOrHugeAllocations)
{
    Avatar& empty = MakeAvatar("Empty");
    const DynamicArray<uint8_t> good = WriteEntry(empty);
    // Every case overwrites one count, a 32-bit word at a byte offset, in an otherwise good
    // stream. The last is the nastiest: 0x10000000 transforms of 48 bytes are 0x300000000 bytes,
    // whose lower 32 bits are 0, so a size kept in 32 bits would look like nothing to read.
    struct Case
    {
        size_t at;
        uint32_t value;
        const char* what;
    } cases[] = {
        {kLeftHandCountAt, 16, "m_HandBoneIndex"},          // over the capacity of 15
        {kLeftHandCountAt, 0xFFFFFFFFu, "m_HandBoneIndex"}, // negative
        {kHumanAt + 200, 25, "m_HumanBoneIndex"},           // over the capacity of 24
        {kConstantAt, 0x7FFFFFFFu, "m_Node"},               // more nodes than bytes left
        {kConstantAt + 12, 0x10000000u, "m_X"},             // more transforms than bytes left
    };
    for (const Case& c : cases)
    {
        // Starts from the good bytes again, so the cases do not pile up.
        DynamicArray<uint8_t> bytes = good;
        std::memcpy(bytes.begin() + c.at, &c.value, 4);
        // Cleared before each read, or a message from the previous case could satisfy the search.
        LogText().clear();
        Avatar& avatar = ReadBack(bytes, "Broken");
        EXPECT_FALSE(avatar.IsValid()) << c.what;
        EXPECT_NE(std::string::npos, LogText().find("Avatar 'Empty'")) << LogText(); // the name read
        EXPECT_NE(std::string::npos, LogText().find(c.what)) << LogText();
        // A failed read leaves no image installed, not a partial one.
        EXPECT_EQ(0u, avatar.GetAvatarSize());
    }
    // A smaller count reads that many entries and keeps the rest at their defaults.
    DynamicArray<uint8_t> shorter = good;
    const uint32_t two = 2;
    std::memcpy(shorter.begin() + kLeftHandCountAt, &two, 4);
    // Keep the count and two entries, drop the other thirteen.
    const size_t keep = kLeftHandCountAt + 12;
    // The reader takes as many entries as the count says, so the thirteen unused ones, 52 bytes,
    // must go. Left in, they would be read as the fields that follow the hand.
    DynamicArray<uint8_t> cut;
    for (size_t i = 0; i < shorter.Size(); ++i)
        if (i < keep || i >= keep + 52)
            cut.PushBack(shorter.Data()[i]);
    Avatar& partial = ReadBack(cut, "Partial");
    ASSERT_TRUE(partial.IsValid()) << LogText();
    // Entry 14 was not in the stream and still holds the -1 it had by default.
    EXPECT_EQ(-1, partial.GetConstant()->m_Human->m_LeftHand->m_HandBoneIndex[14]);
}

TEST_F(AvatarTest, SetAssetInstallsARelocatableImageAndTellsUsersEachTime)
{
    AvatarConstant* constant = New<AvatarConstant>();
    Skeleton* skeleton = NewSkeleton(0, 0, m_Allocator);
    // The skeleton pose is left out on purpose: the image has to represent a null pointer as well.
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_DefaultPose.Set(NewSkeletonPose(*skeleton, m_Allocator));
    DynamicArray<uint8_t> image;
    WriteAvatarBlob(*constant, image);
    // 160 for the constant, 32 for the skeleton, 16 for the pose.
    ASSERT_EQ(208u, image.Size());
    // Offsets count from the slot that holds them, not from the start of the image. The slot at 0
    // says 160; the slot at 16 says 176, which leads to 192, where the default pose lies. An image
    // like this stays correct wherever it is copied, and an offset of 0 stands for null.
    EXPECT_EQ(160u, WordAt(image, 0));        // skeleton right after the constant
    EXPECT_EQ(0u, WordAt(image, 4));          // pointer slot left 0
    EXPECT_EQ(0u, WordAt(image, 8));          // the absent pose
    EXPECT_EQ(192u - 16u, WordAt(image, 16)); // the default pose after the skeleton

    Avatar& avatar = MakeAvatar("Installed");
    Avatar& user = MakeAvatar("User");
    s_Calls = 0;
    // The user is told of each SetAsset, the first install included, so the two calls below make
    // two notifications.
    avatar.AddObjectUser(&user, &CountCall);
    Avatar::TOS tos;
    AddPathToTOS(tos, "Root");
    avatar.SetAsset(constant, tos);
    // The same 208 bytes as the image written above: SetAsset stores the constant in that form.
    EXPECT_EQ(208u, avatar.GetAvatarSize());
    EXPECT_EQ(1u, avatar.GetTOS().size());
    EXPECT_TRUE(avatar.IsValid());
    EXPECT_FALSE(avatar.HasRootMotionBone());

    AvatarConstant* human = HumanConstant(12, true);
    avatar.SetAsset(human, tos);
    EXPECT_EQ(2, s_Calls);
    // Frees the source constants before anything is read back. If the avatar still pointed into
    // them, the checks below would read released memory.
    m_Allocator.Release(); // the avatar holds its own copy
    ASSERT_TRUE(avatar.IsHuman());
    const AvatarConstant& copy = *avatar.GetConstant();
    EXPECT_EQ(12u, copy.m_Human->m_Skeleton->m_Count);
    // Node 11 has id 1011, and 12 - 1 - 11 gives its avatar node 0 on the next line. Both lie
    // behind nested offsets that had to survive the copy.
    EXPECT_EQ(1011u, copy.m_Human->m_Skeleton->m_ID[11]);
    EXPECT_EQ(0, copy.m_HumanSkeletonIndexArray[11]);
    EXPECT_EQ(-1, copy.m_Human->m_RightHand->m_HandBoneIndex[3]);
    EXPECT_TRUE(copy.m_Human->m_LeftHand.IsNull());
    // The human and its axes hold four-float vectors and have to stay on 16-byte boundaries inside
    // the image. Looking at element 3 also covers the distance from one element to the next.
    EXPECT_EQ(0u, uintptr_t(copy.m_Human.Get()) % 16);
    EXPECT_EQ(0u, uintptr_t(&copy.m_Human->m_Skeleton->m_AxesArray[3]) % 16);
    avatar.RemoveObjectUser(&user);
}

TEST_F(AvatarTest, CheckConsistencyRebuildsTheHumanIndexArrayByIdAndDropsBadIndices)
{
    Avatar& avatar = MakeAvatar("Repaired");
    // Installed without the index array. SetAsset takes the constant as it is; filling the gap is
    // left to CheckConsistency.
    avatar.SetAsset(HumanConstant(12, false), Avatar::TOS());
    EXPECT_EQ(0u, avatar.GetConstant()->m_HumanSkeletonIndexCount);
    avatar.CheckConsistency();
    // Fetched again after the check, so it does not matter whether the rebuild replaced the
    // constant.
    const AvatarConstant& constant = *avatar.GetConstant();
    ASSERT_EQ(12u, constant.m_HumanSkeletonIndexCount);
    // The repair finds avatar nodes by id, so human node 0 maps to 11 and node 11 to 0. Copying
    // equal positions would give i instead of 11 - i.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(11 - i, constant.m_HumanSkeletonIndexArray[size_t(i)]) << i;

    // A human bone that names a node past the skeleton cannot reach the runtime.
    AvatarConstant* broken = HumanConstant(4, true);
    // With 4 nodes the valid indices are 0 to 3, and body bone 5 was not mapped before. One such
    // index is enough to make the whole avatar invalid.
    broken->m_Human->m_HumanBoneIndex[5] = 9;
    Avatar& bad = MakeAvatar("BadIndex");
    bad.SetAsset(broken, Avatar::TOS());
    LogText().clear();
    bad.CheckConsistency();
    EXPECT_FALSE(bad.IsValid());
    EXPECT_NE(std::string::npos, LogText().find("Avatar 'BadIndex'")) << LogText();

    // A human bone cut off from the hips (its parent -1) would send the IK pass to node -1.
    AvatarConstant* detached = HumanConstant(12, true);
    // Node 5 is body bone 4, and the hips, body bone 0, are node 1. Bones 1 to 3 on nodes 2 to 4
    // still reach the hips, so bone 4 is the first to fail and the one in the message.
    detached->m_Human->m_Skeleton->m_Node[5].m_ParentId = -1;
    Avatar& cut = MakeAvatar("Detached");
    cut.SetAsset(detached, Avatar::TOS());
    LogText().clear();
    cut.CheckConsistency();
    EXPECT_FALSE(cut.IsValid());
    EXPECT_NE(std::string::npos,
              LogText().find("Avatar 'Detached': the avatar data is damaged (human bone 4 (node "
                             "5) does not reach the hips)"))
        << LogText();
}

TEST_F(AvatarTest, PathTableKeepsExistingEntries)
{
    Avatar::TOS tos;
    // The empty path belongs to the top-level root. Its id is 0, and it still takes up an entry,
    // which is why the final size is 2.
    EXPECT_EQ(0u, AddPathToTOS(tos, ""));
    const uint32_t id = AddPathToTOS(tos, "Hips/Spine");
    EXPECT_EQ(AnimationCRC32("Hips/Spine", 10), id);
    // Changed by hand to see whether adding the path again overwrites it. The second call returns
    // the same id and leaves the entry alone.
    tos[id] = "kept";
    EXPECT_EQ(id, AddPathToTOS(tos, "Hips/Spine"));
    EXPECT_EQ("kept", tos[id]);
    EXPECT_EQ(2u, tos.size());
}

TEST_F(AvatarTest, ScriptQueriesAndEditsOfTheHumanAxes)
{
    AvatarConstant* constant = HumanConstant(20, true);
    // Points into the source constant, so these edits must be made before SetAsset copies it.
    // Later edits go through the avatar and are read back through the installed pointer.
    Axes* axes = &constant->m_Human->m_Skeleton->m_AxesArray[0];
    // Bone 1 (LeftUpperLeg) is node 2 with axes 1; bone 5 (LeftFoot) node 6 with axes 5.
    axes[1].m_Limit.m_Min = float4{-0.1F, -0.2F, -0.3F, 0.0F};
    axes[1].m_Limit.m_Max = float4{0.1F, 0.2F, 0.3F, 0.0F};
    axes[5].m_Length = 0.08F;
    axes[1].m_Type = 1;
    axes[7].m_Type = 1; // Spine: node 8
    axes[7].m_Limit.m_Min = math::splat4(-1.0F);
    axes[7].m_Limit.m_Max = math::splat4(1.0F);
    axes[7].m_PreQ = Rotation(0, 1, 0, 0.4F);
    Avatar& avatar = MakeAvatar("Axes");
    avatar.SetAsset(constant, Avatar::TOS());
    ASSERT_TRUE(avatar.IsHuman());
    const Axes* installed = &avatar.GetConstant()->m_Human->m_Skeleton->m_AxesArray[0];

    // Takes degrees and stores radians: 45 becomes 0.7853982. Muscle 18 is the z limit of body
    // bone 1, and the x and y limits beside it must keep their values.
    avatar.SetMuscleMinMax(18, -45.0F, 45.0F);
    EXPECT_FLOAT_EQ(-0.7853982F, installed[1].m_Limit.m_Min.z);
    EXPECT_FLOAT_EQ(0.7853982F, installed[1].m_Limit.m_Max.z);
    EXPECT_EQ(-0.1F, installed[1].m_Limit.m_Min.x);
    EXPECT_EQ(0.2F, installed[1].m_Limit.m_Max.y);
    avatar.SetMuscleMinMax(60, -1.0F, 1.0F); // a finger of the absent left hand: nothing

    const Human& human = *avatar.GetConstant()->m_Human;
    // Parameters are numbered 0 to 6 here; 7 and -1 are ignored and leave the neighbours at their
    // defaults of 0.5 and 0.
    avatar.SetParameter(7, 9.0F);
    avatar.SetParameter(-1, 9.0F);
    EXPECT_EQ(0.5F, human.m_ArmTwist);
    EXPECT_EQ(0.0F, human.m_FeetSpacing);
    avatar.SetParameter(0, 0.3F);
    avatar.SetParameter(6, 0.1F);
    EXPECT_EQ(0.3F, human.m_ArmTwist);
    EXPECT_EQ(0.1F, human.m_FeetSpacing);

    EXPECT_EQ(6, avatar.GetSkeletonIndex(5));
    EXPECT_EQ(-1, avatar.GetSkeletonIndex(30)); // left finger, only a right hand
    EXPECT_EQ(-1, avatar.GetSkeletonIndex(45)); // right finger not mapped
    // The numbering runs through the body first, 24 bones, then 15 left fingers from 24 and 15
    // right fingers from 39. 54 is therefore the first number past the end.
    EXPECT_EQ(-1, avatar.GetSkeletonIndex(54));
    EXPECT_FLOAT_EQ(0.08F, avatar.GetLeftFeetBottomHeight());
    // The 20 nodes map bones 0 to 18, which leaves bone 23 without a node. Queries on unmapped
    // bones answer neutrally, with length 0 or an identity rotation.
    EXPECT_EQ(0.0F, avatar.GetAxisLength(23)); // Jaw is unmapped
    ExpectNear4(avatar.GetPreRotation(40), float4{0, 0, 0, 1}, 0.0F);
    ExpectNear4(avatar.GetPreRotation(7), Rotation(0, 1, 0, 0.4F), 1e-6F);
    // No collider was ever built for this hand-made human, so a mapped bone alone does not count
    // as having one.
    EXPECT_FALSE(avatar.HasCollider(3));

    // Muscle (0, 0, 1) on limits of one radian: one radian about Z.
    const float4 roll = avatar.GetZYRoll(7, float4{0.0F, 0.0F, 1.0F, 0.0F});
    // A rotation of one radian has the tangent of half of it, tan 0.5, as the ratio of z to w.
    // Normalizing gives sin 0.5 and cos 0.5. The bone's pre-rotation of 0.4 about Y plays no part
    // in the result.
    ExpectNear4(roll, math::simd::normalize(float4{0.0F, 0.0F, std::tan(0.5F), 1.0F}), 2e-5F);
    ExpectNear4(avatar.GetZYRoll(7, float4{0, 0, 0, 0}), float4{0, 0, 0, 1}, 1e-7F);
    ExpectNear4(avatar.GetZYRoll(40, float4{0, 0, 1, 0}), float4{0, 0, 0, 1}, 1e-7F);

    // Identity pre/post and parent: a swing comes back, a twist goes.
    const float4 identity{0, 0, 0, 1};
    const float4 aboutY = Rotation(0, 1, 0, 0.5F);
    // The twist is the part of a rotation about the bone's x axis. A turn about Y has none and
    // passes through; a turn about X is nothing else and becomes identity.
    ExpectNear4(avatar.GetZYPostQ(1, identity, aboutY), aboutY, 1e-6F);
    ExpectNear4(avatar.GetZYPostQ(1, identity, Rotation(1, 0, 0, 0.5F)), identity, 1e-6F);
    ExpectNear4(avatar.GetZYPostQ(40, identity, aboutY), identity, 0.0F);
}

TEST_F(AvatarTest, ToolPrintsAnAvatarFile)
{
    // With 8 nodes, body bones 0 to 6 are mapped. RightFoot is the last of them, and Spine, bone
    // 7, has no node.
    AvatarConstant* constant = HumanConstant(8, true);
    Human& human = *constant->m_Human;
    human.m_Scale = 1.25F;
    Axes* axes = &human.m_Skeleton->m_AxesArray[0];
    // Two different lengths, so the printed line also shows that left and right are not swapped.
    axes[5].m_Length = 0.07F; // LeftFoot, node 6
    axes[6].m_Length = 0.09F; // RightFoot, node 7
    axes[0].m_PreQ = float4{0.5F, 0.5F, 0.5F, 0.5F};
    Avatar& avatar = MakeAvatar("Printed");
    avatar.SetAsset(constant, Avatar::TOS());

    test_support::TemporaryFolder folder("avatar");
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path() + "/Printed.asset";
    SerializedFileWriter writer;
    // Goes through a real file: the tool is a separate process and shares nothing with this one
    // but the path.
    ASSERT_TRUE(writer.AddObject(avatar, 1) && writer.WriteToFile(core::string(path.c_str())));
    const test_support::ChildRun run = test_support::RunChild({VELTO_ANIMTOOL_PATH, "avatar", path});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("avatar Printed: valid yes human yes\n")) << run.output;
    // The foot heights come out as the stored 0.07 and 0.09, not multiplied by the human scale of
    // 1.25.
    EXPECT_NE(std::string::npos, run.output.find("human scale 1.2500 feet 0.0700 0.0900\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("nodes: avatar 8 human 8 root motion 0 (node -1)\n"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("  Hips node 1 length 1.0000 type 3 pre (0.5000, 0.5000, 0.5000, 0.5000)"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Spine node")) << run.output; // bone 7 is unmapped here
}

namespace
{
// Returns the first child of that name, or null. The pointer leads into the parent's own list of
// children, so it is good only while the tree stays unchanged.
const TypeTreeNode* Child(const TypeTreeNode& node, const char* name)
{
    for (const TypeTreeNode& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Writes name, type and the children's names in order, each followed by a space. That is why the
// expected strings have a space before the closing parenthesis.
std::string Describe(const TypeTreeNode& node)
{
    std::string text = std::string(node.m_Name.c_str()) + ":" + node.m_Type.c_str() + "(";
    for (const TypeTreeNode& child : node.m_Children)
        text += std::string(child.m_Name.c_str()) + " ";
    return text + ")";
}
} // namespace

TEST_F(AvatarTest, TypeTreeDescribesTheConstantAndItsFixedArrays)
{
    Avatar& avatar = MakeAvatar("Tree");
    TypeTreeNode root;
    TypeTreeTransfer transfer(root, 0);
    // Runs the same transfer function that reads and writes the asset, but records names and
    // types. The avatar holds no constant here, and the tree still has to describe all of it.
    avatar.TransferEntry(transfer);
    EXPECT_EQ("Avatar", std::string(root.m_Type.c_str()));
    ASSERT_NE(nullptr, Child(root, "m_AvatarSize"));
    const TypeTreeNode* constant = Child(root, "m_Avatar");
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ("AvatarConstant", std::string(constant->m_Type.c_str()));
    EXPECT_EQ(3, constant->m_Version);
    EXPECT_EQ(
        "m_Avatar:AvatarConstant(m_AvatarSkeleton m_AvatarSkeletonPose m_DefaultPose m_SkeletonNameIDArray "
        "m_Human m_HumanSkeletonIndexArray m_HumanSkeletonReverseIndexArray m_RootMotionBoneIndex "
        "m_RootMotionBoneX m_RootMotionSkeleton m_RootMotionSkeletonPose m_RootMotionSkeletonIndexArray )",
        Describe(*constant));
    // A field reached through a pointer has a child named "data" that holds the struct itself, so
    // the path goes through it.
    const TypeTreeNode& human = *Child(*Child(*constant, "m_Human"), "data");
    EXPECT_EQ("Human", std::string(human.m_Type.c_str()));
    const TypeTreeNode* boneIndex = Child(human, "m_HumanBoneIndex");
    ASSERT_NE(nullptr, boneIndex);
    // Arrays of fixed capacity get their own type name, so a reader can tell them from arrays of
    // any length.
    EXPECT_EQ("staticvector", std::string(boneIndex->m_Type.c_str()));
    EXPECT_EQ(
        "data:Axes(m_PreQ m_PostQ m_Sgn m_Limit m_Length m_Type )",
        Describe(*Child(
            *Child(*Child(*Child(*Child(*constant, "m_AvatarSkeleton"), "data"), "m_AxesArray"), "Array"),
            "data")));
    EXPECT_EQ("map", std::string(Child(root, "m_TOS")->m_Type.c_str()));
}

TEST_F(AvatarTest, ShortOrScrambledStreamsNeverReachTheRuntime)
{
    Avatar& source = MakeAvatar("Whole");
    source.SetAsset(HumanConstant(6, true), Avatar::TOS());
    const DynamicArray<uint8_t> whole = WriteEntry(source);
    // Every cut ends early: the avatar is dropped, never half read.
    std::vector<size_t> lengths;
    // Starts right behind the name. The step of 37 is one more than a multiple of 4, so successive
    // cuts fall on different byte positions within a word as well as at word boundaries.
    for (size_t length = 12; length < whole.Size(); length += 37)
        lengths.push_back(length);
    // Here the constant is complete and just the table's count, the last four bytes, is torn. The
    // avatar still has to be dropped.
    lengths.push_back(whole.Size() - 2); // inside the name table's count
    for (size_t length : lengths)
    {
        DynamicArray<uint8_t> cut;
        for (size_t i = 0; i < length; ++i)
            cut.PushBack(whole.Data()[i]);
        Avatar& avatar = ReadBack(cut, "Cut");
        EXPECT_FALSE(avatar.IsValid()) << length;
    }
    // A node count that differs from the id count of the same skeleton fails the read.
    DynamicArray<uint8_t> scrambled = whole;
    const uint32_t nodes = WordAt(scrambled, kConstantAt);
    // The offset below counts on six nodes, so another number must stop the test before it
    // overwrites an unrelated word.
    ASSERT_EQ(6u, nodes);
    const uint32_t fewer = 5;
    // Behind the node count, 4 bytes, lie six nodes of 8 bytes, so the id count is 52 bytes into
    // the constant. Five ids for six nodes would let the last node read an id that is not there.
    std::memcpy(scrambled.begin() + kConstantAt + 4 + 6 * 8, &fewer, 4); // the m_ID count
    Avatar& avatar = ReadBack(scrambled, "Scrambled");
    EXPECT_FALSE(avatar.IsValid());
    EXPECT_NE(std::string::npos, LogText().find("m_ID count differs")) << LogText();
}
