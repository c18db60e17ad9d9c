/*
 * Turns a pending screenshot request into a PNG file. The pixels are gathered on the calling
 * thread, which reads the finished frame once for a super size below 2 and otherwise renders the
 * scene again, s x s times, with altered cameras and textures that are put back afterwards.
 * Conversion and saving then go to one reused writer thread, which receives a heap-allocated job
 * and frees it. A new capture waits for the previous save, so at most one job is in flight.
 */
#include "Classes/Screenshot.h"

#include <cmath>
#include <cstring>
#include <list>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gui/FrameGUI.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/ScreenshotRequest.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/images/Image.h"

namespace
{
struct SaveJob
{
    core::string path;
    Image image;
};

Thread* s_WriterThread = nullptr;

// Created by the first successful capture and kept for reuse. There is no lock around the
// creation, so calls must come from one thread.
Thread& WriterThread()
{
    if (s_WriterThread == nullptr)
    {
        s_WriterThread = new Thread();
        s_WriterThread->SetName("Screenshot");
    }
    return *s_WriterThread;
}

int WriteScreenshotJob(void* userData)
{
    // Takes ownership of the job, whether it runs on the writer thread or directly in the caller.
    SaveJob* job = static_cast<SaveJob*>(userData);
    // Captures arrive as RGBA; dropping alpha keeps whatever the frame left in that channel from
    // making the PNG see-through.
    if (job->image.GetFormat() != kTexFormatRGB24)
        job->image.ReformatImage(job->image.GetWidth(), job->image.GetHeight(), kTexFormatRGB24);
    if (!SaveImageAsPNG(job->image, job->path))
        LogMessage("Failed to store screen shot", 0, "", 239, 1);
    delete job;
    return 0;
}

// The frame's window rectangle read into image.
bool ReadFrame(Image& image, const Rectf& window)
{
    // No device counts as a failed read. The size comes from the image, not from the window, so
    // the caller must have allocated it at the window's size.
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    return device != nullptr && device->CaptureScreenshot(int(window.x), int(window.y), image.GetWidth(),
                                                          image.GetHeight(), image.GetImageData());
}

struct CameraEntry
{
    // Held through PPtr instead of a raw pointer, so a camera destroyed during the renders can be
    // skipped by the null tests below.
    PPtr<Camera> camera;
    Rectf viewport;
};

struct TextureEntry
{
    PPtr<Texture> texture;
    float mipBias;
};

// s x s renders with the cameras' projections shifted by sub-pixel offsets, tiled into result.
void CaptureSuperSized(Image& result, int width, int height, int s, const Rectf& window)
{
    Image tile(width, height, kTexFormatRGBA32);
    RenderManager& manager = *GetRenderManager();

    std::vector<CameraEntry> cameras;
    std::list<Camera*> all;
    manager.GetAllCameras(all);
    for (Camera* camera : all)
        cameras.push_back(CameraEntry{PPtr<Camera>(camera), camera->GetNormalizedViewportRect()});

    std::vector<TextureEntry> textures;
    DynamicArray<Object*> objects;
    Object::FindAllDerivedObjectPointers(Texture::GetClassIDStatic(), objects, false);
    // The output has s times the pixels per axis, which calls for mip levels log2(s) finer, and
    // one more level is added for sharpness. For s = 4 the bias drops by 1 + 2 = 3.
    const float biasDrop = 1.0F + std::log2(float(s));
    for (Object* object : objects)
    {
        Texture* texture = static_cast<Texture*>(object);
        textures.push_back(TextureEntry{PPtr<Texture>(texture), texture->GetMipMapBias()});
        if (texture->HasMipMap())
        {
            texture->SetMipMapBias(texture->GetMipMapBias() - biasDrop);
            texture->ApplySettings();
        }
    }
    int minAniso = 0, maxAniso = 0;
    Texture::GetGlobalAnisotropicFilteringLimits(minAniso, maxAniso);
    Texture::SetGlobalAnisotropicFilteringLimits(16, 16);

    for (int v = 0; v < s; ++v)
    {
        for (int j = 0; j < s; ++j)
        {
            for (CameraEntry& entry : cameras)
            {
                Camera* camera = entry.camera;
                if (camera == nullptr)
                    continue;
                // Starts each pass from the camera's own projection; otherwise the offsets of
                // earlier passes would add up.
                camera->ResetProjectionMatrix();
                Matrix4x4f projection = camera->GetProjectionMatrix();
                const Rectf pixels = camera->GetPixelRect();
                // Clip space is 2 units wide, so dividing by half the pixel width turns a fraction
                // of a pixel into clip units. With s = 2 and a width of 800, j = 0 gives -0.5 /
                // 400 = -0.00125 and j = 1 gives 0.
                const float dx = (float(j) / float(s) - 0.5F) / (pixels.width * 0.5F);
                const float dy = (float(v) / float(s) - 0.5F) / (pixels.height * 0.5F);
                // An orthographic projection is shifted through its translation column. A
                // perspective one is shifted through the column multiplied by view z; the later
                // division by -z flips the sign, hence += there and -= here for the same movement.
                if (camera->GetOrthographic())
                {
                    projection.m_Data[12] -= dx;
                    projection.m_Data[13] -= dy;
                }
                else
                {
                    projection.m_Data[8] += dx;
                    projection.m_Data[9] += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
            GetFrameRendering().RenderCameras();
            GetFrameGUI().Repaint();
            // The overlay canvases (the render step's slot after the cameras).
            if (PlayerLoopCallback overlays = GetPlayerLoopCallbacks().spare16)
                overlays();
            ReadFrame(tile, window);
            for (int y = 0; y < height; ++y)
            {
                const uint8_t* source = tile.GetRowPtr(y);
                // Each source row owns a block of s target rows, and pass v fills one of them:
                // with s = 2, y = 3 and v = 1 it is row 7.
                uint8_t* target = result.GetRowPtr(y * s + v);
                // Passes interleave instead of lying side by side: with s = 2 and j = 1, source
                // pixel 5 goes to column 11, at 4 bytes a pixel.
                for (int x = 0; x < width; ++x)
                    memcpy(target + 4 * (x * s + j), source + 4 * x, 4);
            }
        }
    }

    Texture::SetGlobalAnisotropicFilteringLimits(minAniso, maxAniso);
    for (TextureEntry& entry : textures)
    {
        if (Texture* texture = entry.texture)
        {
            texture->SetMipMapBias(entry.mipBias);
            texture->ApplySettings();
        }
    }
    for (CameraEntry& entry : cameras)
    {
        if (Camera* camera = entry.camera)
        {
            camera->SetNormalizedViewportRect(entry.viewport);
            camera->ResetProjectionMatrix();
        }
    }
}
} // namespace

void CapturePendingScreenshot()
{
    const ScreenshotRequest* request = GetPendingScreenshot();
    if (request == nullptr)
        return;
    RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const int width = int(window.width);
    const int height = int(window.height);
    const int s = request->superSize;

    Image* image = nullptr;
    // An empty window leaves image null and ends in the failure message below.
    if (width > 0 && height > 0)
    {
        if (s < 2)
        {
            image = new Image(width, height, kTexFormatRGBA32);
            if (!ReadFrame(*image, window))
            {
                delete image;
                image = nullptr;
            }
        }
        else if (manager != nullptr)
        {
            // Memory grows with the square of s: an 800 x 600 window at s = 4 needs 3200 x 2400 x
            // 4 = 30,720,000 bytes.
            image = new Image(width * s, height * s, kTexFormatRGBA32);
            CaptureSuperSized(*image, width, height, s, window);
        }
    }

    if (image != nullptr)
    {
        // The job must stand on its own, because the request is cleared below while the writer may
        // still be running.
        SaveJob* job = new SaveJob{request->path.c_str(), std::move(*image)};
        delete image;
        Thread& writer = WriterThread();
        // The thread object is reused, so the previous save has to end first; screenshots in quick
        // succession stall the frame here.
        writer.WaitForExit(false);
        // Without its thread (the machine's limit) the shot is written here, the frame waiting for it.
        if (!writer.Run(&WriteScreenshotJob, job))
            WriteScreenshotJob(job);
    }
    else
        LogMessage("Failed to capture screen shot", 0, "", 513, 1);

    // Reached on failure too, so a failed capture is not tried again on the next frame.
    ClearPendingScreenshot();
}

void WaitForScreenshotWriter()
{
    // No thread means no save was ever started, so there is nothing to wait for.
    if (s_WriterThread != nullptr)
        s_WriterThread->WaitForExit(false);
}
