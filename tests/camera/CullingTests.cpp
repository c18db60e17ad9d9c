// The renderer scene, the culling passes, camera culling, LOD groups, intermediate renderers and
// occlusion data, with a minimal renderer that follows the scene-handle protocol.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Host/occlusion/OcclusionRuntime.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/SceneCulling.h"
#include "Runtime/camera/SceneSettings.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/camera/CameraTestSupport.h"

namespace
{
// Shared log of the callbacks and trace hooks, in the order they ran. SetUp clears it for each
// fixture test, so one comparison of the whole list checks both which events came and their order
// across renderers and traces.
std::vector<std::string> s_Events;
// What the camera's pre-cull hook runs, if set. Tests put lambdas here that capture their own
// locals by reference, so it has to be emptied before those locals are used again by a later cull.
std::function<void()> s_OnPreCull;
// The live test renderers by instance ID. An entry lasts from constructor to destructor, so
// looking up a deleted renderer gives null rather than a stale pointer.
std::map<int, BaseRenderer*> s_Renderers;

// A renderer without transform or game object that keeps the scene-handle rule: a handle of -1
// means "not in the scene", and any other value must be given back through RemoveRenderer before
// the object goes.
class TestRenderer : public BaseRenderer
{
public:
    // Bounds and map entry are filled in before Add, so the scene and the resolver get a complete
    // renderer. The scene may refuse it; the object then exists with handle -1 until Add is called
    // again.
    TestRenderer(const char* name, const Vector3f& center, const Vector3f& extent, int layer = 0)
        : BaseRenderer(kRendererMesh), name(name), layer(layer), id(++s_NextID)
    {
        m_TransformInfo.localAABB.m_Center = center;
        m_TransformInfo.localAABB.m_Extent = extent;
        s_Renderers[id] = this;
        Add();
    }
    ~TestRenderer() override
    {
        s_Renderers.erase(id);
        // The handle is read now, not remembered from the constructor, because the scene changes
        // it when it moves nodes. The -1 check covers a renderer that was refused or that a test
        // took out by hand.
        if (GetSceneHandle() != -1)
            GetRendererScene()->RemoveRenderer(GetSceneHandle());
    }
    // Enters the scene as a renderer does, retrying later while refused.
    bool Add()
    {
        // The result is stored even when it is the refusal value -1, so the destructor and later
        // retries can tell from the handle alone whether the renderer is in the scene.
        SetSceneHandle(GetRendererScene()->AddRenderer(this));
        return GetSceneHandle() != -1;
    }
    // With no transform, local bounds count as world bounds, so the centre given to the
    // constructor is the world position.
    void UpdateTransformInfo() override { m_TransformInfo.worldAABB = m_TransformInfo.localAABB; }
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 1; }
    void BecameVisible() override
    {
        BaseRenderer::BecameVisible();
        s_Events.push_back("visible " + name);
        // The callback comes last because a test may delete this renderer in it; no member is used
        // after the call.
        if (onVisible)
            onVisible();
    }
    void BecameInvisible() override
    {
        BaseRenderer::BecameInvisible();
        s_Events.push_back("invisible " + name);
    }
    // Sent to nodes whose needsCallback is set. Unlike the two visibility overrides it does not
    // call the base version, and again the callback, which may delete the renderer, is the last
    // step.
    void SendWillRenderObject() override
    {
        s_Events.push_back("will " + name);
        if (onWillRender)
            onWillRender();
    }
    const char* GetRendererName() const override { return name.c_str(); }
    int GetRendererInstanceID() const override { return id; }

    std::string name;
    int layer;
    int id;
    std::function<void()> onVisible, onWillRender;
    static int s_NextID;
};
// The first renderer gets 1001, and the count runs on across tests, so the ID of a deleted
// renderer is not handed out again within a run.
int TestRenderer::s_NextID = 1000;

// Turns the IDs stored in LOD levels and in the occlusion object list into renderers. An ID that
// is not in the map, such as 0 or that of a deleted renderer, gives null.
BaseRenderer* ResolveTestRenderer(int id)
{
    auto it = s_Renderers.find(id);
    return it != s_Renderers.end() ? it->second : nullptr;
}

// Gives each test a camera with a far plane at 1000 and undoes the global state the tests touch:
// the pre-cull hook, the occlusion source and the forced query answer.
class CullingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The installed lambda captures nothing and looks up s_OnPreCull at each call, so a test
        // can swap or clear its action between culls without touching the hook.
        CameraPreCullHook() = []
        {
            if (s_OnPreCull)
                s_OnPreCull();
        };
        ASSERT_NE(nullptr, GetRendererScene());
        SetRendererResolver(&ResolveTestRenderer);
        s_Events.clear();
        s_OnPreCull = nullptr;
        camera = NewCamera();
        camera->SetFar(1000.0F);
    }
    void TearDown() override
    {
        // Cleared first, since the action may refer to locals of the test body that no longer
        // exist by now.
        s_OnPreCull = nullptr;
        CameraPreCullHook() = nullptr;
        GetRendererScene()->EndCameraRender();
        CameraTest::TearDown();
        SetSceneOcclusionSource(nullptr);
        // The scene takes up a changed occlusion source in BeginCameraRender, not when the source
        // is set. Without this call the static part of this test's scene would still be mapped in
        // the next one.
        GetRendererScene()->BeginCameraRender();
        occlusion::SetForcedQueryAnswer(0);
    }
    // A box straight ahead (the camera looks down +z of the world here).
    static Vector3f Ahead(float z, float x = 0.0F) { return Vector3f(x, 0.0F, z); }
    // Names come in node order, so comparing the list checks the order too. Each node must still
    // hold a live renderer: the pointer is followed without a null check, so call this before
    // entries have been dropped.
    std::vector<std::string> VisibleNames(const CullResults& results) const
    {
        std::vector<std::string> names;
        for (const VisibleNode& node : results.visibleNodes)
            names.push_back(static_cast<TestRenderer*>(node.renderer)->name);
        return names;
    }
    // One frame for one camera. NotifyInvisible runs first and reports what went unseen in the
    // frame before, so a renderer that is lost in one call of Frame gets its BecameInvisible at
    // the start of the next.
    void Frame(CullResults& results)
    {
        GetRendererScene()->NotifyInvisible();
        camera->Cull(results);
        GetRendererScene()->EndCameraRender();
    }

    // A LOD group on a new active game object of that name.
    LODGroup& NewLODGroup(const char* name)
    {
        // The list of component names ends at the nullptr. The Transform is there because the
        // group's reference point and distances follow it.
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents(name, "Transform", "LODGroup", nullptr);
        m_GameObjects.push_back(gameObject);
        return *static_cast<LODGroup*>(gameObject->FindComponentOfExactClass(LODGroup::GetClassIDStatic()));
    }

    Camera* camera = nullptr;
};

