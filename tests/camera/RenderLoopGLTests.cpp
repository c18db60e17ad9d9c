// The render loop on the real OpenGL ES devices, with scenes built in code: clears by clear flags,
// the render steps and their hooks, the object lists and the custom renderables, replacement
// shaders, warm-up, the batch renderer's runs, the immediate draws, the skybox, the main light's
// colour and direction in the base pass, and a golden 64 x 64 frame with a skybox, fog, opaque and
// transparent quads and two cameras.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/lighting/Halo.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/camera/GoldenImage.h"
#include "tests/support/BuiltinResourcesFile.h"

namespace
{
// passCount passes that each write _Color, mixed towards the fog colour by linear fog unless unfogged.
std::string ColorShaderText(const char* name, const char* tags, const char* state, int passCount = 1,
                            bool fogged = true)
{
    // Builds the GLSL for one API level. Both shader halves go into one text, split by #ifdef
    // VERTEX and #ifdef FRAGMENT, and all of it sits in the "vp" program; the "fp" program further
    // down holds only empty stubs. Tests that edit the finished text by searching it rely on this
    // layout and on the exact spelling of these lines.
    const auto program = [fogged](bool es3)
    {
        // ES 2 calls the value passed between the halves "varying" on both sides, while ES 3 calls
        // it "out" in the vertex half and "in" in the fragment half, hence separate out and fin
        // strings.
        std::string in = es3 ? "in" : "attribute", out = es3 ? "out" : "varying",
                    fin = es3 ? "in" : "varying";
        std::string frag = es3 ? "_glesFragColor" : "gl_FragColor";
        // The program is a quoted string inside the shader text, so it opens with a quote here and
        // closes with one after the last #endif. In ES 3 the #version directive has to come before
        // any other GLSL, so it shares the line of the "!!GLES3" tag.
        std::string text = es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n";
        // View space looks down -z, so the negated z is a positive depth. The factor is 1 at the
        // fog start and 0 at the fog end: with start 4 and end 12, depth 5 gives (12 - 5) / 8 =
        // 0.875, and the fragment keeps 87.5% of _Color. Alpha takes no fog. The unfogged variant
        // still computes the factor and just leaves it unread.
        text += "#ifdef VERTEX\n" + in + " highp vec4 _glesVertex;\n" +
                "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_modelview0;\n"
                "uniform highp vec4 velto_FogStart;\nuniform highp vec4 velto_FogEnd;\n" +
                out +
                " highp float fog;\nvoid main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                "    highp float z = -(glstate_matrix_modelview0 * _glesVertex).z;\n"
                "    fog = clamp((velto_FogEnd.x - z) / (velto_FogEnd.x - velto_FogStart.x), 0.0, 1.0);\n"
                "}\n#endif\n#ifdef FRAGMENT\n" +
                (es3 ? "out lowp vec4 _glesFragColor;\n" : "") +
                "uniform lowp vec4 _Color;\nuniform lowp vec4 velto_FogColor;\n" + fin +
                " highp float fog;\nvoid main() {\n    " + frag +
                (fogged ? " = vec4(mix(velto_FogColor.rgb, _Color.rgb, fog), _Color.a);\n}\n#endif\n\"\n"
                        : " = _Color;\n}\n#endif\n\"\n");
        return text;
    };
    // The caller's state goes in verbatim between the pass's opening line and its program, so it
    // must bring its own indentation and end in a newline, or be empty. The opening line is 11
    // characters long, newline included, which BaseAndAddText counts on when it inserts its tags.
    std::string pass = std::string("    Pass {\n") + state + "        Program \"vp\" {\n" +
                       "            SubProgram \"gles \" {\n" + program(false) + "            }\n" +
                       "            SubProgram \"gles3 \" {\n" + program(true) + "            }\n" +
                       "        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
                       "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n";
    // The tags arrive already quoted, as in "Queue"="Geometry" with the quotes included. _Color
    // defaults to white, so a draw whose material sets no colour of its own comes out white.
    std::string text =
        std::string("Shader \"") + name +
        "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\nSubShader {\n    Tags { " + tags +
        " }\n";
    // The passes are exact copies of each other. A caller that needs them to differ edits the text
    // afterwards, finding the passes in order from the front.
    for (int i = 0; i < passCount; ++i)
        text += pass;
    text += "}\n";
    // With no fallback, a shader that cannot run is not quietly replaced by another one, which
    // would hide the failure from a test.
    text += "Fallback Off\n}\n";
    return text;
}

// Six passes, pass i writing red i/8: the face a camera looks at tells which pass drew it.
std::string SixPassSkyText()
{
    // Built unfogged, because only that variant ends in the plain " = _Color;" line that the loop
    // below looks for. Culling is off, so a face shows whichever way it is wound.
    std::string text = ColorShaderText("Test/SkyFaces", "\"Queue\"=\"Background\"",
                                       "        Cull Off\n        ZWrite Off\n", 6, false);
    for (int pass = 0; pass < 6; ++pass)
    {
        // Each pass has the colour line twice (ES 2 and ES 3).
        for (int level = 0; level < 2; ++level)
        {
            // Each replacement removes the match it found, so searching from the start again lands
            // on the next one: first the ES 2 line of a pass, then its ES 3 line, then the next
            // pass. The 10 is the length of " = _Color;". Pass 2 ends up writing 2/8, which reads
            // back as about 64.
            const size_t at = text.find(" = _Color;");
            text.replace(at, 10, " = vec4(" + std::to_string(pass) + ".0 / 8.0, 0.0, 1.0, 1.0);");
        }
    }
    return text;
}

// Draws nothing and only notes the queue of each call, so the vector's length is the number of
// calls. The render manager is given a plain pointer to it, so a test that keeps one on its stack
// must unregister it before returning.
class RecordingRenderable : public ICustomRenderable
{
public:
    void RenderCustom(int queue) override { queues.push_back(queue); }
    std::vector<int> queues;
};

// Globals, since the hook table takes plain function pointers that can carry no state. They keep
// their values from one test and API level to the next, so a test sets the ones it reads to zero
// first.
int s_Flares = 0, s_RenderObjects = 0, s_Filters = 0, s_GUILayers = 0;
void CountFlares(Camera&)
{
    ++s_Flares;
}
void CountRenderObject()
{
    ++s_RenderObjects;
}
void CountFilters(Camera&)
{
    ++s_Filters;
}
void CountGUILayer(Camera&)
{
    ++s_GUILayers;
}
// The entries are positional: flares, render object, image filters, GUI layer. The second one
// takes no camera. The address of this table is what identifies it when it is added or removed.
const CameraRenderHooks kCountingHooks = {&CountFlares, &CountRenderObject, &CountFilters, &CountGUILayer};

// The pass trace callback is a lambda converted to a function pointer, which cannot capture a
// local vector, so it writes through this function. The contents outlive a test and must be
// cleared before use.
std::vector<float>& TraceSink()
{
    static std::vector<float> s_Sink;
    return s_Sink;
}

// A set, so a renderer drawn by several passes or draws counts once: it answers which renderers
// were drawn, not how often or in what order.
std::set<const BaseRenderer*> s_TracedDraws;
void RecordTracedDraw(const Camera&, const RenderObjectData& object)
{
    s_TracedDraws.insert(object.node->renderer);
}

// One entry per call of the batch draw function, in call order, holding the number of instances in
// that run.
std::vector<int> s_BatchRuns;
// Stands in for the real batch draw and issues nothing to the device. The frame's draw call
// counter therefore shows only what the batch renderer drew outside its runs.
void RecordBatchRun(const BatchInstanceData*, int count, const VertexChannelBindings&)
{
    s_BatchRuns.push_back(count);
}

// The base of all the tests here. It owns everything its New... helpers make, through two lists
// that TearDown empties, so a test that destroys an object itself must first take it off its list.
// The test parameter is the OpenGL ES level.
class RenderLoopGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureCameraClassesInitialized();
        GLESDeviceTest::SetUp();
        InitializeShaderRuntime();
        // The window rectangle is as large as the test back buffer, so a camera with the default
        // viewport fills it and the middle of the view lies at kTestBackBufferSize / 2.
        GetRenderManager()->SetWindowRect(
            Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
        // A unit square around the origin in the z = 0 plane, shared by every quad a test makes.
        // With scale 4, for instance, it reaches from -2 to 2 on x and y.
        m_Quad = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        const Vector3f corners[] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0),
                                    Vector3f(0.5F, 0.5F, 0), Vector3f(-0.5F, 0.5F, 0)};
        m_Quad->SetVertices(corners, 4);
        // Both triangles run clockwise as seen from -z, the side the cameras stand on. The culling
        // test depends on that: turning the winding round would change which _Cull value hides the
        // quad.
        const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
        m_Quad->SetTriangles(triangles, 6, 0);
        m_Objects.push_back(m_Quad);
    }
    // The order matters. Hook tables and the active render texture are let go before the objects
    // behind them, game objects go before the meshes and materials their renderers use, and the
    // shader runtime is cleaned up only once no shader or material is left.
    void TearDown() override
    {
        RemoveCameraRenderHooks(&kCountingHooks);
        RenderTexture::SetActive(nullptr);
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        // Backwards, so that users go before what they use: a material is listed after the shader
        // it was made from, and the shared quad mesh, listed first, goes last.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectChecked(*it);
        m_GameObjects.clear();
        m_Objects.clear();
        m_EngineMaterials.Destroy();
        // The runtime shader a test's error shader lent as the default is owned by no shader: it
        // goes before the hook forgets it.
        Shader::UnloadDefaultShader();
        Shader::SetErrorShaderForTests(nullptr);
        ProcessQueuedErrorShaders();
        CleanupShaderRuntime();
        GLESDeviceTest::TearDown();
    }

    // Hands back the shader whether or not its text was usable; the warm-up test relies on that by
    // passing a broken one. The new shader is the last entry of m_Objects, which the halo and
    // flare tests use to find it again.
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
        shader->SetScriptText(text.c_str());
        m_Objects.push_back(shader);
        return shader;
    }
    // Sets _Color on the new material, so it suits shaders that declare that property. The light
    // colour test has a shader without it and makes its material directly.
    Velto::Material* NewMaterial(Shader* shader, const ColorRGBAf& color)
    {
        Velto::Material* material = Velto::Material::CreateMaterial(*shader, 0);
        material->SetColor(ShaderLab::FastPropertyName("_Color"), color);
        m_Objects.push_back(material);
        return material;
    }
    // The camera keeps its identity rotation and so looks along +z. It clears to black with alpha
    // 1, which is why a pixel nothing was drawn on reads {0, 0, 0, 255}. Depth orders the cameras:
    // the golden frame's second camera has 1 and draws over the first, which has 0.
    Camera* NewCamera(const Vector3f& position, float depth)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        Camera* camera =
            static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        camera->SetDepth(depth);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }
    // Places the shared quad at a position with a uniform scale and a single material. The new
    // renderer enters the scene only at the next renderer update, so a test that culls by hand
    // calls UpdateAllRenderers first or renders a frame before.
    MeshRenderer* NewQuad(Velto::Material* material, const Vector3f& position, float scale = 1.0F)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Quad", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(Vector3f(scale, scale, scale));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))
            ->SetSharedMesh(m_Quad);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(material, 0);
        return renderer;
    }
    // One whole frame in the fixed order: preparation, cameras that render to textures, then
    // cameras on the back buffer. The pending targets are committed at the end because PixelAt
    // reads through GL directly, past the device.
    void RenderFrame()
    {
        IFrameRendering& rendering = GetCameraFrameRendering();
        rendering.RenderManagerPreRender();
        rendering.RenderOffscreenCameras();
        rendering.RenderCameras();
        CommitPendingTargets();
    }
    // Reads one pixel of the framebuffer GL has bound at that moment, with y counted from the
    // bottom. The bytes are widened to int, so that sums and differences work without wrapping and
    // a failed check prints numbers rather than characters.
    std::vector<int> PixelAt(int x, int y)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    Shader* ColorShader(const char* queue = "Geometry", const char* state = "")
    {
        return NewShader(
            ColorShaderText("Test/Color", (std::string("\"Queue\"=\"") + queue + "\"").c_str(), state));
    }

    // Also listed in m_Objects, which is what destroys it; this pointer is only a shortcut.
    Mesh* m_Quad = nullptr;
    std::vector<Velto::GameObject*> m_GameObjects;
    // Kept in the order of creation, which TearDown depends on when it walks the list backwards.
    std::vector<Object*> m_Objects;
    EngineMaterialsMadeDuringTest m_EngineMaterials;
};

