#pragma once
// Skeletons and skeleton poses: a flat node array in parent-before-child order, each node with a
// parent, optional muscle axes and a path id, and one xform per node. Local poses hold each node
// relative to its parent, global poses relative to the skeleton's root space.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/BlobTransfer.h"
#include "Runtime/animator/math/Simd.h"

namespace tarvel
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static constexpr size_t kMinStreamBytes = 8;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

struct alignas(16) Limit
{
    math::float4 m_Min = math::float4{1.0F, 1.0F, 1.0F, 1.0F};
    math::float4 m_Max = math::float4{-1.0F, -1.0F, -1.0F, -1.0F};

    static constexpr size_t kMinStreamBytes = 32;
    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// Ties a bone's muscle space to its node: pre- and post-rotation, per-axis signs and limits
// (radians), the bone length and the twist/swing decomposition (1 swing·twist, 2 twist·swing,
// 3 Euler angles, others one half-angle vector).
struct alignas(16) Axes
{
    math::float4 m_PreQ = math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    math::float4 m_PostQ = math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    math::float4 m_Sgn = math::float4{1.0F, 1.0F, 1.0F, 1.0F};
    Limit m_Limit;
    float m_Length = 1.0F;
    uint32_t m_Type = 3;

    static constexpr size_t kMinStreamBytes = 88;
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

struct Skeleton
{
    uint32_t m_Count = 0; // shared by m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static constexpr size_t kMinStreamBytes = 12;
    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_Count, m_Node, "m_Node");
        if constexpr (blob::IsRead<TransferFunction>::value)
        {
            // Both arrays are indexed by node: a second count that differs would leave one short.
            uint32_t idCount = 0;
            blob::TransferArray(transfer, idCount, m_ID, "m_ID");
            if (idCount != m_Count)
            {
                blob::ReportFault("m_ID count differs from m_Node count");
                m_Count = idCount < m_Count ? idCount : m_Count;
            }
        }
        else
            blob::TransferArray(transfer, m_Count, m_ID, "m_ID");
        blob::TransferArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    }

    // The node's axes, or null.
    const Axes* GetAxes(int32_t node) const
    {
        const int32_t id = m_Node[size_t(node)].m_AxesId;
        return id < 0 || uint32_t(id) >= m_AxesCount ? nullptr : &m_AxesArray[size_t(id)];
    }
    Axes* GetAxes(int32_t node)
    {
        const int32_t id = m_Node[size_t(node)].m_AxesId;
        return id < 0 || uint32_t(id) >= m_AxesCount ? nullptr : &m_AxesArray[size_t(id)];
    }
};

struct alignas(16) SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_Count, m_X, "m_X");
    }
};

static_assert(sizeof(Node) == 8 && sizeof(Axes) == 96 && sizeof(Skeleton) == 32 && sizeof(SkeletonPose) == 16,
              "skeleton record layout");
static_assert(offsetof(Axes, m_Length) == 80 && offsetof(Axes, m_Type) == 84, "axes layout");
static_assert(offsetof(Skeleton, m_AxesArray) == 24, "skeleton layout");

// Zero counts give null arrays; the ids are left 0.
Skeleton* NewSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
SkeletonPose* NewSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonPose* NewSkeletonPose(uint32_t count, memory::Allocator& allocator);
void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// Destination map[i] takes source i; -1 entries (no counterpart) and entries past the destination
// are skipped.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* map);
void CopySkeletonPoseById(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination);

int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id);
void BuildSkeletonNodeMap(int32_t* out, const Skeleton& from, const Skeleton& to);
void InvertSkeletonNodeMap(int32_t* out, const int32_t* map, uint32_t fromCount, uint32_t toCount);

// Input and output may be the same pose.
void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// The node and its ancestors up to `stop` (whose parent's global is taken as valid); -1 goes to
// the root.
void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                       int32_t node, int32_t stop);
void ComputeGlobalNodeRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                               int32_t node, int32_t stop);
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stop);
void ComputeLocalChainRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stop);

// Lengthens both bones of a limb once the goal is farther than (1 - k) of its length, up to 1 + k.
void StretchLimb(int32_t top, int32_t middle, int32_t end, const math::float4& goal,
                 const math::float4& stretch, SkeletonPose& local, const SkeletonPose& global);
// Turns `rotation` so that its bone axis matches that of `reference`, keeping its twist.
void AlignBoneAxis(const Skeleton& skeleton, const math::float4& reference, math::float4& rotation,
                   int32_t node);

// The image of the x axis under q, from the doubled products of its components.
math::float4 QuaternionXAxis(const math::float4& q);
} // namespace tarvel
