/*
 * Deforms a mesh's vertices on the CPU, first by weighted blend shapes and then by bone matrices,
 * and offers lookups over the blend-shape channels. DeformSkinnedMesh drives it: active shapes are
 * accumulated into a temporary copy of the input, which then replaces the input as the source for
 * bone skinning. Skinning uses a vector kernel when the vertex layout is tightly packed and a
 * scalar template otherwise, both picked by the same bone-count and layout indices. SkinMeshInfo
 * carries the buffers, strides, offsets and flags through every stage, so its strides must
 * describe the buffers actually passed along.
 */
#include "Runtime/meshes/MeshSkinning.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/meshes/Mesh.h"

// ---- Blend-shape channel lookups.

int BlendShapeData::FindChannel(const char* name) const
{
    // A null name counts as not found and returns before any comparison. With duplicate names the
    // lowest index wins.
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].name == name)
            return int(i);
    }
    return -1;
}

// Compares only the stored hashes, so if two channel names share a hash the first channel is
// returned.
int BlendShapeData::FindChannelByHash(uint32_t hash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash == hash)
            return int(i);
    }
    return -1;
}

// Accepts the -1 of a failed lookup and gives an empty string for it. The sign is tested before
// the cast to size_t, which would turn a negative index into a huge one.
std::string BlendShapeData::GetChannelName(int index) const
{
    if (index < 0 || size_t(index) >= channels.size())
        return std::string();
    return channels[size_t(index)].name;
}

