// The renderer base: sorting keys, lightmap indices, materials and subsets, scene membership
// through the real renderer scene, and the visibility messages and events.
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "tests/core/log/LogCapture.h"
#include "tests/meshes/renderers/RendererTestSupport.h"

namespace renderer_test
{
namespace
{
// Checks the state a renderer keeps (sorting key, lightmap byte, materials with their subset list,
// property block, bounds) and how it enters and leaves the real renderer scene. Leaving happens at
// once, while joining waits in a queue until Renderer::UpdateQueuedRenderers runs, so tests call
// that before they use a scene handle. Bounds in the scene work in a similar way: a transform
// change marks them and UpdateDirtyBounds recomputes them. Messages and events are appended to the
// one list behind Events(), which the fixture clears around each test. Game objects belong to the
// fixture, but a test that creates a mesh deletes it itself.
std::vector<uint32_t> Subsets(const Renderer& renderer)
{
    return renderer.GetSubsetIndices();
}
} // namespace

TEST_F(RendererTest, SortingKeyPacksOrderAboveLayerIndex)
{
    // The order fills the upper 16 bits and the layer index the lower 16, each cut to its own
    // half: -1 becomes 0xFFFF and 2 becomes 0x0002.
    EXPECT_EQ(0xFFFF0002u, BaseRenderer::MakeSortingKey(-1, 2));
    EXPECT_EQ(0u, BaseRenderer::MakeSortingKey(0, 0));
    // A negative layer index must not spill into the upper half, so the order 5 stays readable as
    // 0x0005.
    EXPECT_EQ(0x0005FFFFu, BaseRenderer::MakeSortingKey(5, -1));

    MeshRenderer* renderer = NewMeshRenderer();
    EXPECT_EQ(0u, renderer->GetSortingKey());
    renderer->SetSortingOrder(-1);
    EXPECT_EQ(0xFFFF0000u, renderer->GetSortingKey());
    // An unknown layer name selects the default layer, whose name reads back empty.
    renderer->SetSortingLayerName("No such layer");
    EXPECT_EQ(0, renderer->GetSortingLayerIndex());
    EXPECT_EQ("", renderer->GetSortingLayerName());
    // Choosing a layer replaces only the lower half of the key; the order of -1 set before is
    // kept.
    EXPECT_EQ(0xFFFF0000u, renderer->GetSortingKey());
}

TEST_F(RendererTest, LightmapIndexStoresNoneForNegativeAndOutOfRangeValues)
{
    MeshRenderer* renderer = NewMeshRenderer();
    // A case gives the value set, the value read back, the byte stored and whether an error is
    // logged. The byte 255 means none and reads back as -1. Negative values become none silently,
    // while 256 and 300 do so with an error. 254 is the highest value here that is stored as it
    // is.
    struct Case
    {
        int set;
        int read;
        uint8_t stored;
        bool logs;
    };
    // -2 would otherwise be the byte 254 and select lightmap 254.
    const Case cases[] = {{3, 3, 3, false},       {-1, -1, 255, false}, {300, -1, 255, true},
                          {254, 254, 254, false}, {-2, -1, 255, false}, {-1000, -1, 255, false},
                          {256, -1, 255, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // The capture is made anew for each case and before the call, so a message from an earlier
        // case cannot satisfy or spoil this one.
        LogCapture log;
        renderer->SetLightmapIndex(c.set);
        EXPECT_EQ(c.read, renderer->GetLightmapIndex());
        EXPECT_EQ(c.stored, renderer->GetLightmapIndexByte());
        EXPECT_EQ(c.logs, log.Contains("Lightmap index must be less than 256")) << log.Text();
    }
}

TEST_F(RendererTest, SubsetsFollowTheMaterialCount)
{
    MeshRenderer* renderer = NewMeshRenderer();
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 5);
    renderer->SetSubsetIndex(1, 7);
    // Slots added by growing get their own index as subset, so slots 2 and 3 become 2 and 3 while
    // the stored 5 and 7 are kept. Shrinking simply cuts the list off at the end.
    renderer->SetMaterialCount(4);
    EXPECT_EQ((std::vector<uint32_t>{5, 7, 2, 3}), Subsets(*renderer));
    renderer->SetMaterialCount(1);
    EXPECT_EQ((std::vector<uint32_t>{5}), Subsets(*renderer));

    // An empty list stays empty.
    MeshRenderer* plain = NewMeshRenderer("Plain");
    plain->SetMaterialCount(3);
    EXPECT_TRUE(Subsets(*plain).empty());
    // Without a list, a slot reads as the subset of the same number.
    EXPECT_EQ(2, plain->GetSubsetIndex(2));

    // Out of range: the list is made, nothing else stored; the script call grows the materials.
    plain->SetMaterialCount(2);
    plain->SetSubsetIndex(3, 9);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), Subsets(*plain));
    // The list is emptied so that the script call starts without one. It raises the count to 4,
    // fills slots 0 to 2 with their own numbers and stores 9 in slot 3.
    plain->ClearSubsetIndices();
    plain->ScriptSetSubsetIndex(3, 9);
    EXPECT_EQ(4, plain->GetMaterialCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 9}), Subsets(*plain));
}

