#include "Runtime/terrain/TreeSpatialTree.h"

#include <cmath>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/terrain/TreeDatabase.h"

TreeSpatialNode::TreeSpatialNode(TreeDatabase& owner) : database(&owner)
{
}

TreeSpatialNode::~TreeSpatialNode()
{
    DropBatch();
}

void TreeSpatialNode::DropBatch()
{
    if (batchMesh != nullptr)
        DestroyObjectChecked(batchMesh);
    batchMesh = nullptr;
    batchState = 0;
}

std::unique_ptr<TreeSpatialNode> TreeSpatialNode::CreateRoot(TreeDatabase& database, const Vector3f& terrainPosition,
                                                             const Vector3f& terrainSize)
{
    if (database.instances.empty())
        return nullptr;
    std::unique_ptr<TreeSpatialNode> root(new TreeSpatialNode(database));
    root->instances.resize(database.instances.size());
    for (size_t i = 0; i < root->instances.size(); ++i)
        root->instances[i] = int(i);
    root->Build(terrainPosition, terrainSize);
    return root;
}

Vector3f TreeSpatialNode::WorldPosition(int instance, const Vector3f& terrainPosition,
                                        const Vector3f& terrainSize) const
{
    const Vector3f& p = database->instances[size_t(instance)].position;
    return terrainPosition + Vector3f(terrainSize.x * p.x, terrainSize.y * p.y, terrainSize.z * p.z);
}

void TreeSpatialNode::EncapsulateTree(MinMaxAABB& box, int instance, const Vector3f& terrainPosition,
                                      const Vector3f& terrainSize) const
{
    const TreeInstance& tree = database->instances[size_t(instance)];
    const Vector3f position = WorldPosition(instance, terrainPosition, terrainSize);
    const std::vector<TreePrototypeData*>& records = database->GetPrototypeData();
    // A tree of an unknown prototype counts as its position only.
    if (tree.index < 0 || size_t(tree.index) >= records.size() || records[size_t(tree.index)] == nullptr)
    {
        box.Encapsulate(position);
        return;
    }
    const AABB& record = records[size_t(tree.index)]->bounds;
    const float w = tree.widthScale;
    const float h = tree.heightScale;
    const Vector3f centre =
        position + Vector3f(w * record.m_Center.x, h * record.m_Center.y, w * record.m_Center.z);
    const Vector3f extent(std::fabs(w * record.m_Extent.x), std::fabs(h * record.m_Extent.y),
                          std::fabs(w * record.m_Extent.z));
    box.Encapsulate(centre - extent);
    box.Encapsulate(centre + extent);
}

AABB TreeSpatialNode::ComputeTreeBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                                        const Vector3f& terrainSize) const
{
    if (list.empty())
        return AABB::zero;
    MinMaxAABB box;
    box.Encapsulate(WorldPosition(list[0], terrainPosition, terrainSize));
    for (int instance : list)
        EncapsulateTree(box, instance, terrainPosition, terrainSize);
    return AABB(box.GetCenter(), box.GetExtent());
}

AABB TreeSpatialNode::ComputePositionBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                                            const Vector3f& terrainSize) const
{
    if (list.empty())
        return AABB::zero;
    MinMaxAABB box;
    for (int instance : list)
        box.Encapsulate(WorldPosition(instance, terrainPosition, terrainSize));
    return AABB(box.GetCenter(), box.GetExtent());
}

void TreeSpatialNode::Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    bounds = ComputeTreeBounds(instances, terrainPosition, terrainSize);
    if (int(instances.size()) <= leafLimit)
        return;
    const AABB p = ComputePositionBounds(instances, terrainPosition, terrainSize);
    if (std::fabs(p.m_Extent.x) < 1e-6F && std::fabs(p.m_Extent.z) < 1e-6F)
        return;
    const Vector3f normal = p.m_Extent.x <= p.m_Extent.z ? Vector3f(0.0F, 0.0F, 1.0F) : Vector3f(1.0F, 0.0F, 0.0F);
    const Plane plane(normal, -Dot(normal, p.m_Center));
    std::vector<int> positive;
    std::vector<int> negative;
    for (int instance : instances)
    {
        if (plane.GetDistanceToPoint(WorldPosition(instance, terrainPosition, terrainSize)) > 0.0F)
            positive.push_back(instance);
        else
            negative.push_back(instance);
    }
    if (positive.empty() || negative.empty())
        return;
    splitPlane = plane;
    instances.clear();
    m_Positive.reset(new TreeSpatialNode(*database));
    m_Negative.reset(new TreeSpatialNode(*database));
    m_Positive->instances.swap(positive);
    m_Negative->instances.swap(negative);
    m_Positive->Build(terrainPosition, terrainSize, leafLimit);
    m_Negative->Build(terrainPosition, terrainSize, leafLimit);
}

bool TreeSpatialNode::Insert(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    if (database->instances.empty())
        return false;
    const int added = int(database->instances.size()) - 1;
    MinMaxAABB grown(bounds.GetMin(), bounds.GetMax());
    EncapsulateTree(grown, added, terrainPosition, terrainSize);
    bounds = AABB(grown.GetCenter(), grown.GetExtent());
    if (!IsLeaf())
    {
        const Vector3f position = WorldPosition(added, terrainPosition, terrainSize);
        TreeSpatialNode& next = splitPlane.GetDistanceToPoint(position) <= 0.0F ? *m_Negative : *m_Positive;
        return next.Insert(terrainPosition, terrainSize, leafLimit);
    }
    lastRegion = -1;
    DropBatch();
    if (instances.empty())
    {
        instances.push_back(added);
        bounds = ComputeTreeBounds(instances, terrainPosition, terrainSize);
        return true;
    }
    if (int(instances.size()) >= 2 * leafLimit)
        return false;
    instances.push_back(added);
    return true;
}