// Extents are half sizes: 0.5 on each axis makes a box one unit wide, so a centre at x = 2 reaches
// to 2.5.
Vector3f Unit()
{
    return Vector3f(0.5F, 0.5F, 0.5F);
}

// Nodes are kept without holes: the last one fills the slot of a removed one, and its renderer is
// given the new handle.
TEST_F(CullingTest, RemovingAMiddleNodeMovesTheLastAndBadHandlesAreLogged)
{
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(new TestRenderer(std::to_string(i).c_str(), Ahead(10.0F), Unit()));
    // Handles are compared relative to the first one, so the test does not depend on how many
    // nodes the scene held before. The five nodes take base to base + 4.
    const int base = renderers[0]->GetSceneHandle();
    delete renderers[3];
    // Deleting handle base + 3 moves the node at base + 4 down, so renderer 4 now answers to base
    // + 3. A handle saved before a removal may therefore name another renderer or none.
    EXPECT_EQ(base + 3, renderers[4]->GetSceneHandle());
    EXPECT_EQ(renderers[4], GetRendererScene()->GetRendererNode(base + 3).renderer);
    {
        LogCapture log;
        // Four nodes are left, up to base + 3, so base + 7 lies past the end. The call logs and
        // returns null instead of touching a node.
        EXPECT_EQ(nullptr, GetRendererScene()->RemoveRenderer(base + 7));
        EXPECT_TRUE(log.Contains("Invalid SceneHandle")) << log.Text();
    }
    for (int i : {0, 1, 2, 4})
        delete renderers[size_t(i)];
    EXPECT_EQ(base, GetRendererScene()->GetNodeCount());
}

// Visibility is kept per frame, not per camera: two cameras over two frames give a single
// "visible" event.
TEST_F(CullingTest, BecameVisibleOnceAndInvisibleAtTheFrameAfter)
{
    TestRenderer box("box", Ahead(10.0F), Unit());
    Camera* second = NewCamera(1.0F, "Second");
    CullResults results;
    Frame(results); // frame 1, twice
    CullResults again;
    second->Cull(again);
    Frame(results); // frame 2
    box.layer = 5;
    // The node has its own copy of the layer, so it is changed along with the renderer's field.
    // Layer 5 is bit 32 of the mask, which the mask of 1 set below does not contain.
    GetRendererScene()->GetRendererNode(box.GetSceneHandle()).layer = 5;
    camera->SetCullingMask(1u);
    second->SetCullingMask(1u);
    Frame(results); // frame 3: not visible
    // The box already failed the cull in frame 3, yet no event has come: a camera that misses it
    // cannot know whether a later one in the same frame will see it.
    EXPECT_EQ((std::vector<std::string>{"visible box"}), s_Events);
    GetRendererScene()->NotifyInvisible(); // frame 4's scene step
    EXPECT_EQ((std::vector<std::string>{"visible box", "invisible box"}), s_Events);
}

// The cull trace hears each camera's results after its scene cull and each visibility event just
// before the renderer does.
TEST_F(CullingTest, CullTraceHearsEachCullAndEachVisibilityEventFirst)
{
    TestRenderer box("box", Ahead(10.0F), Unit());
    CullTraceFunctions trace;
    // Logs the node count into the same list as the renderer's own events, which is what makes the
    // relative order testable.
    trace.culled = [](const Camera&, const CullResults& results)
    { s_Events.push_back("trace culled " + std::to_string(results.visibleNodes.Size())); };
    trace.visibility = [](const BaseRenderer& renderer, bool visible)
    {
        s_Events.push_back(std::string("trace ") + (visible ? "visible " : "invisible ") +
                           renderer.GetRendererName());
    };
    SetCullTraceFunctions(trace);
    CullResults results;
    Frame(results);
    // A mask of 0 matches no layer, so this frame's cull reports 0 nodes, and the loss is
    // announced by the NotifyInvisible that follows.
    camera->SetCullingMask(0u);
    Frame(results);
    GetRendererScene()->NotifyInvisible();
    // A default-constructed set removes both hooks. The frame after it must add nothing: the
    // traces are gone, and the box, still masked out, has no change to report.
    SetCullTraceFunctions(CullTraceFunctions());
    Frame(results);
    EXPECT_EQ((std::vector<std::string>{"trace visible box", "visible box", "trace culled 1",
                                        "trace culled 0", "trace invisible box", "invisible box"}),
              s_Events);
}