TEST_P(RenderLoopGLTest, ClearFlagsGiveTheirClearMasks)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    // The lists give the exact clear calls of a frame, not just the union of their bits: one call,
    // or none for kCameraClearDontClear. The camera has no skybox component, and the skybox flag
    // is still expected to clear colour along with depth and stencil.
    struct
    {
        int flags;
        std::vector<GLbitfield> masks;
    } const cases[] = {
        {kCameraClearSkybox, {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}},
        {kCameraClearSolidColor, {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}},
        {kCameraClearDepth, {GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}},
        {kCameraClearDontClear, {}},
    };
    for (const auto& c : cases)
    {
        camera->SetClearFlags(c.flags);
        std::vector<GLbitfield> masks;
        {
            GLCallRecorder recorder;
            // The hook and its recorder live only in this block, so they cover exactly one frame
            // and are gone before the comparison. The hook is declared second and so goes first,
            // while the recorder it uses still exists.
            GLCallHook<&GLDispatch::Clear> hook(recorder, [&](GLbitfield mask) { masks.push_back(mask); });
            RenderFrame();
        }
        EXPECT_EQ(c.masks, masks) << "clear flags " << c.flags;
    }
}

TEST_P(RenderLoopGLTest, RenderingFromTheCamerasOwnPostRenderIsRefused)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    // The hook is global and runs while the camera is still marked as rendering, so the Render
    // call inside it enters the same camera a second time. It must be cleared before the test
    // ends, or later tests would call into a destroyed camera.
    CameraPostRenderHook() = [camera]
    {
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
    };
    LogCapture log;
    RenderFrame();
    CameraPostRenderHook() = nullptr;
    EXPECT_NE(
        std::string::npos,
        log.Text().find("Attempting to render from a camera that is currently rendering. Create a copy of "
                        "the camera (Camear.CopyFrom) if you wish to do this."));
    // The refused inner call must leave the rendering flag in order; if the flag stayed set, every
    // later render of this camera would be refused as well.
    EXPECT_FALSE(camera->IsRendering());
}

TEST_P(RenderLoopGLTest, ManualRenderOfADisabledCameraRunsThePostStepsButAReplacementRenderDoesNot)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    camera->SetEnabled(false);
    AddCameraRenderHooks(&kCountingHooks);
    s_Flares = s_RenderObjects = s_Filters = s_GUILayers = 0;
    // No replacement shader, so all four steps are due once each, although the camera is disabled
    // and the render comes from a direct call.
    camera->RenderManually(kRenderFlagSetRenderTarget, nullptr, core::string());
    EXPECT_EQ(1, s_Flares);
    EXPECT_EQ(1, s_RenderObjects);
    EXPECT_EQ(1, s_Filters);
    EXPECT_EQ(1, s_GUILayers);

    // Zeroed again, so the second half counts the replacement render alone and not the sum of
    // both.
    s_Flares = s_RenderObjects = s_Filters = s_GUILayers = 0;
    Shader* replacement = ColorShader();
    camera->RenderManually(kRenderFlagSetRenderTarget, replacement, core::string());
    EXPECT_EQ(0, s_Flares);
    EXPECT_EQ(0, s_RenderObjects);
    EXPECT_EQ(1, s_Filters) << "image effects still run";
    EXPECT_EQ(0, s_GUILayers);
}

TEST_P(RenderLoopGLTest, QueuesSplitAfter2500AndBadScalesMakeNoRecord)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    Shader* shader = ColorShader();
    Velto::Material* at2500 = NewMaterial(shader, ColorRGBAf(1, 0, 0, 1));
    // The custom queue on the material overrides the shader's own "Geometry" queue, so one shader
    // can serve both sides of the boundary.
    at2500->SetCustomRenderQueue(2500);
    Velto::Material* at2501 = NewMaterial(shader, ColorRGBAf(0, 1, 0, 1));
    at2501->SetCustomRenderQueue(2501);
    NewQuad(at2500, Vector3f(-1, 0, 0));
    NewQuad(at2501, Vector3f(1, 0, 0));
    UpdateAllRenderers();
    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(2u, results.visibleNodes.Size());
    // The loop is made and filled by hand instead of through Camera::Render, so its lists can be
    // looked at before anything is drawn. List 0 takes queues up to 2500 and list 1 those above.
    // It is released with DeleteRenderLoop.
    RenderLoop* loop = CreateRenderLoop(*camera);
    CollectRenderObjects(*loop, results);
    ASSERT_EQ(1u, loop->objects[0].Size());
    ASSERT_EQ(1u, loop->objects[1].Size());
    EXPECT_EQ(2500, loop->objects[0][0].queue);
    EXPECT_EQ(2501, loop->objects[1][0].queue);

    for (float bad : {std::nanf(""), INFINITY})
    {
        // Only the copy in the cull results is spoiled; the renderer in the scene is untouched.
        // The same loop is collected again, so a total of 1 shows both that the bad record was
        // dropped and that the lists were emptied first. The sum is used because either quad may
        // be node 0.
        results.visibleNodes[0].transformInfo.invScale = bad;
        CollectRenderObjects(*loop, results);
        EXPECT_EQ(1u, loop->objects[0].Size() + loop->objects[1].Size()) << bad;
    }
    DeleteRenderLoop(loop);
}

