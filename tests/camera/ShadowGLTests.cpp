// Shadows on the real OpenGL ES devices: the golden frame of a cube on a plane under a directional
// and a spot light, the one-texel border and the two-cascade atlas of directional maps, the near
// planes of spot and point maps, the caster batches, screen-space collection and its blur through
// the test-only caps override, and materials without a caster pass.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ForwardShadows.h"
#include "Runtime/camera/shadows/ShadowCasterDrawing.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/camera/ShadowTestScene.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/camera/QualityHost.h"
#include "tests/camera/GoldenImage.h"

namespace
{
// SetUp assigns the whole struct before each test, so a test may change a single field, as the
// close-fit case does, without touching the next one.
RenderQualityValues& s_Quality = rendertest::TestQualityValues();
const RenderingHost& kShadowHost = rendertest::StoppedClockQualityHost();

// The "Good" quality level with a 12 m shadow distance, as the Player's shadow test sets it.
RenderQualityValues GoodQuality()
{
    RenderQualityValues quality;
    quality.pixelLightCount = 2;
    quality.shadows = 2;
    quality.shadowResolution = 1;
    quality.shadowProjection = 1;
    // A request, not a result: the ES devices still render one cascade, and two appear only once a
    // test overrides the device caps.
    quality.shadowCascades = 2;
    quality.shadowDistance = 12.0F;
    return quality;
}

// A copy of what the trace function is told about one map, kept so that tests can look at it after
// the frame. The texture is not owned: by then the map is back in the pool, which is emptied only
// in TearDown.
struct TracedMap
{
    // RecordMap fills these by position, so their order must stay in step with its initialiser.
    // They are all int, and the compiler would not notice a swap.
    int lightType, width, height, format, cascadeCount, casterCount;
    RenderTexture* texture;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
};
// In the order the maps were rendered; in the two-light scene, entry 0 is the directional map and
// entry 1 the spot map.
std::vector<TracedMap> s_Maps;
void RecordMap(const ShadowMapTraceInfo& info)
{
    // An array member cannot be initialised from another array, so the matrices start empty here
    // and are copied one by one below.
    TracedMap map = {info.lightType,    info.width,       info.height,  info.format,
                     info.cascadeCount, info.casterCount, info.texture, {}};
    for (int i = 0; i < kMaxShadowCascades; ++i)
        map.worldToShadow[i] = info.worldToShadow[i];
    s_Maps.push_back(map);
}

// One entry for each batch drawn, holding its number of casters: {2} is one batch of two, {1, 1}
// two batches of one. The batching test clears it between draws.
std::vector<int> s_CasterBatches;
void RecordCasterBatch(int count)
{
    s_CasterBatches.push_back(count);
}

// A property that was never set reads as -1 in all four components, a value no test expects, so a
// missing one fails the comparison.
Vector4f GlobalVector(const char* name)
{
    const float* value = ShaderLab::GetGlobalProperties()->FindVector(ShaderLab::FastPropertyName(name));
    return value != nullptr ? Vector4f(value[0], value[1], value[2], value[3]) : Vector4f(-1, -1, -1, -1);
}

// Gives 0 when no texture is set under that name.
int GlobalTextureID(const char* name)
{
    const ShaderLab::TexEnv* env =
        ShaderLab::GetGlobalProperties()->FindTexEnv(ShaderLab::FastPropertyName(name));
    return env != nullptr ? env->textureID : 0;
}

class ShadowGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        // The order matters at both ends: the shader runtime starts after the device is up, and
        // TearDown stops it before the device goes.
        EnsureCameraClassesInitialized();
        GLESDeviceTest::SetUp();
        InitializeShaderRuntime();
        GetRenderManager()->SetWindowRect(
            Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
        s_Quality = GoodQuality();
        SetRenderingHost(&kShadowHost);
        s_Maps.clear();
    }
    void TearDown() override
    {
        SetShadowMapTraceFunction(nullptr);
        SetShadowCasterBatchFunction(nullptr);
        // Tests pass the address of a local struct here, whose life ends with the test body, so
        // the override is dropped before the rest of the teardown.
        SetShadowDeviceCapsOverride(nullptr);
        SetRenderingHost(nullptr);
        RenderTexture::SetActive(nullptr);
        // The scene goes first because its renderers may use materials held in m_Objects. The
        // reverse walk then destroys a material before the shader it was made from.
        shadow_scene::Destroy(m_Scene);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectChecked(*it);
        m_Objects.clear();
        GetTempBufferPool().ReleaseAll();
        m_EngineMaterials.Destroy();
        Shader::UnloadDefaultShader();
        CleanupShaderRuntime();
        GLESDeviceTest::TearDown();
    }

