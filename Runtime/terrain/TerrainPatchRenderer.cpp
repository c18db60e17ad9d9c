/*
 * Draws one terrain for one camera as a quad tree of patches, level 0 being the finest and
 * m_Levels the root. ComputeLOD marks nodes as drawn, split or not drawn, and
 * EnforceNeighbourLevels splits patches that are too coarse beside a drawn one, across linked
 * terrains too. Render compares the marks with the previous frame's, moves vertex buffers between
 * nodes and a free list, and queues node renderers, which upload and draw only when they call back
 * into DrawNode. Queued renderers can outlive the nodes or this object, so the owner lists them
 * and cuts their pointers.
 */
#include "Runtime/terrain/TerrainPatchRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/Heightmap.h"
#include "Runtime/terrain/PatchIndices.h"
#include "Runtime/terrain/SplatMaterials.h"
#include "Runtime/terrain/TerrainData.h"

namespace
{
// Turns a patch box in terrain space into a world box; the extent stays, as terrains are only
// translated.
AABB Moved(const AABB& box, const Vector3f& by)
{
    return AABB(box.m_Center + by, box.m_Extent);
}

// Axes on which the point lies within the box add nothing, so a point inside gives 0. With the
// centre at 0 and extents of 10, the point (13, 4, 14) gives 9 + 0 + 16 = 25.
float SquaredDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0.0F;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (offset > 0.0F)
            sum += offset * offset;
    }
    return sum;
}
} // namespace

TerrainPatchRenderer::TerrainPatchRenderer(TerrainData& data, const Vector3f& position, int lightmapIndex)
    : m_Neighbors{nullptr, nullptr, nullptr, nullptr}, m_Scale(data.GetHeightmap().GetScale()),
      m_Levels(data.GetHeightmap().GetLevels()), m_Position(position), m_CameraPosition(0.0F, 0.0F, 0.0F),
      m_MaxLevel(0), m_DistanceScale(0.0F), m_BasemapDistanceSq(0.0F), m_TerrainData(&data),
      m_LightmapIndex(lightmapIndex), m_SplatMaterials(new SplatMaterials(&data))
{
    BuildNodes();
}

// The queued renderers are not owned here. Cutting their owner pointer makes them draw nothing and
// keeps their destructors from calling back into this object.
TerrainPatchRenderer::~TerrainPatchRenderer()
{
    for (QuadTreeNodeRenderer* renderer : m_NodeRenderers)
        renderer->m_Owner = nullptr;
    m_SplatMaterials.reset();
    UnloadMeshes();
}

TerrainData* TerrainPatchRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

const Heightmap* TerrainPatchRenderer::GetHeightmap() const
{
    const TerrainData* data = m_TerrainData;
    return data != nullptr ? &const_cast<TerrainData*>(data)->GetHeightmap() : nullptr;
}

// Lays the levels out one after the other, finest first, row by row, with the root last. With
// m_Levels = 2 that is 16 + 4 + 1 = 21 nodes. Pointers to old nodes are invalid afterwards.
void TerrainPatchRenderer::BuildNodes()
{
    m_Nodes.clear();
    const Heightmap* map = GetHeightmap();
    // A map without patches still gets its root, so that every walk has a node to start from.
    if (map == nullptr || m_Levels < 0 || m_Levels > Heightmap::kMaxLevels)
        m_Levels = 0;
    int count = 0;
    for (int level = 0; level <= m_Levels; ++level)
        count += 1 << (2 * (m_Levels - level));
    m_Nodes.assign(size_t(count), QuadTreeNode());
    int index = 0;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int perSide = 1 << (m_Levels - level);
        for (int y = 0; y < perSide; ++y)
            for (int x = 0; x < perSide; ++x, ++index)
            {
                QuadTreeNode& node = m_Nodes[size_t(index)];
                node.x = x;
                node.y = y;
                node.level = level;
                if (map != nullptr)
                {
                    node.error = map->GetPatchError(x, y, level);
                    node.worldBounds = Moved(map->GetPatchBounds(x, y, level), m_Position);
                }
            }
    }
}