namespace
{
// The blended matrix of vertex v, element by element.
template <int Bones> void BlendMatrix(const SkinMeshInfo& info, int v, float out[16])
{
    const Matrix4x4f* pose = info.cachedPose;
    if (Bones == 1)
    {
        // With one bone the skin stream is a bare array of int32 indices with no weights, so the
        // bone's matrix is copied unblended.
        const int32_t index = static_cast<const int32_t*>(info.compactSkin)[v];
        std::memcpy(out, pose[index].GetPtr(), sizeof(float) * 16);
        return;
    }
    // The weighted cases below accumulate with +=, so the output has to start at zero.
    std::memset(out, 0, sizeof(float) * 16);
    if (Bones == 2)
    {
        // The skin stream's element type depends on the bone count; reading it as the wrong
        // influence type would step through it at the wrong size. Weights are used as stored,
        // without normalising: 0.75 and 0.25 give three quarters of the first matrix plus a
        // quarter of the second.
        const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(info.compactSkin)[v];
        for (int k = 0; k < 2; ++k)
        {
            const float* m = pose[influence.boneIndex[k]].GetPtr();
            for (int e = 0; e < 16; ++e)
                out[e] += influence.weight[k] * m[e];
        }
        return;
    }
    const BoneInfluence& influence = static_cast<const BoneInfluence*>(info.compactSkin)[v];
    for (int k = 0; k < 4; ++k)
    {
        const float* m = pose[influence.boneIndex[k]].GetPtr();
        for (int e = 0; e < 16; ++e)
            out[e] += influence.weight[k] * m[e];
    }
}

// Column-major: element (row, column) at column * 4 + row.
inline void MultiplyPoint(const float m[16], const float* p, float* out)
{
    // The inputs are read into locals first, so out may be the same array as p.
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// Leaves out the translation in m[12] to m[14], because directions must not move with the bone's
// position. The result is not renormalised, so any scale in the matrix shows in its length.
inline void MultiplyVector(const float m[16], const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}

// Scalar path for arbitrary strides and attribute offsets. The offsets apply to input and output
// alike, while the strides may differ. Only the selected attributes are written; other bytes of an
// output vertex keep what they held.
template <int Bones, bool Normals, bool Tangents>
void SkinGeneric(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float m[16];
        BlendMatrix<Bones>(info, v, m);
        const uint8_t* source = in + size_t(v) * size_t(info.inStride);
        uint8_t* destination = out + size_t(v) * size_t(info.outStride);
        float p[3], r[4];
        // Attributes go through memcpy because a byte buffer with arbitrary strides gives no
        // promise of float alignment.
        std::memcpy(p, source, 12);
        MultiplyPoint(m, p, r);
        std::memcpy(destination, r, 12);
        if (Normals)
        {
            std::memcpy(p, source + info.normalOffset, 12);
            MultiplyVector(m, p, r);
            std::memcpy(destination + info.normalOffset, r, 12);
        }
        if (Tangents)
        {
            float t[4];
            std::memcpy(t, source + info.tangentOffset, 16);
            MultiplyVector(m, t, r);
            // The tangent's fourth float is carried over unchanged, as the matrix applies only to
            // its first three.
            r[3] = t[3];
            std::memcpy(destination + info.tangentOffset, r, 16);
        }
    }
}

typedef void (*VectorKernel)(const Matrix4x4f*, const void*, const void*, const void*, void*);

// Adapts a kernel with a typed influence pointer to the untyped VectorKernel signature, so kernels
// for different influence types can share one table without casting function pointers.
template <class Influence,
          void (*Kernel)(const Matrix4x4f*, const void*, const void*, const Influence*, void*)>
void CallVector(const Matrix4x4f* bones, const void* in, const void* inEnd, const void* influences, void* out)
{
    Kernel(bones, in, inEnd, static_cast<const Influence*>(influences), out);
}

// [1, 2, 4 bones][P, PN, PNT]
const VectorKernel kVectorKernels[3][3] = {
    {&CallVector<int32_t, SkinPositions1BoneNEON>, &CallVector<int32_t, SkinPositionsNormals1BoneNEON>,
     &CallVector<int32_t, SkinPositionsNormalsTangents1BoneNEON>},
    {&CallVector<BoneInfluence2, SkinPositions2BonesNEON>,
     &CallVector<BoneInfluence2, SkinPositionsNormals2BonesNEON>,
     &CallVector<BoneInfluence2, SkinPositionsNormalsTangents2BonesNEON>},
    {&CallVector<BoneInfluence, SkinPositions4BonesNEON>,
     &CallVector<BoneInfluence, SkinPositionsNormals4BonesNEON>,
     &CallVector<BoneInfluence, SkinPositionsNormalsTangents4BonesNEON>},
};

typedef void (*GenericKernel)(const SkinMeshInfo&, const uint8_t*, uint8_t*);
// Indexed the same way as kVectorKernels, so SkinBones can use one pair of indices for either
// table.
const GenericKernel kGenericKernels[3][3] = {
    {&SkinVertices1Position, &SkinVertices1PositionNormal, &SkinVertices1PositionNormalTangent},
    {&SkinVertices2Position, &SkinVertices2PositionNormal, &SkinVertices2PositionNormalTangent},
    {&SkinVertices4Position, &SkinVertices4PositionNormal, &SkinVertices4PositionNormalTangent},
};

// Packed vertex sizes in floats of 4 bytes: position 3 (12), plus normal 3 (24), plus a tangent of
// 4 (40).
const int kLayoutBytes[3] = {12, 24, 40};

inline void Prefetch(const void* start, size_t bytes)
{
    const char* p = static_cast<const char*>(start);
    for (size_t i = 0; i < bytes; i += 32)
        __builtin_prefetch(p + i);
}

void SkinBones(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    // Maps bone counts 1, 2 and 4 to table rows 0, 1 and 2. Any other count would land in the last
    // row, so DeformSkinnedMesh filters the counts beforehand.
    const int bones = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : 2;
    // Tangents without normals have no vector kernel: the generic one writes positions only.
    const int layout = info.skinNormals ? (info.skinTangents ? 2 : 1) : 0;
    const int bytes = kLayoutBytes[layout];
    // The vector kernels receive no stride or offsets, so they fit only vertices that match the
    // packed layout exactly. Position plus normal at stride 24 with the normal at 12 qualifies;
    // the same data at stride 32 goes to the generic kernel, as does a 24-byte vertex when only
    // positions are skinned.
    const bool packed = (info.skinNormals || !info.skinTangents) && info.inStride == bytes &&
                        info.outStride == bytes && (!info.skinNormals || info.normalOffset == 12) &&
                        (!info.skinTangents || info.tangentOffset == 24);
    if (!packed)
    {
        kGenericKernels[bones][layout](info, in, out);
        return;
    }
    // Only the start of each array is prefetched: 100 vertices of 40 bytes make 4000 bytes, cut to
    // 512.
    Prefetch(info.cachedPose, std::min<size_t>(4096, sizeof(Matrix4x4f) * size_t(info.boneCount)));
    Prefetch(in, std::min<size_t>(512, size_t(bytes) * size_t(info.vertexCount)));
    kVectorKernels[bones][layout](info.cachedPose, in, in + size_t(bytes) * size_t(info.vertexCount),
                                  info.compactSkin, out);
}
} // namespace

