// Mouse-message dispatch from script against the native ray casts alone, each timed in the same
// iteration; "ratio" is script time over native time per frame. The scene: one orthographic camera
// over 1 000 small 2D boxes in a 40 x 25 grid, the pointer over one of them. A script frame is
// SendMouseEvents.DoSendMouseEvents (the camera list, the GUI-layer test, the 3D and 2D ray
// casts and the per-channel messages); a native frame is the camera's ray and the 2D ray
// intersection with one hit.
#include <benchmark/benchmark.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchPhysics2DWorld.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kFrames = 1000;
const float kPointerX = 375.0F;
const float kPointerY = 667.0F;

struct MouseScene
{
    Camera* camera = nullptr;
    MonoMethod* dispatch = nullptr;
};

const MouseScene& GetMouseScene()
{
    static const MouseScene s_Scene = []
    {
        MouseScene scene;
        MonoManager* manager = LoadBehaviourBenchMonoManager();
        if (manager == nullptr)
            return scene;
        if (GetInputManagerPtr() == nullptr)
            SetGameManagerByIndex(kInputManagerSlot, CreateGameManagerFromCode(kClassIDInputManager));
        EnsurePhysics2DWorld();
        if (GetRenderManager() == nullptr)
            CreateRenderManager();
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 750.0F, 1334.0F));
        GetInputManager().SetMousePosition(kPointerX, kPointerY);

        Velto::GameObject* cameraObject =
            CreateGameObjectWithComponentsEx("Camera", 1, 0, "Transform", "Camera", nullptr);
        cameraObject->GetTransform()->SetPosition(Vector3f(0.0F, 0.0F, -10.0F));
        scene.camera = static_cast<Camera*>(cameraObject->FindComponentOfClass(kClassIDCamera));
        scene.camera->SetOrthographic(true);
        scene.camera->SetOrthographicSize(5.0F);
        // 40 x 25 boxes of 0.2 units, 0.25 apart, centred on the origin.
        for (int row = 0; row < 25; ++row)
        {
            for (int column = 0; column < 40; ++column)
            {
                Velto::GameObject* box =
                    CreateGameObjectWithComponentsEx("Box", 1, 0, "Transform", "BoxCollider2D", nullptr);
                box->GetTransform()->SetPosition(
                    Vector3f((float(column) - 20.0F) * 0.25F, (float(row) - 12.0F) * 0.25F, 0.0F));
                static_cast<BoxCollider2D*>(box->FindComponentOfClass(kClassIDBoxCollider2D))
                    ->SetSize(Vector2f(0.2F, 0.2F));
            }
        }
        MonoClass* klass = manager->GetEngineClass("SendMouseEvents", true);
        scene.dispatch =
            klass != nullptr ? mono_class_get_method_from_name(klass, "DoSendMouseEvents", 2) : nullptr;
        return scene;
    }();
    return s_Scene;
}

int NativeFrames(const Camera& camera, int frames)
{
    Physics2DManager& manager = *GetPhysics2DManager();
    int hits = 0;
    for (int i = 0; i < frames; ++i)
    {
        const Ray ray = camera.ScreenPointToRay(Vector2f(kPointerX, kPointerY));
        RaycastHit2D hit = {};
        hits += manager.GetRayIntersection(ray.m_Origin, ray.m_Direction, 1000.0F, -5, &hit, 1);
    }
    return hits;
}

void BM_MouseEventDispatchOverAThousandColliders(benchmark::State& state)
{
    const MouseScene& scene = GetMouseScene();
    if (scene.dispatch == nullptr || scene.camera == nullptr)
    {
        state.SkipWithError("the engine module or the scene did not load");
        return;
    }
    if (NativeFrames(*scene.camera, 1) != 1)
    {
        state.SkipWithError("the pointer is over no collider");
        return;
    }
    int mouseUsed = 0;
    int skipRenderTextureCameras = 1;
    void* arguments[] = {&mouseUsed, &skipRenderTextureCameras};
    RunSideBySide(
        state, {"script_us_per_frame", "native_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "the dispatch raised",
        [&]
        {
            for (int i = 0; i < kFrames; ++i)
            {
                if (!InvokeBenchMethod(scene.dispatch, arguments))
                    return false;
            }
            return true;
        },
        [&] { benchmark::DoNotOptimize(NativeFrames(*scene.camera, kFrames)); });
}
BENCHMARK(BM_MouseEventDispatchOverAThousandColliders)->Unit(benchmark::kMillisecond);
} // namespace
