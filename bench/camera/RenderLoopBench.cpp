// A frame of 1 000 mesh renderers and 1 000 sprites through the camera's cull and render at
// 64 x 64 on the ES 3 device: frames per second and the shares of culling, sorting and drawing
// (the sort share from sorting the same frame's records on their own). And the render loops'
// sort of 10 000 pass records against std::sort with the same comparator ("ratio" = ours / std).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/gfx/BenchGLESDevice.h"
#include "bench/camera/CameraBenchSupport.h"
#include "bench/support/BenchClock.h"

namespace
{
// A printf format with two %s slots: first the queue tag, then the render state lines of the pass.
// Any other percent sign added here would have to be doubled, because the text goes through
// snprintf. Both GLSL stages sit in the "vp" program, split by VERTEX and FRAGMENT, so "fp" holds
// just the version header.
const char kShaderText[] = "Shader \"Bench/Color\" {\n"
                           "Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                           "SubShader { Tags { \"Queue\"=\"%s\" } Pass {\n"
                           "%s"
                           "Program \"vp\" {\n"
                           "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n"
                           "#ifdef VERTEX\n"
                           "in highp vec4 _glesVertex;\n"
                           "uniform highp mat4 glstate_matrix_mvp;\n"
                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "out lowp vec4 _glesFragColor;\n"
                           "uniform lowp vec4 _Color;\n"
                           "void main() { _glesFragColor = _Color; }\n"
                           "#endif\n"
                           "\" }\n"
                           "}\n"
                           "Program \"fp\" { SubProgram \"gles3 \" { \"!!GLES3\" } }\n"
                           "} }\n"
                           "Fallback Off\n"
                           "}\n";

// Fills the template and hands the text to a new Shader, which the caller must destroy; the
// benchmarks do so by putting it into FrameScene::objects. snprintf cuts the text at 2047
// characters without an error, so a longer template or state string needs a larger buffer.
Shader* MakeShader(const char* queue, const char* state)
{
    char text[2048];
    std::snprintf(text, sizeof(text), kShaderText, queue, state);
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    shader->SetScriptText(text);
    return shader;
}

// A 64-pixel device with the shader runtime, and the objects a frame benchmark makes, destroyed
// (game objects first) when it ends.
struct FrameScene
{
    // Declared first and so destroyed last: the destructor body still has a device while it
    // destroys objects and cleans up the shader runtime.
    BenchGLESDevice device;
    // Destroyed from back to front, so an object has to be added after the ones it uses: shader
    // before material, texture before sprite.
    std::vector<Object*> objects;
    std::vector<Velto::GameObject*> gameObjects;

    // Without a device the constructor stops before the shader runtime is set up. A benchmark has
    // to test device.Get() itself and return before it makes anything.
    explicit FrameScene(benchmark::State& state) : device(state, 3, 64, 64)
    {
        // The destructor makes the same test, which keeps InitializeShaderRuntime and
        // CleanupShaderRuntime paired.
        if (device.Get() == nullptr)
            return;
        EnsureCameraBenchClasses();
        InitializeShaderRuntime();
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 64.0F, 64.0F));
    }
    ~FrameScene()
    {
        if (device.Get() == nullptr)
            return;
        // Renderers refer to the mesh, sprite and materials in objects, so their game objects go
        // before those.
        for (Velto::GameObject* gameObject : gameObjects)
            DestroyObjectChecked(gameObject);
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectChecked(*it);
        // Comes after the loop above because the shaders are among the objects destroyed there.
        CleanupShaderRuntime();
    }
};

// A 16-pixel sprite of an empty texture; both go into objects.
Sprite* MakeSprite(std::vector<Object*>& objects)
{
    // The texture is pushed before the sprite, so the reverse walk in ~FrameScene destroys the
    // sprite while its texture still exists.
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    objects.push_back(texture);
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::GetClassIDStatic()));
    sprite->Initialize(texture, Rectf(0, 0, 16, 16), Vector2f(0.5F, 0.5F), 16.0F, 0, 0, Vector4f(0, 0, 0, 0));
    objects.push_back(sprite);
    return sprite;
}

// count renderers of the sprite and material at random places in front of the camera, in three
// sorting orders.
void AddSprites(int count, Velto::Material* material, Sprite* sprite, std::mt19937& random,
                std::vector<Velto::GameObject*>& gameObjects)
{
    // With the camera at z = -10 and a square 90 degree view, the half-width of the view equals
    // the distance. At depth 2 that is 12 units, so a sprite at x = 20 has its centre outside;
    // from depth 10 on it is 20 or more and the centres are inside. Culling therefore has
    // something to reject.
    std::uniform_real_distribution<float> spread(-20.0F, 20.0F), depth(2.0F, 60.0F);
    for (int i = 0; i < count; ++i)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Sprite", "SpriteRenderer", nullptr);
        gameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(Vector3f(spread(random), spread(random), depth(random)));
        SpriteRenderer* renderer =
            static_cast<SpriteRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSpriteRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(material, 0);
        renderer->SetSprite(sprite);
        // Gives 0, 1, 2, 0, 1, 2 and so on, so sprites made one after another differ in order and
        // the sort has to regroup them.
        renderer->SetSortingOrder(int16_t(i % 3));
    }
}

