#pragma once
// Stand-ins for the renderer, filter and collider classes that primitive creation builds, until
// their own subsystems land: each has its class id, its base, the few fields a primitive sets and
// a transfer of those fields, so that a game object can hold it, a file can name it and the
// unused-asset walk can follow it. Their subsystems replace them (and turn the class-table rows
// back into placeholders they attach to). The mesh itself is the meshes library's.
#include <vector>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MeshReference.h"
#include "Runtime/objects/PPtr.h"

class MeshFilter : public Velto::Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshFilter() override {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    // Resolves where the mesh class is known (Runtime/meshes/Mesh.h).
    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    int GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    void SetSharedMesh(const PPtr<Mesh>& mesh) { m_Mesh = mesh; }

private:
    PPtr<Mesh> m_Mesh;
};

class Renderer : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Renderer, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~Renderer() override {}
    static void InitializeClass() {}
    static void PostInitializeClass() {}
    static void CleanupClass() {}

    int GetMaterialCount() const { return int(m_Materials.size()); }
    int GetMaterialInstanceID(int index) const { return m_Materials[size_t(index)].GetInstanceID(); }
    // Grows the list to hold the slot.
    void SetMaterialSlot(const PPtr<Object>& material, int index);
    int GetLightProbeAnchorInstanceID() const { return m_LightProbeAnchor.GetInstanceID(); }

private:
    // References of class Material once materials exist.
    std::vector<PPtr<Object>> m_Materials;
    PPtr<Object> m_LightProbeAnchor;
};

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshRenderer() override {}
    static void InitializeClass() {}
};

// The collider stand-ins live in their own namespace: the 3D physics library brings the real
// classes of the same registry names and attaches them over these rows when it is linked. Code
// below physics therefore never casts a collider to these types; it goes through the hooks below.
namespace standin
{
class Collider : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Collider, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Collider(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~Collider() override {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    // A physic material once they exist.
    int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }

private:
    PPtr<Object> m_Material;
};

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BoxCollider() override {}
    // A unit box about the origin: the bounds of the built-in cube.
    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    Vector3f m_Size{1.0F, 1.0F, 1.0F};
    Vector3f m_Center{0.0F, 0.0F, 0.0F};
};

class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~SphereCollider() override {}
    void Reset() override;

    float GetRadius() const { return m_Radius; }

private:
    float m_Radius = 0.5F;
    Vector3f m_Center{0.0F, 0.0F, 0.0F};
};

class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~CapsuleCollider() override {}
    void Reset() override;

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    // Negative heights become 0.
    void SetHeight(float height) { m_Height = height > 0.0F ? height : 0.0F; }

private:
    float m_Radius = 0.5F;
    float m_Height = 1.0F;
    int m_Direction = 1;
    Vector3f m_Center{0.0F, 0.0F, 0.0F};
};

class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshCollider() override {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    // Takes the mesh of the game object's mesh filter, when it has one.
    void Reset() override;

    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    int GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }

private:
    PPtr<Mesh> m_Mesh;
};
} // namespace standin

// What primitive creation asks of the class that serves "CapsuleCollider": its height. The
// stand-in's by default; the physics library installs its own with its classes.
typedef void (*SetPrimitiveCapsuleHeightFunction)(Object& capsule, float height);
void SetPrimitiveCapsuleHeightHook(SetPrimitiveCapsuleHeightFunction function);
void SetPrimitiveCapsuleHeight(Object& capsule, float height);
