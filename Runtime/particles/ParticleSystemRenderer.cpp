/*
 * Connects a renderer to the particle systems it draws: it gathers their counts and bounds over
 * the transform hierarchy, keeps a packed mesh cache and fills in the transform data for
 * rendering. The update code reaches it through the installed hooks. After an update, the bounds
 * hook merges the boxes of the whole hierarchy and stores the result, which queues the renderer;
 * UpdateRenderer then marks the bounds dirty, and UpdateTransformInfo derives the world box from
 * the stored one. Mesh references and cached meshes are separate state, so a changed reference
 * takes effect only once UpdateMeshCache has run.
 */
#include "Runtime/particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <vector>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemGeometry.h"

namespace
{
const int kDynamicArrayLabel = 57;

// Message callback for a deleted mesh. A message without data is passed on as a null mesh, which
// OnMeshDeleted takes to mean every cached mesh.
void HandleMeshDeleted(Object* receiver, int, MessageData* data)
{
    Mesh* mesh = data != nullptr ? reinterpret_cast<Mesh*>(data->data) : nullptr;
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(mesh);
}

ParticleSystem* SystemOf(Velto::GameObject* gameObject)
{
    return gameObject != nullptr
               ? static_cast<ParticleSystem*>(gameObject->FindComponentOfClass(kClassIDParticleSystem))
               : nullptr;
}

bool HasOwnRenderer(ParticleSystem& system)
{
    Velto::GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr &&
           gameObject->FindComponentOfClass(kClassIDParticleSystemRenderer) != nullptr;
}

// Calls visit for every system the walk handles, starting at system.
template <class Visit> void WalkHierarchy(ParticleSystem& system, bool top, Visit& visit)
{
    // The top system is visited even though it normally has a renderer, since that is the one
    // asking. Below it, a system with its own renderer ends the branch, so its descendants are
    // left to that renderer as well.
    if (!top && HasOwnRenderer(system))
        return;
    visit(system);
    Velto::GameObject* gameObject = system.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // A child object without a ParticleSystem ends its branch too: a system placed under a
        // plain grouping object is not reached.
        ParticleSystem* childSystem = child != nullptr ? SystemOf(child->GetGameObject()) : nullptr;
        if (childSystem != nullptr)
            WalkHierarchy(*childSystem, false, visit);
    }
}

// The renderer seams the update code calls.
int HookRenderMode(ParticleSystem& system)
{
    ParticleSystemRenderer* renderer = GetParticleSystemRendererOf(system);
    // -1 stands for "no renderer"; the update code tests for a negative mode.
    return renderer != nullptr ? renderer->GetRenderMode() : -1;
}

bool HookInRendererScene(ParticleSystem& system)
{
    ParticleSystemRenderer* renderer = GetParticleSystemRendererOf(system);
    return renderer != nullptr && renderer->IsInScene();
}

// The box passed in covers one system only and is ignored. The renderer also draws descendant
// systems, so the box is built again over all of them.
void HookSetLocalAABB(ParticleSystem& system, const Vector3f&, const Vector3f&)
{
    ParticleSystemRenderer* renderer = GetParticleSystemRendererOf(system);
    if (renderer == nullptr)
        return;
    MinMaxAABB box;
    ComputeHierarchyBounds(system, box, true);
    // The stored form is centre and half size: a box from -1 to 3 on one axis becomes centre 1,
    // extent 2.
    renderer->SetLocalAABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}
} // namespace

ParticleSystemRenderer* GetParticleSystemRendererOf(const ParticleSystem& system)
{
    Velto::GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(
                                       gameObject->FindComponentOfClass(kClassIDParticleSystemRenderer))
                                 : nullptr;
}

void CountParticlesInHierarchy(int& count, ParticleSystem& system, bool top)
{
    auto visit = [&count](ParticleSystem& s) { count += s.GetParticleCount(); };
    WalkHierarchy(system, top, visit);
}

void EnsureAxisOfRotationInHierarchy(ParticleSystem& system, bool top)
{
    // Both stores need the array, because incoming particles are later merged into the main store
    // together with their axes.
    auto visit = [](ParticleSystem& s)
    {
        s.GetMainStore().EnsureAxisOfRotation();
        s.GetIncomingStore().EnsureAxisOfRotation();
    };
    WalkHierarchy(system, top, visit);
}

