/*
 * Turns a canvas's flat list of elements into draw batches and writes them into meshes with one
 * submesh per batch. BuildCanvasBatches drives the work: it releases the old meshes, gives each
 * element a depth from what it covers, sorts the visible ones, merges neighbours of equal material
 * and texture, and has FillMesh bake transforms and colours into the vertices. Elements live in
 * CanvasRenderData, where a CanvasElementSlot finds its own by index. A batch mesh owns its mesh,
 * drawable and property blocks, and one-frame renderers are detached before the drawable is
 * deleted.
 */
#include "Runtime/gui/canvas/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/textures/Texture.h"

namespace
{
// Scratch storage: small counts stay on the stack (124 × 16 bytes), larger ones go to the heap.
template <class T> class ScratchArray
{
public:
    // Stack contents start uninitialised, so callers write an entry before reading it. The 1984
    // bytes hold 124 Rectf, or 99 SortKey of 20 bytes each. m_Data may point into the object
    // itself, so an instance must not be copied.
    explicit ScratchArray(size_t count)
    {
        if (count * sizeof(T) <= sizeof(m_Stack))
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
    }
    T& operator[](size_t i) { return m_Data[i]; }
    T* Data() { return m_Data; }

private:
    alignas(16) unsigned char m_Stack[124 * 16];
    std::vector<T> m_Heap;
    T* m_Data;
};

struct SortKey
{
    int32_t depth;
    // Index into the caller's element array; as the last sort criterion it leaves no two keys
    // equal, which makes the unstable std::sort repeatable.
    int32_t position;
    int32_t order;
    int32_t material;
    int32_t texture;
};

struct CanvasBatch
{
    int32_t vertexCount;
    // Points into BuildCanvasBatches' sorted copy, with the batch's other elements directly behind
    // it; valid only while that vector lives and does not grow.
    const CanvasElement* first;
    int32_t elementCount;
    // 0 for a nested canvas, which forms a batch of its own with no vertices.
    uint8_t mergeable;
};

bool IsVisible(const CanvasElement& e)
{
    // A nested canvas counts without material or vertices, because it needs a depth and a batch to
    // hold its place in the paint order.
    return (e.material != 0 && e.vertexCount != 0) || e.nestedCanvas != 0;
}

Rectf UnionRect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

uint8_t ToColorByte(float v)
{
    // Clamping comes before the cast, since a float outside the byte range has no defined
    // conversion. Halves round up: 0.5 gives 127.5 + 0.5 = 128.
    v = v < 0.0F ? 0.0F : (v > 1.0F ? 1.0F : v);
    return uint8_t(std::floor(v * 255.0F + 0.5F));
}

ShaderLab::FastPropertyName MainTexName()
{
    static const ShaderLab::FastPropertyName s_Name("_MainTex");
    return s_Name;
}

CanvasBatchMesh& EnsureEntry(CanvasBatchMeshes& meshes, int index)
{
    // Indexing adds the entry when it is missing. An entry emptied by ReleaseBatchMeshes has
    // neither mesh nor drawable, so both can be assigned here without losing an old one. The mesh
    // stays null if creation fails, which FillMesh checks.
    CanvasBatchMesh& entry = meshes[index];
    if (entry.mesh == nullptr)
    {
        entry.mesh = CreateMeshObject(kLoadModeCreatedFromCode, kMemGeometry);
        if (entry.mesh != nullptr)
        {
            entry.mesh->SetHideFlags(13);
            entry.mesh->SetName("BatchedMesh");
            entry.drawable = new CanvasIntermediateMesh(entry.mesh);
        }
    }
    return entry;
}

// Writes n consecutive batches into one mesh; batch k becomes submesh k and index k of the entry's
// three arrays.
void FillMesh(CanvasBatchMesh& entry, const CanvasBatch* batches, int n, float canvasAlpha)
{
    int total = 0;
    for (int k = 0; k < n; ++k)
        total += batches[k].vertexCount;
    Mesh* mesh = entry.mesh;
    // Only a single batch can exceed the limit, because BuildCanvasBatches starts a new mesh
    // before a later batch would cross it. The vertex data is then left unwritten, while the
    // per-batch arrays below are still filled.
    if (total > kCanvasMaxBatchMeshVertices)
    {
        const std::string message =
            FormatString("Canvas element contains more than %d vertices. This is not supported",
                         kCanvasMaxBatchMeshVertices);
        VELTO_LOG_ERROR(message.c_str());
    }
    else if (mesh != nullptr)
    {
        mesh->ResizeVertexData(uint32_t(total), kVertexChannelAllMask, mesh->ChooseStreamLayout(),
                               mesh->ChooseChannelFormats());
        mesh->SetSubMeshCount(uint32_t(n > 0 ? n : 1), false);
        // Rounds the alpha to steps of 1/255, so 0.5 becomes 128/255. The input must lie in 0 to
        // 1, because the mask wraps: 256 would turn into 0.
        const float quantisedAlpha = float(int(std::floor(canvasAlpha * 255.0F + 0.5F)) & 0xFF) / 255.0F;
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;
        const VertexData& data = mesh->GetVertexData();
        StrideIterator<Vector3f> positions = data.MakeVector3Iterator(kShaderChannelVertex);
        StrideIterator<Vector3f> normals = data.MakeVector3Iterator(kShaderChannelNormal);
        StrideIterator<uint32_t> colors = data.MakeColorIterator();
        StrideIterator<Vector2f> uv0 = data.MakeUVIterator(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> uv1 = data.MakeUVIterator(kShaderChannelTexCoord1);
        StrideIterator<Vector4f> tangents = data.MakeTangentIterator();
        MinMaxAABB whole;
        std::vector<MinMaxAABB> boxes(static_cast<size_t>(n));
        // Runs on across all batches, so vertices lie in the mesh in batch order.
        size_t v = 0;
        for (int k = 0; k < n && !positions.IsNull(); ++k)
        {
            const CanvasBatch& batch = batches[k];
            // A nested canvas adds nothing to the vertex total, so skipping it leaves v at the
            // start of the next batch.
            if (!batch.mergeable)
                continue;
            for (int i = 0; i < batch.elementCount; ++i)
            {
                const CanvasElement& e = batch.first[i];
                if (e.vertices == nullptr || e.vertexCount <= 0)
                    continue;
                const Matrix4x4f& m = e.matrix;
                // Takes the matrix's scale out of normals and tangents, using the first column as
                // the measure: with a uniform scale of 2 a unit normal comes out 2 long and is
                // halved again. A collapsed column falls back to 1 to avoid dividing by zero.
                const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                const float normalScale = columnLength > 0.000001F ? 1.0F / columnLength : 1.0F;
                ColorRGBAf tint = e.color;
                if (linear)
                    tint = GammaToLinearSpace(tint);
                // Alpha takes the element's own value, not the converted tint. With canvas alpha
                // 1, colour alpha 0.5 and group alpha 0.5, an opaque vertex gets 0.25, stored as
                // 64.
                const float alphaFactor = quantisedAlpha * e.color.a * e.groupAlpha;
                for (int j = 0; j < e.vertexCount; ++j, ++v)
                {
                    const UIVertex& in = e.vertices[j];
                    const Vector3f p = m.MultiplyPoint3(in.position);
                    positions[v] = p;
                    whole.Encapsulate(p);
                    boxes[size_t(k)].Encapsulate(p);
                    if (!normals.IsNull())
                        normals[v] = m.MultiplyVector3(in.normal) * normalScale;
                    if (!tangents.IsNull())
                    {
                        const Vector3f t =
                            m.MultiplyVector3(Vector3f(in.tangent.x, in.tangent.y, in.tangent.z)) *
                            normalScale;
                        // w is a sign for the bitangent rather than part of the direction, so it
                        // passes through untransformed.
                        tangents[v] = Vector4f(t.x, t.y, t.z, in.tangent.w);
                    }
                    float r = float(in.color.r) / 255.0F, g = float(in.color.g) / 255.0F,
                          b = float(in.color.b) / 255.0F;
                    // The tint was converted above, so both factors are linear when they are
                    // multiplied.
                    if (linear)
                        r = GammaToLinearSpace(r), g = GammaToLinearSpace(g), b = GammaToLinearSpace(b);
                    const ColorRGBAByte out(ToColorByte(r * tint.r), ToColorByte(g * tint.g),
                                            ToColorByte(b * tint.b),
                                            ToColorByte(float(in.color.a) / 255.0F * alphaFactor));
                    if (!colors.IsNull())
                        colors[v] = out.GetUInt32();
                    if (!uv0.IsNull())
                        uv0[v] = in.uv0;
                    if (!uv1.IsNull())
                        uv1[v] = in.uv1;
                }
            }
        }
        // Whole quads only: a partial quad at the end gets no indices.
        std::vector<uint16_t> indices;
        indices.reserve(size_t(total / 4) * 6);
        for (int q = 0; q + 3 < total; q += 4)
        {
            // Two triangles per four vertices; the second quad gives 4, 5, 6 and 6, 7, 4. The
            // vertex limit has to keep each index within 16 bits.
            const uint16_t quad[6] = {uint16_t(q),     uint16_t(q + 1), uint16_t(q + 2),
                                      uint16_t(q + 2), uint16_t(q + 3), uint16_t(q)};
            indices.insert(indices.end(), quad, quad + 6);
        }
        // Hands out the shared index list in batch order: batches of 8 and 4 vertices take 12 and
        // then 6 indices. The split matches the vertices as long as each batch holds a multiple of
        // four. A nested canvas gets an empty submesh.
        size_t next = 0;
        for (int k = 0; k < n; ++k)
        {
            const size_t wanted = size_t(batches[k].vertexCount / 4) * 6;
            const size_t count = std::min(wanted, indices.size() - next);
            mesh->SetIndices(count != 0 ? indices.data() + next : nullptr, uint32_t(count), uint32_t(k),
                             kPrimitiveTriangles, kIndices16Bit);
            next += count;
        }
        mesh->SetBounds(whole.IsEmpty() ? AABB::zero : AABB(whole.GetCenter(), whole.GetExtent()));
        mesh->MarkChannelsChanged(kVertexChannelAllMask, true);
    }
    entry.materials.ResizeFill(uint32_t(n), 0);
    entry.properties.ResizeFill(uint32_t(n), nullptr);
    entry.nested.ResizeFill(uint32_t(n), 0);
    for (int k = 0; k < n; ++k)
    {
        const CanvasBatch& batch = batches[k];
        entry.nested[uint32_t(k)] = batch.mergeable ? 0 : 1;
        entry.properties[uint32_t(k)] = nullptr;
        if (!batch.mergeable)
        {
            entry.materials[uint32_t(k)] = 0;
            continue;
        }
        entry.materials[uint32_t(k)] = batch.first->material;
        // With texture 0, or an ID that no longer leads to a texture, the batch keeps a null
        // block. A block made here belongs to the entry, which releases it.
        Texture* texture = DynamicObjectCast<Texture>(Object::IDToPointer(batch.first->texture));
        if (batch.first->texture != 0 && texture != nullptr)
        {
            MaterialPropertyBlock* block = new MaterialPropertyBlock();
            block->AddTexture(MainTexName(), texture->GetDimension(), int(texture->GetTextureID()));
            entry.properties[uint32_t(k)] = block;
        }
    }
}
} // namespace

namespace
{
// One-frame renderers still queued with this mesh lose it and the batch's property block, which
// goes away with it.
void DetachDrawableUsers(CanvasIntermediateMesh& drawable)
{
    // Blocks are cleared while the users are still linked to the list; the notification comes
    // after.
    UserList& users = drawable.GetIntermediateUsers();
    for (UserListNode* node = users.First(); node != nullptr; node = users.Next(node))
        node->owner->SetCustomProperties(nullptr);
    NotifyUserList(users, kUserListAssetDeleted);
}
} // namespace

CanvasElement CanvasElement::MakeReset()
{
    // With no material, vertices or nested canvas, a fresh element fails IsVisible and stays out
    // of the batches until it is filled in.
    CanvasElement e;
    e.material = 0;
    e.texture = 0;
    e.order = 0;
    e.matrix.SetIdentity();
    e.localBounds.Init();
    e.rect = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    e.color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    e.groupAlpha = 1.0F;
    e.vertices = nullptr;
    e.vertexCount = 0;
    e.kind = kCanvasElementOrdinary;
    e.nestedCanvas = 0;
    return e;
}

void CanvasElementSlot::Register(CanvasRenderData& data)
{
    // A previous owner is not looked at, so a slot must be unregistered before it joins another
    // canvas; otherwise the old slots array would keep pointing at it.
    owner = &data;
    elementIndex = int32_t(data.elements.Size());
    slotIndex = int32_t(data.slots.Size());
    data.elements.PushBack(CanvasElement::MakeReset());
    data.slots.PushBack(this);
    data.SetBothDirty();
}

void CanvasElementSlot::Unregister()
{
    if (owner == nullptr)
        return;
    CanvasRenderData& data = *owner;
    // The entry is nulled, not erased, so the indices held by other slots stay valid. The element
    // itself stays in the array too.
    if (slotIndex >= 0 && uint32_t(slotIndex) < data.slots.Size() && data.slots[uint32_t(slotIndex)] == this)
        data.slots[uint32_t(slotIndex)] = nullptr;
    data.SetBothDirty();
    owner = nullptr;
    elementIndex = slotIndex = absoluteDepth = -1;
}

CanvasElement* CanvasElementSlot::GetElement() const
{
    if (owner == nullptr || elementIndex < 0 || uint32_t(elementIndex) >= owner->elements.Size())
        return nullptr;
    // Points into a growable array, so don't keep the result across a Register.
    return &owner->elements[uint32_t(elementIndex)];
}

CanvasRenderData::CanvasRenderData()
    : slots(kMemDynamicArray), elements(kMemDynamicArray), batchesDirty(1), rendererListDirty(1)
{
    rootMatrix.SetIdentity();
}

CanvasRenderData::~CanvasRenderData()
{
    // Slots can outlive the canvas data; this clears their owner pointers before the arrays go.
    UnregisterAll();
}

void CanvasRenderData::UnregisterAll()
{
    // Unregister only nulls entries, so the array keeps its length during the loop and is cleared
    // afterwards.
    for (uint32_t i = 0; i < slots.Size(); ++i)
        if (CanvasElementSlot* slot = slots[i])
            slot->Unregister();
    slots.Clear();
    elements.Clear();
    SetBothDirty();
}

int CanvasIntermediateMesh::GetSubMeshCount() const
{
    return m_Mesh != nullptr ? int(m_Mesh->GetSubMeshCount()) : 0;
}

AABB CanvasIntermediateMesh::GetLocalBounds() const
{
    return m_Mesh != nullptr ? m_Mesh->GetLocalAABB() : AABB::zero;
}

void CanvasIntermediateMesh::DrawSubMesh(int) {}

void CanvasIntermediateMesh::DrawSubMeshWithChannels(int subMesh, const VertexChannelBindings& channels)
{
    // A mesh without vertices, as when a canvas holds only nested canvases, has nothing to draw.
    if (m_Mesh != nullptr && m_Mesh->GetVertexCount() != 0)
        DrawMeshSubset(channels, *m_Mesh, subMesh);
}

CanvasBatchMesh::CanvasBatchMesh()
    : materials(kMemDynamicArray), properties(kMemDynamicArray), mesh(nullptr), nested(kMemDynamicArray),
      drawable(nullptr)
{
}

CanvasBatchMesh::~CanvasBatchMesh()
{
    for (uint32_t i = 0; i < properties.Size(); ++i)
        if (properties[i] != nullptr)
            properties[i]->Release();
    // The drawable refers to the mesh, so it goes first.
    if (drawable != nullptr)
    {
        DetachDrawableUsers(*drawable);
        delete drawable;
    }
    if (mesh != nullptr)
        DestroyObjectChecked(mesh);
}

Mesh* CreateMeshObject(int loadMode, int memLabel)
{
    Object* object = Object::CreateByClassID(kClassIDMesh, 0, memLabel);
    Mesh* mesh = DynamicObjectCast<Mesh>(object);
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->OnLoaded(loadMode);
    return mesh;
}

// Empties the entries but leaves them in the map. If a canvas shrinks from three meshes to one,
// entries 1 and 2 remain with a null mesh and empty arrays, so readers have to check.
void ReleaseBatchMeshes(CanvasBatchMeshes& meshes)
{
    for (auto& pair : meshes)
    {
        CanvasBatchMesh& entry = pair.second;
        if (entry.drawable != nullptr)
        {
            DetachDrawableUsers(*entry.drawable);
            delete entry.drawable;
            entry.drawable = nullptr;
        }
        if (entry.mesh != nullptr)
            DestroyObjectChecked(entry.mesh);
        entry.mesh = nullptr;
        entry.materials.Clear();
        for (uint32_t i = 0; i < entry.properties.Size(); ++i)
            if (entry.properties[i] != nullptr)
                entry.properties[i]->Release();
        entry.properties.Clear();
        entry.nested.Clear();
    }
}

// Touching edges count as overlap: a rect ending at x = 10 overlaps one starting at 10.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b)
{
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

// An element's depth is 0 when it covers nothing, else the highest value among the earlier visible
// elements it overlaps: their depth if material and texture match, one more if not. An image, a
// text over it and an image over the text get 0, 1, 2; a further image standing free gets 0 and
// can merge with the first. Hidden elements get -1. depths must have room for count entries.
void ComputeCanvasElementDepths(const CanvasElement* elements, int count, int* depths)
{
    const int blockCount = (count + 15) / 16;
    ScratchArray<Rectf> blocks(static_cast<size_t>(blockCount));
    for (int i = 0; i < count; ++i)
    {
        const CanvasElement& e = elements[i];
        const int block = i / 16;
        // Bounding box per 16 elements, letting the search skip a whole block. The first element
        // assigns because scratch memory is uninitialised. Hidden elements widen the box too,
        // which costs extra tests but changes no depth.
        blocks[size_t(block)] = (i % 16 == 0) ? e.rect : UnionRect(blocks[size_t(block)], e.rect);
        if (!IsVisible(e))
        {
            depths[i] = -1;
            continue;
        }
        int depth = 0;
        for (int b = 0; b <= block; ++b)
        {
            if (!CanvasRectsOverlap(blocks[size_t(b)], e.rect))
                continue;
            // Looks at earlier elements only: for i = 20 the second block is searched from 16 to
            // 19.
            const int end = std::min(i, (b + 1) * 16);
            for (int j = b * 16; j < end; ++j)
            {
                if (depths[j] == -1 || !CanvasRectsOverlap(elements[j].rect, e.rect))
                    continue;
                const bool same = elements[j].material == e.material && elements[j].texture == e.texture;
                depth = std::max(depth, same ? depths[j] : depths[j] + 1);
            }
        }
        depths[i] = depth;
    }
}

void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha,
                        CanvasBatchMeshes& meshes)
{
    ReleaseBatchMeshes(meshes);
    // A null array or negative count is treated as an empty canvas, which still ends up with entry
    // 0.
    count = elements != nullptr && count > 0 ? count : 0;

    ScratchArray<int> depths(static_cast<size_t>(count));
    ComputeCanvasElementDepths(elements, count, depths.Data());
    ScratchArray<SortKey> keys(static_cast<size_t>(count));
    int visible = 0;
    for (int i = 0; i < count; ++i)
        if (depths[size_t(i)] != -1)
            keys[size_t(visible++)] =
                SortKey{depths[size_t(i)], i, elements[i].order, elements[i].material, elements[i].texture};
    // Depth leads, so covering elements are drawn later. Within one depth, overlapping elements
    // share material and texture, so grouping by these cannot swap differing elements that
    // overlap.
    std::sort(keys.Data(), keys.Data() + visible,
              [](const SortKey& a, const SortKey& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.material != b.material)
                      return a.material < b.material;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  if (a.order != b.order)
                      return a.order < b.order;
                  return a.position < b.position;
              });
    // Sized once, because the batches keep pointers into it.
    std::vector<CanvasElement> sorted(static_cast<size_t>(visible));
    for (int i = 0; i < visible; ++i)
        sorted[size_t(i)] = elements[keys[size_t(i)].position];

