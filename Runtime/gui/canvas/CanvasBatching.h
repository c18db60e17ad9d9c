#pragma once
// A canvas's flat element list (one element per registered canvas-renderer slot, one placeholder
// per child canvas) and its batching: each element gets a depth from the overlaps before it, the
// elements are sorted so that equal materials and textures meet, the sorted run is cut into
// batches, and the batches' geometry goes into meshes of at most 65535 vertices, one submesh per
// batch. Main thread only.
#include <cstdint>
#include <map>

#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

class Mesh;
class MaterialPropertyBlock;
struct CanvasRenderData;

// The canvas UI's vertex, 60 bytes, the script struct's layout.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAByte color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is the script struct's 60 bytes");

// The largest vertex count of one batch mesh.
const int kCanvasMaxBatchMeshVertices = 65535;

enum CanvasElementKind
{
    kCanvasElementOrdinary = 0,
    kCanvasElementMask = 1,
    kCanvasElementUnmask = 2,
};

struct CanvasElement
{
    int32_t material;  // instance id, 0 none
    int32_t texture;   // instance id, 0 none
    int32_t order;     // relative depth; a closing element has its mask's
    Matrix4x4f matrix; // element space to root-canvas space
    MinMaxAABB localBounds;
    Rectf rect; // local bounds through the matrix, in root-canvas x and y
    ColorRGBAf color;
    float groupAlpha;
    const UIVertex* vertices; // the renderer's buffer, not owned
    int32_t vertexCount;
    int32_t kind;
    uint8_t nestedCanvas; // a child-canvas placeholder

    // Material, texture, order, vertices and kind 0, empty bounds, zero rect, white, alpha 1.
    static CanvasElement MakeReset();
};

// One element of a canvas renderer in a canvas's render data; unregistered: null, -1, -1, -1.
struct CanvasElementSlot
{
    CanvasRenderData* owner = nullptr;
    int32_t elementIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsRegistered() const { return owner != nullptr; }
    // Appends a reset element and the slot's address; both dirty bytes are set.
    void Register(CanvasRenderData& data);
    // Nulls the slot's entry, resets the slot; both dirty bytes are set.
    void Unregister();
    // The slot's element, null when unregistered.
    CanvasElement* GetElement() const;
};

struct CanvasRenderData
{
    CanvasRenderData();
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;
    ~CanvasRenderData();

    // Unregisters every slot still listed and empties both lists.
    void UnregisterAll();
    void SetBothDirty()
    {
        batchesDirty = 1;
        rendererListDirty = 1;
    }

    Matrix4x4f rootMatrix; // the root canvas's world-to-local matrix
    DynamicArray<CanvasElementSlot*> slots;
    DynamicArray<CanvasElement> elements;
    uint8_t batchesDirty;
    uint8_t rendererListDirty;
};

// What the one-frame renderers of world and camera canvases draw: the batch mesh's submeshes.
class CanvasIntermediateMesh : public IntermediateMesh
{
public:
    explicit CanvasIntermediateMesh(Mesh* mesh) : m_Mesh(mesh) {}
    int GetSubMeshCount() const override;
    AABB GetLocalBounds() const override;
    void DrawSubMesh(int subMesh) override;
    void DrawSubMeshWithChannels(int subMesh, const VertexChannelBindings& channels) override;

private:
    Mesh* m_Mesh;
};

struct CanvasBatchMesh
{
    CanvasBatchMesh();
    CanvasBatchMesh(const CanvasBatchMesh&) = delete;
    CanvasBatchMesh& operator=(const CanvasBatchMesh&) = delete;
    ~CanvasBatchMesh();

    int GetBatchCount() const { return int(materials.Size()); }

    DynamicArray<int32_t> materials;                 // one per batch; 0 for a placeholder
    DynamicArray<MaterialPropertyBlock*> properties; // one per batch, null when none; owned
    Mesh* mesh;                                      // "BatchedMesh", owned
    DynamicArray<uint8_t> nested;                    // 1 where the batch is a child-canvas placeholder
    CanvasIntermediateMesh* drawable;                // the mesh as the one-frame renderers see it
};

typedef std::map<int, CanvasBatchMesh> CanvasBatchMeshes;

// The whole build: release, sort, cut, fill meshes. Count 0 builds no batches.
void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha,
                        CanvasBatchMeshes& meshes);
// Destroys every entry's mesh and property blocks and empties its arrays; the entries stay.
void ReleaseBatchMeshes(CanvasBatchMeshes& meshes);
// A mesh made from code: new instance id, reset, woken with the load mode.
Mesh* CreateMeshObject(int loadMode, int memLabel);

// Element depths from the overlaps before each element (-1 for an element that draws nothing).
void ComputeCanvasElementDepths(const CanvasElement* elements, int count, int* depths);
// Rects overlap unless one lies strictly beside the other: touching edges overlap.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b);
