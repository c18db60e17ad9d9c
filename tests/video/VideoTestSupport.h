#pragma once
// Shared by the video tests: the class table with the texture and video classes attached, and
// synthetic cameras for the capture stand-in.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/media/CameraCapture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/video/VideoTexture.h"

inline void EnsureVideoClassesRegistered()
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

inline media::CaptureDeviceDesc Camera(const std::string& name, int position = media::kCapturePositionBack,
                                       int width = 640, int height = 480)
{
    media::CaptureDeviceDesc camera;
    camera.localizedName = name;
    camera.position = position;
    camera.width = width;
    camera.height = height;
    return camera;
}

// Installs cameras for the test's lifetime; the default (class present, none) afterwards.
class ScopedCameras
{
public:
    explicit ScopedCameras(std::vector<media::CaptureDeviceDesc> cameras, bool classPresent = true,
                           bool has1080p = true)
    {
        media::CaptureConfig config;
        config.classPresent = classPresent;
        config.has1920x1080Preset = has1080p;
        config.devices = std::move(cameras);
        media::SetCaptureConfig(config);
    }
    ~ScopedCameras() { media::SetCaptureConfig(media::CaptureConfig()); }
};

// The synthetic picture of a frame as BGRA words, top row first.
inline std::vector<uint32_t> Pattern(int width, int height, int frame)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    media::DrawTestPattern(reinterpret_cast<uint8_t*>(pixels.data()), width, height, frame);
    return pixels;
}
