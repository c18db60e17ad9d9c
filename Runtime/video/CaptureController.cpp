#include "Runtime/video/CaptureController.h"

#include <cstring>
#include <utility>

#include "Runtime/video/CameraDevices.h"

CaptureController::CaptureController()
    : m_Session(nullptr), m_ImageBuffer(nullptr), m_BufferRowWidth(0), m_BufferRows(0),
      m_TextureCacheSet(false), m_IsFrontFacing(false), m_Readable(true), m_Width(0), m_Height(0),
      m_IsUpdated(false)
{
}

CaptureController::~CaptureController()
{
    Stop();
}

bool CaptureController::InitCapture(int deviceIndex, int width, int height, int fps, bool readable)
{
    (void)height;
    Stop();
    m_ImageBuffer = nullptr;
    m_BufferRowWidth = m_BufferRows = 0;
    m_TextureCacheSet = false;
    m_Readable = readable;
    {
        Mutex::AutoLock lock(m_Lock);
        m_Width = m_Height = 0;
        m_IsUpdated = false;
        m_Ready.clear();
    }
    m_Session = new media::CaptureSession();
    if (!m_Session->AddInput(deviceIndex))
    {
        delete m_Session;
        m_Session = nullptr;
        return false;
    }
    m_IsFrontFacing = m_Session->IsFrontFacing();
    if (m_Session->LockDeviceForConfiguration())
    {
        if (m_Session->CanSetActiveMinFrameDuration())
        {
            const std::vector<media::FrameRateRange>& ranges = m_Session->GetFrameRateRanges();
            const int chosen = ChooseFrameRateRange(double(fps), ranges);
            if (chosen >= 0)
            {
                const media::FrameRateRange& range = ranges[size_t(chosen)];
                m_Session->SetActiveMinFrameDuration(1.0 / range.maxFrameRate);
                if (m_Session->CanSetActiveMaxFrameDuration())
                    m_Session->SetActiveMaxFrameDuration(1.0 / range.minFrameRate);
            }
        }
        else if (fps > 0)
        {
            m_Session->SetOutputMinFrameDuration(1.0 / double(fps));
        }
        m_Session->UnlockDevice();
    }
    // Without a texture cache every frame takes the readable road.
    m_Session->SetSampleDelegate(&CaptureController::OnSample, this, "cameraQueue");
    int count = 0;
    const CapturePresetRow* table = GetCapturePresetTable(count);
    const int row = ChooseCapturePreset(width, *m_Session);
    if (row >= 0)
        m_Session->SetPreset(table[row].preset);
    return true;
}

void CaptureController::InitTexture(uint32_t* imageBuffer, int rowWidth, int rows)
{
    if (imageBuffer != nullptr && rowWidth > 0 && rows > 0)
    {
        m_ImageBuffer = imageBuffer;
        m_BufferRowWidth = rowWidth;
        m_BufferRows = rows;
        m_TextureCacheSet = false;
    }
    else
    {
        m_ImageBuffer = nullptr;
        m_BufferRowWidth = m_BufferRows = 0;
        // The cache would be made on the main display's context; this host has none to make.
        m_TextureCacheSet = true;
    }
}

void CaptureController::OnSample(void* user, const uint8_t* bgra, int width, int height, int rowBytes)
{
    CaptureController& self = *static_cast<CaptureController*>(user);
    if (width <= 0 || height <= 0 || rowBytes < width * 4)
        return;
    // Bottom row first, in a buffer of the frame's own size: nothing the main thread reads.
    self.m_Back.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        memcpy(&self.m_Back[size_t(height - 1 - y) * size_t(width)], bgra + size_t(y) * size_t(rowBytes),
               size_t(width) * 4);
    Mutex::AutoLock lock(self.m_Lock);
    std::swap(self.m_Back, self.m_Ready);
    self.m_Width = width;
    self.m_Height = height;
    self.m_IsUpdated = true;
}

void CaptureController::CopyNewestFrame()
{
    Mutex::AutoLock lock(m_Lock);
    m_IsUpdated = false;
    if (m_ImageBuffer == nullptr || m_Ready.empty())
        return;
    const int rows = m_Height < m_BufferRows ? m_Height : m_BufferRows;
    const int columns = m_Width < m_BufferRowWidth ? m_Width : m_BufferRowWidth;
    for (int y = 0; y < rows; ++y)
        memcpy(m_ImageBuffer + size_t(y) * size_t(m_BufferRowWidth), &m_Ready[size_t(y) * size_t(m_Width)],
               size_t(columns) * 4);
}

void CaptureController::UpdateTexture(uint32_t textureID)
{
    (void)textureID;
    CopyNewestFrame();
}

bool CaptureController::IsUpdated() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_IsUpdated;
}

void CaptureController::GetFrameSize(int& width, int& height) const
{
    Mutex::AutoLock lock(m_Lock);
    width = m_Width;
    height = m_Height;
}

void CaptureController::Start()
{
    if (m_Session != nullptr)
        m_Session->StartRunning();
}

void CaptureController::Pause()
{
    if (m_Session != nullptr)
        m_Session->StopRunning();
}

void CaptureController::Stop()
{
    if (m_Session == nullptr)
        return;
    // Joins the capture queue: no frame arrives after this.
    m_Session->StopRunning();
    delete m_Session;
    m_Session = nullptr;
    m_ImageBuffer = nullptr;
}