    std::vector<CanvasBatch> batches;
    for (int i = 0; i < visible;)
    {
        const CanvasElement& first = sorted[size_t(i)];
        CanvasBatch batch{0, &sorted[size_t(i)], 1, uint8_t(first.nestedCanvas ? 0 : 1)};
        if (first.nestedCanvas == 0)
        {
            batch.vertexCount = first.vertexCount;
            // Depth does not end a run. Sorted pairs of depth and material (0,1), (0,2), (1,2),
            // (1,3) with equal textures give three batches, the middle one spanning both depths.
            for (int j = i + 1; j < visible; ++j)
            {
                const CanvasElement& e = sorted[size_t(j)];
                if (e.nestedCanvas != 0 || e.material != first.material || e.texture != first.texture)
                    break;
                batch.vertexCount += e.vertexCount;
                ++batch.elementCount;
            }
        }
        batches.push_back(batch);
        i += batch.elementCount;
    }

    int meshIndex = 0;
    EnsureEntry(meshes, meshIndex);
    size_t cut = 0;
    int64_t sum = 0;
    for (size_t k = 0; k < batches.size(); ++k)
    {
        // The k > cut test keeps a batch that is too large by itself from closing an empty mesh in
        // front of it. The sum is 64-bit, so adding a large count cannot overflow.
        if (sum + batches[k].vertexCount > kCanvasMaxBatchMeshVertices && k > cut)
        {
            FillMesh(meshes[meshIndex], batches.data() + cut, int(k - cut), canvasAlpha);
            EnsureEntry(meshes, ++meshIndex);
            cut = k;
            sum = 0;
        }
        sum += batches[k].vertexCount;
    }
    // Fills the last mesh, which the loop leaves open; with no batches at all, entry 0 stays
    // unfilled.
    if (cut < batches.size())
        FillMesh(meshes[meshIndex], batches.data() + cut, int(batches.size() - cut), canvasAlpha);
}
