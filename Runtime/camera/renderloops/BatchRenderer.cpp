/*
 * Gathers consecutive draws that share a renderer type and channel bindings and hands each run to
 * one batch routine, next to helpers that draw meshes and procedural geometry at once. Add queues
 * an instance or draws it directly, and Flush empties the queue, also when the type or bindings
 * change and on destruction. Queued draws happen late, so the bindings must stay alive, and the
 * device state they rely on unchanged, until Flush. The routines sit in a table shared by all
 * batch renderers, and a null entry makes Flush draw one by one.
 */
#include "Runtime/camera/renderloops/BatchRenderer.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/sprites/SpriteRenderer.h"

namespace
{
// Indexed by BatchSlot, so the order must match its return values. The particle entry stays null
// until a routine is installed.
BatchDrawFunction s_BatchDraw[3] = {&MeshRenderer::RenderMultiple, &SpriteRenderer::RenderBatch, nullptr};
ParticleRenderModeFunction s_ParticleRenderMode = nullptr;

int BatchSlot(int rendererType)
{
    switch (rendererType)
    {
    case kRendererMesh:
        return 0;
    case kRendererSprite:
        return 1;
    case kRendererParticleSystem:
        return 2;
    default:
        return -1;
    }
}

// The world matrix must be on the device before the renderer draws, as Render is given only the
// subset and the bindings.
void DrawDirect(const BatchInstanceData& instance, const VertexChannelBindings& channels)
{
    ApplyWorldMatrixAndType(instance.xform, instance.xformType);
    instance.renderer->Render(instance.subsetIndex, channels);
}
} // namespace

// Passing null restores the built-in routine: sprites go back to RenderBatch, and particle systems
// to having none. Types without a slot are ignored.
void SetBatchDrawFunction(int rendererType, BatchDrawFunction function)
{
    const int slot = BatchSlot(rendererType);
    if (slot < 0)
        return;
    // Repeats the initial contents of s_BatchDraw; keep the two in step.
    const BatchDrawFunction defaults[3] = {&MeshRenderer::RenderMultiple, &SpriteRenderer::RenderBatch,
                                           nullptr};
    s_BatchDraw[slot] = function != nullptr ? function : defaults[slot];
}

BatchDrawFunction GetBatchDrawFunction(int rendererType)
{
    const int slot = BatchSlot(rendererType);
    return slot >= 0 ? s_BatchDraw[slot] : nullptr;
}

// The function reports a particle renderer's mode, and Add keeps mode 4 out of batches. While it
// is null, particle systems are not filtered by mode.
void SetParticleRenderModeFunction(ParticleRenderModeFunction function)
{
    s_ParticleRenderMode = function;
}

BatchRenderer::BatchRenderer() : BatchRenderer(128) {}

BatchRenderer::BatchRenderer(uint32_t capacity) : m_Instances(kMemTempAlloc), m_Channels(nullptr), m_Type(0)
{
    // 128 is the floor: a request for 40 reserves 128, and one for 500 reserves 500.
    m_Instances.Reserve(capacity > 128 ? capacity : 128);
}

BatchRenderer::~BatchRenderer()
{
    // Instances still queued are drawn here, so letting the object go out of scope completes the
    // work.
    Flush();
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const VertexChannelBindings* channels,
                        const Matrix4x4f& xform, int xformType)
{
    if (renderer == nullptr || channels == nullptr)
        return;
    const int type = renderer->GetRendererType();
    // Has to run before the two members are overwritten, because Flush draws the waiting instances
    // with the old bindings and type.
    if (channels != m_Channels || type != m_Type)
        Flush();
    m_Channels = channels;
    m_Type = type;

    // Without a vertex position channel in the bindings, the draw is not batched.
    bool batchable = (channels->GetTargetMask() & (1u << kVertexCompVertex)) != 0;
    if (type == kRendererParticleSystem)
        batchable = batchable && (s_ParticleRenderMode == nullptr || s_ParticleRenderMode(*renderer) != 4);
    else if (type != kRendererMesh && type != kRendererSprite)
        batchable = false;
    // Batch routines take the renderer components; other base renderers draw at once.
    Renderer* component = batchable ? renderer->GetRendererComponent() : nullptr;
    if (component != nullptr)
    {
        m_Instances.PushBack(BatchInstanceData{xform, component, subsetIndex, xformType});
        return;
    }
    ApplyWorldMatrixAndType(xform, xformType);
    renderer->Render(subsetIndex, *channels);
}

void BatchRenderer::Flush()
{
    const int count = int(m_Instances.Size());
    // A lone instance skips the batch routine. With none queued nothing is drawn, and only the
    // state is reset.
    if (count == 1)
    {
        DrawDirect(m_Instances[0], *m_Channels);
    }
    else if (count > 1)
    {
        BatchDrawFunction draw = GetBatchDrawFunction(m_Type);
        if (draw != nullptr)
            draw(m_Instances.Data(), count, *m_Channels);
        else
            for (const BatchInstanceData& instance : m_Instances)
                DrawDirect(instance, *m_Channels);
    }
    // With the bindings back at null, the next Add sees a change and calls Flush again, which does
    // nothing on an empty queue.
    m_Instances.Clear();
    m_Channels = nullptr;
    m_Type = 0;
}

void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}

void DrawMeshSubsetClamped(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex)
{
    ::DrawMeshSubset(channels, mesh, int(ChooseMeshSubset(mesh, subMeshIndex)));
}

// Draws immediately with the current camera's view, or with the view already on the device if
// there is no camera. A subMeshIndex of -1 draws every submesh in turn. View and world matrices
// are restored afterwards, so the surrounding rendering goes on undisturbed.
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                 int subMeshIndex, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    if (RenderManager* manager = GetRenderManager())
        if (Camera* camera = manager->GetCurrentCamera())
            device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    ApplyWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubsetClamped(channels, mesh, int(i));
    }
    else
    {
        DrawMeshSubsetClamped(channels, mesh, subMeshIndex);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

void DrawMeshNowTRS(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                    const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    // The matrix holds only rotation and position, no scale, and is passed on with transform type
    // 0.
    matrix.SetTR(position, rotation);
    DrawMeshNow(channels, mesh, matrix, subMeshIndex, 0);
}

void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // A count of 0 or 1 needs no instancing support and passes this check; from 2 up, hardware
    // without it logs an error and draws nothing.
    if (instanceCount >= 2 && !gGraphicsCaps.hasInstancing)
    {
        VELTO_LOG_ERROR("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().counters;
    // Six vertices in ten instances add 60 to the vertex count, but only one draw call.
    const int total = vertexCount * instanceCount;
    counters.drawCalls += 1;
    counters.primitives += total;
    counters.primitivesTotal += total;
    counters.vertices += total;
}

// The vertex and instance counts are read from the argument buffer, starting at argumentsOffset,
// rather than passed in. Both instancing and compute shader support are required, and a null
// buffer or one without a device ID is refused with an error.
void DrawProceduralIndirect(int topology, ComputeBuffer* arguments, int argumentsOffset)
{
    if (!gGraphicsCaps.hasInstancing || !gGraphicsCaps.hasComputeShader)
    {
        VELTO_LOG_ERROR("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (arguments == nullptr || arguments->GetBufferID() == 0)
    {
        VELTO_LOG_ERROR("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, arguments->GetBufferID(), argumentsOffset);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().counters;
    // The real counts are not known on this side, so each counter rises by just one.
    counters.drawCalls += 1;
    counters.primitives += 1;
    counters.primitivesTotal += 1;
    counters.vertices += 1;
}
