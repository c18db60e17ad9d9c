#pragma once
// Builds an avatar from a transform hierarchy: checks a human description against it, makes the
// skeleton with its poses, a humanoid description or a root-motion chain, and installs the
// constant in the avatar.
#include <string>
#include <vector>

#include "Runtime/animator/assets/Avatar.h"

class Transform;

namespace tarvel
{
struct HumanLimit
{
    math::float4 m_Min = math::float4{0.0F, 0.0F, 0.0F, 0.0F}; // degrees
    math::float4 m_Max = math::float4{0.0F, 0.0F, 0.0F, 0.0F};
    math::float4 m_Center = math::float4{0.0F, 0.0F, 0.0F, 0.0F};
    float m_AxisLength = 0.0F;
};

struct HumanBone
{
    std::string m_TransformName;
    std::string m_HumanBoneName;
    HumanLimit m_Limit;
    bool m_UseLimit = false;
};

struct SkeletonBone
{
    std::string m_TransformName;
    math::xform m_X = math::IdentityXform();
    bool m_Modified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_HumanBones;
    std::vector<SkeletonBone> m_SkeletonBones;
    float m_ArmTwist = 0.5F;
    float m_ForeArmTwist = 0.5F;
    float m_UpperLegTwist = 0.5F;
    float m_LegTwist = 0.5F;
    float m_ArmStretch = 0.05F;
    float m_LegStretch = 0.05F;
    float m_FeetSpacing = 0.0F;
    std::string m_RootMotionName;
};

// One transform of the hierarchy under the root, depth first, parent before child; node 0 is the root.
struct HierarchyNode
{
    std::string m_Name;
    int m_Parent = -1; // index in the hierarchy
    math::xform m_Local = math::IdentityXform();
};

struct Hierarchy
{
    std::vector<HierarchyNode> m_Nodes;
    // The root's names up to its topmost ancestor (excluded), "/" joined; empty for a top-level root.
    std::string m_RootPath;
    bool m_RootHasParent = false;
    std::string m_RootParentName;
};

enum AvatarKind
{
    kGenericAvatar = 2,
    kHumanAvatar = 3,
};
enum
{
    kBuildSkeletonPoseFromScene = 1 << 0,
    kBuildFilterBySkeletonBones = 1 << 8,
};

Hierarchy CollectHierarchy(const Transform& root);
// The error, formatted "AvatarBuilder '<root>': ..."; empty on success. On failure the avatar is untouched.
std::string BuildAvatar(Avatar& avatar, const Hierarchy& hierarchy, const HumanDescription& description,
                        int kind, int flags);
} // namespace tarvel
