// The camera texture from script code (the WebCamProbes of the BindingProbes assembly), on both
// API levels: without a camera, and with synthetic cameras whose frames reach the pixel reads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Host/media/CameraCapture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/video/CameraDevices.h"
#include "Runtime/video/CaptureController.h"
#include "Runtime/video/VideoTexture.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
class WebCamBindingGLTest : public bindings_test::RenderingBindingGLTest
{
protected:
    void TearDown() override
    {
        media::SetCaptureConfig(media::CaptureConfig());
        bindings_test::RenderingBindingGLTest::TearDown();
    }
    static std::string CallProbe(const char* method)
    {
        return bindings_test::Invoke(bindings_test::ProbeClass("WebCamProbes"), nullptr, method, nullptr, 0);
    }
    static WebCamTexture* Playing()
    {
        MonoClass* klass = bindings_test::ProbeClass("WebCamProbes");
        MonoClassField* slot = mono_class_get_field_from_name(klass, "Playing");
        MonoObject* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), slot, &value);
        return ScriptingObjectToObjectOf<WebCamTexture>(value);
    }
};

TEST_P(WebCamBindingGLTest, WithoutACameraReadsAreNeutralAndReadableStaysOn)
{
    mono_test::MonoLogCapture log;
    // A 0-wide block is returned before any check; the 16 x 16 before the first frame is the
    // texture's data size; a wrong-length array gives null, a right one comes back as given; the
    // base device services answer portrait, which turns a back camera by 90.
    EXPECT_EQ(CallProbe("NoCamera"), "no camera available.|0|0|0,0,0,0|4|256|True|True|True True False|"
                                     "False True 320x240 12.5 Elsewhere 90 False|"
                                     "System.NullReferenceException:")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Cannot get pixels when webcam is not running"), 4);
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "Input color array length needs to match width * height, but 3 != 16 * 16"),
              1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Cannot find webcam device no camera available.."), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Can't change readable state while already playing."), 1);
    EXPECT_EQ(log.CountLog(kLogTypeWarning,
                           "Can't change readable state because CVOpenGLESTextureCache is not supported."),
              1);
    // The capture class is there: no "not available" report for an empty list.
    EXPECT_EQ(log.CountLog(kLogTypeError, "Video Capture is not available"), 0);
}

int s_FactoryCalls = 0;
WebCamTexture* MakeCaptureTexture()
{
    ++s_FactoryCalls;
    return static_cast<WebCamTexture*>(Object::CreateByClassID(kClassIDWebCamTexture));
}

TEST_P(WebCamBindingGLTest, RegisteredCaptureNamesAreListedAndMadeByTheirFactory)
{
    media::CaptureConfig config;
    media::CaptureDeviceDesc camera;
    camera.localizedName = "Cam";
    camera.position = media::kCapturePositionBack;
    config.devices.push_back(camera);
    media::SetCaptureConfig(config);
    s_FactoryCalls = 0;
    RegisterCaptureTextureName("Screen Capture", true, &MakeCaptureTexture);
    // A name a camera has already is not listed twice.
    RegisterCaptureTextureName("Cam", false, &MakeCaptureTexture);
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallProbe("Registered"), "Cam/False|Screen Capture/True|Screen Capture 32x16") << log.console();
    EXPECT_EQ(s_FactoryCalls, 1);
    RegisterCaptureTextureName("Screen Capture", true, nullptr);
    RegisterCaptureTextureName("Cam", false, nullptr);
    EXPECT_FALSE(IsRegisteredCaptureTextureName("Screen Capture"));
    EXPECT_EQ(CallProbe("Registered"), "Cam/False|Screen Capture 32x16");
    EXPECT_EQ(s_FactoryCalls, 1);
}

TEST_P(WebCamBindingGLTest, SyntheticCamerasAreListedAndTheirFramesRead)
{
    media::CaptureConfig config;
    for (int position : {media::kCapturePositionBack, media::kCapturePositionFront})
    {
        media::CaptureDeviceDesc camera;
        camera.localizedName = "Cam";
        camera.position = position;
        camera.width = 64;
        camera.height = 48;
        config.devices.push_back(camera);
    }
    media::SetCaptureConfig(config);
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallProbe("Devices"), "Cam/False|Cam 1/True|Cam 640x480 24") << log.console();
    EXPECT_EQ(CallProbe("StartPlaying"), "Cam 1|True") << log.console();
    WebCamTexture* texture = Playing();
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->GetController());
    for (int i = 0; i < 2000 && !texture->GetController()->IsUpdated(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    BaseVideoTexture::UpdateVideoTextures();
    // White, then yellow; after Stop the reads are refused again.
    EXPECT_EQ(CallProbe("ReadFrame"), "True|3072|255,255,255|255,255,0|1,1,1,1|1,1,0,1|True|0,0,0,0")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Cannot get pixels when webcam is not running"), 1);
}

INSTANTIATE_TEST_SUITE_P(GLES, WebCamBindingGLTest, ::testing::Values(2, 3));
} // namespace