// The visibility state has to travel with a node when a removal moves it. Were it left behind, c
// would be announced as visible a second time or as invisible while still in view.
TEST_F(CullingTest, AMovedNodeKeepsItsVisibility)
{
    TestRenderer a("a", Ahead(10.0F), Unit());
    TestRenderer* b = new TestRenderer("b", Ahead(10.0F), Unit());
    TestRenderer c("c", Ahead(10.0F), Unit());
    CullResults results;
    Frame(results);
    s_Events.clear();
    delete b; // c moves into b's slot
    Frame(results);
    // The streamed front() is evaluated only if the check fails, which means the list has an
    // element.
    EXPECT_TRUE(s_Events.empty()) << s_Events.front();
}

// Covers the layer mask, then per-layer distances measured along the view, then the same distances
// measured as a sphere.
TEST_F(CullingTest, LayerMaskAndCullDistances)
{
    TestRenderer masked("masked", Ahead(10.0F), Unit(), 8);
    camera->SetCullingMask(~(1u << 8));
    CullResults results;
    camera->Cull(results);
    EXPECT_TRUE(VisibleNames(results).empty());
    camera->SetCullingMask(~0u);
    GetRendererScene()->RemoveRenderer(masked.GetSceneHandle());
    // The renderer was taken out of the scene by hand. Resetting its handle keeps the destructor
    // from removing that handle again, when it may belong to one of the renderers added below.
    masked.SetSceneHandle(-1);

    float distances[32] = {};
    // Limits are per layer, and the entries left at 0 fall back to the camera's far plane.
    distances[8] = 50.0F;
    camera->SetLayerCullDistances(distances);
    // Along the view the nearest face counts: far begins at 60 - 5 = 55, past the limit of 50, and
    // is dropped, while big begins at 51 - 10 = 41 and stays.
    TestRenderer far("far", Ahead(60.0F), Vector3f(5.0F, 5.0F, 5.0F), 8);
    TestRenderer near("near", Ahead(40.0F, 30.0F), Unit(), 8);
    TestRenderer big("big", Ahead(51.0F), Vector3f(10.0F, 10.0F, 10.0F), 8);
    TestRenderer other("other", Ahead(900.0F), Unit(), 3); // distance 0: the far plane
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"near", "big", "other"}), VisibleNames(results));
    camera->SetLayerCullSpherical(true);
    camera->Cull(results);
    // The spherical test goes by the centre. big's is 51 away and drops out although its near face
    // is at 41; near's is sqrt(30² + 40²) = 50, exactly on the limit, and stays.
    EXPECT_EQ((std::vector<std::string>{"near", "other"}), VisibleNames(results));
}

TEST_F(CullingTest, RecursiveDisabledAndEmptyCulls)
{
    CullResults results;
    camera->Cull(results);
    // An empty scene is a successful cull with no nodes. The valid flag, not the node count, tells
    // a finished cull from a refused one.
    EXPECT_TRUE(results.valid);
    EXPECT_TRUE(results.visibleNodes.Size() == 0);

    TestRenderer box("box", Ahead(10.0F), Unit());
    CullResults inner;
    // The hook runs inside the camera's own cull, so this asks for a second one on the same
    // camera. It must be refused before the hook is reached again, or the two would call each
    // other without end.
    s_OnPreCull = [&] { camera->Cull(inner); };
    {
        LogCapture log;
        camera->Cull(results);
        EXPECT_TRUE(log.Contains("Recursive culling with the same camera is not possible.")) << log.Text();
    }
    EXPECT_FALSE(inner.valid);
    EXPECT_TRUE(results.valid);

    // The hook can switch the camera off after the cull has begun. The results then become
    // invalid, overwriting the valid state left by the previous cull.
    s_OnPreCull = [&] { camera->SetEnabled(false); };
    camera->Cull(results);
    EXPECT_FALSE(results.valid);
}

// Callbacks may delete renderers, even the one being called, and may create new ones while the
// cull is walking the nodes.
TEST_F(CullingTest, DestroyingInCallbacksKeepsIndicesAndAddingWaits)
{
    TestRenderer* doomed = new TestRenderer("doomed", Ahead(10.0F), Unit());
    TestRenderer* victim = new TestRenderer("victim", Ahead(10.0F), Unit());
    TestRenderer keeper("keeper", Ahead(10.0F), Unit());
    // Set on the node, not the renderer: this flag makes the scene send SendWillRenderObject,
    // where doomed deletes itself. victim does so one step apart, in its visibility event.
    GetRendererScene()->GetRendererNode(doomed->GetSceneHandle()).needsCallback = 1;
    doomed->onWillRender = [&] { delete doomed; };
    victim->onVisible = [&] { delete victim; };
    TestRenderer* late = nullptr;
    keeper.onVisible = [&]
    {
        late = new TestRenderer("late", Ahead(10.0F), Unit());
        // Adding is refused while the camera render is under way, so late exists with handle -1
        // and is missing from the results below.
        EXPECT_EQ(-1, late->GetSceneHandle());
    };
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"keeper"}), VisibleNames(results));
    // Ending the camera render lifts the refusal, and the retry through Add succeeds.
    GetRendererScene()->EndCameraRender();
    EXPECT_TRUE(late->Add());
    delete late;
}