TEST_F(RendererTest, AnEqualMaterialCountMarksNothing)
{
    MeshRenderer* renderer = NewMeshRenderer();
    renderer->SetMaterialCount(2);
    AABB box;
    // Asking for the world box is what clears the dirty mark. The box itself is not used: the test
    // only needs a clean start, so that a mark set later can be seen.
    renderer->GetWorldAABB(box);
    ASSERT_FALSE(renderer->IsBoundsDirty());
    renderer->SetMaterialCount(2);
    EXPECT_FALSE(renderer->IsBoundsDirty());
    renderer->SetMaterialCount(3);
    EXPECT_TRUE(renderer->IsBoundsDirty());
}

TEST_F(RendererTest, JoinsTheSceneAtTheNextUpdateOnlyWhileActiveEnabledAndRenderable)
{
    MeshRenderer* renderer = NewMeshRenderer();
    // A new renderer is only queued at first; it has no place in the scene until the queue has
    // been worked off.
    Renderer::UpdateQueuedRenderers();
    ASSERT_TRUE(renderer->IsInScene());
    RendererScene& scene = *GetRendererScene();
    // The scene handle is an index into the scene's nodes, and the node has to point back to the
    // same renderer.
    EXPECT_EQ(renderer, scene.GetRendererNode(renderer->GetSceneHandle()).renderer);

    // Inactive: out at once, and an update does not bring it back.
    Velto::GameObject& gameObject = *renderer->GetGameObject();
    gameObject.Deactivate();
    EXPECT_FALSE(renderer->IsInScene());
    Renderer::UpdateQueuedRenderers();
    EXPECT_FALSE(renderer->IsInScene());
    // Enabling the component is not enough while its game object is inactive: the next update must
    // still leave it out.
    renderer->SetEnabled(true);
    Renderer::UpdateQueuedRenderers();
    EXPECT_FALSE(renderer->IsInScene());

    // Activation queues it; it joins at the next update.
    gameObject.Activate();
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsUpdateQueued());
    Renderer::UpdateQueuedRenderers();
    EXPECT_TRUE(renderer->IsInScene());

    // This flag follows the same pattern as deactivation: clearing it removes the renderer at
    // once, and setting it again takes effect only with the next update.
    renderer->SetRenderable(false);
    EXPECT_FALSE(renderer->IsInScene());
    renderer->SetRenderable(true);
    Renderer::UpdateQueuedRenderers();
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, DisablingAVisibleRendererSendsInvisibleThenEventOneTwice)
{
    MeshRenderer* renderer = NewMeshRenderer();
    Renderer::UpdateQueuedRenderers();
    ASSERT_TRUE(renderer->IsInScene());
    // This callback is added to the one renderer, whereas the message recorders were registered
    // for the whole class at start-up. Both write to the same list, which makes their relative
    // order visible.
    renderer->AddEventCallback(&RecordEvent, nullptr);
    renderer->BecameVisible();
    // On becoming visible the event comes before the message; on becoming invisible, further down,
    // the message comes first.
    EXPECT_EQ((std::vector<std::string>{"event 0", "OnBecameVisible"}), Events());
    ASSERT_TRUE(renderer->IsVisible());
    Events().clear();

    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_FALSE(renderer->IsVisible());
    // Comparing whole lists fixes the order as well as the number. A callback has to cope with
    // event 1 arriving twice for one disabling.
    EXPECT_EQ((std::vector<std::string>{"OnBecameInvisible", "event 1", "event 1"}), Events());
    // The callback is taken off before TearDown destroys the renderer, with the same function and
    // user data it was added with.
    renderer->RemoveEventCallback(&RecordEvent, nullptr);
}

