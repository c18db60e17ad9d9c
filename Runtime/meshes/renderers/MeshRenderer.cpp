/*
 * Supplies a MeshRenderer with the mesh its MeshFilter names and draws it, alone or merged with
 * its neighbours in a list. The filter pushes its mesh to the renderer when it is loaded, changed
 * or added; the renderer caches the pointer, joins the mesh's user list and marks its bounds
 * dirty. Mesh and transform messages set flags, which GetMeshForRendering reads at the next draw
 * to decide whether a copy with non-uniform scale must be rebuilt. RenderMultiple cuts a list of
 * instances into static runs, runs merged on the CPU and single draws.
 */
#include "Runtime/meshes/renderers/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/renderers/LineRenderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/meshes/renderers/TrailRenderer.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
DynamicBatchingQuery s_DynamicBatchingQuery = nullptr;

const uint32_t kMaxStaticBatchIndices = 49152;
const uint32_t kMaxDynamicBatchIndices = 32000;
const uint32_t kMaxDynamicBatchVertices = 65536;
const uint32_t kMaxDynamicBatchMeshVertices = 300;
const uint32_t kMaxDynamicBatchVertexChannels = 900;
const int kTopologyStrip = 1;
const int kTopologyLineStrip = 4;

// Each round clears the lowest set bit, so the loop runs once per channel: 13 (binary 1101) goes
// to 12, 8 and 0 and gives 3.
int CountChannels(uint32_t mask)
{
    int count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// Covers a filter that joins an object whose renderer already exists; loading is covered by
// MeshFilter::OnLoaded.
void HandleFilterDidAddComponent(Object* receiver, int, MessageData*)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void HandleRendererTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshTransformChanged(data->GetInt());
}

void HandleDidModifyMeshBounds(Object* receiver, int, MessageData*)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMeshBounds();
}

void HandleDidModifyMeshDelete(Object* receiver, int, MessageData*)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMeshDelete();
}

void HandleDidModifyMesh(Object* receiver, int, MessageData*)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMesh();
}

// Matches MeshRenderer itself and not classes derived from it. Callers must expect null.
MeshRenderer* ExactMeshRendererOf(Velto::GameObject& gameObject)
{
    Object* object = gameObject.FindComponentOfExactClass(kClassIDMeshRenderer);
    return static_cast<MeshRenderer*>(object);
}

// The submesh an entry draws of its mesh, its index total (strips count one more) and the rest
// of what the gathering passes compare.
struct BatchEntryInfo
{
    Mesh* mesh = nullptr;
    VBO* buffer = nullptr;
    const SubMesh* submesh = nullptr;
    int batchKey = 0;
    uint32_t availableChannels = 0;
};

// Works out what an entry would draw, and may rebuild the scaled copy on the way through
// GetMeshForRendering. The cast is unchecked, so the instances must hold MeshRenderers. False
// means there is nothing to draw: no mesh, no submesh or no vertex buffer for the wanted channels;
// out is then only partly filled. The pointers in out are borrowed from the mesh.
bool DescribeEntry(const BatchInstanceData& instance, uint32_t wanted, BatchEntryInfo& out)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(instance.renderer);
    out = BatchEntryInfo();
    out.mesh = renderer->GetMeshForRendering();
    if (out.mesh == nullptr || out.mesh->GetSubMeshCount() == 0)
        return false;
    out.buffer = out.mesh->GetSharedVBO(wanted);
    if (out.buffer == nullptr)
        return false;
    out.submesh = &out.mesh->GetSubMeshFast(ChooseMeshSubset(*out.mesh, instance.subsetIndex));
    Mesh* cached = renderer->GetCachedMesh();
    // Zero sends the entry down the dynamic path of RenderMultiple. A static entry carries the ID
    // of its combined mesh, which keeps entries of different combined meshes out of one run.
    out.batchKey = renderer->IsPartOfStaticBatch() && cached != nullptr ? cached->GetInstanceID() : 0;
    // RenderMultiple ends a run where this mask changes, because one batch has one set of vertex
    // channels.
    out.availableChannels = out.mesh->GetUploadedChannels() & wanted;
    return true;
}