TEST_P(RenderLoopGLTest, ACustomRenderableAt2450DrawsOnceBeforeTheTransparentRecords)
{
    // Two transparent quads at different depths put more than one record after queue 2450. If the
    // renderable were called once per record, its list would read {2450, 2450} and not {2450}.
    NewCamera(Vector3f(0, 0, -5), 0);
    Shader* shader = ColorShader("Transparent");
    NewQuad(NewMaterial(shader, ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 0));
    NewQuad(NewMaterial(shader, ColorRGBAf(0, 0, 1, 1)), Vector3f(0, 0, 1));
    RecordingRenderable renderable;
    GetRenderManager()->AddCustomRenderable(2450, &renderable);
    RenderFrame();
    GetRenderManager()->RemoveCustomRenderable(&renderable);
    EXPECT_EQ(std::vector<int>{2450}, renderable.queues);
}

TEST_P(RenderLoopGLTest, OpaqueDrawsNearerFirstAndTransparentFartherFirst)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    // One material per list, and each list made in an order that is neither sorted nor reversed:
    // only the distance puts it right.
    Velto::Material* opaque = NewMaterial(ColorShader(), ColorRGBAf(1, 0, 0, 1));
    Velto::Material* transparent = NewMaterial(
        ColorShader("Transparent", "        Blend SrcAlpha OneMinusSrcAlpha\n"), ColorRGBAf(0, 0, 1, 0.5F));
    for (float z : {2.0F, 0.0F, 4.0F})
        NewQuad(opaque, Vector3f(0, 0, z));
    for (float z : {-1.0F, -2.0F, -0.5F})
        NewQuad(transparent, Vector3f(0, 0, z));
    // The pass records are sorted while the objects are not, so each record has to be followed
    // through objectIndex to get the drawing order. Element 14 of the world matrix is the z of its
    // translation, which here names the quad. Every traced list appends to the same sink, which
    // gives one sequence for the whole render.
    SetRenderPassTraceFunction(
        [](const Camera&, bool isOpaque, const RenderPassRecordLayout&, const RenderObjectData* objects,
           const RenderPassRecord* passes, int count)
        {
            (void)isOpaque;
            for (int i = 0; i < count; ++i)
                TraceSink().push_back(objects[passes[i].objectIndex].node->transformInfo.worldMatrix[14]);
        });
    TraceSink().clear();
    UpdateAllRenderers();
    CullResults results;
    camera->Cull(results);
    camera->Render(results, kRenderFlagSetRenderTarget);
    SetRenderPassTraceFunction(nullptr);
    // From the camera at z = -5 the opaque quads lie 5, 7 and 9 away and come nearest first. The
    // transparent ones at -0.5, -1 and -2 lie 4.5, 4 and 3 away and come farthest first. Neither
    // sequence matches the order of creation.
    EXPECT_EQ((std::vector<float>{0, 2, 4, -0.5F, -1, -2}), TraceSink())
        << "opaque near to far, then transparent far to near";
}

TEST_P(RenderLoopGLTest, TaggedReplacementSkipsShadersWithoutAMatchingValue)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    // Three cases against a replacement tagged RenderType=Opaque: the same value, another value,
    // and no such tag at all. Only the first may be drawn when the render goes by that tag.
    Shader* opaque = NewShader(ColorShaderText("Test/Opaque", "\"RenderType\"=\"Opaque\"", ""));
    Shader* special = NewShader(ColorShaderText("Test/Special", "\"RenderType\"=\"Special\"", ""));
    Shader* untagged = NewShader(ColorShaderText("Test/Untagged", "\"Queue\"=\"Geometry\"", ""));
    NewQuad(NewMaterial(opaque, ColorRGBAf(1, 0, 0, 1)), Vector3f(-1, 0, 0));
    NewQuad(NewMaterial(special, ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 0));
    NewQuad(NewMaterial(untagged, ColorRGBAf(0, 0, 1, 1)), Vector3f(1, 0, 0));
    Shader* replacement = NewShader(ColorShaderText("Test/Replacement", "\"RenderType\"=\"Opaque\"", ""));
    UpdateAllRenderers();
    struct
    {
        const char* tag;
        size_t records;
    } const cases[] = {{"RenderType", 1}, {"", 3}};
    for (const auto& c : cases)
    {
        CullResults results;
        // An empty tag name becomes tag ID 0, meaning no filter, and then all three quads get a
        // record. The test sets replacementHasTag itself so that the results agree with the tag it
        // passed.
        camera->CustomCull(replacement->GetInstanceID(), c.tag[0] ? GetShaderTagID(c.tag) : 0, results);
        results.replacementHasTag = c.tag[0] != 0;
        RenderLoop* loop = CreateRenderLoop(*camera);
        CollectRenderObjects(*loop, results);
        ASSERT_EQ(c.records, loop->objects[0].Size()) << c.tag;
        // What was collected must carry the replacement shader and its only subshader, not the one
        // of the quad's own material.
        for (const RenderObjectData& object : loop->objects[0])
        {
            EXPECT_EQ(replacement, object.shader);
            EXPECT_EQ(0, object.subShaderIndex);
        }
        DeleteRenderLoop(loop);
    }
}

// Two sprites through the default sprite material, tint alpha 0 and 1/255. The sprite shader
// leaves the first out of its draw and the trace; a replacement shader that ignores the tint draws
// and traces both, set on the camera or passed to a manual render.
TEST_P(RenderLoopGLTest, ATransparentSpriteIsLeftOutOnlyThroughTheDefaultSpriteShader)
{
    ASSERT_TRUE(RegisterBuiltinResourcesFile(VELTO_CAMERA_BUILTIN_RESOURCES));
    SpriteRenderer::LoadDefaultSpriteMaterial();
    Velto::Material* sprites = SpriteRenderer::GetDefaultSpriteMaterial();
    ASSERT_NE(nullptr, sprites);
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    // On a white texture: a sprite without its texture's pixels draws nothing.
    Texture2D* white = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    m_Objects.push_back(white);
    white->Reset();
    white->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0);
    const std::vector<ColorRGBAByte> pixels(32 * 32, ColorRGBAByte(255, 255, 255, 255));
    white->SetPixels32(0, pixels.data(), int(pixels.size()));
    white->Apply(false, false);
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
    m_Objects.push_back(sprite);
    // The rectangle covers the whole 32 pixel texture at 32 pixels per unit with the pivot in the
    // middle, so each sprite is one unit wide and centred on its game object.
    sprite->Initialize(white, Rectf(0, 0, 32, 32), Vector2f(0.5F, 0.5F), 32.0F, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0));
    // Alpha 0 and the smallest 8-bit step above it. The pair pins the rule to exactly zero: a
    // sprite that is barely visible still has to be drawn.
    const float alphas[] = {0.0F, 1.0F / 255.0F};
    const float xs[] = {-1.2F, 1.2F};
    SpriteRenderer* renderers[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Sprite", "SpriteRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(Vector3f(xs[i], 0, 0));
        renderers[i] =
            static_cast<SpriteRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSpriteRenderer));
        renderers[i]->SetSprite(PPtr<Sprite>(sprite));
        renderers[i]->SetMaterialCount(1);
        renderers[i]->SetMaterialSlot(PPtr<Velto::Material>(sprites), 0);
        renderers[i]->SetColor(ColorRGBAf(1, 1, 1, alphas[i]));
    }
    // Opaque white whatever the tint.
    Shader* replacement =
        NewShader(ColorShaderText("Test/IgnoresTint", "\"Queue\"=\"Transparent\"", "", 1, false));
    UpdateAllRenderers();
    SetRenderDrawTraceFunction(&RecordTracedDraw);
    const std::set<const BaseRenderer*> both = {renderers[0], renderers[1]};
    const std::set<const BaseRenderer*> second = {renderers[1]};
    // The sprites at x = -1.2 and 1.2 land 13 pixels left and right of the centre column 32, hence
    // the columns 19 and 45 below. A red value above 200 means the replacement's white reached the
    // pixel; the tints alone would leave it nearly black.
    const auto lit = [this](int x) { return PixelAt(x, 32)[0] > 200; };

    s_TracedDraws.clear();
    // The counters and the traced set are both cleared before each render that is checked. Each
    // sprite is a quad of two triangles, so 2 primitives mean one sprite and 4 mean both.
    GetGfxDevice().ResetFrameStats();
    RenderFrame();
    EXPECT_EQ(second, s_TracedDraws);
    EXPECT_EQ(2, GetGfxDevice().GetFrameStats().counters.primitives) << "the second sprite's quad";

    camera->SetReplacementShader(replacement, "");
    s_TracedDraws.clear();
    GetGfxDevice().ResetFrameStats();
    RenderFrame();
    EXPECT_EQ(both, s_TracedDraws);
    EXPECT_EQ(4, GetGfxDevice().GetFrameStats().counters.primitives);
    EXPECT_TRUE(lit(19));
    EXPECT_TRUE(lit(45));

    // The camera's own replacement is dropped first, so in the next render the shader can only
    // come from the argument of RenderManually.
    camera->ResetReplacementShader();
    s_TracedDraws.clear();
    camera->RenderManually(kRenderFlagSetRenderTarget, replacement, core::string());
    EXPECT_EQ(both, s_TracedDraws);
    EXPECT_TRUE(lit(19));
    EXPECT_TRUE(lit(45));
    SetRenderDrawTraceFunction(nullptr);
}

