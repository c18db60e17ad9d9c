#include "Runtime/core/kernels/MatrixKernels.h"

#include <xmmintrin.h>

// Each output column is a.c0 * b(0, c) + a.c1 * b(1, c) + a.c2 * b(2, c) + a.c3 * b(3, c),
// summed in that order by both forms so that they agree bit for bit.
namespace
{
struct ColumnsSSE
{
    __m128 c[4];
};

inline ColumnsSSE Load(const float* m)
{
    ColumnsSSE r;
    for (int i = 0; i < 4; ++i)
        r.c[i] = _mm_loadu_ps(m + 4 * i);
    return r;
}

inline void Store(const ColumnsSSE& m, float* out)
{
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(out + 4 * i, m.c[i]);
}

inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
        case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        case 2: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// Both operands are in registers before anything is stored, which makes aliasing safe.
inline ColumnsSSE Multiply(const ColumnsSSE& a, const ColumnsSSE& b)
{
    ColumnsSSE r;
    for (int c = 0; c < 4; ++c)
    {
        __m128 s = _mm_mul_ps(a.c[0], Splat(b.c[c], 0));
        s = _mm_add_ps(s, _mm_mul_ps(a.c[1], Splat(b.c[c], 1)));
        s = _mm_add_ps(s, _mm_mul_ps(a.c[2], Splat(b.c[c], 2)));
        r.c[c] = _mm_add_ps(s, _mm_mul_ps(a.c[3], Splat(b.c[c], 3)));
    }
    return r;
}

inline const float* F(const Matrix4x4f* m) { return reinterpret_cast<const float*>(m); }
inline float* F(Matrix4x4f* m) { return reinterpret_cast<float*>(m); }

inline void MultiplyScalar(const float* a, const float* b, float* out)
{
    float la[16], lb[16];
    for (int i = 0; i < 16; ++i)
    {
        la[i] = a[i];
        lb[i] = b[i];
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float s = la[r] * lb[4 * c] + la[r + 4] * lb[4 * c + 1];
            s = s + la[r + 8] * lb[4 * c + 2];
            out[r + 4 * c] = s + la[r + 12] * lb[4 * c + 3];
        }
}
} // namespace

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Store(Multiply(Load(F(a)), Load(F(b))), F(out));
}

void MultiplyMatrices4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyScalar(F(a), F(b), F(out));
}

void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count)
{
    const float* pa = F(a);
    const float* pb = F(b);
    float* po = F(out);
    for (int32_t i = 0; i < count; ++i, pa += 16, pb += 16, po += 16)
        Store(Multiply(Load(pa), Load(pb)), po);
}

void MultiplyMatrixArray4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count)
{
    const float* pa = F(a);
    const float* pb = F(b);
    float* po = F(out);
    for (int32_t i = 0; i < count; ++i, pa += 16, pb += 16, po += 16)
        MultiplyScalar(pa, pb, po);
}

void MultiplyMatrixArrayWithBaseNEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count)
{
    if (count <= 0)
        return;
    const ColumnsSSE m = Load(F(base));
    const float* pa = F(a);
    const float* pb = F(b);
    float* po = F(out);
    for (int32_t i = 0; i < count; ++i, pa += 16, pb += 16, po += 16)
        Store(Multiply(m, Multiply(Load(pa), Load(pb))), po);
}

void CopyMatrixNEON(const Matrix4x4f* src, Matrix4x4f* dst)
{
    Store(Load(F(src)), F(dst));
}

void TransposeMatrix4x4NEON(const Matrix4x4f* src, Matrix4x4f* dst)
{
    ColumnsSSE m = Load(F(src));
    _MM_TRANSPOSE4_PS(m.c[0], m.c[1], m.c[2], m.c[3]);
    Store(m, F(dst));
}
