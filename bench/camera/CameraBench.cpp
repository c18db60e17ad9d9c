// WorldToScreenPoint and ScreenPointToRay per second against the same matrix products written
// directly, timed in the same iteration ("ratio" = camera call / direct products); and a frame's
// worth of depth sorting: 64 cameras re-added to the render manager in shuffled depth order.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/RenderManager.h"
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
// The 1024 x 768 window set here is also written as plain numbers in DirectWorldToScreen and in
// the direct half of BM_ScreenPointToRay, so the three must change together or the ratios compare
// different mappings. The class table starts once per process, while the rectangle is set again on
// each call.
void EnsureClasses()
{
    EnsureCameraBenchClasses();
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
}

// The caller ends the camera's life by destroying its game object, as each benchmark does after
// its timed loop. EnsureClasses has to run first, because the components are made by class name.
Camera* NewCamera()
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    return static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
}

// The direct form: world-to-clip × point, the divide and the viewport mapping.
Vector3f DirectWorldToScreen(const Matrix4x4f& m, const Vector3f& p, const Vector3f& eye,
                             const Vector3f& forward)
{
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    // The divide by clip[3] gives -1 to 1 across the window, which is then scaled to pixels: 0.5
    // in x becomes 1024 * 1.5 * 0.5 = 768. The third component is the distance from the eye along
    // the view direction, taken from the world point and not from clip[2].
    return Vector3f(1024.0F * (clip[0] / clip[3] + 1.0F) * 0.5F, 768.0F * (clip[1] / clip[3] + 1.0F) * 0.5F,
                    Dot(p - eye, forward));
}

void BM_WorldToScreenPoint(benchmark::State& state)
{
    EnsureClasses();
    Camera* camera = NewCamera();
    // Matrix, eye and forward are read once, outside the timing, so the direct side pays for
    // nothing but the arithmetic of each point.
    const Matrix4x4f matrix = camera->GetWorldToClipMatrix();
    const Vector3f eye = camera->GetPosition();
    const Vector3f forward = camera->GetForward();
    const int kPoints = 1024;
    std::vector<Vector3f> points;
    // The remainders spread the points over x -8 to 8, y -6 to 6 and z 5 to 11, the same set on
    // every run. Point 20, for example, is (3 - 8, 7 - 6, 5 + 6) = (-5, 1, 11).
    for (int i = 0; i < kPoints; ++i)
        points.push_back(Vector3f(float(i % 17) - 8.0F, float(i % 13) - 6.0F, 5.0F + float(i % 7)));
    double engine = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (const Vector3f& p : points)
            benchmark::DoNotOptimize(camera->WorldToScreenPoint(p));
        engine += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        for (const Vector3f& p : points)
            benchmark::DoNotOptimize(DirectWorldToScreen(matrix, p, eye, forward));
        direct += SecondsSince(start);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // Both sums run over all iterations, so this is a ratio of totals and not a mean of ratios.
    // Above 1 the camera call is the slower side.
    state.counters["ratio"] = direct > 0.0 ? engine / direct : 0.0;
    DestroyObjectChecked(camera->GetGameObject());
}
BENCHMARK(BM_WorldToScreenPoint);

void BM_ScreenPointToRay(benchmark::State& state)
{
    EnsureClasses();
    Camera* camera = NewCamera();
    const Matrix4x4f matrix = camera->GetWorldToClipMatrix();
    const Vector3f eye = camera->GetPosition();
    const int kPoints = 1024;
    double engine = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // The pixels follow a diagonal that wraps at the window's height, so each stays inside the
        // window: i = 800 gives (800, 32).
        for (int i = 0; i < kPoints; ++i)
            benchmark::DoNotOptimize(camera->ScreenPointToRay(Vector2f(float(i), float(i % 768))));
        engine += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        // The direct form: one inverse, then the two unprojections per pixel.
        Matrix4x4f inverse;
        // The inverse is computed inside the timed part, once per pass, so its cost is shared by
        // the 1024 pixels.
        InvertMatrix4x4Full(matrix, inverse);
        for (int i = 0; i < kPoints; ++i)
        {
            // Maps the pixel back to -1 to 1, the reverse of the viewport mapping: x = 512 and y =
            // 384 both give 0, the middle of the window.
            const float x = float(i) * 2.0F / 1024.0F - 1.0F, y = float(i % 768) * 2.0F / 768.0F - 1.0F;
            float w[4];
            for (int row = 0; row < 4; ++row)
                w[row] = inverse.Get(row, 0) * x + inverse.Get(row, 1) * y + inverse.Get(row, 2) * 0.95F +
                         inverse.Get(row, 3);
            // The divide by w[3] brings the point back to world space. One point per pixel is
            // enough for the direction, because the eye serves as the ray's other point.
            const Vector3f onRay(w[0] / w[3], w[1] / w[3], w[2] / w[3]);
            benchmark::DoNotOptimize(Normalize(onRay - eye));
        }
        direct += SecondsSince(start);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["ratio"] = direct > 0.0 ? engine / direct : 0.0;
    DestroyObjectChecked(camera->GetGameObject());
}
BENCHMARK(BM_ScreenPointToRay);

void BM_SortSixtyFourCamerasByDepth(benchmark::State& state)
{
    EnsureClasses();
    std::vector<Camera*> cameras;
    for (int i = 0; i < 64; ++i)
        cameras.push_back(NewCamera());
    RenderManager& manager = *GetRenderManager();
    uint32_t seed = 7;
    for (auto _ : state)
    {
        // A frame's worth: every camera takes a new depth and is re-sorted into the list.
        for (Camera* camera : cameras)
        {
            // The unsigned product wraps, which is well defined, and the fixed start makes each
            // run repeat the same depths. The shift keeps the top six bits, so depths are whole
            // numbers from 0 to 63 and cameras can share one. The first step from 7 gives
            // 1025555898, which is depth 15.
            seed = seed * 1664525u + 1013904223u;
            camera->SetDepth(float(seed >> 26));
        }
        benchmark::DoNotOptimize(manager.GetOnscreenCameras().front());
    }
    state.SetItemsProcessed(state.iterations() * 64);
    for (Camera* camera : cameras)
        DestroyObjectChecked(camera->GetGameObject());
}
BENCHMARK(BM_SortSixtyFourCamerasByDepth);
} // namespace
