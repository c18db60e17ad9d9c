// RenderTexture: creation against the device's limits, the setters, the active target and its
// viewport, release and the render-texture switch; on a recording device and on both OpenGL ES
// devices.
#include <cstring>

#include "Host/gl/GLRecording.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/textures/RenderTexture.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLTestContext.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// These tests compare what a render texture reports with what the recording device saw: the
// surfaces made and still alive, the viewports set and the colour surface in use. Surfaces come
// into being in Create, or in SetActive when the texture has none yet, and Release gives them
// back. The active target, the on/off switch and the memory total belong to the class and not to
// one texture, so they carry over from one step to the next.
class RenderTextureTest : public TextureTest
{
protected:
    // The active texture and the switch are static and would leak into the next test. They are
    // reset before the base teardown so that no test texture is still active while it runs.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        RenderTexture::SetEnabled(true);
        TextureTest::TearDown();
    }
    // OnLoaded applies the load-time repairs but creates no surfaces, so a test still has to call
    // Create or SetActive.
    RenderTexture* NewRenderTexture(int width, int height)
    {
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnLoaded(kLoadModeCreatedFromCode);
        return texture;
    }
};

TEST_F(RenderTextureTest, SizesBeyondTheDeviceLimit)
{
    gGraphicsCaps.maxRenderTextureSize = 512;
    // 1000 is over the limit and not a power of two, so it is refused outright; the power of two
    // 1024 below is reduced to 512 and succeeds.
    RenderTexture* odd = NewRenderTexture(1000, 1000);
    {
        LogCapture log;
        EXPECT_FALSE(odd->Create());
        EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large.")) << log.Text();
    }
    EXPECT_FALSE(odd->IsCreated());
    EXPECT_EQ(0, m_Device.liveSurfaces);

    RenderTexture* large = NewRenderTexture(1024, 1024);
    ASSERT_TRUE(large->Create());
    // The reduced size replaces the requested one in the texture itself, so the texel size below
    // is 1/512 and not 1/1024.
    EXPECT_EQ(512, large->GetWidth());
    EXPECT_EQ(512, large->GetHeight());
    // The colour surface is created first and carries the texture id; the depth surface follows.
    ASSERT_EQ(2u, m_Device.createdSurfaces.size());
    EXPECT_EQ(512, m_Device.createdSurfaces[0].width);
    EXPECT_EQ(int(large->GetTextureID()), m_Device.createdSurfaces[0].textureID);
    EXPECT_FLOAT_EQ(1.0f / 512, large->GetTexelSizeX());
    // Colour and depth take 4 bytes a pixel each, so 512 x 512 x 8 = 2097152 bytes, counted at the
    // reduced size.
    EXPECT_EQ(int64_t(512) * 512 * (4 + 4), RenderTexture::GetTotalAccountedMemory());
    large->Release();
    EXPECT_EQ(0, RenderTexture::GetTotalAccountedMemory());
    EXPECT_EQ(0, m_Device.liveSurfaces);
}

