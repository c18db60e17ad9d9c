/*
 * Transforms batches of vertices by one matrix into a tightly packed output, once with SSE2 and
 * once with plain float code. A stream kernel counts its vertices from the byte range, then writes
 * position, normal, copied block and tangent in that order, as its group and block size ask. Both
 * choices are template arguments, and one macro list stamps out the named functions for either
 * form. Sprite kernels follow the same path with one colour per call. Input and output must not
 * overlap, because a vertex's position is stored before the rest of it is read.
 */
#include "Runtime/core/kernels/TransformVerticesKernels.h"

#include <cstddef>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/core/kernels/KernelOptions.h"

// Positions are c3 + c0 * x + c1 * y + c2 * z and directions c0 * x + c1 * y + c2 * z, summed
// in that order by both forms so that they agree bit for bit.
namespace
{
// The values are row numbers of the 18-entry table: GetTransformVerticesTableEntry multiplies them
// by 6, so renumbering a group means reordering TransformVerticesNEONTable too.
enum Group
{
    kGroupP = 0,
    kGroupPN = 1,
    kGroupPNT = 2,
};

// Vertices whose position starts below inEnd.
inline size_t StreamVertexCount(const void* in, const void* inEnd, int32_t stride)
{
    const char* begin = static_cast<const char*>(in);
    const char* end = static_cast<const char*>(inEnd);
    // An empty or reversed range and a zero or negative stride all give no vertices, which also
    // keeps a zero out of the division below.
    if (stride <= 0 || end <= begin)
        return 0;
    // Rounds up, so a range that stops inside a record still counts that record: 76 bytes at
    // stride 32 give (76 + 31) / 32 = 3, for the records starting at 0, 32 and 64.
    return (static_cast<size_t>(end - begin) + stride - 1) / static_cast<size_t>(stride);
}

// Goes through memcpy because the vertex bytes carry no promise of float alignment.
inline float ReadFloat(const char* p)
{
    float f;
    memcpy(&f, p, sizeof(f));
    return f;
}

inline void WriteFloats(char* dst, const float* v, size_t count)
{
    memcpy(dst, v, count * sizeof(float));
}

// ---- vector form ----

struct ColumnsSSE
{
    __m128 c0, c1, c2, c3;
};

// Reads the matrix as 16 consecutive floats, four per column, so c3 holds the translation from
// elements 12 to 14. The loads are unaligned, so the matrix needs no 16-byte alignment.
inline ColumnsSSE LoadColumns(const Matrix4x4f* matrix)
{
    const float* m = reinterpret_cast<const float*>(matrix);
    ColumnsSSE r = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    return r;
}

// Spreads each coordinate over a whole column, so the output lanes are summed side by side. The
// coordinates are read one float at a time to touch only 12 bytes; a 16-byte load could run past
// the end of the input. The fourth lane is a leftover that the stores drop or that later writes
// cover.
inline __m128 PointSSE(const ColumnsSSE& m, const char* p)
{
    __m128 r = _mm_add_ps(m.c3, _mm_mul_ps(m.c0, _mm_set1_ps(ReadFloat(p))));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(ReadFloat(p + 4))));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(ReadFloat(p + 8))));
}

// Leaves out c3, so translation does not move normals and tangents. The result is not
// renormalised: a matrix that scales by 2 turns a unit normal into one of length 2.
inline __m128 DirectionSSE(const ColumnsSSE& m, const char* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(ReadFloat(p)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(ReadFloat(p + 4))));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(ReadFloat(p + 8))));
}

// 16-byte store of a 12-byte attribute: the spare lane is overwritten by the next store.
inline void Store12Over(char* dst, __m128 v)
{
    _mm_storeu_ps(reinterpret_cast<float*>(dst), v);
}

