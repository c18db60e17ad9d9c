/*
 * Multiplies, copies and transposes 4x4 float matrices, each handled as 16 consecutive floats. The
 * vector entry points load whole operands as four columns, build the result one column at a time
 * and store it last. The scalar entry points share one routine that copies both inputs to local
 * arrays before writing. The array versions repeat the same product, moving every pointer on by 16
 * floats per element.
 */
#include "Runtime/core/kernels/MatrixKernels.h"

#include <xmmintrin.h>

#include "Runtime/core/kernels/KernelOptions.h"

// Each output column is a.c0 * b(0, c) + a.c1 * b(1, c) + a.c2 * b(2, c) + a.c3 * b(3, c),
// summed in that order by both forms so that they agree bit for bit.
namespace
{
inline const float* F(const Matrix4x4f* m)
{
    return reinterpret_cast<const float*>(m);
}
inline float* F(Matrix4x4f* m)
{
    return reinterpret_cast<float*>(m);
}

// ---- vector form ----

struct ColumnsSSE
{
    __m128 c0, c1, c2, c3;
};

inline ColumnsSSE Load(const float* m)
{
    ColumnsSSE r = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    return r;
}

inline void Store(const ColumnsSSE& m, float* out)
{
    _mm_storeu_ps(out, m.c0);
    _mm_storeu_ps(out + 4, m.c1);
    _mm_storeu_ps(out + 8, m.c2);
    _mm_storeu_ps(out + 12, m.c3);
}

// Each shuffle copies one element of b into all four lanes, so that element scales a whole column
// of a. With b = (2, 0, 0, 1) the result is 2 * c0 + c3.
inline __m128 Column(const ColumnsSSE& a, __m128 b)
{
    __m128 s = _mm_mul_ps(a.c0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
    s = _mm_add_ps(s, _mm_mul_ps(a.c1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
    s = _mm_add_ps(s, _mm_mul_ps(a.c2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(s, _mm_mul_ps(a.c3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
}

// Both operands are in registers before anything is stored, which makes aliasing safe.
inline ColumnsSSE Multiply(const ColumnsSSE& a, const ColumnsSSE& b)
{
    ColumnsSSE r = {Column(a, b.c0), Column(a, b.c1), Column(a, b.c2), Column(a, b.c3)};
    return r;
}
} // namespace

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Store(Multiply(Load(F(a)), Load(F(b))), F(out));
}

void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count)
{
    const float* pa = F(a);
    const float* pb = F(b);
    float* po = F(out);
    for (int32_t i = 0; i < count; ++i, pa += 16, pb += 16, po += 16)
        Store(Multiply(Load(pa), Load(pb)), po);
}

void MultiplyMatrixArrayWithBaseNEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                     Matrix4x4f* out, int32_t count)
{
    // Leaves before base is read, so a zero or negative count touches no memory.
    if (count <= 0)
        return;
    // Loaded once ahead of the first store, so writes to out cannot change the base used for later
    // elements.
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
    // The macro rewrites its four arguments in place, so it works on this loaded copy and src may
    // equal dst. The element at index 1 ends up at index 4.
    ColumnsSSE m = Load(F(src));
    _MM_TRANSPOSE4_PS(m.c0, m.c1, m.c2, m.c3);
    Store(m, F(dst));
}

// ---- scalar form ----

VELTO_SCALAR_KERNELS_BEGIN
namespace
{
inline void MultiplyScalar(const float* a, const float* b, float* out)
{
    // Read everything first: out may be a or b.
    float la[16], lb[16];
    for (int i = 0; i < 16; ++i)
    {
        la[i] = a[i];
        lb[i] = b[i];
    }
    // For c = 2, r = 1 this gives out[9] = la[1] * lb[8] + la[5] * lb[9] + la[9] * lb[10] + la[13]
    // * lb[11], added from left to right.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float s = la[r] * lb[4 * c] + la[r + 4] * lb[4 * c + 1];
            s = s + la[r + 8] * lb[4 * c + 2];
            out[r + 4 * c] = s + la[r + 12] * lb[4 * c + 3];
        }
}
} // namespace

void MultiplyMatrices4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyScalar(F(a), F(b), F(out));
}

void MultiplyMatrixArray4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count)
{
    const float* pa = F(a);
    const float* pb = F(b);
    float* po = F(out);
    for (int32_t i = 0; i < count; ++i, pa += 16, pb += 16, po += 16)
        MultiplyScalar(pa, pb, po);
}
VELTO_SCALAR_KERNELS_END