TEST_P(RenderLoopGLTest, WarmupDrawsSharedProgramsOnceAndLogsItsCount)
{
    // A shader that cannot be used runs on the error shader's runtime shader: both share its
    // one pass and program, which is warmed once.
    Shader* error = NewShader(ColorShaderText("Test/Error", "\"Queue\"=\"Geometry\"", ""));
    // Must come before the broken shader is made, since that shader takes over the error shader's
    // runtime shader while its text is loaded.
    Shader::SetErrorShaderForTests(error);
    // The Shader block is never closed and the program has no SubProgram, so nothing usable can
    // come of this text.
    Shader* broken = NewShader("Shader \"Test/Broken\" { SubShader { Pass { Program \"vp\" { } } } ");
    ASSERT_EQ(error->GetShaderLabShader(), broken->GetShaderLabShader());
    LogCapture log;
    WarmupAllShaders();
    EXPECT_NE(std::string::npos, log.Text().find("Shader warmup: 2 shaders 1 combinations ")) << log.Text();
}

// A shader whose GLSL fragment program has no vertex half fails at its first draw, which draws on
// the error shader's programs; the camera then puts the error shader in its place. Its materials
// draw on with the error shader's state as their own values set it (here the culling, which a
// material set to cull the quad's face), not as no material set it.
TEST_P(RenderLoopGLTest, AMaterialWhoseShaderFailedAtDrawTimeDrawsTheErrorShaderWithItsOwnState)
{
    const auto culledShaderText = [](const char* name, bool fragmentOnly)
    {
        // Culling is read from the material property _Cull. The shader's default is 0, no culling,
        // so a draw that ignores the material's value shows up as a visible quad.
        std::string text =
            ColorShaderText(name, "\"Queue\"=\"Geometry\"", "        Cull [_Cull]\n", 1, false);
        // Replaces the single space before the brace that closes the Properties block, which puts
        // the new property after _Color on the same line.
        text.replace(text.find(" }\nSubShader"), 1, " _Cull (\"Cull\", Float) = 0 ");
        if (fragmentOnly)
        {
            // Both halves in the fragment program, none in a vertex program.
            const size_t emptyFragment = text.find("        Program \"fp\"");
            // The empty "fp" line has to be removed before the real program is renamed. In the
            // other order the search would find the renamed program first and cut off its opening
            // line. The 12 below is the length of Program "vp" with its quotes.
            text.erase(emptyFragment, text.find('\n', emptyFragment) + 1 - emptyFragment);
            text.replace(text.find("Program \"vp\""), 12, "Program \"fp\"");
        }
        return text;
    };
    Shader* error = NewShader(culledShaderText("Test/Error", false));
    Shader::SetErrorShaderForTests(error);
    Shader* failing = NewShader(culledShaderText("Test/FragmentOnly", true));
    // The shader counts as supported at this point, because the missing vertex half is noticed
    // only when something is drawn with it. That makes the first frame below the one that brings
    // out the failure.
    ASSERT_TRUE(failing->IsSupported());
    NewCamera(Vector3f(0, 0, -5), 0);
    Velto::Material* culled = NewMaterial(failing, ColorRGBAf(1, 1, 1, 1));
    culled->SetFloat(ShaderLab::FastPropertyName("_Cull"), 1.0F);
    NewQuad(culled, Vector3f(0, 0, 0));
    const auto drawn = [this]() { return PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2); };
    const std::vector<int> black = {0, 0, 0, 255};

    RenderFrame();
    EXPECT_EQ(black, drawn()) << "its own pass culls the quad";
    ASSERT_FALSE(failing->IsSupported()) << "the failed shader runs on the error shader now";
    // The second frame uses the error shader. If its state were taken from its own default, _Cull
    // 0, the quad would appear in white; it stays black only because the material's _Cull 1 is
    // applied to the replaced shader too.
    RenderFrame();
    EXPECT_EQ(black, drawn()) << "the error shader's pass culls it as the material asks";
    // Drawn once the material asks for no culling.
    culled->SetFloat(ShaderLab::FastPropertyName("_Cull"), 0.0F);
    RenderFrame();
    EXPECT_NE(black, drawn());
}

TEST_P(RenderLoopGLTest, BatchesRunsOfOneKindAndDrawsTheRestDirectly)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    Shader* shader = ColorShader();
    Velto::Material* material = NewMaterial(shader, ColorRGBAf(1, 1, 1, 1));
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 3; ++i)
        renderers.push_back(NewQuad(material, Vector3f(float(i) - 1.0F, 0, 0), 0.5F));
    // Batch draw functions are registered per kind of renderer and are global, so both entries are
    // set back to null at the end of the test.
    SetBatchDrawFunction(kRendererMesh, &RecordBatchRun);
    s_BatchRuns.clear();
    // Applies the pass and returns the vertex channels that go with it. The batch renderer is
    // handed these with every object, so the pass must be set before anything is added.
    const VertexChannelBindings* channels = material->SetPassWithShader(0, shader, 0);
    ASSERT_NE(nullptr, channels);
    Matrix4x4f identity;
    identity.SetIdentity();
    {
        // All three quads share kind, channels and transform, so nothing breaks the run and Flush
        // hands over one run of 3.
        BatchRenderer batch;
        for (Renderer* renderer : renderers)
            batch.Add(renderer, 0, channels, identity, 0);
        batch.Flush();
    }
    EXPECT_EQ(std::vector<int>{3}, s_BatchRuns);

    // Mesh, mesh, sprite, mesh: a run of two, then the sprite and the last mesh alone.
    Velto::GameObject* spriteObject = CreateGameObjectWithComponents("Sprite", "SpriteRenderer", nullptr);
    m_GameObjects.push_back(spriteObject);
    Renderer* sprite =
        static_cast<Renderer*>(spriteObject->FindComponentOfExactClass(kClassIDSpriteRenderer));
    // The sprite kind gets a recorder as well. The missing entry for the sprite therefore shows
    // that a run of one goes round the batch function, not that sprites have none.
    SetBatchDrawFunction(kRendererSprite, &RecordBatchRun);
    s_BatchRuns.clear();
    GetGfxDevice().ResetFrameStats();
    {
        BatchRenderer batch;
        // The sprite ends the run of two meshes, and the last mesh then stands alone. The batch
        // function gets the pair and nothing else, which leaves {2} in the list.
        batch.Add(renderers[0], 0, channels, identity, 0);
        batch.Add(renderers[1], 0, channels, identity, 0);
        batch.Add(sprite, 0, channels, identity, 0);
        batch.Add(renderers[2], 0, channels, identity, 0);
        batch.Flush();
    }
    EXPECT_EQ(std::vector<int>{2}, s_BatchRuns);
    EXPECT_EQ(1, GetGfxDevice().GetFrameStats().counters.drawCalls) << "the last mesh; the sprite has none";
    SetBatchDrawFunction(kRendererMesh, nullptr);
    SetBatchDrawFunction(kRendererSprite, nullptr);
    (void)camera;
}

TEST_P(RenderLoopGLTest, ImmediateDrawsClampTheSubmeshAndRefuseInstancesWithoutInstancing)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Objects.push_back(mesh);
    const Vector3f corners[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(corners, 4);
    mesh->SetSubMeshCount(2);
    const uint32_t first[] = {0, 1, 2};
    // Nine indices make three triangles, against one in submesh 0, so the primitive count tells
    // which submesh was drawn. Submesh 7 does not exist and is clamped to the last one, 1.
    const uint32_t second[] = {0, 2, 3, 0, 1, 3, 1, 2, 3};
    mesh->SetTriangles(first, 3, 0);
    mesh->SetTriangles(second, 9, 1);
    Shader* shader = ColorShader();
    Velto::Material* material = NewMaterial(shader, ColorRGBAf(1, 1, 1, 1));
    const VertexChannelBindings* channels = material->SetPassWithShader(0, shader, 0);
    ASSERT_NE(nullptr, channels);
    GetGfxDevice().ResetFrameStats();
    DrawMeshSubsetClamped(*channels, *mesh, 7);
    EXPECT_EQ(3, GetGfxDevice().GetFrameStats().counters.primitives) << "submesh 1 has three triangles";

    // Switched off by hand, so the refusals below do not depend on what the device supports.
    gGraphicsCaps.hasInstancing = false;
    LogCapture log;
    // A single instance needs no instancing and must pass without the message. It has to come
    // first, since the captured log only grows: after the two-instance call the message would be
    // there in any case.
    DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(std::string::npos, log.Text().find("Can't do instanced Graphics.DrawProcedural"));
    DrawProcedural(kPrimitiveTriangles, 3, 2);
    EXPECT_NE(std::string::npos, log.Text().find("Can't do instanced Graphics.DrawProcedural"));
    DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
    EXPECT_NE(std::string::npos, log.Text().find("Can't do indirect Graphics.DrawProcedural"));
}