TEST_F(RenderTextureTest, CreationFailuresLeaveNoSurfaces)
{
    struct Case
    {
        const char* name;
        int width, height, dimension;
        int failures;
        const char* message;
    };
    // The first three rows are refused for their own settings, so the device needs no failure set.
    // In the last row the settings are fine and a surface creation on the device fails.
    const Case cases[] = {
        {"empty", 0, 16, kTextureDimension2D, 0,
         "RenderTexture.Create failed: width & height must be larger than 0"},
        {"cube not square", 64, 32, kTextureDimensionCube, 0,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"volume", 16, 16, kTextureDimension3D, 0,
         "RenderTexture.Create failed: volume texture not supported."},
        {"device refuses", 16, 16, kTextureDimension2D, 1, "RenderTexture.Create failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // OnLoaded is left out on purpose: it would make the 64 x 32 cube square, and Create would
        // then have nothing to refuse.
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        texture->SetDimension(c.dimension);
        m_Device.surfaceFailures = c.failures;
        LogCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_FALSE(texture->IsCreated());
        // A partly failed creation must also give back any surface it had already made.
        EXPECT_EQ(0, m_Device.liveSurfaces);
    }
}

TEST_F(RenderTextureTest, LoadRepairsAndSetterRefusals)
{
    RenderTexture* cube = NewObject<RenderTexture>();
    cube->SetWidth(64);
    cube->SetHeight(32);
    cube->SetDimension(kTextureDimensionCube);
    cube->OnLoaded(kLoadModeCreatedFromCode);
    // Loading sets the height of a cube map to its width, so 64 x 32 becomes 64 x 64 and Create
    // accepts it.
    EXPECT_EQ(64, cube->GetHeight());
    EXPECT_TRUE(cube->Create());

    RenderTexture* npot = NewObject<RenderTexture>();
    npot->SetWidth(100);
    npot->SetHeight(60);
    // The wrap mode is written straight into the settings, so it is the load that must change it
    // to 1 for the 100 x 60 size, which is not a power of two.
    npot->GetSettings().m_WrapMode = 0;
    npot->OnLoaded(kLoadModeCreatedFromCode);
    EXPECT_EQ(1, npot->GetWrapMode());

    // This capture collects everything up to the end of the test, so the later checks can tell
    // their messages apart only because each text is different.
    LogCapture log;
    npot->SetAntiAliasing(3);
    EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    EXPECT_EQ(1, npot->GetAntiAliasing());
    npot->SetColorFormat(kRTFormatDefault);
    // The default is resolved when it is set: the getter returns the device's actual format, not
    // the placeholder.
    EXPECT_EQ(m_Device.GetDefaultRenderTextureFormat(), npot->GetColorFormat());
    // Before graphics start there is no device to ask: the defaults are ARGB32 and ARGBHalf, and
    // creating it is refused.
    GfxDevice* device = GetGfxDeviceUnchecked();
    // Until the device is put back, only EXPECT checks may be used. A failing ASSERT would leave
    // the test at once, with no device set for the teardown.
    SetGfxDevice(nullptr);
    RenderTexture* early = NewObject<RenderTexture>();
    early->SetColorFormat(kRTFormatDefault);
    const int ldr = early->GetColorFormat();
    early->SetColorFormat(kRTFormatDefaultHDR);
    const int hdr = early->GetColorFormat();
    EXPECT_FALSE(early->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: there is no graphics device yet.")) << log.Text();
    SetGfxDevice(device);
    EXPECT_FALSE(early->IsCreated());
    EXPECT_EQ(0, ldr);
    EXPECT_EQ(2, hdr);

    // Once created, the size, format and options stay.
    cube->SetWidth(128);
    EXPECT_TRUE(log.Contains("Resizing of render texture that is loaded not supported!"));
    cube->SetAntiAliasing(4);
    EXPECT_TRUE(log.Contains("Setting anti-aliasing of already created render texture is not supported!"));
    cube->SetDepthFormat(kDepthFormatNone);
    EXPECT_TRUE(log.Contains("Setting depth of render texture that is loaded not supported!"));
    // The refused setters must leave the old values in place: the width after the load, one sample
    // and the default 24-bit depth.
    EXPECT_EQ(64, cube->GetWidth());
    EXPECT_EQ(1, cube->GetAntiAliasing());
    EXPECT_EQ(kDepthFormat24, cube->GetDepthFormat());
}

// A read texture whose sample count or depth format the setters would refuse is repaired with an
// error naming it, and then creates.
TEST_F(RenderTextureTest, LoadedImpossibleSurfaceValuesAreRepaired)
{
    RenderTexture* source = NewRenderTexture(16, 16);
    // The name is part of the layout. With "rt" the anti-aliasing value starts at byte 16 and the
    // depth format at byte 20; a name longer than four characters would move both.
    source->SetName("rt");
    DynamicArray<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Name "rt": 4-byte length, 2 bytes, 2 of alignment; then width, height, anti-aliasing, depth.
    const size_t antiAliasingOffset = 8 + 4 + 4, depthOffset = antiAliasingOffset + 4;
    struct Case
    {
        int antiAliasing, depthFormat;
        int repairedAntiAliasing, repairedDepthFormat;
        const char* message; // null: no message
    };
    // A bad sample count drops to the nearest allowed value below it, so 5 becomes 4, 3 becomes 2
    // and 12 becomes 8, while 0 and -7 have none below and become 1. A bad depth format of either
    // sign becomes the 24-bit one.
    const Case cases[] = {
        {4, 1, 4, 1, nullptr},
        {5, 2, 4, 2,
         "RenderTexture 'rt' has an invalid antiAliasing value 5 (must be 1, 2, 4 or 8); it uses 4"},
        {3, 0, 2, 0, "invalid antiAliasing value 3"},
        {12, 2, 8, 2, "invalid antiAliasing value 12"},
        {0, 2, 1, 2, "invalid antiAliasing value 0"},
        {-7, 2, 1, 2, "invalid antiAliasing value -7"},
        {1, 3, 1, kDepthFormat24, "RenderTexture 'rt' has an invalid depth format 3 (must be 0, 1 or 2)"},
        {1, -1, 1, kDepthFormat24, "invalid depth format -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.antiAliasing << " / " << c.depthFormat);
        DynamicArray<uint8_t> changed = bytes;
        // Patching the bytes gets past the setters, which would refuse a value such as 3.
        std::memcpy(&changed[antiAliasingOffset], &c.antiAliasing, 4);
        std::memcpy(&changed[depthOffset], &c.depthFormat, 4);
        RenderTexture* copy = NewObject<RenderTexture>();
        // The capture starts before the read, so a repair message is seen whichever of the load
        // steps reports it.
        LogCapture log;
        {
            MemoryCacheReader cacher(changed);
            BinaryReadTransfer transfer;
            transfer.GetCachedReader().Init(&cacher, 0, changed.Size());
            copy->TransferEntry(transfer);
            transfer.GetCachedReader().EndReading();
        }
        copy->CheckConsistency();
        copy->OnLoaded(kLoadModeFromFile);
        EXPECT_EQ(c.repairedAntiAliasing, copy->GetAntiAliasing());
        EXPECT_EQ(c.repairedDepthFormat, copy->GetDepthFormat());
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_TRUE(log.Text().empty()) << log.Text();
        EXPECT_TRUE(copy->Create()) << log.Text();
        // The surface created last is the depth one, so this shows that the repaired format, and
        // not the stored one, reached the device.
        EXPECT_EQ(c.repairedDepthFormat, m_Device.createdSurfaces.back().format);
        copy->Release();
    }
}

TEST_F(RenderTextureTest, ActivatingSetsTheViewportOnceAndReleasingTheActiveOneFallsBack)
{
    RenderTexture* texture = NewRenderTexture(64, 32);
    // Create was not called before; activating the texture creates its surfaces.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(texture, RenderTexture::GetActive());
    ASSERT_EQ(1u, m_Device.viewports.size());
    EXPECT_EQ((std::vector<int>{0, 0, 64, 32}), m_Device.viewports[0]);
    // False means that nothing changed, and the viewport count below stays at one.
    EXPECT_FALSE(RenderTexture::SetActive(texture));
    EXPECT_EQ(1u, m_Device.viewports.size());

    {
        LogCapture log;
        texture->Release();
        EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    }
    // Release has already cleared the active texture, yet the SetActive(nullptr) that follows
    // still returns true instead of counting as no change.
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    // The back buffer takes the window rectangle.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ((std::vector<int>{0, 0, 640, 480}), m_Device.viewports.back());
}

TEST_F(RenderTextureTest, ATextureThatFailsToCreateActivatesTheBackBuffer)
{
    RenderTexture* texture = NewRenderTexture(16, 16);
    m_Device.surfaceFailures = 2;
    LogCapture log;
    // The result is read from the active pointer and from the colour surface the device ended up
    // with, not from the return value.
    RenderTexture::SetActive(texture);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(&m_Device.backColor, m_Device.activeColor);
}

TEST_F(RenderTextureTest, SwitchingOffReleasesEveryTextureAndActivatesTheBackBuffer)
{
    RenderTexture* first = NewRenderTexture(16, 16);
    RenderTexture* second = NewRenderTexture(32, 32);
    // One texture is created but not active and the other is created by being activated, so the
    // switch has to release both kinds.
    ASSERT_TRUE(first->Create());
    RenderTexture::SetActive(second);
    ASSERT_TRUE(second->IsCreated());
    LogCapture log;
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(&m_Device.backColor, m_Device.activeColor);
    EXPECT_EQ(0, m_Device.liveSurfaces);
    // The warning is meant for a direct Release of the active texture; switching off also releases
    // the active one, but without it.
    EXPECT_FALSE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    // While off, nothing is created.
    EXPECT_FALSE(first->Create());
    EXPECT_FALSE(RenderTexture::IsEnabled());
}

TEST_F(RenderTextureTest, MultisampledTexturesResolveIntoTheMainTexture)
{
    gGraphicsCaps.hasMultiSample = true;
    // With no automatic resolve on the device, the samples need a colour surface of their own
    // beside the one that is read as a texture.
    gGraphicsCaps.hasMultiSampleAutoResolve = false;
    RenderTexture* texture = NewObject<RenderTexture>();
    texture->SetAntiAliasing(4);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    ASSERT_TRUE(texture->Create());
    // The order is the 4-sample colour surface, which has no texture id, then the single-sample
    // surface that carries the id, then depth.
    ASSERT_EQ(3u, m_Device.createdSurfaces.size());
    EXPECT_EQ(0, m_Device.createdSurfaces[0].textureID);
    EXPECT_EQ(4, m_Device.createdSurfaces[0].samples);
    EXPECT_EQ(int(texture->GetTextureID()), m_Device.createdSurfaces[1].textureID);
    EXPECT_EQ(1, m_Device.createdSurfaces[1].samples);
    EXPECT_NE(nullptr, texture->GetResolvedColorSurfaceHandle());
    // No size was set, so the default 256 x 256 applies: 8 bytes a pixel times 4 samples gives
    // 2097152 bytes. The single-sample resolve surface is not counted.
    EXPECT_EQ(int64_t(256) * 256 * 8 * 4, RenderTexture::GetTotalAccountedMemory());
}

// On the real devices: the texture renders, and activating it again issues no second viewport.
class RenderTextureGLTest : public GLESDeviceTest
{
protected:
    // The texture is deactivated before it is deleted, and both happen before the base class takes
    // the device down.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        DeleteObject(m_Texture);
        GLESDeviceTest::TearDown();
    }
    // Held by the fixture and not by the test body, so that TearDown still deletes it when an
    // ASSERT ends the test early.
    RenderTexture* m_Texture = nullptr;
};

TEST_P(RenderTextureGLTest, SameTextureActiveTwiceKeepsItsViewport)
{
    // The classes have to be registered before an object can be created by its class id.
    EnsureTextureClassesRegistered();
    m_Texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::GetClassIDStatic()));
    m_Texture->Reset();
    m_Texture->SetWidth(64);
    m_Texture->SetHeight(64);
    m_Texture->OnLoaded(kLoadModeCreatedFromCode);
    {
        LogCapture log;
        ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
        EXPECT_FALSE(log.Contains("Create failed")) << log.Text();
    }
    ASSERT_TRUE(m_Texture->IsCreated());
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, GetGLDispatch().CheckFramebufferStatus(GL_FRAMEBUFFER));
    uint8_t pixel[4] = {};
    // Reading a pixel inside the 64 x 64 area back from GL shows that the clear reached this
    // texture's framebuffer.
    GetGLDispatch().ReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);

    // Recording starts only now, so the viewport of the first activation is not counted.
    GLCallRecorder recorder;
    EXPECT_FALSE(RenderTexture::SetActive(m_Texture));
    // Target changes may be held back until they are committed; committing here makes a delayed
    // glViewport show up in the count.
    CommitPendingTargets();
    EXPECT_EQ(0, recorder.Count("glViewport"));
    EXPECT_EQ(m_Texture, RenderTexture::GetActive());
}

// The test runs once for each of the two API levels, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Levels, RenderTextureGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