// A renderer that leaves the scene after the cull loses its visible node at the next look, however
// it left and however often the nodes were looked at before; the others keep theirs.
TEST_F(CullingTest, ARendererThatLeavesAfterTheCullLosesItsVisibleNode)
{
    struct
    {
        const char* name;
        bool inCallbacks;
        // How many times DropDestroyedCullEntries runs before the renderer leaves. A look that
        // found nothing to drop must not keep a later one from noticing the change.
        int looksBefore;
    } const cases[] = {
        {"during a camera's callbacks", true, 0},
        {"during callbacks, after two looks", true, 2},
        {"outside callbacks, after a look", false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer first("first", Ahead(10.0F), Unit());
        TestRenderer* leaving = new TestRenderer("leaving", Ahead(10.0F), Unit());
        TestRenderer last("last", Ahead(10.0F), Unit());
        CullResults results;
        camera->Cull(results);
        ASSERT_EQ(3u, results.visibleNodes.Size());
        for (int i = 0; i < c.looksBefore; ++i)
            DropDestroyedCullEntries(results);
        // The names have to be read here: after the deletion one node holds null, which
        // VisibleNames would follow.
        EXPECT_EQ((std::vector<std::string>{"first", "leaving", "last"}), VisibleNames(results));
        if (c.inCallbacks)
            GetRendererScene()->BeginCallbacks();
        delete leaving;
        DropDestroyedCullEntries(results);
        EXPECT_EQ(static_cast<BaseRenderer*>(&first), results.visibleNodes[0].renderer);
        // The entry is cleared in place and the list is not closed up, so indices into
        // visibleNodes stay valid. Code that walks the nodes after a drop has to expect null
        // renderers.
        EXPECT_EQ(nullptr, results.visibleNodes[1].renderer);
        if (c.inCallbacks)
        {
            EXPECT_EQ(static_cast<BaseRenderer*>(&last), results.visibleNodes[2].renderer);
            GetRendererScene()->EndCallbacks();
        }
        GetRendererScene()->EndCameraRender();
    }
}

// Each of the three levels holds one renderer, so the levels chosen show directly in the results.
TEST_F(CullingTest, LODSelectionForcingClaimsAndDisabledGroups)
{
    TestRenderer r0("r0", Ahead(1.5F), Unit()), r1("r1", Ahead(1.5F), Unit()), r2("r2", Ahead(1.5F), Unit());
    LODGroup& group = NewLODGroup("group");
    std::vector<LOD> lods(3);
    const float heights[] = {0.6F, 0.3F, 0.1F};
    TestRenderer* members[] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i)
    {
        lods[size_t(i)].screenRelativeHeight = heights[i];
        lods[size_t(i)].renderers.push_back(members[i]->id);
    }
    group.SetLODs(lods);
    group.SetScreenRelativeTransitionHeight(0.1F);
    group.Register();
    const int index = group.GetLODGroupIndex();
    // Index 0 is not given to a group; the manager counts one record even when no group is
    // registered.
    ASSERT_GT(index, 0);

    CullingParameters parameters;
    parameters.fieldOfView = 60.0F;
    const float f = 2.0F * std::tan(3.14159265F / 6.0F);
    // The field of view scales distance: f = 2 * tan(30°) = 1.155, so standing 1.5 / f = 1.299
    // away gives 1.5. For a group of size 1, level 0 ends at 1 / 0.6 = 1.667, a little further
    // out, which puts the viewer inside the fade zone.
    parameters.position = Vector3f(0.0F, 0.0F, -1.5F / f); // relative distance 1.5
    // Both arrays are indexed by record index and passed as bare pointers, so they need
    // GetRecordCount entries, including the one for record 0.
    std::vector<uint8_t> masks(size_t(GetLODGroupManager()->GetRecordCount()));
    std::vector<float> fades(masks.size());
    GetLODGroupManager()->CalculateLODMasks(parameters, masks.data(), fades.data());
    // Bit n stands for level n. Within the fade zone both the ending level 0 and the coming level
    // 1 are set, here with a fade of one half.
    EXPECT_EQ(0b11, masks[size_t(index)]);
    EXPECT_NEAR(0.5F, fades[size_t(index)], 0.01F);

    // Forcing a level skips the choice by distance and the cross-fade: only bit 1 is set and the
    // fade is exactly 1. Forcing -1 below goes back to the choice by distance.
    group.ForceLOD(1);
    GetLODGroupManager()->CalculateLODMasks(parameters, masks.data(), fades.data());
    EXPECT_EQ(0b10, masks[size_t(index)]);
    EXPECT_EQ(1.0F, fades[size_t(index)]);
    group.ForceLOD(-1);
    GetLODGroupManager()->CalculateLODMasks(parameters, masks.data(), fades.data());
    EXPECT_EQ(0b11, masks[size_t(index)]);
    {
        LogCapture log;
        // There are levels 0 to 2, so 5 is answered with a log entry.
        group.ForceLOD(5);
        EXPECT_TRUE(log.Contains("SetLODs: Attempting to force a LOD outside the number available LODs"));
    }
    {
        LODGroup& other = NewLODGroup("other");
        LogCapture log;
        // A renderer belongs to one group at a time. The second claim is reported with the
        // claiming group first and the present owner second.
        other.SetLODs(lods);
        EXPECT_TRUE(
            log.Contains("Renderer 'r0' is registered with more than one LODGroup ('other' and 'group')."))
            << log.Text();
    }

    // Disabling the group hides its renderers although they are still in the scene; they do not
    // fall back to being drawn without LOD.
    group.SetEnabled(false);
    CullResults results;
    camera->Cull(results);
    EXPECT_TRUE(VisibleNames(results).empty());
    group.SetEnabled(true);
    camera->Cull(results);
    EXPECT_FALSE(VisibleNames(results).empty());
}

