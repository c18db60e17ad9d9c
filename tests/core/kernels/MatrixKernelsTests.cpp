/*
 * Compares the 4x4 matrix kernels with each other, with hand-written products and with a plain
 * double-precision reference. Small wrappers give the five ways of multiplying one signature, so
 * the product tests loop over a single table. Other tests cover output written over an input,
 * arrays of zero, one and three matrices, copying and transposing, and writes past the output,
 * which show up as changed guard bytes. Matrices are sixteen floats stored column by column.
 */
#include "Runtime/core/kernels/MatrixKernels.h"

#include <array>
#include <gtest/gtest.h>

#include "tests/core/kernels/KernelTestSupport.h"

namespace
{
typedef std::array<float, 16> M16;

// The tests rely on a Matrix4x4f being laid out as sixteen consecutive floats. A null pointer
// stays null, which the calls with count 0 use.
Matrix4x4f* AsMatrix(float* f)
{
    return reinterpret_cast<Matrix4x4f*>(f);
}
const Matrix4x4f* AsMatrix(const float* f)
{
    return reinterpret_cast<const Matrix4x4f*>(f);
}

const M16 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Every way of forming one product a * b, so each product case runs through all of them.
typedef void (*Product)(const float* a, const float* b, float* out);
void Single(const float* a, const float* b, float* out)
{
    MultiplyMatrices4x4NEON(AsMatrix(a), AsMatrix(b), AsMatrix(out));
}
void SingleScalar(const float* a, const float* b, float* out)
{
    MultiplyMatrices4x4VFP(AsMatrix(a), AsMatrix(b), AsMatrix(out));
}
void Array(const float* a, const float* b, float* out)
{
    MultiplyMatrixArray4x4NEON(AsMatrix(a), AsMatrix(b), AsMatrix(out), 1);
}
void ArrayScalar(const float* a, const float* b, float* out)
{
    MultiplyMatrixArray4x4VFP(AsMatrix(a), AsMatrix(b), AsMatrix(out), 1);
}
// The kernel forms base * (a * b), so an identity base leaves the plain product and lets it share
// the other kernels' cases.
void WithIdentityBase(const float* a, const float* b, float* out)
{
    MultiplyMatrixArrayWithBaseNEON(AsMatrix(kIdentity.data()), AsMatrix(a), AsMatrix(b), AsMatrix(out), 1);
}

// The agreement test below sizes its results for five entries and measures them against entry 0,
// so a new entry needs those counts raised.
const struct
{
    const char* name;
    Product product;
} kProducts[] = {{"MultiplyMatrices4x4NEON", Single},
                 {"MultiplyMatrices4x4VFP", SingleScalar},
                 {"MultiplyMatrixArray4x4NEON", Array},
                 {"MultiplyMatrixArray4x4VFP", ArrayScalar},
                 {"MultiplyMatrixArrayWithBaseNEON", WithIdentityBase}};

// Element (row, c) sits at row + 4 * c. Sums are kept in double and rounded to float once at the
// end. For row 0 and column 3 the sum is a[0]*b[12] + a[4]*b[13] + a[8]*b[14] + a[12]*b[15]; with
// T and S from the first test that is 0 + 0 + 0 + 1*1 = 1.
M16 Reference(const M16& a, const M16& b)
{
    M16 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(a[row + 4 * k]) * double(b[k + 4 * c]);
            r[row + 4 * c] = float(s);
        }
    return r;
}

// The same seed gives the same matrix again, with values between -2 and 2, so a failure can be
// repeated.
M16 Random(uint32_t seed)
{
    std::vector<float> v = RandomFloats(16, seed);
    M16 m;
    std::copy(v.begin(), v.end(), m.begin());
    return m;
}
} // namespace

TEST(MatrixKernels, ProductsOfKnownMatrices)
{
    const M16 t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const M16 s = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const M16 a = Random(3);
    // T moves by (1, 2, 3) and S scales by 2. T * S keeps the translation 1, 2, 3, while S * T
    // doubles it to 2, 4, 6, so swapped operands are caught.
    const struct
    {
        const char* what;
        M16 lhs, rhs, expected;
    } cases[] = {
        {"T * S", t, s, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}},
        {"S * T", s, t, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}},
        {"A * I", a, kIdentity, a},
        {"I * A", kIdentity, a, a},
    };
    for (const auto& p : kProducts)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(p.name) + ": " + c.what);
            M16 out;
            p.product(c.lhs.data(), c.rhs.data(), out.data());
            // Exact comparison works because the numbers are small integers, or random values
            // multiplied by 1 and added to zeros, neither of which rounds.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(out[i], c.expected[i]) << "element " << i;
        }
}

