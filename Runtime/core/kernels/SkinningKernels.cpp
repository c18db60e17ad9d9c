/*
 * Skins vertex buffers by blending the bone matrices named in each vertex's influence record and
 * applying the blend to its position, normal and tangent. Templates on bone count and floats per
 * vertex hold the two loops, one in SSE and one in scalar code, and macros at the end stamp out
 * the public functions from them. Each loop derives the vertex count from the input range, then
 * moves source, influence and output pointers forward together. The SSE loop writes 16 bytes per
 * attribute and lets later stores repair the spill, so vertices must be written in ascending order
 * and the last one is handled apart.
 */
#include "Runtime/core/kernels/SkinningKernels.h"

#include <cstddef>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/core/kernels/KernelOptions.h"

// Both sets blend and transform with the same operations in the same order, so with
// contraction off they give the same bits.
namespace
{
// Floats per vertex, used both as the pointer stride and as the template argument that selects the
// attributes: 3, 3 + 3, and 3 + 3 + 4. The scalar loop compares them with >=, so their ascending
// order matters.
enum
{
    kFloatsP = 3,
    kFloatsPN = 6,
    kFloatsPNT = 10,
};

// Maps a bone count to its influence record. The primary template has no definition, so an
// unsupported count such as 3 fails to compile.
template <int Bones> struct InfluenceOf;
template <> struct InfluenceOf<1>
{
    typedef int32_t Type;
};
template <> struct InfluenceOf<2>
{
    typedef BoneInfluence2 Type;
};
template <> struct InfluenceOf<4>
{
    typedef BoneInfluence Type;
};

// A matrix is 16 floats, so index 3 starts at float 48. Widening the index first keeps the product
// from being computed in 32 bits where pointers are larger.
inline const float* BoneMatrix(const float* bones, int32_t index)
{
    return bones + static_cast<ptrdiff_t>(index) * 16;
}

// An empty or reversed range gives 0; without that test a negative difference would turn into a
// huge unsigned count. A trailing partial vertex is dropped: 100 bytes at 24 per vertex give 4.
inline size_t VertexCount(const void* in, const void* inEnd, int floatsPerVertex)
{
    const char* begin = static_cast<const char*>(in);
    const char* end = static_cast<const char*>(inEnd);
    if (end <= begin)
        return 0;
    return static_cast<size_t>(end - begin) / (sizeof(float) * floatsPerVertex);
}

// ---- vector set ----

struct ColumnsSSE
{
    __m128 c0, c1, c2, c3;
};

inline ColumnsSSE LoadColumns(const float* m)
{
    // Unaligned loads cost nothing extra on aligned data and spare callers a crash.
    ColumnsSSE r = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    return r;
}

inline void Accumulate(ColumnsSSE& acc, const float* m, __m128 w)
{
    acc.c0 = _mm_add_ps(acc.c0, _mm_mul_ps(w, _mm_loadu_ps(m)));
    acc.c1 = _mm_add_ps(acc.c1, _mm_mul_ps(w, _mm_loadu_ps(m + 4)));
    acc.c2 = _mm_add_ps(acc.c2, _mm_mul_ps(w, _mm_loadu_ps(m + 8)));
    acc.c3 = _mm_add_ps(acc.c3, _mm_mul_ps(w, _mm_loadu_ps(m + 12)));
}

// Starts a blend from the first product instead of from zero. This matches the scalar sum, and
// adding to +0 would turn a -0 product into +0.
inline ColumnsSSE Weighted(const float* m, __m128 w)
{
    ColumnsSSE r = {_mm_mul_ps(w, _mm_loadu_ps(m)), _mm_mul_ps(w, _mm_loadu_ps(m + 4)),
                    _mm_mul_ps(w, _mm_loadu_ps(m + 8)), _mm_mul_ps(w, _mm_loadu_ps(m + 12))};
    return r;
}

// A one-bone record is a bare index with no weight, so the bone matrix is used as it is.
inline ColumnsSSE BlendSSE(const float* bones, const int32_t* inf)
{
    return LoadColumns(BoneMatrix(bones, *inf));
}

// With weights 0.75 and 0.25 and x translations 4 and 8, the blended translation is 3 + 2 = 5.
inline ColumnsSSE BlendSSE(const float* bones, const BoneInfluence2* inf)
{
    ColumnsSSE m = Weighted(BoneMatrix(bones, inf->boneIndex[0]), _mm_set1_ps(inf->weight[0]));
    Accumulate(m, BoneMatrix(bones, inf->boneIndex[1]), _mm_set1_ps(inf->weight[1]));
    return m;
}

// All four matrices are read and multiplied even when a weight is 0, so an infinity or NaN in such
// a bone still reaches the result. The order of accumulation must stay the same as in the scalar
// blend.
inline ColumnsSSE BlendSSE(const float* bones, const BoneInfluence* inf)
{
    ColumnsSSE m = Weighted(BoneMatrix(bones, inf->boneIndex[0]), _mm_set1_ps(inf->weight[0]));
    Accumulate(m, BoneMatrix(bones, inf->boneIndex[1]), _mm_set1_ps(inf->weight[1]));
    Accumulate(m, BoneMatrix(bones, inf->boneIndex[2]), _mm_set1_ps(inf->weight[2]));
    Accumulate(m, BoneMatrix(bones, inf->boneIndex[3]), _mm_set1_ps(inf->weight[3]));
    return m;
}

// Applies the first three columns only; the caller adds c3 where translation is wanted. The
// components of v are read one by one, so nothing past v[2] is loaded. Lane 3 of the result is not
// meaningful output.
inline __m128 RotateSSE(const ColumnsSSE& m, const float* v)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(v[0]));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(v[1])));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(v[2])));
}

