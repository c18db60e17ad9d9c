#pragma once
// The batch renderer between the render loops and the renderers: consecutive draws of one
// renderer kind with one pass set-up are collected and handed to that kind's batch drawing; what
// cannot batch is drawn at once. Also the index helpers of batch drawing and the immediate draws
// of the script API.
#include <cstdint>

#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"

class ComputeBuffer;
class Mesh;
class VertexChannelBindings;

// A renderer kind's batch drawing (types 1 mesh, 4 sprite, 8 particle system): the mesh and
// sprite renderers' own unless replaced (null restores them); a kind without one draws each
// entry through its renderer.
typedef void (*BatchDrawFunction)(const BatchInstanceData* instances, int count,
                                  const VertexChannelBindings& channels);
void SetBatchDrawFunction(int rendererType, BatchDrawFunction function);
BatchDrawFunction GetBatchDrawFunction(int rendererType);
// The particle-system renderer's render mode, asked of type 8 renderers (mode 4 never batches).
typedef int (*ParticleRenderModeFunction)(const BaseRenderer& renderer);
void SetParticleRenderModeFunction(ParticleRenderModeFunction function);

class BatchRenderer
{
public:
    BatchRenderer();
    // Room for `capacity` instances before the list grows (a pass list's length: one long run of
    // one material would otherwise regrow it several times a frame).
    explicit BatchRenderer(uint32_t capacity);
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void Add(BaseRenderer* renderer, int subsetIndex, const VertexChannelBindings* channels,
             const Matrix4x4f& xform, int xformType);
    void Flush();
    int GetCount() const { return int(m_Instances.Size()); }

private:
    DynamicArray<BatchInstanceData> m_Instances;
    const VertexChannelBindings* m_Channels;
    int m_Type;
};

// Sets the device's world matrix and transform type.
void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);

// Appends count source indices at dest + count already there; strips are joined to what is there
// by two degenerate indices and an odd count repeats its last index. Advances runningCount.
void AppendIndices(uint16_t* dest, int& runningCount, const uint16_t* source, int count, bool strip);
// Each source index plus (vertexOffset - baseVertex); returns the number of indices written.
int AppendIndicesWithOffset(uint16_t* dest, const uint16_t* source, int firstIndex, int count, int baseVertex,
                            int vertexOffset, bool strip);

// The immediate draws of scripts. A submesh index outside the mesh draws the last submesh.
void DrawMeshSubsetClamped(const VertexChannelBindings& channels, Mesh& mesh, int subMeshIndex);
// -1 draws every submesh. View and world matrices are restored afterwards.
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                 int subMeshIndex, int transformType);
void DrawMeshNowTRS(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                    const Quaternionf& rotation, int subMeshIndex);
void DrawProcedural(int topology, int vertexCount, int instanceCount);
// Arguments read from the buffer at the offset; needs instancing and indirect draws (compute
// buffers), which these devices lack.
void DrawProceduralIndirect(int topology, ComputeBuffer* arguments, int argumentsOffset);