    // Renders the scene camera into its target texture and reads that back. The target is made
    // active again for the read, since ReadPixels takes from whatever is bound, and released
    // afterwards. Four bytes to a pixel keep each row a multiple of four, so OpenGL's default row
    // alignment adds no padding.
    std::vector<uint8_t> RenderImage()
    {
        m_Scene.camera->RenderManually(kRenderFlagSetRenderTarget, nullptr, core::string());
        RenderTexture::SetActive(m_Scene.target);
        std::vector<uint8_t> image(size_t(shadow_scene::kImageSize) * shadow_scene::kImageSize * 4);
        GetGLDispatch().ReadPixels(0, 0, shadow_scene::kImageSize, shadow_scene::kImageSize, GL_RGBA,
                                   GL_UNSIGNED_BYTE, image.data());
        RenderTexture::SetActive(nullptr);
        return image;
    }
    // Rows count from the bottom, in the order ReadPixels returns them.
    static int Red(const std::vector<uint8_t>& image, int x, int y)
    {
        return image[(size_t(y) * shadow_scene::kImageSize + size_t(x)) * 4];
    }

    shadow_scene::Scene m_Scene;
    std::vector<Object*> m_Objects;
    EngineMaterialsMadeDuringTest m_EngineMaterials;
};

// Culls the scene camera and renders one light's map as the forward loop would, with the
// receivers' bounds given.
struct DirectMap
{
    // Has to live as long as the rendering does, because the active light handed to
    // RenderShadowMap is a pointer into this list.
    CullResults results;
    // A copy of the culling data that is passed to RenderShadowMap; tests read the cascade count
    // and split fractions from it afterwards.
    ShadowCullData data;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* texture = nullptr;
    // The x, y, width and height of each Viewport call made while the map renders.
    std::vector<std::vector<int>> viewports;

    void Render(Camera& camera, const Light& light, const MinMaxAABB& receivers)
    {
        camera.CustomCull(0, 0, results);
        data = results.shadowCullData;
        const ActiveLight* active = nullptr;
        for (const ActiveLight& candidate : results.activeLights.lights)
            if (candidate.light == &light)
                active = &candidate;
        // A fatal assertion leaves only this function, not the test. The texture is then still
        // null, which the destructor accepts.
        ASSERT_NE(nullptr, active);
        GLCallRecorder recorder;
        // Installed after culling and removed when this function returns, so just the viewports of
        // the map's own rendering are recorded.
        GLCallHook<&GLDispatch::Viewport> hook(recorder,
                                               [&](GLint x, GLint y, GLsizei w, GLsizei h) {
                                                   viewports.push_back({int(x), int(y), int(w), int(h)});
                                               });
        texture = RenderShadowMap(data, *active, receivers, worldToShadow);
    }
    // Returns the map to the pool, which is why the tests give each DirectMap its own block: one
    // map is back before the next is asked for. A light that got no map leaves nothing to return.
    ~DirectMap()
    {
        if (texture != nullptr)
            GetTempBufferPool().ReleaseTempBuffer(texture);
        RenderTexture::SetActive(nullptr);
    }
};

MinMaxAABB PlaneReceivers()
{
    // A slab 10 by 10 on the ground that reaches 0.01 beyond the heights 0 and 1.5.
    return MinMaxAABB(Vector3f(-5.0F, -0.01F, -5.0F), Vector3f(5.0F, 1.51F, 5.0F));
}

