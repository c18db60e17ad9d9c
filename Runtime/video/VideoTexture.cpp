#include "Runtime/video/VideoTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/video/CameraDevices.h"
#include "Runtime/video/CaptureController.h"

namespace
{
const int kLogModeWarning = 0x200;
const uint32_t kFillerPixel = 255; // first byte 0xFF, the other three 0
// Filler images up to this many 16-byte blocks are built on the stack.
const int kStackFillerBlocks = 124;

std::vector<BaseVideoTexture*>& Registry()
{
    static std::vector<BaseVideoTexture*> s_Textures;
    return s_Textures;
}

ScreenOrientationQuery s_OrientationQuery = nullptr;

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

int ActiveColorSpace(const Texture& texture)
{
    return texture.GetActiveTextureColorSpace();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// BaseVideoTexture

BaseVideoTexture::BaseVideoTexture(int memLabel, int creationMode)
    : Texture(memLabel, creationMode), m_ImageBuffer(nullptr), m_ImageAllocation(nullptr), m_VideoWidth(16),
      m_VideoHeight(16), m_TextureWidth(16), m_TextureHeight(16), m_BufferRowWidth(0), m_BufferRows(0),
      m_IsPlaying(false), m_DidUpdateThisFrame(false), m_IsReadable(true), m_DeviceTextureMade(false)
{
    Registry().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseImageBuffer();
    std::vector<BaseVideoTexture*>& registry = Registry();
    std::vector<BaseVideoTexture*>::iterator found = std::find(registry.begin(), registry.end(), this);
    if (found != registry.end())
        registry.erase(found);
    if (m_DeviceTextureMade)
    {
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->DeleteTexture(int(GetTextureID()));
        m_DeviceTextureMade = false;
    }
}

void BaseVideoTexture::ReleaseImageBuffer()
{
    if (m_ImageAllocation != nullptr)
        FreeWithLabel(m_ImageAllocation, GetAllocationLabel());
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = Texture::IsNonPowerOfTwoAllowed(false);
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    m_BufferRowWidth = std::min(width + (width < m_TextureWidth ? 1 : 0), m_TextureWidth);
    m_BufferRows = std::min(height + (height < m_TextureHeight ? 1 : 0), m_TextureHeight);

    ReleaseImageBuffer();
    if (m_IsReadable)
    {
        // One row more is reserved in front of the buffer; the sizes are checked in 32 bits.
        uint32_t rows = 0, pixels = 0, bytes = 0;
        if (__builtin_add_overflow(uint32_t(m_BufferRows), 1u, &rows))
        {
            VELTO_LOG_ERROR("integer overflow in addition");
            return;
        }
        if (__builtin_mul_overflow(rows, uint32_t(m_BufferRowWidth), &pixels) ||
            __builtin_mul_overflow(pixels, 4u, &bytes))
        {
            VELTO_LOG_ERROR("integer overflow in multiplication");
            return;
        }
        m_ImageAllocation =
            static_cast<uint32_t*>(MallocWithLabel(bytes, 16, GetAllocationLabel(), 0, __FILE__, __LINE__));
        if (m_ImageAllocation == nullptr)
            return;
        std::fill(m_ImageAllocation, m_ImageAllocation + pixels, kFillerPixel);
        m_ImageBuffer = m_ImageAllocation + m_BufferRowWidth;
    }
    CreateDeviceTexture(false);
}

void BaseVideoTexture::UploadFullTexture(const uint32_t* pixels)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    if (m_DeviceTextureMade)
        device->DeleteTexture(int(GetTextureID()));
    const int size = m_TextureWidth * m_TextureHeight * 4;
    device->UploadTexture2D(int(GetTextureID()), kTextureDimension2D,
                            reinterpret_cast<const uint8_t*>(pixels), size, m_TextureWidth, m_TextureHeight,
                            GetBufferTextureFormat(), 1, 0, 0, 0, ActiveColorSpace(*this));
    m_DeviceTextureMade = true;
    RegisterTextureID(GetTextureID(), this);
}

void BaseVideoTexture::CreateDeviceTexture(bool uploadFrameNow)
{
    if (m_IsReadable)
    {
        if (m_ImageBuffer != nullptr && m_BufferRowWidth == m_TextureWidth && m_BufferRows == m_TextureHeight)
        {
            UploadFullTexture(m_ImageBuffer);
        }
        else
        {
            const size_t count = size_t(m_TextureWidth) * size_t(m_TextureHeight);
            uint32_t stackPixels[kStackFillerBlocks * 4];
            std::vector<uint32_t> heapPixels;
            uint32_t* filler = stackPixels;
            if ((count * 4 + 3) / 16 > size_t(kStackFillerBlocks))
            {
                heapPixels.assign(count, kFillerPixel);
                filler = heapPixels.data();
            }
            else
            {
                std::fill(stackPixels, stackPixels + count, kFillerPixel);
            }
            UploadFullTexture(filler);
            if (uploadFrameNow)
                UploadVideoFrame();
        }
        m_DidUpdateThisFrame = true;
    }
    m_TextureSettings.m_FilterMode = 1;
    m_TextureSettings.m_WrapMode = 1;
    m_TextureSettings.m_Aniso = 1;
    if (GetGfxDeviceUnchecked() != nullptr)
        m_TextureSettings.Apply(int(GetTextureID()), kTextureDimension2D, false, ActiveColorSpace(*this));
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadVideoFrame()
{
    if (m_ImageBuffer == nullptr)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    const int rowWidth = m_BufferRowWidth;
    if (m_VideoHeight < m_BufferRows && m_BufferRows > 1)
        memcpy(m_ImageBuffer + size_t(m_VideoHeight) * size_t(rowWidth),
               m_ImageBuffer + size_t(m_VideoHeight - 1) * size_t(rowWidth), size_t(rowWidth) * 4);
    if (m_VideoWidth < rowWidth && rowWidth > 1)
        for (int row = 0; row < m_BufferRows; ++row)
        {
            uint32_t* line = m_ImageBuffer + size_t(row) * size_t(rowWidth);
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->UploadTextureSubData2D(int(GetTextureID()), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                       rowWidth * m_BufferRows * 4, 0, 0, 0, rowWidth, m_BufferRows,
                                       GetBufferTextureFormat(), ActiveColorSpace(*this));
    m_DidUpdateThisFrame = true;
}

bool BaseVideoTexture::SetReadable(bool readable)
{
    if (!MayChangeReadable(readable))
        return false;
    m_IsReadable = readable;
    return true;
}

bool BaseVideoTexture::ExtractImage(ImageRef& destination, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    ImageRef source(m_VideoWidth, m_VideoHeight, m_BufferRowWidth * 4, GetBufferTextureFormat(),
                    reinterpret_cast<uint8_t*>(m_ImageBuffer));
    destination.BlitImage(source);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // A copy: an update may create or destroy textures.
    const std::vector<BaseVideoTexture*> textures = Registry();
    for (BaseVideoTexture* texture : textures)
    {
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = Registry();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = Registry();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

// ---------------------------------------------------------------------------------------------
// BaseWebCamTexture, WebCamTexture

BaseWebCamTexture::BaseWebCamTexture(int memLabel, int creationMode)
    : BaseVideoTexture(memLabel, creationMode), m_RequestedWidth(0), m_RequestedHeight(0),
      m_RequestedFPS(0.0f)
{
}

WebCamTexture::WebCamTexture(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_CaptureSetUp(false), m_Controller(nullptr)
{
}

WebCamTexture::~WebCamTexture()
{
    if (m_Controller != nullptr)
    {
        m_Controller->Stop();
        delete m_Controller;
        m_Controller = nullptr;
    }
}

void WebCamTexture::InitCapture()
{
    const int device = FindCameraDevice(m_DeviceName);
    if (device < 0)
        return;
    m_Controller = new CaptureController();
    m_CaptureSetUp = m_Controller->InitCapture(device, m_RequestedWidth, m_RequestedHeight,
                                               int(m_RequestedFPS), IsReadable());
    if (!m_CaptureSetUp)
        Stop();
}

void WebCamTexture::Play()
{
    if (!m_CaptureSetUp)
        InitCapture();
    if (m_CaptureSetUp)
        m_Controller->Start();
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_CaptureSetUp && m_Controller != nullptr)
        m_Controller->Pause();
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_Controller != nullptr)
    {
        m_Controller->Stop();
        delete m_Controller;
        m_Controller = nullptr;
        m_CaptureSetUp = false;
        ReleaseImageBuffer();
    }
    BaseVideoTexture::Stop();
}

void WebCamTexture::Update()
{
    if (m_Controller == nullptr || !m_Controller->IsUpdated())
        return;
    if (m_Controller->NeedInitTexture())
    {
        int width = 0, height = 0;
        m_Controller->GetFrameSize(width, height);
        InitVideoMemory(width, height);
        if (IsReadable() && GetImageBuffer() != nullptr)
            m_Controller->InitTexture(GetImageBuffer(), GetBufferRowWidth(), GetBufferRows());
        else
            m_Controller->InitTexture(nullptr, 0, 0);
    }
    // Takes the newest frame and clears the new-frame flag under the capture lock.
    m_Controller->UpdateTexture(GetTextureID());
    UploadVideoFrame();
}

int WebCamTexture::GetVideoRotationAngle() const
{
    const int orientation = s_OrientationQuery != nullptr ? s_OrientationQuery() : 0;
    const bool front = m_Controller != nullptr && m_Controller->IsFrontFacing();
    switch (orientation)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        return 0;
    }
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return m_Controller != nullptr && m_Controller->HasTextureCacheTexture();
}

bool WebCamTexture::MayChangeReadable(bool requested) const
{
    if (IsPlaying())
    {
        VELTO_LOG_ERROR("Can't change readable state while already playing.");
        return false;
    }
    // This host has no texture cache: only the readable road exists.
    if (requested)
        return true;
    LogMessage("Can't change readable state because CVOpenGLESTextureCache is not supported.", 0, "",
               __LINE__, kLogModeWarning);
    return false;
}

void SetVideoScreenOrientationQuery(ScreenOrientationQuery query)
{
    s_OrientationQuery = query;
}

void RegisterVideoClasses()
{
    AttachBuiltClass(WebCamTexture::GetClassIDStatic(), &DescribeBuiltClass<WebCamTexture>);
}
