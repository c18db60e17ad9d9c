// The mesh renderer's batch routine on the real OpenGL ES devices of both levels, counted in
// draw calls: dynamic runs and what ends them, the batching setting, static runs of one combined
// mesh; and the scaled copy of a non-uniformly scaled renderer.
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/meshes/renderers/RendererTestSupport.h"

namespace renderer_test
{
namespace
{
// Feeds lists of batch entries to MeshRenderer::RenderMultiple and reads the number of draw calls
// back from the device's frame stats, so a run that merges or splits shows up as a plain number.
// The fixture builds meshes and game objects, remembers both, and destroys them in TearDown before
// the base fixture's own TearDown runs. A test makes renderers, wraps them with Entry, and passes
// them to DrawCalls together with the channels to bind. The dynamic batching query is shared state
// outside the fixture, so it is set to null both before and after each test.
class MeshRendererGLTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before anything else is set up.
        if (HasFatalFailure())
            return;
        EnsureRendererClassesInitialized();
        SetDynamicBatchingQuery(nullptr);
    }
    void TearDown() override
    {
        SetDynamicBatchingQuery(nullptr);
        // Renderers and filters go before the meshes they refer to, and the base TearDown comes
        // last.
        DestroyGameObjects(m_GameObjects);
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
        DrawTest::TearDown();
    }

    // A fan of triangles over `vertices` points; normals, colours and UVs when asked for.
    Mesh* NewMesh(uint32_t vertices, bool allChannels = false)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions(vertices);
        // x cycles through seven values while y grows by 0.01 per vertex: vertex 2 lies at (0.2,
        // 0.02, 0), which the scaled copy test relies on.
        for (uint32_t i = 0; i < vertices; ++i)
            positions[i] = Vector3f(float(i % 7) * 0.1F, float(i) * 0.01F, 0.0F);
        mesh->SetVertices(positions.data(), vertices);
        if (allChannels)
        {
            std::vector<Vector3f> normals(vertices, Vector3f(0.0F, 0.0F, 1.0F));
            std::vector<ColorRGBAf> colors(vertices, ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
            std::vector<Vector2f> uvs(vertices, Vector2f(0.5F, 0.5F));
            mesh->SetNormals(normals.data(), vertices);
            mesh->SetColors(colors.data(), vertices);
            mesh->SetUV(0, uvs.data(), vertices);
        }
        std::vector<uint32_t> triangles;
        // Each triangle joins point 0 to the neighbours i and i + 1, so n points give n - 2
        // triangles: 100 points make 98 triangles. Writing the bound as i + 1 < vertices keeps the
        // unsigned arithmetic from wrapping when vertices is 0.
        for (uint32_t i = 1; i + 1 < vertices; ++i)
            triangles.insert(triangles.end(), {0, i, i + 1});
        EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
        return mesh;
    }
    MeshRenderer* NewRenderer(Mesh* mesh)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Drawn", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        static_cast<MeshFilter*>(gameObject->FindComponentOfClass(kClassIDMeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
        renderer->SetMaterialCount(1);
        return renderer;
    }
    static BatchInstanceData Entry(MeshRenderer* renderer, int subset = 0, int transformType = 0)
    {
        BatchInstanceData entry;
        entry.xform.SetIdentity();
        entry.renderer = renderer;
        entry.subsetIndex = subset;
        entry.xformType = transformType;
        return entry;
    }
    int DrawCalls(const std::vector<BatchInstanceData>& entries, const VertexChannelBindings& channels)
    {
        // The counters are reset first, so the result covers this one call and not earlier draws
        // of the same test.
        m_Device->ResetFrameStats();
        MeshRenderer::RenderMultiple(entries.data(), int(entries.size()), channels);
        return m_Device->GetFrameStats().counters.drawCalls;
    }

    std::vector<Velto::GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
};

bool BatchingOff()
{
    return false;
}
} // namespace

TEST_P(MeshRendererGLTest, DynamicRunsEndAtMeshesThatCannotBatch)
{
    Mesh* small = NewMesh(100);
    // With one bound channel this mesh has a product of 301, far below 900, so the vertex-channel
    // product is not what keeps it out of a run.
    Mesh* large = NewMesh(301);
    const VertexChannelBindings positions = PositionBindings();
    std::vector<BatchInstanceData> entries = {Entry(NewRenderer(small)), Entry(NewRenderer(small)),
                                              Entry(NewRenderer(small))};
    EXPECT_EQ(1, DrawCalls(entries, positions));
    // The 301-vertex mesh ends the run: the run of two, the large mesh alone, the last one alone.
    entries.insert(entries.begin() + 2, Entry(NewRenderer(large)));
    EXPECT_EQ(3, DrawCalls(entries, positions));
    // Different transform types do not share a run.
    std::vector<BatchInstanceData> mixed = {Entry(NewRenderer(small), 0, 0), Entry(NewRenderer(small), 0, 1)};
    EXPECT_EQ(2, DrawCalls(mixed, positions));
}

