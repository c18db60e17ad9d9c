/*
 * Checks the bit-packed storage of mesh data from the bottom up: first the integer, float and
 * quaternion packers alone, then bone weights, then whole meshes encoded, written, read and
 * decoded. Where the packing fixes a result, the raw codes and widths are compared; where
 * quantising loses precision, a tolerance is used. The last test damages one field at a time in a
 * well-formed compressed mesh and expects the loader to refuse the whole mesh, then loads the
 * undamaged one as a control.
 */
#include <cmath>

#include "tests/meshes/MeshTestSupport.h"

namespace
{
std::vector<uint32_t> Decoded(const PackedIntBits& vector)
{
    // Decode is given no size and writes m_NumItems values, so the buffer is sized from that count
    // first.
    std::vector<uint32_t> values(vector.m_NumItems);
    vector.Decode(values.data());
    return values;
}
} // namespace

TEST(PackedBits, IntegerWidthsFollowTheLargestValue)
{
    struct Case
    {
        std::vector<uint16_t> values;
        int bits;
        size_t bytes;
    };
    // The width is the number of bits in the largest value, and the data is rounded up to whole
    // bytes: 256 needs 9 bits, two values take 18 bits, so 3 bytes. All zeros, or no values, need
    // no bits and store nothing.
    const Case cases[] = {
        {{0, 0, 0}, 0, 0}, {{1, 255, 3}, 8, 3}, {{256, 0}, 9, 3}, {{65535}, 16, 2}, {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        PackedIntBits packed;
        packed.Encode(c.values.data(), int(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bits);
        EXPECT_EQ(packed.m_Data.Size(), c.bytes);
        std::vector<uint16_t> back(c.values.size());
        packed.Decode(back.data());
        EXPECT_EQ(back, c.values);
    }
    // The largest 32-bit value takes the full width of 32, and the small value after it must still
    // come back unchanged.
    const uint32_t largest[2] = {4294967295u, 7};
    PackedIntBits wide;
    wide.Encode(largest, 2);
    EXPECT_EQ(wide.m_BitSize, 32);
    EXPECT_EQ(Decoded(wide), (std::vector<uint32_t>{4294967295u, 7}));
}

TEST(PackedBits, FloatCodesWidthAdjustmentAndConstantVectors)
{
    const float uvs[4] = {0, 4, 1, 2};
    PackedFloatBits adjusted;
    // Two floats per item, items 8 bytes apart, two items, 16 bits asked for, with adjustment on.
    // The values span 4, which adds log2(4) = 2 bits and gives 18; the span of 1 below adds none.
    adjusted.Encode(uvs, 2, 8, 2, 16, true);
    EXPECT_EQ(adjusted.m_BitSize, 18);
    const float unit[2] = {0, 1};
    PackedFloatBits plain;
    plain.Encode(unit, 2, 8, 1, 16, true);
    EXPECT_EQ(plain.m_BitSize, 16);
    float back[2];
    plain.Decode(back, 2, 8);
    // The two ends of the range come back exactly, so plain equality is right here.
    EXPECT_EQ(back[0], 0.0F);
    EXPECT_EQ(back[1], 1.0F);

    // A zero range: the adjusted width would be far below 0; it is clamped, nothing is stored
    // and every value decodes as the start (not 0/0).
    const float same[3] = {2.5F, 2.5F, 2.5F};
    PackedFloatBits constant;
    constant.Encode(same, 1, 4, 3, 16, true);
    EXPECT_EQ(constant.m_BitSize, 0);
    EXPECT_EQ(constant.m_Data.Size(), 0u);
    // Filled with -1 so that an entry Decode fails to write would show, even though no data is
    // stored.
    float decoded[3] = {-1, -1, -1};
    constant.Decode(decoded, 1, 4);
    for (float value : decoded)
        EXPECT_EQ(value, 2.5F);
    // A zero range at a non-zero width decodes as the start too.
    PackedFloatBits zeroRange;
    // With the last argument false the width stays at the 8 bits asked for, although the values
    // span nothing.
    zeroRange.Encode(same, 1, 4, 3, 8, false);
    EXPECT_EQ(zeroRange.m_BitSize, 8);
    zeroRange.Decode(decoded, 1, 4);
    EXPECT_EQ(decoded[1], 2.5F);
}

TEST(PackedBits, QuaternionHeaderAndCodes)
{
    const Quaternionf q = {0.0F, 0.0F, 0.0F, -1.0F};
    PackedQuatBits packed;
    packed.Encode(&q, 1);
    ASSERT_EQ(packed.m_Data.Size(), 4u);
    uint32_t word = 0;
    // One quaternion fills 32 bits: a 3-bit header and codes of 9, 10 and 10 bits for x, y and z.
    // There is no code for w, which has to be rebuilt.
    std::memcpy(&word, packed.m_Data.Data(), 4);
    EXPECT_EQ(word & 7u, 7u);
    // Zero lies in the middle of the range, at 255.5 of 511, which is not a whole code. It is cut
    // to 255, and in the 10-bit fields 511.5 is cut to 511.
    EXPECT_EQ((word >> 3) & 0x1FFu, 255u);
    EXPECT_EQ((word >> 12) & 0x3FFu, 511u);
    EXPECT_EQ((word >> 22) & 0x3FFu, 511u);
    Quaternionf back;
    packed.Decode(&back);
    // The cut-off half step brings zero back as a slightly negative number, so the test asks for a
    // small value below 0 and not for 0.
    EXPECT_LT(back.x, 0.0F);
    EXPECT_GT(back.x, -0.01F);
    EXPECT_NEAR(back.w, -1.0F, 1e-4F);
}

TEST_F(MeshTest, BoneWeightCodes)
{
    struct Case
    {
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float decoded[4];
    };
    // Weights are coded in 31sts, and a vertex's codes end once they add up to 31 or after three.
    // 0.5 gives 15 (from 15.5), then 16 completes the sum. Four quarters give 7, 7, 7, and the
    // fourth is left out and decoded as 31 - 21 = 10. All-zero weights become a full 31 on the
    // first bone.
    const Case cases[] = {
        {{{0.5F, 0.5F, 0, 0}, {3, 4, 0, 0}}, {15, 16}, {3, 4}, {15 / 31.0F, 16 / 31.0F, 0, 0}},
        {{{0.25F, 0.25F, 0.25F, 0.25F}, {1, 2, 3, 4}},
         {7, 7, 7},
         {1, 2, 3, 4},
         {7 / 31.0F, 7 / 31.0F, 7 / 31.0F, 10 / 31.0F}},
        {{{0, 0, 0, 0}, {6, 0, 0, 0}}, {31}, {6}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh({Vector3f(0, 0, 0)}, {0, 0, 0});
        ASSERT_TRUE(mesh->SetBoneWeights(&c.influence, 1));
        CompressedMesh compressed;
        EncodeCompressedMesh(compressed, *mesh, 1);
        EXPECT_EQ(Decoded(compressed.m_Weights), c.weights);
        // Bones are stored for the omitted fourth weight too: the second case has three weight
        // codes but four bone indices.
        EXPECT_EQ(Decoded(compressed.m_BoneIndices), c.bones);
        Mesh* decoded = NewMesh();
        ASSERT_TRUE(DecodeCompressedMesh(compressed, *decoded));
        ASSERT_EQ(decoded->GetSkin().Size(), 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(decoded->GetSkin()[0].weight[k], c.decoded[k]) << k;
        EXPECT_EQ(decoded->GetSkin()[0].boneIndex[0], int(c.bones[0]));
    }
}

TEST_F(MeshTest, CompressedRoundTripOfEveryChannel)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    // The second normal points along negative z. Its x and y are the same as those of the first,
    // so only a kept sign can tell the two apart.
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0.6F, 0.8F, 0),
                                 Vector3f(0, 0, 1)};
    mesh->SetNormals(normals, 4);
    const Vector4f tangents[4] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1),
                                  Vector4f(0, 0, 1, 1)};
    mesh->SetTangents(tangents, 4);
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh->SetUV(0, uv, 4);
    mesh->SetUV(1, uv, 4);
    const ColorRGBAByte colors[4] = {ColorRGBAByte(1, 2, 3, 4), ColorRGBAByte(5, 6, 7, 8),
                                     ColorRGBAByte(9, 10, 11, 12), ColorRGBAByte(13, 14, 15, 16)};
    mesh->SetColors32(colors, 4);
    // Must be set before WriteBytes, since it is the mesh's own setting that makes it write the
    // compressed form.
    mesh->SetMeshCompression(1);

    Mesh* read = NewMesh();
    LogCapture log;
    ReadBytes(*read, WriteBytes(*mesh));
    EXPECT_EQ(log.Text(), "");
    ASSERT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(read->GetChannelMask(), kVertexChannelAllMask);
    Vector3f n[4];
    read->GetNormals(n);
    EXPECT_NEAR(n[1].z, -1.0F, 1e-2F);
    EXPECT_NEAR(n[2].y, 0.8F, 1e-2F);
    Vector4f t[4];
    read->GetTangents(t);
    // The tangent's w is just a sign, so it is compared exactly, while the direction is allowed a
    // small error.
    EXPECT_EQ(t[0].w, -1.0F);
    EXPECT_EQ(t[3].w, 1.0F);
    EXPECT_NEAR(t[3].z, 1.0F, 1e-2F);
    ColorRGBAByte c[4];
    read->GetColors32(c);
    EXPECT_EQ(c[2], ColorRGBAByte(9, 10, 11, 12));
    DynamicArray<uint32_t> triangles;
    read->GetTriangles(triangles, 0);
    EXPECT_EQ(triangles.Size(), 6u);

    // UV1 without UV0 cannot be stored.
    Mesh* onlySecond = NewMesh(QuadPositions(), {});
    onlySecond->SetUV(1, uv, 4);
    CompressedMesh compressed;
    EncodeCompressedMesh(compressed, *onlySecond, 1);
    EXPECT_TRUE(
        log.Contains("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                     "channel. UVs will be dropped."));
    // Encoding goes on without the UVs, leaving the vector empty rather than holding the second
    // set as if it were the first.
    EXPECT_EQ(compressed.m_UV.m_NumItems, 0u);
}

// The decoder takes nothing from the stream on trust: widths, counts and the weight walk are
// checked against each other and the data, and a mesh that fails loads empty.
TEST_F(MeshTest, DamagedCompressedMeshesLoadEmpty)
{
    Mesh* source = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    source->SetNormals(normals, 4);
    // Vertex 1 has two weights and the others one, so the weight stream is 31, 15, 16, 31, 31:
    // five codes for four vertices. Cutting it to 3 codes, as a case below does, covers just the
    // first two vertices.
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{0.5F, 0.5F, 0, 0}, {0, 1, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    source->SetBoneWeights(skin, 4);
    CompressedMesh good;
    EncodeCompressedMesh(good, *source, 1);

    struct Case
    {
        const char* name;
        void (*damage)(CompressedMesh&);
    };
    // Each entry spoils one thing. 33 is one above the widest code. Six indices of at most 3 take
    // 2 bits each and fit in 2 bytes, while 600 would need 150.
    const Case cases[] = {
        {"bit size above 32", [](CompressedMesh& m) { m.m_Vertices.m_BitSize = 33; }},
        {"more codes than data", [](CompressedMesh& m) { m.m_Triangles.m_NumItems = 600; }},
        {"normal count", [](CompressedMesh& m) { m.m_Normals.m_NumItems = 4; }},
        {"normal signs short", [](CompressedMesh& m) { m.m_NormalSigns.m_NumItems = 2; }},
        {"uv count",
         [](CompressedMesh& m)
         {
             m.m_UV.m_NumItems = 6;
             // Codes of width 0 need no data, so a length check accepts any count. What is left to
             // refuse it is the comparison with the vertices: six floats are not a set of pairs
             // for four of them.
             m.m_UV.m_BitSize = 0;
         }},
        {"colour count",
         [](CompressedMesh& m)
         {
             m.m_Colors.m_NumItems = 40;
             m.m_Colors.m_BitSize = 0;
         }},
        {"weights for fewer vertices", [](CompressedMesh& m) { m.m_Weights.m_NumItems = 3; }},
        {"bone indices short", [](CompressedMesh& m) { m.m_BoneIndices.m_NumItems = 2; }},
        {"huge zero-width vertex count",
         [](CompressedMesh& m)
         {
             // Three floats per position make this a billion vertices backed by no data at all. It
             // has to be refused before anything is allocated from the count.
             m.m_Vertices.m_NumItems = 3000000000u;
             m.m_Vertices.m_BitSize = 0;
         }},
        {"huge zero-width normal sign count",
         [](CompressedMesh& m)
         {
             m.m_NormalSigns.m_NumItems = 0x40000000u;
             m.m_NormalSigns.m_BitSize = 0;
         }},
        {"index past the vertices",
         [](CompressedMesh& m)
         {
             // The stream itself is well formed, but 9 is past the last vertex, 3, so the decoded
             // values have to be checked as well as the widths and counts.
             const uint16_t indices[3] = {0, 1, 9};
             m.m_Triangles.Encode(indices, 3);
         }},
    };
    for (const Case& c : cases)
    {
        MeshFileFixture fixture;
        fixture.meshCompression = 1;
        fixture.subMeshes.assign(1, SubMesh());
        fixture.subMeshes[0].indexCount = 6;
        // A fresh copy for every case, so damage never carries over to the next one.
        fixture.compressed = good;
        c.damage(fixture.compressed);
        // This case stores three indices, so the submesh is cut to match. Otherwise the differing
        // counts could be the reason for the refusal.
        if (std::string(c.name) == "index past the vertices")
            fixture.subMeshes[0].indexCount = 3;
        LogCapture log;
        Mesh* mesh = LoadFixture(fixture);
        EXPECT_TRUE(log.Contains("cannot be loaded")) << c.name << ": " << log.Text();
        // Vertices, indices and skin must all be empty: a mesh that fails late may not keep the
        // parts decoded before.
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << c.name;
        EXPECT_EQ(mesh->GetIndexCount(), 0u) << c.name;
        EXPECT_TRUE(mesh->GetSkin().Empty()) << c.name;
    }

    // The control: the same fixture with the stream unharmed loads without a message, so the
    // refusals above come from the damage and not from the setup.
    MeshFileFixture fixture;
    fixture.meshCompression = 1;
    fixture.subMeshes.assign(1, SubMesh());
    fixture.subMeshes[0].indexCount = 6;
    fixture.compressed = good;
    LogCapture log;
    Mesh* mesh = LoadFixture(fixture);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    // The second weight of vertex 1 went in as 0.5 and was coded as 16, so it returns as 16/31.
    EXPECT_EQ(mesh->GetSkin()[1].weight[1], 16 / 31.0F);
}
