#pragma once
// One capture session for a playing camera texture: the device input, the video data output with
// its sample delegate on the serial queue "cameraQueue", the frame rate and session preset chosen
// for the request. Frames are double-buffered: the queue turns each frame upside down into a back
// buffer of the frame's own size and swaps it in under the lock; the main thread copies the
// newest frame into the texture's image buffer under the same lock, clipped to the buffer's rows
// and columns, so an upload never sees a half-written frame and a frame of another size never
// writes past the buffer. No texture cache exists on this host: a controller without an image
// buffer keeps no texture.
#include <cstdint>
#include <vector>

#include "Host/media/CameraCapture.h"
#include "Runtime/core/threads/Mutex.h"

class CaptureController
{
public:
    CaptureController();
    ~CaptureController();
    CaptureController(const CaptureController&) = delete;
    CaptureController& operator=(const CaptureController&) = delete;

    // (device index, requested width and height, frames per second, readable) -> set up.
    bool InitCapture(int deviceIndex, int width, int height, int fps, bool readable);
    // Neither a texture cache nor an image buffer yet.
    bool NeedInitTexture() const { return !m_TextureCacheSet && m_ImageBuffer == nullptr; }
    // With a buffer (rows of rowWidth pixels), frames go there; without, the texture cache road,
    // which this host does not have.
    void InitTexture(uint32_t* imageBuffer, int rowWidth, int rows);
    // Main thread: the newest frame into the image buffer (texture id: the cache road's target).
    void UpdateTexture(uint32_t textureID);
    bool IsUpdated() const;
    void GetFrameSize(int& width, int& height) const;
    bool IsFrontFacing() const { return m_IsFrontFacing; }
    // The texture cache's current texture: none here.
    bool HasTextureCacheTexture() const { return false; }

    void Start();
    void Pause();
    void Stop();

    media::CaptureSession* GetSession() { return m_Session; }

private:
    static void OnSample(void* user, const uint8_t* bgra, int width, int height, int rowBytes);
    void CopyNewestFrame();

    media::CaptureSession* m_Session;
    uint32_t* m_ImageBuffer;
    int m_BufferRowWidth, m_BufferRows;
    bool m_TextureCacheSet;
    bool m_IsFrontFacing;
    bool m_Readable;

    // The capture queue alone writes m_Back; m_Ready and the fields after it are guarded.
    std::vector<uint32_t> m_Back;
    mutable Mutex m_Lock;
    std::vector<uint32_t> m_Ready;
    int m_Width, m_Height;
    bool m_IsUpdated;
};
