// The pre-pass loop on both API levels: the light buffer of a scene without lights, the base
// pass's stencil marks, the light layer table, the stencil clear between the light pass and the
// final pass, and the shape and raster state each kind of light is drawn with.
#include <string>
#include <vector>

#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/renderloops/PrePassRenderLoop.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// A pre-pass sub-shader: the base pass writes an up-facing normal, the final pass _Color.
std::string PrePassText()
{
    // The LightMode tags tell the two passes apart. The final pass writes _Color without reading
    // the light buffer, so a deferred quad's pixels show its material colour whatever the lights
    // did.
    return ShaderText("Test/PrePass", "    _Color (\"Color\", Color) = (1,1,1,1)\n",
                      "\"RenderType\"=\"Opaque\"",
                      {{"        Tags { \"LightMode\"=\"PrePassBase\" }\n", kPositionVertex,
                        "void main() { gl_FragColor = vec4(0.5, 0.5, 1.0, 0.0); }\n"},
                       {"        Tags { \"LightMode\"=\"PrePassFinal\" }\n", kPositionVertex,
                        "uniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n"}});
}

// One report of the base pass: the renderer it drew and the stencil reference used for it. The
// pointer serves for identity comparison and is not owned.
struct BaseMark
{
    const BaseRenderer* renderer;
    int ref;
};
// The trace hooks are free functions without a context argument, so what they record lives at file
// scope. The lists grow with every render until something clears them: SetUp does so for each
// test, and a test that renders more than once has to do it between renders when old entries would
// mislead it.
std::vector<BaseMark> s_Marks;
std::vector<PrePassLightDraw> s_Lights;
std::vector<std::string> s_Steps;
// Borrowed pointer to the texture reported with the latest "lights" step; null means that no such
// step was reported since the last reset.
RenderTexture* s_LightBuffer = nullptr;

void RecordBase(const BaseRenderer& renderer, int ref)
{
    s_Marks.push_back({&renderer, ref});
}
void RecordLight(const PrePassLightDraw& draw)
{
    s_Lights.push_back(draw);
}
void RecordStep(const char* name, RenderTexture* texture)
{
    s_Steps.push_back(name);
    // Other steps leave the pointer alone, so the "final" step that follows cannot replace the
    // light buffer with its own texture.
    if (std::string(name) == "lights")
        s_LightBuffer = texture;
}

PrePassTraceHooks MakeTrace()
{
    PrePassTraceHooks hooks;
    hooks.baseObject = &RecordBase;
    hooks.lightDrawn = &RecordLight;
    hooks.step = &RecordStep;
    return hooks;
}
// SetUp hands over the address of this table, so it has static storage and stays valid until
// TearDown passes null.
const PrePassTraceHooks kTrace = MakeTrace();

// TestQuality copies this out whenever the host is asked, so a test changes the quality level by
// assigning to a field before it renders.
RenderQualityValues s_Quality;
void TestQuality(RenderQualityValues& out)
{
    out = s_Quality;
}
double ZeroTime()
{
    return 0.0;
}
float StepTime()
{
    return 1.0F / 30.0F;
}
const RenderingHost kHost = {&ZeroTime, &StepTime, &StepTime, &TestQuality};

