// One frame's shadow-caster work for a directional light with four cascades over 2 000 casters,
// CPU only: the caster volume and cull, the caster list, the per-cascade masks and each
// cascade's depth-key sort; against one plain pass over the same boxes with a six-plane test,
// timed in the same iteration ("ratio" = caster work / plain pass).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ShadowCasterDrawing.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/camera/CameraBenchSupport.h"
#include "bench/support/BenchClock.h"

namespace
{
// The window size gives the benchmark's camera a 4:3 view.
void EnsureClasses()
{
    EnsureCameraBenchClasses();
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
}

// Quality callback of the host table. It writes just the four shadow fields and leaves the others
// as the caller set them.
void FantasticShadows(RenderQualityValues& out)
{
    out.shadows = 2;
    out.shadowProjection = 1;
    out.shadowCascades = 4;
    out.shadowDistance = 150.0F;
}
double NoTime()
{
    return 0.0;
}
float NoDelta()
{
    return 0.0F;
}
// The host is installed by address, so the table has static storage; the benchmark sets the host
// back to null when it ends.
const RenderingHost kBenchHost = {&NoTime, &NoDelta, &NoDelta, &FantasticShadows};

// A renderer with a box and no transform: its local and world boxes are the same unit cube. It
// adds itself to the renderer scene, and whoever deletes it must first remove it there by its
// handle.
class CasterRenderer : public BaseRenderer
{
public:
    explicit CasterRenderer(const Vector3f& center) : BaseRenderer(kRendererMesh)
    {
        m_TransformInfo.localAABB = AABB(center, Vector3f(0.5F, 0.5F, 0.5F));
        m_TransformInfo.worldAABB = m_TransformInfo.localAABB;
        SetCastShadows(true);
        // Registration comes last, when the boxes and the shadow flag are already set.
        SetSceneHandle(GetRendererScene()->AddRenderer(this));
    }
    void UpdateTransformInfo() override { m_TransformInfo.worldAABB = m_TransformInfo.localAABB; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
};

// One draw of a caster in one cascade, ordered by sortValue alone; caster is an index into the
// caster list.
struct Key
{
    uint64_t sortValue;
    uint32_t caster;
    uint32_t part;
};

void BM_ShadowCastersOfOneDirectionalLightWithFourCascades(benchmark::State& state)
{
    EnsureClasses();
    // Installed before the camera culls, so that the shadow settings above are in place by then.
    SetRenderingHost(&kBenchHost);
    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    Camera* camera =
        static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    camera->SetFar(300.0F);
    Velto::GameObject* lightObject = CreateGameObjectWithComponents("Sun", "Light", nullptr);
    lightObject->GetTransform()->SetLocalEulerAngles(Vector3f(50.0F, 30.0F, 0.0F));
    Light* light = static_cast<Light*>(lightObject->FindComponentOfExactClass(Light::GetClassIDStatic()));
    light->SetType(kLightDirectional);
    light->SetShadows(1);
    // Called by hand after the rotation and type are set and before the light's matrix is read
    // below.
    light->OnTransformChanged();
    // A field of casters in front of the camera, up to twice the shadow distance away.
    const int kCount = 2000;
    std::vector<CasterRenderer*> renderers;
    // A grid of 50 columns 4 units apart, 4 heights 2 apart and 10 rows 30 apart. Caster 1234 gets
    // column 34, height 0 and row 6, which is (36, 0, 180).
    for (int i = 0; i < kCount; ++i)
        renderers.push_back(new CasterRenderer(
            Vector3f(float(i % 50) * 4.0F - 100.0F, float((i / 50) % 4) * 2.0F, float(i / 200) * 30.0F)));
    RendererScene& scene = *GetRendererScene();
    CullResults results;
    camera->Cull(results);
    // The cascade settings go into a copy, but its cullingParameters is still the pointer from the
    // cull, so results is kept alive through the loop.
    ShadowCullData data = results.shadowCullData;
    data.cascadeCount = 4;
    CalculateCascadeSplits(camera->GetNear(), data.shadowDistance, 4, data.splitDistances,
                           data.splitFractions);
    Vector3f corners[8];
    ComputeFrustumCorners(data.clipToWorld, corners);
    ShadowCascadeInfo cascades[4];
    const float range = data.cameraFar - data.cameraNear;
    // The split fractions divide the shadow distance, while the corners span the whole view depth,
    // so t converts between them. With near 0, far 300 and shadow distance 150, t is 0.5, and a
    // split at 0.2 lies at 0.1 of the frustum.
    const float t = (data.shadowDistance - data.cameraNear) / range;
    for (int i = 0; i < 4; ++i)
    {
        Vector3f slice[8];
        SliceFrustumCorners(corners, t * data.splitFractions[i], t * data.splitFractions[i + 1], slice);
        FrustumSliceBoundingSphere(slice, cascades[i].sphereCenter, cascades[i].sphereRadius);
        cascades[i].enabled = true;
        cascades[i].splitNear = data.splitDistances[i];
        cascades[i].splitFar = data.splitDistances[i + 1];
    }
    // The matrix is stored by columns, so elements 0, 4 and 8 form its first row. The rows of a
    // world-to-light rotation are the light's axes in world space.
    const float* w = light->GetWorldToLightMatrix().GetPtr();
    const Vector3f axes[3] = {Vector3f(w[0], w[4], w[8]), Vector3f(w[1], w[5], w[9]),
                              Vector3f(w[2], w[6], w[10])};
    // The world-to-light matrix is multiplied on the right, so a point goes to light space first
    // and then through the projection. One matrix serves the four cascades, as it is used only for
    // depth keys.
    Matrix4x4f lightWorldToClip;
    lightWorldToClip.SetOrtho(-150.0F, 150.0F, -150.0F, 150.0F, 0.1F, 400.0F);
    lightWorldToClip *= light->GetWorldToLightMatrix();

    // These containers are declared outside the loop so that later iterations can reuse their
    // storage.
    DynamicArray<int> visible[kCullNodeKindCount];
    ShadowCasters casters(kMemTempAlloc);
    std::vector<Key> keys;
    keys.reserve(kCount);
    DynamicArray<int> plain(kMemTempAlloc);
    double engine = 0.0, direct = 0.0;
    size_t drawn = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        CullShadowCasters(*light, data, false, visible);
        casters.Clear();
        const CullingNodeList* lists = data.cullingParameters->nodeLists;
        // visible holds indices per node kind. A caster keeps pointers into the node and bounds
        // lists, so the scene must not change while casters is in use.
        for (int kind = 0; kind < kCullNodeKindCount; ++kind)
            for (int index : visible[kind])
                casters.PushBack(
                    ShadowCaster{&lists[kind].nodes[index], &lists[kind].bounds[index], 0, 1, 1u});
        CullShadowCastersPerCascade(casters, cascades, 4, data, axes);
        // Reset in each iteration, so the counter reports the draws of one frame and not a sum.
        drawn = 0;
        for (int cascade = 0; cascade < 4; ++cascade)
        {
            keys.clear();
            // A caster gets a key in each cascade whose bit is set. A mask of 6 puts it in
            // cascades 1 and 2, and it counts twice in drawn.
            for (uint32_t c = 0; c < casters.Size(); ++c)
                if ((casters[c].cascadeMask & (1u << cascade)) != 0)
                    keys.push_back(
                        Key{uint64_t(ShadowCasterDepthBits(lightWorldToClip, casters[c].bounds->m_Center)), c,
                            0});
            std::sort(keys.begin(), keys.end(),
                      [](const Key& a, const Key& b) { return a.sortValue < b.sortValue; });
            drawn += keys.size();
        }
        benchmark::DoNotOptimize(drawn);
        engine += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        // The yardstick: one pass over the scene's boxes with the same shadow cull planes, without
        // masks or sorting.
        PlainPlanePass(scene.GetBounds(), scene.GetNodeCount(), data.shadowCullPlanes, plain);
        benchmark::DoNotOptimize(plain.Size());
        direct += SecondsSince(start);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["casters"] = double(casters.Size());
    state.counters["cascadeDraws"] = double(drawn);
    state.counters["ratio"] = direct > 0.0 ? engine / direct : 0.0;
    // A renderer leaves the scene before it is deleted, so that the scene is not left with a
    // pointer to freed memory.
    for (CasterRenderer* renderer : renderers)
    {
        scene.RemoveRenderer(renderer->GetSceneHandle());
        delete renderer;
    }
    DestroyObjectChecked(lightObject);
    DestroyObjectChecked(cameraObject);
    SetRenderingHost(nullptr);
}
BENCHMARK(BM_ShadowCastersOfOneDirectionalLightWithFourCascades)->Unit(benchmark::kMicrosecond);
} // namespace
