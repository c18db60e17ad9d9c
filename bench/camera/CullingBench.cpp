// A frame's cull of 10 000 renderers against one camera (frustum planes and a layer mask, through
// the camera's whole cull) against one pass over the same boxes with a plain six-plane test, timed
// in the same iteration ("ratio" = camera cull / plain pass).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/camera/CameraBenchSupport.h"
#include "bench/support/BenchClock.h"

namespace
{
void EnsureClasses()
{
    EnsureCameraBenchClasses();
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
}

// A renderer that only has a box and a layer, entering the scene as renderers do.
class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer(const Vector3f& center, int layer) : BaseRenderer(kRendererMesh), m_Layer(layer)
    {
        m_TransformInfo.localAABB = AABB(center, Vector3f(0.5F, 0.5F, 0.5F));
        SetSceneHandle(GetRendererScene()->AddRenderer(this));
    }
    void UpdateTransformInfo() override { m_TransformInfo.worldAABB = m_TransformInfo.localAABB; }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }

private:
    int m_Layer;
};

void BM_CullTenThousandRenderers(benchmark::State& state)
{
    EnsureClasses();
    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    Camera* camera =
        static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    camera->SetFar(1000.0F);
    camera->SetCullingMask(~(1u << 9));
    // A grid in front of and around the camera: about half lies outside the frustum, and one
    // renderer in eight sits on the masked-out layer.
    const int kCount = 10000;
    std::vector<BenchRenderer*> renderers;
    renderers.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        renderers.push_back(new BenchRenderer(
            Vector3f(float(i % 100) - 50.0F, float((i / 100) % 10) - 5.0F, float(i / 1000) * 20.0F - 60.0F),
            i % 8 == 0 ? 9 : 0));
    RendererScene& scene = *GetRendererScene();
    CullingParameters planes;
    SetupCameraCullingParameters(*camera, planes);
    CullResults results;
    DynamicArray<int> plain(kMemTempAlloc);
    double engine = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        scene.NotifyInvisible();
        camera->Cull(results);
        scene.EndCameraRender();
        benchmark::DoNotOptimize(results.visibleNodes.Size());
        engine += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        PlainPlanePass(scene.GetBounds(), scene.GetNodeCount(), planes.cullPlanes, plain);
        benchmark::DoNotOptimize(plain.Size());
        direct += SecondsSince(start);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["visible"] = double(results.visibleNodes.Size());
    state.counters["ratio"] = direct > 0.0 ? engine / direct : 0.0;
    for (BenchRenderer* renderer : renderers)
    {
        scene.RemoveRenderer(renderer->GetSceneHandle());
        delete renderer;
    }
    DestroyObjectChecked(cameraObject);
}
BENCHMARK(BM_CullTenThousandRenderers)->Unit(benchmark::kMicrosecond);
} // namespace