TEST_F(RendererTest, TransformChangesQueueOneBoundsRefresh)
{
    MeshRenderer* renderer = NewMeshRenderer();
    Renderer::UpdateQueuedRenderers();
    RendererScene& scene = *GetRendererScene();
    // Bounds left dirty by joining the scene are worked off first, so the mark seen after the move
    // comes from the move.
    scene.UpdateDirtyBounds();
    // The handle is read after joining and is used only while the renderer stays in the scene.
    const int handle = renderer->GetSceneHandle();
    ASSERT_EQ(0, scene.GetRendererNode(handle).boundsDirty);
    TransformOf(*renderer).SetLocalPosition(Vector3f(4.0F, 0.0F, 0.0F));
    EXPECT_EQ(1, scene.GetRendererNode(handle).boundsDirty);
    EXPECT_TRUE(renderer->IsTransformDirty());
    scene.UpdateDirtyBounds();
    EXPECT_EQ(0, scene.GetRendererNode(handle).boundsDirty);
    // The filter has no mesh here, so the centre of the box is simply the transform's position.
    EXPECT_EQ(4.0F, scene.GetRendererAABB(handle).m_Center.x);
}

TEST_F(RendererTest, GameObjectBoundsFallBackToTheMeshFilterAndElseAreZero)
{
    MeshRenderer* renderer = NewMeshRenderer();
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    // The points span 0 to 2 in x and y, which gives a local centre of (1, 1, 0) and an extent of
    // (1, 1, 0). The numbers expected below follow from that.
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    MeshFilter* filter =
        static_cast<MeshFilter*>(renderer->GetGameObject()->FindComponentOfClass(kClassIDMeshFilter));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(mesh, renderer->GetCachedMesh());
    TransformOf(*renderer).SetLocalPosition(Vector3f(10.0F, 0.0F, 0.0F));

    AABB box;
    EXPECT_TRUE(GetGameObjectWorldBounds(*renderer->GetGameObject(), box));
    // The local centre 1 plus the position 10 gives 11.
    EXPECT_EQ(11.0F, box.m_Center.x);
    // Not renderable: the mesh filter's mesh bounds in world space.
    renderer->SetRenderable(false);
    // The box is reset so that the next check cannot pass on values left over from the call
    // before.
    box = AABB();
    EXPECT_TRUE(GetGameObjectWorldBounds(*renderer->GetGameObject(), box));
    EXPECT_EQ(11.0F, box.m_Center.x);
    EXPECT_EQ(1.0F, box.m_Extent.y);
    // Local bounds leave the transform out, so the centre is 1 here and not 11.
    EXPECT_TRUE(GetGameObjectLocalBounds(*renderer->GetGameObject(), box));
    EXPECT_EQ(1.0F, box.m_Center.x);

    Velto::GameObject* bare = CreateGameObjectWithComponents("Bare", nullptr);
    m_GameObjects.push_back(bare);
    // Starting from a non-zero centre shows that the failing call really writes zeros to the box.
    box.m_Center = Vector3f(1, 1, 1);
    EXPECT_FALSE(GetGameObjectWorldBounds(*bare, box));
    EXPECT_EQ(0.0F, box.m_Center.x);
    EXPECT_EQ(0.0F, box.m_Extent.x);
    // The filter lets go of the mesh before it is deleted, since the game object lives on until
    // TearDown.
    filter->SetSharedMesh(PPtr<Mesh>());
    DeleteObject(mesh);
}

TEST_F(RendererTest, AStaticallyBatchedRendererWithoutARootDrawsWithTheIdentity)
{
    MeshRenderer* renderer = NewMeshRenderer();
    TransformOf(*renderer).SetLocalPosition(Vector3f(3.0F, 0.0F, 0.0F));
    renderer->SetMaterialCount(1);
    // Storing a subset index makes the renderer part of a static batch, and no batch root is set.
    // The position of 3 above makes sure that its own transform would not give the identity.
    renderer->SetSubsetIndex(0, 0);
    Transform* drawnWith = renderer->GetRenderTransform();
    EXPECT_NE(drawnWith, &TransformOf(*renderer));
    // The mark makes the GetWorldAABB call below work out the world matrix again; the box it
    // returns is not used.
    renderer->SetTransformDirty();
    AABB box;
    renderer->GetWorldAABB(box);
    EXPECT_TRUE(renderer->GetWorldMatrix().IsIdentity());
}
} // namespace renderer_test

