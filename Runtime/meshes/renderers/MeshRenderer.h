#pragma once
// MeshFilter (33) holds the mesh a game object draws and hands it to the MeshRenderer (23) beside
// it. The renderer draws one submesh per material, keeps a private scaled copy for non-uniform
// scale, and is the batch routine of mesh runs: static batches of one combined mesh's subsets,
// dynamic batches of small meshes, plain draws otherwise.
#include <cstdint>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MeshReference.h"

class VertexChannelBindings;

class MeshFilter : public Velto::Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(int memLabel, int creationMode);
    ~MeshFilter() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;

    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    int GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    // Stores the mesh and hands it to the renderer, changed or not.
    void SetSharedMesh(const PPtr<Mesh>& mesh);
    // The filter's own copy of the mesh ("get_mesh").
    Mesh* GetInstantiatedMesh();
    // Hands the mesh to a MeshRenderer (exact class) whose mesh differs.
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(int memLabel, int creationMode);
    ~MeshRenderer() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subsetIndex) override;

    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // The combined mesh's instance id while statically batched, else 0.
    int GetStaticBatchIndex() const override;
    int GetMeshID() const override;

    // The batch routine of renderer type 1: the render loop calls it for runs of two or more.
    static void RenderMultiple(const BatchInstanceData* instances, int count,
                               const VertexChannelBindings& channels);
    // Small enough to be merged on the CPU: float vertices, indices in memory, at most 300
    // vertices and 900 vertex-channel products.
    static bool CanDynamicBatch(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount);

    void SetSharedMesh(const PPtr<Mesh>& mesh);
    const PPtr<Mesh>& GetSharedMesh() const { return m_MeshReference; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    // What is drawn: the cached mesh, or its scaled copy for a non-uniform scale.
    Mesh* GetMeshForRendering();
    void FreeScaledMesh();
    Mesh* GetScaledMesh() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr; }

    // Message handlers.
    void OnMeshTransformChanged(int changeMask);
    void OnDidModifyMeshBounds();
    void OnDidModifyMeshDelete();
    void OnDidModifyMesh();

private:
    struct ScaledMesh
    {
        Matrix4x4f scale;
        Mesh* mesh;
    };

    MeshUserNode m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_MeshReference;
    ScaledMesh* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};

// Whether non-static mesh entries may be merged (the build setting "enableDynamicBatching"); the
// player installs the query (null: enabled).
typedef bool (*DynamicBatchingQuery)();
void SetDynamicBatchingQuery(DynamicBatchingQuery query);
bool IsDynamicBatchingEnabled();

// The mesh filter and renderer classes' rows of the class table, and the hooks the object model's
// primitive and collider code reach them through.
void RegisterRendererClasses();
