// Cloths of the kit over Bullet soft bodies: cooking and its checks, a cloth draped on a sphere,
// attachments, the skinned constraints, tearing with parents, sleeping, and cloths of separate
// scenes stepped on threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"
#include "tests/physicskit/ByteStream.h"

namespace
{
// An n x n grid of the given size in the xz plane at height y, with its receive buffers.
struct Grid
{
    // The first two vectors are the cooking input; the rest receive what the cloth reports. Cloths
    // write through raw pointers to these vectors and counters, so once Fill has run, the Grid
    // must stay at its address and its vectors must not be resized while the cloth is stepped.
    std::vector<NxVec3> points;
    std::vector<uint16_t> triangles;
    std::vector<NxVec3> positions, normals;
    std::vector<uint16_t> indices, parents;
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;

    // Needs n of at least 2, as the spacing divides by n - 1, and at most 256, as vertex numbers
    // are 16 bits wide. A capacityFactor above 1 leaves room in the receive buffers for vertices
    // added by tearing.
    Grid(int n, float size, float y, int capacityFactor = 1)
    {
        // Rows run along x, so vertex z * n + x has a known place: 0 is the corner at -size / 2 on
        // both axes, and n * n - 1 the opposite one. The tests pick vertices by these numbers.
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                points.push_back(NxVec3(-size / 2 + size * x / (n - 1), y, -size / 2 + size * z / (n - 1)));
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                // The corners of one cell. With n = 4 the first cell has a = 0, b = 1, c = 4, d =
                // 5 and gives triangles 0 4 1 and 1 4 5, both wound so that their right-hand
                // normal points to +y.
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n),
                               d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        positions.resize(points.size() * capacityFactor);
        normals.resize(points.size() * capacityFactor);
        indices.resize(triangles.size() * capacityFactor);
        parents.resize(points.size() * capacityFactor);
    }
    NxClothMeshDesc MeshDesc() const
    {
        NxClothMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(triangles.size() / 3);
        desc.points = points.data();
        desc.triangles = triangles.data();
        // Three 16-bit indices per triangle make 6 bytes; the stride, the index flag and the
        // element type of triangles must change together.
        desc.triangleStrideBytes = 6;
        desc.flags = NX_MF_16_BIT_INDICES;
        return desc;
    }
    void Fill(NxClothDesc& desc)
    {
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        // The maximum sizes are taken from the enlarged vectors, not from the mesh, so they are
        // what bounds the growth of a torn cloth.
        desc.meshData.maxVertices = uint32_t(positions.size());
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(indices.size());
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.parentIndicesBegin = parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(parents.size());
        desc.meshData.numParentIndicesPtr = &parentCount;
        desc.meshData.flags = 1;
    }
};

class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(sdk, nullptr);
        scene = NewScene();
    }
    // The meshes are released as the engine releases them: a mesh still in use goes with its
    // cloth, when the scenes go with the SDK.
    void TearDown() override
    {
        for (NxClothMesh* mesh : m_Meshes)
            sdk->releaseClothMesh(*mesh);
        sdk->release();
    }
    NxScene* NewScene()
    {
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0F, -9.81F, 0.0F);
        return sdk->createScene(desc);
    }
    // Writing appends to the stream and leaves its read position at 0, so the same stream can be
    // read back at once. The mesh isn't recorded in m_Meshes: a test calling this directly must
    // release it. EXPECT is used since a fatal assertion can't stand in a function that returns a
    // value.
    NxClothMesh* Cook(const Grid& grid, bool tearable = false)
    {
        ByteStream stream;
        NxClothMeshDesc desc = grid.MeshDesc();
        if (tearable)
            desc.flags |= NX_CLOTH_MESH_TEARABLE;
        EXPECT_TRUE(NxCookClothMesh(desc, stream));
        return sdk->createClothMesh(stream);
    }
    NxCloth* Make(NxScene& in, Grid& grid, uint32_t flags = NX_CLF_GRAVITY, bool tearable = false)
    {
        NxClothDesc desc;
        desc.clothMesh = Cook(grid, tearable);
        if (desc.clothMesh != nullptr)
            m_Meshes.push_back(desc.clothMesh);
        // The mesh is recorded before the cloth is made, so TearDown releases it even when
        // createCloth fails.
        desc.flags = flags;
        desc.thickness = 0.05F;
        grid.Fill(desc);
        return in.createCloth(desc);
    }
    NxActor* StaticSphere(const NxVec3& centre, float radius)
    {
        NxSphereShapeDesc sphere;
        sphere.radius = radius;
        NxActorDesc actor;
        actor.globalPose.t = centre;
        // The actor description holds only a pointer to the shape description, so both locals must
        // live until createActor returns.
        actor.shapes.push_back(&sphere);
        return scene->createActor(actor);
    }
    NxPhysicsSDK* sdk = nullptr;
    std::vector<NxClothMesh*> m_Meshes;
    NxScene* scene = nullptr;
};
} // namespace