// Skips the finer levels to reach the node: with m_Levels = 2, node (1, 0) of level 1 sits at 16 +
// 1 + 0 * 2 = 17. Null for anything outside the tree, which callers use to detect edges.
QuadTreeNode* TerrainPatchRenderer::Node(int x, int y, int level)
{
    if (level < 0 || level > m_Levels)
        return nullptr;
    const int perSide = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= perSide || y >= perSide)
        return nullptr;
    int offset = 0;
    for (int l = 0; l < level; ++l)
        offset += 1 << (2 * (m_Levels - l));
    return &m_Nodes[size_t(offset + x + y * perSide)];
}

// Null for the root.
QuadTreeNode* TerrainPatchRenderer::Parent(const QuadTreeNode& node)
{
    return node.level >= m_Levels ? nullptr : Node(node.x / 2, node.y / 2, node.level + 1);
}

// Bit 0 of i picks the x half and bit 1 the y half: child 3 of (1, 0) is (3, 1), one level finer.
// Level 0 has no children, so the result is null there.
QuadTreeNode* TerrainPatchRenderer::Child(const QuadTreeNode& node, int i)
{
    return Node(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1);
}

// Accepts a position one step outside the map and follows the neighbour link on that side. owner
// is written only when a node is found, and names the renderer whose tree holds it; parents and
// splits must go through that renderer.
QuadTreeNode* TerrainPatchRenderer::FindNode(int x, int y, int level, TerrainPatchRenderer** owner)
{
    TerrainPatchRenderer* renderer = this;
    // Each step crosses one edge; a ring of neighbours could lead back here, so the walk is bounded.
    for (int steps = 0; steps < 8 && level >= 0 && renderer->m_Levels >= level; ++steps)
    {
        const int n = 1 << (renderer->m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
        {
            if (owner != nullptr)
                *owner = renderer;
            return renderer->Node(x, y, level);
        }
        TerrainPatchRenderer* next = nullptr;
        // Crossing the left edge lands in the neighbour's last column: with 3 levels there and
        // level 1 asked for, x becomes 3. The min avoids a negative shift when the neighbour has
        // fewer levels; the loop condition then ends the walk with null.
        if (x == -1 && (next = renderer->m_Neighbors[kSideLeft]) != nullptr)
            x = (1 << (next->m_Levels - std::min(level, next->m_Levels))) - 1;
        else if (x == n && (next = renderer->m_Neighbors[kSideRight]) != nullptr)
            x = 0;
        else if (y == n && (next = renderer->m_Neighbors[kSideTop]) != nullptr)
            y = 0;
        else if (y == -1 && (next = renderer->m_Neighbors[kSideBottom]) != nullptr)
            y = (1 << (next->m_Levels - std::min(level, next->m_Levels))) - 1;
        else
            return nullptr;
        renderer = next;
    }
    return nullptr;
}

// The links are not owned, and null marks an open edge. DrawNode reads them again, so a linked
// renderer has to stay alive until the queued patches are drawn or the link is replaced.
void TerrainPatchRenderer::SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top,
                                        TerrainPatchRenderer* right, TerrainPatchRenderer* bottom)
{
    m_Neighbors[kSideLeft] = left;
    m_Neighbors[kSideTop] = top;
    m_Neighbors[kSideRight] = right;
    m_Neighbors[kSideBottom] = bottom;
}

float TerrainPatchRenderer::DistanceSquared(const QuadTreeNode& node) const
{
    return SquaredDistanceToBox(m_CameraPosition, node.worldBounds);
}

void TerrainPatchRenderer::ComputeLOD(const TerrainLODCamera& camera, int maxLOD, float pixelError,
                                      float basemapDistance)
{
    // maxLOD is the finest level that may be drawn, so 0 allows full detail and m_Levels leaves
    // just the root.
    m_MaxLevel = std::max(0, std::min(maxLOD, m_Levels));
    m_CameraPosition = camera.position;
    // Half the field of view in radians; the near distance cancels out further down. With 60
    // degrees, 1000 pixels and a pixel error of 5, the scale is 1.732 / 0.01 = 173.2, so a patch
    // with an error of 2 splits while the camera is nearer than about 346 units.
    const float halfAngle = camera.fieldOfView * 0.5F / 360.0F * 2.0F * 3.1415927F;
    const float nearHeight = std::fabs(camera.nearClip * std::tan(halfAngle));
    // Pixel error 0 makes the scale infinite: every patch splits down to the finest level allowed.
    m_DistanceScale = (camera.nearClip / nearHeight) / (2.0F * pixelError / camera.pixelHeight);
    m_BasemapDistanceSq = basemapDistance * basemapDistance;
    SelectNode(GetRoot());
}

