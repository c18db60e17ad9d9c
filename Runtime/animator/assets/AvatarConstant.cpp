/*
 * Serializes an AvatarConstant tree into one relocatable image and validates the indices inside
 * such a tree. The writer walks the tree field by field in declaration order, and a non-null
 * pointer opens a nested block for its target, so targets land depth first while the parent block
 * is still open. The checker takes skeletons before the maps that point into them, because the
 * later range checks use their node counts and the walk to the hips relies on parent order already
 * proven. It stops at the first failure and leaves the message in the caller's string. Neither
 * path changes the constant.
 */
#include "Runtime/animator/assets/AvatarConstant.h"

#include <cstdio>
#include <string>

#include "Runtime/serialize/OffsetPtrBlobWriter.h"

namespace tarvel
{
using math::float4;
using math::xform;

namespace
{
// The record functions repeat the field order of the structs by hand. A field added to a struct
// has to be added here at the same position, or the values after it shift against the offsets
// fixed by the layout assertions.
class ImageWriter
{
public:
    explicit ImageWriter(DynamicArray<uint8_t>& image)
        : m_Writer(image, 0, OffsetPtrBlobWriter::kNativeTargetPlatform)
    {
    }

    void Constant(const AvatarConstant& c)
    {
        // The block covers the whole struct, 160 bytes by its layout assertion, so targets opened
        // by the pointers below go after the constant and not between its fields.
        m_Writer.BeginBlock(sizeof(AvatarConstant), &c, 16);
        Pointer(c.m_AvatarSkeleton, &ImageWriter::SkeletonRecord);
        Pointer(c.m_AvatarSkeletonPose, &ImageWriter::Pose);
        Pointer(c.m_DefaultPose, &ImageWriter::Pose);
        Values(c.m_SkeletonNameIDCount, c.m_SkeletonNameIDArray);
        Pointer(c.m_Human, &ImageWriter::HumanRecord);
        Values(c.m_HumanSkeletonIndexCount, c.m_HumanSkeletonIndexArray);
        Values(c.m_HumanSkeletonReverseIndexCount, c.m_HumanSkeletonReverseIndexArray);
        Scalar(c.m_RootMotionBoneIndex);
        // The index before it ends at byte 72; the first Vector aligns the cursor to 80, which is
        // the asserted offset of m_RootMotionBoneX.
        Xform(c.m_RootMotionBoneX);
        Pointer(c.m_RootMotionSkeleton, &ImageWriter::SkeletonRecord);
        Pointer(c.m_RootMotionSkeletonPose, &ImageWriter::Pose);
        Values(c.m_RootMotionSkeletonIndexCount, c.m_RootMotionSkeletonIndexArray);
        m_Writer.EndBlock();
    }

private:
    template <class T> void Scalar(T value) { m_Writer.TransferBasicData(value); }
    void Vector(const float4& v)
    {
        // The argument is a mask, alignment minus one: a cursor at 72 moves to 80, and one at 80
        // stays.
        m_Writer.AlignCursor(15);
        Scalar(v.x);
        Scalar(v.y);
        Scalar(v.z);
        Scalar(v.w);
    }
    void Xform(const xform& x)
    {
        Vector(x.t);
        Vector(x.q);
        Vector(x.s);
    }

    // A pointer to one record, written right after its target's position is fixed.
    template <class T> void Pointer(const OffsetPtr<T>& pointer, void (ImageWriter::*write)(const T&))
    {
        const T* target = pointer.Get();
        OffsetPtrRecord record;
        m_Writer.TransferOffsetPtr(target != nullptr, record, alignof(T));
        // A null target leaves just the offset field behind and opens no block.
        if (target == nullptr)
            return;
        m_Writer.BeginBlock(sizeof(T), target, alignof(T));
        (this->*write)(*target);
        m_Writer.EndBlock();
    }

