#pragma once
// One-frame renderers made by immediate draw requests (a mesh with a material at a matrix), kept
// in the scene-wide list or in one camera's list and culled like any other renderer.
#include <cstdint>

#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/camera/SceneNode.h"
#include "Runtime/core/containers/DynamicArray.h"

class IntermediateRenderer;
class VertexChannelBindings;

// A link in the user list of an asset drawn by intermediate renderers.
struct UserListNode
{
    UserListNode* prev = nullptr;
    UserListNode* next = nullptr;
    IntermediateRenderer* owner = nullptr;
    bool IsLinked() const { return prev != nullptr; }
};

// The list head an asset keeps; a circular list through the head.
class UserList
{
public:
    UserList() { m_Head.prev = m_Head.next = &m_Head; }
    ~UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;
    void Link(UserListNode& node);
    static void Unlink(UserListNode& node);
    UserListNode* First() { return m_Head.next != &m_Head ? m_Head.next : nullptr; }
    UserListNode* Next(UserListNode* node) { return node->next != &m_Head ? node->next : nullptr; }

private:
    UserListNode m_Head;
};

enum UserListEvent
{
    kUserListAssetDeleted = 0,
    kUserListAssetChanged = 1,
};
// Event 0 calls each owner's asset-deleted operation, event 1 its asset-changed one.
void NotifyUserList(UserList& list, int event);

// What an intermediate renderer needs of the mesh it draws. The mesh calls NotifyUserList with
// event 0 when it releases its resources and event 1 when its data changes.
class IntermediateMesh
{
public:
    virtual ~IntermediateMesh() {}
    virtual int GetSubMeshCount() const = 0;
    virtual AABB GetLocalBounds() const = 0;
    virtual void DrawSubMesh(int subMesh) = 0;
    // With the channels the pass reads; meshes that need them override it.
    virtual void DrawSubMeshWithChannels(int subMesh, const VertexChannelBindings& /*channels*/)
    {
        DrawSubMesh(subMesh);
    }
    UserList& GetIntermediateUsers() { return m_Users; }

private:
    UserList m_Users;
};

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int material, int layer,
                    bool castShadows, bool receiveShadows);
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Velto::Material> GetMaterial(int /*index*/) const override
    {
        return PPtr<Velto::Material>::FromInstanceID(m_Material);
    }
    int GetMaterialInstanceID() const { return m_Material; }
    // 1 << layer, nothing for a layer outside 0..31.
    uint32_t GetLayerMask() const { return m_Layer >= 0 && m_Layer < 32 ? 1u << m_Layer : 0u; }
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetChanged() {}
    virtual void OnAssetBoundsChanged(int /*unused*/) {}

protected:
    UserListNode m_UserNode;

private:
    int m_Material; // instance id
    int m_Layer;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer();
    // Links into the mesh's user list; a sub-mesh outside the mesh's range draws sub-mesh 0.
    void Initialize(const Matrix4x4f& matrix, IntermediateMesh* mesh, const AABB& localBounds, int material,
                    int layer, bool castShadows, bool receiveShadows, int subMesh);
    int GetSubsetIndex(int /*materialIndex*/) const override { return m_SubMesh; }
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    IntermediateMesh* GetMesh() const { return m_Mesh; }
    int GetSubMesh() const { return m_SubMesh; }

private:
    IntermediateMesh* m_Mesh;
    int m_SubMesh;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(int sortingOrder) : m_SortingOrder(sortingOrder)
    {
    }
    int GetSubsortKey() const override { return m_SortingOrder; }

private:
    int m_SortingOrder;
};

// The list owns its renderers: nodes and world boxes of equal length.
class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer* renderer, int layer);
    // Below the count, deletes the renderers from n up.
    void Resize(int n);
    void Clear() { Resize(0); }
    int GetCount() const { return int(m_Nodes.Size()); }
    const SceneNode* GetNodes() const { return m_Nodes.Data(); }
    const AABB* GetBounds() const { return m_Bounds.Data(); }

private:
    DynamicArray<SceneNode> m_Nodes;
    DynamicArray<AABB> m_Bounds;
};

class Camera;
// A draw request: a renderer for one frame, in the camera's list when a camera is given, else in
// the scene-wide one. The list owns the result.
MeshIntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, IntermediateMesh* mesh, int material,
                                               int layer, bool castShadows, bool receiveShadows, int subMesh,
                                               Camera* camera);