TEST_P(RenderLoopGLTest, DualLightmapsSwitchDirLightmapOff)
{
    LightmapSettings* settings =
        static_cast<LightmapSettings*>(Object::CreateByClassID(LightmapSettings::GetClassIDStatic()));
    m_Objects.push_back(settings);
    std::vector<LightmapData> lightmaps(1);
    Texture2D* far = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    m_Objects.push_back(far);
    lightmaps[0].m_Lightmap = far;
    settings->SetLightmaps(lightmaps.data(), 1);
    // Scale x, scale y, offset x, offset y. The checks at the end find the scales on the matrix
    // diagonal and the offsets in its last column, so a coordinate of (0.5, 0.5) maps to (2 x 0.5
    // + 0.25, 3 x 0.5 + 0.5) = (1.25, 2).
    const float st[4] = {2.0F, 3.0F, 0.25F, 0.5F};
    // The modes run one after the other on the same global keywords. The second round thus also
    // proves that DIRLIGHTMAP_OFF is cleared when DIRLIGHTMAP_ON is set, so exactly one of the two
    // is on in each mode.
    for (int mode : {1, 2})
    {
        settings->SetLightmapsMode(mode);
        ASSERT_TRUE(SetupLightmaps(settings, 0, st, true));
        EXPECT_TRUE(GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_ON")));
        EXPECT_EQ(mode == 2, GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_ON"))) << mode;
        EXPECT_EQ(mode != 2, GlobalShaderKeywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_OFF")))
            << mode;
    }
    const Matrix4x4f& matrix =
        GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(ShaderLab::kShaderMatLightmapMatrix);
    EXPECT_EQ(2.0F, matrix.Get(0, 0));
    EXPECT_EQ(3.0F, matrix.Get(1, 1));
    EXPECT_EQ(0.25F, matrix.Get(0, 3));
    EXPECT_EQ(0.5F, matrix.Get(1, 3));
}

TEST_P(RenderLoopGLTest, ASixPassSkyboxDrawsFaceIWithPassIAndKeepsTheMatrices)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    Shader* shader = NewShader(SixPassSkyText());
    Velto::Material* material = NewMaterial(shader, ColorRGBAf(0, 0, 1, 1));
    ASSERT_EQ(6, material->GetPassCount());
    GfxDevice& device = GetGfxDevice();
    camera->SetupRender(kRenderFlagSetRenderTarget);
    // Copies, not references: the skybox changes the device's matrices while it draws, and the
    // comparison after it needs the values from before.
    const Matrix4x4f world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
        projection(device.GetProjectionMatrix());
    camera->SetFar(1000.0F);
    int draws = 0;
    float scale = 0.0F;
    {
        GLCallRecorder recorder;
        // The world matrix is read from inside the draw call because the skybox restores it before
        // returning. Six indices are the two triangles of one face, and one call is expected per
        // pass.
        GLCallHook<&GLDispatch::DrawElements> hook(recorder,
                                                   [&](GLenum, GLsizei count, GLenum, const void*)
                                                   {
                                                       EXPECT_EQ(6, count) << "one quad per face";
                                                       scale = GetGfxDevice().GetWorldMatrix()[0];
                                                       ++draws;
                                                   });
        RenderSkybox(material, *camera);
    }
    EXPECT_EQ(10000.0F, scale) << "ten times the far plane";
    EXPECT_EQ(6, draws);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(world[i], device.GetWorldMatrix()[i]);
        EXPECT_EQ(view[i], device.GetViewMatrix()[i]);
        EXPECT_EQ(projection[i], device.GetProjectionMatrix()[i]);
    }
    // Looking along +z the camera sees face 0, along -z face 1, along +x face 2.
    struct
    {
        // Quaternions about the y axis: no turn, a half turn, and a quarter turn whose sine and
        // cosine are both 0.7071.
        Quaternionf rotation;
        int face;
    } const views[] = {{Quaternionf(0, 0, 0, 1), 0},
                       {Quaternionf(0, 1, 0, 0), 1},
                       {Quaternionf(0, 0.70710678F, 0, 0.70710678F), 2}};
    for (const auto& view : views)
    {
        camera->GetGameObject()->GetTransform()->SetRotation(view.rotation);
        // The camera is told of the new rotation by hand, and SetupRender then loads matrices that
        // match it before the sky is drawn.
        camera->TransformChanged();
        camera->SetupRender(kRenderFlagSetRenderTarget);
        camera->Clear(false);
        RenderSkybox(material, *camera);
        CommitPendingTargets();
        const std::vector<int> p = PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2);
        // Pass i writes i/8, so face 2 reads 0.25 x 255 = 63.75 against the expected 2 x 32 = 64.
        // Neighbouring faces are 32 apart, so a tolerance of 2 cannot confuse them.
        EXPECT_NEAR(view.face * 32, p[0], 2) << "face " << view.face;
    }
}

TEST_P(RenderLoopGLTest, AOnePassSkyboxDrawsAllFacesInOneImmediateBatch)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    Shader* shader = NewShader(ColorShaderText("Test/Sky1", "\"Queue\"=\"Background\"", "", 1, false));
    Velto::Material* material = NewMaterial(shader, ColorRGBAf(0, 0, 1, 1));
    camera->SetupRender(kRenderFlagSetRenderTarget);
    int draws = 0;
    {
        GLCallRecorder recorder;
        // Both kinds of GL draw are counted, so the total of 1 holds whether the faces go out with
        // or without indices.
        GLCallHook<&GLDispatch::DrawElements> elements(recorder, [&](GLenum, GLsizei, GLenum, const void*)
                                                       { ++draws; });
        GLCallHook<&GLDispatch::DrawArrays> arrays(recorder, [&](GLenum, GLint, GLsizei) { ++draws; });
        RenderSkybox(material, *camera);
    }
    EXPECT_EQ(1, draws);
}

