#pragma once
// Stand-ins for the collider classes that primitive creation builds, for the programs that link
// the object layer without the physics module (the lower layers' own test binaries): each has its
// class id, its base, the few fields a primitive sets and a transfer of those fields, so that a
// game object can hold it, a file can name it and the unused-asset walk can follow it; the physics
// module's colliders replace them where it is linked. The mesh, the mesh filter and the renderers
// are the meshes library's.
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MeshReference.h"
#include "Runtime/objects/PPtr.h"

// What primitive creation and the mesh collider need of the mesh filter and renderer classes,
// which live with the meshes above this layer; the meshes library installs it (null: nothing).
struct RendererComponentHooks
{
    // The mesh filter's mesh instance id, 0 for none or for a component that is no mesh filter.
    int (*getSharedMesh)(Velto::Component& meshFilter);
    void (*setSharedMesh)(Velto::Component& meshFilter, int meshInstanceID);
    // Grows the renderer's material list to hold the slot.
    void (*setMaterial)(Velto::Component& renderer, int index, int materialInstanceID);
};
void SetRendererComponentHooks(const RendererComponentHooks* hooks);
const RendererComponentHooks* GetRendererComponentHooks();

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