// One 16-byte store; the spare lane lands on the next attribute, whose store comes later.
inline void Store12Over(float* dst, __m128 v)
{
    _mm_storeu_ps(dst, v);
}

// The last attribute of the buffer: exactly 12 bytes, as 8 + 4.
inline void Store12Exact(float* dst, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_castps_si128(v));
    // movehl brings z from lane 2 down to lane 0, the only lane that store_ss writes.
    _mm_store_ss(dst + 2, _mm_movehl_ps(v, v));
}

// Floats and LastVertex are compile-time constants, so each instance takes a fixed path through
// the branches. LastVertex matters only for layouts that end in a three-float attribute, where a
// 16-byte store would run 4 bytes past the output.
template <int Floats, bool LastVertex>
inline void SkinVertexSSE(const ColumnsSSE& m, const float* src, float* dst)
{
    // Only the position takes the translation column. Normals and tangents are just rotated by the
    // same blended matrix, and their length is not restored.
    __m128 p = _mm_add_ps(RotateSSE(m, src), m.c3);
    if (Floats == kFloatsP)
    {
        if (LastVertex)
            Store12Exact(dst, p);
        else
            Store12Over(dst, p);
        return;
    }
    // This store also writes dst[3], the normal's x, so the normal has to be stored after it.
    Store12Over(dst, p);
    __m128 n = RotateSSE(m, src + 3);
    if (Floats == kFloatsPN)
    {
        if (LastVertex)
            Store12Exact(dst + 3, n);
        else
            Store12Over(dst + 3, n);
        return;
    }
    // Spills into dst[6], which the tangent store below overwrites.
    Store12Over(dst + 3, n);
    __m128 tin = _mm_loadu_ps(src + 6);
    __m128 t = RotateSSE(m, src + 6);
    // Keep xyz of the result, take w from the input: (t.z, t.z, in.w, in.w) then (t.x, t.y, t.z, in.w).
    __m128 hi = _mm_shuffle_ps(t, tin, _MM_SHUFFLE(3, 3, 2, 2));
    // Fills dst[6] to dst[9] with four valid floats and ends exactly at the vertex end, so the
    // last vertex needs no shorter store here.
    _mm_storeu_ps(dst + 6, _mm_shuffle_ps(t, hi, _MM_SHUFFLE(2, 0, 1, 0)));
}

inline void PrefetchNextBone(const float* bones, const int32_t* nextInf)
{
    _mm_prefetch(reinterpret_cast<const char*>(BoneMatrix(bones, *nextInf)), _MM_HINT_T0);
}
// Empty overloads let the shared loop make the same call for every record type.
inline void PrefetchNextBone(const float*, const BoneInfluence2*) {}
inline void PrefetchNextBone(const float*, const BoneInfluence*) {}