// Nine levels at heights 0.9 down to 0.1 go in, one more than a record holds.
TEST_F(CullingTest, LODRecordsClampLevelsAndTransitionsAndTheDestructorUnregisters)
{
    TestRenderer r("r", Ahead(1.0F), Unit());
    std::vector<LOD> lods(9);
    for (int i = 0; i < 9; ++i)
    {
        lods[size_t(i)].screenRelativeHeight = 0.9F - 0.1F * float(i);
        lods[size_t(i)].renderers.push_back(r.id);
    }
    {
        LODGroup& group = NewLODGroup("nine");
        group.SetLODs(lods);
        group.SetScreenRelativeTransitionHeight(0.95F); // above the first level
        group.Register();
        const LODGroupRecord& record = GetLODGroupManager()->GetRecord(group.GetLODGroupIndex());
        // The ninth level is left out of the record. The transition height of 0.95 exceeds the
        // first level's 0.9, which leaves no room for a fade, so its distance becomes 0.
        EXPECT_EQ(8, record.lodCount);
        EXPECT_EQ(0.0F, record.fadeDistance);
        EXPECT_EQ(&group, r.GetLODGroup());
        DestroyObjectChecked(&group);
    }
    EXPECT_EQ(nullptr, r.GetLODGroup());
    // After the destructor the renderer has no group, and the one record left is the reserved
    // index 0.
    EXPECT_EQ(1, GetLODGroupManager()->GetRecordCount());
}

// Has two sub-meshes, so index 1 is valid while -1 and 2 fall outside the range, one on either
// side.
class TestMesh : public IntermediateMesh
{
public:
    int GetSubMeshCount() const override { return 2; }
    AABB GetLocalBounds() const override { return AABB{Vector3f(0, 0, 0), Vector3f(1, 1, 1)}; }
    void DrawSubMesh(int subMesh) override { drawn.push_back(subMesh); }
    std::vector<int> drawn;
};

TEST_F(CullingTest, IntermediateRenderersLayersSubMeshesAndLifetimes)
{
    TestMesh* mesh = new TestMesh();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Row 2, column 3 is the z translation, which puts the mesh ten units ahead of the camera.
    matrix.Get(2, 3) = 10.0F;
    // Layer 40 and sub-mesh -1 are both out of range and both become 0, which makes the layer mask
    // 1 << 0 = 1. The two draws below do the same with a layer below the range and a sub-mesh
    // above it.
    MeshIntermediateRenderer* layered = DrawMeshIntermediate(matrix, mesh, 0, 40, true, true, -1, camera);
    EXPECT_EQ(0, layered->GetLayer());
    EXPECT_EQ(1u, layered->GetLayerMask());
    EXPECT_EQ(0, layered->GetSubMesh());
    EXPECT_EQ(0, DrawMeshIntermediate(matrix, mesh, 0, -3, true, true, 2, camera)->GetSubMesh());
    EXPECT_EQ(0, DrawMeshIntermediate(matrix, mesh, 0, -3, true, true, 2, camera)->GetLayer());
    // Without a camera the renderer goes to the scene's own list and is culled for each camera.
    // One drawn for a camera is seen by that camera alone, hence 0 and 1 for the other camera and
    // 3 for this one.
    DrawMeshIntermediate(matrix, mesh, 0, 0, true, true, 1, nullptr);

    Camera* other = NewCamera(1.0F, "B");
    CullResults results;
    other->Cull(results);
    EXPECT_EQ(0u, results.visible[kCullCameraIntermediate].Size());
    EXPECT_EQ(1u, results.visible[kCullSceneIntermediate].Size());
    camera->Cull(results);
    EXPECT_EQ(3u, results.visible[kCullCameraIntermediate].Size());

    // Destroyed before the render: the mesh tells its users first.
    NotifyUserList(mesh->GetIntermediateUsers(), kUserListAssetDeleted);
    delete mesh;
    EXPECT_EQ(nullptr, layered->GetMesh());
    // Rendering after the mesh is gone has to return without drawing; the step passes by not
    // crashing.
    layered->Render(0, VertexChannelBindings());
    // Scene and camera keep separate lists of intermediate renderers, so the end of a frame has to
    // clear both.
    GetRendererScene()->ClearIntermediateRenderers(); // the frame's end
    camera->GetIntermediateRenderers().Clear();
    other->Cull(results);
    EXPECT_EQ(0u, results.visible[kCullSceneIntermediate].Size());
}

// The occlusion data: static objects 0..2 with user indices 0..2 behind gates 0, none, 0.
std::vector<uint8_t> OcclusionBytes(int version)
{
    // Gate user indices carry on after those of the objects: with three objects, user index 3 is
    // portal 3 - 3 = 0.
    occlusion::Data* data = occlusion::CreateData({{0, 0}, {1, -1}, {2, 0}}, {3});
    std::vector<uint8_t> bytes;
    data->WriteTo(bytes);
    occlusion::FreeData(data);
    // The version is stored at byte 4 of the written data, so changing it afterwards turns current
    // data into data that claims any version wanted.
    bytes[4] = uint8_t(version);
    return bytes;
}