namespace renderer_test
{
TEST_F(RendererTest, PropertyBlocksAreCopiedInAndOutWithTheirTextures)
{
    MeshRenderer* renderer = NewMeshRenderer();
    // Blocks are reference counted: the test holds one reference to each block it creates and
    // gives it up with Release at the end, not with delete.
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    const ShaderLab::FastPropertyName texture("_MainTex"), tint("_Tint");
    block->AddTexture(texture, 2, 77);
    block->AddVector(tint, Vector4f(1.0F, 2.0F, 3.0F, 4.0F));
    renderer->SetPropertyBlock(*block);
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    // The renderer keeps a block of its own, so the caller's block can be changed or released
    // without touching the renderer.
    EXPECT_NE(block, renderer->GetCustomProperties());
    const uint32_t hash = renderer->GetPropertyBlockHash();
    EXPECT_NE(0u, hash);

    MaterialPropertyBlock* out = new MaterialPropertyBlock();
    renderer->GetPropertyBlock(*out);
    EXPECT_EQ(77, out->GetTexture(texture));
    ASSERT_NE(nullptr, out->GetVector(tint));
    EXPECT_EQ(3.0F, out->GetVector(tint)[2]);
    // The same contents hash the same in another renderer.
    MeshRenderer* other = NewMeshRenderer("Other");
    // The block handed over is the copy read out above, at another address, so an equal hash shows
    // that it depends on the contents alone.
    other->SetPropertyBlock(*out);
    EXPECT_EQ(hash, other->GetPropertyBlockHash());

    renderer->ClearPropertyBlock();
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    EXPECT_EQ(0u, renderer->GetPropertyBlockHash());
    // Reading from a renderer without a block empties the target, which still held the texture and
    // the vector from before.
    renderer->GetPropertyBlock(*out);
    EXPECT_EQ(0u, out->GetProperties().Size());
    block->Release();
    out->Release();
}
} // namespace renderer_test

namespace renderer_test
{
// A renderer added after the filter receives the filter's mesh through "OnDidAddComponent"; a
// new mesh on a statically batched renderer makes it a plain renderer of that mesh.
TEST_F(RendererTest, TheFilterHandsItsMeshToARendererAddedLater)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Late", "MeshFilter", nullptr);
    m_GameObjects.push_back(gameObject);
    Mesh* first = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    Mesh* second = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject->FindComponentOfClass(kClassIDMeshFilter));
    filter->SetSharedMesh(PPtr<Mesh>(first));
    AddComponentByName(*gameObject, "MeshRenderer", nullptr);
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(first, renderer->GetCachedMesh());
    EXPECT_EQ(first->GetMeshID(), renderer->GetMeshID());

    // Two materials are needed so that slot 1 exists: SetSubsetIndex stores nothing for a slot
    // beyond the material count.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(1, 1);
    ASSERT_TRUE(renderer->IsPartOfStaticBatch());
    EXPECT_EQ(first->GetInstanceID(), renderer->GetStaticBatchIndex());
    filter->SetSharedMesh(PPtr<Mesh>(second));
    EXPECT_EQ(second, renderer->GetCachedMesh());
    EXPECT_FALSE(renderer->IsPartOfStaticBatch());
    // The static batch index named the first mesh; 0 means that the renderer belongs to no batch.
    EXPECT_EQ(0, renderer->GetStaticBatchIndex());

    // A mesh that goes away leaves the renderer with nothing to draw.
    DeleteObject(second);
    // The mesh was deleted without telling the filter or the renderer, so the renderer must notice
    // by itself that its mesh is gone.
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
    EXPECT_EQ(nullptr, renderer->GetMeshForRendering());
    EXPECT_EQ(0, renderer->GetMeshID());
    DeleteObject(first);
}
} // namespace renderer_test