TEST(MatrixKernels, VectorAndScalarFormsAgreeOnRandomMatrices)
{
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        const M16 a = Random(seed), b = Random(seed + 100);
        const M16 expected = Reference(a, b);
        M16 results[5];
        for (int p = 0; p < 5; ++p)
            kProducts[p].product(a.data(), b.data(), results[p].data());
        for (int p = 0; p < 5; ++p)
            for (int i = 0; i < 16; ++i)
            {
                // Kernels may differ from the first one by a single representable float, as they
                // may round intermediate sums differently.
                EXPECT_LE(UlpDistance(results[p][i], results[0][i]), 1)
                    << kProducts[p].name << " element " << i;
                // An element is at most 4 * 2 * 2 = 16 in size, where neighbouring floats are
                // about 1e-6 apart, so 1e-5 leaves room for a few rounding steps.
                EXPECT_NEAR(results[p][i], expected[i], 1e-5f) << kProducts[p].name << " element " << i;
            }
    }
}

TEST(MatrixKernels, OutputMayBeAnInput)
{
    const M16 a = Random(11), b = Random(12);
    for (const auto& p : kProducts)
    {
        SCOPED_TRACE(p.name);
        // Each aliased call gets its own copy, since it destroys its input. A kernel that stored a
        // column before it had read everything it needs would differ from the separate output. The
        // square case has both inputs and the output in one place.
        M16 separate, intoA = a, intoB = b, square = a, squareSeparate;
        p.product(a.data(), b.data(), separate.data());
        p.product(intoA.data(), b.data(), intoA.data());
        p.product(a.data(), intoB.data(), intoB.data());
        p.product(square.data(), square.data(), square.data());
        p.product(a.data(), a.data(), squareSeparate.data());
        EXPECT_EQ(intoA, separate);
        EXPECT_EQ(intoB, separate);
        EXPECT_EQ(square, squareSeparate);
    }
}

TEST(MatrixKernels, ArrayProductsWriteExactlyCountMatrices)
{
    const int count = 3;
    const std::vector<float> a = RandomFloats(16 * count, 21), b = RandomFloats(16 * count, 22);
    const M16 base = Random(23);
    for (int n : {0, 1, count})
    {
        SCOPED_TRACE(n);
        // 64 bytes per matrix. With n = 0 the region is empty and the two guards touch, so even
        // one byte written at the output pointer is noticed.
        GuardedBuffer vec(16 * sizeof(float) * n), sca(16 * sizeof(float) * n), based(16 * sizeof(float) * n);
        // With count 0 nothing may be read either, so the inputs are null.
        const float* pa = n ? a.data() : nullptr;
        const float* pb = n ? b.data() : nullptr;
        MultiplyMatrixArray4x4NEON(AsMatrix(pa), AsMatrix(pb), static_cast<Matrix4x4f*>(vec.data()), n);
        MultiplyMatrixArray4x4VFP(AsMatrix(pa), AsMatrix(pb), static_cast<Matrix4x4f*>(sca.data()), n);
        MultiplyMatrixArrayWithBaseNEON(AsMatrix(n ? base.data() : nullptr), AsMatrix(pa), AsMatrix(pb),
                                        static_cast<Matrix4x4f*>(based.data()), n);
        for (GuardedBuffer* out : {&vec, &sca, &based})
            EXPECT_TRUE(n ? out->GuardsIntact() : out->Untouched());
        for (int i = 0; i < n; ++i)
        {
            M16 ma, mb;
            std::copy(a.begin() + 16 * i, a.begin() + 16 * (i + 1), ma.begin());
            std::copy(b.begin() + 16 * i, b.begin() + 16 * (i + 1), mb.begin());
            // The base is applied on the left of the finished product, base * (a * b), the order
            // the kernel has to keep.
            const M16 product = Reference(ma, mb), withBase = Reference(base, product);
            for (int e = 0; e < 16; ++e)
            {
                EXPECT_NEAR(vec.floats()[16 * i + e], product[e], 1e-5f);
                // Exact equality, stricter than the one-step difference allowed between the
                // kernels in the random matrix test.
                EXPECT_EQ(sca.floats()[16 * i + e], vec.floats()[16 * i + e]);
                // The second product lets elements grow to 4 * 2 * 16 = 128, where floats lie
                // about 8e-6 apart, hence a tolerance ten times wider than for the plain product.
                EXPECT_NEAR(based.floats()[16 * i + e], withBase[e], 1e-4f);
            }
        }
    }
}

