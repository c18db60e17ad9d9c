/*
 * Turns each node list of a cull into the indices of its visible nodes. A first pass collects
 * candidates, either by testing boxes against the cull planes or by asking the occlusion query,
 * and FilterVisibleNodes then shrinks that list in place with the per-node test. When the query
 * gives no usable answer the occlusion path hands the whole job to the plane path, so the lists
 * are filled either way. An index counts within its own list and means nothing without its kind.
 */
#include "Runtime/camera/SceneCulling.h"

#include "Host/occlusion/OcclusionRuntime.h"
#include "Runtime/core/geometry/Intersection.h"

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    // A layer outside 0..31 is in no mask.
    if (node.layer < 0 || node.layer > 31 || (parameters.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.disabled != 0)
        return false;
    if (node.lodMask != 0)
    {
        // The group index is checked before it selects a mask, so a node whose group lies outside
        // the array is culled.
        if (node.lodGroup < 0 || node.lodGroup >= parameters.lodMaskCount ||
            (parameters.lodMasks[node.lodGroup] & node.lodMask) == 0)
            return false;
    }
    const float distance = parameters.layerCullDistances[node.layer];
    if (parameters.layerCullMode == kLayerCullSpherical)
    {
        // Zero means no limit for the layer. Otherwise the box centre is measured, not the nearest
        // point: with a distance of 50, a box centred 51 away is culled even if it reaches closer.
        if (distance == 0.0F)
            return true;
        return SqrMagnitude(bounds.m_Center - parameters.viewPosition) <= distance * distance;
    }
    if (parameters.layerCullMode == kLayerCullPlanar)
    {
        const Vector3f& n = parameters.layerCullPlaneNormal;
        // Unlike the spherical test, this one takes the whole box into account, against a single
        // plane built from the layer's distance.
        const Plane plane(n, distance);
        return IntersectAABBPlanes(bounds, &plane, 1);
    }
    return true;
}

void FilterVisibleNodes(DynamicArray<int>& visible, const SceneNode* nodes, const AABB* bounds,
                        const CullingParameters& parameters)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < visible.Size(); ++i)
    {
        // kept never runs ahead of i, so writing into the list being read loses no entry that is
        // still to be tested.
        const int index = visible[i];
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            visible[kept++] = index;
    }
    visible.ResizeFill(kept, 0);
}

void CullNodesByPlanes(const CullingParameters& parameters, DynamicArray<int> visible[kCullNodeKindCount])
{
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        const CullingNodeList& list = parameters.nodeLists[kind];
        DynamicArray<int>& out = visible[kind];
        out.Clear();
        for (int i = 0; i < list.count; ++i)
            if (IntersectAABBPlanes(list.bounds[i], parameters.cullPlanes, parameters.cullPlaneCount))
                out.PushBack(i);
        FilterVisibleNodes(out, list.nodes, list.bounds, parameters);
    }
}

void CullNodesWithOcclusion(CullingParameters& parameters, DynamicArray<int> visible[kCullNodeKindCount])
{
    const occlusion::Query* query = parameters.occlusionQuery;
    const CullingNodeList& statics = parameters.nodeLists[kCullStaticNodes];
    occlusion::CameraSetup setup;
    for (int i = 0; i < 16; ++i)
        setup.worldToClip[i] = parameters.worldToClipMatrix.GetPtr()[i];
    setup.eye[0] = parameters.viewPosition.x;
    setup.eye[1] = parameters.viewPosition.y;
    setup.eye[2] = parameters.viewPosition.z;
    setup.extraPlaneCount = parameters.cullPlaneCount > 6 ? parameters.cullPlaneCount - 6 : 0;

    DynamicArray<int>& staticVisible = visible[kCullStaticNodes];
    // The query writes its answer straight into this buffer, so it gets room for every static node
    // first.
    staticVisible.ResizeFill(uint32_t(statics.count), 0);
    int count = 0;
    const int answer = query != nullptr ? query->QueryPortalVisibility(setup, staticVisible.Data(), &count)
                                        : int(occlusion::kQueryFailed);
    if (answer == occlusion::kQueryFailed || answer != 0)
    {
        // A missing query and any non-zero answer end here. The flags are cleared in the caller's
        // parameters, so whoever reads them afterwards sees that occlusion was not applied. The
        // plane pass clears each list before filling it, which discards what the query may have
        // written.
        parameters.useOcclusion = false;
        parameters.usePortals = false;
        CullNodesByPlanes(parameters, visible);
        return;
    }
    // The runtime's list names static objects, which are the first nodes; anything beyond the
    // list is dropped rather than read.
    uint32_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (staticVisible[uint32_t(i)] >= 0 && staticVisible[uint32_t(i)] < statics.count)
            staticVisible[kept++] = staticVisible[uint32_t(i)];
    staticVisible.ResizeFill(kept, 0);
    FilterVisibleNodes(staticVisible, statics.nodes, statics.bounds, parameters);
    // The query's list covers the static nodes only, so the other kinds are asked box by box. A
    // null query has already returned above.
    for (int kind = kCullDynamicNodes; kind < kCullNodeKindCount; ++kind)
    {
        const CullingNodeList& list = parameters.nodeLists[kind];
        DynamicArray<int>& out = visible[kind];
        out.Clear();
        for (int i = 0; i < list.count; ++i)
        {
            const AABB& box = list.bounds[i];
            const Vector3f min = box.m_Center - box.m_Extent;
            const Vector3f max = box.m_Center + box.m_Extent;
            const float minCorner[3] = {min.x, min.y, min.z};
            const float maxCorner[3] = {max.x, max.y, max.z};
            if (query->IsBoxVisible(minCorner, maxCorner))
                out.PushBack(i);
        }
        FilterVisibleNodes(out, list.nodes, list.bounds, parameters);
    }
}