// Stops at children that are already not drawn, because nothing below such a node is drawn.
// previousState is left alone, so that RenderNode can still find and release last frame's buffers.
void TerrainPatchRenderer::ClearDescendants(QuadTreeNode& node)
{
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode* child = Child(node, i);
        if (child == nullptr || child->state == QuadTreeNode::kNotDrawn)
            continue;
        child->state = QuadTreeNode::kNotDrawn;
        ClearDescendants(*child);
    }
}

// Draws the node if it is far enough for its error or at the finest allowed level, else splits it.
// Comparing squares avoids a root. The near flag, chosen by the basemap distance, decides in
// AddNodeRenderers between splat passes and the basemap.
void TerrainPatchRenderer::SelectNode(QuadTreeNode& node)
{
    const float d2 = DistanceSquared(node);
    const float reach = node.error * m_DistanceScale;
    // NaN (error 0 with an infinite scale) counts as close: split.
    if (d2 > reach * reach || node.level <= m_MaxLevel)
    {
        node.state = QuadTreeNode::kDrawn;
        node.flags = uint8_t(d2 < m_BasemapDistanceSq ? (node.flags | QuadTreeNode::kNear)
                                                      : (node.flags & ~QuadTreeNode::kNear));
        ClearDescendants(node);
        return;
    }
    node.state = QuadTreeNode::kSplit;
    for (int i = 0; i < 4; ++i)
        if (QuadTreeNode* child = Child(node, i))
            SelectNode(*child);
}

// Needs the levels of this renderer and of all linked ones to be selected first, as it reads and
// splits nodes on their side too.
void TerrainPatchRenderer::EnforceNeighbourLevels()
{
    EnforceNode(GetRoot());
}

// Looks from each drawn patch at the node of the same level across every edge. If that one is
// drawn or split, the other side is as fine or finer, and a finer patch checks the edge from its
// own side.
void TerrainPatchRenderer::EnforceNode(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kNotDrawn)
        return;
    if (node.state == QuadTreeNode::kSplit)
    {
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = Child(node, i))
                EnforceNode(*child);
        return;
    }
    const int dx[4] = {-1, 1, 0, 0};
    const int dy[4] = {0, 0, 1, -1};
    for (int side = 0; side < 4; ++side)
    {
        TerrainPatchRenderer* owner = this;
        QuadTreeNode* across = FindNode(node.x + dx[side], node.y + dy[side], node.level, &owner);
        if (across == nullptr || across->state != QuadTreeNode::kNotDrawn || across->level == owner->m_Levels)
            continue;
        // Not drawn means something coarser covers the place. One level of difference is allowed,
        // so only a parent that is not drawn either calls for a split: a level 0 patch beside a
        // level 2 patch makes that one split into level 1.
        QuadTreeNode* parent = owner->Parent(*across);
        if (parent != nullptr && parent->state == QuadTreeNode::kNotDrawn)
            owner->ForceSplit(*parent);
    }
}

// Gets the given node drawn by splitting its parent, not the node itself.
void TerrainPatchRenderer::ForceSplit(QuadTreeNode& node)
{
    QuadTreeNode* parent = Parent(node);
    if (parent == nullptr)
        return;
    // Works down from the drawn ancestor: for a level 1 node under a drawn level 3 patch, the
    // inner call draws four level 2 patches, and this call then splits one of them.
    if (parent->state == QuadTreeNode::kNotDrawn)
        ForceSplit(*parent);
    // The parent may have been split already, for instance by the enforcement inside the inner
    // call.
    if (parent->state != QuadTreeNode::kDrawn)
        return;
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode* child = Child(*parent, i);
        if (child == nullptr)
            continue;
        child->state = QuadTreeNode::kDrawn;
        child->flags =
            uint8_t(DistanceSquared(*child) < m_BasemapDistanceSq ? (child->flags | QuadTreeNode::kNear)
                                                                  : (child->flags & ~QuadTreeNode::kNear));
        ClearDescendants(*child);
    }
    parent->state = QuadTreeNode::kSplit;
    // The new patches are finer than the one they replace and may now border patches two levels
    // coarser, so they are checked in turn, which can spread the splitting further.
    for (int i = 0; i < 4; ++i)
        if (QuadTreeNode* child = Child(*parent, i))
            EnforceNode(*child);
}

