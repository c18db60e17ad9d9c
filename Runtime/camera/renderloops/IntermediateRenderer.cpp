/*
 * Builds renderers for single mesh draws and queues them on a camera, or on the scene when no
 * camera is given, in a list that owns and deletes them. A renderer works out its world bounds
 * when initialized and the list copies them when it is added, so Initialize must come before Add.
 * A renderer with a mesh also links its node into the mesh's circular user list, through which
 * delete and change events reach it. Whichever side is destroyed first unlinks the node.
 */
#include "Runtime/camera/renderloops/IntermediateRenderer.h"

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/camera/RendererScene.h"

UserList::~UserList()
{
    // Clears each node's pointers, so a renderer that outlives the list can unlink itself later
    // without touching freed memory.
    while (UserListNode* node = First())
        Unlink(*node);
}

// Inserts before the head, which is the tail of the circle. A node can be in one list only, so it
// leaves its old one first.
void UserList::Link(UserListNode& node)
{
    if (node.IsLinked())
        Unlink(node);
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void UserList::Unlink(UserListNode& node)
{
    // Makes a second unlink harmless, as when the list let go of the node before its renderer was
    // destroyed.
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = node.next = nullptr;
}

void NotifyUserList(UserList& list, int event)
{
    if (event != kUserListAssetDeleted && event != kUserListAssetChanged)
        return;
    for (UserListNode* node = list.First(); node != nullptr;)
    {
        // Fetched first, because unlinking clears the node's own pointers.
        UserListNode* next = list.Next(node);
        if (event == kUserListAssetDeleted)
        {
            // A deleted asset has no users left.
            UserList::Unlink(*node);
            node->owner->OnAssetDeleted();
        }
        else
        {
            node->owner->OnAssetChanged();
        }
        node = next;
    }
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Material(0), m_Layer(0)
{
    m_UserNode.owner = this;
}

IntermediateRenderer::~IntermediateRenderer()
{
    // Otherwise the user list would keep a pointer into a destroyed renderer.
    UserList::Unlink(m_UserNode);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int material,
                                      int layer, bool /*castShadows*/, bool /*receiveShadows*/)
{
    m_Material = material;
    // Any layer outside 0..31 (negative ones from scripts too) is layer 0.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    float scale = 1.0F;
    info.transformType = ClassifyMatrixScale(matrix, 1e-5F, scale);
    // A zero scale has no inverse, so 1 stands in for it.
    info.invScale = scale != 0.0F ? 1.0F / scale : 1.0F;
    info.localAABB = localBounds;
    info.worldAABB.m_Center = matrix.MultiplyPoint3(localBounds.m_Center);
    Vector3f extent(0.0F, 0.0F, 0.0F);
    for (int row = 0; row < 3; ++row)
    {
        float e = 0.0F;
        const float* in = &localBounds.m_Extent.x;
        // Absolute values keep the box enclosing under rotation: a quarter turn about z takes
        // extents (1, 2, 3) to (2, 1, 3).
        for (int column = 0; column < 3; ++column)
            e += std::fabs(matrix.Get(row, column)) * in[column];
        (&extent.x)[row] = e;
    }
    info.worldAABB.m_Extent = extent;
    BecameVisible();
    AABB box;
    GetWorldAABB(box); // clears the dirty flags; UpdateTransformInfo does nothing
}

MeshIntermediateRenderer::MeshIntermediateRenderer() : m_Mesh(nullptr), m_SubMesh(0) {}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, IntermediateMesh* mesh,
                                          const AABB& localBounds, int material, int layer, bool castShadows,
                                          bool receiveShadows, int subMesh)
{
    m_Mesh = mesh;
    m_SubMesh = subMesh;
    if (mesh != nullptr)
    {
        mesh->GetIntermediateUsers().Link(m_UserNode);
        // A submesh index outside the mesh draws the first submesh.
        if (subMesh < 0 || subMesh >= mesh->GetSubMeshCount())
            m_SubMesh = 0;
    }
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    m_Mesh->DrawSubMeshWithChannels(m_SubMesh, channels);
}

IntermediateRenderers::IntermediateRenderers() : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray) {}

IntermediateRenderers::~IntermediateRenderers()
{
    Resize(0);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    AABB box;
    // The box is copied once and kept at the same index as the node, so later changes to the
    // renderer's bounds do not reach this list.
    renderer->GetWorldAABB(box);
    m_Nodes.PushBack(node);
    m_Bounds.PushBack(box);
}

// Shrinking deletes the renderers past the new end, so a renderer may be added only once and to
// one list. A negative size counts as 0.
void IntermediateRenderers::Resize(int n)
{
    const uint32_t count = uint32_t(n < 0 ? 0 : n);
    for (uint32_t i = count; i < m_Nodes.Size(); ++i)
        delete m_Nodes[i].renderer;
    m_Nodes.ResizeFill(count, SceneNode());
    m_Bounds.ResizeFill(count, AABB());
}

// The returned pointer is owned by the list it was added to and dies when that list shrinks past
// it. With neither camera nor scene the renderer is deleted and null returned.
MeshIntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, IntermediateMesh* mesh, int material,
                                               int layer, bool castShadows, bool receiveShadows, int subMesh,
                                               Camera* camera)
{
    const AABB local = mesh != nullptr ? mesh->GetLocalBounds() : AABB();
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, local, material, layer, castShadows, receiveShadows, subMesh);
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
    else if (RendererScene* scene = GetRendererScene())
        scene->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
    else
    {
        delete renderer;
        return nullptr;
    }
    return renderer;
}