TEST_F(CullingTest, OcclusionDataPlaceholdersGatesAndFallback)
{
    occlusion::LoadStatus status;
    std::vector<uint8_t> old = OcclusionBytes(1);
    EXPECT_EQ(nullptr, occlusion::LoadData(old.data(), old.size(), &status));
    EXPECT_EQ(occlusion::kLoadDeprecated, status);
    std::vector<uint8_t> bytes = OcclusionBytes(occlusion::kDataVersion);
    occlusion::Data* data = occlusion::LoadData(bytes.data(), bytes.size(), &status);
    ASSERT_NE(nullptr, data);

    TestRenderer a("a", Ahead(10.0F), Unit()), c("c", Ahead(10.0F), Unit()), dyn("dyn", Ahead(10.0F), Unit());
    // The middle ID resolves to no renderer. Its slot has to stay as a placeholder, because the
    // occlusion data refers to objects by position.
    const int objects[] = {a.id, 999999, c.id};
    const int portals[] = {0};
    SceneOcclusionSource source;
    source.data = data;
    source.objects = objects;
    source.objectCount = 3;
    source.portals = portals;
    source.portalCount = 1;
    SetSceneOcclusionSource(&source);
    // This is where the source is taken up: static renderers move to the front with handle equal
    // to list position, a to 0 and c to 2, and the dynamic ones follow.
    GetRendererScene()->BeginCameraRender();
    EXPECT_EQ(3, GetRendererScene()->GetStaticCount());
    EXPECT_EQ(0, a.GetSceneHandle());
    EXPECT_EQ(nullptr, GetRendererScene()->GetRendererNode(1).renderer);
    EXPECT_EQ(2, c.GetSceneHandle());

    camera->SetOcclusionCulling(true);
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"dyn"}), VisibleNames(results)); // gate 0 closed: no portal hooks
    GetRendererScene()->SetPortalOpen(0, true);
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"a", "c", "dyn"}), VisibleNames(results));
    GetRendererScene()->SetPortalOpen(0, false);

    // With this answer forced, the cull gives up occlusion and portals altogether. Gate 0 is
    // closed again, yet a and c are visible: when the query cannot be used, everything in view is
    // shown.
    occlusion::SetForcedQueryAnswer(5);
    camera->Cull(results);
    EXPECT_FALSE(results.parameters.useOcclusion);
    EXPECT_FALSE(results.parameters.usePortals);
    EXPECT_EQ((std::vector<std::string>{"a", "c", "dyn"}), VisibleNames(results));
    occlusion::SetForcedQueryAnswer(0);

    SetSceneOcclusionSource(nullptr);
    // The scene lets go of the static part before the data is freed; freeing first would leave it
    // mapped to memory that is gone.
    GetRendererScene()->BeginCameraRender();
    EXPECT_EQ(0, GetRendererScene()->GetStaticCount());
    occlusion::FreeData(data);
}

// A new scene settings manager holding the given data over the given lists.
SceneSettings* NewSceneSettings(const std::vector<occlusion::StaticObject>& objects,
                                const std::vector<int32_t>& gates, const std::vector<int>& objectIDs,
                                const std::vector<int>& portalIDs)
{
    SceneSettings* settings = static_cast<SceneSettings*>(Object::CreateByClassID(kClassIDSceneSettings));
    std::vector<PPtr<Renderer>> objectRefs;
    for (int id : objectIDs)
        objectRefs.push_back(PPtr<Renderer>::FromInstanceID(id));
    std::vector<PPtr<OcclusionPortal>> portalRefs;
    for (int id : portalIDs)
        portalRefs.push_back(PPtr<OcclusionPortal>::FromInstanceID(id));
    // Both lists go in before the data, whose indices are checked against them.
    settings->SetPVSObjects(objectRefs);
    settings->SetPVSPortals(portalRefs);
    occlusion::Data* data = occlusion::CreateData(objects, gates);
    std::vector<uint8_t> bytes;
    data->WriteTo(bytes);
    occlusion::FreeData(data);
    settings->SetPVSData(bytes.data(), bytes.size());
    return settings;
}

// The engine's binary write of one object read back into another, then its wake-up.
void Reload(Object& source, Object& target)
{
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source.TransferEntry(transfer);
        // The buffer is complete only after this call, and the reader below takes its length from
        // bytes.Size().
        transfer.GetCachedWriter().CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    target.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    // The wake-up follows the transfer, once all fields are in place, as it would for an object
    // loaded from a file.
    target.OnLoaded(0);
}