// A set bit means the other side is as fine, finer or missing; a clear bit marks a coarser
// neighbour, for which the strip must differ. Bits 0 to 3 stand for -x, +x, +y and -y, so a
// coarser patch on the -x side alone gives 14.
int TerrainPatchRenderer::GetEdgeMask(const QuadTreeNode& node) const
{
    const int dx[4] = {-1, 1, 0, 0};
    const int dy[4] = {0, 0, 1, -1};
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const QuadTreeNode* across = const_cast<TerrainPatchRenderer*>(this)->FindNode(
            node.x + dx[side], node.y + dy[side], node.level);
        if (across == nullptr || across->state != QuadTreeNode::kNotDrawn)
            mask |= 1 << side;
    }
    return mask;
}

// Changes neither states nor meshes; the new errors count from the next ComputeLOD. An infinite
// error makes a node split down to m_MaxLevel there.
void TerrainPatchRenderer::ReloadPrecomputedError()
{
    if (const Heightmap* map = GetHeightmap())
        for (QuadTreeNode& node : m_Nodes)
            node.error = map->GetPatchError(node.x, node.y, node.level);
}

// Renews the world boxes used for distances; localBounds, which the queued renderers get, is set
// in RenderNode and DrawNode.
void TerrainPatchRenderer::ReloadBounds()
{
    if (const Heightmap* map = GetHeightmap())
        for (QuadTreeNode& node : m_Nodes)
            node.worldBounds = Moved(map->GetPatchBounds(node.x, node.y, node.level), m_Position);
}

void TerrainPatchRenderer::ReloadAll()
{
    // The nodes are rebuilt: renderers of this frame no longer have one.
    for (QuadTreeNodeRenderer* renderer : m_NodeRenderers)
        renderer->m_Node = nullptr;
    // Must come before BuildNodes, which overwrites the nodes and with them the only pointers to
    // their buffers. The buffers wait in the free list for the new nodes.
    ReleaseAllMeshes();
    for (QuadTreeNode& node : m_Nodes)
        node.state = node.previousState = QuadTreeNode::kNotDrawn;
    m_SplatMaterials->Cleanup();
    m_SplatMaterials.reset(new SplatMaterials(m_TerrainData));
    if (const Heightmap* map = GetHeightmap())
    {
        // The scale and level count may have changed with the map, and BuildNodes sizes the tree
        // by m_Levels.
        m_Scale = map->GetScale();
        m_Levels = map->GetLevels();
    }
    BuildNodes();
}

// Follows split nodes down and stops at drawn ones, so the result covers the terrain without
// overlap.
void TerrainPatchRenderer::CollectDrawn(const QuadTreeNode& node, std::vector<const QuadTreeNode*>& out) const
{
    if (node.state == QuadTreeNode::kDrawn)
    {
        out.push_back(&node);
        return;
    }
    if (node.state != QuadTreeNode::kSplit)
        return;
    for (int i = 0; i < 4; ++i)
        if (const QuadTreeNode* child = const_cast<TerrainPatchRenderer*>(this)->Child(node, i))
            CollectDrawn(*child, out);
}

// The pointers lead into m_Nodes and become invalid when ReloadAll rebuilds it.
void TerrainPatchRenderer::CollectDrawnNodes(std::vector<const QuadTreeNode*>& out) const
{
    out.clear();
    if (!m_Nodes.empty())
        CollectDrawn(m_Nodes.back(), out);
}

// Needs the levels selected before. The camera, layer and materials are stored for
// AddNodeRenderers, so they apply to this call's whole walk; nothing reaches the device yet.
void TerrainPatchRenderer::Render(Camera* camera, int layer, bool castShadows,
                                  Velto::Material* templateMaterial)
{
    m_Camera = camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_PassMaterials = m_SplatMaterials->GetMaterials(templateMaterial, m_PassCount);
    m_BasemapMaterial = m_SplatMaterials->GetSplatBaseMaterial(templateMaterial);
    if (!m_Nodes.empty())
        RenderNode(m_Nodes.back());
}

