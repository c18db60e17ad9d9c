/*
 * Tests eighteen skinning kernels, a vector and a scalar form for each mix of one, two or four
 * bones with three, six or ten floats per vertex. A table of rows hides the differing influence
 * types behind one signature, so each test loops over the rows and runs both forms. Results are
 * compared with exact hand-made cases and with a plain reference that blends the bone matrices and
 * then transforms. Guarded output buffers show writes outside the expected range.
 */
#include "Runtime/core/kernels/SkinningKernels.h"

#include <gtest/gtest.h>

#include "tests/core/kernels/KernelTestSupport.h"

namespace
{
typedef void (*AnySkinKernel)(const Matrix4x4f*, const void*, const void*, const void*, void*);

// Turns a kernel with a typed influence pointer into the untyped signature of the table. The cast
// is unchecked, so the caller must pass the array that matches the row's bone count, as
// Influences::For does.
template <class Influence,
          void (*Kernel)(const Matrix4x4f*, const void*, const void*, const Influence*, void*)>
void Adapt(const Matrix4x4f* bones, const void* in, const void* inEnd, const void* influences, void* out)
{
    Kernel(bones, in, inEnd, static_cast<const Influence*>(influences), out);
}

struct SkinRow
{
    const char* name;
    // Selects the influence array as well as the blend, so it must agree with the influence type
    // given to SKIN_ROW.
    int bones;
    int floats; // per vertex: 3 P, 6 PN, 10 PNT
    AnySkinKernel vector;
    AnySkinKernel scalar;
};

// Builds a row from the common part of two kernel names: SkinPositions2Bones becomes the printed
// name and also selects SkinPositions2BonesNEON and SkinPositions2BonesVFP.
#define SKIN_ROW(name, bones, floats, Influence)                                                             \
    {                                                                                                        \
#name, bones, floats, Adapt < Influence, name##NEON>, Adapt < Influence, name##VFP>                  \
    }
const SkinRow kRows[] = {
    SKIN_ROW(SkinPositions1Bone, 1, 3, int32_t),
    SKIN_ROW(SkinPositionsNormals1Bone, 1, 6, int32_t),
    SKIN_ROW(SkinPositionsNormalsTangents1Bone, 1, 10, int32_t),
    SKIN_ROW(SkinPositions2Bones, 2, 3, BoneInfluence2),
    SKIN_ROW(SkinPositionsNormals2Bones, 2, 6, BoneInfluence2),
    SKIN_ROW(SkinPositionsNormalsTangents2Bones, 2, 10, BoneInfluence2),
    SKIN_ROW(SkinPositions4Bones, 4, 3, BoneInfluence),
    SKIN_ROW(SkinPositionsNormals4Bones, 4, 6, BoneInfluence),
    SKIN_ROW(SkinPositionsNormalsTangents4Bones, 4, 10, BoneInfluence),
};
#undef SKIN_ROW

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One influence array of each kind, all describing the same vertices.
struct Influences
{
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence> four;