// Fixture for the deferred path: it registers a quality source, trace hooks, light meshes and a
// lighting shader, then lets the tests compare what the hooks recorded, or the pixels, with the
// scene they built.
class PrePassGLTest : public RenderPathGLTest
{
protected:
    void SetUp() override
    {
        RenderPathGLTest::SetUp();
        // This follows the base SetUp so that nothing done there to the caps can override it.
        // Without the flag the tests could not count on a camera set to the pre-pass path using
        // it.
        gGraphicsCaps.supportsDeferredLighting = true;
        // Starts from default values so that a light count or shadow level set by one test does
        // not reach the next.
        s_Quality = RenderQualityValues();
        // The quads at z = 5 are 10 units from the camera at z = -5 and fall within this distance;
        // the one at z = 80 is 85 units away and falls beyond it.
        s_Quality.shadowDistance = 50.0F;
        SetRenderingHost(&kHost);
        SetPrePassTraceHooks(&kTrace);
        s_Marks.clear();
        s_Lights.clear();
        s_Steps.clear();
        s_LightBuffer = nullptr;
        // A plain colour shader takes the lighting shader's name, so lights can be drawn without
        // any lighting maths. The tests with lights therefore check the recorded draw state and
        // not lit colours in the buffer.
        AddHiddenShader("Hidden/Internal-PrePassLighting",
                        ColorText("Hidden/Internal-PrePassLighting", "", "        ZWrite Off\n"));
        // A single triangle serves as all three light meshes. That is enough because the tests
        // compare the shape value reported by the hook, not the geometry that was rasterised.
        m_Sphere = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        const Vector3f corners[] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(0, 1, 1)};
        m_Sphere->SetVertices(corners, 3);
        const uint32_t triangle[] = {0, 1, 2};
        m_Sphere->SetTriangles(triangle, 3, 0);
        m_Objects.push_back(m_Sphere);
        SetPrePassLightMeshes(m_Sphere, m_Sphere, m_Sphere);
        m_Shader = NewShader(PrePassText());
    }
    void TearDown() override
    {
        // The registered meshes, hooks and host are global state. They are reset before the base
        // TearDown so that no later test renders with this fixture's mesh or records into its
        // lists.
        SetPrePassLightMeshes(nullptr, nullptr, nullptr);
        SetPrePassTraceHooks(nullptr);
        SetRenderingHost(nullptr);
        RenderPathGLTest::TearDown();
    }
    Camera* DeferredCamera()
    {
        Camera* camera = NewCamera(Vector3f(0, 0, -5));
        camera->SetRenderingPath(kRenderPathPrePass);
        return camera;
    }
    Light* NewLight(int type, const Vector3f& position, float range)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
        light->SetType(type);
        light->SetRange(range);
        return light;
    }
    const PrePassLightDraw* DrawOf(const Light* light)
    {
        // Returns the first record of the light, or null when it was not drawn. After several
        // renders that is the oldest one, so clear s_Lights first to ask about the latest. The
        // pointer is valid until s_Lights next changes.
        for (const PrePassLightDraw& draw : s_Lights)
            if (draw.light == light)
                return &draw;
        return nullptr;
    }

    Mesh* m_Sphere = nullptr;
    Shader* m_Shader = nullptr;
};

TEST_P(PrePassGLTest, ASceneWithoutLightsGetsA16x16LightBufferWhiteInLDRAndBlackInHDR)
{
    Camera* camera = DeferredCamera();
    NewQuad(NewMaterial(m_Shader), Vector3f(0, 0, 5));
    struct
    {
        // With no lights the buffer has opposite neutral values: 255 in a channel without HDR and
        // 0 with it.
        bool hdr;
        int value;
    } const cases[] = {{false, 255}, {true, 0}};
    for (const auto& c : cases)
    {
        camera->SetHDR(c.hdr);
        // Without this reset the second case could pass the null check with the pointer left by
        // the first.
        s_LightBuffer = nullptr;
        CullAndRender(*camera);
        ASSERT_NE(nullptr, s_LightBuffer) << c.hdr;
        EXPECT_EQ(16, s_LightBuffer->GetWidth());
        EXPECT_EQ(16, s_LightBuffer->GetHeight());
        // Read through a copy: binding the texture again may clear it on the ES 2 device.
        GetGfxDevice().BeginFrame();
        // The copy goes to the back buffer with a viewport over all of it, so the 16x16 texture is
        // stretched across the target and pixel (8, 8) is certain to lie inside.
        RenderTexture::SetActive(nullptr);
        GetGfxDevice().SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        BlitWithCopyShader(s_LightBuffer, nullptr);
        GetGfxDevice().EndFrame();
        CommitPendingTargets();
        const std::vector<int> pixel = PixelAt(8, 8);
        EXPECT_EQ(c.value, pixel[0]) << "hdr " << c.hdr;
        EXPECT_EQ(c.value, pixel[2]) << "hdr " << c.hdr;
        // Leaves no render texture active, so the next case starts from the same state as this
        // one.
        RenderTexture::SetActive(nullptr);
    }
}

