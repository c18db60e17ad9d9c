/*
 * Splits tree instances in x and z into a binary tree of boxes and builds the quad meshes that
 * draw whole leaves as billboards. CreateRoot lists the database's instances by index and Build
 * hands them down until a leaf is small enough or cannot be split; Insert later routes one
 * appended instance along the same planes. PrepareBatch turns a leaf into a mesh through
 * BuildBillboardMesh, then reorders its triangles when the camera changes region. Nodes hold
 * indices into the database's instance list, so removing or reordering instances there calls for a
 * new tree.
 */
#include "Runtime/terrain/TreeSpatialTree.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/terrain/TreeDatabase.h"

TreeSpatialNode::TreeSpatialNode(TreeDatabase& owner) : database(&owner) {}

TreeSpatialNode::~TreeSpatialNode()
{
    DropBatch();
}

// State 0 makes the next PrepareBatch build the vertices anew; that rebuild also resets
// lastRegion, so a fresh mesh cannot be left without triangles.
void TreeSpatialNode::DropBatch()
{
    if (batchMesh != nullptr)
        DestroyObjectChecked(batchMesh);
    batchMesh = nullptr;
    batchState = 0;
}

std::unique_ptr<TreeSpatialNode> TreeSpatialNode::CreateRoot(TreeDatabase& database,
                                                             const Vector3f& terrainPosition,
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

// Scales the prototype's box by the tree's width in x and z and by its height in y. With centre y
// 4, extent y 5 and height scale 2, the box runs from 8 - 10 = -2 to 8 + 10 = 18 above the tree's
// position.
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
    // The absolute values keep the extent positive under a negative scale, which would otherwise
    // swap the two corners.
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

// Build picks its split from these bare positions, so one wide crown cannot sway the axis or push
// the plane away from the trunks.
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

// Expects the node's list to be filled already. Recursion ends at leafLimit, or earlier when no
// plane separates the trees.
void TreeSpatialNode::Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    bounds = ComputeTreeBounds(instances, terrainPosition, terrainSize);
    if (int(instances.size()) <= leafLimit)
        return;
    const AABB p = ComputePositionBounds(instances, terrainPosition, terrainSize);
    // Trees stacked in one column cannot be parted in x or z, so the node stays a leaf whatever
    // its count; splitting on would never end.
    if (std::fabs(p.m_Extent.x) < 1e-6F && std::fabs(p.m_Extent.z) < 1e-6F)
        return;
    // The plane cuts across the longer horizontal side, with ties going to z. Positions from x =
    // 100 to 300 and a shorter z range give the normal (1, 0, 0) through x = 200: a tree at 250
    // lies at distance 50 and goes positive, one at exactly 200 goes negative.
    const Vector3f normal =
        p.m_Extent.x <= p.m_Extent.z ? Vector3f(0.0F, 0.0F, 1.0F) : Vector3f(1.0F, 0.0F, 0.0F);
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
    // Rounding can put all trees on one side of a very narrow box. Nothing has been changed by
    // then, so the node remains a valid leaf.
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

// The instance must already be the last in the database. Boxes grow on the way down, even when the
// leaf then refuses the tree; after false the instance is in no leaf.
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
        // A distance of 0 goes negative, as in Build, so both place a tree on the plane in the
        // same child.
        TreeSpatialNode& next = splitPlane.GetDistanceToPoint(position) <= 0.0F ? *m_Negative : *m_Positive;
        return next.Insert(terrainPosition, terrainSize, leafLimit);
    }
    // The leaf's vertices no longer match its list, so the mesh goes and the next PrepareBatch
    // makes another.
    lastRegion = -1;
    DropBatch();
    if (instances.empty())
    {
        instances.push_back(added);
        // An empty leaf starts from the zero box, and growing that would keep the world origin
        // inside; the box is recomputed from the one tree instead.
        bounds = ComputeTreeBounds(instances, terrainPosition, terrainSize);
        return true;
    }
    // With the default limit of 500 a leaf accepts its 1000th tree and refuses the next.
    if (int(instances.size()) >= 2 * leafLimit)
        return false;
    instances.push_back(added);
    return true;
}