void ApplyFirstBlock(const BatchInstanceData& first)
{
    if (const MaterialPropertyBlock* block = first.renderer->GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
}

// The fallback for entries that are not merged. The property block set before each draw is that of
// the first instance, not of the entry's own renderer, so instances with differing blocks do not
// belong in one list.
void DrawEntriesOneByOne(const BatchInstanceData* instances, int count, const VertexChannelBindings& channels,
                         const BatchInstanceData& first)
{
    const uint32_t wanted = channels.GetSourceMask();
    for (int i = 0; i < count; ++i)
    {
        BatchEntryInfo info;
        if (!DescribeEntry(instances[i], wanted, info))
            continue;
        ApplyFirstBlock(first);
        GetGfxDevice().SetWorldMatrixAndType(instances[i].xform.GetPtr(), instances[i].xformType);
        DrawMeshSubsetWithVBO(*info.buffer, *info.mesh, channels, instances[i].subsetIndex);
    }
}
} // namespace

void SetDynamicBatchingQuery(DynamicBatchingQuery query)
{
    s_DynamicBatchingQuery = query;
}

// With no query installed batching counts as enabled, so a query can only switch it off.
bool IsDynamicBatchingEnabled()
{
    return s_DynamicBatchingQuery == nullptr || s_DynamicBatchingQuery();
}

// ---- MeshFilter.

MeshFilter::MeshFilter(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

MeshFilter::~MeshFilter() {}

void MeshFilter::InitializeClass()
{
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshFilter, kOnDidAddComponent,
                                               &HandleFilterDidAddComponent, kMessageParameterNone);
}

// An ID of 0 is a filter left empty and passes silently; an ID that resolves to nothing is
// reported. The assignment follows in both cases, so the renderer does not keep an earlier mesh.
void MeshFilter::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A mesh reference that names no mesh leaves the renderer nothing to draw.
    if (m_Mesh.GetInstanceID() != 0 && static_cast<Mesh*>(m_Mesh) == nullptr)
    {
        Velto::GameObject* owner = GetGameObject();
        ReportUnresolvedReference(
            *this, FormatString("The MeshFilter of '%s'", owner != nullptr ? owner->GetName() : "").c_str(),
            m_Mesh.GetInstanceID(), "mesh", "its renderer will draw nothing");
    }
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(const PPtr<Mesh>& mesh)
{
    m_Mesh = mesh;
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = ExactMeshRendererOf(*gameObject))
        renderer->SetSharedMesh(m_Mesh);
}

// The instance may be the current mesh or a different one. If it differs, filter and renderer are
// both switched to it, so that changes made to the returned mesh show in what is drawn.
Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    if (instance != nullptr && instance->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(instance));
    return instance;
}

// Unlike SetSharedMesh, this leaves a renderer alone that already refers to the same mesh.
void MeshFilter::AssignMeshToRenderer()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    MeshRenderer* renderer = ExactMeshRendererOf(*gameObject);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

// The bounds GetGameObjectWorldBounds and GetGameObjectLocalBounds fall back to.
bool MeshFilterLocalBounds(Velto::GameObject& gameObject, AABB& out)
{
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject.FindComponentOfClass(kClassIDMeshFilter));
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    // out is written only on success, so a caller can keep its own default.
    if (mesh == nullptr)
        return false;
    out = mesh->GetLocalAABB();
    return true;
}

// ---- MeshRenderer.

MeshRenderer::MeshRenderer(int memLabel, int creationMode)
    : Super(kRendererMesh, memLabel, creationMode), m_MeshNode(this), m_CachedMesh(nullptr),
      m_ScaledMesh(nullptr), m_ScaledMeshDirty(true), m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // The node must leave the mesh's user list before the renderer goes, or the list would keep a
    // link to freed memory.
    m_MeshNode.Unlink();
}

void MeshRenderer::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnTransformChanged,
                                               &HandleRendererTransformChanged, kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnDidModifyMeshBounds,
                                               &HandleDidModifyMeshBounds, kMessageParameterNone);
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnDidModifyMeshDelete,
                                               &HandleDidModifyMeshDelete, kClassIDMesh);
    Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnDidModifyMesh, &HandleDidModifyMesh,
                                               kMessageParameterNone);
}

