/*
 * Skins mesh vertices on the CPU as a job. The job checks its input, picks one of nine kernels by
 * bones per vertex and vertex layout, and runs it over the whole mesh when the vertices are
 * tightly packed, or vertex by vertex when they are interleaved with other data.
 */
#include "Runtime/gfx/SkinMeshInfo.h"

#include <cstring>

#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/core/memory/MemoryManager.h"

void ReleaseSkinMeshInfo(SkinMeshInfo& info)
{
    FreeWithLabel(info.allocatedBuffer, kMemSkinning);
    // Cleared so that the record does not keep a pointer to freed memory.
    info.allocatedBuffer = nullptr;
}

namespace
{
typedef void (*SkinKernel)(const Matrix4x4f* bones, const void* in, const void* inEnd, const void* influences,
                           void* out);

// Gives kernels with different influence types one signature, so that they fit in a single table.
// The cast is right only while the table row matches bonesPerVertex.
template <class Influence,
          void (*Kernel)(const Matrix4x4f*, const void*, const void*, const Influence*, void*)>
void CallKernel(const Matrix4x4f* bones, const void* in, const void* inEnd, const void* influences, void* out)
{
    Kernel(bones, in, inEnd, static_cast<const Influence*>(influences), out);
}

// [bones index 0 1 2 for 1, 2, 4][layout P, PN, PNT]
const SkinKernel kKernels[3][3] = {
    {&CallKernel<int32_t, SkinPositions1BoneNEON>, &CallKernel<int32_t, SkinPositionsNormals1BoneNEON>,
     &CallKernel<int32_t, SkinPositionsNormalsTangents1BoneNEON>},
    {&CallKernel<BoneInfluence2, SkinPositions2BonesNEON>,
     &CallKernel<BoneInfluence2, SkinPositionsNormals2BonesNEON>,
     &CallKernel<BoneInfluence2, SkinPositionsNormalsTangents2BonesNEON>},
    {&CallKernel<BoneInfluence, SkinPositions4BonesNEON>,
     &CallKernel<BoneInfluence, SkinPositionsNormals4BonesNEON>,
     &CallKernel<BoneInfluence, SkinPositionsNormalsTangents4BonesNEON>},
};

// Bytes per vertex of each layout: three floats for a position, three more for a normal, four more
// for a tangent.
const int kLayoutBytes[3] = {12, 24, 40};

// Bytes per influence record; any count other than 1 or 2 is sized as four bones, so callers must
// rule out other counts first.
int InfluenceSize(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// The kernels trust every index: one outside the pose would read past it.
bool InfluencesInRange(const SkinMeshInfo& info)
{
    const uint8_t* record = static_cast<const uint8_t*>(info.compactSkin);
    const int size = InfluenceSize(info.bonesPerVertex);
    // The indices sit at the end of a record: with two bones at bytes 8 and 12 of 16, with four at
    // bytes 16 to 28 of 32.
    const int indexOffset = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 8 : 16;
    for (int v = 0; v < info.vertexCount; ++v, record += size)
    {
        for (int b = 0; b < info.bonesPerVertex; ++b)
        {
            int32_t index;
            std::memcpy(&index, record + indexOffset + 4 * b, 4);
            if (index < 0 || index >= info.boneCount)
                return false;
        }
    }
    return true;
}
} // namespace

// Returns the number of vertices skinned, or 0 when the input is refused, in which case no output
// is written. A custom deform function replaces all of this, checks included, and its own result
// is returned.
int32_t DeformSkinnedMeshJob(void* userData)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(userData);
    if (info != nullptr && info->deform != nullptr)
        return info->deform(*info);
    if (info == nullptr || info->inVertices == nullptr || info->outVertices == nullptr ||
        info->compactSkin == nullptr || info->cachedPose == nullptr || info->vertexCount <= 0)
        return 0;
    const int bonesIndex = info->bonesPerVertex == 1   ? 0
                           : info->bonesPerVertex == 2 ? 1
                           : info->bonesPerVertex == 4 ? 2
                                                       : -1;
    // Tangents count only together with normals; tangents alone select the position layout.
    const int layout = info->skinNormals ? (info->skinTangents ? 2 : 1) : 0;
    const int bytes = kLayoutBytes[layout];
    // The bone count is tested first because the index check relies on it: 3 bones per vertex give
    // -1 and stop here, before records are read at the wrong size.
    if (bonesIndex < 0 || info->inStride < bytes || info->outStride < bytes || !InfluencesInRange(*info))
        return 0;

    const SkinKernel kernel = kKernels[bonesIndex][layout];
    const uint8_t* in = static_cast<const uint8_t*>(info->inVertices);
    uint8_t* out = static_cast<uint8_t*>(info->outVertices);
    const uint8_t* influences = static_cast<const uint8_t*>(info->compactSkin);
    if (info->inStride == bytes && info->outStride == bytes)
    {
        kernel(info->cachedPose, in, in + size_t(info->vertexCount) * bytes, influences, out);
        return info->vertexCount;
    }
    // Interleaved vertices: one vertex at a time through a packed copy.
    const int influenceSize = InfluenceSize(info->bonesPerVertex);
    // Sized for the largest layout, 40 bytes with tangents.
    alignas(16) uint8_t packedIn[40];
    alignas(16) uint8_t packedOut[40];
    for (int v = 0; v < info->vertexCount; ++v)
    {
        std::memcpy(packedIn, in + size_t(v) * info->inStride, size_t(bytes));
        kernel(info->cachedPose, packedIn, packedIn + bytes, influences + size_t(v) * influenceSize,
               packedOut);
        // Only the skinned bytes are written back. With an output stride of 32 and normals, vertex
        // 3 fills bytes 96 to 119, and the 8 bytes after them stay untouched.
        std::memcpy(out + size_t(v) * info->outStride, packedOut, size_t(bytes));
    }
    return info->vertexCount;
}
