/*
 * Writes the humanoid model and an avatar's contents as plain text to a FILE supplied by the
 * caller, which is neither opened nor closed here. The avatar printers work from the avatar's
 * constant data and return early when it is null or when the avatar is not human, so a short
 * output is a normal result. A bone's line is put together from several prints, with Print4
 * appending each vector and a newline closing the line.
 */
#include "Tools/animtool/AvatarPrinter.h"

#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/human/HumanTraits.h"

using namespace tarvel;

namespace
{
// Accepts a null skeleton and counts it as 0 nodes, so callers can pass an optional pointer
// straight in.
uint32_t Nodes(const Skeleton* skeleton)
{
    return skeleton == nullptr ? 0 : skeleton->m_Count;
}

// Appends to the current line, with a leading space and no newline, so calls can be chained. Only
// lanes == 4 prints w; an identity rotation labelled pre comes out as " pre (0.0000, 0.0000,
// 0.0000, 1.0000)".
void Print4(FILE* out, const char* label, const math::float4& v, int lanes)
{
    std::fprintf(out, " %s (%.4f, %.4f, %.4f", label, double(v.x), double(v.y), double(v.z));
    if (lanes == 4)
        std::fprintf(out, ", %.4f", double(v.w));
    std::fprintf(out, ")");
}
} // namespace

void PrintHumanTraits(FILE* out)
{
    // The names are built before the two lists are fetched, so keep this call first.
    human::BuildHumanTraitNames();
    const std::vector<std::string> bones = human::BoneNames();
    const std::vector<std::string> muscles = human::MuscleNames();
    std::fprintf(out, "bones: %zu (required %d)\n", bones.size(), human::RequiredBoneCount());
    for (int b = 0; b < int(bones.size()); ++b)
        std::fprintf(out, "  %d %s parent %d%s muscles %d %d %d\n", b, bones[size_t(b)].c_str(),
                     human::GetParentBone(b), human::RequiredBone(b) ? " required" : "",
                     human::MuscleFromBone(b, 0), human::MuscleFromBone(b, 1), human::MuscleFromBone(b, 2));
    std::fprintf(out, "muscles: %zu\n", muscles.size());
    for (int m = 0; m < int(muscles.size()); ++m)
        std::fprintf(out, "  %d %s bone %d limits %g %g\n", m, muscles[size_t(m)].c_str(),
                     human::BoneFromMuscle(m), double(human::GetMuscleDefaultMin(m)),
                     double(human::GetMuscleDefaultMax(m)));
}

void PrintAvatar(const Avatar& avatar, FILE* out)
{
    std::fprintf(out, "avatar %s: valid %s human %s\n", avatar.GetName(), avatar.IsValid() ? "yes" : "no",
                 avatar.IsHuman() ? "yes" : "no");
    const AvatarConstant* constant = avatar.GetConstant();
    if (constant == nullptr)
        return;
    const Human* human = constant->m_Human.Get();
    std::fprintf(out, "human scale %.4f feet %.4f %.4f\n", double(avatar.GetHumanScale()),
                 double(avatar.GetLeftFeetBottomHeight()), double(avatar.GetRightFeetBottomHeight()));
    // human may be null even when constant is not, hence the check before its skeleton is reached.
    std::fprintf(out, "nodes: avatar %u human %u root motion %u (node %d)\n",
                 Nodes(constant->m_AvatarSkeleton.Get()),
                 Nodes(human == nullptr ? nullptr : human->m_Skeleton.Get()),
                 Nodes(constant->m_RootMotionSkeleton.Get()), constant->m_RootMotionBoneIndex);
    if (!avatar.IsHuman())
        return;
    const std::vector<std::string> bones = human::BoneNames();
    for (int b = 0; b < human::kHumanBoneCount; ++b)
    {
        // A negative index means the human bone has no node in this avatar, and such a bone gets
        // no line.
        const int node = avatar.GetSkeletonIndex(b);
        if (node < 0)
            continue;
        // A bone beyond the end of the name list is shown by its number instead.
        const std::string name = size_t(b) < bones.size() ? bones[size_t(b)] : std::to_string(b);
        // The node is checked against the human skeleton's count before the axes are looked up; a
        // node outside it is reported as having no axes.
        const Axes* axes =
            uint32_t(node) < human->m_Skeleton->m_Count ? human->m_Skeleton->GetAxes(node) : nullptr;
        std::fprintf(out, "  %s node %d", name.c_str(), node);
        if (axes == nullptr)
        {
            std::fprintf(out, " no axes\n");
            continue;
        }
        std::fprintf(out, " length %.4f type %u", double(axes->m_Length), axes->m_Type);
        Print4(out, "pre", axes->m_PreQ, 4);
        Print4(out, "post", axes->m_PostQ, 4);
        Print4(out, "sign", axes->m_Sgn, 3);
        Print4(out, "min", axes->m_Limit.m_Min, 3);
        Print4(out, "max", axes->m_Limit.m_Max, 3);
        std::fprintf(out, "\n");
    }
}

void PrintAvatarColliders(const Avatar& avatar, FILE* out)
{
    const AvatarConstant* constant = avatar.GetConstant();
    const Human* human = constant == nullptr ? nullptr : constant->m_Human.Get();
    if (human == nullptr || !avatar.IsHuman())
        return;
    // Counts the body bones with a non-negative index. The loop below also skips an index at or
    // past m_ColliderCount, so indexes 0, 1 and 5 with two colliders give a count of 3 and two
    // lines.
    int count = 0;
    for (int b = 0; b < human::kBodyBoneCount; ++b)
        count += human->m_ColliderIndex[b] >= 0 ? 1 : 0;
    std::fprintf(out, "colliders: %d\n", count);
    for (int b = 0; b < human::kBodyBoneCount; ++b)
    {
        const int index = human->m_ColliderIndex[b];
        if (index < 0 || uint32_t(index) >= human->m_ColliderCount)
            continue;
        const Collider& c = human->m_ColliderArray[size_t(index)];
        std::fprintf(out, "  %s type %u", human::BodyBoneName(b).c_str(), c.m_Type);
        Print4(out, "centre", c.m_X.t, 3);
        Print4(out, "size", c.m_X.s, 3);
        std::fprintf(out, "\n");
    }
}
