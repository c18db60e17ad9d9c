// ParticleSystemRenderer: settings and their repairs, the hierarchy a renderer draws, billboard and
// mesh geometry written into a recording dynamic buffer, sorting and the render-time modules.
#include <cmath>
#include <vector>

#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/particles/ParticleSystemGeometry.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// Keeps every chunk's size and the billboard vertices of the last one.
class ChunkRecorder : public TestDynamicVBO
{
public:
    // Notes the requested sizes before passing the request on, so the base class still supplies
    // the memory the renderer writes to.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, uint16_t** outIndices) override
    {
        sizes.push_back(maxVertices);
        indexSizes.push_back(maxIndices);
        return TestDynamicVBO::GetChunk(channelMask, maxVertices, maxIndices, renderMode, outVertices,
                                        outIndices);
    }
    // Entry i of both lists belongs to the same request. The lists grow over the recorder's whole
    // life, so a test that checks their length has to count each Render made so far.
    std::vector<uint32_t> sizes, indexSizes;
};

// Hands out the recorder as the dynamic buffer, so geometry drawn while this device is installed
// can be read back by the test.
class RecordingDevice : public TestGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return recorder; }
    ChunkRecorder recorder;
};

// The camera source is a plain function without access to the fixture, so the camera it reports
// lives in a static that tests can change.
ParticleCameraInfo& TestCamera()
{
    static ParticleCameraInfo s_Camera;
    return s_Camera;
}

bool TestCameraSource(ParticleCameraInfo& out)
{
    out = TestCamera();
    return true;
}

class ParticleRendererTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The static outlives each test, so it is reset here. Otherwise the orthographic camera
        // set by the billboard test would leak into the tests after it.
        TestCamera() = ParticleCameraInfo();
        TestCamera().worldToCamera.SetIdentity();
        TestCamera().viewWidth = 1000.0f;
        TestCamera().farClip = 1000.0f;
        SetParticleCameraSource(&TestCameraSource);
    }
    void TearDown() override
    {
        // Unhooks the source so that nothing run after this fixture still reads the test camera.
        SetParticleCameraSource(nullptr);
        ParticleTest::TearDown();
    }

    static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        ParticleSystemRenderer* renderer = GetParticleSystemRendererOf(system);
        EXPECT_NE(renderer, nullptr);
        return *renderer;
    }

    // n particles at position, size 1, lifetime 1, rotation 0.
    static void Fill(ParticleSystem& system, uint32_t n, const Vector3f& position)
    {
        ParticleSystemParticles& p = system.GetMainStore();
        p.Resize(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            p.position[i] = position;
            p.velocity[i] = p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            p.rotation[i] = 0.0f;
            p.size[i] = 1.0f;
            p.color[i] = ColorRGBAByte(255, 255, 255, 255);
            // Distinct seeds matter to the mesh test, where the seed picks each particle's mesh.
            // Equal seeds would give all particles the same one.
            p.randomSeed[i] = 1000u + i;
            p.lifetime[i] = p.startLifetime[i] = 1.0f;
        }
    }

    RecordingDevice device;
    VertexChannelBindings channels;
};

// Reads the recorded bytes as billboard vertices, which is valid after a billboard draw but not
// after a mesh draw. Fetch the pointer again after each Render, since the vector behind it may
// have moved.
const ParticleBillboardVertex* Vertices(const RecordingDevice& device)
{
    return reinterpret_cast<const ParticleBillboardVertex*>(device.recorder.vertices.data());
}
} // namespace

TEST_F(ParticleRendererTest, SystemFromCodeGetsARealRenderer)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(system);
    EXPECT_EQ(199, renderer.GetClassID());
    EXPECT_EQ(&system, renderer.GetParticleSystem());
    EXPECT_FALSE(Logged("ParticleSystemRenderer"));
}