// The attribute that ends the output: exactly 12 bytes.
inline void Store12Exact(char* dst, __m128 v)
{
    // Lanes 0 and 1 go out as 8 bytes, then movehl brings lane 2 down to lane 0 for the last 4.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_castps_si128(v));
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

inline void Store12(char* dst, __m128 v, bool endsOutput)
{
    if (endsOutput)
        Store12Exact(dst, v);
    else
        Store12Over(dst, v);
}

// (t.x, t.y, t.z, w.w)
inline __m128 WithW(__m128 t, __m128 w)
{
    // The first shuffle gives hi = (t.z, t.z, w.w, w.w); the second takes t.x and t.y from t, then
    // lanes 0 and 2 of hi, which are t.z and w.w.
    __m128 hi = _mm_shuffle_ps(t, w, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(t, hi, _MM_SHUFFLE(2, 0, 1, 0));
}

// Writes one vertex front to back, and the order matters: a 16-byte store spills 4 bytes into the
// place of whatever follows, so the next attribute, or the next vertex, has to be written
// afterwards to cover the spill.
template <int G, int N, bool LastVertex>
inline void TransformVertexSSE(const ColumnsSSE& m, const char* src, const char* copy, const char* tangent,
                               char* dst)
{
    // Only a 12-byte attribute that is the very last thing written needs the exact store.
    const bool positionEnds = LastVertex && G == kGroupP && N == 0;
    // With a copied block behind it, even the last normal has room for the spill: PN4 writes 12 +
    // 12 + 4 = 28 bytes, and a 16-byte store at offset 12 ends exactly at 28.
    const bool normalEnds = LastVertex && G == kGroupPN && N == 0;
    Store12(dst, PointSSE(m, src), positionEnds);
    dst += 12;
    if (G != kGroupP)
    {
        Store12(dst, DirectionSSE(m, src + 12), normalEnds);
        dst += 12;
    }
    if (N > 0)
    {
        memcpy(dst, copy, N);
        dst += N;
    }
    if (G == kGroupPNT)
    {
        // One load fetches the tangent's w together with its direction, and WithW puts that w in
        // place of the leftover lane from DirectionSSE.
        __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangent));
        _mm_storeu_ps(reinterpret_cast<float*>(dst), WithW(DirectionSSE(m, tangent), t));
    }
}

template <int G, int N>
void TransformVerticesSSE(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,
                          void* out, int32_t inStride, const void* tangentSrc)
{
    const size_t count = StreamVertexCount(in, inEnd, inStride);
    // The last vertex is written outside the loop without a further test, so a count of zero has
    // to leave here.
    if (count == 0)
        return;
    // Bytes per output vertex: PNT with an 8-byte block gives 12 + 12 + 8 + 16 = 48.
    const int outSize = 12 + (G != kGroupP ? 12 : 0) + N + (G == kGroupPNT ? 16 : 0);
    const ColumnsSSE m = LoadColumns(matrix);
    const char* src = static_cast<const char*>(in);
    const char* copy = static_cast<const char*>(copySrc);
    const char* tangent = static_cast<const char*>(tangentSrc);
    char* dst = static_cast<char*>(out);
    // Starts at 1 to run count - 1 times. The remaining vertex goes through the LastVertex
    // variant, whose stores end with the output.
    for (size_t i = 1; i < count; ++i)
    {
        // A prefetch is only a hint and does not fault, so the address may lie past the end of the
        // input.
        _mm_prefetch(src + 512, _MM_HINT_T0);
        TransformVertexSSE<G, N, false>(m, src, copy, tangent, dst);
        src += inStride;
        // Pointers the kernel does not use stay where they are, so a null copySrc or tangentSrc is
        // never stepped or read.
        if (N > 0)
            copy += inStride;
        if (G == kGroupPNT)
            tangent += inStride;
        dst += outSize;
    }
    TransformVertexSSE<G, N, true>(m, src, copy, tangent, dst);
}

// ---- sprites ----

enum SpriteOutput
{
    kSpritePlain,
    kSpriteNormals,
    kSpriteNormalsTangents,
};

// Normal and tangent depend on the matrix alone, so they are built once before the loop. An output
// vertex takes 24 bytes plain, 36 with normals and 52 with tangents too. A count of zero writes
// nothing.
template <int Output>
void TransformSpriteSSE(const void* in, const void* inEnd, const Matrix4x4f* matrix, void* out,
                        uint32_t color)
{
    const size_t count = StreamVertexCount(in, inEnd, 20);
    const ColumnsSSE m = LoadColumns(matrix);
    // The normal is the transformed local (0, 0, -1) and the tangent the local +x axis with w -1.
    const __m128 normal = _mm_sub_ps(_mm_setzero_ps(), m.c2);
    // Column 0 is already what the matrix makes of (1, 0, 0), so no multiplication is needed.
    const __m128 tangent = WithW(m.c0, _mm_set1_ps(-1.0f));
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    // A 12-byte attribute is always followed by the colour, so no store needs trimming.
    for (size_t i = 0; i < count; ++i, src += 20)
    {
        Store12Over(dst, PointSSE(m, src));
        dst += 12;
        if (Output != kSpritePlain)
        {
            Store12Over(dst, normal);
            dst += 12;
        }
        // The colour covers the lane spilled by the store before it, so this copy has to stay
        // behind the position and normal stores.
        memcpy(dst, &color, 4);
        memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if (Output == kSpriteNormalsTangents)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(dst), tangent);
            dst += 16;
        }
    }
}
} // namespace