TEST_P(RenderLoopGLTest, RemovalsDuringAnOffscreenCamerasCallbacksAreFlushedAfterItsRender)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::GetClassIDStatic()));
    texture->Reset();
    texture->SetWidth(16);
    texture->SetHeight(16);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    m_Objects.push_back(texture);
    // With a target texture the camera belongs to the offscreen ones.
    camera->SetTargetTexture(texture);
    Shader* shader = ColorShader();
    MeshRenderer* renderer = NewQuad(NewMaterial(shader, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    RenderFrame(); // the renderer joins the scene
    RendererScene* scene = GetRendererScene();
    ASSERT_NE(nullptr, scene);
    const int handle = renderer->GetSceneHandle();
    ASSERT_TRUE(scene->IsValidHandle(handle));
    // The renderer's game object goes while callbacks run: its node waits.
    scene->BeginCallbacks();
    Velto::GameObject* gameObject = renderer->GetGameObject();
    // Taken off the fixture's list before it is destroyed, or TearDown would destroy it a second
    // time.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
    DestroyObjectChecked(gameObject);
    scene->EndCallbacks();
    EXPECT_TRUE(scene->HasPendingRemovals());
    CullResults results;
    camera->Cull(results);
    camera->Render(results, kRenderFlagSetRenderTarget);
    EXPECT_FALSE(scene->HasPendingRemovals());
    RenderTexture::SetActive(nullptr);
}

// The golden frame: a skybox, linear fog, opaque and transparent quads seen by a perspective
// camera, and an orthographic second camera in the lower right quarter that clears depth only.
TEST_P(RenderLoopGLTest, GoldenFrameOfAForwardScene)
{
    Camera* main = NewCamera(Vector3f(0, 0, -5), 0);
    main->SetClearFlags(kCameraClearSkybox);
    main->SetFar(50.0F);
    Velto::GameObject* cameraObject = main->GetGameObject();
    Skybox* skybox = static_cast<Skybox*>(AddComponent(*cameraObject, kClassIDSkybox, nullptr, nullptr));
    ASSERT_NE(nullptr, skybox);
    // Six passes of one colour give every face of the sky the same look, and being unfogged the
    // sky keeps that colour at any distance.
    Shader* sky =
        NewShader(ColorShaderText("Test/Sky", "\"Queue\"=\"Background\"", "        ZWrite Off\n", 6, false));
    skybox->SetMaterial(NewMaterial(sky, ColorRGBAf(0.3F, 0.5F, 0.9F, 1)));

    RenderSettings* settings =
        static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::GetClassIDStatic()));
    settings->Reset();
    m_Objects.push_back(settings);
    settings->SetFogColor(ColorRGBAf(0.8F, 0.8F, 0.8F, 1));
    // The camera is at z = -5, so the red, green and blue quads lie at depths 5, 10 and 4. The fog
    // factors are 7/8, 2/8 and 1: the green quad is mostly fog, the blue one has none. For red the
    // colour is 0.875 x 1 + 0.125 x 0.8 = 0.975 in the red channel and 0.1 in the others.
    settings->SetLinearFogStart(4.0F);
    settings->SetLinearFogEnd(12.0F);
    settings->SetFogMode(1);
    settings->SetFog(true);

    Shader* opaque = ColorShader();
    Shader* transparent =
        ColorShader("Transparent", "        ZWrite Off\n        Blend SrcAlpha OneMinusSrcAlpha\n");
    NewQuad(NewMaterial(opaque, ColorRGBAf(1, 0, 0, 1)), Vector3f(-0.6F, 0.3F, 0), 1.5F);
    NewQuad(NewMaterial(opaque, ColorRGBAf(0, 1, 0, 1)), Vector3f(0.8F, 0.5F, 5), 3.0F);
    NewQuad(NewMaterial(transparent, ColorRGBAf(0, 0, 1, 0.5F)), Vector3f(0, -0.3F, -1), 1.2F);

    // Depth 1 puts this camera after the main one. It clears no colour, so the main picture stays
    // as its background, and the cleared depth lets its quad draw over whatever is there.
    Camera* inset = NewCamera(Vector3f(0, 0, -5), 1);
    inset->SetClearFlags(kCameraClearDepth);
    inset->SetOrthographic(true);
    inset->SetOrthographicSize(1.0F);
    // Columns 32 to 63 and rows 0 to 31, counted from the bottom. An orthographic size of 1 is
    // half the height, so 2 units span 32 pixels and the unit quad covers 16, from column 40 to 55
    // and row 8 to 23.
    inset->SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 0.5F));
    // Layer 8 is seen by this camera alone, and the main camera's mask is the complement. Without
    // the split each camera would draw the other's quads too.
    inset->SetCullingMask(1u << 8);
    main->SetCullingMask(~(1u << 8));
    MeshRenderer* insetQuad = NewQuad(NewMaterial(opaque, ColorRGBAf(1, 1, 0, 1)), Vector3f(0, 0, 0), 1.0F);
    insetQuad->GetGameObject()->SetLayer(8);

    RenderFrame();
    std::vector<uint8_t> frame(size_t(kTestBackBufferSize) * kTestBackBufferSize * 4);
    GetGLDispatch().ReadPixels(0, 0, kTestBackBufferSize, kTestBackBufferSize, GL_RGBA, GL_UNSIGNED_BYTE,
                               frame.data());
    // Rows bottom first, as GL reads them and the PNG helpers take them.
    const std::vector<uint8_t>& image = frame;
    // The file name does not contain the API level, so both levels are held to the same picture.
    const std::string path = std::string(VELTO_CAMERA_GOLDEN_DIR) + "/forward_scene.png";
    ExpectMatchesGolden(path, image, kTestBackBufferSize, kTestBackBufferSize, GetParam() == 3);
}

// Runs every test above once for OpenGL ES 2 and once for ES 3; GetParam returns the level.
INSTANTIATE_TEST_SUITE_P(Levels, RenderLoopGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace

// ---- Halos and lens flares through the camera's render.

namespace
{
// A fixed step and a fixed time make halo and flare results repeat exactly, whatever the speed of
// the machine.
float HaloTestDeltaTime()
{
    return 0.1F;
}
double HaloTestTime()
{
    return 0.0;
}
// Leaves the values as the caller filled them in.
void HaloTestQuality(RenderQualityValues&) {}
const RenderingHost kHaloTestHost = {&HaloTestTime, &HaloTestDeltaTime, &HaloTestDeltaTime, &HaloTestQuality};

// Adds what halos and flares look up globally: a script mapper, which finds shaders by name, and a
// halo manager. Both are put into the game manager slots for the length of a test, and the former
// occupants are remembered and put back.
class HaloFlareGLTest : public RenderLoopGLTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLTest::SetUp();
        m_Mapper = static_cast<ScriptMapper*>(CreateGameManagerFromCode(kClassIDScriptMapper));
        m_PreviousMapper = GetGameManagerIfExists(kScriptMapperSlot);
        SetGameManagerByIndex(kScriptMapperSlot, m_Mapper);
        m_Halos = static_cast<HaloManager*>(CreateGameManagerFromCode(kClassIDHaloManager));
        m_PreviousHalos = GetGameManagerIfExists(kHaloManagerSlot);
        SetGameManagerByIndex(kHaloManagerSlot, m_Halos);
        SetRenderingHost(&kHaloTestHost);
    }
    void TearDown() override
    {
        SetRenderingHost(nullptr);
        // The game objects go here and not in the base class, so halos and flares are destroyed
        // while this fixture's halo manager is still in its slot. The list is then cleared, which
        // leaves the base TearDown nothing to destroy twice.
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
        // The old managers return to their slots before the test's own are destroyed, so no slot
        // ever points at a destroyed object.
        SetGameManagerByIndex(kHaloManagerSlot, m_PreviousHalos);
        SetGameManagerByIndex(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectChecked(m_Halos);
        DestroyObjectChecked(m_Mapper);
        RenderLoopGLTest::TearDown();
    }
    // A plain colour shader under the name the engine code asks for. NewShader owns it through
    // m_Objects, and the mapper only makes it findable by that name.
    void AddHiddenShader(const char* name)
    {
        Shader* shader =
            NewShader(ColorShaderText(name, "\"Queue\"=\"Transparent\"", "        ZWrite Off\n", 1, false));
        m_Mapper->AddShader(PPtr<Shader>(shader), name);
    }
    // The component's class name also serves as the name of the game object.
    Velto::GameObject* NewAt(const char* component, const Vector3f& position)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents(component, "Transform", component, nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        return gameObject;
    }

    ScriptMapper* m_Mapper = nullptr;
    // May be null if the slot was empty. It is only kept to be put back and is not owned here, and
    // the same goes for m_PreviousHalos.
    Object* m_PreviousMapper = nullptr;
    HaloManager* m_Halos = nullptr;
    Object* m_PreviousHalos = nullptr;
};

TEST_P(HaloFlareGLTest, AllHalosTakeOneDrawAndReplacementShadersDrawNone)
{
    AddHiddenShader("Hidden/Internal-Halo");
    Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
    // The halo in the middle is made last. All three are expected in the manager's records right
    // away, before any renderer update.
    for (float x : {-1.0F, 1.0F, 0.0F})
    {
        Halo* halo =
            static_cast<Halo*>(NewAt("Halo", Vector3f(x, 0, 6))->FindComponentOfExactClass(kClassIDHalo));
        halo->SetSize(1.0F);
    }
    ASSERT_EQ(3u, m_Halos->GetRecords().Size());
    UpdateAllRenderers();
    GetGfxDevice().ResetFrameStats();
    {
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
    }
    EXPECT_EQ(1, GetGfxDevice().GetFrameStats().counters.drawCalls);
    EXPECT_EQ(255, PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2)[0]) << "the halo in the middle";

    GetGfxDevice().ResetFrameStats();
    // A cull result filled in by hand is enough: with a replacement shader set, the manager must
    // return without drawing, though its three records are still there.
    CullResults replaced;
    replaced.replacementShader = 1;
    m_Halos->RenderRenderable(&replaced);
    EXPECT_EQ(0, GetGfxDevice().GetFrameStats().counters.drawCalls);
}

// Once the hidden shader is gone and another takes its name, the material made for the new one
// replaces the old material instead of leaving it behind.
TEST_P(HaloFlareGLTest, AMaterialMadeAgainForAReturningShaderDestroysTheOldOne)
{
    // The getter is kept as a function pointer, so halo and flare materials go through the same
    // steps.
    struct Case
    {
        const char* shader;
        Velto::Material* (*material)();
    };
    for (const Case& c :
         {Case{"Hidden/Internal-Halo", &GetHaloMaterial}, Case{"Hidden/Internal-Flare", &GetFlareMaterial}})
    {
        SCOPED_TRACE(c.shader);
        AddHiddenShader(c.shader);
        Velto::Material* first = c.material();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(first, c.material());
        // The ID is noted now, because the material behind the pointer is expected to be gone by
        // the time it is checked. Looking up the ID then gives null without touching the freed
        // object.
        const int firstID = first->GetInstanceID();
        // The shader is the last entry because AddHiddenShader listed it last and the material
        // getters add nothing to this list. It is popped before being destroyed so that TearDown
        // does not meet it again.
        Object* shader = m_Objects.back();
        m_Objects.pop_back();
        DestroyObjectChecked(shader);
        AddHiddenShader(c.shader);
        Velto::Material* second = c.material();
        ASSERT_NE(nullptr, second);
        EXPECT_NE(firstID, second->GetInstanceID());
        EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    }
}

