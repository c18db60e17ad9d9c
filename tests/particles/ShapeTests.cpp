/*
 * Emits particles from box, hemisphere, sphere and mesh shapes and checks where they start, how
 * they move and what colour they get. EmitShape seeds the shape, plays the system and returns its
 * own store, so the shape has to be set up before the call. The mesh tests build their mesh with
 * MakeMesh, assign it and call OnLoaded before they emit. The remaining tests work without
 * emission: they ask for bounds, send bad settings through a write and read, or run the sheet
 * module on a store of their own.
 */
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// Emits n particles with the shape alone: speed 1, identity emitter.
ParticleSystemParticles& EmitShape(ParticleSystem& system, int n)
{
    system.GetSettings().randomSeed = 7;
    // Has to follow the new seed, since it is what passes the settings on to the shape's random
    // numbers.
    system.GetShapeModule().ResetSeed(system.GetSettings());
    system.Play();
    system.Emit(n);
    return system.GetMainStore();
}
} // namespace

TEST_F(ParticleTest, BoxAndHemispherePlacement)
{
    ParticleSystem& box = MakeSystem("Box");
    ShapeModule& shape = box.GetShapeModule();
    shape.type = ShapeModule::kBox;
    // A box with two zero sides is a line along x from -1 to 1, so y and z can be compared
    // exactly.
    shape.boxX = 2.0f, shape.boxY = 0.0f, shape.boxZ = 0.0f;
    ParticleSystemParticles& p = EmitShape(box, 200);
    for (uint32_t i = 0; i < p.GetCount(); ++i)
    {
        EXPECT_LE(std::fabs(p.position[i].x), 1.0f);
        EXPECT_EQ(0.0f, p.position[i].y);
        EXPECT_EQ(0.0f, p.position[i].z);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), p.velocity[i]);
    }

    ParticleSystem& half = MakeSystem("Hemisphere");
    half.GetShapeModule().type = ShapeModule::kHemisphere;
    ParticleSystemParticles& h = EmitShape(half, 300);
    for (uint32_t i = 0; i < h.GetCount(); ++i)
        EXPECT_GE(h.position[i].z, 0.0f) << i;
}

TEST_F(ParticleTest, SameSeedSameShapes)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    a.GetShapeModule().type = b.GetShapeModule().type = ShapeModule::kSphere;
    ParticleSystemParticles& pa = EmitShape(a, 20);
    ParticleSystemParticles& pb = EmitShape(b, 20);
    // Both systems use seed 7, so the positions must match bit for bit, not just nearly.
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(pa.position[i], pb.position[i]) << i;
}

TEST_F(ParticleTest, ShapeBoundsAndConsistency)
{
    ShapeModule shape;
    shape.type = ShapeModule::kSphereShell;
    shape.radius = 2.0f;
    Vector3f lo, hi;
    // The last argument widens the box: radius 2 plus 3 gives 5 on each side of the origin.
    shape.ComputeBounds(lo, hi, Vector3f(1, 1, 1), 0.0f, 3.0f);
    EXPECT_EQ(Vector3f(-5, -5, -5), lo);
    EXPECT_EQ(Vector3f(5, 5, 5), hi);

    ParticleSystem& source = MakeSystem();
    // Values out of range that the round trip has to repair: the angle goes to 0, the radius to
    // its minimum of 0.01 and the box side to 0.
    source.GetShapeModule().angle = -10.0f;
    source.GetShapeModule().radius = 0.0f;
    source.GetShapeModule().boxX = -1.0f;
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    source.TransferEntry(write);
    // Finishes the write before the reader takes the data and its size.
    write.GetCachedWriter().CompleteWriting();
    ParticleSystem& target = MakeSystem();
    MemoryCacheReader in(data);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, data.Size());
    target.TransferEntry(read);
    EXPECT_EQ(0.0f, target.GetShapeModule().angle);
    EXPECT_EQ(0.01f, target.GetShapeModule().radius);
    EXPECT_EQ(0.0f, target.GetShapeModule().boxX);
}