inline void PrefetchInfluences(const int32_t*) {}
inline void PrefetchInfluences(const BoneInfluence2*) {}
inline void PrefetchInfluences(const BoneInfluence* inf)
{
    // 256 bytes ahead is eight 32-byte records. A prefetch is only a hint and does not fault when
    // it runs past the end of the array.
    _mm_prefetch(reinterpret_cast<const char*>(inf) + 256, _MM_HINT_T0);
}

template <int Bones, int Floats>
void SkinSSE(const Matrix4x4f* bonesArg, const void* in, const void* inEnd, const void* influences, void* out)
{
    typedef typename InfluenceOf<Bones>::Type Influence;
    size_t count = VertexCount(in, inEnd, Floats);
    // Required, because the code after the loop always processes one vertex.
    if (count == 0)
        return;
    const float* bones = reinterpret_cast<const float*>(bonesArg);
    const float* src = static_cast<const float*>(in);
    const Influence* inf = static_cast<const Influence*>(influences);
    float* dst = static_cast<float*>(out);

    // All vertices but the last may spill their spare lane forward; the loads of the next
    // vertex are independent of the current stores, so the core overlaps them.
    for (size_t i = 1; i < count; ++i)
    {
        _mm_prefetch(reinterpret_cast<const char*>(src) + 256, _MM_HINT_T0);
        PrefetchInfluences(inf);
        // The one-bone overload really reads inf[1]. That record exists because the loop stops one
        // vertex early: with count 3 it runs twice and reads at most record 2.
        PrefetchNextBone(bones, inf + 1);
        ColumnsSSE m = BlendSSE(bones, inf);
        SkinVertexSSE<Floats, false>(m, src, dst);
        src += Floats;
        dst += Floats;
        ++inf;
    }
    // The final vertex, written without spilling past the buffer. With a count of 1 the loop is
    // skipped and this is the only work done.
    ColumnsSSE m = BlendSSE(bones, inf);
    SkinVertexSSE<Floats, true>(m, src, dst);
}

} // namespace

VELTO_SCALAR_KERNELS_BEGIN
namespace
{
// ---- scalar set ----

// Rows 0 to 2 of a column-major matrix: element (r, c) at r + 4c; row 3 is never touched.
struct Rows3
{
    // Twelve elements are filled, but 16 slots let a blend be indexed like a full bone matrix.
    // Elements 3, 7, 11 and 15 stay uninitialised and must not be read.
    float e[16];
};

// Returns the bone matrix itself and leaves the scratch argument unset, so callers must use the
// returned pointer, not the scratch.
inline const float* BlendScalar(const float* bones, const int32_t* inf, Rows3&)
{
    return BoneMatrix(bones, *inf);
}

inline const float* BlendScalar(const float* bones, const BoneInfluence2* inf, Rows3& m)
{
    const float* b0 = BoneMatrix(bones, inf->boneIndex[0]);
    const float* b1 = BoneMatrix(bones, inf->boneIndex[1]);
    const float w0 = inf->weight[0], w1 = inf->weight[1];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
        {
            int k = r + 4 * c;
            m.e[k] = w0 * b0[k] + w1 * b1[k];
        }
    return m.e;
}

inline const float* BlendScalar(const float* bones, const BoneInfluence* inf, Rows3& m)
{
    const float* b0 = BoneMatrix(bones, inf->boneIndex[0]);
    const float* b1 = BoneMatrix(bones, inf->boneIndex[1]);
    const float* b2 = BoneMatrix(bones, inf->boneIndex[2]);
    const float* b3 = BoneMatrix(bones, inf->boneIndex[3]);
    const float w0 = inf->weight[0], w1 = inf->weight[1], w2 = inf->weight[2], w3 = inf->weight[3];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
        {
            int k = r + 4 * c;
            // Added one product at a time, in the order the SSE blend accumulates them; regrouping
            // the sum could change the last bits.
            float s = w0 * b0[k] + w1 * b1[k];
            s = s + w2 * b2[k];
            m.e[k] = s + w3 * b3[k];
        }
    return m.e;
}

// For r = 1 this is m[1] * x + m[5] * y + m[9] * z, without translation.
inline void RotateScalar(const float* m, const float* v, float* out)
{
    const float x = v[0], y = v[1], z = v[2];
    for (int r = 0; r < 3; ++r)
    {
        float s = m[r] * x + m[r + 4] * y;
        out[r] = s + m[r + 8] * z;
    }
}

// Writes exactly the floats of each vertex, so the last one needs no special case and a count of 0
// simply skips the loop.
template <int Bones, int Floats>
void SkinScalar(const Matrix4x4f* bonesArg, const void* in, const void* inEnd, const void* influences,
                void* out)
{
    typedef typename InfluenceOf<Bones>::Type Influence;
    size_t count = VertexCount(in, inEnd, Floats);
    const float* bones = reinterpret_cast<const float*>(bonesArg);
    const float* src = static_cast<const float*>(in);
    const Influence* inf = static_cast<const Influence*>(influences);
    float* dst = static_cast<float*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        __builtin_prefetch(reinterpret_cast<const char*>(src) + 1024);
        Rows3 blended;
        const float* m = BlendScalar(bones, inf, blended);
        float v[3];
        RotateScalar(m, src, v);
        dst[0] = v[0] + m[12];
        dst[1] = v[1] + m[13];
        dst[2] = v[2] + m[14];
        // True for both 6 and 10 floats, so the tangent layout gets its normal here too.
        if (Floats >= kFloatsPN)
            RotateScalar(m, src + 3, dst + 3);
        if (Floats == kFloatsPNT)
        {
            RotateScalar(m, src + 6, dst + 6);
            dst[9] = src[9];
        }
        src += Floats;
        dst += Floats;
        ++inf;
    }
}
} // namespace