// These wrappers give the SkinGeneric instantiations ordinary names outside the unnamed namespace,
// with the signature that kGenericKernels stores.
void SkinVertices1Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<1, false, false>(info, in, out);
}
void SkinVertices1PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<1, true, false>(info, in, out);
}
void SkinVertices1PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<1, true, true>(info, in, out);
}
void SkinVertices2Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<2, false, false>(info, in, out);
}
void SkinVertices2PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<2, true, false>(info, in, out);
}
void SkinVertices2PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<2, true, true>(info, in, out);
}
void SkinVertices4Position(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<4, false, false>(info, in, out);
}
void SkinVertices4PositionNormal(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<4, true, false>(info, in, out);
}
void SkinVertices4PositionNormalTangent(const SkinMeshInfo& info, const uint8_t* in, uint8_t* out)
{
    SkinGeneric<4, true, true>(info, in, out);
}

// Adds one frame's weighted deltas to vertices already in destination, so repeated calls
// accumulate. Vertices are located with outStride, which must therefore be the stride of
// destination.
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinMeshInfo& info, uint8_t* destination)
{
    // Written as a negated comparison so that a NaN weight is rejected too.
    if (!(weight > kBlendShapeWeightThreshold))
        return;
    weight = std::min(weight, 1.0F);
    // The shape's range and each vertex index come from files: one outside would write past the
    // destination from a worker thread.
    if (uint64_t(shape.firstVertex) + shape.vertexCount > data.vertices.Size())
        return;
    const bool normals = info.skinNormals && shape.hasNormals;
    // Tangent deltas are applied only along with normal deltas, and only if both the mesh and the
    // shape have them.
    const bool tangents = normals && info.skinTangents && shape.hasTangents;
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[shape.firstVertex + i];
        if (delta.index >= uint32_t(info.vertexCount))
            continue;
        uint8_t* vertex = destination + size_t(delta.index) * size_t(info.outStride);
        float v[3];
        std::memcpy(v, vertex, 12);
        v[0] += weight * delta.vertex.x;
        v[1] += weight * delta.vertex.y;
        v[2] += weight * delta.vertex.z;
        std::memcpy(vertex, v, 12);
        if (normals)
        {
            std::memcpy(v, vertex + info.normalOffset, 12);
            v[0] += weight * delta.normal.x;
            v[1] += weight * delta.normal.y;
            v[2] += weight * delta.normal.z;
            std::memcpy(vertex + info.normalOffset, v, 12);
        }
        if (tangents)
        {
            // Only three floats are touched, leaving the tangent's fourth as copied from the
            // input.
            std::memcpy(v, vertex + info.tangentOffset, 12);
            v[0] += weight * delta.tangent.x;
            v[1] += weight * delta.tangent.y;
            v[2] += weight * delta.tangent.z;
            std::memcpy(vertex + info.tangentOffset, v, 12);
        }
    }
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    // The copy comes first because frames only add deltas; it also leaves a complete undeformed
    // mesh when no channel is active.
    std::memcpy(destination, info.inVertices, size_t(info.inStride) * size_t(info.vertexCount));
    const BlendShapeData* data = info.blendShapes;
    if (data == nullptr || info.blendWeights == nullptr)
        return;
    // The smaller count bounds the loop, keeping it inside both the weight array and the channel
    // list.
    const int channelCount = std::min<int>(info.blendShapeCount, int(data->channels.size()));
    for (int c = 0; c < channelCount; ++c)
    {
        const float w = info.blendWeights[c];
        if (!(w > kBlendShapeWeightThreshold))
            continue;
        const MeshBlendShapeChannel& channel = data->channels[size_t(c)];
        // Frames outside the shape or weight arrays are skipped, not read.
        if (channel.frameCount <= 0 || channel.frameIndex < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(data->shapes.Size()) ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(data->fullWeights.Size()))
            continue;
        const MeshBlendShape* frames = data->shapes.Data() + channel.frameIndex;
        const float* full = data->fullWeights.Data() + channel.frameIndex;
        const int n = channel.frameCount;
        // Below the first full weight the frame fades in from the base mesh: weight 25 against a
        // full weight of 50 applies half of it. A lone frame takes this path for all weights, and
        // ApplyBlendShapeFrame clamps a ratio above 1.
        if (w < full[0] || n == 1)
        {
            ApplyBlendShapeFrame(frames[0], *data, w / full[0], info, destination);
            continue;
        }
        // Past the last frame's full weight the last frame applies fully (clamped).
        int j = 0;
        while (j < n - 1 && full[j + 1] < w)
            ++j;
        if (j == n - 1)
        {
            ApplyBlendShapeFrame(frames[n - 1], *data, 1.0F, info, destination);
            continue;
        }
        // Here w lies between the full weights of frames j and j + 1. With full weights 50 and 100
        // and w = 75, t is 0.5 and each frame contributes half.
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        ApplyBlendShapeFrame(frames[j], *data, 1.0F - t, info, destination);
        ApplyBlendShapeFrame(frames[j + 1], *data, t, info, destination);
    }
}