// The mesh reference is not transferred here: the MeshFilter stores it and hands it over after
// loading.
template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

void MeshRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
    // Left set: a renderer activated again re-examines its scale at the next draw instead of
    // drawing the unscaled mesh until the scale changes.
    m_ScaledMeshDirty = true;
}

void MeshRenderer::SetSharedMesh(const PPtr<Mesh>& mesh)
{
    m_MeshReference = mesh;
    UpdateCachedMesh();
}

// Brings the cached pointer in line with the reference and does nothing when they already agree.
// On the first assignment there is no old mesh, so subset indices read from a file survive it; a
// later change of mesh clears them.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_MeshReference;
    if (mesh == m_CachedMesh)
        return;
    // Subsets belong to the old combined mesh.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    // The scale may be the same as before, so without this flag GetMeshForRendering could go on
    // using a copy of the old mesh.
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    MarkTransformAndBoundsDirty();
    // The node sits in one user list at a time, so it leaves the old mesh's list before joining
    // the new one.
    m_MeshNode.Unlink();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshNode);
}

// The copy is an engine object and goes through DeleteObject; the record that holds it is plain
// heap memory. Calling this without a copy does nothing.
void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DeleteObject(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
}

// Returns the shared mesh, or a private copy with the scale baked into its vertices when the world
// scale is non-uniform. The scale is examined only while m_ScaledMeshDirty is set; other calls
// return at the second test. The result is borrowed, and FreeScaledMesh can delete it, so it must
// not be kept past a change to the renderer.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderTransform();
    Matrix4x4f world, scaleOnly;
    float scale = 1.0F;
    const int type =
        transform != nullptr ? transform->ComputeWorldMatrixAndScale(world, scaleOnly, scale) : 0;
    // A scale that is not non-uniform needs no copy, and without vertex data in memory none can be
    // made. Both cases drop an earlier copy and draw the shared mesh.
    if ((type & SCALE_NONUNIFORM) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // The dirty flag may stem from a change that left the scale within 1e-5 of the baked one. The
    // copy is then reused, unless the source mesh itself was modified.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified &&
        CompareApproximately(m_ScaledMesh->scale, scaleOnly, 1e-5F))
        return m_ScaledMesh->mesh;
    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        if (copy == nullptr)
            return m_CachedMesh;
        copy->Reset();
        copy->OnLoaded(4);
        copy->SetHideFlags(13);
        m_ScaledMesh = new ScaledMesh{scaleOnly, copy};
    }
    m_MeshWasModified = false;
    m_ScaledMesh->scale = scaleOnly;
    // Built from the shared mesh and not from the previous copy, so scales do not pile up: going
    // from 2 to 3 along x gives 3, not 6.
    Mesh::CopyTransformed(*m_ScaledMesh->mesh, *m_CachedMesh, scaleOnly);
    return m_ScaledMesh->mesh;
}

// Outside a static batch the box is that of the mesh. A static-batched renderer shares a combined
// mesh with others, so the boxes of its own submeshes are joined instead: x from 0 to 1 and from 3
// to 5 gives 0 to 5, centre 2.5 and extent 2.5.
void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    if (!IsPartOfStaticBatch())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int count = GetMaterialCount();
    const uint32_t submeshCount = m_CachedMesh->GetSubMeshCount();
    // Must come before boxOf is used: with no submeshes, submeshCount - 1 would wrap to 4294967295
    // and the clamp would let every index through.
    if (submeshCount == 0)
    {
        local = AABB::zero;
        return;
    }
    // The subsets were written for this combined mesh; clamp anyway so a damaged file reads no
    // submesh past the end.
    auto boxOf = [&](int materialIndex) -> const AABB&
    {
        return m_CachedMesh
            ->GetSubMeshFast(std::min(uint32_t(GetSubsetIndex(materialIndex)), submeshCount - 1))
            .localAABB;
    };
    if (count == 1)
    {
        local = boxOf(0);
        return;
    }
    Vector3f minimum(INFINITY, INFINITY, INFINITY), maximum(-INFINITY, -INFINITY, -INFINITY);
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = boxOf(i);
        const Vector3f a = box.GetMin(), b = box.GetMax();
        minimum = Vector3f(std::min(minimum.x, a.x), std::min(minimum.y, a.y), std::min(minimum.z, a.z));
        maximum = Vector3f(std::max(maximum.x, b.x), std::max(maximum.y, b.y), std::max(maximum.z, b.z));
    }
    // With no materials the corners are still infinite, and adding them would give NaN.
    if (count == 0)
    {
        local = AABB::zero;
        return;
    }
    local.m_Center = (minimum + maximum) * 0.5F;
    local.m_Extent = (maximum - minimum) * 0.5F;
}

