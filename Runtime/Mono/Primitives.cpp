/*
 * Builds a ready-made object in fixed steps: the table row for the type names the components to
 * create, then the mesh, the collider's set-up and the material slot follow. Mesh and material go
 * through the renderer hooks; without those hooks the object is still returned, with neither of
 * them set here.
 */
#include "Runtime/Mono/Primitives.h"

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/serialize/BuiltinResources.h"

namespace
{
enum ColliderSetUp
{
    kColliderAsCreated,
    kColliderHeightTwo,
    kColliderResetAndAwake,
};

struct PrimitiveRow
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
    ColliderSetUp colliderSetUp;
};

// Indexed directly by PrimitiveType, so the row order must match the enum: 3 picks the Cube row
// with its BoxCollider.
const PrimitiveRow kPrimitiveRows[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kColliderAsCreated},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kColliderHeightTwo},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kColliderHeightTwo},
    {"Cube", "BoxCollider", "Cube.fbx", kColliderResetAndAwake},
    {"Plane", "MeshCollider", "New-Plane.fbx", kColliderResetAndAwake},
    {"Quad", "MeshCollider", "Quad.fbx", kColliderResetAndAwake},
};

// The cast is unchecked: it relies on the lookup returning only a T or a class derived from it, as
// when Collider finds the BoxCollider of a cube. Null when there is none.
template <class T> T* FirstComponent(Velto::GameObject& gameObject)
{
    return static_cast<T*>(gameObject.FindComponentOfClass(T::GetClassIDStatic()));
}
} // namespace

Velto::GameObject* CreatePrimitive(int type)
{
    // Must precede the table access, because type becomes the index.
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveRow& row = kPrimitiveRows[type];
    // The closing null ends the variable-length list of component names.
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponents(row.name, "MeshFilter", row.colliderClass, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;

    const RendererComponentHooks* hooks = GetRendererComponentHooks();
    Velto::Component* filter = gameObject->FindComponentOfClass(kClassIDMeshFilter);
    if (filter != nullptr && hooks != nullptr)
    {
        Object* mesh = GetBuiltinResourceTable().GetResource(kClassIDMesh, row.meshName);
        // Instance id 0 is passed as "no mesh" when the built-in table has nothing under that
        // name.
        hooks->setSharedMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    // The 3D physics module has no capsule call yet: the collider stand-in takes the height
    // itself.
    if (row.colliderSetUp == kColliderHeightTwo)
    {
        if (CapsuleCollider* capsule = FirstComponent<CapsuleCollider>(*gameObject))
            capsule->SetHeight(2.0F);
    }
    else if (row.colliderSetUp == kColliderResetAndAwake)
    {
        if (Collider* collider = FirstComponent<Collider>(*gameObject))
            ResetAndAwakeNewObject(*collider);
    }

    // No default material exists until the shader subsystem provides one: slot 0 stays null.
    Velto::Component* renderer = gameObject->FindComponentOfClass(kClassIDRenderer);
    if (renderer != nullptr && hooks != nullptr)
        hooks->setMaterial(*renderer, 0, 0);
    return gameObject;
}
