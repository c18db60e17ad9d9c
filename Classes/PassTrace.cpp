#include "Classes/PassTrace.h"

#include "Host/app/HostOptions.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderLoop.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"

namespace
{
void PrintPasses(const Camera& camera, bool isOpaque, const RenderObjectData* objects,
                 const RenderPassRecord* passes, int count)
{
    const Velto::GameObject* cameraObject = camera.GetGameObject();
    ConsolePrintf("passes camera=\"%s\" list=%s count=%d\n",
                  cameraObject != nullptr ? cameraObject->GetName() : "", isOpaque ? "opaque" : "transparent",
                  count);
    for (int i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[passes[i].objectIndex];
        const BaseRenderer* renderer = object.node->renderer;
        const int sortingValue = object.sortingValue;
        const char* lightMode = ShaderLab::GetLightModeName(int((passes[i].packed >> 8) & 0xff));
        ConsolePrintf("  pass %d renderer=\"%s\" material=\"%s\" queue=%d layer=%d order=%d distance=%.3f "
                      "pass=%u lightmode=%s first=%d\n",
                      i, renderer != nullptr ? renderer->GetRendererName() : "",
                      object.material != nullptr ? object.material->GetName() : "", int(object.queue),
                      int(int16_t(uint32_t(sortingValue) & 0xffffu)),
                      int(int16_t(uint32_t(sortingValue) >> 16)), double(object.distance),
                      passes[i].packed & 0xffu, lightMode != nullptr ? lightMode : "",
                      (passes[i].packed >> 24) & 1u);
    }
}
} // namespace

void InstallPassTraceFromHostOptions()
{
    SetRenderPassTraceFunction(GetHostOptions().trace == "passes" ? &PrintPasses : nullptr);
}