    // Any count other than 1 or 2 gets the four-bone array. The pointer is valid as long as this
    // object lives and its vectors do not change.
    const void* For(int bones) const
    {
        return bones == 1   ? static_cast<const void*>(one.data())
               : bones == 2 ? static_cast<const void*>(two.data())
                            : static_cast<const void*>(four.data());
    }
};

// The shorter forms are cut from the four-bone entry: two keeps its first two weights and bones,
// one keeps the first bone with no weight. Weights are not scaled to sum to 1, which is fine
// because the reference blends with the same numbers.
Influences RandomInfluences(size_t count, int boneCount, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    Influences r;
    for (size_t i = 0; i < count; ++i)
    {
        BoneInfluence b;
        for (int k = 0; k < 4; ++k)
        {
            // Stays within 0 to boneCount - 1, since the index is used to read the matrix array
            // directly.
            b.boneIndex[k] = bone(rng);
            b.weight[k] = weight(rng);
        }
        b.weight[3] = 0.0f; // a zero weight still names a bone whose matrix is read
        r.four.push_back(b);
        r.two.push_back({{b.weight[0], b.weight[1]}, {b.boneIndex[0], b.boneIndex[1]}});
        r.one.push_back(b.boneIndex[0]);
    }
    return r;
}

// Plain per-vertex skinning, written from the definition: blend, then transform.
std::vector<float> ReferenceSkin(const SkinRow& row, const float* bones, const std::vector<float>& in,
                                 const Influences& inf)
{
    // Takes the input to be a whole number of vertices; 30 floats at 10 per vertex give 3.
    const size_t count = in.size() / row.floats;
    std::vector<float> out(in.size());
    for (size_t v = 0; v < count; ++v)
    {
        float m[16] = {};
        // One bone means its matrix is used unweighted. Otherwise the weighted matrices are summed
        // into m, which therefore has to start at zero.
        if (row.bones == 1)
            memcpy(m, bones + 16 * inf.one[v], sizeof(m));
        else
            for (int k = 0; k < row.bones; ++k)
            {
                float w = row.bones == 2 ? inf.two[v].weight[k] : inf.four[v].weight[k];
                int b = row.bones == 2 ? inf.two[v].boneIndex[k] : inf.four[v].boneIndex[k];
                for (int e = 0; e < 16; ++e)
                    m[e] += w * bones[16 * b + e];
            }
        const float* s = &in[v * row.floats];
        float* d = &out[v * row.floats];
        // Just the upper three rows count. The position adds the translation in m[12] to m[14],
        // while normal and tangent leave it out and are not brought back to unit length.
        for (int r = 0; r < 3; ++r)
        {
            d[r] = m[r] * s[0] + m[r + 4] * s[1] + m[r + 8] * s[2] + m[r + 12];
            if (row.floats >= 6)
                d[3 + r] = m[r] * s[3] + m[r + 4] * s[4] + m[r + 8] * s[5];
            if (row.floats == 10)
                d[6 + r] = m[r] * s[6] + m[r + 4] * s[7] + m[r + 8] * s[8];
        }
        // The tenth float of a vertex is no coordinate to transform and is copied as it is.
        if (row.floats == 10)
            d[9] = s[9];
    }
    return out;
}

const Matrix4x4f* AsMatrices(const float* f)
{
    return reinterpret_cast<const Matrix4x4f*>(f);
}
} // namespace