// Merges the bounds of the visited systems into one box. A system that does not move with its
// transform keeps its bounds in world space, so that box is first brought into the space of the
// render transform; the others are merged as they are.
void ComputeHierarchyBounds(ParticleSystem& system, MinMaxAABB& out, bool top)
{
    ParticleSystemRenderer* renderer = GetParticleSystemRendererOf(system);
    Transform* renderTransform = renderer != nullptr ? renderer->GetRenderTransform() : nullptr;
    bool first = true;
    auto visit = [&](ParticleSystem& s)
    {
        const ParticleSystemState& state = s.GetState();
        AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
        if (!s.GetSettings().moveWithTransform && renderTransform != nullptr)
        {
            AABB local;
            InverseTransformAABB(box, renderTransform->GetPosition(), renderTransform->GetRotation(), local);
            box = local;
        }
        const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
        // The first box overwrites out, so the caller need not initialise it, and a box that does
        // not contain the origin is not stretched to reach it.
        if (first)
        {
            out.m_Min = lo;
            out.m_Max = hi;
            first = false;
            return;
        }
        for (int a = 0; a < 3; ++a)
        {
            out.m_Min[a] = std::min(out.m_Min[a], lo[a]);
            out.m_Max[a] = std::max(out.m_Max[a], hi[a]);
        }
    };
    WalkHierarchy(system, top, visit);
    // Nothing was visited, which happens when top is false and the system has its own renderer.
    // The result is then an empty box at the origin.
    if (first)
        out.m_Min = out.m_Max = Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- ParticleSystemRenderer ------------------------------------------------------------------

ParticleSystemRenderer::ParticleSystemRenderer(int memLabel, int creationMode)
    : Super(kRendererParticleSystem, memLabel, creationMode), m_RenderMode(0), m_SortMode(0),
      m_MaxParticleSize(0.5f), m_CameraVelocityScale(0.0f), m_VelocityScale(0.0f), m_LengthScale(2.0f),
      m_SortingFudge(0.0f),
      m_NormalDirection(1.0f), m_CachedIndices{DynamicArray<uint16_t>(kDynamicArrayLabel),
                                               DynamicArray<uint16_t>(kDynamicArrayLabel),
                                               DynamicArray<uint16_t>(kDynamicArrayLabel),
                                               DynamicArray<uint16_t>(kDynamicArrayLabel)},
      m_LocalBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMeshes[i] = nullptr;
        // The node carries its owner, so a mesh that holds the node in its user list can lead back
        // to this renderer.
        m_MeshUsers[i].owner = this;
    }
    // Stays off until UpdateRenderer finds a ParticleSystem on the same game object.
    SetRenderable(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // The nodes are members of this object, so a mesh list still linking to them would point into
    // freed memory.
    for (MeshUserNode& node : m_MeshUsers)
        node.Unlink();
}

namespace
{
// The render loop's batches of particle renderers: consecutive entries of one material.
void DrawParticleBatch(const BatchInstanceData* instances, int count, const VertexChannelBindings& channels)
{
    // RenderBatch takes an array of renderer pointers, while the render loop hands over instance
    // records, so the pointers are collected first. Each entry must be a ParticleSystemRenderer
    // for the cast to hold.
    std::vector<ParticleSystemRenderer*> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(static_cast<ParticleSystemRenderer*>(instances[i].renderer));
    ParticleSystemRenderer::RenderBatch(entries.data(), count, channels);
}

// Mesh particles (mode 4) draw one by one.
int ParticleRenderMode(const BaseRenderer& renderer)
{
    return static_cast<const ParticleSystemRenderer&>(renderer).GetRenderMode();
}
} // namespace

void ParticleSystemRenderer::InitializeClass()
{
    // The class ID at the end ties the callback to messages that carry a Mesh, which
    // HandleMeshDeleted relies on when it casts the data.
    Velto::GameObject::RegisterMessageCallback(kClassIDParticleSystemRenderer, kOnDidModifyMeshDelete,
                                               &HandleMeshDeleted, kClassIDMesh);
    SetBatchDrawFunction(kRendererParticleSystem, &DrawParticleBatch);
    SetParticleRenderModeFunction(&ParticleRenderMode);
}

// The strings are the stored field names, and the first mesh slot has no number. Changing a name
// or the order can break reading of existing data.
template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = 0;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = 0;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// Brings loaded values into range: the particle size becomes at least 0, with NaN also turned into
// 0 by the negated test, and the normal direction is clamped to 0 to 1.
void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (m_NormalDirection < 0.0f)
        m_NormalDirection = 0.0f;
    else if (m_NormalDirection > 1.0f)
        m_NormalDirection = 1.0f;
}

void ParticleSystemRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The references have just been read, so the cache is built from them here for the first
    // drawing.
    UpdateMeshCache();
}

// Rebuilds the cache from the references and packs it: with usable meshes in reference slots 0 and
// 2, the cache holds them in slots 0 and 1. A cache slot therefore need not match the reference
// slot of the same number.
void ParticleSystemRenderer::UpdateMeshCache()
{
    int accepted = 0;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        // All nodes are unlinked before any is linked again, since packing can give a node to a
        // different mesh than before.
        m_CachedMeshes[j] = nullptr;
        m_MeshUsers[j].Unlink();
    }
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        Mesh* mesh = m_Meshes[j];
        if (mesh == nullptr)
            continue;
        // Only meshes with exactly one submesh are used. Clearing list j loses nothing, as the
        // lists filled so far lie below accepted, which is never above j.
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedIndices[j].Clear();
            continue;
        }
        const int i = accepted++;
        m_CachedMeshes[i] = mesh;
        DynamicArray<uint16_t>& list = m_CachedIndices[i];
        list.Clear();
        // A mesh of another topology still takes a slot, but with an empty index list.
        const int topology = mesh->GetSubMeshFast(0).topology;
        if (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip)
        {
            // Strips come back as a list without their degenerate triangles.
            DynamicArray<uint32_t> triangles(kMemTempAlloc);
            mesh->GetTriangles(triangles, 0);
            for (uint32_t k = 0; k < triangles.Size(); ++k)
                list.PushBack(uint16_t(triangles[k]));
        }
        mesh->AddUser(m_MeshUsers[i]);
    }
    // Slots past the last accepted mesh may still hold the lists of an earlier, longer cache.
    for (int j = accepted; j < kMaxMeshes; ++j)
        m_CachedIndices[j].Clear();
}

// Drops the mesh from the cache without packing it again, so a null slot can remain between filled
// ones. The reference and the index list stay as they are until the next UpdateMeshCache.
void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    for (int i = 0; i < kMaxMeshes; ++i)
        if (m_CachedMeshes[i] != nullptr && (mesh == nullptr || m_CachedMeshes[i] == mesh))
        {
            m_CachedMeshes[i] = nullptr;
            m_MeshUsers[i].Unlink();
        }
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    return SystemOf(GetGameObject());
}

void ParticleSystemRenderer::UpdateRenderer()
{
    if (GetParticleSystem() != nullptr)
    {
        SetRenderable(true);
        MarkBoundsDirty();
    }
    else
        SetUpdateQueued(false);
    // Runs last, so the base class sees the flags set above.
    Super::UpdateRenderer();
}

void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnBecameVisible();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnBecameInvisible();
}

void ParticleSystemRenderer::SetLocalAABB(const Vector3f& center, const Vector3f& extents)
{
    m_LocalBounds = AABB(center, extents);
    // Queues the renderer, so that UpdateRenderer runs and marks the bounds dirty; storing the box
    // alone would not move the world bounds.
    SetUpdateQueued(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

AABB ParticleSystemRenderer::GetWorldAABB() const
{
    Transform* transform = GetRenderTransform();
    AABB out = m_LocalBounds;
    // Only position and rotation are applied, matching ComputeHierarchyBounds, which takes out
    // just these two. Applying the scale here would count it on one side only.
    if (transform != nullptr)
        TransformAABBByPositionRotation(m_LocalBounds, transform->GetPosition(), transform->GetRotation(),
                                        out);
    return out;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
    // The matrix leaves out the scale as the bounds do, which goes with the inverse scale of 1 set
    // above.
    if (transform != nullptr)
        m_TransformInfo.worldMatrix = transform->GetLocalToWorldMatrixNoScale();
    else
        m_TransformInfo.worldMatrix.SetIdentity();
    UpdateLocalAABB();
    m_TransformInfo.worldAABB = GetWorldAABB();
}

void InstallParticleSystemRendererHooks()
{
    // The table is static because its address is handed over, so it has to outlive this call.
    static const ParticleSystemRendererHooks s_Hooks = {&HookRenderMode, &HookInRendererScene,
                                                        &HookSetLocalAABB};
    SetParticleSystemRendererHooks(&s_Hooks);
}

void RegisterParticleSystemRendererClass()
{
    InstallParticleSystemRendererHooks();
    AttachBuiltClass(kClassIDParticleSystemRenderer, &DescribeBuiltClass<ParticleSystemRenderer>);
}
