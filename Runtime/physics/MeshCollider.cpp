/*
 * Turns the collider's Mesh into a physics kit mesh and puts a shape on it. Create is the central
 * path: it cleans up, takes a shared kit mesh or cooks a private one depending on the transform's
 * scale, registers with the Mesh and calls FinalizeWithKitMesh; setters, OnLoaded and transform
 * callbacks lead back to it. SharedTable finds an entry by Mesh ID when a kit mesh is wanted, and
 * HolderTable finds it by kit mesh when Cleanup gives a reference back. After a Mesh event the
 * entry is gone from the first table, while colliders still using it reach it through the second.
 */
#include "Runtime/physics/MeshCollider.h"

#include <map>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsModule.h"

namespace
{
// One Mesh's shared kit meshes. Colliders hold references; an entry whose Mesh changed or went
// is dropped from the table but lives on until its last collider lets go.
struct SharedKitMesh
{
    int meshID = 0;
    void* kit[2] = {nullptr, nullptr}; // triangle, convex
    // One count per kind, indexed like kit: a Mesh can serve triangle and convex colliders at
    // once, and each kit mesh goes when its own count reaches zero.
    int users[2] = {0, 0};
    bool orphaned = false;
    MeshListenerNode listener;
};
std::map<int, SharedKitMesh*>& SharedTable()
{
    static std::map<int, SharedKitMesh*> s_Table;
    return s_Table;
}

void ReleaseKitMesh(void* kit, bool convex)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (kit == nullptr || sdk == nullptr)
        return;
    if (convex)
        sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(kit));
    else
        sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(kit));
}

// Releases each kind that has no users, then deletes the entry only if it is orphaned. An entry
// still in the table stays with null kit pointers, so AcquireShared can cook again without adding
// a second listener. With users {0, 2} the triangle mesh goes and the convex one stays.
void DeleteIfUnused(SharedKitMesh* entry)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        if (entry->users[kind] == 0 && entry->kit[kind] != nullptr)
        {
            ReleaseKitMesh(entry->kit[kind], kind == 1);
            entry->kit[kind] = nullptr;
        }
    }
    if (entry->users[0] == 0 && entry->users[1] == 0 && entry->orphaned)
        delete entry;
}

void OnMeshEvent(void* user, Mesh&, int)
{
    SharedKitMesh* entry = static_cast<SharedKitMesh*>(user);
    // Unlinked first because DeleteIfUnused may delete the entry, and the listener node lives
    // inside it.
    entry->listener.Unlink();
    // From here AcquireShared makes a fresh entry for the same ID, so new colliders do not pick up
    // the outdated kit mesh.
    SharedTable().erase(entry->meshID);
    entry->orphaned = true;
    DeleteIfUnused(entry);
}

// Returns null when cooking fails or there is no SDK. The result must be released as the same kind
// it was made, since a void pointer does not tell a convex mesh from a triangle mesh.
void* CookKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags)
{
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(mesh, convex, transform, flags, stream))
        return nullptr;
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    return convex ? static_cast<void*>(sdk->createConvexMesh(stream))
                  : static_cast<void*>(sdk->createTriangleMesh(stream));
}

void* AcquireShared(Mesh& mesh, bool convex)
{
    std::map<int, SharedKitMesh*>& table = SharedTable();
    SharedKitMesh*& entry = table[mesh.GetInstanceID()];
    if (entry == nullptr)
    {
        entry = new SharedKitMesh();
        entry->meshID = mesh.GetInstanceID();
        entry->listener.notify = &OnMeshEvent;
        entry->listener.user = entry;
        mesh.AddListener(entry->listener);
    }
    const int kind = convex ? 1 : 0;
    if (entry->kit[kind] == nullptr)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        entry->kit[kind] = CookKitMesh(mesh, convex, identity, 0);
    }
    // Counted only on success, so a failed cook leaves no reference to give back and the next call
    // tries again.
    if (entry->kit[kind] != nullptr)
        ++entry->users[kind];
    return entry->kit[kind];
}

void HandleMeshDelete(Object* receiver, int, MessageData*)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}
} // namespace

// Orphaned entries are found through their colliders; the table only lists live Meshes.
namespace
{
std::map<void*, SharedKitMesh*>& HolderTable()
{
    static std::map<void*, SharedKitMesh*> s_Holders;
    return s_Holders;
}
} // namespace

MeshCollider::MeshCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_SmoothSphereCollisions(false), m_Convex(false),
      m_UsesSharedKitMesh(false), m_KitMeshConvex(false), m_MeshInUse(0), m_KitMesh(nullptr), m_MeshUser(this)
{
}

MeshCollider::~MeshCollider()
{
    m_MeshUser.Unlink();
    // Inside the destructor this virtual call runs this class's version, which returns the kit
    // mesh before the base class is destroyed.
    Cleanup();
}

void MeshCollider::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshCollider, kOnDidModifyMeshDelete,
                                               &HandleMeshDelete, 0);
}

