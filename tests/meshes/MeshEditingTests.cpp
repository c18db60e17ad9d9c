/*
 * Drives the mesh's setters and checks what they leave behind. A refused call is judged twice, by
 * the text a LogCapture collected and by the state the mesh kept; an accepted call is judged by
 * reading indices, channels, submesh ranges or bounds back. Meshes come from the MeshTest fixture,
 * which deletes them after each test. Inside a test the steps build on each other, so a block may
 * depend on the vertex count or topology that the previous one left.
 */
#include <cmath>
#include <limits>

#include "tests/meshes/MeshTestSupport.h"

namespace
{
// A std::vector can be compared with a literal list in EXPECT_EQ, and gtest prints both sides on a
// mismatch.
std::vector<uint32_t> ToVector(const DynamicArray<uint32_t>& values)
{
    return std::vector<uint32_t>(values.begin(), values.end());
}
} // namespace

// One mesh runs through all the blocks. Each block has its own LogCapture, so a message from an
// earlier block cannot satisfy a later expectation.
TEST_F(MeshTest, EditingMessagesAndWhatTheyRefuse)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    {
        std::vector<Vector3f> many(65536, Vector3f(0, 0, 0));
        LogCapture log;
        mesh->SetVertices(many.data(), 65536);
        EXPECT_TRUE(
            log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        // The accepted count goes up to 65535, above the 65000 named in the message; 65536 is
        // refused and leaves the four vertices alone.
        mesh->SetVertices(many.data(), 65535);
        EXPECT_EQ(mesh->GetVertexCount(), 65535u);
        // Back to four vertices, because the blocks below need that count: three normals must not
        // match it and two vertices must be too few.
        mesh->SetVertices(QuadPositions().data(), 4);
    }
    {
        LogCapture log;
        // Seven indices do not divide into triangles, but as points each index stands alone, so
        // the same array is accepted. Submesh 0 is a point list from here on.
        const uint32_t seven[7] = {0, 1, 2, 0, 2, 3, 1};
        EXPECT_FALSE(mesh->SetTriangles(seven, 7, 0));
        EXPECT_TRUE(
            log.Contains("Failed setting triangles. The number of supplied triangle indices must be a "
                         "multiple of 3."));
        EXPECT_TRUE(mesh->SetIndices(seven, 7, 0, kPrimitivePoints, 0));
        EXPECT_EQ(mesh->GetSubMeshFast(0).indexCount, 7u);
    }
    {
        LogCapture log;
        // Three normals for four vertices. The refusal must come before the channel is created,
        // otherwise the mesh would hold normals nobody supplied.
        const Vector3f normals[3] = {};
        mesh->SetNormals(normals, 3);
        EXPECT_TRUE(
            log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                         "Mesh.vertices array."));
        EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    }
    {
        LogCapture log;
        // Submesh 0 still holds the point indices, which reach up to 3, so a mesh of two vertices
        // could not serve them.
        const Vector3f two[2] = {};
        mesh->SetVertices(two, 2);
        EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        const uint32_t none[1] = {0};
        // The count says 3 but the array has one element, so the submesh index has to be rejected
        // before the indices are read.
        EXPECT_FALSE(mesh->SetTriangles(none, 3, 5));
        EXPECT_TRUE(log.Contains("Failed setting triangles. Submesh index is out of bounds."));
        // Null is refused here with a count of 3; the next block passes null with a count of 0 to
        // empty a submesh.
        EXPECT_FALSE(mesh->SetTriangles(nullptr, 3, 0));
        EXPECT_TRUE(log.Contains("failed setting triangles. triangles is NULL"));
        const BoneInfluence skin[1] = {};
        EXPECT_FALSE(mesh->SetBoneWeights(skin, 1));
        EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds."));
    }
    {
        LogCapture log;
        // The submesh becomes an empty line list. GetTriangles refuses it for its topology, even
        // though there is no index to return.
        mesh->SetIndices(nullptr, 0, 0, kPrimitiveLines, 0);
        DynamicArray<uint32_t> out;
        mesh->GetTriangles(out, 0);
        EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
        mesh->GetTriangles(out, 3);
        EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
        mesh->GetIndices(out, 3);
        EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds."));
    }
}