TEST_F(ParticleRendererTest, ResetAndConsistency)
{
    ParticleSystemRenderer& renderer = RendererOf(MakeSystem());
    // Values unlike the defaults, so that Reset has something to undo.
    renderer.SetRenderMode(3);
    renderer.SetMaxParticleSize(9.0f);
    renderer.SetLengthScale(7.0f);
    renderer.Reset();
    const float values[] = {float(renderer.GetRenderMode()),   renderer.GetMaxParticleSize(),
                            renderer.GetCameraVelocityScale(), renderer.GetVelocityScale(),
                            renderer.GetLengthScale(),         renderer.GetSortingFudge(),
                            renderer.GetNormalDirection(),     float(renderer.GetSortMode())};
    // Matched to the values above by position: render mode 0, maximum size 0.5, both velocity
    // scales 0, length scale 2, fudge 0, normal direction 1, sort mode 0.
    const float expected[] = {0.0f, 0.5f, 0.0f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], values[i]) << "field " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, renderer.GetMesh(i).GetInstanceID());

    struct Case
    {
        float maxSize, normal, expectedMax, expectedNormal;
    };
    // A negative size becomes 0 and the normal direction is held to 0..1. NaN fails every ordered
    // comparison, so a bare "less than zero" test would let it through; here it has to become 0.
    const Case cases[] = {{-1.0f, 1.5f, 0.0f, 1.0f}, {0.25f, -0.2f, 0.25f, 0.0f}, {NAN, 0.5f, 0.0f, 0.5f}};
    for (const Case& c : cases)
    {
        renderer.SetMaxParticleSize(c.maxSize);
        renderer.SetNormalDirection(c.normal);
        renderer.CheckConsistency();
        EXPECT_EQ(c.expectedMax, renderer.GetMaxParticleSize());
        EXPECT_EQ(c.expectedNormal, renderer.GetNormalDirection());
    }
}

TEST_F(ParticleRendererTest, WorldBoundsIgnoreScale)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(system);
    // Moving by 10 takes the centre from 1 to 11 and leaves the extents at 1, 2, 3. Had the scale
    // of 2 been applied, the centre would be 12 and the extents 2, 4, 6.
    renderer.SetLocalAABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f));
    TransformOf(system).SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    TransformOf(system).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    const AABB world = renderer.GetWorldAABB();
    EXPECT_NEAR(11.0f, world.m_Center.x, 1e-5f);
    EXPECT_NEAR(1.0f, world.m_Extent.x, 1e-5f);
    EXPECT_NEAR(2.0f, world.m_Extent.y, 1e-5f);
    EXPECT_NEAR(3.0f, world.m_Extent.z, 1e-5f);
}

TEST_F(ParticleRendererTest, ChildWithoutRendererIsCountedBoundedAndDrawnWithItsParent)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child");
    // Children of a system made from code lose their own renderer to join the parent's.
    Velto::GameObject& childObject = *child.GetGameObject();
    DestroyObjectChecked(&RendererOf(child), true);
    TransformOf(child).SetParent(&TransformOf(parent));
    Fill(parent, 3, Vector3f(0.0f, 0.0f, -10.0f));
    Fill(child, 2, Vector3f(0.0f, 0.0f, -10.0f));
    // No step runs in this test, so the bounds are written by hand. In x the union of -1..1 and
    // 0..5 is -1..5.
    parent.GetState().boundsMin = Vector3f(-1.0f, -1.0f, -1.0f);
    parent.GetState().boundsMax = Vector3f(1.0f, 1.0f, 1.0f);
    child.GetState().boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    child.GetState().boundsMax = Vector3f(5.0f, 1.0f, 1.0f);

    int count = 0;
    CountParticlesInHierarchy(count, parent);
    EXPECT_EQ(5, count);
    MinMaxAABB box;
    ComputeHierarchyBounds(parent, box);
    EXPECT_EQ(5.0f, box.m_Max.x);
    EXPECT_EQ(-1.0f, box.m_Min.x);
    RendererOf(parent).Render(0, channels);
    ASSERT_EQ(1u, device.recorder.sizes.size());
    // 3 + 2 particles at 4 vertices each share one chunk, so the child's particles went out with
    // the parent's draw.
    EXPECT_EQ(20u, device.recorder.sizes[0]);

    core::string error;
    // With a renderer of its own the child leaves the parent's group again, and the count falls
    // from 5 to 3.
    AddComponent(childObject, kClassIDParticleSystemRenderer, nullptr, &error);
    count = 0;
    CountParticlesInHierarchy(count, parent);
    EXPECT_EQ(3, count);
    // The box still holds the earlier result with x up to 5. A maximum of 1 shows that the call
    // starts the box afresh instead of growing it.
    ComputeHierarchyBounds(parent, box);
    EXPECT_EQ(1.0f, box.m_Max.x);
}