TEST_P(ShadowGLTest, GoldenFrameOfACubeOnAPlaneUnderTwoShadowedLights)
{
    shadow_scene::Build(m_Scene);
    // Set after the scene is built and before the render, so the list holds the maps of this one
    // frame.
    SetShadowMapTraceFunction(&RecordMap);
    const std::vector<uint8_t> image = RenderImage();
    ASSERT_EQ(2u, s_Maps.size()) << "a directional and a spot map";
    EXPECT_EQ(kLightDirectional, s_Maps[0].lightType);
    // The quality level asks for two cascades, so this also shows that the device limit wins over
    // the setting.
    EXPECT_EQ(1, s_Maps[0].cascadeCount) << "the OpenGL ES devices take one cascade";
    EXPECT_EQ(kLightSpot, s_Maps[1].lightType);
    // The plane counts as a caster along with the cube.
    EXPECT_EQ(2, s_Maps[0].casterCount);
    // The sun's shadow beside the cube, the spot's shadow of the cube in the sun, and the plane
    // lit by both.
    EXPECT_EQ(71, Red(image, 38, 32));
    // These are exact values and hold for both API levels, so even a small change in bias,
    // filtering or light order can show up here before the golden comparison.
    EXPECT_EQ(163, Red(image, 37, 28));
    EXPECT_EQ(245, Red(image, 25, 18));

    // The path carries no API level: ES 2 and ES 3 are held to the same image.
    const std::string path = std::string(VELTO_CAMERA_GOLDEN_DIR) + "/forward_shadows.png";
    ExpectMatchesGolden(path, image, shadow_scene::kImageSize, shadow_scene::kImageSize, GetParam() == 3);
}

// The condition in the format check groups as (ES 3 or native shadow maps) before the choice, so
// ES 3 always expects the native format, and ES 2 expects it only where the caps report it.
TEST_P(ShadowGLTest, DirectionalMapIsBoundDirectlyWithoutScreenSpaceCollection)
{
    shadow_scene::Build(m_Scene);
    SetShadowMapTraceFunction(&RecordMap);
    RenderImage();
    ASSERT_EQ(2u, s_Maps.size());
    // The spot's map was bound last; the directional one before it, as a map of its own format.
    EXPECT_EQ(IsES3() || gGraphicsCaps.hasNativeShadowMap ? kShadowMapFormatNative : kShadowMapFormatDepth,
              s_Maps[0].format);
    // Equal ids show that the map itself is bound. With screen-space collection a different
    // texture takes this name, as a later test checks.
    EXPECT_EQ(s_Maps[1].texture->GetTextureID(), TextureID(GlobalTextureID("_ShadowMapTexture")));
    EXPECT_EQ(0, GetTempBufferPool().GetInUseCount()) << "every map went back to the pool";
}

