#pragma once
// Cloth: the abstract base of the interactive and the skinned cloth. It keeps the simulation
// parameters every cloth shares and pushes them into a kit cloth; it prepares the simulated mesh
// from a Mesh (welded vertices, seams, room for tearing) and cooks it; it applies the external and
// random accelerations each fixed step; it sleeps while disabled or unseen, and it keeps a render
// mesh apart from the simulated one when seams or tearing need one.
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/PPtr.h"

class Mesh;

// The cloth classes' random state: xorshift-128 over four words seeded from 1 as
// x(n+1) = x(n) * 1812433253 + 1.
struct ClothRandom
{
    uint32_t s[4];
    void Seed();
    uint32_t Next();
    // The low 23 bits as [0, 1).
    float NextUnit();
};
ClothRandom& GetClothRandom();

class Cloth : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cloth(int memLabel, int creationMode);
    ~Cloth() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Takes new (torn) simulated vertices into the render mesh and refreshes it from the
    // simulated buffers.
    virtual void UpdateRenderMesh();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Release();

    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetBendingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float value);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value);
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetSelfCollision(bool collide);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& acceleration);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& acceleration);

    // The simulated buffers ("vertices", "normals"), current vertex count long.
    const Vector3f* GetVertices() const { return m_Vertices.Data(); }
    const Vector3f* GetNormals() const { return m_Normals.Data(); }
    int GetVertexCount() const { return int(m_NumVertices); }

    // A suspension (invisible renderer) taken (+1) or returned (-1).
    void SetSuspended(bool suspended);
    int GetSuspendCount() const { return m_SuspendCount; }
    bool IsPaused() const { return m_Paused; }

    NxCloth* GetKitCloth() const { return m_Cloth; }
    Mesh* GetMesh() const;

    // Render side, read by the cloth renderer: the render mesh when a translation table exists,
    // else the simulated one.
    int GetRenderVertexCount() const;
    int GetRenderIndexCount() const;
    const Vector3f* GetRenderPositions() const;
    const Vector3f* GetRenderNormals() const;
    const uint16_t* GetRenderIndices() const;
    const DynamicArray<Vector2f>& GetUV0() const { return m_UV0; }
    const DynamicArray<Vector2f>& GetUV1() const { return m_UV1; }
    DynamicArray<uint32_t>& GetColors() { return m_Colors; }
    const DynamicArray<Vector4f>& GetTangents() const { return m_Tangents; }
    bool HasTranslationTable() const { return !m_Translation.Empty(); }
    // New simulated data since the renderer last took it.
    int GetPendingDataCount() const { return m_PendingData; }
    void ClearPendingData() { m_PendingData = 0; }
    void AddPendingData() { ++m_PendingData; }

    bool SetupMeshData(bool toWorld, bool simulationOnly, int bufferFactor);
    void FillClothDesc(NxClothDesc& desc, bool tearable);
    NxClothMesh* CookClothMesh(bool tearable);

protected:
    void SetClothFlag(uint32_t flag, bool on);
    void MarkDirty(bool changed);
    void ApplyAccelerations();

    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    PPtr<Mesh> m_Mesh;
    NxCloth* m_Cloth;
    NxScene* m_ClothScene;
    uint32_t m_NumVerticesPrepared;
    uint32_t m_NumVertices; // written by the kit
    uint32_t m_NumRenderVertices;
    uint32_t m_NumIndicesPrepared;
    uint32_t m_NumIndices; // written by the kit
    uint32_t m_NumRenderIndices;
    uint32_t m_NumParentIndices; // written by the kit
    uint32_t m_NumMeshVertices;
    DynamicArray<Vector3f> m_Vertices;
    DynamicArray<Vector3f> m_Normals;
    DynamicArray<uint16_t> m_Indices;
    DynamicArray<uint16_t> m_ParentIndices;
    DynamicArray<Vector3f> m_RenderVertices;
    DynamicArray<Vector3f> m_RenderNormals;
    DynamicArray<uint16_t> m_RenderIndices;
    DynamicArray<uint16_t> m_Translation; // render vertex -> simulated vertex
    DynamicArray<uint32_t> m_Remap;       // mesh vertex -> simulated vertex
    DynamicArray<Vector2f> m_UV0;
    DynamicArray<Vector2f> m_UV1;
    DynamicArray<uint32_t> m_Colors;
    DynamicArray<Vector4f> m_Tangents;
    int m_SuspendCount;
    // The disabled state holds one suspension, counted once however the cloth became disabled.
    bool m_DisabledSuspension;
    bool m_Paused;
    bool m_Dirty;
    int m_PendingData;
    BehaviourManagerNode m_FixedNode;
};