TEST_F(ParticleRendererTest, BillboardCornersNormalsAndClamp)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& system = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(system);
    // Lifts the size limit so that the corners show the particle's own size of 1.
    renderer.SetMaxParticleSize(100.0f);
    Fill(system, 1, Vector3f(0.0f, 0.0f, -10.0f));
    renderer.Render(0, channels);
    ASSERT_EQ(1, device.recorder.chunks);
    // Checking the constant and then the literal mask also catches a change to the constant
    // itself.
    EXPECT_EQ(uint32_t(kParticleBillboardChannels), device.recorder.GetLastChunkChannels());
    EXPECT_EQ(0x2fu, device.recorder.GetLastChunkChannels());
    // The stride has to agree with ParticleBillboardVertex, or v[1] and later would read from the
    // middle of another vertex.
    EXPECT_EQ(52, device.recorder.GetLastChunkStride());
    EXPECT_EQ(int(kDrawQuads), device.recorder.lastMode);
    const ParticleBillboardVertex* v = Vertices(device);
    // Corners run top left, top right, bottom right, bottom left: half the size, 0.5, each way
    // from the centre at the particle's depth.
    const float expected[4][3] = {
        {-0.5f, 0.5f, -10.0f}, {0.5f, 0.5f, -10.0f}, {0.5f, -0.5f, -10.0f}, {-0.5f, -0.5f, -10.0f}};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(expected[k][a], v[k].position[a], 1e-5f) << "corner " << k;
    // Normal direction 1: every normal is the plane normal.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(1.0f, v[k].normal.z, 1e-5f);
    // Without a sheet the corners take the whole texture.
    EXPECT_EQ(0.0f, v[0].uv[0]);
    // The top left corner has v = 1 and the bottom right has v = 0, so v grows upwards. Two
    // opposite corners are enough to fix both axes.
    EXPECT_EQ(1.0f, v[0].uv[1]);
    EXPECT_EQ(1.0f, v[2].uv[0]);
    EXPECT_EQ(0.0f, v[2].uv[1]);

    // A limit of 0 shrinks the quad to a point at the particle's centre.
    renderer.SetMaxParticleSize(0.0f);
    renderer.Render(0, channels);
    v = Vertices(device);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(0.0f, v[k].position.x, 1e-6f);

    // Orthographic: the clamp is the same at every depth (10 wide x 0.25 = 2.5).
    TestCamera().orthographic = true;
    TestCamera().viewWidth = 10.0f;
    renderer.SetMaxParticleSize(0.25f);
    // Size 100 is cut to 2.5, so the left edge lies at -1.25, although the particle is now at
    // depth 500 instead of 10.
    system.GetMainStore().size[0] = 100.0f;
    system.GetMainStore().position[0] = Vector3f(0.0f, 0.0f, -500.0f);
    renderer.Render(0, channels);
    EXPECT_NEAR(-1.25f, Vertices(device)[0].position.x, 1e-4f);
}

TEST_F(ParticleRendererTest, SixThousandParticlesDrawInTwoChunks)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& system = MakeSystem();
    Fill(system, 6000, Vector3f(0.0f, 0.0f, -10.0f));
    RendererOf(system).Render(0, channels);
    ASSERT_EQ(2u, device.recorder.sizes.size());
    // The recorded sizes are in vertices, 4 per quad. The split comes from the indices: 5333 quads
    // need 31998, and one more would pass 32000.
    EXPECT_EQ(4u * 5333u, device.recorder.sizes[0]);
    EXPECT_EQ(4u * 667u, device.recorder.sizes[1]);
    EXPECT_EQ(2, device.recorder.draws);
}

TEST_F(ParticleRendererTest, SheetFrameCornersAndBlend)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& system = MakeSystem();
    UVModule& uv = system.GetUVModule();
    uv.SetEnabled(true);
    uv.tilesX = uv.tilesY = 2;
    uv.animationType = 0;
    uv.cycles = 1.0f;
    // The value is a fraction of the whole sheet: 0.6 x 4 tiles = 2.4, which is frame 2 with a
    // blend of 0.4 towards frame 3.
    uv.frameOverTime.SetScalar(0.6f);
    Fill(system, 1, Vector3f(0.0f, 0.0f, -10.0f));
    RendererOf(system).Render(0, channels);
    const ParticleBillboardVertex* v = Vertices(device);
    // frame 0.6 of 4: F = 2, column 0, row 1.
    EXPECT_NEAR(0.0f, v[0].uv[0], 1e-6f);
    // Row 1 is the lower row of two, so its top edge is at v = 0.5 and its bottom edge at 0.
    EXPECT_NEAR(0.5f, v[0].uv[1], 1e-6f);
    EXPECT_NEAR(0.5f, v[2].uv[0], 1e-6f);
    EXPECT_NEAR(0.0f, v[2].uv[1], 1e-6f);
    // The tangent carries frame 3's corners and the blend.
    EXPECT_NEAR(0.5f, v[0].tangent[0], 1e-6f);
    // Frame 3 is column 1, row 1, and its top left corner is (0.5, 0.5). This lets both frames
    // travel in one vertex.
    EXPECT_NEAR(0.5f, v[0].tangent[1], 1e-6f);
    EXPECT_NEAR(0.4f, v[0].tangent[2], 1e-5f);
    EXPECT_EQ(0.0f, v[0].tangent[3]);
}