    // The count, then the pointer to one block of elements written in order.
    template <class E, class Write> void Array(uint32_t count, const OffsetPtr<E>& pointer, Write write)
    {
        Scalar(count);
        // A zero count gives a null offset even when the pointer is set, so no empty block is
        // made.
        const E* elements = count == 0 ? nullptr : pointer.Get();
        OffsetPtrRecord record;
        m_Writer.TransferOffsetPtr(elements != nullptr, record, alignof(E));
        if (elements == nullptr)
            return;
        // The size uses sizeof(E), padding included, so it matches the stride a reader gets from
        // indexing the array.
        m_Writer.BeginBlock(sizeof(E) * count, elements, alignof(E));
        for (uint32_t i = 0; i < count; ++i)
        {
            // Writing the fields one by one does not produce tail padding. A Handle writes 48 + 4
            // + 4 = 56 bytes, and this moves the next one to 64, which is sizeof(Handle).
            m_Writer.AlignCursor(alignof(E) - 1);
            write(elements[i]);
        }
        m_Writer.EndBlock();
    }
    template <class E> void Values(uint32_t count, const OffsetPtr<E>& pointer)
    {
        Array(count, pointer, [this](const E& value) { Scalar(value); });
    }

    void SkeletonRecord(const Skeleton& s)
    {
        Array(s.m_Count, s.m_Node,
              [this](const Node& node)
              {
                  Scalar(node.m_ParentId);
                  Scalar(node.m_AxesId);
              });
        // The count is stored once; the id block follows the node block.
        OffsetPtrRecord record;
        // Array is not used here because it would write m_Count a second time and push the
        // following fields off their offsets.
        const uint32_t* ids = s.m_Count == 0 ? nullptr : s.m_ID.Get();
        m_Writer.TransferOffsetPtr(ids != nullptr, record, 4);
        if (ids != nullptr)
        {
            m_Writer.BeginBlock(sizeof(uint32_t) * s.m_Count, ids, 4);
            for (uint32_t i = 0; i < s.m_Count; ++i)
                Scalar(ids[i]);
            m_Writer.EndBlock();
        }
        // Nodes refer to these elements by m_AxesId, so their order has to be kept.
        Array(s.m_AxesCount, s.m_AxesArray,
              [this](const Axes& a)
              {
                  Vector(a.m_PreQ);
                  Vector(a.m_PostQ);
                  Vector(a.m_Sgn);
                  Vector(a.m_Limit.m_Min);
                  Vector(a.m_Limit.m_Max);
                  Scalar(a.m_Length);
                  Scalar(a.m_Type);
              });
    }

    void Pose(const SkeletonPose& p)
    {
        Array(p.m_Count, p.m_X, [this](const xform& x) { Xform(x); });
    }

    // The indices are part of the record itself, so neither a count nor an offset is written: 15
    // values of 4 bytes make the 60 bytes of Hand.
    void HandRecord(const Hand& h)
    {
        for (int32_t index : h.m_HandBoneIndex)
            Scalar(index);
    }

    void HumanRecord(const Human& h)
    {
        Xform(h.m_RootX);
        Pointer(h.m_Skeleton, &ImageWriter::SkeletonRecord);
        Pointer(h.m_SkeletonPose, &ImageWriter::Pose);
        Pointer(h.m_LeftHand, &ImageWriter::HandRecord);
        Pointer(h.m_RightHand, &ImageWriter::HandRecord);
        Array(h.m_HandlesCount, h.m_Handles,
              [this](const Handle& handle)
              {
                  Xform(handle.m_X);
                  Scalar(handle.m_ParentHumanIndex);
                  Scalar(handle.m_ID);
              });
        Array(h.m_ColliderCount, h.m_ColliderArray,
              [this](const Collider& c)
              {
                  Xform(c.m_X);
                  Scalar(c.m_Type);
                  Scalar(c.m_XMotionType);
                  Scalar(c.m_YMotionType);
                  Scalar(c.m_ZMotionType);
                  Scalar(c.m_MinLimitX);
                  Scalar(c.m_MaxLimitX);
                  Scalar(c.m_MaxLimitY);
                  Scalar(c.m_MaxLimitZ);
              });
        // The three per-bone arrays lie inline without counts. With 24 body bones each takes 96
        // bytes, which gives the asserted offsets 104, 200 and 296, and m_Scale at 392.
        for (int32_t v : h.m_HumanBoneIndex)
            Scalar(v);
        for (float v : h.m_HumanBoneMass)
            Scalar(v);
        for (int32_t v : h.m_ColliderIndex)
            Scalar(v);
        Scalar(h.m_Scale);
        Scalar(h.m_ArmTwist);
        Scalar(h.m_ForeArmTwist);
        Scalar(h.m_UpperLegTwist);
        Scalar(h.m_LegTwist);
        Scalar(h.m_ArmStretch);
        Scalar(h.m_LegStretch);
        Scalar(h.m_FeetSpacing);
        // The flags are written as single bytes holding 0 or 1, at offsets 424 and 425.
        Scalar(uint8_t(h.m_HasLeftHand ? 1 : 0));
        Scalar(uint8_t(h.m_HasRightHand ? 1 : 0));
    }

