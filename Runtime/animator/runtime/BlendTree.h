#pragma once
// Blend tree weighting: node weights flow from the root (node 0) to the leaves, each inner node
// splitting its weight among its children by one or two float parameters; the leaves that carry
// weight end up in a leaf list with the tree's weighted duration. Also the two counting helpers
// over trees (leaves in node order, the most leaves that can carry weight at once).
#include <cstdint>

#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/ValueArray.h"

struct ClipMuscleConstant;

namespace tarvel
{
enum BlendKind : uint32_t
{
    kLineBlend = 0,
    kDirectionBlend = 1,
    kPolarBandBlend = 2,
    kCartesianBandBlend = 3,
};

// One record of the controller's clip table; record k describes clip index k.
struct ClipTableEntry
{
    const ClipMuscleConstant* m_Clip = nullptr;
};

// The clip table with its length: an index outside it reads as an empty clip. Records may be
// larger than ClipTableEntry (the clip bindings' entries are): each starts with the clip pointer.
struct ClipTable
{
    const void* m_Entries = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Stride = sizeof(ClipTableEntry);
};

// Stop minus start of the clip; 0 for an empty record or an index outside the table.
float ClipLength(const ClipTable& clips, uint32_t index);

struct BlendTreeParamRef
{
    const ValueArrayConstant* m_Description = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0.0F;
    uint32_t m_ClipID = kNoIndex; // kNoIndex ends the list
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0F;
};

struct BlendTreeLeafList
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0F;
};

// Per node of the largest tree it serves: node weights, child weights and per-child points.
struct BlendTreeScratch
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    Vector2f* m_Points = nullptr;
    uint32_t m_Capacity = 0;
};

// One workspace per motion set of a state machine.
struct BlendTreeWorkspaceSet
{
    BlendTreeParamRef** m_ParamRefs = nullptr;
    BlendTreeLeafList** m_LeafLists = nullptr;
    BlendTreeScratch** m_Scratches = nullptr;
    uint32_t m_MotionSetCount = 0;
};

// Fills the leaf list. The k-th leaf node of the tree (counting every leaf) plays clip index
// indexOffset + k. A tree with more nodes than the scratch holds, or without nodes, or whose
// leaves all weigh 0 has no leaves and duration 1. Leaves beyond the list's capacity are dropped.
void WeighBlendTree(const BlendTreeConstant& tree, const BlendTreeParamRef& parameters,
                    BlendTreeLeafList& leaves, BlendTreeScratch& scratch, const ClipTable& clips,
                    uint32_t indexOffset);
// The node walk; returns the number of leaves written.
uint32_t WalkBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeParamRef& parameters,
                            BlendTreeLeafList& leaves, BlendTreeScratch& scratch, const ClipTable& clips,
                            uint32_t indexOffset);

// Child weights of an inner node. A blend kind above 3 gives every child 0.
void WeighChildren(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* weights, float x,
                   float y);
void WeighLine1D(const Blend1dDataConstant& data, float* weights, uint32_t count, float x);
float LineChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
void WeighDirectional2D(const Blend2dDataConstant& data, float* weights, uint32_t count, float x, float y);
void WeighPolarBands2D(const Blend2dDataConstant& data, float* weights, Vector2f* points, uint32_t count,
                       float x, float y);
float PolarBandPairWeight(const Blend2dDataConstant& data, const Vector2f* points, uint32_t count, uint32_t i,
                          uint32_t j, float x, float y);
void WeighCartesianBands2D(const Blend2dDataConstant& data, float* weights, Vector2f* points, uint32_t count,
                           float x, float y);

uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);
// The leaves' clip ids in node order; the destination holds CountBlendTreeLeaves entries.
void CollectBlendTreeLeafIds(const BlendTreeConstant& tree, uint32_t* destination);
// 0 for a tree without nodes.
uint32_t MaxActiveLeaves(const BlendTreeConstant& tree);
} // namespace tarvel