TEST_P(ShadowGLTest, OneCascadeKeepsABorderAndTwoCascadesSplitTheAtlas)
{
    shadow_scene::Build(m_Scene, false);
    {
        DirectMap map;
        map.Render(*m_Scene.camera, *m_Scene.directional, PlaneReceivers());
        ASSERT_NE(nullptr, map.texture);
        const int w = map.texture->GetWidth(), h = map.texture->GetHeight();
        EXPECT_EQ(w, h);
        EXPECT_EQ(1, map.data.cascadeCount);
        // For a map 512 wide this is {1, 1, 510, 510}. The outermost texels keep the clear value,
        // so a lookup clamped to the edge finds no caster there.
        const std::vector<int> inner = {1, 1, w - 2, h - 2};
        EXPECT_NE(map.viewports.end(), std::find(map.viewports.begin(), map.viewports.end(), inner))
            << "the casters draw inside a one-texel border of the cleared value";
        EXPECT_TRUE(map.worldToShadow[1].IsIdentity(0.0F) == false);
        // Element 15 is 1 in an identity matrix, so 0 tells an unused entry from a skipped
        // cascade, which keeps the identity.
        EXPECT_EQ(0.0F, map.worldToShadow[1].m_Data[15]) << "entries beyond the count are zero";
    }
    // A device kind that takes the quality level's two cascades.
    ShadowDeviceCaps caps = GetShadowDeviceCaps();
    // The copy starts from the real caps, so only the renderer kind differs. The override stays in
    // force for the close-fit block too.
    caps.rendererKind = 0;
    SetShadowDeviceCapsOverride(&caps);
    {
        DirectMap map;
        map.Render(*m_Scene.camera, *m_Scene.directional, PlaneReceivers());
        ASSERT_NE(nullptr, map.texture);
        const int w = map.texture->GetWidth(), h = map.texture->GetHeight();
        // Two square tiles lie side by side. In a 1024 by 512 atlas the left viewport is {0, 0,
        // 512, 512} and the right one {512, 0, 512, 512}.
        EXPECT_EQ(w, 2 * h);
        EXPECT_EQ(2, map.data.cascadeCount);
        EXPECT_EQ(1.0F / 3.0F, map.data.splitFractions[1]);
        const std::vector<int> left = {0, 0, w / 2, h}, right = {w / 2, 0, w / 2, h};
        EXPECT_NE(map.viewports.end(), std::find(map.viewports.begin(), map.viewports.end(), left));
        EXPECT_NE(map.viewports.end(), std::find(map.viewports.begin(), map.viewports.end(), right));
        // Each cascade's matrix maps into its own half of the texture.
        const Vector3f origin(0.0F, 0.0F, 0.0F);
        for (int c = 0; c < 2; ++c)
        {
            // The tile's scale and offset are part of the matrix, so a receiver needs no further
            // step to find its half. The seam is at x = 0.5: the same world point must land at or
            // left of it for cascade 0 and at or right of it for cascade 1.
            const Vector3f p = map.worldToShadow[c].MultiplyPoint3(origin);
            EXPECT_TRUE(c == 0 ? p.x <= 0.5F : p.x >= 0.5F) << c << " " << p.x;
        }
    }
    // Close fit: a cascade whose slice misses the receivers keeps an identity matrix and draws
    // nothing.
    s_Quality.shadowProjection = 0;
    {
        DirectMap map;
        // A small box that only the farther cascade's slice reaches, so the first cascade has
        // nothing to receive a shadow.
        const MinMaxAABB far(Vector3f(-0.5F, 0.0F, 2.0F), Vector3f(0.5F, 0.5F, 3.0F));
        map.Render(*m_Scene.camera, *m_Scene.directional, far);
        ASSERT_NE(nullptr, map.texture);
        EXPECT_TRUE(map.worldToShadow[0].IsIdentity());
        EXPECT_FALSE(map.worldToShadow[1].IsIdentity());
        const int w = map.texture->GetWidth(), h = map.texture->GetHeight();
        const std::vector<int> left = {0, 0, w / 2, h};
        // The first cascade must not even set its viewport, while its half of the atlas is still
        // allocated.
        EXPECT_EQ(map.viewports.end(), std::find(map.viewports.begin(), map.viewports.end(), left));
    }
}

