/*
 * Combines a list of mesh instances into one target mesh. CombineMeshes runs its checks before it
 * touches the target, then fills the vertices, then the indices, and finally redoes bounds and
 * layout. The vertex pass has to come first, because it clears the target. Both passes walk the
 * instances in list order and skip the same ones through IsUsable, which makes the index pass's
 * running offset equal to the place where the vertex pass put each instance's vertices.
 */
#include "Runtime/meshes/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/Mesh.h"

namespace
{
// The log mode of a warning.
const int kWarning = 0x200;
const uint32_t kMaxCombinedVertices = 65535;

// Uses the upper 3x3 part, so translation has no effect. The caller needs only the sign: a scale
// of (-1, 1, 1) gives -1, a mirror, while (-1, -1, 1) gives 1, a rotation.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

// The one test that the vertex total, the vertex pass and the index pass share. If one of them
// counted an instance that another skips, the indices of later instances would point at the wrong
// vertices.
bool IsUsable(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->GetVertexCount() != 0 && instance.subMeshIndex >= 0 &&
           uint32_t(instance.subMeshIndex) < instance.mesh->GetSubMeshCount();
}

bool HasLightmapTilingOffset(const CombineInstance& instance)
{
    const float* o = instance.lightmapTilingOffset;
    return !(o[0] == 1.0F && o[1] == 1.0F && o[2] == 0.0F && o[3] == 0.0F);
}

struct NormalTransform
{
    Matrix3x3f matrix;
    bool renormalize = false;
};

// Non-uniform scale needs the inverse transpose to keep normals perpendicular to their surface.
// With scale (2, 1, 1) the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), and renormalising
// gives (0.447, 0.894, 0).
NormalTransform MakeNormalTransform(const Matrix4x4f& transform)
{
    NormalTransform result;
    float scale = 1.0F;
    if (ClassifyMatrixScale(transform, 1e-5F, scale) == kNonUniformScaleTransform)
    {
        Matrix4x4f inverse;
        InvertMatrix3x4(transform, inverse);
        result.matrix = Matrix3x3f(inverse);
        result.matrix.Transpose();
        result.renormalize = true;
        return result;
    }
    result.matrix = Matrix3x3f(transform);
    // Dividing the uniform scale out leaves unit normals at unit length, so no renormalising is
    // needed: a scale of 2 multiplies the nine elements by 0.5.
    const float inverseScale = 1.0F / scale;
    for (int i = 0; i < 9; ++i)
        result.matrix.m_Data[i] *= inverseScale;
    return result;
}

// A zero normal stays zero instead of becoming NaN.
Vector3f Renormalize(const Vector3f& n)
{
    const float length = Magnitude(n);
    return length > 0.0F ? n / length : n;
}

Vector3f TransformNormal(const NormalTransform& transform, const Vector3f& n)
{
    const Vector3f result = transform.matrix.MultiplyVector3(n);
    return transform.renormalize ? Renormalize(result) : result;
}
} // namespace

bool CombineMeshes(const CombineInstance* instances, int count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!target.IsReadable())
    {
        VELTO_LOG_ERROR(
            FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName())
                .c_str());
        return false;
    }
    // Summed in 64 bits so that the total cannot wrap before it is compared with the limit. Each
    // instance counts its whole mesh, not just its submesh, since that is what the vertex pass
    // copies: two submeshes of one 40000-vertex mesh make 80000 and are refused.
    uint64_t vertexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (instance.mesh == nullptr)
        {
            LogMessage(FormatString("Combine mesh instance %zu is null.", size_t(i)).c_str(), 0, "", __LINE__,
                       kWarning);
            continue;
        }
        Mesh& mesh = *instance.mesh;
        // Only a warning: IsUsable leaves the instance out later, but its mesh still has to pass
        // the two checks below.
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh.GetSubMeshCount())
            LogMessage(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex,
                                    mesh.GetName())
                           .c_str(),
                       0, "", __LINE__, kWarning);
        if (!mesh.IsReadable())
        {
            VELTO_LOG_ERROR(
                FormatString("Cannot combine mesh that does not allow access: %s", mesh.GetName()).c_str());
            return false;
        }
        // The vertex pass clears the target before it reads the sources, so a target among them
        // would lose its data first.
        if (&mesh == &target)
        {
            VELTO_LOG_ERROR(
                FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                             target.GetName())
                    .c_str());
            return false;
        }
        if (IsUsable(instance))
            vertexTotal += mesh.GetVertexCount();
    }
    // 16-bit indices would wrap and point at the wrong vertices.
    if (vertexTotal > kMaxCombinedVertices)
    {
        VELTO_LOG_ERROR(
            FormatString("Cannot combine meshes into %s: the result would have %llu vertices, more than "
                         "65535",
                         target.GetName(), static_cast<unsigned long long>(vertexTotal))
                .c_str());
        return false;
    }
    // A copy, since CombineMeshVertices clears the target before it uses the name.
    const std::string name = target.GetName();
    CombineMeshVertices(instances, count, name.c_str(), target, useMatrices);
    CombineMeshIndices(instances, count, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    // Re-applies the layout; a skinned result takes the skinned stream layout.
    target.ResizeVertexData(target.GetVertexCount(), target.GetChannelMask(), target.ChooseStreamLayout(),
                            target.ChooseChannelFormats());
    return true;
}