TEST_F(CullingTest, SceneSettingsRoundTripAndRejectOldOrBadData)
{
    // The IDs 11 to 13 name no object. The round trip is about the references themselves, which
    // must survive without being resolved.
    SceneSettings* source = NewSceneSettings({{0, 0}, {1, -1}}, {2}, {11, 12}, {13});
    SceneSettings* target = static_cast<SceneSettings*>(Object::CreateByClassID(kClassIDSceneSettings));
    Reload(*source, *target);
    ASSERT_NE(nullptr, target->GetOcclusionData());
    EXPECT_EQ(2, target->GetOcclusionData()->GetStaticObjectCount());
    EXPECT_EQ(2, target->GetOcclusionData()->GetGateUserIndex(0));
    ASSERT_EQ(2u, target->GetPVSObjects().size());
    EXPECT_EQ(12, target->GetPVSObjects()[1].GetInstanceID());
    ASSERT_EQ(1u, target->GetPVSPortals().size());
    EXPECT_EQ(13, target->GetPVSPortals()[0].GetInstanceID());
    EXPECT_TRUE(target->HasUsableGates());
    // The settings loaded last supply the scene's occlusion source.
    EXPECT_EQ(target->GetOcclusionData(), GetSceneOcclusionSource()->data);

    // Data of an older version: a warning and no data; empty bytes: no data.
    std::vector<uint8_t> old = OcclusionBytes(1);
    {
        LogCapture log;
        target->SetPVSData(old.data(), old.size());
        EXPECT_TRUE(log.Contains("Loading deprecated Occlusion Culling is not supported. Please rebake the "
                                 "occlusion culling data."));
    }
    // Refused bytes still replace what was there: the earlier data is dropped, and the scene
    // source goes with it, although the first settings object still holds data of its own.
    EXPECT_EQ(nullptr, target->GetOcclusionData());
    EXPECT_EQ(nullptr, GetSceneOcclusionSource());
    target->SetPVSData(nullptr, 0);
    EXPECT_EQ(nullptr, target->GetOcclusionData());
    DestroyObjectChecked(source);
    DestroyObjectChecked(target);
    EXPECT_EQ(nullptr, GetSceneOcclusionSource());

    // Indices from a file that name no list entry.
    struct Case
    {
        std::vector<occlusion::StaticObject> objects;
        std::vector<int32_t> gates;
        const char* error;
        bool gatesUsable;
    };
    // With two objects, gate user 2 is the valid one: 2 - 2 = portal 0. A gate index that names no
    // portal makes the gates as a whole unusable, while a bad object index costs only its own
    // entry.
    const Case cases[] = {
        {{{0, 0}, {1, -1}}, {5}, "portal outside m_PVSPortalsArray", false}, // gate user - 2 = 3, one portal
        {{{0, 0}, {1, -1}}, {1}, "portal outside m_PVSPortalsArray", false}, // below the object count
        {{{-4, 0}, {1, -1}}, {2}, "static object outside m_PVSObjectsArray", true},
        {{{0, 0}, {9, -1}}, {2}, "static object outside m_PVSObjectsArray", true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        SceneSettings* bad = NewSceneSettings(c.objects, c.gates, {11, 12}, {13});
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        EXPECT_EQ(c.gatesUsable, bad->HasUsableGates());
        // The scene maps what holds: the bad object is a placeholder, bad gates are ignored.
        GetRendererScene()->BeginCameraRender();
        // The count stays at 2 even with a bad object, so the remaining handles still match the
        // positions in the data.
        EXPECT_EQ(2, GetRendererScene()->GetStaticCount());
        // Destroyed in each round, so the next case starts without this one's source.
        DestroyObjectChecked(bad);
    }
}

// Follows one gate through the component that controls it: mapped, closed, opened, deactivated and
// finally ignored because of bad data.
TEST_F(CullingTest, PortalsOpenAndCloseTheirGates)
{
    TestRenderer behind("behind", Ahead(10.0F), Unit()), free("free", Ahead(10.0F), Unit());
    Velto::GameObject* portalObject = CreateGameObjectWithComponents("Door", "OcclusionPortal", nullptr);
    m_GameObjects.push_back(portalObject);
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(
        portalObject->FindComponentOfExactClass(OcclusionPortal::GetClassIDStatic()));
    ASSERT_NE(nullptr, portal);
    // The portal has no index until BeginCameraRender maps the settings' portal list to gates.
    EXPECT_EQ(-1, portal->GetPortalIndex());
    SceneSettings* settings =
        NewSceneSettings({{0, 0}, {1, -1}}, {2}, {behind.id, free.id}, {portal->GetInstanceID()});
    GetRendererScene()->BeginCameraRender();
    EXPECT_EQ(0, portal->GetPortalIndex());
    camera->SetOcclusionCulling(true);
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"behind", "free"}), VisibleNames(results));

    // The gate changes at once and the next cull sees it; no new BeginCameraRender is needed.
    portal->SetOpen(false);
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"free"}), VisibleNames(results));
    portal->SetOpen(true);
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"behind", "free"}), VisibleNames(results));

    // An inactive portal hides nothing: deactivation opens the gate, closing it then keeps it open.
    portal->SetOpen(false);
    portalObject->Deactivate();
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"behind", "free"}), VisibleNames(results));
    portal->SetOpen(false);
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"behind", "free"}), VisibleNames(results));
    // The wish to be closed is remembered although the gate stays open while the object is
    // inactive, so GetOpen does not tell whether anything is hidden.
    EXPECT_FALSE(portal->GetOpen());

    // A bad gate list: the gates are ignored, so nothing hides behind them.
    portalObject->Activate();
    portal->SetOpen(false);
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"free"}), VisibleNames(results));
    DestroyObjectChecked(settings);
    // Gate user 7 is portal 7 - 2 = 5 in a list of one. The portal is still set to closed, so
    // behind being visible comes from the gates being ignored.
    settings = NewSceneSettings({{0, 0}, {1, -1}}, {7}, {behind.id, free.id}, {portal->GetInstanceID()});
    GetRendererScene()->BeginCameraRender();
    camera->Cull(results);
    EXPECT_EQ((std::vector<std::string>{"behind", "free"}), VisibleNames(results));
    DestroyObjectChecked(settings);
}