// clang-format off
#define VELTO_TRANSFORM_VERTICES_KERNELS(X)  \
    X(TransformVerticesP0, kGroupP, 0)       \
    X(TransformVerticesP4, kGroupP, 4)       \
    X(TransformVerticesP8, kGroupP, 8)       \
    X(TransformVerticesP12, kGroupP, 12)     \
    X(TransformVerticesP16, kGroupP, 16)     \
    X(TransformVerticesP20, kGroupP, 20)     \
    X(TransformVerticesPN0, kGroupPN, 0)     \
    X(TransformVerticesPN4, kGroupPN, 4)     \
    X(TransformVerticesPN8, kGroupPN, 8)     \
    X(TransformVerticesPN12, kGroupPN, 12)   \
    X(TransformVerticesPN16, kGroupPN, 16)   \
    X(TransformVerticesPN20, kGroupPN, 20)   \
    X(TransformVerticesPNT0, kGroupPNT, 0)   \
    X(TransformVerticesPNT4, kGroupPNT, 4)   \
    X(TransformVerticesPNT8, kGroupPNT, 8)   \
    X(TransformVerticesPNT12, kGroupPNT, 12) \
    X(TransformVerticesPNT16, kGroupPNT, 16) \
    X(TransformVerticesPNT20, kGroupPNT, 20)
// clang-format on

#define VELTO_DEFINE_VECTOR(name, group, bytes)                                                              \
    void name##NEON(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,        \
                    void* out, int32_t inStride, const void* tangentSrc)                                     \
    {                                                                                                        \
        TransformVerticesSSE<group, bytes>(in, inEnd, copySrc, matrix, out, inStride, tangentSrc);           \
    }
// Turns each list entry into one function with its group and byte count fixed. The scalar form
// expands the same list further down, so a new entry gets both forms, but the table and the
// header's declarations are separate lists.
VELTO_TRANSFORM_VERTICES_KERNELS(VELTO_DEFINE_VECTOR)
#undef VELTO_DEFINE_VECTOR

const TransformVerticesFunction TransformVerticesNEONTable[18] = {
    TransformVerticesP0NEON,    TransformVerticesP4NEON,    TransformVerticesP8NEON,
    TransformVerticesP12NEON,   TransformVerticesP16NEON,   TransformVerticesP20NEON,
    TransformVerticesPN0NEON,   TransformVerticesPN4NEON,   TransformVerticesPN8NEON,
    TransformVerticesPN12NEON,  TransformVerticesPN16NEON,  TransformVerticesPN20NEON,
    TransformVerticesPNT0NEON,  TransformVerticesPNT4NEON,  TransformVerticesPNT8NEON,
    TransformVerticesPNT12NEON, TransformVerticesPNT16NEON, TransformVerticesPNT20NEON,
};

int GetTransformVerticesTableEntry(const TransformVerticesChannels& wanted)
{
    if (!wanted.allInFirstStream)
        return -1;
    if (wanted.tangent && !wanted.normal)
        return -1;
    if ((wanted.color || wanted.texCoord1) && !wanted.texCoord0)
        return -1;
    int group = wanted.normal ? (wanted.tangent ? kGroupPNT : kGroupPN) : kGroupP;
    // Counts the copied 4-byte words, at most 1 + 2 + 2 = 5, so the groups' rows of six never run
    // into each other. Normal, colour and first texture coordinate give 6 * 1 + 3 = 9, the PN12
    // entry.
    int words = (wanted.color ? 1 : 0) + (wanted.texCoord0 ? 2 : 0) + (wanted.texCoord1 ? 2 : 0);
    return 6 * group + words;
}

void TransformSpriteVerticesNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix, void* out,
                                 uint32_t color)
{
    TransformSpriteSSE<kSpritePlain>(in, inEnd, matrix, out, color);
}

void TransformSpriteVerticesNormalsNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix,
                                        void* out, uint32_t color)
{
    TransformSpriteSSE<kSpriteNormals>(in, inEnd, matrix, out, color);
}

void TransformSpriteVerticesNormalsTangentsNEON(const void* in, const void* inEnd, const Matrix4x4f* matrix,
                                                void* out, uint32_t color)
{
    TransformSpriteSSE<kSpriteNormalsTangents>(in, inEnd, matrix, out, color);
}

