// A 256 × 256 render target per frame on the OpenGL ES device: taken from the temporary pool and
// given back, against a render texture created, rendered into and destroyed every frame; both
// timed in the same iteration ("ratio" = pool / create-and-destroy, well below 1 when reuse
// saves the surface creation).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kSize = 256;
const float kClearColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};

bool SetUpDevice()
{
    static std::unique_ptr<GLContext> s_Context;
    static const bool s_Ready = []
    {
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        for (int level : {3, 2})
        {
            GLContextSettings settings;
            settings.apiLevel = level;
            settings.width = 64;
            settings.height = 64;
            s_Context.reset(GLContext::Create(settings));
            if (s_Context)
                break;
        }
        if (!s_Context)
            return false;
        InstallGLESPlatformDeviceFactory();
        return InitializeGfxDevice();
    }();
    return s_Ready;
}

// One frame's use of a target: make it active, clear it, go back to the back buffer.
void RenderInto(RenderTexture* texture)
{
    RenderTexture::SetActive(texture);
    GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, kClearColor, 1.0f, 0);
    RenderTexture::SetActive(nullptr);
}

void BM_TemporaryTargetPerFrameRatio(benchmark::State& state)
{
    if (!SetUpDevice())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    TempBufferPool& pool = GetTempBufferPool();
    Clock::duration pooled{}, created{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        RenderTexture* temporary = pool.GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatRGBA32, 0, 0, 1);
        RenderInto(temporary);
        pool.ReleaseTempBuffer(temporary);
        pool.Update(15);
        const Clock::time_point middle = Clock::now();

        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::GetClassIDStatic()));
        texture->Reset();
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->OnLoaded(kLoadModeCreatedFromCode);
        RenderInto(texture);
        DeleteObject(texture);
        const Clock::time_point end = Clock::now();
        pooled += middle - start;
        created += end - middle;
    }
    GetGLDispatch().Finish();
    const double pooledSeconds = std::chrono::duration<double>(pooled).count();
    const double createdSeconds = std::chrono::duration<double>(created).count();
    const double n = double(state.iterations());
    state.counters["pool_us"] = pooledSeconds * 1e6 / n;
    state.counters["create_us"] = createdSeconds * 1e6 / n;
    state.counters["ratio"] = createdSeconds > 0.0 ? pooledSeconds / createdSeconds : 0.0;
}
BENCHMARK(BM_TemporaryTargetPerFrameRatio)->Unit(benchmark::kMicrosecond);
} // namespace