TEST(OcclusionAreaTest, DefaultsAndRoundTrip)
{
    // This test runs without the fixture, so it has to initialise the classes before creating
    // objects by class ID, and to destroy those objects itself.
    EnsureCameraClassesInitialized();
    OcclusionArea* source = static_cast<OcclusionArea*>(Object::CreateByClassID(kClassIDOcclusionArea));
    source->Reset();
    EXPECT_EQ(1.0F, source->GetSize().y);
    EXPECT_TRUE(source->GetIsViewVolume());
    source->SetSize(Vector3f(2.0F, 3.0F, 4.0F));
    source->SetCenter(Vector3f(-1.0F, 0.5F, 0.0F));
    source->SetIsViewVolume(false);
    OcclusionArea* target = static_cast<OcclusionArea*>(Object::CreateByClassID(kClassIDOcclusionArea));
    // The target starts from the defaults, size 1 and view volume on, which differ from the
    // source's values. What is checked below can therefore only have come through the transfer.
    target->Reset();
    Reload(*source, *target);
    EXPECT_EQ(4.0F, target->GetSize().z);
    EXPECT_EQ(-1.0F, target->GetCenter().x);
    EXPECT_FALSE(target->GetIsViewVolume());
    DestroyObjectChecked(source);
    DestroyObjectChecked(target);
}

TEST_F(CullingTest, ARendererThatGoesAwayLeavesItsLODGroup)
{
    TestRenderer kept("kept", Vector3f(0.0F, 0.0F, 0.0F), Unit());
    LODGroup& group = NewLODGroup("leaving");
    {
        // Lives in an inner scope so that its destructor runs while the group is still there.
        // TestRenderer's own destructor does not mention the group; leaving it is the work of the
        // base class.
        TestRenderer gone("gone", Vector3f(1.0F, 0.0F, 0.0F), Unit());
        std::vector<LOD> lods(1);
        lods[0].screenRelativeHeight = 0.5F;
        lods[0].renderers = {kept.id, gone.id};
        group.SetLODs(lods);
        ASSERT_EQ(2, group.GetCachedRendererCount());
    }
    EXPECT_EQ(1, group.GetCachedRendererCount());
    EXPECT_EQ(&group, kept.GetLODGroup());
}

TEST_F(CullingTest, LODGroupBoundsDefaultsAndRoundTrip)
{
    TestRenderer a("a", Vector3f(2.0F, 0.0F, 0.0F), Unit()), b("b", Vector3f(-2.0F, 1.0F, 0.0F), Unit());
    LODGroup& group = NewLODGroup("bounds");
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = 0.5F;
    lods[0].renderers = {a.id};
    lods[1].screenRelativeHeight = 0.2F;
    // The ID 0 names no renderer. It adds nothing to the bounds but must stay in the list through
    // the round trip.
    lods[1].renderers = {b.id, 0};
    group.SetLODs(lods);
    group.RecalculateBounds();
    // x spans -2.5..2.5, y -0.5..1.5: centre (0, 0.5, 0), size the widest extent.
    EXPECT_NEAR(0.0F, group.GetWorldReferencePoint().x, 1e-5F);
    EXPECT_NEAR(0.5F, group.GetWorldReferencePoint().y, 1e-5F);
    EXPECT_NEAR(5.0F, group.GetSize(), 1e-5F);
    // A level's distance is size divided by its height: 5 / 0.5 = 10.
    EXPECT_EQ(5.0F, GetLODGroupManager()->GetRecord(group.GetLODGroupIndex()).distances[0] * 0.5F);

    // The group follows its transform: a move shifts the record's point, a scale its distances.
    Transform* transform = group.GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(0.0F, 0.0F, 10.0F));
    const LODGroupRecord& record = GetLODGroupManager()->GetRecord(group.GetLODGroupIndex());
    EXPECT_NEAR(10.0F, record.worldReferencePoint.z, 1e-4F);
    transform->SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    // Doubling the scale doubles the world size, so the first distance goes from 10 to 20.
    EXPECT_NEAR(20.0F, GetLODGroupManager()->GetRecord(group.GetLODGroupIndex()).distances[0], 1e-3F);
    transform->SetLocalScale(Vector3f(1.0F, 1.0F, 1.0F));
    transform->SetPosition(Vector3f(0.0F, 0.0F, 0.0F));

    // Made from the editor context: three empty levels. No renderer resolves, so the point
    // returns to the origin and the size to 1.
    LODGroup& empty = NewLODGroup("empty");
    ASSERT_EQ(3, empty.GetLODCount());
    EXPECT_EQ(0.3F, empty.GetLOD(1).screenRelativeHeight);
    // Set to something other than 1, so that the value afterwards shows that RecalculateBounds
    // really wrote it.
    empty.SetSize(7.0F);
    empty.RecalculateBounds();
    EXPECT_EQ(1.0F, empty.GetSize());

    LODGroup* copy = static_cast<LODGroup*>(Object::CreateByClassID(kClassIDLODGroup));
    group.SetScreenRelativeTransitionHeight(0.05F);
    LogCapture log; // the copy names the same game object, so it claims the same renderers
    Reload(group, *copy);
    ASSERT_EQ(2, copy->GetLODCount());
    EXPECT_EQ(0.2F, copy->GetLOD(1).screenRelativeHeight);
    EXPECT_EQ((std::vector<int>{b.id, 0}), copy->GetLOD(1).renderers);
    EXPECT_NEAR(5.0F, copy->GetSize(), 1e-5F);
    EXPECT_EQ(0.05F, copy->GetScreenRelativeTransitionHeight());
    EXPECT_TRUE(copy->GetEnabled());
    // Loaded on an active game object, the copy registers; the renderers stay the first group's.
    EXPECT_GT(copy->GetLODGroupIndex(), 0);
    EXPECT_EQ(&group, a.GetLODGroup());
    EXPECT_TRUE(log.Contains("is registered with more than one LODGroup"));
    // Created by class ID and not through NewLODGroup, so the test destroys it itself.
    DestroyObjectChecked(copy);
}
} // namespace