TEST(SkinningKernels, TwoBonesHalfwayToATranslationMovePositionsByOne)
{
    // Half of a move by 2 plus half of the identity blends to a move by 0.5 * 2 + 0.5 * 0 = 1
    // along x, with the upper 3x3 part still the identity.
    const float bones[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, // translation by (2, 0, 0)
                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const size_t count = 3;
    Influences inf;
    inf.two.assign(count, BoneInfluence2{{0.5f, 0.5f}, {0, 1}});
    for (const SkinRow& row : kRows)
    {
        if (row.bones != 2)
            continue;
        std::vector<float> in(count * row.floats);
        // Values run from -0.5 to 1.0 in steps of 0.25. Floats hold these and their blended
        // results exactly, so the checks below can ask for equality.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.25f * float(i % 7) - 0.5f;
        // Replaces the tenth float with -1 for vertices 0 and 2 and +1 for vertex 1, so both signs
        // must come through unchanged. Rows without that float skip the loop.
        for (size_t v = 0; row.floats == 10 && v < count; ++v)
            in[v * 10 + 9] = v % 2 ? 1.0f : -1.0f;
        for (AnySkinKernel kernel : {row.vector, row.scalar})
        {
            SCOPED_TRACE(std::string(row.name) + (kernel == row.vector ? " vector" : " scalar"));
            GuardedBuffer out(in.size() * sizeof(float));
            // The kernel gets no vertex count: it has to work it out from the end pointer, which
            // lies one past the last input float.
            kernel(AsMatrices(bones), in.data(), in.data() + in.size(), inf.two.data(), out.data());
            EXPECT_TRUE(out.GuardsIntact());
            for (size_t v = 0; v < count; ++v)
            {
                const float* s = &in[v * row.floats];
                const float* d = out.floats() + v * row.floats;
                EXPECT_EQ(d[0], s[0] + 1.0f);
                EXPECT_EQ(d[1], s[1]);
                EXPECT_EQ(d[2], s[2]);
                // Runs zero times for rows with positions alone, where a vertex has 3 floats.
                for (int k = 3; k < row.floats; ++k)
                    EXPECT_EQ(d[k], s[k]) << "attribute float " << k; // normals, tangents and w unchanged
            }
        }
    }
}

TEST(SkinningKernels, BothSetsMatchTheDefinitionAndWriteOnlyTheirOutput)
{
    const int boneCount = 8;
    const std::vector<float> bones = RandomFloats(16 * boneCount, 7);
    for (const SkinRow& row : kRows)
        for (size_t count : {1u, 2u, 3u, 17u})
        {
            SCOPED_TRACE(std::string(row.name) + " x" + std::to_string(count));
            // Exactly sized heap input: an over-read shows under the address sanitizer.
            const std::vector<float> in = RandomFloats(count * row.floats, uint32_t(count * 31 + row.floats));
            const Influences inf = RandomInfluences(count, boneCount, uint32_t(count + row.bones));
            const std::vector<float> expected = ReferenceSkin(row, bones.data(), in, inf);

            // Each form writes to its own buffer, so both outputs can be compared afterwards and a
            // stray write is traced to the form that made it.
            GuardedBuffer vec(in.size() * sizeof(float)), sca(in.size() * sizeof(float));
            row.vector(AsMatrices(bones.data()), in.data(), in.data() + in.size(), inf.For(row.bones),
                       vec.data());
            row.scalar(AsMatrices(bones.data()), in.data(), in.data() + in.size(), inf.For(row.bones),
                       sca.data());
            EXPECT_TRUE(vec.GuardsIntact());
            EXPECT_TRUE(sca.GuardsIntact());
            for (size_t i = 0; i < in.size(); ++i)
            {
                // The two forms may differ by one representable float at most, a closer bound than
                // the one against the reference.
                EXPECT_LE(UlpDistance(vec.floats()[i], sca.floats()[i]), 1) << "float " << i;
                // The reference also sums in float, so the tolerance has to cover its rounding as
                // well as the kernel's.
                EXPECT_NEAR(vec.floats()[i], expected[i], 1e-5f) << "float " << i;
            }
        }
}

TEST(SkinningKernels, ZeroVerticesReadAndWriteNothing)
{
    const float vertex[10] = {};
    for (const SkinRow& row : kRows)
        for (AnySkinKernel kernel : {row.vector, row.scalar})
        {
            SCOPED_TRACE(row.name);
            // An empty region: the output pointer sits between the two guards, and Untouched looks
            // at both of them.
            GuardedBuffer out(0);
            // Null bones and influences: reading either would crash.
            kernel(nullptr, vertex, vertex, nullptr, out.data());
            EXPECT_TRUE(out.Untouched());
        }
}

TEST(SkinningKernels, OneBoneTransformsWithoutNormalising)
{
    // Scaling by 2 must turn the normal (0, 1, 0) into (0, 2, 0); a kernel that normalised would
    // return length 1 and fail.
    const float scale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    struct Case
    {
        const float* bone;
        float factor;
    } cases[] = {{kIdentity, 1.0f}, {scale2, 2.0f}};
    const float vertex[10] = {0.5f, -1.5f, 3.0f, 0.0f, 1.0f, 0.0f, 0.6f, 0.0f, 0.8f, -1.0f};
    // The bone array passed below holds a single matrix, so 0 is the one index allowed.
    const int32_t index = 0;
    for (const Case& c : cases)
        for (const SkinRow& row : kRows)
        {
            if (row.bones != 1)
                continue;
            for (AnySkinKernel kernel : {row.vector, row.scalar})
            {
                SCOPED_TRACE(std::string(row.name) + " factor " + std::to_string(c.factor));
                GuardedBuffer out(row.floats * sizeof(float));
                kernel(AsMatrices(c.bone), vertex, vertex + row.floats, &index, out.data());
                EXPECT_TRUE(out.GuardsIntact());
                // Doubling a float is exact, so equality is safe to ask for even with 0.6 and 0.8.
                // Float 9 is the exception to the factor: it stays -1 instead of becoming -2.
                for (int k = 0; k < row.floats; ++k)
                    EXPECT_EQ(out.floats()[k], k == 9 ? vertex[k] : vertex[k] * c.factor) << "float " << k;
            }
        }
}