TEST_P(ShadowGLTest, SpotAndPointMapsTakeTheirNearPlanes)
{
    shadow_scene::Build(m_Scene);
    {
        DirectMap map;
        map.Render(*m_Scene.camera, *m_Scene.spot, PlaneReceivers());
        ASSERT_NE(nullptr, map.texture);
        const Vector4f params = GlobalVector("_ShadowProjectionParams");
        // The near plane is 0.04 of the far one: 0.48 for 12.
        EXPECT_FLOAT_EQ(0.04F * 12.0F, params.y);
        EXPECT_FLOAT_EQ(12.0F, params.z);
        EXPECT_GE(map.texture->GetWidth(), 16);
    }
    Light* point = shadow_scene::NewShadowLight("Point", kLightPoint, Vector3f(1.5F, 2.0F, 0.0F),
                                                Vector3f(0.0F, 0.0F, 0.0F), m_Scene.gameObjects);
    // One range on each side of 1, where the near plane's formula changes from a share of the
    // range to a fixed distance.
    for (float range : {0.5F, 10.0F})
    {
        point->SetRange(range);
        DirectMap map;
        map.Render(*m_Scene.camera, *point, PlaneReceivers());
        const Vector4f params = GlobalVector("_ShadowProjectionParams");
        // The light is 0.49 above the top of the receivers' box, so a range of 0.5 barely reaches
        // it, and the test accepts either outcome there. A range of 10 must give a map.
        if (range > 0.5F)
        {
            ASSERT_NE(nullptr, map.texture);
            EXPECT_EQ(kTexDimCUBE, map.texture->GetDimension());
        }
        // Checked only when a map was drawn, as the global may otherwise still hold an earlier
        // map's values.
        if (map.texture != nullptr)
        {
            EXPECT_LE(params.y, 0.01F);
            // The smaller of 0.01 and a hundredth of the range: 0.005 for 0.5, and 0.01 for 10,
            // where a hundredth would be 0.1. The far plane lies 1% beyond the range, at 0.505 and
            // 10.1.
            EXPECT_FLOAT_EQ(std::min(0.01F, 0.01F * range), params.y) << range;
            EXPECT_FLOAT_EQ(1.01F * range, params.z);
        }
    }
    // Without cube render textures a point light has no map.
    ShadowDeviceCaps caps = GetShadowDeviceCaps();
    // The light still has the range of 10 that gave a map in the loop, so the missing cap alone
    // explains the null result.
    caps.hasCubeRenderTextures = false;
    SetShadowDeviceCapsOverride(&caps);
    DirectMap map;
    map.Render(*m_Scene.camera, *point, PlaneReceivers());
    EXPECT_EQ(nullptr, map.texture);
}

TEST_P(ShadowGLTest, CasterDrawingBatchesByPropertiesAndKeepsTheMatrices)
{
    shadow_scene::Build(m_Scene, false);
    // Shares both the mesh and the material of the first cube, which is what lets the two go into
    // one batch.
    MeshRenderer* second = shadow_scene::NewMeshObject("Cube 2", m_Scene.box, m_Scene.cube->GetMaterial(0),
                                                       Vector3f(2.0F, 0.75F, 0.0F),
                                                       Vector3f(1.5F, 1.5F, 1.5F), m_Scene.gameObjects);
    // The new cube has to be known to the renderer scene before culling, or it would be missing
    // from the three casters expected below.
    UpdateAllRenderers();
    CullResults results;
    m_Scene.camera->CustomCull(0, 0, results);
    ShadowCullData data = results.shadowCullData;
    DynamicArray<int> visible[kCullNodeKindCount];
    CullShadowCasters(*m_Scene.directional, data, false, visible);
    ShadowCasters casters(kMemTempAlloc);
    ShadowCasterParts parts(kMemTempAlloc);
    MinMaxAABB inView;
    CollectShadowCasters(*m_Scene.directional, data, visible, casters, parts, inView);
    ASSERT_EQ(3u, casters.Size());
    // Only the two cubes take part.
    for (ShadowCaster& caster : casters)
        caster.cascadeMask = caster.node->renderer == m_Scene.plane ? 0u : 1u;

    Matrix4x4f lightWorldToClip;
    // A plain box wide enough for both cubes. Only batch counts are checked, not pixels, so it
    // need not follow the light's direction.
    lightWorldToClip.SetOrtho(-10.0F, 10.0F, -10.0F, 10.0F, -20.0F, 20.0F);
    SetShadowCasterBatchFunction(&RecordCasterBatch);
    RenderShadowCasters(0, casters, parts, lightWorldToClip);
    EXPECT_EQ(std::vector<int>({2}), s_CasterBatches) << "same material and mesh: one batch";

    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    // A batch is drawn with one set of properties, so a value on just one of the cubes has to
    // split it, even though mesh and material still match.
    block->AddFloat(ShaderLab::FastPropertyName("_Shade"), 0.5F);
    second->SetPropertyBlock(*block);
    // The test gives up its own reference as soon as the block is handed over; the next draw still
    // depends on the value in it.
    block->Release();
    s_CasterBatches.clear();
    RenderShadowCasters(0, casters, parts, lightWorldToClip);
    EXPECT_EQ(std::vector<int>({1, 1}), s_CasterBatches) << "different custom properties: two batches";
    second->ClearPropertyBlock();

    // A pass without selected casters draws nothing and leaves the matrices as they were.
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world;
    // Neither matrix is an identity and the two differ, so a reset or a mix-up of view and world
    // would be noticed.
    view.SetTranslate(Vector3f(1.0F, 2.0F, 3.0F));
    world.SetScale(Vector3f(2.0F, 2.0F, 2.0F));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    s_CasterBatches.clear();
    // The mask is one bit for each cascade. The cubes have 1u, bit 0 alone, so pass 3 finds no
    // caster.
    RenderShadowCasters(3, casters, parts, lightWorldToClip);
    EXPECT_TRUE(s_CasterBatches.empty());
    EXPECT_TRUE(CompareApproximately(view, Matrix4x4f(device.GetViewMatrix())));
    EXPECT_TRUE(CompareApproximately(world, Matrix4x4f(device.GetWorldMatrix())));
}