TEST_F(ParticleRendererTest, SortByAgeDrawsYoungestFirst)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& system = MakeSystem();
    RendererOf(system).SetSortMode(2);
    Fill(system, 3, Vector3f(0.0f, 0.0f, -10.0f));
    ParticleSystemParticles& p = system.GetMainStore();
    // Deliberately neither ascending nor descending, so an unsorted draw fails in either
    // direction.
    const float ages[] = {0.1f, 0.3f, 0.2f};
    for (int i = 0; i < 3; ++i)
    {
        p.lifetime[i] = 1.0f - ages[i];
        // Puts each particle at x = 10 x age, here 1, 3 and 2, so the drawn positions reveal the
        // order.
        p.position[i].x = ages[i] * 10.0f;
    }
    RendererOf(system).Render(0, channels);
    const ParticleBillboardVertex* v = Vertices(device);
    const float order[] = {1.0f, 2.0f, 3.0f};
    // Vertex 4 x i is the top left corner of the i-th quad, half a size left of its centre: 0.5,
    // 1.5, 2.5 from youngest to oldest.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(order[i] - 0.5f, v[4 * i].position.x, 1e-4f) << i;

    // Mode 3 the other way round; mode 1 farthest first.
    SortParticles(Matrix4x4f().SetIdentity(), p, 3, nullptr);
    // The oldest particle, age 0.3, has 1 - 0.3 = 0.7 left and now comes first in the store
    // itself.
    EXPECT_NEAR(0.7f, p.lifetime[0], 1e-6f);
    // With an identity view the camera looks along -z, so -30 is the farthest and has to come
    // first, with -1 last.
    p.position[0].z = -1.0f, p.position[1].z = -30.0f, p.position[2].z = -20.0f;
    SortParticles(Matrix4x4f().SetIdentity(), p, 1, nullptr);
    EXPECT_EQ(-30.0f, p.position[0].z);
    EXPECT_EQ(-1.0f, p.position[2].z);
}

TEST(ParticleSortKeys, SaturateInsteadOfOverflowing)
{
    // The key is the value times 40000: 0.1 gives 4000, while 100000 gives 4e9, past the largest
    // 32-bit integer, and is held there. NaN gets the fixed key 0.
    EXPECT_EQ(4000, ParticleSortKey(0.1f));
    EXPECT_EQ(INT32_MAX, ParticleSortKey(100000.0f));
    EXPECT_EQ(INT32_MIN, ParticleSortKey(-100000.0f));
    EXPECT_EQ(0, ParticleSortKey(NAN));
}

TEST(ParticleMeshChunks, AParticleJoinsOnlyWhileItsWholeMeshFits)
{
    // 1000-vertex meshes: 65 fit (65000), the 66th would pass 65536.
    std::vector<uint32_t> meshOf(100, 0);
    // At 300 indices per mesh, 65 particles use 19500, well under 32000, so the vertex limit
    // decides here.
    const uint32_t vertexCounts[] = {1000}, indexCounts[] = {300};
    uint32_t vertices = 0, indices = 0;
    EXPECT_EQ(65u,
              CountMeshChunkParticles(meshOf.data(), 0, 100, vertexCounts, indexCounts, vertices, indices));
    EXPECT_LE(vertices, 65536u);
    // Indices bind first: 32000 / 3000 = 10.
    const uint32_t manyIndices[] = {3000};
    EXPECT_EQ(10u,
              CountMeshChunkParticles(meshOf.data(), 0, 100, vertexCounts, manyIndices, vertices, indices));
    // Exactly 30000, although the variable still held the total of the first call: the outputs are
    // set, not added to.
    EXPECT_EQ(30000u, indices);
    // A mesh above the limits alone still draws, one per chunk.
    const uint32_t huge[] = {70000};
    // The count is at least 1 even for 70000 vertices. A result of 0 would leave a loop that
    // advances by it stuck on the same particle.
    EXPECT_EQ(1u, CountMeshChunkParticles(meshOf.data(), 5, 100, huge, indexCounts, vertices, indices));
}

