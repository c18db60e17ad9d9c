#pragma once
// A two-way split of a terrain's tree instances, so that far groups are rejected at once and
// far leaves draw as one billboard mesh each. Positions are world space: terrain position plus
// terrain size times the normalized instance position.
#include <memory>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Vector3.h"

class Mesh;
class TreeDatabase;

class TreeSpatialNode
{
public:
    enum
    {
        kLeafLimit = 500, // inserts take a leaf up to twice this
    };

    explicit TreeSpatialNode(TreeDatabase& database);
    ~TreeSpatialNode();
    TreeSpatialNode(const TreeSpatialNode&) = delete;
    TreeSpatialNode& operator=(const TreeSpatialNode&) = delete;

    // A root over every instance of the database; null without instances.
    static std::unique_ptr<TreeSpatialNode> CreateRoot(TreeDatabase& database, const Vector3f& terrainPosition,
                                                       const Vector3f& terrainSize);
    void Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit = kLeafLimit);
    // Adds the database's last instance; false when its leaf is full (rebuild the whole tree).
    bool Insert(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit = kLeafLimit);

    // The box of a list's trees, and of their positions only.
    AABB ComputeTreeBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                           const Vector3f& terrainSize) const;
    AABB ComputePositionBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                               const Vector3f& terrainSize) const;

    bool IsLeaf() const { return m_Positive == nullptr; }
    TreeSpatialNode* GetPositive() const { return m_Positive.get(); }
    TreeSpatialNode* GetNegative() const { return m_Negative.get(); }

    TreeDatabase* database;
    std::vector<int> instances; // empty in inner nodes
    AABB bounds = AABB::zero;
    Mesh* batchMesh = nullptr; // owned
    int lastRegion = -1;       // camera region the batch was last sorted for; -1 re-sorts
    int region = 0;
    int batchState = 0; // 0 none, 1 drawn this frame, -1 not yet drawn this frame
    Plane splitPlane;

private:
    Vector3f WorldPosition(int instance, const Vector3f& terrainPosition, const Vector3f& terrainSize) const;
    void EncapsulateTree(MinMaxAABB& box, int instance, const Vector3f& terrainPosition,
                         const Vector3f& terrainSize) const;
    void DropBatch();

    std::unique_ptr<TreeSpatialNode> m_Positive;
    std::unique_ptr<TreeSpatialNode> m_Negative;
};