// For a static-batched renderer GetMeshForRendering returns a leftover copy without looking at the
// scale again, so the copy has to go when the subsets are assigned.
void MeshRenderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    Renderer::SetSubsetIndex(materialIndex, subsetIndex);
    FreeScaledMesh();
}

// For a renderer in a static batch this is the same ID that DescribeEntry uses as batchKey; 0
// means no batch or no mesh.
int MeshRenderer::GetStaticBatchIndex() const
{
    if (!IsPartOfStaticBatch())
        return 0;
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0;
}

// Only a change of scale calls for another look at the scaled copy; moving or rotating the object
// leaves it usable.
void MeshRenderer::OnMeshTransformChanged(int changeMask)
{
    if ((changeMask & CHANGED_SCALE) != 0)
        m_ScaledMeshDirty = true;
    OnTransformChanged(changeMask);
}

void MeshRenderer::OnDidModifyMeshBounds()
{
    MarkTransformAndBoundsDirty();
}

// Drops the pointer before it dangles. From then on drawing, bounds and GetMeshID treat the
// renderer as one without a mesh.
void MeshRenderer::OnDidModifyMeshDelete()
{
    m_CachedMesh = nullptr;
}

// Both flags are needed: the dirty one makes GetMeshForRendering look again, the modified one
// stops it from reusing a copy whose scale still matches.
void MeshRenderer::OnDidModifyMesh()
{
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    MarkTransformAndBoundsDirty();
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMeshSubset(channels, *mesh, subsetIndex);
}

// Merging reads the mesh data on the CPU, so meshes with compressed streams or without indices in
// memory are turned down. Both size limits apply: 3 channels allow the full 300 vertices, 4
// channels allow 225, since 226 x 4 = 904 exceeds 900.
bool MeshRenderer::CanDynamicBatch(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount)
{
    return mesh.GetStreamCompression() == 0 && mesh.GetIndexBuffer().Size() != 0 &&
           vertexCount <= kMaxDynamicBatchMeshVertices &&
           vertexCount * uint32_t(CountChannels(wantedChannels)) <= kMaxDynamicBatchVertexChannels;
}

