#pragma once
// ParticleSystemRenderer (199): the renderer that draws the ParticleSystem on its game object and
// every descendant system without a renderer of its own. It keeps the drawing settings, a cache of
// up to four meshes with their triangle lists, and the local bounds the system hands over after
// each update. The geometry itself is written by ParticleSystemGeometry.cpp.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/PPtr.h"

class ParticleSystem;

class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kMaxMeshes = 4,
        // Particles of one billboard chunk: 4 vertices each, below the 16-bit quad index limit.
        kMaxParticlesPerChunk = 5333,
    };
    enum RenderMode
    {
        kBillboard = 0,
        kStretched = 1,
        kHorizontalBillboard = 2,
        kVerticalBillboard = 3,
        kMesh = 4,
    };

    ParticleSystemRenderer(int memLabel, int creationMode);
    ~ParticleSystemRenderer() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    float GetSortDepthOffset() const override { return m_SortingFudge; }

    // Draws consecutive particle renderers of one material as one chunk where they fit.
    static void RenderBatch(ParticleSystemRenderer* const* entries, int count,
                            const VertexChannelBindings& channels);

    void UpdateMeshCache();
    void OnMeshDeleted(Mesh* mesh);

    void SetLocalAABB(const Vector3f& center, const Vector3f& extents);
    AABB GetLocalAABB() const { return m_LocalBounds; }
    AABB GetWorldAABB() const;
    float GetSortingFudge() const { return m_SortingFudge; }

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    PPtr<Mesh> GetMesh(int slot = 0) const { return m_Meshes[slot]; }
    // The script property: the first mesh reference, then the cache.
    void SetMesh(PPtr<Mesh> mesh)
    {
        m_Meshes[0] = mesh;
        UpdateMeshCache();
    }
    void SetMeshReference(int slot, PPtr<Mesh> mesh) { m_Meshes[slot] = mesh; }
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const DynamicArray<uint16_t>& GetCachedIndices(int slot) const { return m_CachedIndices[slot]; }

    // The particle system on this renderer's game object, or null.
    ParticleSystem* GetParticleSystem() const;

private:
    int32_t m_RenderMode;
    int32_t m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    Mesh* m_CachedMeshes[kMaxMeshes];
    MeshUserNode m_MeshUsers[kMaxMeshes];
    DynamicArray<uint16_t> m_CachedIndices[kMaxMeshes];
    PPtr<Mesh> m_Meshes[kMaxMeshes];
    AABB m_LocalBounds;
};

// The render-mode view the update code asks about; -1 without a renderer.
ParticleSystemRenderer* GetParticleSystemRendererOf(const ParticleSystem& system);

// Hierarchy helpers: a system counts for the renderer of its nearest ancestor that has one. The
// walk follows children that hold a ParticleSystem and stops at those with their own renderer.
void CountParticlesInHierarchy(int& count, ParticleSystem& system, bool top = true);
void EnsureAxisOfRotationInHierarchy(ParticleSystem& system, bool top = true);
void ComputeHierarchyBounds(ParticleSystem& system, MinMaxAABB& box, bool top = true);

// The particle system's renderer seam answered by this class.
void InstallParticleSystemRendererHooks();
// Registers the renderer class and installs it as the particle system's renderer seam.
void RegisterParticleSystemRendererClass();