TEST_P(PrePassGLTest, BaseStencilMarksLightmappingShadowDistanceAndLightLayers)
{
    Camera* camera = DeferredCamera();
    Velto::Material* material = NewMaterial(m_Shader);
    MeshRenderer* lightmapped = NewQuad(material, Vector3f(-1, 0, 5));
    lightmapped->SetLightmapIndex(0);
    MeshRenderer* dynamic = NewQuad(material, Vector3f(1, 0, 5));
    // Marks are recorded per renderer and not read from pixels, so it does not matter that the
    // nearer quads hide part of this one.
    MeshRenderer* far = NewQuad(material, Vector3f(0, 0, 80), 40.0F);
    MeshRenderer* layered = NewQuad(material, Vector3f(0, 1, 5), 1.0F, 2);
    // One light leaves out layers 1 to 5: layers 1 to 4 get bits 3 to 0, layer 5 none.
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0), 10.0F);
    // 0x3E is binary 111110, that is layers 1 to 5, so the inverted mask lights every layer but
    // those.
    light->SetCullingMask(~0x3Eu);
    LightLayerTable table;
    BuildLightLayerTable(table);
    // The mask holds the layers that some light leaves out. The count is 5 although four of them
    // received a bit; layer 0 has -1 because no light excludes it, layer 5 because the bits ran
    // out.
    EXPECT_EQ(0x3Eu, table.mask);
    EXPECT_EQ(5, table.count);
    EXPECT_EQ((std::vector<int>{-1, 3, 2, 1, 0, -1}),
              (std::vector<int>{table.bit[0], table.bit[1], table.bit[2], table.bit[3], table.bit[4],
                                table.bit[5]}));

    CullAndRender(*camera);
    // The -1 for a renderer without a mark equals none of the expected references, so a quad the
    // base pass skipped fails its check.
    auto refOf = [](const BaseRenderer* renderer)
    {
        for (const BaseMark& mark : s_Marks)
            if (mark.renderer == renderer)
                return mark.ref;
        return -1;
    };
    // The references add up from separate bits: 128 for each of these quads, 64 more without a
    // lightmap, 32 beyond the shadow distance.
    EXPECT_EQ(128, refOf(lightmapped));
    EXPECT_EQ(192, refOf(dynamic)) << "dynamic within the shadow distance";
    EXPECT_EQ(192 + 32, refOf(far)) << "beyond the shadow distance";
    // The table gave layer 2 bit 2, hence 1 << 2 = 4 on top of 192. The quads on the default layer
    // have no bit and add nothing.
    EXPECT_EQ(192 + 4, refOf(layered)) << "layer 2's bit";
}

TEST_P(PrePassGLTest, ClearStencilAfterLightingPassClearsBetweenTheLightAndFinalPasses)
{
    Camera* camera = DeferredCamera();
    NewQuad(NewMaterial(m_Shader), Vector3f(0, 0, 5));
    for (bool clear : {false, true})
    {
        camera->SetClearStencilAfterLightingPass(clear);
        // Steps pile up across renders; without this the second pass of the loop would compare
        // five steps with three.
        s_Steps.clear();
        CullAndRender(*camera);
        // The whole list is compared, so a step that is extra, missing or out of order fails as
        // well.
        const std::vector<std::string> expected =
            clear ? std::vector<std::string>{"lights", "stencil cleared", "final"}
                  : std::vector<std::string>{"lights", "final"};
        EXPECT_EQ(expected, s_Steps) << clear;
    }
}

