#pragma once
// The four-lane vector layer of the animation runtime: `float4`, the transform `xform`, and one set
// of operations written twice, with SSE2 and as a scalar twin with the same arguments. Both round
// every lane operation alike (the build has no contraction and no fast-math); they differ only in
// the reciprocal square root, whose hardware estimate the scalar twin takes from 1/sqrt before the
// same two refinement steps. Results of the twins agree within kTwinTolerance per lane for values
// of unit magnitude.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvel
{
namespace math
{
struct alignas(16) float4
{
    float x, y, z, w;

    static constexpr size_t kMinStreamBytes = 16;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline float4 make4(float x, float y, float z, float w)
{
    return float4{x, y, z, w};
}
inline float4 splat4(float v)
{
    return float4{v, v, v, v};
}

// Translation, rotation quaternion (x, y, z, w) and scale, 48 bytes.
struct alignas(16) xform
{
    float4 t;
    float4 q;
    float4 s;

    static constexpr size_t kMinStreamBytes = 48;
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

inline xform IdentityXform()
{
    return xform{float4{0.0F, 0.0F, 0.0F, 0.0F}, float4{0.0F, 0.0F, 0.0F, 1.0F},
                 float4{1.0F, 1.0F, 1.0F, 1.0F}};
}

constexpr float kTwinTolerance = 1e-6F;
constexpr float kMaxFloat = 3.4028235e38F;

namespace scalar
{
inline float4 add(const float4& a, const float4& b)
{
    return float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 sub(const float4& a, const float4& b)
{
    return float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 mul(const float4& a, const float4& b)
{
    return float4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 mul(const float4& a, float s)
{
    return float4{a.x * s, a.y * s, a.z * s, a.w * s};
}
inline float4 neg(const float4& a)
{
    return float4{-a.x, -a.y, -a.z, -a.w};
}
// a + b·c, rounded after the product as the SSE2 set does.
inline float4 madd(const float4& a, const float4& b, const float4& c)
{
    return add(a, mul(b, c));
}
inline float dot(const float4& a, const float4& b)
{
    // The pairwise order of the SSE2 horizontal sum.
    return (a.x * b.x + a.z * b.z) + (a.y * b.y + a.w * b.w);
}
inline float rsqrt(float v)
{
    float e = 1.0F / std::sqrt(v);
    e = e * (1.5F - 0.5F * v * e * e);
    e = e * (1.5F - 0.5F * v * e * e);
    return e;
}
// No guard against a zero length: such a vector becomes NaN or infinite, as the callers expect.
inline float4 normalize(const float4& v)
{
    return mul(v, rsqrt(dot(v, v)));
}
inline float4 qconj(const float4& q)
{
    return float4{-q.x, -q.y, -q.z, q.w};
}
// (a × b, 0).
inline float4 cross(const float4& a, const float4& b)
{
    return float4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0F};
}
inline float4 min(const float4& a, const float4& b)
{
    // The lane rule of the SSE2 minimum: b when either is NaN.
    return float4{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
}
inline float4 max(const float4& a, const float4& b)
{
    return float4{a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}
// Lane-wise estimate (exact here) refined by two Newton steps.
inline float4 rcp_estimate(const float4& v)
{
    return float4{1.0F / v.x, 1.0F / v.y, 1.0F / v.z, 1.0F / v.w};
}
inline float4 qmul(const float4& a, const float4& b)
{
    return float4{
        ((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y - a.x * b.z) + a.y * b.w) + a.z * b.x,
        ((a.w * b.z + a.x * b.y) - a.y * b.x) + a.z * b.w, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}
#include "Runtime/animator/math/XformTwin.inc"
} // namespace scalar

#if defined(__SSE2__)
namespace sse2
{
inline __m128 load(const float4& a)
{
    return _mm_load_ps(&a.x);
}
inline float4 store(__m128 v)
{
    float4 out;
    _mm_store_ps(&out.x, v);
    return out;
}
inline float4 add(const float4& a, const float4& b)
{
    return store(_mm_add_ps(load(a), load(b)));
}
inline float4 sub(const float4& a, const float4& b)
{
    return store(_mm_sub_ps(load(a), load(b)));
}
inline float4 mul(const float4& a, const float4& b)
{
    return store(_mm_mul_ps(load(a), load(b)));
}
inline float4 mul(const float4& a, float s)
{
    return store(_mm_mul_ps(load(a), _mm_set1_ps(s)));
}
inline float4 neg(const float4& a)
{
    return store(_mm_xor_ps(load(a), _mm_set1_ps(-0.0F)));
}
inline float4 madd(const float4& a, const float4& b, const float4& c)
{
    return store(_mm_add_ps(load(a), _mm_mul_ps(load(b), load(c))));
}
inline __m128 dot_ps(__m128 a, __m128 b)
{
    const __m128 p = _mm_mul_ps(a, b);
    // (x + z, y + w, ...) then the two halves.
    const __m128 s = _mm_add_ps(p, _mm_movehl_ps(p, p));
    return _mm_add_ss(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
}
inline float dot(const float4& a, const float4& b)
{
    return _mm_cvtss_f32(dot_ps(load(a), load(b)));
}
inline float rsqrt(float v)
{
    const __m128 x = _mm_set_ss(v);
    __m128 e = _mm_rsqrt_ss(x);
    const __m128 half = _mm_set_ss(0.5F);
    const __m128 three = _mm_set_ss(1.5F);
    for (int step = 0; step < 2; ++step)
        e = _mm_mul_ss(e, _mm_sub_ss(three, _mm_mul_ss(_mm_mul_ss(_mm_mul_ss(half, x), e), e)));
    return _mm_cvtss_f32(e);
}
inline float4 normalize(const float4& v)
{
    return mul(v, rsqrt(dot(v, v)));
}
inline float4 qconj(const float4& q)
{
    return store(_mm_xor_ps(load(q), _mm_setr_ps(-0.0F, -0.0F, -0.0F, 0.0F)));
}
inline float4 cross(const float4& a, const float4& b)
{
    const __m128 va = load(a);
    const __m128 vb = load(b);
    const __m128 a1 = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 0, 2, 1)); // (ay, az, ax, aw)
    const __m128 b1 = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 1, 0, 2)); // (bz, bx, by, bw)
    const __m128 a2 = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 1, 0, 2)); // (az, ax, ay, aw)
    const __m128 b2 = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 0, 2, 1)); // (by, bz, bx, bw)
    const __m128 r = _mm_sub_ps(_mm_mul_ps(a1, b1), _mm_mul_ps(a2, b2));
    return store(_mm_and_ps(r, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))));
}
inline float4 min(const float4& a, const float4& b)
{
    return store(_mm_min_ps(load(a), load(b)));
}
inline float4 max(const float4& a, const float4& b)
{
    return store(_mm_max_ps(load(a), load(b)));
}
inline float4 rcp_estimate(const float4& v)
{
    return store(_mm_rcp_ps(load(v)));
}
inline float4 qmul(const float4& a, const float4& b)
{
    const __m128 va = load(a);
    const __m128 vb = load(b);
    const __m128 aw = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 ax = _mm_shuffle_ps(va, va, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 ay = _mm_shuffle_ps(va, va, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 az = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 2, 2, 2));
    // Lane by lane the terms of the scalar twin, in its order.
    const __m128 t0 = _mm_mul_ps(aw, vb);                                              // aw·(bx, by, bz, bw)
    const __m128 t1 = _mm_mul_ps(ax, _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(0, 1, 2, 3))); // ax·(bw, bz, by, bx)
    const __m128 t2 = _mm_mul_ps(ay, _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(1, 0, 3, 2))); // ay·(bz, bw, bx, by)
    const __m128 t3 = _mm_mul_ps(az, _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1))); // az·(by, bx, bw, bz)
    const __m128 s1 = _mm_setr_ps(1.0F, -1.0F, 1.0F, -1.0F);
    const __m128 s2 = _mm_setr_ps(1.0F, 1.0F, -1.0F, -1.0F);
    const __m128 s3 = _mm_setr_ps(-1.0F, 1.0F, 1.0F, -1.0F);
    __m128 r = _mm_add_ps(t0, _mm_mul_ps(t1, s1));
    r = _mm_add_ps(r, _mm_mul_ps(t2, s2));
    r = _mm_add_ps(r, _mm_mul_ps(t3, s3));
    return store(r);
}
#include "Runtime/animator/math/XformTwin.inc"
} // namespace sse2
namespace simd = sse2;
#else
namespace simd = scalar;
#endif

// True when the sign bit of v is set (negative values and -0).
inline bool SignBitSet(float v)
{
    return std::signbit(v);
}
} // namespace math
} // namespace tarvel
