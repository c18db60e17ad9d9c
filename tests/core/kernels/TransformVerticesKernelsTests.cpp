/*
 * Checks two families of vertex transform kernels, one for packed 3D records and one for sprite
 * vertices. The table-driven tests run each of the 18 NEON entries and its scalar counterpart on
 * the same random records, then compare both with a plain reference built from Point and
 * Direction. EntryLayout turns a table index into sizes and offsets, and the reference and the
 * comparison both depend on that mapping. The sprite tests work out their expected values in
 * place. Outputs go into guarded buffers, so writing outside the expected size counts as a failure
 * even when the values are right.
 */
#include "Runtime/core/kernels/TransformVerticesKernels.h"

#include <gtest/gtest.h>

#include "tests/core/kernels/KernelTestSupport.h"

namespace
{
// Order matters, because the tests pair this table with TransformVerticesNEONTable by index. The
// index is six times the group (position, then with normal, then with tangent too) plus the copied
// bytes divided by four. Index 9 is TransformVerticesPN12VFP: 6 + 12 / 4.
const TransformVerticesFunction kScalarTable[18] = {
    TransformVerticesP0VFP,    TransformVerticesP4VFP,    TransformVerticesP8VFP,   TransformVerticesP12VFP,
    TransformVerticesP16VFP,   TransformVerticesP20VFP,   TransformVerticesPN0VFP,  TransformVerticesPN4VFP,
    TransformVerticesPN8VFP,   TransformVerticesPN12VFP,  TransformVerticesPN16VFP, TransformVerticesPN20VFP,
    TransformVerticesPNT0VFP,  TransformVerticesPNT4VFP,  TransformVerticesPNT8VFP, TransformVerticesPNT12VFP,
    TransformVerticesPNT16VFP, TransformVerticesPNT20VFP,
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Views the 16 floats in place without copying, so the array has to outlive the kernel call.
const Matrix4x4f* AsMatrix(const float* f)
{
    return reinterpret_cast<const Matrix4x4f*>(f);
}

// Sizes in bytes for one table index. Entry 9 gives group 1, 12 copied bytes and an output of 12 +
// 12 + 12 = 36; entry 17 gives group 2, 20 copied bytes and 12 + 12 + 20 + 16 = 60.
struct EntryLayout
{
    // Members are initialised in declaration order and outSize reads the other two, so it has to
    // stay last.
    int group, copied, outSize;
    explicit EntryLayout(int entry)
        : group(entry / 6), copied(4 * (entry % 6)),
          outSize(12 + (group ? 12 : 0) + copied + (group == 2 ? 16 : 0))
    {
    }
};

// The matrix is column-major: the axes start at m[0], m[4] and m[8], the translation at m[12]. The
// fourth row is ignored, so there is no perspective divide.
void Point(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[12 + r] + m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
}
// Leaves out the translation, since normals and tangents have no position. The result is not
// normalised, so a kernel that rescaled its normals would miss the tolerance.
void Direction(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
}

// The packed output that the definition gives for input records laid out as
// position, normal, copied block, tangent (each present as the entry needs), then padding.
std::vector<unsigned char> Reference(const EntryLayout& e, const float* m,
                                     const std::vector<unsigned char>& in, int stride)
{
    const size_t count = in.size() / stride;
    std::vector<unsigned char> out(count * e.outSize);
    for (size_t v = 0; v < count; ++v)
    {
        const unsigned char* s = &in[v * stride];
        unsigned char* d = &out[v * e.outSize];
        // Holds position and normal together (six floats), and is reused later for the four floats
        // of the tangent.
        float f[8];
        memcpy(f, s, e.group ? 24 : 12);
        float r[4];
        Point(m, f, r);
        memcpy(d, r, 12);
        int at = 12;
        if (e.group > 0)
        {
            Direction(m, f + 3, r);
            memcpy(d + at, r, 12);
            at += 12;
        }
        // Attributes sit at the same offset in the input and output records, so one running offset
        // serves both. Only the padding at the end of the input stride is dropped.
        memcpy(d + at, s + at, e.copied);
        at += e.copied;
        if (e.group == 2)
        {
            memcpy(f, s + at, 16);
            Direction(m, f, r);
            // The tangent's w passes through unchanged; only xyz are rotated.
            r[3] = f[3];
            memcpy(d + at, r, 16);
        }
    }
    return out;
}

// Uses the bytes of random floats, so every aligned attribute reads as a valid float. The float
// count is rounded up to cover odd sizes: 21 bytes need (21 + 3) / 4 = 6 floats.
std::vector<unsigned char> RandomRecords(size_t count, int stride, uint32_t seed)
{
    std::vector<float> f = RandomFloats((count * stride + 3) / 4, seed);
    std::vector<unsigned char> bytes(count * stride);
    memcpy(bytes.data(), f.data(), bytes.size());
    return bytes;
}
} // namespace

TEST(TransformVerticesKernels, EveryTableEntryMatchesItsScalarTwinAndTheDefinition)
{
    const std::vector<float> m = RandomFloats(16, 5);
    for (int entry = 0; entry < 18; ++entry)
    {
        const EntryLayout e(entry);
        const int copyOffset = e.group ? 24 : 12;
        // A tight stride (exactly sized input, so an over-read shows under the address
        // sanitizer) and one with unread bytes after the attributes.
        for (int stride : {e.outSize, e.outSize + 8})
            for (size_t count : {1u, 2u, 5u})
            {
                SCOPED_TRACE("entry " + std::to_string(entry) + " stride " + std::to_string(stride) + " x" +
                             std::to_string(count));
                const std::vector<unsigned char> in =
                    RandomRecords(count, stride, uint32_t(entry * 97 + stride + count));
                const std::vector<unsigned char> expected = Reference(e, m.data(), in, stride);
                // Streams that an entry lacks are passed as null. For entry 17 the copied block
                // starts at byte 24 of the first record and the tangent at byte 44.
                const void* copySrc = e.copied ? &in[copyOffset] : nullptr;
                const void* tangentSrc = e.group == 2 ? &in[copyOffset + e.copied] : nullptr;
                // Sized for packed output. With the wider input stride, a kernel that advanced its
                // output by the input stride would run into the guard.
                GuardedBuffer vec(expected.size()), sca(expected.size());
                TransformVerticesNEONTable[entry](in.data(), in.data() + in.size(), copySrc,
                                                  AsMatrix(m.data()), vec.data(), stride, tangentSrc);
                kScalarTable[entry](in.data(), in.data() + in.size(), copySrc, AsMatrix(m.data()), sca.data(),
                                    stride, tangentSrc);
                EXPECT_TRUE(vec.GuardsIntact());
                EXPECT_TRUE(sca.GuardsIntact());
                for (size_t v = 0; v < count; ++v)
                {
                    const size_t base = v * e.outSize;
                    for (int k = 0; k < e.outSize; k += 4)
                    {
                        // For entry 9 the words at 24, 28 and 32 are copied data; those at 0 to 20
                        // are transformed floats and get a tolerance.
                        const bool copied = k >= copyOffset && k < copyOffset + e.copied;
                        if (copied)
                        {
                            // Colours and texture coordinates are moved, never interpreted.
                            EXPECT_EQ(0, memcmp(vec.bytes() + base + k, &expected[base + k], 4))
                                << "byte " << base + k;
                            EXPECT_EQ(0, memcmp(sca.bytes() + base + k, &expected[base + k], 4))
                                << "byte " << base + k;
                            continue;
                        }
                        float want, gotVec, gotSca;
                        memcpy(&want, &expected[base + k], 4);
                        memcpy(&gotVec, vec.bytes() + base + k, 4);
                        memcpy(&gotSca, sca.bytes() + base + k, 4);
                        // The two kernels may differ by one rounding step. The reference gets a
                        // wider, absolute tolerance because it may round its sums differently.
                        EXPECT_LE(UlpDistance(gotVec, gotSca), 1) << "byte " << base + k;
                        EXPECT_NEAR(gotVec, want, 1e-5f) << "byte " << base + k;
                    }
                }
            }
    }
}

TEST(TransformVerticesKernels, ZeroVerticesWriteNothing)
{
    const float vertex[16] = {};
    for (int entry = 0; entry < 18; ++entry)
        for (TransformVerticesFunction kernel : {TransformVerticesNEONTable[entry], kScalarTable[entry]})
        {
            GuardedBuffer out(0);
            // Start and end are the same valid pointer, so the range is empty. A kernel that
            // handled one vertex before testing for the end would write into the zero-sized
            // buffer.
            kernel(vertex, vertex, vertex, AsMatrix(kIdentity), out.data(), 64, vertex);
            EXPECT_TRUE(out.Untouched()) << "entry " << entry;
        }
}

TEST(TransformVerticesKernels, TableEntryFollowsTheWantedChannels)
{
    const struct
    {
        // Colour counts four bytes and each uv eight, so normal, colour and uv0 give 6 + 12 / 4 =
        // 9. A result of -1 means that no table entry fits the request.
        TransformVerticesChannels wanted; // first stream, normal, colour, uv0, uv1, tangent
        int entry;
    } cases[] = {
        {{true, false, false, false, false, false}, 0},   {{true, false, true, true, true, false}, 5},
        {{true, true, false, true, false, false}, 8},     {{true, true, true, true, false, false}, 9},
        {{true, true, false, false, false, true}, 12},    {{true, true, true, true, true, true}, 17},
        {{false, false, false, false, false, false}, -1}, // a channel in another stream
        {{true, false, false, false, false, true}, -1},   // tangents without normals
        {{true, false, true, false, false, false}, -1},   // colour without the first uv
        {{true, false, true, false, true, false}, -1},    // colour and second uv without the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTransformVerticesTableEntry(c.wanted), c.entry)
            << c.wanted.allInFirstStream << c.wanted.normal << c.wanted.color << c.wanted.texCoord0
            << c.wanted.texCoord1 << c.wanted.tangent;
}

namespace
{
// Five floats without padding, 20 bytes. The test below reads x, y, z and u, v as runs starting at
// the first of each, so the member order has to stay.
struct SpriteVertex
{
    float x, y, z, u, v;
};
} // namespace

TEST(TransformSpriteVertices, KernelsWriteTheirLayoutWithConstantNormalAndTangent)
{
    const uint32_t color = 0x80FF4020u;
    const std::vector<float> random = RandomFloats(16, 9);
    const SpriteVertex in[3] = {{1, 2, 3, 0.25f, 0.75f}, {-1, 0.5f, 0, 1, 0}, {4, -2, 8, 0.5f, 0.125f}};
    // The plain size is 12 for position, 4 for colour and 8 for uv. A normal adds 12, and a
    // tangent another 16.
    const struct
    {
        const char* name;
        TransformSpriteVerticesFunction kernel;
        int outSize;
    } kernels[] = {{"plain", TransformSpriteVerticesNEON, 24},
                   {"normals", TransformSpriteVerticesNormalsNEON, 36},
                   {"normals and tangents", TransformSpriteVerticesNormalsTangentsNEON, 52}};
    // The identity would hide swapped rows and columns; the random matrix brings them out.
    for (const float* m : {kIdentity, random.data()})
        for (const auto& k : kernels)
            for (size_t count : {0u, 1u, 3u})
            {
                SCOPED_TRACE(std::string(k.name) + " x" + std::to_string(count));
                GuardedBuffer out(count * k.outSize);
                k.kernel(in, in + count, AsMatrix(m), out.data(), color);
                EXPECT_TRUE(count ? out.GuardsIntact() : out.Untouched());
                for (size_t v = 0; v < count; ++v)
                {
                    const unsigned char* d = out.bytes() + v * k.outSize;
                    float f[13];
                    // The plain layout has colour and uv straight after the position, so only the
                    // larger ones have a normal to read here.
                    memcpy(f, d, k.outSize > 24 ? 24 : 12);
                    float p[3];
                    Point(m, &in[v].x, p);
                    for (int r = 0; r < 3; ++r)
                        EXPECT_NEAR(f[r], p[r], 1e-5f);
                    int at = 12;
                    if (k.outSize > 24)
                    {
                        // Compared exactly, because the value comes straight from the matrix and
                        // does not depend on the vertex. The identity yields -0 for two
                        // components, which compares equal to 0.
                        for (int r = 0; r < 3; ++r)
                            EXPECT_EQ(f[3 + r], -m[8 + r]); // the matrix's -z axis
                        at = 24;
                    }
                    EXPECT_EQ(0, memcmp(d + at, &color, 4));
                    EXPECT_EQ(0, memcmp(d + at + 4, &in[v].u, 8));
                    if (k.outSize == 52)
                    {
                        float t[4];
                        // The tangent follows position, normal, colour and uv: 12 + 12 + 4 + 8 =
                        // 36. It is the matrix's x axis with a fixed w of -1.
                        memcpy(t, d + 36, 16);
                        EXPECT_EQ(t[0], m[0]);
                        EXPECT_EQ(t[1], m[1]);
                        EXPECT_EQ(t[2], m[2]);
                        EXPECT_EQ(t[3], -1.0f);
                    }
                }
            }
}

TEST(TransformSpriteVertices, ScalarPlainKernelMatchesTheVectorOne)
{
    const std::vector<float> m = RandomFloats(16, 13);
    const std::vector<unsigned char> in = RandomRecords(4, 20, 14);
    GuardedBuffer vec(4 * 24), sca(4 * 24);
    TransformSpriteVerticesNEON(in.data(), in.data() + in.size(), AsMatrix(m.data()), vec.data(),
                                0xDEADBEEFu);
    // Unlike the vector kernel, this one is told where the uv starts (byte 12) and how long a
    // record is (20 bytes).
    TransformSpriteVerticesVFP(in.data(), in.data() + in.size(), in.data() + 12, AsMatrix(m.data()),
                               sca.data(), 20, 0xDEADBEEFu);
    EXPECT_TRUE(sca.GuardsIntact());
    for (int i = 0; i < 4 * 24; i += 4)
    {
        float a, b;
        memcpy(&a, vec.bytes() + i, 4);
        memcpy(&b, sca.bytes() + i, 4);
        // Bytes 0 to 11 of each 24-byte output are the computed position. Colour and uv are only
        // moved, so they must match bit for bit.
        if (i % 24 < 12)
            EXPECT_LE(UlpDistance(a, b), 1) << "byte " << i;
        else
            EXPECT_EQ(0, memcmp(vec.bytes() + i, sca.bytes() + i, 4)) << "byte " << i;
    }
}

TEST(TransformSpriteVertices, ChannelMaskPicksTheKernel)
{
    // A tangent request without a normal falls back to the plain kernel, and bit 0 next to the
    // normal bit does not change the choice.
    const uint32_t normal = 1u << 1, tangent = 1u << 5;
    EXPECT_EQ(GetTransformSpriteVerticesFunction(0), TransformSpriteVerticesNEON);
    EXPECT_EQ(GetTransformSpriteVerticesFunction(tangent), TransformSpriteVerticesNEON);
    EXPECT_EQ(GetTransformSpriteVerticesFunction(normal | 1u), TransformSpriteVerticesNormalsNEON);
    EXPECT_EQ(GetTransformSpriteVerticesFunction(normal | tangent),
              TransformSpriteVerticesNormalsTangentsNEON);
}