TEST_P(HaloFlareGLTest, FlaresOfOneTextureSetThePassOnceThroughTheCamerasRender)
{
    AddHiddenShader("Hidden/Internal-Flare");
    Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
    // The flare layer goes on the camera itself, and the flares are then drawn within that
    // camera's ordinary Render.
    AddComponent(*camera->GetGameObject(), kClassIDFlareLayer, nullptr, nullptr);
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0);
    m_Objects.push_back(texture);
    Flare* flare = static_cast<Flare*>(Object::CreateByClassID(kClassIDFlare));
    flare->Reset();
    flare->m_FlareTexture = texture;
    m_Objects.push_back(flare);
    // Two flares share one texture. The pass is set up once for both, yet each flare issues its
    // own draw, hence 1 and 2 below.
    for (float x : {-1.0F, 1.0F})
    {
        LensFlare* lens = static_cast<LensFlare*>(
            NewAt("LensFlare", Vector3f(x, 0, 6))->FindComponentOfExactClass(kClassIDLensFlare));
        lens->SetFlareInstanceID(flare->GetInstanceID());
        lens->SetColor(ColorRGBAf(1, 1, 1, 1));
    }
    UpdateAllRenderers();
    GetGfxDevice().ResetFrameStats();
    {
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
    }
    EXPECT_EQ(1, GetFlareManager().GetLastPassSetupCount());
    EXPECT_EQ(2, GetGfxDevice().GetFrameStats().counters.drawCalls);
    // Visibility is kept per camera under its instance ID, and a camera that has rendered flares
    // must have an entry.
    const std::vector<float>* visibility = GetFlareManager().GetVisibility(camera->GetInstanceID());
    ASSERT_NE(nullptr, visibility);
}

INSTANTIATE_TEST_SUITE_P(Levels, HaloFlareGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace

namespace
{
// The built-in vertex-lit shader's text: fixed-function lighting in a "Vertex" pass.
const char* const kVertexLitText = "Shader \"Test/VertexLit\" {\n"
                                   "Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n"
                                   "SubShader {\n"
                                   "    Tags { \"RenderType\"=\"Opaque\" }\n"
                                   "    Pass {\n"
                                   "        Tags { \"LightMode\"=\"Vertex\" }\n"
                                   "        Material { Diffuse [_Color] Ambient [_Color] }\n"
                                   "        Lighting On\n"
                                   "    }\n"
                                   "}\n"
                                   "Fallback Off\n"
                                   "}\n";

TEST_P(RenderLoopGLTest, TheVertexLitPathLightsObjectsPerVertex)
{
    Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
    camera->SetRenderingPath(kRenderPathVertexLit);
    Velto::Material* material = NewMaterial(NewShader(kVertexLitText), ColorRGBAf(1, 1, 1, 1));
    // The normals point to -z, towards the camera and the light, as the lighting needs them; the
    // shared quad has none of its own.
    const Vector3f normals[] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1),
                                Vector3f(0, 0, -1)};
    m_Quad->SetNormals(normals, 4);
    NewQuad(material, Vector3f(0, 0, 3), 4.0F);
    Velto::GameObject* lightObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
    m_GameObjects.push_back(lightObject);
    // From a corner at (2, 2, 3) the light is (-2, -2, -2) away, a distance of 3.46, and the
    // normal gives 2 / 3.46 = 0.58. The pixel in the middle shows what is interpolated from the
    // four corners, not light computed on the spot.
    lightObject->GetTransform()->SetPosition(Vector3f(0, 0, 1));
    Light* light = static_cast<Light*>(lightObject->FindComponentOfExactClass(kClassIDLight));
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    // At the corners (the lit vertices) attenuation 1/4 and N.L 0.58 leave a quarter of this.
    light->SetIntensity(4.0F);

    // The same steps serve both measurements, so the two pixels differ only by the light. Ambient
    // light is in both and drops out of the comparison.
    const auto centre = [&]
    {
        UpdateAllRenderers();
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
        return PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2);
    };
    const std::vector<int> lit = centre();
    light->SetEnabled(false);
    const std::vector<int> unlit = centre();
    EXPECT_GT(lit[0], unlit[0] + 64) << "the red light reaches the quad through the vertex lights";
    // The light is pure red, so switching it off must not change green.
    EXPECT_EQ(lit[1], unlit[1]);
}
} // namespace

namespace
{
int s_PixelLights = 0;
// Reads the global on every call, so a test can change the number of pixel lights between two
// renders without installing another host.
void PixelLightQuality(RenderQualityValues& out)
{
    out.pixelLightCount = s_PixelLights;
}
double NoRenderTime()
{
    return 0.0;
}
float NoRenderDelta()
{
    return 0.0F;
}
const RenderingHost kPixelLightHost = {&NoRenderTime, &NoRenderDelta, &NoRenderDelta, &PixelLightQuality};

// A base pass and an additive pass of the same colour: every pixel light adds the colour once more.
std::string BaseAndAddText()
{
    std::string text = ColorShaderText("Test/BaseAdd", "\"Queue\"=\"Geometry\"", "", 2, false);
    const size_t first = text.find("    Pass {\n");
    // The 11 skips the opening line of the pass, so the tag lands just inside its braces.
    text.insert(first + 11, "        Tags { \"LightMode\"=\"ForwardBase\" }\n");
    // The search starts inside the first pass, since one from the beginning would find that pass
    // again. The additive pass adds to the colour (Blend One One), and LEqual lets it through at
    // the depth the base pass has just written.
    const size_t second = text.find("    Pass {\n", first + 20);
    text.insert(second + 11,
                "        Tags { \"LightMode\"=\"ForwardAdd\" }\n        Blend One One\n        ZWrite Off\n"
                "        ZTest LEqual\n");
    return text;
}

TEST_P(RenderLoopGLTest, EachPixelLightDrawsTheAdditivePassOnce)
{
    SetRenderingHost(&kPixelLightHost);
    Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
    NewQuad(NewMaterial(NewShader(BaseAndAddText()), ColorRGBAf(0.25F, 0, 0, 1)), Vector3f(0, 0, 3), 4.0F);
    // Both lights stand half a unit in front of the quad with a range of 5, so both reach the
    // pixel in the middle.
    for (float x : {0.0F, 0.5F})
    {
        Velto::GameObject* lightObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        m_GameObjects.push_back(lightObject);
        lightObject->GetTransform()->SetPosition(Vector3f(x, 0, 2.5F));
        static_cast<Light*>(lightObject->FindComponentOfExactClass(kClassIDLight))->SetRange(5.0F);
    }
    const auto centreRed = [&](int budget)
    {
        s_PixelLights = budget;
        UpdateAllRenderers();
        CullResults results;
        camera->Cull(results);
        // The cull finds both lights whatever the budget is; the number of pixel lights takes
        // effect only in the render.
        EXPECT_EQ(2, results.activeLights.visiblePointCount);
        camera->Render(results, kRenderFlagSetRenderTarget);
        return PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2)[0];
    };
    // The colour 0.25 reads as 64. Without pixel lights the base pass writes it once; with two,
    // the additive pass adds it twice more, giving 3 x 64 = 192. The shader ignores distance and
    // angle, so the value only counts passes.
    EXPECT_NEAR(64, centreRed(0), 3) << "no budget: the base pass alone";
    EXPECT_NEAR(192, centreRed(2), 3) << "two pixel lights: two additive passes";
    // The host is global, so it is taken out before the next test.
    SetRenderingHost(nullptr);
}