TEST_P(PrePassGLTest, EachLightIsDrawnWithItsShapeAndRasterState)
{
    Camera* camera = DeferredCamera();
    NewQuad(NewMaterial(m_Shader), Vector3f(0, 0, 5), 6.0F);
    // The lights are placed around the camera at z = -5. The small one has range 0.5 about 13
    // units away and the big one range 3 at 9 units, so both volumes lie wholly in front. The near
    // one is centred on the camera, which is thus inside its volume. The range of 5000 encloses
    // the whole scene.
    Light* smallPoint = NewLight(kLightPoint, Vector3f(1.5F, 0, 8), 0.5F);
    Light* bigPoint = NewLight(kLightPoint, Vector3f(0, 0, 4), 3.0F);
    Light* nearPoint = NewLight(kLightPoint, Vector3f(0, 0, -5), 2.0F);
    Light* allOver = NewLight(kLightPoint, Vector3f(0, 0, 0), 5000.0F);
    Light* sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), 10.0F);
    CullAndRender(*camera);

    struct
    {
        // Expected record for one light. With the camera inside the volume the cull mode and depth
        // function change from 2 and 4 to 1 and 5 and the volume is not marked. A light that
        // covers everything is drawn as a quad, with the same values as the directional one.
        const Light* light;
        int shape;
        bool marked;
        int cullMode;
        int depthFunc;
        float asQuad;
    } const cases[] = {
        {smallPoint, kPrePassShapeIcosahedron, true, 2, 4, 0.0F},
        {bigPoint, kPrePassShapeIcosphere, true, 2, 4, 0.0F},
        {nearPoint, kPrePassShapeIcosphere, false, 1, 5, 0.0F},
        {allOver, kPrePassShapeQuad, false, 2, 4, 1.0F},
        {sun, kPrePassShapeQuad, false, 2, 4, 1.0F},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        const PrePassLightDraw* draw = DrawOf(c.light);
        // An assertion and not an expectation, because the lines below dereference the record.
        ASSERT_NE(nullptr, draw) << "light " << i;
        EXPECT_EQ(c.shape, draw->shape) << "light " << i;
        EXPECT_EQ(c.marked, draw->volumeMarked) << "light " << i;
        EXPECT_EQ(c.cullMode, draw->cullMode) << "light " << i;
        EXPECT_EQ(c.depthFunc, draw->depthFunc) << "light " << i;
        EXPECT_EQ(c.asQuad, draw->lightAsQuad) << "light " << i;
    }
}

TEST_P(PrePassGLTest, ObjectsWithoutAPrePassSubShaderAreDrawnByTheForwardLoop)
{
    Camera* camera = DeferredCamera();
    // This shader has neither of the two pre-pass LightMode passes, which is what makes its quad
    // part of the remainder.
    Shader* forwardOnly = NewShader(ColorText("Test/Forward", "\"Queue\"=\"Geometry\""));
    MeshRenderer* deferred = NewQuad(NewMaterial(m_Shader, ColorRGBAf(0, 1, 0, 1)), Vector3f(-1, 0, 5));
    MeshRenderer* forward = NewQuad(NewMaterial(forwardOnly, ColorRGBAf(1, 0, 0, 1)), Vector3f(1, 0, 5));
    CullAndRender(*camera);
    bool forwardMarked = false, deferredMarked = false;
    for (const BaseMark& mark : s_Marks)
    {
        forwardMarked = forwardMarked || mark.renderer == forward;
        deferredMarked = deferredMarked || mark.renderer == deferred;
    }
    EXPECT_TRUE(deferredMarked);
    EXPECT_FALSE(forwardMarked) << "no base pass for the remainder";
    // PixelAt is meant to read the back buffer, so the render texture is unbound and pending
    // target changes are committed first.
    RenderTexture::SetActive(nullptr);
    CommitPendingTargets();
    // The camera at -5 sees x = ±1 at distance 10 about 5 pixels either side of the middle.
    EXPECT_TRUE(Near(PixelAt(26, 32), 0, 255, 0, 8)) << "the deferred quad's final pass";
    EXPECT_TRUE(Near(PixelAt(38, 32), 255, 0, 0, 8)) << "the remainder through the forward loop";
}

