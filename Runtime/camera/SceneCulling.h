#pragma once
// The passes that reduce each node list of a cull to its visible indices: against planes, or
// through the occlusion runtime; both end with the per-node test.
#include "Runtime/camera/CullResults.h"

// Layer in the mask, renderer present and not disabled, LOD mask shared with its group's, and
// within the layer's cull distance.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
void FilterVisibleNodes(DynamicArray<int>& visible, const SceneNode* nodes, const AABB* bounds,
                        const CullingParameters& parameters);
void CullNodesByPlanes(const CullingParameters& parameters, DynamicArray<int> visible[kCullNodeKindCount]);
// Falls back to the plane pass, clearing both occlusion flags, when the query fails with 5.
void CullNodesWithOcclusion(CullingParameters& parameters, DynamicArray<int> visible[kCullNodeKindCount]);