// 32-bit script indices: negative values compared as signed would pass "not below the vertex
// count" and then wrap to 65535 in the 16-bit buffer; bounds, skinning and the GPU would read
// past the vertices.
TEST_F(MeshTest, NegativeAndLargeScriptIndicesAreRefused)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    // Read as unsigned, -1 is 4294967295, far above the last vertex, 3.
    const int32_t negative[3] = {0, 1, -1};
    // 65538 cut to 16 bits is 2, a valid vertex of the quad. Only a check made before the
    // narrowing can catch it.
    const uint32_t wrapping[3] = {0, 1, 65536 + 2};
    for (const uint32_t* indices : {reinterpret_cast<const uint32_t*>(negative), wrapping})
    {
        LogCapture log;
        EXPECT_FALSE(mesh->SetTriangles(indices, 3, 0));
        EXPECT_TRUE(
            log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices."));
        // A refused call must leave the previous triangle in place, not a partly written one.
        DynamicArray<uint32_t> triangles;
        mesh->GetTriangles(triangles, 0);
        EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{0, 1, 2}));
    }
}

TEST_F(MeshTest, EditingResults)
{
    Mesh* mesh = NewMesh(QuadPositions(), {});
    const uint32_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 0, kPrimitiveQuads, 0));
    DynamicArray<uint32_t> triangles;
    mesh->GetTriangles(triangles, 0);
    // GetTriangles splits each quad a, b, c, d into a, b, c and a, c, d.
    EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Float colours are clamped to 0..1 and rounded: 1.2 gives 255, -0.3 gives 0, 0.5 * 255 =
    // 127.5 gives 128. NaN has to become 0 explicitly, since converting it to an integer is
    // undefined.
    const ColorRGBAf colors[4] = {ColorRGBAf(1.2F, -0.3F, 0.5F, nan), ColorRGBAf(0, 0, 0, 1),
                                  ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 0)};
    mesh->SetColors(colors, 4);
    ColorRGBAByte stored[4];
    mesh->GetColors32(stored);
    EXPECT_EQ(stored[0], ColorRGBAByte(255, 0, 128, 0));

    const Vector2f uv[4] = {Vector2f(0.25F, 0.5F), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh->SetUV(0, uv, 4);
    mesh->SetUV(1, uv, 4);
    std::vector<Vector3f> five = QuadPositions();
    five.push_back(Vector3f(2, 2, 2));
    // Vertices 3 and 4 of a mesh grown from 3 to 5.
    Mesh* grown = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {});
    grown->SetColors(colors, 3);
    grown->SetUV(0, uv, 3);
    grown->SetUV(1, uv, 3);
    grown->SetVertices(five.data(), 5);
    ColorRGBAByte grownColors[5];
    grown->GetColors32(grownColors);
    // Vertices added by SetVertices start out white rather than with zeroed colours.
    EXPECT_EQ(grownColors[3], ColorRGBAByte(255, 255, 255, 255));
    EXPECT_EQ(grownColors[4], ColorRGBAByte(255, 255, 255, 255));
    Vector2f uv1[5];
    grown->GetUV(1, uv1);
    EXPECT_EQ(uv1[4], Vector2f(0, 0)); // the new first UV is (0, 0) and the second copies it
    // The extent is half the size: x now runs from 0 to 2, so it is 1. SetVertices alone must have
    // refreshed the box.
    EXPECT_EQ(grown->GetLocalAABB().m_Extent.x, 1.0F);

    // Submesh 1 moves behind the new indices of submesh 0.
    Mesh* two = NewMesh(QuadPositions(), {0, 1, 2});
    two->SetSubMeshCount(2);
    const uint32_t second[3] = {1, 2, 3};
    ASSERT_TRUE(two->SetTriangles(second, 3, 1));
    // Offsets are in bytes and indices take two: three indices in submesh 0 put submesh 1 at 3 * 2
    // = 6, and six put it at 12.
    EXPECT_EQ(two->GetSubMeshFast(1).firstByte, 6u);
    const uint32_t six[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(two->SetTriangles(six, 6, 0));
    EXPECT_EQ(two->GetSubMeshFast(1).firstByte, 12u);
    DynamicArray<uint32_t> all;
    // Without a submesh argument the triangles of the submeshes follow one another in submesh
    // order.
    two->GetTriangles(all);
    EXPECT_EQ(ToVector(all), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 2, 3}));
    // The vertex range comes from the indices: 1, 2, 3 start at 1 and span 3 - 1 + 1 = 3 vertices.
    EXPECT_EQ(two->GetSubMeshFast(1).firstVertex, 1u);
    EXPECT_EQ(two->GetSubMeshFast(1).vertexCount, 3u);
}