// In the deferred path the forward-lit renderers (a material without a pre-pass pass) get their
// lights; the pre-pass ones get none, and a scene of pre-pass materials alone computes none.
TEST_P(PrePassGLTest, ForwardLitRenderersOfTheDeferredPathGetTheirLights)
{
    Camera* camera = DeferredCamera();
    const char* const color = "uniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n";
    // Both passes write _Color and the second adds to the first, so brightness counts the passes
    // drawn. ZTest LEqual lets the additive pass through at the depth the base pass left.
    Shader* baseAdd = NewShader(
        ShaderText("Test/BaseAdd", "    _Color (\"Color\", Color) = (1,1,1,1)\n", "\"Queue\"=\"Geometry\"",
                   {{"        Tags { \"LightMode\"=\"ForwardBase\" }\n", kPositionVertex, color},
                    {"        Tags { \"LightMode\"=\"ForwardAdd\" }\n        Blend One One\n"
                     "        ZWrite Off\n        ZTest LEqual\n",
                     kPositionVertex, color}}));
    MeshRenderer* deferred = NewQuad(NewMaterial(m_Shader, ColorRGBAf(0, 1, 0, 1)), Vector3f(-1, 0, 5));
    NewLight(kLightPoint, Vector3f(0, 0, 4), 10.0F);
    // Leaves room for the point light as a pixel light, which is what gives the forward quad its
    // additive pass.
    s_Quality.pixelLightCount = 4;
    {
        // The inner scope ends these results before the forward quad is added and the scene is
        // culled again.
        CullResults results;
        camera->Cull(results);
        EXPECT_FALSE(results.hasPerObjectLights) << "pre-pass materials alone";
    }
    MeshRenderer* forward = NewQuad(NewMaterial(baseAdd, ColorRGBAf(0.25F, 0, 0, 1)), Vector3f(1, 0, 5));
    UpdateAllRenderers();
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.hasPerObjectLights);
    for (const VisibleNode& node : results.visibleNodes)
        EXPECT_EQ(node.renderer == forward ? 1u : 0u, node.lightsCount)
            << (node.renderer == deferred ? "pre-pass quad" : "forward quad");
    CullAndRender(*camera);
    RenderTexture::SetActive(nullptr);
    CommitPendingTargets();
    // A red of 0.25 is about 64 per pass, so base plus one additive light gives 128. A missing
    // light would leave 64, a second one would give about 191.
    EXPECT_TRUE(Near(PixelAt(38, 32), 128, 0, 0, 8)) << "base and one additive light: " << PixelAt(38, 32)[0];
}

int s_ShadowCalls = 0;
RenderTexture* CountShadows(RenderLoop&, const ActiveLight&, bool, RenderTexture*,
                            const MinMaxAABB& receivers)
{
    // An empty receiver box adds 100, so the expected total of 1 proves both that there was a
    // single call and that it came with real bounds. The null result hands back no shadow map.
    s_ShadowCalls += receivers.IsEmpty() ? 100 : 1;
    return nullptr;
}

TEST_P(PrePassGLTest, ShadowedLightsRenderMapsOnlyWhenTheQualityLevelHasShadows)
{
    Camera* camera = DeferredCamera();
    NewQuad(NewMaterial(m_Shader), Vector3f(0, 0, 5), 4.0F);
    Light* sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), 10.0F);
    sun->SetShadows(2);
    SetPrePassLightShadowsFunction(&CountShadows);
    for (int shadows : {0, 2})
    {
        s_Quality.shadows = shadows;
        // Reset per quality level: level 0 must make no call even though the sun asks for shadows,
        // level 2 exactly one.
        s_ShadowCalls = 0;
        CullAndRender(*camera);
        EXPECT_EQ(shadows == 0 ? 0 : 1, s_ShadowCalls) << "quality shadows " << shadows;
    }
    // The shadow system's own step: the map is rendered and the sun still lights the buffer.
    SetPrePassLightShadowsFunction(nullptr);
    // The counting renders above already recorded the sun, and DrawOf would find those old
    // entries. The quality level is still 2 from the last pass of the loop.
    s_Lights.clear();
    // Taken before the render, so textures already in use do not matter; the render must give back
    // as many as it took.
    const int inUse = GetTempBufferPool().GetInUseCount();
    CullAndRender(*camera);
    EXPECT_NE(nullptr, DrawOf(sun));
    EXPECT_EQ(inUse, GetTempBufferPool().GetInUseCount()) << "the shadow textures went back";
}

// Every test of the suite runs twice, with the parameter 2 and then 3 for the API level.
INSTANTIATE_TEST_SUITE_P(Levels, PrePassGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