// Walks the instances once to add up sizes and channels, then again to copy. It does not compare
// the target with the inputs itself; a caller must not pass a target that is also a source.
void CombineMeshVertices(const CombineInstance* instances, int count, const char* name, Mesh& target,
                         bool useMatrices)
{
    uint32_t vertexTotal = 0;
    uint32_t bindPoseTotal = 0;
    uint32_t channels = kVertexChannelPositionMask;
    bool skinned = false;
    for (int i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsUsable(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        vertexTotal += mesh.GetVertexCount();
        const uint32_t mask = mesh.GetChannelMask();
        // A channel exists in the result as soon as one usable mesh has it; the copy loop fills in
        // a default for the meshes that lack it.
        channels |= mask & (kVertexChannelNormalMask | kVertexChannelColorMask | kVertexChannelTexCoord0Mask |
                            kVertexChannelTangentMask | kVertexChannelTexCoord1Mask);
        // The offset is baked into the second UV set, so it brings that channel in even when no
        // mesh has one.
        if (HasLightmapTilingOffset(instance))
            channels |= kVertexChannelTexCoord1Mask;
        if (!mesh.GetSkin().Empty() && !mesh.GetBindposes().Empty())
            skinned = true;
        bindPoseTotal += mesh.GetBindposes().Size();
    }

    target.Clear(true);
    target.ResizeVertexData(vertexTotal, channels, target.ChooseStreamLayout(),
                            target.ChooseChannelFormats());
    target.SetName(name);
    // One skinned mesh makes the whole result skinned. The pose total covers every usable mesh,
    // because the skin loop at the end copies poses from each of them.
    if (skinned)
    {
        target.GetSkinForWrite().ResizeFill(vertexTotal, BoneInfluence());
        target.GetBindposesForWrite().ResizeFill(bindPoseTotal, Matrix4x4f());
        target.GetBoneNameHashesForWrite().ResizeFill(bindPoseTotal, 0u);
    }

    std::vector<NormalTransform> normalTransforms;
    if ((channels & (kVertexChannelNormalMask | kVertexChannelTangentMask)) != 0 && useMatrices)
    {
        // Indexed by the instance's place in the list, so skipped instances get an entry too.
        normalTransforms.resize(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            normalTransforms[size_t(i)] = MakeNormalTransform(instances[i].transform);
    }

    VertexData& out = target.GetVertexData();
    StrideIterator<Vector3f> outPositions = out.MakeVector3Iterator(kShaderChannelVertex);
    StrideIterator<Vector3f> outNormals = out.MakeVector3Iterator(kShaderChannelNormal);
    StrideIterator<Vector4f> outTangents = out.MakeTangentIterator();
    StrideIterator<Vector2f> outUV0 = out.MakeUVIterator(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> outUV1 = out.MakeUVIterator(kShaderChannelTexCoord1);
    StrideIterator<uint32_t> outColors = out.MakeColorIterator();

    uint32_t destination = 0;
    for (int i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsUsable(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const VertexData& in = mesh.GetVertexData();
        const uint32_t n = mesh.GetVertexCount();
        const Matrix4x4f& m = instance.transform;

        StrideIterator<Vector3f> positions = in.MakeVector3Iterator(kShaderChannelVertex);
        if (!outPositions.IsNull())
            for (uint32_t v = 0; v < n; ++v)
            {
                const Vector3f p = positions.IsNull() ? Vector3f(0.0F, 0.0F, 0.0F) : positions[v];
                outPositions[destination + v] = useMatrices ? m.MultiplyPoint3(p) : p;
            }
        if (!outNormals.IsNull())
        {
            StrideIterator<Vector3f> normals = in.MakeVector3Iterator(kShaderChannelNormal);
            for (uint32_t v = 0; v < n; ++v)
            {
                const Vector3f normal = normals.IsNull() ? Vector3f(0.0F, 1.0F, 0.0F) : normals[v];
                outNormals[destination + v] =
                    useMatrices ? TransformNormal(normalTransforms[size_t(i)], normal) : normal;
            }
        }
        if (!outTangents.IsNull())
        {
            StrideIterator<Vector4f> tangents = in.MakeTangentIterator();
            for (uint32_t v = 0; v < n; ++v)
            {
                const Vector4f t = tangents.IsNull() ? Vector4f(1.0F, 0.0F, 0.0F, 1.0F) : tangents[v];
                Vector3f xyz(t.x, t.y, t.z);
                if (useMatrices)
                    xyz = TransformNormal(normalTransforms[size_t(i)], xyz);
                // w is the handedness of the bitangent, not a direction, so it bypasses the
                // transform.
                outTangents[destination + v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
        if (!outUV0.IsNull())
        {
            StrideIterator<Vector2f> uv = in.MakeUVIterator(kShaderChannelTexCoord0);
            for (uint32_t v = 0; v < n; ++v)
                outUV0[destination + v] = uv.IsNull() ? Vector2f(0.0F, 0.0F) : uv[v];
        }
        if (!outUV1.IsNull())
        {
            StrideIterator<Vector2f> uv = in.MakeUVIterator(kShaderChannelTexCoord1);
            // Without a second UV set the first one stands in for it. With a tiling offset of
            // (0.5, 0.5, 0.25, 0) the source (0.5, 1) becomes (0.5 * 0.5 + 0.25, 1 * 0.5 + 0) =
            // (0.5, 0.5).
            if (uv.IsNull())
                uv = in.MakeUVIterator(kShaderChannelTexCoord0);
            const float* o = instance.lightmapTilingOffset;
            const bool scaleOffset = HasLightmapTilingOffset(instance);
            for (uint32_t v = 0; v < n; ++v)
            {
                const Vector2f source = uv.IsNull() ? Vector2f(0.0F, 0.0F) : uv[v];
                outUV1[destination + v] =
                    scaleOffset ? Vector2f(source.x * o[0] + o[2], source.y * o[1] + o[3]) : source;
            }
        }
        if (!outColors.IsNull())
        {
            StrideIterator<uint32_t> colors = in.MakeColorIterator();
            for (uint32_t v = 0; v < n; ++v)
                outColors[destination + v] = colors.IsNull() ? 0xFFFFFFFFu : colors[v];
        }
        destination += n;
    }

    if (skinned)
    {
        DynamicArray<BoneInfluence>& skin = target.GetSkinForWrite();
        DynamicArray<Matrix4x4f>& bindPoses = target.GetBindposesForWrite();
        DynamicArray<uint32_t>& hashes = target.GetBoneNameHashesForWrite();
        uint32_t vertex = 0;
        uint32_t bindPoseOffset = 0;
        for (int i = 0; i < count; ++i)
        {
            const CombineInstance& instance = instances[i];
            if (!IsUsable(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const uint32_t n = mesh.GetVertexCount();
            const DynamicArray<BoneInfluence>& source = mesh.GetSkin();
            for (uint32_t v = 0; v < n; ++v)
            {
                BoneInfluence influence = BoneInfluence();
                if (!source.Empty() && v < source.Size())
                {
                    influence = source[v];
                    // Bone indices count from the start of their own mesh's bind poses. If the
                    // meshes before this one brought 20 poses, bone 3 becomes 23. Vertices of a
                    // mesh without skin keep the default influence, unshifted.
                    for (int b = 0; b < 4; ++b)
                        influence.boneIndex[b] += int(bindPoseOffset);
                }
                skin[vertex + v] = influence;
            }
            const DynamicArray<Matrix4x4f>& poses = mesh.GetBindposes();
            const DynamicArray<uint32_t>& names = mesh.GetBoneNameHashes();
            for (uint32_t b = 0; b < poses.Size(); ++b)
            {
                bindPoses[bindPoseOffset + b] = poses[b];
                // Hashes are matched to poses by position, so they are used only when there is one
                // for each pose; otherwise this mesh's poses get 0.
                hashes[bindPoseOffset + b] = names.Size() == poses.Size() ? names[b] : 0u;
            }
            vertex += n;
            bindPoseOffset += poses.Size();
        }
        // The first instance's mesh names the root bone; without a mesh there is none.
        target.SetRootBoneNameHash(
            count > 0 && instances[0].mesh != nullptr ? instances[0].mesh->GetRootBoneNameHash() : 0u);
    }
    target.MarkChannelsChanged(channels, false);
}

uint32_t AppendInstanceTriangles(const CombineInstance& instance, bool useStoredVertexOffset,
                                 uint32_t& runningVertexOffset, uint16_t* out)
{
    if (!IsUsable(instance))
        return 0;
    const Mesh& mesh = *instance.mesh;
    const uint32_t base = useStoredVertexOffset ? uint32_t(instance.vertexOffset) : runningVertexOffset;
    // Moves on by the whole vertex count, whatever the submesh uses and even when the stored
    // offset is the base. A skipped instance leaves it alone, just as it adds no vertices.
    runningVertexOffset += mesh.GetVertexCount();
    DynamicArray<uint32_t> triangles;
    mesh.GetTriangles(triangles, uint32_t(instance.subMeshIndex));
    const uint32_t n = triangles.Size();
    // A mirroring transform flips every triangle's winding, transformed vertices or not.
    const bool reverse = Determinant3x3(instance.transform) < 0.0F;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Reading the list backwards turns every triangle round and also reverses their order: 0 1
        // 2, 3 4 5 with base 100 becomes 105 104 103, 102 101 100.
        const uint32_t source = reverse ? triangles[n - 1 - i] : triangles[i];
        // The cast keeps the low 16 bits, which loses nothing as long as the combined mesh has at
        // most 65535 vertices, the limit CombineMeshes enforces.
        out[i] = uint16_t(base + source);
    }
    return n;
}

void CombineMeshIndices(const CombineInstance* instances, int count, Mesh& target, bool mergeSubMeshes,
                        bool useStoredVertexOffsets)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsUsable(instances[i]))
            continue;
        const uint32_t n = instances[i].mesh->GetSubMeshFast(uint32_t(instances[i].subMeshIndex)).indexCount;
        // Strips and quads grow when they become triangle lists: room for the longest.
        const uint32_t room = n * 3;
        // Merged instances are written one after another and need the sum; separate ones reuse the
        // buffer and need only the largest. A strip of 10 indices becomes 8 triangles, 24 indices,
        // within its room of 30.
        total = mergeSubMeshes ? total + room : std::max(total, room);
    }
    std::vector<uint16_t> scratch(size_t(total) + 1);
    uint32_t runningOffset = 0;
    if (mergeSubMeshes)
    {
        target.SetSubMeshCount(1);
        uint32_t written = 0;
        for (int i = 0; i < count; ++i)
            if (instances[i].mesh != nullptr)
                written += AppendInstanceTriangles(instances[i], useStoredVertexOffsets, runningOffset,
                                                   scratch.data() + written);
        target.SetIndices(scratch.data(), written, 0, kPrimitiveTriangles, kIndices16Bit);
        return;
    }
    // Submesh i belongs to instance i, so unusable instances keep their slot: a null mesh is
    // passed over, and an invalid submesh index stores an empty list.
    target.SetSubMeshCount(uint32_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        if (instances[i].mesh == nullptr)
            continue;
        const uint32_t written =
            AppendInstanceTriangles(instances[i], useStoredVertexOffsets, runningOffset, scratch.data());
        target.SetIndices(scratch.data(), written, uint32_t(i), kPrimitiveTriangles, kIndices16Bit);
    }
}