namespace
{
// Makes a mesh with a single submesh and all normals along +z, and adds its instance ID to the
// caller's list. The colour argument points to one colour that is repeated for each vertex, not to
// an array.
Mesh& MakeMesh(std::vector<int>& objects, const std::vector<Vector3f>& vertices,
               const std::vector<uint32_t>& indices, const ColorRGBAByte* colors)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    objects.push_back(mesh->GetInstanceID());
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    std::vector<Vector3f> normals(vertices.size(), Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    // Null leaves the mesh without vertex colours, the case in which the start colour must
    // survive.
    if (colors != nullptr)
    {
        std::vector<ColorRGBAByte> c(vertices.size(), *colors);
        mesh->SetColors32(c.data(), uint32_t(c.size()));
    }
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    return *mesh;
}
} // namespace

TEST_F(ParticleTest, TrianglePlacementFollowsArea)
{
    // Areas 3 (x < 0) and 1 (x > 10).
    const std::vector<Vector3f> vertices = {{-3, 0, 0}, {0, 0, 0},  {0, 2, 0},
                                            {10, 0, 0}, {11, 0, 0}, {10, 2, 0}};
    Mesh& mesh = MakeMesh(m_Objects, vertices, {0, 1, 2, 3, 4, 5}, nullptr);
    ParticleSystem& system = MakeSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kMeshShape;
    shape.placementMode = ShapeModule::kTriangle;
    shape.m_Mesh = &mesh;
    // Called once type, placement and mesh are set, so that the shape prepares itself from the
    // final choice.
    shape.OnLoaded(system, system.GetSettings());
    // Makes room for all 4000 particles, so the particle limit does not cut the sample.
    system.GetInitialModule().maxNumParticles = 4000;
    ParticleSystemParticles& p = EmitShape(system, 4000);
    int large = 0;
    for (uint32_t i = 0; i < p.GetCount(); ++i)
        large += p.position[i].x <= 0.0f ? 1 : 0;
    // Area 3 of 4 gives 0.75. For 4000 draws the standard deviation is about 0.007, so 0.03 leaves
    // ample room, while picking triangles evenly would give 0.5 and fail.
    EXPECT_NEAR(0.75, large / 4000.0, 0.03);
    // No vertex colours: the start colour stays.
    EXPECT_EQ(ColorRGBAByte(255, 255, 255, 255), p.color[0]);
}

TEST_F(ParticleTest, MeshColourTintsTheParticle)
{
    // Zero in all four channels, the opposite of the white start colour, so an ignored mesh colour
    // would show at once.
    const ColorRGBAByte black(0, 0, 0, 0);
    Mesh& mesh = MakeMesh(m_Objects, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, &black);
    ParticleSystem& system = MakeSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kMeshShape;
    shape.placementMode = ShapeModule::kVertex;
    shape.m_Mesh = &mesh;
    shape.OnLoaded(system, system.GetSettings());
    ParticleSystemParticles& p = EmitShape(system, 5);
    for (uint32_t i = 0; i < p.GetCount(); ++i)
        EXPECT_EQ(ColorRGBAByte(0, 0, 0, 0), p.color[i]);
}

// A row draw of exactly 1.0 stays on the last row instead of running past the sheet.
TEST(ParticleSheet, RandomRowStaysOnTheSheet)
{
    // Searches for a seed whose draw is exactly 1.0. The offset has to be the one the module uses
    // for its row draw, or the seed found would not hit the edge case.
    uint32_t seed = 0;
    while (RandomFromSeed(seed, 0u - 1353703356u) != 1.0f && seed < (1u << 28))
        ++seed;
    // Tells a successful search from one that ran into the bound of 2^28 seeds.
    ASSERT_EQ(1.0f, RandomFromSeed(seed, 0u - 1353703356u));
    UVModule uv;
    uv.SetEnabled(true);
    uv.tilesX = 2;
    uv.tilesY = 4;
    uv.animationType = 1;
    uv.randomRow = true;
    uv.frameOverTime.SetScalar(0.5f);
    ParticleSystemParticles p;
    p.Resize(1);
    p.randomSeed[0] = seed;
    p.startLifetime[0] = 0.0f; // born without a lifetime: the end of life, not 0/0
    p.lifetime[0] = 0.0f;
    // Starts below the accepted range, so an Update that writes nothing fails too.
    float position = -1.0f;
    uv.Update(p, &position, 0, 1);
    EXPECT_FALSE(std::isnan(position));
    EXPECT_LT(position, 1.0f);
    // The last of four rows covers 0.75 to 1. A draw of 1.0 taken as row 1.0 x 4 = 4 would start
    // at 1, past the end.
    EXPECT_GE(position, 0.75f);
}
