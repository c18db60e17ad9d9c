#pragma once
// A headless context and the OpenGL ES device of its API level, made the way the player makes it
// (InitializeGfxDevice through the platform factory) and published as the current device. The
// context's framebuffer is bound when the device is made, so it is the default framebuffer; a
// test may also attach it as the shell does (AttachMainDisplayToGfxDevice).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/host_gl/GLTestContext.h"

class GLESDeviceTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = CreateTestGLContext(GetParam());
        ASSERT_TRUE(m_Context);
        InstallGLESPlatformDeviceFactory();
        {
            LogCapture quiet;
            ASSERT_TRUE(InitializeGfxDevice());
            m_CreationLog = quiet.Text();
        }
        m_Device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
        ASSERT_NE(nullptr, m_Device);
    }

    void TearDown() override
    {
        delete m_Device;
        DetachMainDisplayFromGfxDevice();
        SetGfxDevice(nullptr);
        SetPlatformGfxDeviceFactory(nullptr);
        SetGfxDisplayShell(nullptr);
        gGraphicsCaps = GraphicsCaps();
        m_Context.reset();
    }

    bool IsES3() const { return GetParam() == 3; }

    // The ES 2.0 device binds lazily and clears a newly bound back buffer first; tests that count
    // the calls of one operation let that happen before they start counting.
    void CommitPendingTargets()
    {
        if (!IsES3())
            static_cast<GfxDeviceGLES20*>(m_Device)->CommitRenderTargetsGLES20();
    }

    std::unique_ptr<GLContext> m_Context;
    GfxDeviceGLES* m_Device = nullptr;
    std::string m_CreationLog;
};

// A rectangle of a device texture's texels as RGBA, rows from the bottom, read through a
// framebuffer of the test's own; empty when the texture has no GL name or cannot be attached.
inline std::vector<uint8_t> ReadTextureTexels(int textureID, int x, int y, int width, int height)
{
    const GLuint name = TextureIdMap::GetGlobal().QueryNativeTexture(textureID);
    if (name == 0)
        return {};
    GLDispatch& gl = GetGLDispatch();
    GLint previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> pixels;
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        pixels.assign(size_t(width) * size_t(height) * 4u, 0xCD);
        gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    gl.DeleteFramebuffers(1, &framebuffer);
    return pixels;
}