TEST_F(ParticleRendererTest, MeshParticlesKeepTheirMeshAndOffsetTheirIndices)
{
    ScopedGfxDevice scoped(device);
    ParticleSystem& system = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(system);
    std::vector<Mesh*> meshes;
    for (int m = 0; m < 3; ++m)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Objects.push_back(mesh->GetInstanceID());
        // Meshes of 3, 4 and 5 vertices, so the size of the chunk tells how many particles took
        // each mesh. Each has a single triangle, whatever its vertex count.
        std::vector<Vector3f> points(size_t(3 + m), Vector3f(1.0f, 0.0f, 0.0f));
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        const uint32_t tri[] = {0, 1, 2};
        mesh->SetIndices(tri, 3, 0, kPrimitiveTriangles, kIndicesUpdateCollision);
        renderer.SetMeshReference(m, PPtr<Mesh>(mesh));
        meshes.push_back(mesh);
    }
    // Turns the mesh references into the cached pointers read below. Slot 3 was not given a mesh
    // and stays null.
    renderer.UpdateMeshCache();
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(meshes[size_t(m)], renderer.GetCachedMesh(m));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(3));
    renderer.SetRenderMode(4);
    Fill(system, 40, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<int> first(40), counts(3, 0);
    for (int i = 0; i < 40; ++i)
    {
        first[size_t(i)] = ParticleMeshIndex(system.GetMainStore().randomSeed[size_t(i)], 3);
        ++counts[size_t(first[size_t(i)])];
        // Asking again with the same seed has to give the same mesh, or a particle would change
        // shape from one frame to the next.
        EXPECT_EQ(first[size_t(i)], ParticleMeshIndex(system.GetMainStore().randomSeed[size_t(i)], 3));
    }
    // Each mesh has to be picked at least once, otherwise the vertex total below would not
    // exercise all three.
    for (int m = 0; m < 3; ++m)
        EXPECT_GT(counts[size_t(m)], 0);
    renderer.Render(0, channels);
    ASSERT_EQ(1u, device.recorder.sizes.size());
    // With picks of 15, 13 and 12, for example, the total is 45 + 52 + 60 = 157 vertices.
    EXPECT_EQ(uint32_t(counts[0] * 3 + counts[1] * 4 + counts[2] * 5), device.recorder.sizes[0]);
    // 40 particles with 3 indices each, however the meshes were picked.
    EXPECT_EQ(120u, device.recorder.indexSizes[0]);
    // The second particle's triangle follows the first one's vertices.
    EXPECT_EQ(uint16_t(3 + first[0]), device.recorder.indices[3]);

    // Deleting a cached mesh clears its slot at once.
    renderer.OnMeshDeleted(meshes[1]);
    // Slot 2 keeps its mesh: the slots do not move up, so the mesh numbers of other particles stay
    // valid.
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(1));
    EXPECT_EQ(meshes[2], renderer.GetCachedMesh(2));
}

