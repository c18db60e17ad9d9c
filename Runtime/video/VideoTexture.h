#pragma once
// Textures whose pixels come from a moving picture. A video texture keeps the picture in a CPU
// image buffer (when readable), sizes a device texture that may be larger than the picture (the
// next power of two without non-power-of-two support, with a one-pixel border that repeats the
// picture's edge) and uploads each new frame as a sub-image. Every video texture sits in the video
// texture registry, which the audio module walks each frame, on level loads and at quit.
// WebCamTexture (158) is the camera kind, fed by a CaptureController. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/textures/Texture.h"

class CaptureController;

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(int memLabel, int creationMode);
    ~BaseVideoTexture() override;

    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void UnusedOperation1(int) {}
    virtual void UnusedOperation2(int) {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const { return 5; }
    virtual bool MayChangeReadable(bool requested) const
    {
        (void)requested;
        return true;
    }

    int GetRuntimeMemorySize() const override
    {
        const int64_t bytes = int64_t(m_TextureWidth) * m_TextureHeight * 4;
        return bytes < 0x7FFFFFFF ? int(bytes) : 0x7FFFFFFF;
    }
    int GetDimension() const override { return kTextureDimension2D; }
    bool ExtractImage(ImageRef& destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    int GetGLWidth() const override { return m_TextureWidth; }
    int GetGLHeight() const override { return m_TextureHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void InitVideoMemory(int width, int height);
    void UploadVideoFrame();
    void ReleaseImageBuffer();
    // True when the texture accepted the new state.
    bool SetReadable(bool readable);
    bool IsReadable() const { return m_IsReadable; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }

    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferRowWidth() const { return m_BufferRowWidth; }
    int GetBufferRows() const { return m_BufferRows; }

    // The registry walks of the audio module.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();

private:
    void CreateDeviceTexture(bool uploadFrameNow);
    void UploadFullTexture(const uint32_t* pixels);

    uint32_t* m_ImageBuffer;     // m_BufferRows rows of m_BufferRowWidth pixels
    uint32_t* m_ImageAllocation; // with one reserved row in front of the buffer
    int m_VideoWidth, m_VideoHeight;
    int m_TextureWidth, m_TextureHeight;
    int m_BufferRowWidth, m_BufferRows;
    bool m_IsPlaying;
    bool m_DidUpdateThisFrame;
    bool m_IsReadable;
    bool m_DeviceTextureMade;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(int memLabel, int creationMode);
    virtual bool IsCaptureSetUp() const = 0;

    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDeviceName() const { return m_DeviceName; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDeviceName(const std::string& name) { m_DeviceName = name; }

protected:
    int32_t m_RequestedWidth;
    int32_t m_RequestedHeight;
    float m_RequestedFPS;
    std::string m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
    DECLARE_OBJECT_CLASS(WebCamTexture, BaseWebCamTexture)
public:
    WebCamTexture(int memLabel, int creationMode);
    ~WebCamTexture() override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override { return 14; }
    bool MayChangeReadable(bool requested) const override;
    bool IsCaptureSetUp() const override { return m_CaptureSetUp; }
    // A capture controller exists.
    bool IsRunning() const { return m_Controller != nullptr; }
    CaptureController* GetController() const { return m_Controller; }

private:
    void InitCapture();

    bool m_CaptureSetUp;
    CaptureController* m_Controller;
};

// The screen manager's current orientation code (1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right), installed by the layer that owns it; without one the angle is 0.
typedef int (*ScreenOrientationQuery)();
void SetVideoScreenOrientationQuery(ScreenOrientationQuery query);

// Attaches WebCamTexture's row of the class table.
void RegisterVideoClasses();
