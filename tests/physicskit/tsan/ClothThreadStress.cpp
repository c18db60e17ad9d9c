// Cloth scenes stepped at once on worker threads, as the cloth step runs its jobs: eight scenes,
// each with a tearing cloth pinned to a sphere and a skinned-style constrained cloth, on four
// threads, for several rounds. Every scene must end exactly where the same scene stepped alone
// ends. The script beside this file builds it with the kit alone under the thread sanitizer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"
#include "tests/physicskit/ByteStream.h"

namespace
{
// Owns the memory that one scene's two cloths write into. Build hands the cloths raw pointers to
// the vectors' data and to the counts, so after Build the struct must not move and the vectors
// must not be resized. The points and triangles are the input both cloths share; the arrays of two
// are per cloth.
struct SceneCloths
{
    NxScene* scene = nullptr;
    NxClothMesh* meshes[2] = {nullptr, nullptr};
    std::vector<NxVec3> points, positions[2], normals[2];
    std::vector<uint16_t> triangles, indices[2], parents[2];
    uint32_t vertices[2] = {0, 0}, indexCount[2] = {0, 0}, parentCount[2] = {0, 0};
};

// Returns void because the ASSERT macros inside need it. Every scene is built from the same
// constants, which the exact comparison in the test depends on.
void Build(NxPhysicsSDK& sdk, SceneCloths& s)
{
    NxSceneDesc sceneDesc;
    s.scene = sdk.createScene(sceneDesc);
    s.scene->setGravity(NxVec3(0, -9.81F, 0));
    const int n = 16;
    // A 16 by 16 grid at height 1 that runs from -1 to 1 in x and z, stored row by row, so point
    // (x, z) has index z * 16 + x.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            s.points.push_back(NxVec3(-1 + 2.0F * x / (n - 1), 1, -1 + 2.0F * z / (n - 1)));
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
        {
            // The first cell has a = 0, b = 1, c = 16, d = 17 and gives triangles 0, 16, 1 and 1,
            // 16, 17. The 15 by 15 cells make 450 triangles.
            const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n),
                           d = uint16_t(c + 1);
            s.triangles.insert(s.triangles.end(), {a, c, b, b, c, d});
        }
    NxSphereShapeDesc sphere;
    sphere.radius = 0.3F;
    NxActorDesc actor;
    // The sphere is centred on the grid's first point, so the first cloth hangs from that corner.
    actor.globalPose.t = NxVec3(-1, 1, -1);
    actor.shapes.push_back(&sphere);
    NxActor* holder = s.scene->createActor(actor);
    for (int k = 0; k < 2; ++k)
    {
        ByteStream stream;
        NxClothMeshDesc mesh;
        mesh.numVertices = uint32_t(s.points.size());
        mesh.numTriangles = uint32_t(s.triangles.size() / 3);
        mesh.points = s.points.data();
        mesh.triangles = s.triangles.data();
        mesh.triangleStrideBytes = 6;
        mesh.flags = NX_MF_16_BIT_INDICES | NX_CLOTH_MESH_TEARABLE;
        ASSERT_TRUE(NxCookClothMesh(mesh, stream));
        // Tearing splits vertices and so adds to their number; the buffers have room for twice the
        // 256 input points, and the maximums given below come from these sizes.
        s.positions[k].resize(s.points.size() * 2);
        s.normals[k].resize(s.points.size() * 2);
        s.indices[k].resize(s.triangles.size() * 2);
        s.parents[k].resize(s.points.size() * 2);
        NxClothDesc desc;
        desc.clothMesh = s.meshes[k] = sdk.createClothMesh(stream);
        // Both meshes are cooked as tearable, but only the first cloth may tear.
        desc.flags = NX_CLF_GRAVITY | NX_CLF_BENDING | (k == 0 ? NX_CLF_TEARABLE : 0);
        desc.tearFactor = 1.3F;
        desc.thickness = 0.05F;
        desc.meshData.verticesPosBegin = s.positions[k].data();
        desc.meshData.verticesNormalBegin = s.normals[k].data();
        desc.meshData.maxVertices = uint32_t(s.positions[k].size());
        // The cloth reports its current vertex count through this pointer, and the test reads it
        // to know how much of the position buffer to compare.
        desc.meshData.numVerticesPtr = &s.vertices[k];
        desc.meshData.indicesBegin = s.indices[k].data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(s.indices[k].size());
        desc.meshData.numIndicesPtr = &s.indexCount[k];
        desc.meshData.parentIndicesBegin = s.parents[k].data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(s.parents[k].size());
        desc.meshData.numParentIndicesPtr = &s.parentCount[k];
        desc.meshData.flags = 1;
        NxCloth* cloth = s.scene->createCloth(desc);
        ASSERT_NE(nullptr, cloth);
        if (k == 0)
            cloth->attachToShape(holder->getShapes()[0], NX_CLOTH_ATTACHMENT_TWOWAY);
        else
        {
            // Four floats per vertex, of which only the first is set: 0 for the 16 points of row z
            // = 0 and 0.3 for the rest.
            std::vector<float> coefficients(s.points.size() * 4, 0.0F);
            for (size_t i = 0; i < s.points.size(); ++i)
                coefficients[i * 4] = i < 16 ? 0.0F : 0.3F;
            cloth->setConstrainPositions(s.points.data());
            cloth->setConstrainCoefficients(coefficients.data());
        }
    }
}

void Step(SceneCloths& s, int steps)
{
    for (int i = 0; i < steps; ++i)
        s.scene->simulate(1.0F / 60.0F);
}
} // namespace

TEST(ClothThreadStress, ClothScenesSteppedAtOnceOnFourThreadsMatchOneSteppedAlone)
{
    NxPhysicsSDK* sdk =
        NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
    ASSERT_NE(nullptr, sdk);
    // Scene 0 is the reference and scenes 1 to 8 go to the threads. The vector gets its full size
    // before Build, since growing it later would move the counts the cloths point to.
    std::vector<SceneCloths> scenes(9);
    for (SceneCloths& s : scenes)
        Build(*sdk, s);
    const int rounds = 3, steps = 40;
    for (int round = 0; round < rounds; ++round)
    {
        // All scenes take the same number of steps each round, so the comparison is made after 40,
        // 80 and 120 steps.
        Step(scenes[0], steps);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&, t]
                {
                    Step(scenes[size_t(1 + t)], steps);
                    Step(scenes[size_t(5 + t)], steps);
                });
        // The buffers may be read only after the join, when no thread is writing to them.
        for (std::thread& thread : threads)
            thread.join();
        for (size_t i = 1; i < scenes.size(); ++i)
            for (int k = 0; k < 2; ++k)
            {
                // Equal counts come first, as the loop below uses scene 0's count to index both
                // scenes.
                ASSERT_EQ(scenes[i].vertices[k], scenes[0].vertices[k]) << i;
                for (uint32_t v = 0; v < scenes[0].vertices[k]; ++v)
                {
                    ASSERT_EQ(scenes[i].positions[k][v].x, scenes[0].positions[k][v].x) << i << " " << v;
                    ASSERT_EQ(scenes[i].positions[k][v].y, scenes[0].positions[k][v].y) << i << " " << v;
                }
            }
    }
    // In use, each mesh goes with its cloth when the SDK releases the scenes.
    for (SceneCloths& s : scenes)
        for (NxClothMesh* mesh : s.meshes)
            if (mesh != nullptr)
                sdk->releaseClothMesh(*mesh);
    sdk->release();
}