TransformSpriteVerticesFunction GetTransformSpriteVerticesFunction(uint32_t channelMask)
{
    const uint32_t kNormal = 1u << 1, kTangent = 1u << 5;
    // Both bits have to be set: mask 0x22 picks the tangent kernel, while the tangent bit alone
    // (0x20) falls through to the plain one.
    if ((channelMask & (kNormal | kTangent)) == (kNormal | kTangent))
        return TransformSpriteVerticesNormalsTangentsNEON;
    if (channelMask & kNormal)
        return TransformSpriteVerticesNormalsNEON;
    return TransformSpriteVerticesNEON;
}

VELTO_SCALAR_KERNELS_BEGIN
namespace
{
// ---- scalar form ----

inline void PointScalar(const float* m, const char* p, float* out)
{
    const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    for (int r = 0; r < 3; ++r)
    {
        // Translation first, then x, y and z, as in PointSSE. Regrouping the sum would change its
        // rounding, and the two forms would no longer match.
        float s = m[12 + r] + m[r] * x;
        s = s + m[4 + r] * y;
        out[r] = s + m[8 + r] * z;
    }
}

// Fills three floats only; for a tangent the caller adds the fourth.
inline void DirectionScalar(const float* m, const char* p, float* out)
{
    const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    for (int r = 0; r < 3; ++r)
    {
        float s = m[r] * x + m[4 + r] * y;
        out[r] = s + m[8 + r] * z;
    }
}

// Copies whole words through a local, so neither side needs alignment. The size has to be a
// multiple of 4: a size of 10 would copy 12 bytes.
inline void CopyWords(char* dst, const char* src, int bytes)
{
    for (int i = 0; i < bytes; i += 4)
    {
        uint32_t w;
        memcpy(&w, src + i, 4);
        memcpy(dst + i, &w, 4);
    }
}

// Each write has the attribute's exact size, so no vertex needs the special treatment that the
// vector form gives its last one, and a count of zero simply skips the loop.
template <int G, int N>
void TransformVerticesScalar(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,
                             void* out, int32_t inStride, const void* tangentSrc)
{
    const size_t count = StreamVertexCount(in, inEnd, inStride);
    const float* m = reinterpret_cast<const float*>(matrix);
    const char* src = static_cast<const char*>(in);
    const char* copy = static_cast<const char*>(copySrc);
    const char* tangent = static_cast<const char*>(tangentSrc);
    char* dst = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        __builtin_prefetch(src + 512);
        float v[4];
        PointScalar(m, src, v);
        WriteFloats(dst, v, 3);
        dst += 12;
        if (G != kGroupP)
        {
            DirectionScalar(m, src + 12, v);
            WriteFloats(dst, v, 3);
            dst += 12;
        }
        if (N > 0)
        {
            CopyWords(dst, copy, N);
            dst += N;
            copy += inStride;
        }
        if (G == kGroupPNT)
        {
            DirectionScalar(m, tangent, v);
            // The transform leaves v[3] unset, so w is taken from the input before all four floats
            // are written.
            v[3] = ReadFloat(tangent + 12);
            WriteFloats(dst, v, 4);
            dst += 16;
            tangent += inStride;
        }
        src += inStride;
    }
}

} // namespace

#define VELTO_DEFINE_SCALAR(name, group, bytes)                                                              \
    void name##VFP(const void* in, const void* inEnd, const void* copySrc, const Matrix4x4f* matrix,         \
                   void* out, int32_t inStride, const void* tangentSrc)                                      \
    {                                                                                                        \
        TransformVerticesScalar<group, bytes>(in, inEnd, copySrc, matrix, out, inStride, tangentSrc);        \
    }
VELTO_TRANSFORM_VERTICES_KERNELS(VELTO_DEFINE_SCALAR)
#undef VELTO_DEFINE_SCALAR

void TransformSpriteVerticesVFP(const void* in, const void* inEnd, const void* texCoordSrc,
                                const Matrix4x4f* matrix, void* out, int32_t inStride, uint32_t color)
{
    const size_t count = StreamVertexCount(in, inEnd, inStride);
    const float* m = reinterpret_cast<const float*>(matrix);
    const char* src = static_cast<const char*>(in);
    const char* uv = static_cast<const char*>(texCoordSrc);
    char* dst = static_cast<char*>(out);
    // One stride moves both input pointers, so positions and texture coordinates must be spaced
    // alike. The output step is 12 + 4 + 8 = 24 bytes.
    for (size_t i = 0; i < count; ++i, src += inStride, uv += inStride, dst += 24)
    {
        float p[3];
        PointScalar(m, src, p);
        WriteFloats(dst, p, 3);
        memcpy(dst + 12, &color, 4);
        CopyWords(dst + 16, uv, 8);
    }
}
VELTO_SCALAR_KERNELS_END

#undef VELTO_TRANSFORM_VERTICES_KERNELS
