#pragma once
// A two-way split of a terrain's tree instances, so that far groups are rejected at once and
// far leaves draw as one billboard mesh each. Positions are world space: terrain position plus
// terrain size times the normalized instance position.
#include <memory>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"

class Mesh;
class TreeDatabase;

// Where the trees stand (fixed for a renderer) and each prototype's imposter cell: x and width
// in the atlas.
struct TreeBillboardSource
{
    const TreeDatabase* database = nullptr;
    Vector3f terrainPosition;
    Vector3f terrainSize;
    std::vector<Vector2f> cells;
};

// One camera-facing quad per listed tree: four vertices at its position with the atlas cell in
// the first texture coordinates and the corner offsets in the second; withIndices adds the
// triangles in list order.
void BuildBillboardMesh(const TreeBillboardSource& source, Mesh& mesh, const std::vector<int>& list,
                        bool withIndices);
// The quads' triangles in the given order.
void SetBillboardIndices(Mesh& mesh, const std::vector<int>& quadOrder);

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
    static std::unique_ptr<TreeSpatialNode>
    CreateRoot(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize);
    void Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit = kLeafLimit);
    // Adds the database's last instance; false when its leaf is full (rebuild the whole tree).
    bool Insert(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit = kLeafLimit);

    // The box of a list's trees, and of their positions only.
    AABB ComputeTreeBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                           const Vector3f& terrainSize) const;
    AABB ComputePositionBounds(const std::vector<int>& list, const Vector3f& terrainPosition,
                               const Vector3f& terrainSize) const;

    // Which of the nine columns around the leaf's box the camera stands in (4: above it).
    int ComputeCameraRegion(const Vector3f& cameraPosition) const;
    // For a visible leaf wholly beyond the mesh trees: its batch made on first use, sorted back
    // to front for the camera's region, and the leaf added to the frame's batches.
    void PrepareBatch(const TreeBillboardSource& source, const Vector3f& cameraPosition,
                      std::vector<TreeSpatialNode*>& batches);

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