namespace
{
// Multiplies two channels as fractions of 255 and rounds to nearest: 255 leaves the other value
// unchanged, and 128 by 128 gives 64.
uint8_t MultiplyChannels(uint8_t a, uint8_t b)
{
    const float value = (float(a) / 255.0F) * (float(b) / 255.0F);
    return uint8_t(value * 255.0F + 0.5F);
}

// Indexed by ComputeCameraRegion: the x and z direction from the leaf towards the camera. Row 4
// has no direction, and PrepareBatch skips sorting for it.
const float kRegionDirections[9][2] = {{-1.0F, 1.0F},  {0.0F, 1.0F},  {1.0F, 1.0F},
                                       {-1.0F, 0.0F},  {0.0F, 0.0F},  {1.0F, 0.0F},
                                       {-1.0F, -1.0F}, {0.0F, -1.0F}, {1.0F, -1.0F}};
} // namespace

void BuildBillboardMesh(const TreeBillboardSource& source, Mesh& mesh, const std::vector<int>& list,
                        bool withIndices)
{
    const uint32_t channels = (1U << kShaderChannelVertex) | (1U << kShaderChannelColor) |
                              (1U << kShaderChannelTexCoord0) | (1U << kShaderChannelTexCoord1);
    const size_t vertexCount = list.size() * 4;
    mesh.ResizeVertexData(uint32_t(vertexCount), channels, mesh.ChooseStreamLayout(),
                          mesh.ChooseChannelFormats());
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeVector3Iterator(kShaderChannelVertex);
    StrideIterator<uint32_t> colors = data.MakeColorIterator();
    StrideIterator<Vector2f> uv0 = data.MakeUVIterator(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv1 = data.MakeUVIterator(kShaderChannelTexCoord1);
    const std::vector<TreePrototypeData*>& records = source.database->GetPrototypeData();
    const TreePrototypeData defaults;
    MinMaxAABB box;
    // When the mesh yields no position data the loop is skipped and the bounds fall back to the
    // zero box.
    for (size_t k = 0; k < list.size() && !positions.IsNull(); ++k)
    {
        const TreeInstance& tree = source.database->instances[size_t(list[k])];
        const bool known =
            tree.index >= 0 && size_t(tree.index) < records.size() && records[size_t(tree.index)];
        const TreePrototypeData& record = known ? *records[size_t(tree.index)] : defaults;
        const Vector2f cell = tree.index >= 0 && size_t(tree.index) < source.cells.size()
                                  ? source.cells[size_t(tree.index)]
                                  : Vector2f();
        const Vector3f& n = tree.position;
        const Vector3f P =
            source.terrainPosition +
            Vector3f(source.terrainSize.x * n.x, source.terrainSize.y * n.y, source.terrainSize.z * n.z);
        const float w = tree.widthScale;
        const float h = tree.heightScale;
        const float B = record.boundsHeight;
        const float T = record.topHeight;
        // The quad is as tall as the larger of the prototype's height and width, with the surplus
        // shared equally above and below. With B = 10, T = 8, width 14 and unit scales, M = 14,
        // bottom = -(2 + 2) = -4 and top = 8 + 2 = 10, 14 in total.
        const float M = std::max(B, record.width);
        const float S = w * M;
        const float W = w * record.width;
        const float bottom = -h * ((B - T) + 0.5F * (M - B));
        const float top = h * (T + 0.5F * (M - B));
        const ColorRGBAByte color(MultiplyChannels(tree.color.r, tree.lightmapColor.r),
                                  MultiplyChannels(tree.color.g, tree.lightmapColor.g),
                                  MultiplyChannels(tree.color.b, tree.lightmapColor.b),
                                  MultiplyChannels(tree.color.a, tree.lightmapColor.a));
        const Vector2f first[4] = {Vector2f(cell.x, -0.5F * S), Vector2f(cell.x + cell.y, -0.5F * S),
                                   Vector2f(cell.x, 0.5F * S), Vector2f(cell.x + cell.y, 0.5F * S)};
        const Vector2f second[4] = {Vector2f(-0.5F * W, bottom), Vector2f(0.5F * W, bottom),
                                    Vector2f(-0.5F * W, top), Vector2f(0.5F * W, top)};
        for (int j = 0; j < 4; ++j)
        {
            const size_t v = k * 4 + size_t(j);
            // The four vertices share one point; what tells the corners apart is in the texture
            // coordinates, in the order bottom left, bottom right, top left, top right.
            positions[v] = P;
            colors[v] = color.GetUInt32();
            uv0[v] = first[j];
            uv1[v] = second[j];
        }
        // Half the width is used in both x and z because the quad turns with the camera. In y the
        // box covers the tree without the padding: B = 10 and T = 8 give centre 3 and half height
        // 5, so -2 to 8.
        const Vector3f centre(P.x, P.y + h * (T - 0.5F * B), P.z);
        const Vector3f half(0.5F * W, 0.5F * h * B, 0.5F * W);
        box.Encapsulate(centre - half);
        box.Encapsulate(centre + half);
    }
    if (withIndices)
    {
        std::vector<int> order(list.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int(k);
        SetBillboardIndices(mesh, order);
    }
    mesh.SetBounds(box.IsEmpty() ? AABB::zero : AABB(box.GetCenter(), box.GetExtent()));
    mesh.MarkChannelsChanged(channels, withIndices);
}

void SetBillboardIndices(Mesh& mesh, const std::vector<int>& quadOrder)
{
    std::vector<uint16_t> indices;
    indices.reserve(quadOrder.size() * 6);
    for (int quad : quadOrder)
    {
        // Quad numbers must stay below 16384, as 16383 * 4 + 3 = 65535 is the last index that fits
        // 16 bits. Quad 3 yields 12, 13, 14 and 14, 13, 15.
        const uint16_t base = uint16_t(quad * 4);
        const uint16_t pattern[6] = {base,
                                     uint16_t(base + 1),
                                     uint16_t(base + 2),
                                     uint16_t(base + 2),
                                     uint16_t(base + 1),
                                     uint16_t(base + 3)};
        indices.insert(indices.end(), pattern, pattern + 6);
    }
    // The bounds must not be recalculated from the vertices: these sit at the trees' positions, so
    // such a box would lose the quads' width and height.
    mesh.SetIndices(indices.empty() ? nullptr : indices.data(), uint32_t(indices.size()), 0,
                    kPrimitiveTriangles, kIndices16Bit | kIndicesDontRecalculateBounds);
}

// Camera height plays no part. For a box from 0 to 100 in x and z, a camera at x = 150, z = -20
// gives 2 + 6 = 8, whose direction is (1, -1). A camera exactly on the high side still counts as
// inside, one on the low side as outside.
int TreeSpatialNode::ComputeCameraRegion(const Vector3f& camera) const
{
    const Vector3f low = bounds.GetMin();
    const Vector3f high = bounds.GetMax();
    const int xPart = camera.x > high.x ? 2 : (camera.x > low.x ? 1 : 0);
    const int zPart = camera.z > high.z ? 0 : (camera.z > low.z ? 3 : 6);
    return xPart + zPart;
}

void TreeSpatialNode::PrepareBatch(const TreeBillboardSource& source, const Vector3f& cameraPosition,
                                   std::vector<TreeSpatialNode*>& batches)
{
    region = ComputeCameraRegion(cameraPosition);
    // States 1 and -1 both keep the existing vertices; 0 alone leads to a build.
    if (batchState == 0)
    {
        if (batchMesh == nullptr)
        {
            batchMesh = DynamicObjectCast<Mesh>(Object::CreateByClassID(kClassIDMesh, 0, kMemTerrain));
            // Without a mesh the leaf stays out of the batches and its state stays 0, so a later
            // call tries again.
            if (batchMesh == nullptr)
                return;
            if (batchMesh->GetInstanceID() == 0)
                Object::AssignNewInstanceID(batchMesh);
            batchMesh->Reset();
            batchMesh->OnLoaded(kLoadModeCreatedFromCode);
            batchMesh->SetHideFlags(4);
            batchMesh->SetName("tree billboard");
        }
        // Indices are left out here because the order depends on the region; resetting lastRegion
        // forces them to be set below.
        BuildBillboardMesh(source, *batchMesh, instances, false);
        lastRegion = -1;
    }
    batchState = 1;
    // Added before the region test, so a leaf whose order is still valid is drawn too.
    batches.push_back(this);
    if (region == lastRegion)
        return;
    lastRegion = region;
    std::vector<int> order(instances.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    if (region != 4)
    {
        const float dx = kRegionDirections[region][0];
        const float dz = kRegionDirections[region][1];
        std::vector<float> keys(instances.size());
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const Vector3f& p = database->instances[size_t(instances[k])].position;
            // The key grows towards the camera, so ascending order puts the farthest trees first.
            // For region 5, direction (1, 0), a tree at x = 0.2 precedes one at 0.7.
            keys[k] = dx * p.x + dz * p.z;
        }
        // A stable sort keeps trees with equal keys in list order, so their overlap does not
        // change from one sort to the next.
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    SetBillboardIndices(*batchMesh, order);
}