// The typed influence pointer decays to void* in the call, so the compiler cannot catch a bone
// count paired with the wrong record type. The rows of the list below must keep the two in step.
#define VELTO_SKIN_VECTOR_KERNEL(name, bones, floats, Influence)                                             \
    void name##NEON(const Matrix4x4f* b, const void* in, const void* inEnd, const Influence* inf, void* out) \
    {                                                                                                        \
        SkinSSE<bones, floats>(b, in, inEnd, inf, out);                                                      \
    }
#define VELTO_SKIN_SCALAR_KERNEL(name, bones, floats, Influence)                                             \
    void name##VFP(const Matrix4x4f* b, const void* in, const void* inEnd, const Influence* inf, void* out)  \
    {                                                                                                        \
        SkinScalar<bones, floats>(b, in, inEnd, inf, out);                                                   \
    }
#define VELTO_SKIN_KERNELS(X)                                                                                \
    X(SkinPositions1Bone, 1, kFloatsP, int32_t)                                                              \
    X(SkinPositionsNormals1Bone, 1, kFloatsPN, int32_t)                                                      \
    X(SkinPositionsNormalsTangents1Bone, 1, kFloatsPNT, int32_t)                                             \
    X(SkinPositions2Bones, 2, kFloatsP, BoneInfluence2)                                                      \
    X(SkinPositionsNormals2Bones, 2, kFloatsPN, BoneInfluence2)                                              \
    X(SkinPositionsNormalsTangents2Bones, 2, kFloatsPNT, BoneInfluence2)                                     \
    X(SkinPositions4Bones, 4, kFloatsP, BoneInfluence)                                                       \
    X(SkinPositionsNormals4Bones, 4, kFloatsPN, BoneInfluence)                                               \
    X(SkinPositionsNormalsTangents4Bones, 4, kFloatsPNT, BoneInfluence)

// Expanded before the closing marker so that the scalar functions are covered by the same compiler
// options as their template; the vector functions follow outside it.
VELTO_SKIN_KERNELS(VELTO_SKIN_SCALAR_KERNEL)
VELTO_SCALAR_KERNELS_END

VELTO_SKIN_KERNELS(VELTO_SKIN_VECTOR_KERNEL)

#undef VELTO_SKIN_KERNELS
#undef VELTO_SKIN_SCALAR_KERNEL
#undef VELTO_SKIN_VECTOR_KERNEL