// Compares state with previousState to see which nodes gain, keep or lose a mesh, so unchanged
// patches keep their buffers without an upload.
void TerrainPatchRenderer::RenderNode(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kDrawn)
    {
        const int mask = GetEdgeMask(node);
        if (node.previousState != QuadTreeNode::kDrawn)
        {
            // Comes before the flags are set, because releasing a buffer clears both of them.
            ReleaseNodeMesh(node);
            if (const Heightmap* map = GetHeightmap())
                node.localBounds = map->GetPatchBounds(node.x, node.y, node.level);
            node.flags |= QuadTreeNode::kFillVertices | QuadTreeNode::kSetIndices;
            node.edgeMask = mask;
        }
        else if (std::isinf(node.error))
        {
            // A deferred edit: the vertices follow the heights every frame until the error is back.
            node.flags |= QuadTreeNode::kFillVertices;
            if (mask != node.edgeMask)
            {
                node.flags |= QuadTreeNode::kSetIndices;
                node.edgeMask = mask;
            }
        }
        else if (mask != node.edgeMask)
        {
            node.flags |= QuadTreeNode::kSetIndices;
            node.edgeMask = mask;
        }
        AddNodeRenderers(node);
        if (node.previousState == QuadTreeNode::kSplit)
            for (int i = 0; i < 4; ++i)
                if (QuadTreeNode* child = Child(node, i))
                    DeactivateNode(*child);
    }
    else if (node.state == QuadTreeNode::kSplit)
    {
        // The four children cover this area now, so the coarse mesh can go to one of them through
        // the free list.
        if (node.previousState == QuadTreeNode::kDrawn)
            ReleaseNodeMesh(node);
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = Child(node, i))
                RenderNode(*child);
    }
    else
    {
        if (node.previousState == QuadTreeNode::kDrawn)
            ReleaseNodeMesh(node);
        else if (node.previousState == QuadTreeNode::kSplit)
            for (int i = 0; i < 4; ++i)
                if (QuadTreeNode* child = Child(node, i))
                    DeactivateNode(*child);
    }
    // Stored last, since the branches above and DeactivateNode rely on the value of the previous
    // frame.
    node.previousState = node.state;
}

// Walks by previousState, not state: the buffers hang on the nodes that were drawn last frame,
// while the new states below this node are already cleared.
void TerrainPatchRenderer::DeactivateNode(QuadTreeNode& node)
{
    if (node.previousState == QuadTreeNode::kSplit)
    {
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = Child(node, i))
                DeactivateNode(*child);
    }
    else if (node.previousState == QuadTreeNode::kDrawn)
        ReleaseNodeMesh(node);
    node.previousState = QuadTreeNode::kNotDrawn;
}

// The buffer goes to the free list instead of being deleted. The upload flags are cleared as well;
// RenderNode sets them again when the node is next drawn.
void TerrainPatchRenderer::ReleaseNodeMesh(QuadTreeNode& node)
{
    if (node.vbo == nullptr)
        return;
    m_FreeVBOs.push_back(node.vbo);
    node.vbo = nullptr;
    node.flags &= uint8_t(~(QuadTreeNode::kFillVertices | QuadTreeNode::kSetIndices));
}

void TerrainPatchRenderer::ReleaseAllMeshes()
{
    for (QuadTreeNode& node : m_Nodes)
        ReleaseNodeMesh(node);
}

void TerrainPatchRenderer::UnloadMeshes()
{
    ReleaseAllMeshes();
    // Releasing cleared the flags, but nodes that stay drawn are not new to RenderNode and would
    // get an empty buffer without them. With both set, DrawNode fills the next buffer completely.
    for (QuadTreeNode& node : m_Nodes)
        node.flags |= QuadTreeNode::kFillVertices | QuadTreeNode::kSetIndices;
    GfxDevice* device = GetGfxDeviceUnchecked();
    for (VBO* vbo : m_FreeVBOs)
        if (device != nullptr)
            device->DeleteVBO(vbo);
    m_FreeVBOs.clear();
}

// Vertices are in terrain space, so the matrix holds only the terrain's position.
void TerrainPatchRenderer::AddNodeRenderers(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const bool near = (node.flags & QuadTreeNode::kNear) != 0;
    // A near patch is queued once for each splat pass, a far one once with the basemap: two passes
    // give two renderers up close and one in the distance.
    const int count = near ? m_PassCount : 1;
    for (int i = 0; i < count; ++i)
    {
        Velto::Material* material = near ? m_PassMaterials[i] : m_BasemapMaterial;
        QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer(*this, node);
        // Entered before it is handed to a list, so that its destructor, which also runs when no
        // list exists and it is deleted below, finds the entry to remove.
        m_NodeRenderers.push_back(renderer);
        renderer->Initialize(matrix, nullptr, node.localBounds,
                             material != nullptr ? material->GetInstanceID() : 0, m_Layer, m_CastShadows,
                             true, 0);
        renderer->SetLightmapIndex(m_LightmapIndex);
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
        else if (RendererScene* scene = GetRendererScene())
            scene->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
        else
            delete renderer;
    }
}

