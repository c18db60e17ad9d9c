// A frame of 64 quads under 32 point lights at 64 x 64 on the ES 3 device, rendered through the
// deferred-lighting loop and through the forward loop with the same scene, timed alternately in
// the same iteration: frames per second of each and "ratio" = deferred frame time / forward.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/gfx/BenchGLESDevice.h"
#include "bench/camera/CameraBenchSupport.h"
#include "bench/support/BenchClock.h"

namespace
{
// Builds the text of one pass. The state text goes in front of the programs, and the fragment text
// is an expression that becomes the output colour: "_Color" yields "_glesFragColor = _Color;".
// Both stages sit in the "vp" source, split by the VERTEX and FRAGMENT defines, and the "fp" entry
// carries only its header. Each pass declares the same uniforms, whether or not its expression
// reads them.
std::string Pass(const char* state, const char* fragment)
{
    return std::string("Pass {\n") + state +
           "Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
           "out lowp vec4 _glesFragColor;\nuniform lowp vec4 _Color;\nuniform lowp vec4 _LightColor0;\n"
           "uniform lowp vec4 _LightColor;\n"
           "void main() { _glesFragColor = " +
           fragment + "; }\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles3 \" { \"!!GLES3\" } }\n}\n";
}

// The caller owns the shader. The benchmark puts each one in its objects list, which is destroyed
// at the end.
Shader* MakeShader(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    shader->SetScriptText(text.c_str());
    return shader;
}

void BM_DeferredAgainstForwardWith32PointLights(benchmark::State& state)
{
    // The device comes first, and without one the benchmark returns before it has made or replaced
    // anything that would need undoing.
    BenchGLESDevice device(state, 3, 64, 64);
    if (device.Get() == nullptr)
        return;
    EnsureCameraBenchClasses();
    InitializeShaderRuntime();
    // Set by hand, whatever the device start-up left there, and before a camera is asked for the
    // pre-pass path.
    gGraphicsCaps.supportsDeferredLighting = true;
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 64.0F, 64.0F));
    std::vector<Object*> objects;
    std::vector<Velto::GameObject*> gameObjects;

    ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateGameManagerFromCode(kClassIDScriptMapper));
    // The mapper already in the slot, if there is one, is kept so that it can be put back after
    // the run.
    Object* previousMapper = GetGameManagerIfExists(kScriptMapperSlot);
    SetGameManagerByIndex(kScriptMapperSlot, mapper);
    Shader* lighting =
        MakeShader("Shader \"Hidden/Internal-PrePassLighting\" {\nSubShader {\n" +
                   Pass("ZWrite Off Blend One One\n", "_LightColor * 0.01") + "}\nFallback Off\n}\n");
    objects.push_back(lighting);
    // The name given here is the one in the shader's own text; the two strings have to stay the
    // same.
    mapper->AddShader(PPtr<Shader>(lighting), "Hidden/Internal-PrePassLighting");
    // One sub-shader for both paths: pre-pass base and final passes, forward base and add passes.
    Shader* lit = MakeShader(
        "Shader \"Bench/Lit\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\nSubShader {\n"
        "Tags { \"RenderType\"=\"Opaque\" }\n" +
        Pass("Tags { \"LightMode\"=\"PrePassBase\" }\n", "vec4(0.5, 0.5, 1.0, 0.0)") +
        Pass("Tags { \"LightMode\"=\"PrePassFinal\" }\n", "_Color") +
        "}\nSubShader {\nTags { \"RenderType\"=\"Opaque\" }\n" +
        Pass("Tags { \"LightMode\"=\"ForwardBase\" }\n", "_Color") +
        Pass("Tags { \"LightMode\"=\"ForwardAdd\" }\nZWrite Off Blend One One\n", "_LightColor0 * 0.01") +
        "}\nFallback Off\n}\n");
    // The text holds two sub-shaders, one per path: the first has the PrePassBase and PrePassFinal
    // passes, the second ForwardBase and ForwardAdd. The additive pass scales the light colour by
    // 0.01, as the lighting shader does, so even 32 lights of colour 1 add only 0.32.
    objects.push_back(lit);
    Velto::Material* material = Velto::Material::CreateMaterial(*lit, 0);
    // The order of this list matters: it is destroyed from the back, so the material goes before
    // the shader it was made from.
    objects.push_back(material);

    Mesh* quad = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const Vector3f corners[] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0), Vector3f(0.5F, 0.5F, 0),
                                Vector3f(-0.5F, 0.5F, 0)};
    quad->SetVertices(corners, 4);
    // With x to the right and y up, as the camera at z = -4 sees the quad, both triangles run
    // clockwise.
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    quad->SetTriangles(triangles, 6, 0);
    objects.push_back(quad);
    for (int i = 0; i < 64; ++i)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Quad", "MeshFilter", "MeshRenderer", nullptr);
        gameObjects.push_back(gameObject);
        // An 8 x 8 grid from -3.5 to 3.5 in x and y. The quads are one unit wide, so they meet
        // edge to edge without overlapping: quad 10 is centred on (-1.5, -2.5).
        gameObject->GetTransform()->SetPosition(Vector3f(float(i % 8) - 3.5F, float(i / 8) - 3.5F, 6.0F));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))
            ->SetSharedMesh(quad);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(material, 0);
    }
    for (int i = 0; i < 32; ++i)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        gameObjects.push_back(gameObject);
        // Four rows of eight lights, one unit in front of the quads. With a range of 2 a light
        // reaches sqrt(4 - 1), about 1.73, across the plane of the quads, so the upper row at y =
        // 1.5 gets to about 3.23 and just touches the outer quads, which begin at y = 3.
        gameObject->GetTransform()->SetPosition(Vector3f(float(i % 8) - 3.5F, float(i / 8) - 1.5F, 5.0F));
        Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
        light->SetType(kLightPoint);
        light->SetRange(2.0F);
    }
    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    gameObjects.push_back(cameraObject);
    cameraObject->GetTransform()->SetPosition(Vector3f(0, 0, -4));
    Camera* camera =
        static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    camera->SetClearFlags(kCameraClearSolidColor);
    // Runs once, after every position, mesh and material is set. Nothing moves later, so the timed
    // frames need no further update.
    UpdateAllRenderers();

    double deferred = 0.0, forward = 0.0;
    int frames = 0;
    GfxDevice& gfx = *device.Get();
    for (auto _ : state)
    {
        // Both paths draw in each iteration, so a slow spell of the machine tends to weigh on both
        // and not on one alone.
        for (int path : {kRenderPathPrePass, kRenderPathForward})
        {
            camera->SetRenderingPath(path);
            const auto start = std::chrono::steady_clock::now();
            gfx.BeginFrame();
            // New results for each frame, so neither path sees what the other culled. They are
            // destroyed at the end of the loop body, after the clock has been read.
            CullResults results;
            camera->Cull(results);
            camera->Render(results, kRenderFlagSetRenderTarget);
            gfx.EndFrame();
            // Called before the clock is read, so that the time spent finishing the frame's
            // drawing counts towards the path that issued it.
            gfx.FinishRendering();
            (path == kRenderPathPrePass ? deferred : forward) += SecondsSince(start);
        }
        // Counts iterations, which is one frame for each path, so the same number serves both
        // rates: 40 frames in 0.2 s would be 200 per second.
        ++frames;
    }
    state.counters["deferred_fps"] = frames / deferred;
    state.counters["forward_fps"] = frames / forward;
    state.counters["ratio"] = deferred / forward;
    // Game objects go first, because their renderers and filters refer to the material and the
    // quad. The assets follow in reverse order of creation.
    for (Velto::GameObject* gameObject : gameObjects)
        DestroyObjectChecked(gameObject);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectChecked(*it);
    // The old mapper returns to the slot before this one is destroyed, so the slot does not point
    // at a dead object. The shader runtime is shut down last, when the shaders and the material
    // are gone.
    SetGameManagerByIndex(kScriptMapperSlot, previousMapper);
    DestroyObjectChecked(mapper);
    CleanupShaderRuntime();
}
// The fixed count gives 40 frames per path, 80 in all, on every run.
BENCHMARK(BM_DeferredAgainstForwardWith32PointLights)->Unit(benchmark::kMillisecond)->Iterations(40);
} // namespace