size_t MeshCollider::GetSharedKitMeshCount()
{
    size_t count = 0;
    for (const auto& item : SharedTable())
        if (item.second->kit[0] != nullptr || item.second->kit[1] != nullptr)
            ++count;
    return count;
}

void MeshCollider::Reset()
{
    Super::Reset();
    Velto::GameObject* gameObject = GetGameObject();
    MeshFilter* filter =
        gameObject != nullptr
            ? DynamicObjectCast<MeshFilter>(gameObject->FindComponentOfClass(kClassIDMeshFilter))
            : nullptr;
    if (filter != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        m_Mesh = PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshInstanceID());
        if (m_Mesh.GetInstanceID() != 0 && gameObject->IsActiveInHierarchy())
            Create(nullptr);
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::OnLoaded(int loadMode)
{
    // Loading may have changed m_Convex while the existing shape is still of the other type.
    if (m_Shape != nullptr && (m_Shape->getType() == NX_SHAPE_CONVEX) != m_Convex)
        Create(nullptr);
    if (m_Shape != nullptr)
    {
        const int wanted = m_Mesh.GetInstanceID();
        if (wanted != m_MeshInUse)
            Create(nullptr);
    }
    Super::OnLoaded(loadMode);
}

void MeshCollider::SetSharedMesh(Mesh* mesh)
{
    const int id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    // The same mesh is skipped only while a shape exists; without one, an active collider gets
    // another try at Create.
    if (id == m_MeshInUse && m_Shape != nullptr)
        return;
    m_Mesh = mesh;
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::Create(Velto::Component* ignoredRigidbody)
{
    // Must run before the flags below change: Cleanup releases the old kit mesh by the sharing and
    // kind it was made with.
    if (m_Shape != nullptr || m_KitMesh != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh;
    m_MeshInUse = mesh != nullptr ? mesh->GetInstanceID() : 0;
    Transform* transform = GetTransformPtr();
    if (mesh == nullptr || transform == nullptr || GetPhysicsSDK() == nullptr)
        return;
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Matrix4x4f scale;
    const int kind = transform->GetWorldScaleMatrix(scale);
    void* kit = nullptr;
    if (kind != 0)
    {
        m_UsesSharedKitMesh = false;
        // Only bit 4 of kind reaches the cooker: a kind of 5 gives flags 4 and a kind of 1 gives
        // 0, but both bake the scale into a private mesh.
        kit = CookKitMesh(*mesh, m_Convex, scale, (kind & 4) != 0 ? 4u : 0u);
    }
    else
    {
        m_UsesSharedKitMesh = true;
        kit = AcquireShared(*mesh, m_Convex);
        if (kit != nullptr)
            HolderTable()[kit] = SharedTable()[mesh->GetInstanceID()];
    }
    if (kit == nullptr)
        return;
    m_KitMesh = kit;
    // Remembers the kind that was built, because SetConvex changes m_Convex before the old kit
    // mesh is released.
    m_KitMeshConvex = m_Convex;
    mesh->AddUser(m_MeshUser);
    FinalizeWithKitMesh(kit, m_Convex, ignoredRigidbody);
}

void MeshCollider::FinalizeWithKitMesh(void* kitMesh, bool convex, Velto::Component* ignoredRigidbody)
{
    if (convex)
    {
        NxConvexShapeDesc desc;
        desc.meshData = static_cast<NxConvexMesh*>(kitMesh);
        FinalizeCreate(desc, true, ignoredRigidbody);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
        FinalizeCreate(desc, true, ignoredRigidbody);
    }
}

void MeshCollider::Cleanup()
{
    m_MeshUser.Unlink();
    Super::Cleanup();
    if (m_KitMesh == nullptr)
        return;
    void* kit = m_KitMesh;
    // Cleared before the release, so a repeated Cleanup, such as the destructor's, stops at the
    // null test.
    m_KitMesh = nullptr;
    if (!m_UsesSharedKitMesh)
    {
        ReleaseKitMesh(kit, m_KitMeshConvex);
        return;
    }
    auto found = HolderTable().find(kit);
    if (found == HolderTable().end())
        return;
    SharedKitMesh* entry = found->second;
    const int kind = m_KitMeshConvex ? 1 : 0;
    // The holder goes with the last user, because DeleteIfUnused then releases this kit mesh and
    // its address could be used again.
    if (--entry->users[kind] == 0)
        HolderTable().erase(found);
    DeleteIfUnused(entry);
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr || m_KitMesh == nullptr)
        return;
    // Only the shape is made again: the kit mesh stays.
    Super::Cleanup();
    // Uses the kind the kit mesh was built as, which keeps the cast in FinalizeWithKitMesh right.
    FinalizeWithKitMesh(m_KitMesh, m_KitMeshConvex, nullptr);
}

void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(int mask)
{
    Super::TransformChanged(mask);
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    FollowShapeTransform(mask);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
