/*
 * Makes the GL context first and the device on it second, and takes them down in the opposite
 * order.
 */
#include "bench/Mono/BenchGLDevice.h"

#include "Host/gl/GLContext.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"

BenchGLDevice::BenchGLDevice(int width, int height)
{
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = width;
    settings.height = height;
    m_Context.reset(GLContext::Create(settings));
    if (m_Context == nullptr)
        return;
    InstallGLESPlatformDeviceFactory();
    m_Device = InitializeGfxDevice();
}

BenchGLDevice::~BenchGLDevice()
{
    if (m_Context == nullptr)
        return;
    // The context member is released only after this body, so the device goes while its context
    // still exists.
    delete GetGfxDeviceUnchecked();
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
}