TEST_P(MeshRendererGLTest, VertexChannelProductsAbove900DrawAlone)
{
    Mesh* mesh = NewMesh(300, true);
    std::vector<BatchInstanceData> entries = {Entry(NewRenderer(mesh)), Entry(NewRenderer(mesh))};
    // The mesh carries normals, colours and UVs too, but only the position is bound. The bound
    // channels are what counts: 300 x 1 = 300.
    EXPECT_EQ(1, DrawCalls(entries, PositionBindings()));
    // 0x7 has three bits set, and 300 x 3 = 900 is exactly the limit, which still batches. The
    // fourth bit in 0xF takes the product past it.
    EXPECT_TRUE(MeshRenderer::CanDynamicBatch(*mesh, 0x7, 300));
    EXPECT_FALSE(MeshRenderer::CanDynamicBatch(*mesh, 0xF, 300));
    VertexChannelBindings four;
    four.Bind(kShaderChannelVertex, kVertexCompVertex);
    four.Bind(kShaderChannelNormal, kVertexCompNormal);
    four.Bind(kShaderChannelColor, kVertexCompColor);
    four.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // 300 x 4 = 1200 > 900.
    EXPECT_EQ(2, DrawCalls(entries, four));
}

TEST_P(MeshRendererGLTest, WithDynamicBatchingOffEveryNonStaticEntryDrawsAlone)
{
    Mesh* mesh = NewMesh(20);
    std::vector<BatchInstanceData> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back(Entry(NewRenderer(mesh)));
    EXPECT_EQ(1, DrawCalls(entries, PositionBindings()));
    // The entries stay the same as in the draw above, so the setting is the only thing that can
    // change the count from 1 to 5.
    SetDynamicBatchingQuery(&BatchingOff);
    EXPECT_EQ(5, DrawCalls(entries, PositionBindings()));
}

TEST_P(MeshRendererGLTest, SubsetsOfOneCombinedMeshDrawAsOneStaticBatch)
{
    Mesh* combined = NewMesh(12);
    // The count is raised before submeshes 1 and 2 are filled. The first SetTriangles call below
    // puts a single triangle in submesh 0, where NewMesh had stored its fan.
    combined->SetSubMeshCount(3);
    const uint32_t a[3] = {0, 1, 2}, b[3] = {3, 4, 5}, c[3] = {6, 7, 8};
    combined->SetTriangles(a, 3, 0);
    combined->SetTriangles(b, 3, 1);
    combined->SetTriangles(c, 3, 2);
    std::vector<BatchInstanceData> entries;
    for (int subset = 0; subset < 3; ++subset)
    {
        MeshRenderer* renderer = NewRenderer(combined);
        // Giving a renderer a subset index is what makes it part of a static batch, identified by
        // the mesh's instance ID. The assertion below checks that before the draws are counted.
        renderer->SetSubsetIndex(0, subset);
        ASSERT_EQ(combined->GetInstanceID(), renderer->GetStaticBatchIndex());
        // The entry's subset 0 is the renderer's first material slot, not a submesh: the renderer
        // maps that slot to the submesh set above.
        entries.push_back(Entry(renderer, 0));
    }
    EXPECT_EQ(1, DrawCalls(entries, PositionBindings()));
    // Another transform type splits the run.
    entries[2].xformType = 1;
    // Entries 0 and 1 still share a run and entry 2 is drawn alone, hence 2.
    EXPECT_EQ(2, DrawCalls(entries, PositionBindings()));
}

TEST_P(MeshRendererGLTest, NonUniformScaleDrawsAScaledCopyThatGoesWithTheScale)
{
    Mesh* mesh = NewMesh(3);
    MeshRenderer* renderer = NewRenderer(mesh);
    Transform& transform =
        *static_cast<Transform*>(renderer->GetGameObject()->FindComponentOfClass(kClassIDTransform));
    // A uniform scale, even one other than 1, needs no copy: the shared mesh itself is returned.
    transform.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    EXPECT_EQ(mesh, renderer->GetMeshForRendering());
    EXPECT_EQ(nullptr, renderer->GetScaledMesh());

    transform.SetLocalScale(Vector3f(1.0F, 2.0F, 1.0F));
    Mesh* copy = renderer->GetMeshForRendering();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(mesh, copy);
    Vector3f positions[3];
    // The call takes no size, so the array must hold all three vertices of the mesh.
    copy->GetVertices(positions);
    // Vertex 2 has y = 2 x 0.01 = 0.02 in the source mesh, and the y scale of 2 is baked into the
    // copy: 0.04.
    EXPECT_FLOAT_EQ(0.04F, positions[2].y);
    // Reused while the scale stays.
    EXPECT_EQ(copy, renderer->GetMeshForRendering());

    transform.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    // Asking for the mesh under a uniform scale also lets go of the copy, so the pointer `copy`
    // must not be used from here on.
    EXPECT_EQ(mesh, renderer->GetMeshForRendering());
    EXPECT_EQ(nullptr, renderer->GetScaledMesh());
    m_Device->ResetFrameStats();
    renderer->Render(0, PositionBindings());
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.drawCalls);
}

INSTANTIATE_TEST_SUITE_P(Levels, MeshRendererGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace renderer_test