// A base pass that writes the main light's colour by the diffuse term.
std::string LightColorText()
{
    // The vertex half turns the normal into world space and normalizes it, which undoes the quad's
    // uniform scale. For a directional light _WorldSpaceLightPos0.xyz is the direction towards the
    // light, so the dot product is the cosine of the angle to the normal, and max keeps a light
    // from behind at zero.
    const auto program = [](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute", out = es3 ? "out" : "varying",
                          fin = es3 ? "in" : "varying", frag = es3 ? "_glesFragColor" : "gl_FragColor";
        return std::string(es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n") + "#ifdef VERTEX\n" + in +
               " highp vec4 _glesVertex;\n" + in +
               " mediump vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\n"
               "uniform highp mat4 _Object2World;\nuniform highp vec4 _WorldSpaceLightPos0;\n" +
               out +
               " highp float diffuse;\nvoid main() {\n"
               "    highp vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
               "    diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
               "    gl_Position = glstate_matrix_mvp * _glesVertex;\n}\n#endif\n#ifdef FRAGMENT\n" +
               (es3 ? "out lowp vec4 _glesFragColor;\n" : "") + "uniform lowp vec4 _LightColor0;\n" + fin +
               " highp float diffuse;\nvoid main() { " + frag +
               " = vec4(_LightColor0.rgb * diffuse, 1.0); }\n#endif\n\"\n";
    };
    return "Shader \"Test/LightColor\" {\nSubShader {\n    Tags { \"Queue\"=\"Geometry\" }\n    Pass {\n"
           "        Tags { \"LightMode\"=\"ForwardBase\" }\n        Program \"vp\" {\n"
           "            SubProgram \"gles \" {\n" +
           program(false) + "            }\n            SubProgram \"gles3 \" {\n" + program(true) +
           "            }\n        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
           "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n}\nFallback Off\n}\n";
}

TEST_P(RenderLoopGLTest, TheBasePassSeesTheDirectionalLightsColourAndDirection)
{
    SetRenderingHost(&kPixelLightHost);
    s_PixelLights = 1;
    Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
    const Vector3f normals[] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1),
                                Vector3f(0, 0, -1)};
    m_Quad->SetNormals(normals, 4);
    // Made directly and not with NewMaterial, which would set a _Color this shader does not
    // declare; so it also has to be listed by hand.
    Velto::Material* material = Velto::Material::CreateMaterial(*NewShader(LightColorText()), 0);
    m_Objects.push_back(material);
    NewQuad(material, Vector3f(0, 0, 3), 4.0F);
    Velto::GameObject* lightObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
    m_GameObjects.push_back(lightObject);
    Light* light = static_cast<Light*>(lightObject->FindComponentOfExactClass(kClassIDLight));
    light->SetType(kLightDirectional);
    light->SetColor(ColorRGBAf(1.0F, 0.5F, 0.25F, 1));
    light->SetIntensity(0.8F);
    // Shining along the view, then turned 60 degrees away from the quad's normal.
    struct
    {
        float yaw;
        float diffuse;
    } const cases[] = {{0.0F, 1.0F}, {60.0F, 0.5F}};
    for (const auto& c : cases)
    {
        lightObject->GetTransform()->SetLocalEulerAngles(Vector3f(0, c.yaw, 0));
        // The light is told of its new direction by hand before the renderers are updated and the
        // scene is culled.
        light->OnTransformChanged();
        UpdateAllRenderers();
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
        const std::vector<int> pixel = PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2);
        // Colour times intensity times cosine, in bytes: unturned that is 255 x 0.8 x (1, 0.5,
        // 0.25) = (204, 102, 51), and at 60 degrees half of it. Three different channels would
        // also show a swapped order.
        const ColorRGBAf expected = light->GetColor() * (light->GetIntensity() * c.diffuse * 255.0F);
        EXPECT_NEAR(expected.r, pixel[0], 2) << "yaw " << c.yaw;
        EXPECT_NEAR(expected.g, pixel[1], 2) << "yaw " << c.yaw;
        EXPECT_NEAR(expected.b, pixel[2], 2) << "yaw " << c.yaw;
    }
    SetRenderingHost(nullptr);
}
} // namespace

namespace
{
// Scripts of a camera's render (pre-render, post-render) destroy what the cull listed or the
// camera itself: the render goes on without it, or ends, and the next frame renders normally.
TEST_P(RenderLoopGLTest, RenderCallbacksThatDestroyARendererALightOrTheCameraLeaveTheFrameWhole)
{
    SetRenderingHost(&kPixelLightHost);
    s_PixelLights = 2;
    Shader* lit = NewShader(BaseAndAddText());
    enum Victim
    {
        kRenderer,
        kLight,
        kCameraInPreRender,
        kCameraInPostRender,
    };
    // Each pass adds 64 of red. Without the left renderer the middle still gets the base pass and
    // two lights, 192, and the left spot stays black at 0. Without one light both quads get the
    // base pass and one light, 128.
    struct
    {
        Victim victim;
        const char* name;
        int centreRed; // after the frame, -1: not read (the camera is gone)
        int leftRed;
    } const cases[] = {
        {kRenderer, "a visible renderer in OnPreRender", 192, 0},
        {kLight, "a lit light in OnPreRender", 128, 128},
        {kCameraInPreRender, "the camera in OnPreRender", -1, -1},
        {kCameraInPostRender, "the camera in OnPostRender", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* camera = NewCamera(Vector3f(0, 0, 0), 0);
        camera->SetOrthographic(true);
        // A half height of 2 makes 4 units span 64 pixels, so one unit is 16. The large quad
        // covers columns 24 to 55 and is read at column 40; the left one covers 8 to 23 and is
        // read at column 16.
        camera->SetOrthographicSize(2.0F);
        Velto::Material* material = NewMaterial(lit, ColorRGBAf(0.25F, 0, 0, 1));
        NewQuad(material, Vector3f(0.5F, 0, 3), 2.0F);
        MeshRenderer* left = NewQuad(material, Vector3f(-1.0F, 0, 3), 1.0F);
        std::vector<Light*> lights;
        for (float x : {0.0F, 0.5F})
        {
            Velto::GameObject* lightObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
            m_GameObjects.push_back(lightObject);
            lightObject->GetTransform()->SetPosition(Vector3f(x, 0, 2.5F));
            lights.push_back(static_cast<Light*>(lightObject->FindComponentOfExactClass(kClassIDLight)));
            lights.back()->SetRange(8.0F);
        }
        // Takes the object off the fixture's list first, so neither the clean-up at the end of the
        // round nor TearDown destroys it again.
        const auto destroy = [this](Velto::GameObject* gameObject)
        {
            m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
            DestroyObjectChecked(gameObject);
        };
        Velto::GameObject* victim = c.victim == kRenderer ? left->GetGameObject()
                                    : c.victim == kLight  ? lights[1]->GetGameObject()
                                                          : camera->GetGameObject();
        (c.victim == kCameraInPostRender ? CameraPostRenderHook() : CameraPreRenderHook()) = [&]
        {
            // The hook captures by reference, so setting victim to null makes it act once even if
            // it is called again. The check after the frame that victim is null then proves that
            // the hook really ran.
            if (victim != nullptr)
                destroy(victim);
            victim = nullptr;
        };
        LogCapture log;
        RenderFrame();
        // Both hooks are cleared before the second frame, since they refer to locals of this round
        // of the loop.
        CameraPreRenderHook() = nullptr;
        CameraPostRenderHook() = nullptr;
        EXPECT_EQ(nullptr, victim);
        if (c.centreRed >= 0)
        {
            EXPECT_NEAR(c.centreRed, PixelAt(kTestBackBufferSize * 5 / 8, kTestBackBufferSize / 2)[0], 3);
            EXPECT_NEAR(c.leftRed, PixelAt(kTestBackBufferSize / 4, kTestBackBufferSize / 2)[0], 3);
        }
        // The next frame renders what is left, and nothing is pending in the scene.
        RenderFrame();
        EXPECT_FALSE(GetRendererScene()->HasPendingRemovals());
        // Every case builds its own camera, quads and lights, so those of this one must go first.
        // The shader and the materials stay until TearDown.
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
    }
    SetRenderingHost(nullptr);
}

// Every added table runs: a second installer does not drop the first.
TEST_P(RenderLoopGLTest, EveryAddedHookTableRunsItsSteps)
{
    // Static, so the hook lambda can use it without a capture and still convert to a plain
    // function pointer. The unused steps in the table are null and are skipped.
    static int s_Second = 0;
    static const CameraRenderHooks kSecond = {nullptr, [] { ++s_Second; }, nullptr, nullptr};
    Camera* camera = NewCamera(Vector3f(0, 0, -5), 0);
    (void)camera;
    AddCameraRenderHooks(&kCountingHooks);
    AddCameraRenderHooks(&kSecond);
    // Adding the same table twice must not make it run twice: the flare and render object counts
    // below are still expected to be 1.
    AddCameraRenderHooks(&kCountingHooks);
    s_Flares = s_RenderObjects = s_GUILayers = s_Second = 0;
    RenderFrame();
    EXPECT_EQ(1, s_Flares);
    EXPECT_EQ(1, s_RenderObjects);
    EXPECT_EQ(1, s_GUILayers);
    EXPECT_EQ(1, s_Second);
    RemoveCameraRenderHooks(&kSecond);
    // After the removal only the counting table runs, so s_Second stays at 1 while s_RenderObjects
    // goes on to 2. The counting table itself is removed in TearDown.
    RenderFrame();
    EXPECT_EQ(1, s_Second);
    EXPECT_EQ(2, s_RenderObjects);
}
} // namespace
