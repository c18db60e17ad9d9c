// Mesh cooking through the module and the memory stream it cooks into.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/physics/PhysicsModule.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace
{
// Cooks small hand-made meshes into kit meshes and checks the memory stream that carries the
// cooked bytes. A mesh goes through the module into a stream, and the kit mesh is then created
// from that stream, or both steps run in one call. Kit meshes are released through the module with
// the function for their kind, and streams the module allocates go back to it. The stream tests
// need no kit, so they run without the fixture.
class CookingTest : public PhysicsTest
{
protected:
    // Builds a mesh with one submesh. A refused index list only records a failure here, and the
    // mesh is still returned so that the test can go on.
    Mesh* Triangles(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                    int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = NewMesh();
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        EXPECT_TRUE(
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, kIndicesUpdateCollision));
        return mesh;
    }
    Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }
    PhysicsModule module;
};

// The cooked triangle mesh's own view: counts and indices.
NxTriangleMesh* Create(PhysicsModule& module, MemoryStream& stream)
{
    // The module returns an untyped pointer for both kinds of mesh. The false argument asks for a
    // triangle mesh, so the cast is valid only together with it.
    return static_cast<NxTriangleMesh*>(module.CreateNxMeshFromStream(false, stream));
}
} // namespace

TEST_F(CookingTest, MeshesThatCannotGiveCollisionDataSayWhy)
{
    // Three ways to get no collision data: a mesh that is not readable, one made of lines, and one
    // with no geometry. The first two explain themselves in the log, while the empty one fails
    // silently.
    Mesh* hidden = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    hidden->SetIsReadable(false);
    Mesh* lines = Triangles({{0, 0, 0}, {1, 0, 0}}, {0, 1}, kPrimitiveLines);
    Mesh* empty = NewMesh();
    struct
    {
        Mesh* mesh;
        const char* message;
    } cases[] = {
        {hidden, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {lines, "Failed to extract collision data: non-triangle mesh."},
        {empty, nullptr},
    };
    for (const auto& c : cases)
    {
        // A capture for each case, so that a message from one mesh cannot satisfy or spoil the
        // check of the next.
        LogCapture log;
        MemoryStream stream(nullptr, 0);
        EXPECT_FALSE(module.CookMesh(*c.mesh, false, Identity(), 0, stream));
        // The one-call path has to fail in the same way, with a null result instead of an empty
        // kit mesh.
        EXPECT_EQ(module.CreateNxMeshFromMesh(*c.mesh, false, Identity(), 0), nullptr);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_TRUE(log.Lines().empty()) << log.Text();
        // The new stream is the caller's whatever the result, and empty here.
        MemoryStream* owned = module.CookMeshIntoNewStream(*c.mesh, false);
        // The result is non-null even though cooking failed, so a caller has to test the written
        // size, not the pointer, and still has to delete the stream.
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->GetWriteSize(), 0u);
        module.DeleteMemoryStream(owned);
    }
    // Deleting null must be accepted, so callers need no check of their own.
    module.DeleteMemoryStream(nullptr);
}

TEST_F(CookingTest, ALoneTriangleCooksTwiceAndRepeatedPositionsWeld)
{
    Mesh* one = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(module.CookMesh(*one, false, Identity(), 0, stream));
    NxTriangleMesh* mesh = Create(module, stream);
    ASSERT_NE(mesh, nullptr);
    // One source triangle comes out as two in the cooked mesh, so the kit's triangle count can
    // differ from that of the source.
    EXPECT_EQ(mesh->getCount(), 2u);
    module.ReleaseNxTriangleMesh(*mesh);

    // Two triangles that share an edge but not vertices: six positions, four distinct.
    Mesh* split =
        Triangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 3, 4, 5});
    // A fresh stream, since the first one still holds the earlier mesh.
    MemoryStream welded(nullptr, 0);
    ASSERT_TRUE(module.CookMesh(*split, false, Identity(), 0, welded));
    mesh = Create(module, welded);
    ASSERT_NE(mesh, nullptr);
    // Points are a flat list of floats, three for each vertex.
    EXPECT_EQ(mesh->getPoints().size(), 4u * 3u);
    // Welding numbers positions by first appearance. Sources 3 and 5 repeat 1 and 2, and source 4
    // becomes the new vertex 3, so the second triangle 3, 4, 5 turns into 1, 3, 2.
    const std::vector<uint32_t> expected = {0, 1, 2, 1, 3, 2};
    EXPECT_EQ(mesh->getTriangles(), expected);
    module.ReleaseNxTriangleMesh(*mesh);
}