    OffsetPtrBlobWriter m_Writer;
};

// Each test returns true for an acceptable record and otherwise ends in Fail, so callers can chain
// tests with || and stop at the first message. The string is held by reference and must outlive
// the checker; it stays untouched while the tests pass.
class Checker
{
public:
    explicit Checker(std::string& problem) : m_Problem(problem) {}

    // Returns false so that a test can end with return Fail(...). Some tests pass their fixed text
    // directly as the format, so those texts must not contain a percent sign. A message over 199
    // characters is cut.
    bool Fail(const char* format, long long a = 0, long long b = 0)
    {
        char text[200];
        std::snprintf(text, sizeof(text), format, a, b);
        m_Problem = text;
        return false;
    }

    bool SkeletonRecord(const Skeleton* s, const char* what)
    {
        // A skeleton is optional; NodeCount later treats a missing one as having zero nodes.
        if (s == nullptr)
            return true;
        // The arrays have to be known non-null before the loop below indexes them.
        if ((s->m_Count != 0 && (s->m_Node.IsNull() || s->m_ID.IsNull())) ||
            (s->m_AxesCount != 0 && s->m_AxesArray.IsNull()))
            return Fail(what);
        for (uint32_t i = 0; i < s->m_Count; ++i)
        {
            const Node& node = s->m_Node[i];
            // Parents come first; a node without a parent is a root.
            if (node.m_ParentId >= int32_t(i) || node.m_ParentId < -1)
                return Fail("skeleton node %lld has parent %lld", i, node.m_ParentId);
            // With two axes the accepted ids are -1, 0 and 1; with none, just -1.
            if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && uint32_t(node.m_AxesId) >= s->m_AxesCount))
                return Fail("skeleton node %lld has axes %lld", i, node.m_AxesId);
        }
        return true;
    }
    // A pose may be longer than its skeleton but not shorter: for 20 nodes, 20 or 25 transforms
    // pass and 19 fail. A missing pose is accepted when there are no nodes to place.
    bool PoseRecord(const SkeletonPose* p, const Skeleton* s, const char* what)
    {
        const uint32_t nodes = s == nullptr ? 0 : s->m_Count;
        if (p == nullptr)
            return nodes == 0 || Fail(what);
        if (p->m_Count < nodes || (p->m_Count != 0 && p->m_X.IsNull()))
            return Fail(what);
        return true;
    }
    // An entry of -1 means unmapped and passes. With a limit of 3 the accepted values are -1 to 2,
    // and with a limit of 0 just -1.
    bool Indices(const int32_t* values, uint32_t count, uint32_t limit, const char* what)
    {
        if (count != 0 && values == nullptr)
            return Fail(what);
        for (uint32_t i = 0; i < count; ++i)
            if (values[i] < -1 || (values[i] >= 0 && uint32_t(values[i]) >= limit))
                return Fail(what);
        return true;
    }

    // The human passes walk every bone's parents up to the hips: each mapped bone must get there.
    bool ChainsReachHips(const Human& human, const Skeleton* s)
    {
        if (s == nullptr || s->m_Count == 0)
            return true;
        const int32_t hips = human.m_HumanBoneIndex[human::kHips];
        if (hips < 0)
            return Fail("the human skeleton has no hips");
        // Parents have smaller indices than their children, so the walk always descends and ends.
        // With hips at node 1, the chain 4, 2, 1 succeeds, while 4, 0 steps past the hips and
        // fails; running off a root gives -1 and fails too.
        auto reaches = [&](int32_t node)
        {
            while (node > hips)
                node = s->m_Node[uint32_t(node)].m_ParentId;
            return node == hips;
        };
        for (int b = 0; b < human::kBodyBoneCount; ++b)
            if (human.m_HumanBoneIndex[b] >= 0 && !reaches(human.m_HumanBoneIndex[b]))
                return Fail("human bone %lld (node %lld) does not reach the hips", b,
                            human.m_HumanBoneIndex[b]);
        // A missing hand is skipped by the loop condition.
        for (const Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
            for (int f = 0; hand != nullptr && f < human::kFingerBoneCount; ++f)
                if (hand->m_HandBoneIndex[f] >= 0 && !reaches(hand->m_HandBoneIndex[f]))
                    return Fail("finger bone %lld (node %lld) does not reach the hips", f,
                                hand->m_HandBoneIndex[f]);
        return true;
    }

private:
    std::string& m_Problem;
};

uint32_t NodeCount(const Skeleton* s)
{
    return s == nullptr ? 0 : s->m_Count;
}
} // namespace