TEST(ParticleRenderModules, TintSizeClampAndRanges)
{
    // 200 x 128 / 255 is about 100.4, cut to 100.
    EXPECT_EQ(100, ParticleTint(ColorRGBAByte(200, 200, 200, 200), ColorRGBAByte(128, 128, 128, 128)).r);
    // A tint of 255 has to leave the colour exactly as it was. Dividing the plain product by 256
    // would give 199.
    EXPECT_EQ(200, ParticleTint(ColorRGBAByte(200, 0, 0, 0), ColorRGBAByte(255, 0, 0, 0)).r);
    EXPECT_EQ(0, ParticleTint(ColorRGBAByte(200, 0, 0, 0), ColorRGBAByte(0, 0, 0, 0)).r);

    ParticleSystemParticles p;
    p.Resize(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        p.size[i] = 3.0f;
        p.lifetime[i] = 0.5f;
        p.startLifetime[i] = 1.0f;
        p.randomSeed[i] = i;
        p.velocity[i] = p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // Stands for the drawn sizes, which the module scales in place. The particles' own sizes must
    // stay as they are, or the scaling would build up from frame to frame.
    float sizes[2] = {3.0f, 3.0f};
    SizeModule size;
    size.curve.SetScalar(-2.0f);
    size.Update(p, sizes, 0, 2);
    EXPECT_EQ(0.0f, sizes[0]);
    EXPECT_EQ(3.0f, p.size[0]);
    size.curve.SetScalar(0.5f);
    // Restored because the negative curve left 0 here, and 0 times anything would hide the result.
    // The range 0..1 covers the first particle alone.
    sizes[0] = 3.0f;
    size.Update(p, sizes, 0, 1);
    EXPECT_EQ(1.5f, sizes[0]);

    ColorBySpeedModule colorBySpeed;
    // An empty range would make its width, used as a divisor, zero. The repair keeps the maximum
    // and moves the minimum 0.001 below it.
    colorBySpeed.range = Vector2f(3.0f, 3.0f);
    colorBySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(2.999f, colorBySpeed.range.x);
    EXPECT_EQ(3.0f, colorBySpeed.range.y);
    SizeBySpeedModule sizeBySpeed;
    // A reversed range is repaired the same way: the maximum 3 stays and the minimum 8 drops to
    // 2.999.
    sizeBySpeed.range = Vector2f(8.0f, 3.0f);
    sizeBySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(2.999f, sizeBySpeed.range.x);
    EXPECT_EQ(3.0f, sizeBySpeed.range.y);

    // A zero start lifetime counts as the end of life: no NaN reaches the drawn size.
    p.startLifetime[1] = p.lifetime[1] = 0.0f;
    // A curve of 1 has to return the size unchanged, so any NaN from dividing 0 by 0 would show in
    // the result.
    size.curve.SetScalar(1.0f);
    sizes[1] = 2.0f;
    size.Update(p, sizes, 1, 2);
    EXPECT_EQ(2.0f, sizes[1]);
}

TEST(ParticleSheet, UVSettingsAreRepairedAndSingleRowsPlay)
{
    UVModule uv;
    // Each setting starts out of range. Cycles lose their fraction, the row is held to tilesY - 1
    // = 2, and the frame value is capped at 1.
    uv.cycles = 2.7f;
    uv.rowIndex = 5;
    uv.tilesY = 3;
    uv.tilesX = 0;
    uv.animationType = 7;
    uv.frameOverTime.SetScalar(1.5f);
    uv.CheckConsistency();
    EXPECT_EQ(2.0f, uv.cycles);
    EXPECT_EQ(2, uv.rowIndex);
    EXPECT_EQ(1, uv.tilesX);
    EXPECT_EQ(1, uv.animationType);
    EXPECT_EQ(1.0f, uv.frameOverTime.GetScalar());

    ParticleSystemParticles p;
    p.Resize(1);
    p.randomSeed[0] = 7;
    p.startLifetime[0] = 1.0f;
    // Linear curve 0..1, two cycles, age 0.75: 1.5 wraps to 0.5.
    UVModule linear;
    linear.frameOverTime.SetState(kMMCCurve);
    AnimationCurve& curve = linear.frameOverTime.GetMaxCurve();
    // The keys the curve already has must go first, or they would bend the line built below.
    curve.RemoveKeys(0, curve.GetKeyCount());
    KeyframeTpl<float> k0(0.0f, 0.0f), k1(1.0f, 1.0f);
    // Slopes of 1 between (0, 0) and (1, 1) make the curve a straight line, so its value equals
    // the age.
    k0.inSlope = k0.outSlope = k1.inSlope = k1.outSlope = 1.0f;
    curve.AddKey(k0);
    curve.AddKey(k1);
    // Has to follow the last key edit, so that the polynomial forms describe these keys.
    linear.frameOverTime.BuildPolynomialForms();
    linear.cycles = 2.0f;
    // The lifetime counts down: 0.25 left of 1 is an age of 0.75.
    p.lifetime[0] = 0.25f;
    float position = 0.0f;
    linear.Update(p, &position, 0, 1);
    EXPECT_NEAR(0.5f, position, 1e-5f);
    // One row of a 4 x 2 sheet (row 1) at age 0.25.
    linear.cycles = 1.0f;
    linear.tilesX = 4;
    linear.tilesY = 2;
    linear.animationType = 1;
    linear.randomRow = false;
    linear.rowIndex = 1;
    // Age 0.25. Each of the two rows covers half the sheet, so row 1 starts at 0.5 and the result
    // is 0.5 + 0.25 x 0.5 = 0.625.
    p.lifetime[0] = 0.75f;
    linear.Update(p, &position, 0, 1);
    EXPECT_NEAR(0.625f, position, 1e-5f);
}