TEST_F(KitClothTest, CookedMeshesRoundTripAndBadStreamsAreRefused)
{
    Grid grid(4, 1.0F, 0.0F);
    NxClothMesh* mesh = Cook(grid, true);
    ASSERT_NE(nullptr, mesh);
    // 4 x 4 vertices, and 3 x 3 cells of two triangles each.
    EXPECT_EQ(mesh->getNbVertices(), 16u);
    EXPECT_EQ(mesh->getNbTriangles(), 18u);
    EXPECT_TRUE(mesh->isTearable());
    sdk->releaseClothMesh(*mesh);
    // A wrong magic, a huge count, an index out of range and a truncated stream.
    ByteStream good;
    ASSERT_TRUE(NxCookClothMesh(grid.MeshDesc(), good));
    std::vector<std::vector<uint8_t>> bad(4, good.bytes);
    bad[0][0] ^= 0xFF;
    bad[1][8] = 0xFF, bad[1][9] = 0xFF, bad[1][10] = 0xFF;
    // The indices follow 16 leading bytes and 16 points of 12 bytes, so they start at byte 208.
    // The value 200 put there is beyond the last vertex, 15.
    const size_t firstIndex = 16 + 16 * 12;
    bad[2][firstIndex] = 200;
    bad[3].resize(20);
    for (size_t i = 0; i < bad.size(); ++i)
    {
        ByteStream stream;
        stream.bytes = bad[i];
        NxClothMesh* refused = sdk->createClothMesh(stream);
        if (i == 3)
        {
            // Short reads give zeros: a degenerate mesh at worst, never out of bounds.
            if (refused != nullptr)
                sdk->releaseClothMesh(*refused);
            continue;
        }
        EXPECT_EQ(nullptr, refused) << i;
    }
    // Zero here also shows that the refused streams left no mesh behind.
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);
}