// Returns the number of vertices written, or 0 when there is nothing to process or the scratch
// allocation fails, in which case the output is untouched.
int32_t DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.inVertices == nullptr || info.outVertices == nullptr || info.vertexCount <= 0)
        return 0;
    // Incomplete bone data or an unsupported bone count turns skinning off rather than failing;
    // shapes or a plain copy still produce output.
    const bool bones = info.compactSkin != nullptr && info.cachedPose != nullptr && info.boneCount > 0 &&
                       (info.bonesPerVertex == 1 || info.bonesPerVertex == 2 || info.bonesPerVertex == 4);
    const bool shapes = info.blendShapeCount > 0 && info.blendShapes != nullptr;
    const size_t bytes = size_t(info.inStride) * size_t(info.vertexCount);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    if (!bones && !shapes)
    {
        std::memcpy(out, info.inVertices, bytes);
        return info.vertexCount;
    }
    const uint8_t* source = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* scratch = nullptr;
    if (shapes)
    {
        // Shapes are applied in a separate buffer so the input stays unmodified and the bones then
        // transform the already shaped vertices.
        scratch = static_cast<uint8_t*>(MallocWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        if (scratch == nullptr)
            return 0;
        // Scratch keeps the input's stride, so a copy of info is adjusted; info itself must retain
        // the real output stride for SkinBones.
        SkinMeshInfo shapeInfo = info;
        shapeInfo.outStride = info.inStride;
        ApplyBlendShapes(shapeInfo, scratch);
        if (!bones)
        {
            std::memcpy(out, scratch, bytes);
            FreeWithLabel(scratch, kMemTempAlloc);
            return info.vertexCount;
        }
        source = scratch;
    }
    // The source is passed separately since it may be scratch instead of info.inVertices. Scratch
    // can be freed only after this call has read it.
    SkinBones(info, source, out);
    if (scratch != nullptr)
        FreeWithLabel(scratch, kMemTempAlloc);
    return info.vertexCount;
}
