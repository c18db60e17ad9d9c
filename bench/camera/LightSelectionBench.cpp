// A frame's light selection: 1 000 renderers under 16 point lights (each object's touching lights,
// then its forward light block), against a plain per-object loop over the same lights computing
// the same importance, timed in the same iteration ("ratio" = selection / plain loop).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ClassIDs.h"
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
void BM_SelectLightsForThousandRenderers(benchmark::State& state)
{
    EnsureCameraBenchClasses();
    const int kLights = 16, kObjects = 1000;
    std::vector<Velto::GameObject*> lightObjects;
    // The set is filled by hand instead of by a camera's cull, so the timing covers only the work
    // done per object.
    ActiveLights set;
    for (int i = 0; i < kLights; ++i)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        lightObjects.push_back(gameObject);
        // A 4 x 4 grid with 8 units between neighbours, from 0 to 24 in x and z: light 6 stands at
        // (16, 0, 8). With a range of 12 the lights overlap, so an object can be touched by
        // several.
        gameObject->GetTransform()->SetPosition(Vector3f(float(i % 4) * 8.0F, 0.0F, float(i / 4) * 8.0F));
        Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
        light->SetRange(12.0F);
        ActiveLight& active = set.lights.EmplaceBack();
        // Assigning a fresh value first gives the fields that are not set below a known state.
        active = ActiveLight();
        active.light = light;
        active.lightType = kLightPoint;
        active.cullingMask = 0xffffffffu;
        active.onScreen = true;
        const Vector3f p = light->GetWorldPosition();
        // The half-size of the box repeats the range given to the light above. If one changes
        // without the other, the box no longer encloses exactly the light's reach.
        active.bounds = AABB(p, Vector3f(12.0F, 12.0F, 12.0F));
    }
    // Must equal the number of entries added above, all of which are point lights.
    set.visiblePointCount = kLights;
    std::vector<VisibleNode> nodes(static_cast<size_t>(kObjects));
    for (int i = 0; i < kObjects; ++i)
    {
        TransformInfo& info = nodes[size_t(i)].transformInfo;
        // The objects fill rows of 32 along x, one unit apart, over the area the lights cover and
        // a little beyond: object 999 is at (7, 0, 31).
        info.worldMatrix.SetTranslate(Vector3f(float(i % 32), 0.0F, float(i / 32)));
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
        // No renderer stands behind these nodes to update the world box, so it is written
        // directly. The matrix only translates, so the extent is the same as the local one.
        info.worldAABB = AABB(info.worldMatrix.GetPosition(), Vector3f(0.5F, 0.5F, 0.5F));
    }
    ForwardLightsSettings settings;
    settings.pixelLightBudget = 2;
    // The same layer bit that is passed to CullLightsForObject below, and each light's culling
    // mask accepts it.
    settings.layerMask = 1;
    DynamicArray<int> indices(kMemTempAlloc);
    DynamicArray<uint8_t> blocks(kMemTempAlloc);
    std::vector<float> plain(static_cast<size_t>(kLights));
    double engine = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // The block buffer is emptied once per iteration and shared by all objects, while the
        // index list is emptied for each object, so that a block is built from that object's
        // lights alone.
        blocks.Clear();
        for (const VisibleNode& node : nodes)
        {
            indices.Clear();
            CullLightsForObject(set, node.transformInfo, kRendererMesh, 1u, false, false, indices);
            BuildForwardLightsBlock(blocks, indices.Data(), int(indices.Size()), set, node, settings);
        }
        benchmark::DoNotOptimize(blocks.Size());
        engine += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        float total = 0.0F;
        for (const VisibleNode& node : nodes)
        {
            const Vector3f center = node.transformInfo.worldAABB.m_Center;
            // No light is skipped for being out of reach, so the plain side does a fixed 16 x 1000
            // = 16000 evaluations per iteration.
            for (int l = 0; l < kLights; ++l)
            {
                const Light& light = *set.lights[uint32_t(l)].light;
                const ColorRGBAf& c = light.GetColor();
                // Intensity times the colour's luminance times the attenuation at the squared
                // distance from the light to the centre of the box. The weights add up to 1, so a
                // white light of intensity 1 scores just its attenuation.
                plain[size_t(l)] = light.GetIntensity() * (0.3F * c.r + 0.59F * c.g + 0.11F * c.b) *
                                   LightAttenuation(light, SqrMagnitude(light.GetWorldPosition() - center));
                // The sum goes to DoNotOptimize after the loop, which keeps the compiler from
                // dropping the evaluations.
                total += plain[size_t(l)];
            }
        }
        benchmark::DoNotOptimize(total);
        direct += SecondsSince(start);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["ratio"] = direct > 0.0 ? engine / direct : 0.0;
    // The set still holds plain pointers to these lights, so it must not be used after this loop.
    for (Velto::GameObject* gameObject : lightObjects)
        DestroyObjectChecked(gameObject);
}
BENCHMARK(BM_SelectLightsForThousandRenderers)->Unit(benchmark::kMicrosecond);
} // namespace