TEST_F(KitClothTest, AClothDropsOntoASphereAndDrapesOverItWithoutPassingThrough)
{
    StaticSphere(NxVec3(0, 0, 0), 0.5F);
    Grid grid(12, 2.0F, 1.0F);
    NxCloth* cloth = Make(*scene, grid, NX_CLF_GRAVITY | NX_CLF_BENDING);
    ASSERT_NE(nullptr, cloth);
    // Read before the first step: creating the cloth must already fill in the counts.
    EXPECT_EQ(grid.vertexCount, 144u);
    EXPECT_EQ(grid.indexCount, uint32_t(grid.triangles.size()));
    for (int i = 0; i < 200; ++i)
        scene->simulate(1.0F / 60.0F);
    float lowest = 10.0F, highest = -10.0F;
    for (uint32_t i = 0; i < grid.vertexCount; ++i)
    {
        const NxVec3& p = grid.positions[i];
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_GT(r, 0.5F - 0.02F) << i;
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    // The edges hang down past the sphere's equator; the middle still rests on top.
    EXPECT_LT(lowest, 0.0F);
    EXPECT_GT(highest, 0.45F);
    EXPECT_LT(highest, 0.8F);
}

TEST_F(KitClothTest, AttachedVerticesFollowTheirShapeAndStaticOrSleepingClothsDoNotMove)
{
    NxActor* holder = StaticSphere(NxVec3(-1, 1, -1), 0.2F);
    Grid grid(6, 2.0F, 1.0F);
    NxCloth* cloth = Make(*scene, grid);
    cloth->attachToShape(holder->getShapes()[0], NX_CLOTH_ATTACHMENT_TWOWAY);
    // The sphere is centred on vertex 0 and the next vertices are 2 / 5 = 0.4 away, outside its
    // radius of 0.2, so just the corner is caught.
    EXPECT_EQ(cloth->getNbAttachedVertices(), 1u);
    for (int i = 0; i < 60; ++i)
        scene->simulate(1.0F / 60.0F);
    EXPECT_NEAR(grid.positions[0].x, -1.0F, 1e-4F);
    EXPECT_NEAR(grid.positions[0].y, 1.0F, 1e-4F);
    EXPECT_LT(grid.positions[35].y, 0.5F);
    const NxVec3 before = grid.positions[35];
    cloth->setFlags(cloth->getFlags() | NX_CLF_STATIC);
    scene->simulate(1.0F / 60.0F);
    EXPECT_EQ(grid.positions[35].y, before.y);
    // Static is cleared before the sleep check, so that the stillness which follows can come only
    // from sleeping.
    cloth->setFlags(cloth->getFlags() & ~uint32_t(NX_CLF_STATIC));
    cloth->putToSleep();
    EXPECT_TRUE(cloth->isSleeping());
    scene->simulate(1.0F / 60.0F);
    EXPECT_EQ(grid.positions[35].y, before.y);
    cloth->wakeUp();
    scene->simulate(1.0F / 60.0F);
    EXPECT_NE(grid.positions[35].y, before.y);
}

TEST_F(KitClothTest, SkinnedConstraintsHoldEachVertexWithinItsMaxDistance)
{
    Grid grid(5, 1.0F, 0.0F);
    NxCloth* cloth = Make(*scene, grid);
    std::vector<float> coefficients(25 * 4, 0.0F);
    // Four floats per vertex, the first being the maximum distance. The row at z = -0.5 gets 0 and
    // is pinned; the others may move 0.1.
    for (int i = 0; i < 25; ++i)
        coefficients[i * 4] = i < 5 ? 0.0F : 0.1F;
    cloth->setConstrainPositions(grid.points.data());
    cloth->setConstrainCoefficients(coefficients.data());
    for (int i = 0; i < 60; ++i)
        scene->simulate(1.0F / 60.0F);
    for (int i = 0; i < 25; ++i)
    {
        const NxVec3& p = grid.positions[i];
        const NxVec3& c = grid.points[i];
        const float d =
            std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
        EXPECT_LE(d, coefficients[i * 4] + 1e-4F) << i;
    }
    // The free corner must have sagged, or a cloth that never moved would pass the distance checks
    // too.
    EXPECT_LT(grid.positions[24].y, -0.05F);
}

TEST_F(KitClothTest, AStretchedTearableClothGainsVerticesWithTheirParents)
{
    NxActor* holder = StaticSphere(NxVec3(-1, 1, 0), 0.05F);
    // The factor of 2 gives room for 72 vertices, 36 cooked and as many torn.
    Grid grid(6, 2.0F, 1.0F, 2);
    NxCloth* cloth = Make(*scene, grid, NX_CLF_GRAVITY | NX_CLF_TEARABLE, true);
    cloth->setTearFactor(1.05F);
    cloth->attachToShape(holder->getShapes()[0], 0);
    cloth->addDirectedForceAtPos(NxVec3(1, 1, 0), NxVec3(0, -200, 0), 1.0F, NX_VELOCITY_CHANGE);
    for (int i = 0; i < 30; ++i)
        scene->simulate(1.0F / 60.0F);
    EXPECT_GT(grid.vertexCount, 36u);
    // Only added vertices count as having parents: 40 vertices would mean 4. Each parent has a
    // lower number than its child, so following parents upwards ends at a cooked vertex.
    EXPECT_EQ(grid.parentCount, grid.vertexCount - 36u);
    for (uint32_t i = 36; i < grid.vertexCount; ++i)
        EXPECT_LT(grid.parents[i], i); // a cooked vertex or an earlier torn one
    EXPECT_LE(grid.vertexCount, 72u);
}

TEST_F(KitClothTest, ClothsOfSeparateScenesStepOnThreadsAtOnceAsTheyDoAlone)
{
    // The same cloth in four scenes, stepped on four threads, ends where one stepped alone ends.
    std::vector<NxScene*> scenes;
    // All grids exist before any cloth is made, since growing the vector later would move the
    // counters that the cloths point to.
    std::vector<Grid> grids(5, Grid(10, 1.0F, 1.0F));
    for (int i = 0; i < 5; ++i)
    {
        scenes.push_back(i == 0 ? scene : NewScene());
        ASSERT_NE(nullptr, Make(*scenes.back(), grids[size_t(i)], NX_CLF_GRAVITY | NX_CLF_BENDING));
    }
    // Scene 0 finishes before any thread starts and serves as the reference.
    for (int s = 0; s < 50; ++s)
        scenes[0]->simulate(1.0F / 60.0F);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it; the vectors are captured by
    // reference and outlive the threads, which are joined below.
    for (int i = 1; i < 5; ++i)
        threads.emplace_back(
            [&, i]
            {
                for (int s = 0; s < 50; ++s)
                    scenes[size_t(i)]->simulate(1.0F / 60.0F);
            });
    // Joining comes before the comparison, so the positions are no longer being written when they
    // are read.
    for (std::thread& t : threads)
        t.join();
    for (int i = 1; i < 5; ++i)
        for (size_t v = 0; v < 100; ++v)
            EXPECT_EQ(grids[size_t(i)].positions[v].y, grids[0].positions[v].y) << i << " " << v;
}
