#pragma once
// One CPU skinning job as the skinned-mesh renderer describes it to the device. The renderer code
// above the device fills it (and will add what its own bookkeeping needs after these fields); the
// device copies it into its job list and runs DeformSkinnedMeshJob on it from the job scheduler.
#include <cstdint>

class Matrix4x4f;
struct BlendShapeData;
struct SkinMeshInfo;

// The whole deformation of one record, installed per record by the code that fills it.
typedef int32_t (*SkinMeshDeformFunction)(SkinMeshInfo& info);

struct SkinMeshInfo
{
    // Source vertices: position (3 floats), then the normal (3 floats) when skinNormals, then the
    // tangent (4 floats) when skinTangents, the rest of each inStride-byte vertex not read.
    const void* inVertices;
    // Where the job writes the same channels, one outStride-byte vertex each; the bytes after them
    // are left as they are. The device points it at a mapped vertex stream.
    void* outVertices;
    int32_t inStride;
    int32_t outStride;
    int32_t vertexCount;
    int32_t bonesPerVertex;       // 1 (int32 index), 2 (BoneInfluence2) or 4 (BoneInfluence)
    const void* compactSkin;      // one influence record per vertex
    const Matrix4x4f* cachedPose; // skin matrices, indexed by bone index
    int32_t boneCount;
    bool skinNormals;
    bool skinTangents;
    // A temporary block of the "Skinning" label that the renderer made for this job (its pose or
    // output); released with the job, or when the job is not run.
    void* allocatedBuffer;
    // Where the normal and the tangent sit inside a vertex (used by `deform`).
    int32_t normalOffset;
    int32_t tangentOffset;
    // The active blend-shape weights (blendShapeCount of them) and the mesh's shapes.
    const float* blendWeights;
    int32_t blendShapeCount;
    const BlendShapeData* blendShapes;
    // Null: the plain bone kernels below. Set: it runs instead (blend shapes, then bones).
    SkinMeshDeformFunction deform;
};

// Frees the temporary block (with its label) and clears the pointer.
void ReleaseSkinMeshInfo(SkinMeshInfo& info);

// The job: skins info.vertexCount vertices into info.outVertices. userData is a SkinMeshInfo*.
// Records with a bone count or layout it cannot serve are skipped (returns 0), never read wrongly.
// A record with a deform function is handed to it.
int32_t DeformSkinnedMeshJob(void* userData);