TEST_F(MeshTest, ClearSubmeshCountAndStreamCompression)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    mesh->SetSubMeshCount(3);
    // Added submeshes are placed at the end of the index data, here after 3 * 2 bytes.
    EXPECT_EQ(mesh->GetSubMeshFast(2).firstByte, 6u);
    // Clear(true) keeps the channel layout with no vertices in it; Clear(false) below drops the
    // layout as well. Both remove the vertices.
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetChannelMask(), kVertexChannelPositionMask);
    mesh->SetVertices(QuadPositions().data(), 4);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetChannelMask(), 0u);

    Mesh* compressed = NewMesh();
    // With stream compression set, SetVertices does nothing and, unlike the refusals above, logs
    // nothing.
    compressed->SetStreamCompression(1);
    LogCapture log;
    compressed->SetVertices(QuadPositions().data(), 4);
    EXPECT_EQ(compressed->GetVertexCount(), 0u);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(MeshTest, RecalculatedNormalsLeaveZeroNormalsZero)
{
    // Vertex 3 is in no triangle; the degenerate triangle adds nothing.
    Mesh* mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(5, 5, 5)},
                         {0, 1, 2, 0, 0, 1});
    mesh->RecalculateNormals();
    Vector3f normals[4];
    mesh->GetNormals(normals);
    // The edges (2, 0, 0) and (0, 2, 0) have the cross product (0, 0, 4), which normalizes to (0,
    // 0, 1).
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    // A zero sum must stay zero; dividing it by its own length would give NaN.
    EXPECT_EQ(normals[3], Vector3f(0, 0, 0));
}

TEST_F(MeshTest, CopyTransformedAndInstantiation)
{
    Mesh* source = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    source->SetNormals(normals, 4);
    source->SetName("shared");
    Matrix4x4f scale;
    scale.SetIdentity();
    // Get takes row, then column: this doubles x and the next line moves y by 5, so vertex 2 at
    // (1, 1, 0) becomes (2, 6, 0).
    scale.Get(0, 0) = 2.0F;
    scale.Get(1, 3) = 5.0F;
    Mesh* copy = NewMesh();
    Mesh::CopyTransformed(*copy, *source, scale);
    Vector3f positions[4];
    copy->GetVertices(positions);
    EXPECT_EQ(positions[2], Vector3f(2, 6, 0));
    Vector3f copiedNormals[4];
    copy->GetNormals(copiedNormals);
    EXPECT_EQ(copiedNormals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(copiedNormals[3], Vector3f(0, 0, 0));
    EXPECT_EQ(copy->GetIndexCount(), 6u);

    Mesh* owner = NewMesh();
    Mesh* instance = Mesh::GetInstantiatedMesh(source, *owner);
    ASSERT_NE(instance, nullptr);
    // The instance was not made by NewMesh, so it is added by hand for TearDown to delete. The
    // assertion above keeps a null out of the list.
    m_Meshes.push_back(instance);
    EXPECT_NE(instance, source);
    EXPECT_STREQ(instance->GetName(), "shared Instance");
    EXPECT_EQ(instance->GetVertexCount(), 4u);
    // A mesh that is already this owner's instance is returned as it is; otherwise each call would
    // make another copy.
    EXPECT_EQ(Mesh::GetInstantiatedMesh(instance, *owner), instance);
}

TEST_F(MeshTest, TriangleStripsThroughTheMesh)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 2, 1, 3});
    DynamicArray<uint32_t> strip;
    mesh->GetTriangleStrip(strip, 0);
    // The two triangles share the edge 1-2, so four strip indices replace six.
    EXPECT_EQ(ToVector(strip), (std::vector<uint32_t>{3, 2, 1, 0}));
    const uint32_t back[4] = {3, 2, 1, 0};
    mesh->SetTriangleStrip(back, 4, 0);
    DynamicArray<uint32_t> triangles;
    mesh->GetTriangles(triangles, 0);
    // Every second strip triangle is wound the other way, so its first two indices are swapped
    // when unpacked: 3, 2, 1 stays and 2, 1, 0 becomes 1, 2, 0. Both are rotations of the original
    // triangles and keep their facing.
    EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{3, 2, 1, 1, 2, 0}));
}
