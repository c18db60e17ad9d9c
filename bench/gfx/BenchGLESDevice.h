#pragma once
// A headless context of one API level and the OpenGL ES device made on it the way the player makes
// it (InitializeGfxDevice through the platform factory), published as the current device while the
// object lives. When either cannot be made the benchmark is skipped with the reason.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"

class BenchGLESDevice
{
public:
    BenchGLESDevice(benchmark::State& state, int apiLevel, int width, int height)
    {
        GLContextSettings settings;
        settings.apiLevel = apiLevel;
        settings.width = width;
        settings.height = height;
        m_Context.reset(GLContext::Create(settings));
        if (!m_Context)
        {
            state.SkipWithError(GetLastGLContextError().c_str());
            return;
        }
        // Device creation prints its capability report; a benchmark run has no use for it.
        SetConsolePrintCallback(&Quiet);
        InstallGLESPlatformDeviceFactory();
        const bool created = InitializeGfxDevice();
        SetConsolePrintCallback(nullptr);
        if (!created)
        {
            state.SkipWithError("no device");
            return;
        }
        m_Device = &GetGfxDevice();
    }
    ~BenchGLESDevice()
    {
        delete m_Device;
        SetGfxDevice(nullptr);
        SetPlatformGfxDeviceFactory(nullptr);
    }
    BenchGLESDevice(const BenchGLESDevice&) = delete;
    BenchGLESDevice& operator=(const BenchGLESDevice&) = delete;

    // Null when the benchmark was skipped.
    GfxDevice* Get() const { return m_Device; }

private:
    static int Quiet(int, const char*, va_list) { return 0; }

    std::unique_ptr<GLContext> m_Context;
    GfxDevice* m_Device = nullptr;
};