TEST_F(CookingTest, TransformsApplyWithFlagsAndBitTwoFlipsTheWinding)
{
    // The quad lies at y = 0, so a non-zero height in a cooked point can only come from the
    // matrix.
    Mesh* quad = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 2, 1, 1, 2, 3});
    Matrix4x4f moved = Identity();
    moved.SetTranslate(Vector3f(0.0F, 7.0F, 0.0F));
    NxTriangleMesh* plain = static_cast<NxTriangleMesh*>(module.CreateNxMeshFromMesh(*quad, false, moved, 0));
    NxTriangleMesh* shifted =
        static_cast<NxTriangleMesh*>(module.CreateNxMeshFromMesh(*quad, false, moved, 1));
    NxTriangleMesh* flipped =
        static_cast<NxTriangleMesh*>(module.CreateNxMeshFromMesh(*quad, false, moved, 4));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shifted, nullptr);
    ASSERT_NE(flipped, nullptr);
    // Element 1 of the flat list is the y of the first point. Flags 0 ignore the matrix that was
    // passed, and flags 1 apply it.
    EXPECT_EQ(plain->getPoints()[1], 0.0F);
    EXPECT_EQ(shifted->getPoints()[1], 7.0F);
    EXPECT_FALSE(shifted->flipNormals());
    EXPECT_TRUE(flipped->flipNormals());
    // Flipping swaps the second and third index of a triangle, in addition to setting the flag on
    // the kit mesh.
    EXPECT_EQ(flipped->getTriangles()[1], plain->getTriangles()[2]);
    for (NxTriangleMesh* mesh : {plain, shifted, flipped})
        module.ReleaseNxTriangleMesh(*mesh);
    // A convex hull from the same quad is flat: the kit refuses it. A box cooks.
    EXPECT_EQ(module.CreateNxMeshFromMesh(*quad, true, Identity(), 0), nullptr);
    std::vector<Vector3f> corners;
    // The three low bits of c select x, y and z, so c = 5 gives the corner (1, 0, 1).
    for (int c = 0; c < 8; ++c)
        corners.push_back(Vector3f(float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)));
    // These triangles do not close the box, but together they use all eight corners, and the hull
    // is built from the points.
    Mesh* box = Triangles(corners, {0, 1, 2, 4, 5, 6, 1, 3, 7});
    void* hull = module.CreateNxMeshFromMesh(*box, true, Identity(), 0);
    ASSERT_NE(hull, nullptr);
    // Convex meshes have their own release function; the untyped pointer must be cast to the kind
    // that was asked for.
    module.ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(hull));
}

TEST(MemoryStreamTest, ReadsStopAtTheEndWithoutMovingAndTypedReadsGiveZero)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStream stream(bytes, sizeof(bytes));
    EXPECT_FALSE(stream.OwnsBuffer());
    // The lowest byte comes first: 1, 2, 3, 4 reads as 0x04030201.
    EXPECT_EQ(stream.readDword(), 0x04030201u);
    EXPECT_EQ(stream.readWord(), 0x0605u);
    // Capacity - 2: a 4-byte read gives 0 and keeps the position.
    EXPECT_EQ(stream.GetReadPosition(), 6u);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 6u);
    uint8_t untouched[4] = {9, 9, 9, 9};
    // A short buffer read leaves the destination alone and does not fill it with zeros as the
    // typed reads return.
    stream.readBuffer(untouched, 4);
    EXPECT_EQ(untouched[0], 9);
    // Byte 6 is still next, so neither failed read consumed the two bytes left.
    EXPECT_EQ(stream.readByte(), 7);
}

TEST(MemoryStreamTest, AWrittenStreamReadsOnlyWhatWasWritten)
{
    // Growth leaves slack past the written bytes; reads must not hand it out.
    MemoryStream stream(nullptr, 0);
    // Each store returns the stream, so stores can be chained; these two write 4 + 4 = 8 bytes.
    stream.storeDword(0xAABBCCDDu).storeFloat(1.5F);
    EXPECT_GE(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.GetWriteSize(), 8u);
    EXPECT_EQ(stream.readDword(), 0xAABBCCDDu);
    EXPECT_EQ(stream.readFloat(), 1.5F);
    // Thousands of allocated bytes follow, but the limit for reads is the written size of 8, so
    // this gives 0.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 8u);
    // A big block grows by twice its size.
    std::vector<uint8_t> block(10000, 0x5A);
    stream.storeBuffer(block.data(), uint32_t(block.size()));
    EXPECT_EQ(stream.GetWriteSize(), 10008u);
    EXPECT_GE(stream.GetCapacity(), 4096u + 20000u);
    // Reading and writing keep separate positions: the read goes on at byte 8, the first byte of
    // the new block.
    EXPECT_EQ(stream.readByte(), 0x5A);
}

TEST(MemoryStreamTest, StoresIntoExternalMemoryCopyAndNeverTouchTheCallersBytes)
{
    uint8_t callers[16];
    std::memset(callers, 0x11, sizeof(callers));
    {
        // The inner scope destroys the stream before the caller's bytes are compared, so its
        // destructor is covered as well.
        MemoryStream stream(callers, sizeof(callers));
        // The first store moves the stream to a buffer of its own and writes from position 0, so
        // the write size is 4 and not the 16 bytes it was given.
        stream.storeDword(0xFFFFFFFFu);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetBuffer(), callers);
        EXPECT_EQ(stream.GetWriteSize(), 4u);
        EXPECT_EQ(stream.readDword(), 0xFFFFFFFFu);
        // Growing over the caller's memory never frees it (the stream's end would crash otherwise).
        std::vector<uint8_t> block(5000, 0x22);
        stream.storeBuffer(block.data(), uint32_t(block.size()));
    }
    for (uint8_t b : callers)
        EXPECT_EQ(b, 0x11);
}