TEST(MatrixKernels, WithBaseWrittenOverItsFirstArrayMatchesASeparateOutput)
{
    const int count = 4;
    const M16 base = Random(31);
    std::vector<float> a = RandomFloats(16 * count, 32);
    const std::vector<float> b = RandomFloats(16 * count, 33);
    std::vector<float> separate(16 * count);
    // The separate result has to be computed first, because the next call overwrites a, its own
    // input.
    MultiplyMatrixArrayWithBaseNEON(AsMatrix(base.data()), AsMatrix(a.data()), AsMatrix(b.data()),
                                    AsMatrix(separate.data()), count);
    MultiplyMatrixArrayWithBaseNEON(AsMatrix(base.data()), AsMatrix(a.data()), AsMatrix(b.data()),
                                    AsMatrix(a.data()), count);
    EXPECT_EQ(a, separate);
}

TEST(MatrixKernels, CopyAndTranspose)
{
    const M16 m = Random(41);
    M16 copy;
    CopyMatrixNEON(AsMatrix(m.data()), AsMatrix(copy.data()));
    EXPECT_EQ(copy, m);

    M16 t;
    TransposeMatrix4x4NEON(AsMatrix(m.data()), AsMatrix(t.data()));
    // Row and column change places: for r = 0 and c = 1, t[4] must equal m[1].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t[r + 4 * c], m[c + 4 * r]);

    // In place, elements such as 1 and 4 must be swapped without losing either. Transposing a
    // second time has to bring back the original exactly.
    M16 inPlace = m;
    TransposeMatrix4x4NEON(AsMatrix(inPlace.data()), AsMatrix(inPlace.data()));
    EXPECT_EQ(inPlace, t);
    TransposeMatrix4x4NEON(AsMatrix(inPlace.data()), AsMatrix(inPlace.data()));
    EXPECT_EQ(inPlace, m);
}

TEST(MatrixKernels, SingleMatrixKernelsWriteOnlyTheirSixtyFourBytes)
{
    const M16 a = Random(51), b = Random(52);
    // Lambdas without captures convert to plain function pointers, so two-input and one-input
    // kernels fit one table; the one-input kernels ignore y.
    const struct
    {
        const char* name;
        void (*run)(const M16& a, const M16& b, void* out);
    } kernels[] = {
        {"MultiplyMatrices4x4NEON", [](const M16& x, const M16& y, void* out)
         { MultiplyMatrices4x4NEON(AsMatrix(x.data()), AsMatrix(y.data()), static_cast<Matrix4x4f*>(out)); }},
        {"MultiplyMatrices4x4VFP", [](const M16& x, const M16& y, void* out)
         { MultiplyMatrices4x4VFP(AsMatrix(x.data()), AsMatrix(y.data()), static_cast<Matrix4x4f*>(out)); }},
        {"CopyMatrixNEON", [](const M16& x, const M16&, void* out)
         { CopyMatrixNEON(AsMatrix(x.data()), static_cast<Matrix4x4f*>(out)); }},
        {"TransposeMatrix4x4NEON", [](const M16& x, const M16&, void* out)
         { TransposeMatrix4x4NEON(AsMatrix(x.data()), static_cast<Matrix4x4f*>(out)); }},
    };
    for (const auto& k : kernels)
    {
        // Exactly one matrix, 16 floats of 4 bytes. Values are checked in the tests above; here
        // just the guard bytes matter.
        GuardedBuffer out(64);
        k.run(a, b, out.data());
        EXPECT_TRUE(out.GuardsIntact()) << k.name;
    }
}