// Uploads only what the flags ask for and clears them, so the first pass of a patch fills the
// buffer and further passes just draw it.
void TerrainPatchRenderer::DrawNode(QuadTreeNode& node, const VertexChannelBindings& channels,
                                    const MaterialPropertyBlock* block)
{
    const Heightmap* map = GetHeightmap();
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (map == nullptr || device == nullptr)
        return;
    if (node.vbo == nullptr)
    {
        // A recycled buffer still holds another patch's data; the flags set when the node became
        // drawn make sure it is overwritten below.
        if (!m_FreeVBOs.empty())
        {
            node.vbo = m_FreeVBOs.back();
            m_FreeVBOs.pop_back();
        }
        else
            node.vbo = device->CreateVBO();
        // The flags stay set, so the next draw tries again.
        if (node.vbo == nullptr)
            return;
    }
    // A patch has one vertex more per side than it has cells, as its outer vertices lie on the
    // border.
    if ((node.flags & QuadTreeNode::kFillVertices) != 0)
    {
        enum
        {
            kSide = Heightmap::kPatchSize + 1,
            kVertexCount = kSide * kSide,
        };
        HeightmapNeighbours sides[4];
        HeightmapNeighbours neighbours;
        neighbours.heightmap = map;
        // The heightmap's side order is -x, +x, -z, +z.
        const int fromSide[4] = {kSideLeft, kSideRight, kSideBottom, kSideTop};
        // A neighbour whose terrain data is gone counts as missing. The order differs from
        // GetEdgeMask, where bit 2 is +y, so the two must not be mixed.
        for (int i = 0; i < 4; ++i)
            if (TerrainPatchRenderer* other = m_Neighbors[fromSide[i]])
                if ((sides[i].heightmap = other->GetHeightmap()) != nullptr)
                    neighbours.side[i] = &sides[i];
        std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
        std::vector<Vector2f> uvs(kVertexCount);
        map->FillPatchVertices(node.x, node.y, node.level, neighbours, positions.data(), normals.data(),
                               uvs.data());
        // Interleaved position, normal, uv; the uv also feeds the second texture coordinate.
        const int stride = 8 * int(sizeof(float));
        // Eight floats make a stride of 32 bytes, with the normal at byte 12 and the uv at byte
        // 24; vertex 2 starts at float 16, or byte 64.
        std::vector<float> data(size_t(kVertexCount) * 8);
        for (int v = 0; v < kVertexCount; ++v)
        {
            float* out = &data[size_t(v) * 8];
            out[0] = positions[v].x, out[1] = positions[v].y, out[2] = positions[v].z;
            out[3] = normals[v].x, out[4] = normals[v].y, out[5] = normals[v].z;
            out[6] = uvs[v].x, out[7] = uvs[v].y;
        }
        VertexBufferData buffer = {};
        buffer.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        buffer.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        buffer.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        buffer.channels[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 2};
        buffer.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
        buffer.streams[0].stride = uint8_t(stride);
        buffer.buffer = reinterpret_cast<uint8_t*>(data.data());
        buffer.vertexCount = kVertexCount;
        node.vbo->UpdateVertexData(buffer);
        // Renews the box together with the vertices. A patch under a deferred edit keeps its node
        // and is not given new bounds in RenderNode, so this is where its box follows the heights.
        node.localBounds = map->GetPatchBounds(node.x, node.y, node.level);
        node.vertexCount = kVertexCount;
        node.flags &= uint8_t(~QuadTreeNode::kFillVertices);
    }
    // Kept apart from the vertices, so a neighbour changing its level costs only a new index
    // strip.
    if ((node.flags & QuadTreeNode::kSetIndices) != 0)
    {
        const std::vector<uint16_t>& strip = GetPatchIndexStrip(node.edgeMask);
        IndexBufferData indices = {strip.data(), int32_t(strip.size())};
        node.vbo->UpdateIndexData(indices);
        node.indexCount = int(strip.size());
        node.flags &= uint8_t(~QuadTreeNode::kSetIndices);
    }
    if (block != nullptr)
        device->SetMaterialProperties(*block);
    if (node.indexCount > 0)
        node.vbo->DrawVBO(channels, 0, uint32_t(node.indexCount), kPrimitiveTriangleStripDeprecated, 0,
                          uint32_t(node.vertexCount));
}

