// A 640 x 480 synthetic camera frame taken by a camera texture each frame (the copy out of the
// capture's double buffer and the sub-image upload) against one glTexSubImage2D of the same bytes
// into a texture of the same size (ratio in one run), on both API levels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Host/media/CameraCapture.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/video/CaptureController.h"
#include "Runtime/video/VideoTexture.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
const int kWidth = 640;
const int kHeight = 480;

void RegisterClassesOnce()
{
    static const bool s_Registered = []
    {
        RegisterTextureClasses();
        RegisterVideoClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

void BM_CameraFrameUploadAgainstTexSubImage(benchmark::State& state)
{
    BenchGLESDevice holder(state, int(state.range(0)), 64, 64);
    if (holder.Get() == nullptr)
        return;
    RegisterClassesOnce();
    media::CaptureConfig config;
    media::CaptureDeviceDesc camera;
    camera.width = kWidth;
    camera.height = kHeight;
    config.devices.push_back(camera);
    media::SetCaptureConfig(config);

    WebCamTexture* texture =
        static_cast<WebCamTexture*>(Object::CreateByClassID(WebCamTexture::GetClassIDStatic()));
    texture->Reset();
    texture->SetRequestedWidth(kWidth);
    texture->Play();
    // The queue's own frames stop; each iteration hands over one frame on this thread.
    texture->Pause();
    CaptureController* controller = texture->GetController();
    if (controller == nullptr)
    {
        state.SkipWithError("no capture");
        return;
    }
    controller->GetSession()->DeliverFrameNow();
    texture->Update();

    GLDispatch& gl = GetGLDispatch();
    std::vector<uint8_t> bytes(size_t(texture->GetBufferRowWidth()) * size_t(texture->GetBufferRows()) * 4,
                               128);
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    // The frame's own BGRA bytes, as the camera texture uploads them.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, texture->GetBufferRowWidth(), texture->GetBufferRows(), 0,
                  GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);

    double engineSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        controller->GetSession()->DeliverFrameNow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        texture->Update();
        gl.Finish();
        const auto middle = std::chrono::steady_clock::now();
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->GetBufferRowWidth(), texture->GetBufferRows(),
                         GL_BGRA_EXT, GL_UNSIGNED_BYTE, bytes.data());
        gl.Finish();
        const auto end = std::chrono::steady_clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - middle).count();
    }
    gl.DeleteTextures(1, &name);
    holder.Get()->InvalidateState();
    DeleteObject(texture);
    media::SetCaptureConfig(media::CaptureConfig());
    const double iterations = double(state.iterations());
    state.counters["camera_ms_per_frame"] = engineSeconds * 1000.0 / iterations;
    state.counters["texsubimage_ms_per_frame"] = directSeconds * 1000.0 / iterations;
    state.counters["camera_to_texsubimage"] = directSeconds > 0.0 ? engineSeconds / directSeconds : 0.0;
}
} // namespace

BENCHMARK(BM_CameraFrameUploadAgainstTexSubImage)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
