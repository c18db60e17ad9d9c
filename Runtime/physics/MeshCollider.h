#pragma once
// MeshCollider: a Mesh given to the kit as a triangle mesh or, with m_Convex, as its convex hull.
// Unscaled colliders share one cooked kit mesh per Mesh and kind; a scaled transform bakes the
// scale into a kit mesh of the collider's own, which lives exactly as long as its shape.
#include "Runtime/meshes/Mesh.h"
#include "Runtime/physics/Collider.h"

class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(int memLabel, int creationMode);
    ~MeshCollider() override;

    // "OnDidModifyMeshDelete": the shape goes.
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    // Takes the mesh of the game object's mesh filter, when it has one.
    void Reset() override;

    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    int GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    void SetSharedMesh(Mesh* mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    // True while the shape uses the Mesh's shared kit mesh (false: its own cooked one).
    bool UsesSharedKitMesh() const { return m_UsesSharedKitMesh; }
    // The kit mesh behind the shape (a triangle or a convex mesh), or null.
    void* GetKitMesh() const { return m_KitMesh; }

    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void ReCreate() override;
    void TransformChanged(int mask) override;

    // How many Meshes have a shared kit mesh cooked (for tests).
    static size_t GetSharedKitMeshCount();

private:
    void FinalizeWithKitMesh(void* kitMesh, bool convex, Velto::Component* ignoredRigidbody);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_UsesSharedKitMesh;
    bool m_KitMeshConvex;
    PPtr<Mesh> m_Mesh;
    int m_MeshInUse;
    void* m_KitMesh;
    MeshUserNode m_MeshUser;
};
