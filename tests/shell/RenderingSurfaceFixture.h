/*
 * Every test here starts from a fresh display manager, GL context and graphics device for the API
 * level given as the test parameter. SetUp builds them in dependency order, and its ASSERTs stop
 * at the first step that fails. The globals this touches, such as the device pointer, the
 * capability flags and the host options, are put back in TearDown so that one level cannot
 * influence the next. The framebuffer helpers bind the framebuffer they are given and leave it
 * bound, so a test that looks at the binding must do so before calling them.
 */
#pragma once
// A main display on a headless context of the test's API level (64 x 64 pixels at scale 1) with
// the OpenGL ES device of that level made on it, as the shell makes them: the display manager's
// main connection gets its view and context, the device is created while that context is current,
// and the capability flags are detected for its level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Classes/DisplayManager.h"
#include "Classes/GLESHelper.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Host/app/Device.h"
#include "Host/app/HostOptions.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/Views.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "tests/core/log/LogCapture.h"

enum
{
    kTestScreenSide = 64,
};

inline void UseTestScreen(int width = kTestScreenSide, int height = kTestScreenSide, float scale = 1.0f)
{
    ResetDeviceSettings();
    DeviceSettings& device = GetDeviceSettings();
    device.screenWidth = width;
    device.screenHeight = height;
    device.screenScale = scale;
    SetSystemVersionFlags(device.systemVersion);
    ResetScreensForTests();
}

// Passing -1 for both render sizes gives a target of the screen's size, 64 x 64 with the defaults
// above. A sample count of 0 means no multisampling.
inline RenderingSurfaceParams MakeSurfaceParams(int samples, int renderW, int renderH, bool color32 = true,
                                                bool depth24 = true, bool cache = false)
{
    RenderingSurfaceParams params;
    params.msaaSampleCount = samples;
    params.renderW = renderW;
    params.renderH = renderH;
    params.use32bitColor = color32;
    params.use24bitDepth = depth24;
    params.useCVTextureCache = cache;
    return params;
}

class MainDisplayTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        UseTestScreen();
        // The level has to be chosen before the context is created below; the ASSERT on
        // GetAPILevel confirms that the context took it.
        GetHostOptions().glesLevel = GetParam();
        DisplayManager::Destroy();
        m_Main = DisplayManager::Instance()->mainDisplay();
        ASSERT_NE(nullptr, m_Main);
        m_Main->CreateView(true, false);
        m_Main->CreateContext(nullptr);
        ASSERT_NE(nullptr, m_Main->surface().context) << GetLastGLContextError();
        ASSERT_EQ(GetParam(), m_Main->surface().context->GetAPILevel());
        ASSERT_TRUE(GLESContext::SetCurrent(m_Main->surface().context));
        InstallGLESPlatformDeviceFactory();
        {
            LogCapture quiet;
            ASSERT_TRUE(InitializeGfxDevice());
        }
        DetectGLCapabilities(GetParam());
    }

    void TearDown() override
    {
        DisplayManager::Destroy();
        // The device is read from the global pointer, so it must be deleted before that pointer is
        // cleared. TearDown also runs after a failed ASSERT in SetUp, and delete accepts a null
        // pointer.
        delete GetGfxDeviceUnchecked();
        SetGfxDevice(nullptr);
        SetPlatformGfxDeviceFactory(nullptr);
        SetGfxDisplayShell(nullptr);
        gGraphicsCaps = GraphicsCaps();
        supportsDiscard = supportsMSAA = supportsPackedDepthStencil = false;
        GLESContext::SetCurrent(nullptr);
        NotificationCenter::Default().RemoveAllObservers();
        GetHostOptions() = HostOptions();
        ResetScreensForTests();
        ResetDeviceSettings();
    }

    bool IsES3() const { return GetParam() == 3; }
    VeltoRenderingSurface& Surface() { return m_Main->surface(); }

    // The GL name attached at an attachment point of a framebuffer (0 when none).
    GLuint AttachedName(GLuint framebuffer, GLenum attachment)
    {
        GLDispatch& gl = GetGLDispatch();
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLint type = GL_NONE;
        gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        GLint name = 0;
        // OpenGL ES 2 raises an error when the name is asked for with nothing attached, so the
        // type is read first and the name stays 0.
        if (type != GL_NONE)
            gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        // Takes a pending error off the context so that a later error check in the test does not
        // see it.
        gl.GetError();
        return GLuint(name);
    }

    GLenum Status(GLuint framebuffer)
    {
        GLDispatch& gl = GetGLDispatch();
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    // Fills the framebuffer with one colour.
    void Fill(GLuint framebuffer, float r, float g, float b)
    {
        GLDispatch& gl = GetGLDispatch();
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.Viewport(0, 0, kTestScreenSide, kTestScreenSide);
        gl.ClearColor(r, g, b, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }

    // Borrowed from the display manager and not valid after DisplayManager::Destroy().
    DisplayConnection* m_Main = nullptr;
};

// Level 2 gives the suffix "ES2" in place of a bare index.
struct GLESLevelName
{
    std::string operator()(const ::testing::TestParamInfo<int>& info) const
    {
        return "ES" + std::to_string(info.param);
    }
};