// The camera 10 units back, clearing to a colour, with a 90 degree view.
Camera* AddCamera(std::vector<Velto::GameObject*>& gameObjects)
{
    // The game object goes into the caller's list, which destroys it; the returned Camera is a
    // component of it and is valid only as long as it lives.
    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    gameObjects.push_back(cameraObject);
    cameraObject->GetTransform()->SetPosition(Vector3f(0, 0, -10));
    Camera* camera =
        static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetFov(90.0F);
    return camera;
}

// Builds the scene once, then times three spans per iteration: the cull, the render, and a
// separate sort of the same frame's records. Render gives no sort time of its own, so the separate
// sort stands in for it when the shares are worked out at the end.
void BM_FrameOfMeshesAndSprites(benchmark::State& state)
{
    FrameScene scene(state);
    if (scene.device.Get() == nullptr)
        return;
    std::vector<Object*>& objects = scene.objects;
    std::vector<Velto::GameObject*>& gameObjects = scene.gameObjects;

    Mesh* quad = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const Vector3f corners[] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0), Vector3f(0.5F, 0.5F, 0),
                                Vector3f(-0.5F, 0.5F, 0)};
    quad->SetVertices(corners, 4);
    // Both triangles run clockwise as seen from the camera, which looks along +z from z = -10 with
    // x to the right.
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    quad->SetTriangles(triangles, 6, 0);
    objects.push_back(quad);
    Shader* opaque = MakeShader("Geometry", "");
    Shader* transparent = MakeShader("Transparent", "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off\n");
    objects.push_back(opaque);
    objects.push_back(transparent);
    // The four materials share one shader and differ in colour. Mesh i takes materials[i % 4], so
    // each is used by 250 meshes and neighbours in creation order never share one.
    Velto::Material* materials[4];
    for (int i = 0; i < 4; ++i)
    {
        materials[i] = Velto::Material::CreateMaterial(*opaque, 0);
        materials[i]->SetColor(ShaderLab::FastPropertyName("_Color"),
                               ColorRGBAf(0.2F * float(i), 0.5F, 0.8F, 1));
        objects.push_back(materials[i]);
    }
    Velto::Material* spriteMaterial = Velto::Material::CreateMaterial(*transparent, 0);
    objects.push_back(spriteMaterial);

    Sprite* sprite = MakeSprite(objects);

    // A fixed seed gives the same scene on each run of a build. AddSprites goes on drawing from
    // this generator, so the sprites don't repeat the positions of the meshes.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-20.0F, 20.0F), depth(2.0F, 60.0F);
    for (int i = 0; i < 1000; ++i)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Mesh", "MeshFilter", "MeshRenderer", nullptr);
        gameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(Vector3f(spread(random), spread(random), depth(random)));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))
            ->SetSharedMesh(quad);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(materials[i % 4], 0);
    }
    AddSprites(1000, spriteMaterial, sprite, random, gameObjects);
    Camera* camera = AddCamera(gameObjects);
    // Run once, after the last object is placed and before the first cull. Nothing in the loop
    // moves or changes an object, so it isn't repeated per frame.
    UpdateAllRenderers();

    double cull = 0.0, render = 0.0, sort = 0.0;
    int frames = 0;
    // A loop of the benchmark's own, used just for the separate sort; the Render call below is not
    // given it. It is deleted before scene goes out of scope and destroys the camera it was made
    // for.
    RenderLoop* loop = CreateRenderLoop(*camera);
    std::vector<RenderPassRecord> passes;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // Made anew for each frame inside the timed span, so setting it up counts as cull time. It
        // must live until CollectRenderObjects has read it.
        CullResults results;
        camera->Cull(results);
        cull += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        camera->Render(results, kRenderFlagSetRenderTarget);
        // Inside the timed span, so whatever time this call waits for the device counts as render
        // time.
        scene.device.Get()->FinishRendering();
        render += SecondsSince(start);

        // The sort alone, on this frame's records and keys.
        state.PauseTiming();
        // Filling the object lists is kept out of both the sort time and the benchmark's own time.
        // The sort after it does count in the benchmark's own time, so the reported milliseconds
        // per iteration are higher than cull plus render, on which fps is based.
        CollectRenderObjects(*loop, results);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        // List 0 holds the opaque objects and list 1 the transparent ones, each with its own
        // comparator. The timed span covers building the records as well as sorting them.
        for (int list = 0; list < 2; ++list)
        {
            passes.clear();
            // A record carries the index of its object, through which the comparator looks up the
            // sort fields in the list passed along. The second field is the same for each record
            // here, so it can't decide the order.
            for (uint32_t i = 0; i < loop->objects[list].Size(); ++i)
                passes.push_back({int32_t(i), 1u << 24});
            IntroSortPasses(passes.data(), int(passes.size()),
                            list == 0 ? &OpaquePassLess : &TransparentPassLess, loop->objects[list].Data());
        }
        sort += SecondsSince(start);
        ++frames;
    }
    DeleteRenderLoop(loop);
    // The separate sort is left out of the frame, as Render has already paid for one. With 2 ms of
    // cull, 8 ms of render and 1 ms of sort per frame, fps is 100 and the shares are 0.2 cull, 0.1
    // sort and 0.7 draw, which add up to 1.
    const double frame = cull + render;
    state.counters["fps"] = frames / frame;
    state.counters["cull_share"] = cull / frame;
    state.counters["sort_share"] = sort / frame;
    state.counters["draw_share"] = (render - sort) / frame;
}
BENCHMARK(BM_FrameOfMeshesAndSprites)->Unit(benchmark::kMillisecond);