TEST_P(ShadowGLTest, MaterialsWithoutACasterPassMakeNoCaster)
{
    shadow_scene::Build(m_Scene, false);
    Shader* noCaster = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    noCaster->SetScriptText(shadow_scene::LitShaderText(false).c_str());
    // The shader is stored before its material, so the reverse walk in TearDown destroys the
    // material first.
    m_Objects.push_back(noCaster);
    Velto::Material* material = Velto::Material::CreateMaterial(*noCaster, 0);
    m_Objects.push_back(material);
    m_Scene.cube->SetMaterialSlot(material, 0);
    CullResults results;
    m_Scene.camera->CustomCull(0, 0, results);
    DynamicArray<int> visible[kCullNodeKindCount];
    CullShadowCasters(*m_Scene.directional, results.shadowCullData, false, visible);
    ShadowCasters casters(kMemTempAlloc);
    ShadowCasterParts parts(kMemTempAlloc);
    MinMaxAABB inView;
    CollectShadowCasters(*m_Scene.directional, results.shadowCullData, visible, casters, parts, inView);
    // The cube is still culled as a visible object, but without a caster pass it drops out when
    // casters are collected. The plane keeps its own material and remains.
    ASSERT_EQ(1u, casters.Size());
    EXPECT_EQ(m_Scene.plane, casters[0].node->renderer);
}

TEST_P(ShadowGLTest, ScreenSpaceCollectionMovesManyReceiversToTheHeapWithoutChangingTheImage)
{
    ShadowDeviceCaps caps = GetShadowDeviceCaps();
    caps.screenSpaceShadows = true;
    SetShadowDeviceCapsOverride(&caps);
    shadow_scene::Build(m_Scene, false);
    SetShadowMapTraceFunction(&RecordMap);
    // Receivers under the plane, all in one place: they widen no bounds and show nowhere.
    std::vector<MeshRenderer*> hidden;
    // With the plane and the cube these make 165 receivers, the largest count still kept on the
    // stack; one more moves the list to the heap.
    for (int i = 0; i < 163; ++i)
        hidden.push_back(shadow_scene::NewMeshObject("Hidden", m_Scene.box, m_Scene.plane->GetMaterial(0),
                                                     Vector3f(0.0F, -0.6F, 0.0F), Vector3f(0.2F, 0.2F, 0.2F),
                                                     m_Scene.gameObjects));
    UpdateAllRenderers();
    const std::vector<uint8_t> onStack = RenderImage();
    EXPECT_FALSE(LastShadowCollectionUsedHeap());
    EXPECT_EQ(165, LastShadowCollectionReceiverCount());
    ASSERT_FALSE(s_Maps.empty());
    EXPECT_NE(s_Maps[0].texture->GetTextureID(), TextureID(GlobalTextureID("_ShadowMapTexture")))
        << "the collected screen texture is bound, not the map";

    // Identical to the other hidden objects, so the two renders differ only in the receiver count
    // and in where the list is stored.
    shadow_scene::NewMeshObject("Hidden", m_Scene.box, m_Scene.plane->GetMaterial(0),
                                Vector3f(0.0F, -0.6F, 0.0F), Vector3f(0.2F, 0.2F, 0.2F), m_Scene.gameObjects);
    UpdateAllRenderers();
    const std::vector<uint8_t> onHeap = RenderImage();
    EXPECT_TRUE(LastShadowCollectionUsedHeap());
    EXPECT_EQ(166, LastShadowCollectionReceiverCount());
    // Compared byte for byte: the place of storage must not alter a single pixel.
    EXPECT_EQ(onStack, onHeap);
    // The sun's shadow still shows, collected in screen space.
    EXPECT_LT(Red(onHeap, 38, 32), 100);
    // A lit spot on the plane, to set against the shadowed one above. The bounds are loose because
    // the collected result need not equal the directly sampled one.
    EXPECT_GT(Red(onHeap, 30, 15), 150);
    EXPECT_EQ(0, GetTempBufferPool().GetInUseCount());
}

