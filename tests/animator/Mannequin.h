/*
 * Builds a small tree of named transforms and, beside it, the list of entries that ties human bone
 * names to those transforms. The constructor does all the work: it adds nodes from the root
 * outwards, passing each returned index on as the parent of the next, and then maps the same
 * names. The two halves are linked by nothing but strings, so a transform renamed in one has to be
 * renamed in the other. The two flags drop the chest or the shoulders from both halves together.
 */
#pragma once
// A small standing humanoid hierarchy and the description that maps it, for builder and IK tests.
#include <string>

#include "Runtime/animator/assets/AvatarBuilder.h"

namespace animator_test
{
using tarvel::Hierarchy;
using tarvel::HierarchyNode;
using tarvel::HumanBone;
using tarvel::HumanDescription;
using tarvel::math::float4;

// A standing figure: hips 1 above the ground, legs down, spine up, arms out to the sides.
struct Mannequin
{
    Hierarchy hierarchy;
    HumanDescription description;

    // The result is the node's index in m_Nodes, so a parent has to be added before its children;
    // -1 marks the root. Only the translation is set, and it is relative to the parent.
    int Add(const char* name, int parent, float x, float y, float z)
    {
        HierarchyNode node;
        node.m_Name = name;
        node.m_Parent = parent;
        node.m_Local.t = float4{x, y, z, 0.0F};
        hierarchy.m_Nodes.push_back(node);
        return int(hierarchy.m_Nodes.size()) - 1;
    }
    void Map(const char* bone, const char* transform)
    {
        HumanBone entry;
        entry.m_HumanBoneName = bone;
        entry.m_TransformName = transform;
        description.m_HumanBones.push_back(entry);
    }

    explicit Mannequin(bool withChest = true, bool withShoulders = true)
    {
        const int root = Add("Mannequin", -1, 0, 0, 0);
        const int hips = Add("Hips", root, 0, 1, 0);
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? -1.0F : 1.0F;
            const std::string p = side == 0 ? "Left" : "Right";
            // From the hips at height 1, two segments of 0.45 put the foot at 0.1 and the toe at
            // 0.05, just above the ground.
            const int up = Add((p + "UpLeg").c_str(), hips, 0.1F * s, 0, 0);
            const int knee = Add((p + "Leg").c_str(), up, 0, -0.45F, 0);
            const int foot = Add((p + "Foot").c_str(), knee, 0, -0.45F, 0);
            Add((p + "Toe").c_str(), foot, 0, -0.05F, 0.1F);
        }
        const int spine = Add("Spine", hips, 0, 0.1F, 0);
        // Without a chest the spine becomes the parent of the neck and arms, which then sit 0.2
        // lower: the neck is at 1 + 0.1 + 0.25 = 1.35 instead of 1.55.
        const int chest = withChest ? Add("Chest", spine, 0, 0.2F, 0) : spine;
        const int neck = Add("Neck", chest, 0, 0.25F, 0);
        const int head = Add("Head", neck, 0, 0.1F, 0);
        Add("LeftEye", head, -0.03F, 0.05F, 0.08F);
        Add("RightEye", head, 0.03F, 0.05F, 0.08F);
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? -1.0F : 1.0F;
            const std::string p = side == 0 ? "Left" : "Right";
            const int shoulder =
                withShoulders ? Add((p + "Shoulder").c_str(), chest, 0.05F * s, 0.2F, 0) : chest;
            // Without a shoulder the arm takes over its rise of 0.2, so the height stays the same
            // and only x changes, from 0.15 to 0.1 off the centre.
            const int arm = Add((p + "Arm").c_str(), shoulder, 0.1F * s, withShoulders ? 0.0F : 0.2F, 0);
            const int fore = Add((p + "ForeArm").c_str(), arm, 0.25F * s, 0, 0);
            const int hand = Add((p + "Hand").c_str(), fore, 0.25F * s, 0, 0);
            Add((p + "Index1").c_str(), hand, 0.05F * s, 0, 0);
        }
        Map("Hips", "Hips");
        const char* sides[2] = {"Left", "Right"};
        for (const char* p : sides)
        {
            const std::string s = p;
            Map((s + "UpperLeg").c_str(), (s + "UpLeg").c_str());
            Map((s + "LowerLeg").c_str(), (s + "Leg").c_str());
            Map((s + "Foot").c_str(), (s + "Foot").c_str());
            Map((s + "Toes").c_str(), (s + "Toe").c_str());
            if (withShoulders)
                Map((s + "Shoulder").c_str(), (s + "Shoulder").c_str());
            Map((s + "UpperArm").c_str(), (s + "Arm").c_str());
            Map((s + "LowerArm").c_str(), (s + "ForeArm").c_str());
            Map((s + "Hand").c_str(), (s + "Hand").c_str());
            Map((s + " Index Proximal").c_str(), (s + "Index1").c_str());
        }
        Map("Spine", "Spine");
        if (withChest)
            Map("Chest", "Chest");
        Map("Neck", "Neck");
        Map("Head", "Head");
        Map("LeftEye", "LeftEye");
        Map("RightEye", "RightEye");
    }
};
} // namespace animator_test