// 10 000 sprites of one transparent material in three sorting orders, culled and drawn by one
// camera: the cost of a sprite through the whole frame. Target: 1 us per sprite or less.
void BM_FrameOfTenThousandSprites(benchmark::State& state)
{
    const int kSprites = 10000;
    FrameScene scene(state);
    if (scene.device.Get() == nullptr)
        return;
    std::vector<Object*>& objects = scene.objects;
    std::vector<Velto::GameObject*>& gameObjects = scene.gameObjects;
    Shader* transparent = MakeShader("Transparent", "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off\n");
    objects.push_back(transparent);
    Velto::Material* spriteMaterial = Velto::Material::CreateMaterial(*transparent, 0);
    objects.push_back(spriteMaterial);
    Sprite* sprite = MakeSprite(objects);
    std::mt19937 random(7);
    AddSprites(kSprites, spriteMaterial, sprite, random, gameObjects);
    Camera* camera = AddCamera(gameObjects);
    UpdateAllRenderers();
    // The main thread's processor time: the driver rasterises on threads of its own.
    auto threadSeconds = []
    {
        // This clock advances only while the calling thread runs, so time spent blocked in the
        // driver is left out.
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    };
    double seconds = 0.0, busy = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Read after the wall clock here and before it at the end, so the wall span encloses the
        // processor span.
        const double busyStart = threadSeconds();
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetRenderTarget);
        scene.device.Get()->FinishRendering();
        busy += threadSeconds() - busyStart;
        seconds += SecondsSince(start);
    }
    // Turns summed seconds into microseconds per sprite and frame: 1 s over 100 frames gives 1e6 /
    // 100 / 10000 = 1 us. The counter us_per_sprite uses processor time, while wall_us_per_sprite
    // also includes waiting.
    const double perSprite = 1e6 / double(state.iterations()) / double(kSprites);
    state.counters["us_per_sprite"] = busy * perSprite;
    state.counters["wall_us_per_sprite"] = seconds * perSprite;
}
BENCHMARK(BM_FrameOfTenThousandSprites)->Unit(benchmark::kMillisecond);

// Sorts copies of one fixed set of records with both sorts in each iteration, so the two see the
// same input under the same machine load.
void BM_SortTenThousandRecords(benchmark::State& state)
{
    std::mt19937 random(11);
    std::vector<RenderObjectData> objects(10000);
    // Shared by the 10 000 objects, so nothing read from the node can tell two of them apart.
    VisibleNode node;
    for (RenderObjectData& object : objects)
    {
        object = RenderObjectData();
        object.node = &node;
        // Few distinct values on purpose of ties: 3 queues, 4 sorting values, 5 lightmap indices
        // and 2 material indices make 120 combinations, or about 83 objects for each. Comparisons
        // often have to go past the first fields.
        object.queue = int16_t(2000 + int(random() % 3) * 50);
        object.sortingValue = int32_t(random() % 4);
        object.lightmapIndex = uint16_t(random() % 2 == 0 ? 255 : random() % 4);
        object.materialIndex = uint16_t(random() % 2);
        object.distance = -float(random() % 100000) * 0.01F;
    }
    std::vector<RenderPassRecord> source;
    for (int i = 0; i < int(objects.size()); ++i)
        source.push_back({i, (1u << 24) | uint32_t(random() % 3)});
    std::vector<RenderPassRecord> work;
    double ours = 0.0, standard = 0.0;
    for (auto _ : state)
    {
        // Restores the unsorted order before each sort and outside the timed spans; without the
        // copy the second sort would get sorted input.
        work = source;
        auto start = std::chrono::steady_clock::now();
        IntroSortPasses(work.data(), int(work.size()), &OpaquePassLess, objects.data());
        ours += SecondsSince(start);
        benchmark::DoNotOptimize(work.data());
        work = source;
        start = std::chrono::steady_clock::now();
        std::sort(work.begin(), work.end(),
                  [&](const RenderPassRecord& a, const RenderPassRecord& b)
                  { return OpaquePassLess(a, b, objects.data()); });
        standard += SecondsSince(start);
        benchmark::DoNotOptimize(work.data());
    }
    // Below 1 means IntroSortPasses was faster than std::sort.
    state.counters["ratio"] = ours / standard;
}
BENCHMARK(BM_SortTenThousandRecords)->Unit(benchmark::kMillisecond);
} // namespace