// Draws the list in its given order, cutting it into runs of neighbours that fit together. Nothing
// is reordered, so how much is merged depends on how the caller sorted the list. Each pass of the
// outer loop moves p on by at least one entry. An entry with nothing to draw is skipped at the
// start of a run; further on it ends the run and is skipped by the next pass.
void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, int count,
                                  const VertexChannelBindings& channels)
{
    if (count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t wanted = channels.GetSourceMask();
    const BatchInstanceData& first = instances[0];
    ApplyFirstBlock(first);
    const bool dynamicBatching = IsDynamicBatchingEnabled();

    int p = 0;
    while (p < count)
    {
        BatchEntryInfo start;
        if (!DescribeEntry(instances[p], wanted, start))
        {
            ++p;
            continue;
        }
        const int topology = start.submesh->topology;
        const int xformType = instances[p].xformType;
        // Strips need extra indices where they are joined: one is counted for the first strip and
        // three for each later one. Two strips of 10 indices count 11 + 13 = 24.
        uint32_t indexTotal = start.submesh->indexCount + (topology == kTopologyStrip ? 1 : 0);

        if (start.batchKey != 0)
        {
            // Subsets of one combined mesh drawn with one matrix.
            int end = p + 1;
            // The first entry that differs, or that would push the total past the limit, ends the
            // run and becomes the start of the next one. A total of exactly 49152 still fits.
            for (; end < count; ++end)
            {
                BatchEntryInfo next;
                if (instances[end].xformType != xformType || !DescribeEntry(instances[end], wanted, next) ||
                    next.batchKey != start.batchKey || next.submesh->topology != topology ||
                    next.buffer != start.buffer || next.availableChannels != start.availableChannels)
                    break;
                const uint32_t added = next.submesh->indexCount + (topology == kTopologyStrip ? 3 : 0);
                if (indexTotal + added > kMaxStaticBatchIndices)
                    break;
                indexTotal += added;
            }
            IndexBufferData indexData;
            start.mesh->GetIndexBufferData(indexData);
            // The entries are drawn singly when the run has just one, when the mesh has no indices
            // in memory or when the device declines to start a batch.
            if (end - p == 1 || indexData.indices == nullptr ||
                !device.BeginStaticBatching(channels, topology))
            {
                DrawEntriesOneByOne(instances + p, end - p, channels, first);
                p = end;
                continue;
            }
            // The run shares one mesh and one vertex buffer, so the submeshes can be looked up in
            // the first entry's mesh and just their ranges are handed to the device.
            for (int i = p; i < end; ++i)
            {
                const SubMesh& submesh =
                    start.mesh->GetSubMeshFast(ChooseMeshSubset(*start.mesh, instances[i].subsetIndex));
                device.StaticBatchMesh(submesh.firstVertex, submesh.vertexCount, indexData, submesh.firstByte,
                                       submesh.indexCount);
            }
            device.EndStaticBatching(*start.buffer, instances[p].xform.GetPtr(), xformType,
                                     start.mesh->GetUploadedChannels());
            // The device fences are no-ops on both API levels: the stamp is 0.
            start.mesh->SetGpuFence(0);
            p = end;
            continue;
        }

        // An entry that cannot start a merged run is drawn alone. Line strips are left out because
        // joining two of them would draw a segment between their ends.
        if (!dynamicBatching || topology == kTopologyLineStrip || indexTotal >= kMaxDynamicBatchIndices ||
            !CanDynamicBatch(*start.mesh, wanted, start.submesh->vertexCount))
        {
            DrawEntriesOneByOne(instances + p, 1, channels, first);
            ++p;
            continue;
        }

        // Small meshes merged on the CPU.
        uint32_t vertexTotal = start.submesh->vertexCount;
        // Unlike in a static run, meshes and buffers may differ here, since the vertices are
        // gathered anew; topology, transform type and channels must still agree. The vertex total
        // stays below 65536: by that limit 218 meshes of 300 vertices fit (65400) and one more
        // does not (65700).
        int end = p + 1;
        for (; end < count; ++end)
        {
            BatchEntryInfo next;
            if (instances[end].xformType != xformType || !DescribeEntry(instances[end], wanted, next) ||
                next.batchKey != 0 || next.submesh->topology != topology ||
                !CanDynamicBatch(*next.mesh, wanted, next.submesh->vertexCount) ||
                next.availableChannels != start.availableChannels)
                break;
            const uint32_t addedIndices = next.submesh->indexCount + (topology == kTopologyStrip ? 3 : 0);
            if (vertexTotal + next.submesh->vertexCount >= kMaxDynamicBatchVertices ||
                indexTotal + addedIndices > kMaxDynamicBatchIndices)
                break;
            vertexTotal += next.submesh->vertexCount;
            indexTotal += addedIndices;
        }
        // A run without vertices or indices draws nothing, so it is passed over before the device
        // is asked for space.
        if (vertexTotal == 0 || indexTotal == 0)
        {
            p = end;
            continue;
        }
        // The device gets the totals counted above before any data, so the loop below must not add
        // more than was counted.
        if (end - p == 1 || !device.BeginDynamicBatching(channels, start.availableChannels, vertexTotal,
                                                         indexTotal, topology))
        {
            DrawEntriesOneByOne(instances + p, end - p, channels, first);
            p = end;
            continue;
        }
        for (int i = p; i < end; ++i)
        {
            BatchEntryInfo info;
            if (!DescribeEntry(instances[i], wanted, info))
                continue;
            VertexBufferData vertexData;
            // The channels of the first entry serve for the whole batch; the run condition has
            // made sure that this mesh offers the same ones.
            info.mesh->GetVertexBufferData(vertexData, start.availableChannels);
            IndexBufferData indexData;
            info.mesh->GetIndexBufferData(indexData);
            info.mesh->SetGpuFence(0);
            // Each entry passes its own matrix, because the single draw that follows has to cover
            // them all.
            device.DynamicBatchMesh(instances[i].xform.GetPtr(), vertexData, info.submesh->firstVertex,
                                    info.submesh->vertexCount, indexData, info.submesh->firstByte,
                                    info.submesh->indexCount);
        }
        // The vertices are scaled already: a uniform scale class becomes non-uniform.
        int batchType = instances[end - 1].xformType;
        // Entries join a run only with the transform type of its first, so the last entry speaks
        // for all of them.
        if ((batchType & SCALE_UNIFORM) != 0)
            batchType = (batchType & ~3) | SCALE_NONUNIFORM;
        device.EndDynamicBatching(batchType);
        p = end;
    }
}

// ---- Class rows and the object model's hooks.

namespace
{
// Gives 0 for a component that is not a MeshFilter, which makes the cast valid for the rest.
int HookGetSharedMesh(Velto::Component& filter)
{
    return filter.IsDerivedFrom(kClassIDMeshFilter)
               ? static_cast<MeshFilter&>(filter).GetSharedMeshInstanceID()
               : 0;
}

void HookSetSharedMesh(Velto::Component& filter, int meshInstanceID)
{
    if (filter.IsDerivedFrom(kClassIDMeshFilter))
        static_cast<MeshFilter&>(filter).SetSharedMesh(PPtr<Mesh>::FromInstanceID(meshInstanceID));
}

// Grows the list of material slots when needed and never shrinks it: with 2 materials, index 4
// gives 5 slots and index 0 leaves 2. Components that are not renderers and negative indices are
// ignored.
void HookSetMaterial(Velto::Component& renderer, int index, int materialInstanceID)
{
    if (!renderer.IsDerivedFrom(kClassIDRenderer) || index < 0)
        return;
    Renderer& target = static_cast<Renderer&>(renderer);
    target.SetMaterialCount(std::max(target.GetMaterialCount(), index + 1));
    target.SetMaterialSlot(PPtr<Velto::Material>::FromInstanceID(materialInstanceID), index);
}

// Kept at namespace scope because SetRendererComponentHooks is given its address, which a local
// table would not outlive.
const RendererComponentHooks kRendererComponentHooks = {&HookGetSharedMesh, &HookSetSharedMesh,
                                                        &HookSetMaterial};
} // namespace

// Ties each class ID to its built class and then installs the hooks, through which meshes and
// materials can be set on a plain Component without knowing the renderer classes.
void RegisterRendererClasses()
{
    AttachBuiltClass(Renderer::GetClassIDStatic(), &DescribeBuiltClass<Renderer>);
    AttachBuiltClass(MeshRenderer::GetClassIDStatic(), &DescribeBuiltClass<MeshRenderer>);
    AttachBuiltClass(MeshFilter::GetClassIDStatic(), &DescribeBuiltClass<MeshFilter>);
    AttachBuiltClass(LineRenderer::GetClassIDStatic(), &DescribeBuiltClass<LineRenderer>);
    AttachBuiltClass(TrailRenderer::GetClassIDStatic(), &DescribeBuiltClass<TrailRenderer>);
    AttachBuiltClass(WindZone::GetClassIDStatic(), &DescribeBuiltClass<WindZone>);
    AttachBuiltClass(Pipeline::GetClassIDStatic(), &DescribeBuiltClass<Pipeline>);
    AttachBuiltClass(SkinnedMeshRenderer::GetClassIDStatic(), &DescribeBuiltClass<SkinnedMeshRenderer>);
    SetRendererComponentHooks(&kRendererComponentHooks);
}