TEST_P(ShadowGLTest, SoftScreenSpaceShadowsAreBlurredWithTheRotatedShaderWhenThereIsOne)
{
    ShadowDeviceCaps caps = GetShadowDeviceCaps();
    caps.screenSpaceShadows = true;
    caps.softShadowsDisabled = false; // the ES 2 device has no soft shadows of its own
    SetShadowDeviceCapsOverride(&caps);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateGameManagerFromCode(kClassIDScriptMapper));
    // This fixture sets up no mapper, so the test brings its own and remembers what was in the
    // slot.
    Object* previous = GetGameManagerIfExists(kScriptMapperSlot);
    SetGameManagerByIndex(kScriptMapperSlot, mapper);
    // Blur shaders are found by name, and the test checks the radius and parameters passed on
    // rather than pixels, so a lit shader under the right name is enough.
    const auto addBlurShader = [&](const char* name)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
        shader->SetScriptText(shadow_scene::LitShaderText(false, name).c_str());
        m_Objects.push_back(shader);
        mapper->AddShader(PPtr<Shader>(shader), name);
    };
    addBlurShader("Hidden/Shadow-ScreenBlur");
    shadow_scene::Build(m_Scene, false);
    m_Scene.directional->SetShadows(2);
    m_Scene.directional->SetShadowSoftness(4.0F);
    m_Scene.directional->SetShadowSoftnessFade(2.0F);
    // Without soft shadows no blur would run, and the checks below would read values left from
    // elsewhere.
    ASSERT_TRUE(SoftShadowsEnabled());

    RenderImage();
    EXPECT_FLOAT_EQ(4.0F, GetLastShadowBlurRadius()) << "the plain shader takes the softness";
    const Vector4f params = GlobalVector("velto_ShadowBlurParams");
    EXPECT_FLOAT_EQ(0.2F / 40.0F, params.x);
    // Softness 4 times fade 2 over 40 gives 0.2; the x component above comes to 0.005.
    EXPECT_FLOAT_EQ(4.0F * 2.0F / 40.0F, params.y);
    EXPECT_EQ(0.0F, params.z);
    EXPECT_EQ(0.0F, params.w);

    // Registered between two renders of the same scene: the shader has to be looked up again for
    // the second frame, not remembered from the first.
    addBlurShader("Hidden/Shadow-ScreenBlurRotated");
    RenderImage();
    // The rotated shader takes 0.8 of the softness, so 4 becomes 3.2.
    EXPECT_FLOAT_EQ(0.8F * 4.0F, GetLastShadowBlurRadius());
    EXPECT_EQ(0, GetTempBufferPool().GetInUseCount()) << "the collected and blurred textures went back";
    // The old mapper goes back into the slot before this one is destroyed, so the slot never
    // refers to a dead object.
    SetGameManagerByIndex(kScriptMapperSlot, previous);
    DestroyObjectChecked(mapper);
}

// Each test runs twice, and GetParam gives the API level, 2 or 3.
INSTANTIATE_TEST_SUITE_P(Levels, ShadowGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