// Moves the last entry into the gap, so the order of the list is not kept. An unknown renderer is
// ignored.
void TerrainPatchRenderer::ForgetNodeRenderer(QuadTreeNodeRenderer* renderer)
{
    auto it = std::find(m_NodeRenderers.begin(), m_NodeRenderers.end(), renderer);
    if (it != m_NodeRenderers.end())
    {
        *it = m_NodeRenderers.back();
        m_NodeRenderers.pop_back();
    }
}

namespace
{
// Made on first use; at clean-up it goes at once when no block is out, else with the last one.
MemoryPool* s_NodeRendererPool = nullptr;
// Counts the blocks handed out. It is a plain int, so creating and deleting renderers must not
// happen on several threads at once.
int s_NodeRenderersInUse = 0;
// Set when clean-up finds renderers still alive; the last delete then takes the pool down.
bool s_DestroyPoolWhenEmpty = false;

// The pool was built by placement new in labelled memory, so its destructor is called by hand and
// the memory goes back under the same label.
void DestroyNodeRendererPool()
{
    if (s_NodeRendererPool == nullptr)
        return;
    s_NodeRendererPool->~MemoryPool();
    FreeWithLabel(s_NodeRendererPool, kMemPoolAlloc);
    s_NodeRendererPool = nullptr;
}

// Does nothing when the pool exists, so operator new can call it each time. If the memory cannot
// be had, the pool stays null and operator new throws.
void CreateNodeRendererPool()
{
    if (s_NodeRendererPool != nullptr)
        return;
    void* storage =
        MallocWithLabel(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc, 0, __FILE__, __LINE__);
    if (storage != nullptr)
        s_NodeRendererPool = new (storage)
            MemoryPool(true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)), 65536, kMemPoolAlloc);
    s_DestroyPoolWhenEmpty = false;
}

// With three renderers still queued the pool has to stay, since their memory belongs to it; the
// third delete destroys it.
void CleanupNodeRendererPool()
{
    if (s_NodeRenderersInUse == 0)
        DestroyNodeRendererPool();
    else
        s_DestroyPoolWhenEmpty = true;
}

StartupCleanupRegistration s_NodeRendererPoolRegistration(CreateNodeRendererPool, CleanupNodeRendererPool);
} // namespace

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    // Hosts that run no start-up callbacks (tests) get it on first use.
    CreateNodeRendererPool();
    void* block = s_NodeRendererPool != nullptr ? s_NodeRendererPool->Allocate(size) : nullptr;
    if (block == nullptr)
        throw std::bad_alloc();
    // Counted only after the allocation succeeded, so a throw leaves the count matching the blocks
    // in use.
    ++s_NodeRenderersInUse;
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block == nullptr || s_NodeRendererPool == nullptr)
        return;
    s_NodeRendererPool->Deallocate(block);
    // The block is returned before the pool may go, as destroying the pool frees the memory the
    // block lies in.
    if (--s_NodeRenderersInUse == 0 && s_DestroyPoolWhenEmpty)
        DestroyNodeRendererPool();
}

int QuadTreeNodeRenderer::GetPoolBlocksInUse()
{
    return s_NodeRenderersInUse;
}

// Both pointers are borrowed: the owner clears m_Owner in its destructor and m_Node in ReloadAll.
QuadTreeNodeRenderer::QuadTreeNodeRenderer(TerrainPatchRenderer& owner, QuadTreeNode& node)
    : m_Owner(&owner), m_Node(&node)
{
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer()
{
    if (m_Owner != nullptr)
        m_Owner->ForgetNodeRenderer(this);
}

// Leaves the owner's list at once and drops the pointer, so a later Render does nothing and the
// destructor does not call the owner again.
void QuadTreeNodeRenderer::OnAssetDeleted()
{
    if (m_Owner != nullptr)
        m_Owner->ForgetNodeRenderer(this);
    m_Owner = nullptr;
}

// Draws nothing once the owner is gone or its nodes were rebuilt after this renderer was queued.
void QuadTreeNodeRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    if (m_Owner != nullptr && m_Node != nullptr)
        m_Owner->DrawNode(*m_Node, channels, GetCustomProperties());
}