void WriteAvatarBlob(const AvatarConstant& constant, DynamicArray<uint8_t>& image)
{
    ImageWriter writer(image);
    writer.Constant(constant);
}

// The order matters: a skeleton passes SkeletonRecord before its count or its parent links are
// used by another test.
bool CheckAvatarConstant(const AvatarConstant& c, std::string& problem)
{
    Checker check(problem);
    const Skeleton* avatar = c.m_AvatarSkeleton.Get();
    if (!check.SkeletonRecord(avatar, "the avatar skeleton lacks its nodes") ||
        !check.PoseRecord(c.m_AvatarSkeletonPose.Get(), avatar,
                          "the avatar pose is shorter than its skeleton") ||
        !check.PoseRecord(c.m_DefaultPose.Get(), avatar, "the default pose is shorter than its skeleton"))
        return false;
    const uint32_t avatarNodes = NodeCount(avatar);
    // An index of -1 passes and stands for no root motion node.
    if (c.m_RootMotionBoneIndex < -1 || c.m_RootMotionBoneIndex >= int32_t(avatarNodes))
        return check.Fail("root motion node %lld of %lld", c.m_RootMotionBoneIndex, avatarNodes);
    const Skeleton* motion = c.m_RootMotionSkeleton.Get();
    if (!check.SkeletonRecord(motion, "the root motion skeleton lacks its nodes") ||
        !check.PoseRecord(c.m_RootMotionSkeletonPose.Get(), motion,
                          "the root motion pose is shorter than its skeleton"))
        return false;
    if (!check.Indices(c.m_RootMotionSkeletonIndexArray.Get(), c.m_RootMotionSkeletonIndexCount, avatarNodes,
                       "a root motion node maps outside the avatar skeleton"))
        return false;
    const Human* human = c.m_Human.Get();
    // An avatar without a human is valid, so the tests below apply just to humanoid constants.
    if (human == nullptr)
        return true;
    const Skeleton* humanSkeleton = human->m_Skeleton.Get();
    if (!check.SkeletonRecord(humanSkeleton, "the human skeleton lacks its nodes") ||
        !check.PoseRecord(human->m_SkeletonPose.Get(), humanSkeleton,
                          "the human pose is shorter than its skeleton"))
        return false;
    // A human without a skeleton gets a count of 0, so its bones and fingers must then all be -1.
    const uint32_t humanNodes = NodeCount(humanSkeleton);
    if (!check.Indices(human->m_HumanBoneIndex, human::kBodyBoneCount, humanNodes,
                       "a human bone maps outside the human skeleton"))
        return false;
    for (const Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        if (hand != nullptr && !check.Indices(hand->m_HandBoneIndex, human::kFingerBoneCount, humanNodes,
                                              "a finger bone maps outside the human skeleton"))
            return false;
    // This must follow the two index checks above, because the walk uses the mapped bones directly
    // as node indices.
    if (!check.ChainsReachHips(*human, humanSkeleton))
        return false;
    if (!check.Indices(human->m_ColliderIndex, human::kBodyBoneCount, human->m_ColliderCount,
                       "a collider index is out of range"))
        return false;
    // The two maps run in opposite directions, so the first is limited by the avatar's node count
    // and the second by the human's.
    if (!check.Indices(c.m_HumanSkeletonIndexArray.Get(), c.m_HumanSkeletonIndexCount, avatarNodes,
                       "a human node maps outside the avatar skeleton") ||
        !check.Indices(c.m_HumanSkeletonReverseIndexArray.Get(), c.m_HumanSkeletonReverseIndexCount,
                       humanNodes, "an avatar node maps outside the human skeleton"))
        return false;
    return true;
}
} // namespace tarvel
