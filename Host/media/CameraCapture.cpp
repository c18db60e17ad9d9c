/*
 * Simulates camera capture: a worker thread draws a test pattern at a fixed interval and hands
 * each picture to a callback. AddInput picks a device out of the process-wide configuration and
 * copies its picture size into the Worker; StartRunning then settles the interval and starts the
 * thread, and StopRunning wakes and joins it. What the thread shares with callers sits in the
 * Worker behind its lock, while the device index, preset and durations stay in the session and
 * take effect, if at all, when it starts.
 */
#include "Host/media/CameraCapture.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace media
{
namespace
{
// Sessions keep an index into this configuration, not a copy of the device, so the list must not
// shrink while a session exists.
CaptureConfig& Config()
{
    static CaptureConfig s_Config;
    return s_Config;
}

const double kDefaultFrameDuration = 1.0 / 30.0;

struct Colour
{
    uint8_t r, g, b;
};
const Colour kBars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
} // namespace

void SetCaptureConfig(const CaptureConfig& config)
{
    Config() = config;
}

const CaptureConfig& GetCaptureConfig()
{
    return Config();
}

void DrawTestPattern(uint8_t* bgra, int width, int height, int frame)
{
    const int barsHeight = height - height / 8;
    // Both minimums are 1: a picture narrower than eight pixels still gets a block, and the modulo
    // below has no zero divisor. At 640x480 the bars take 420 rows, barWidth is 80 and travel 560,
    // so frame 8 puts the block at x = 80 and frame 56 wraps it to 0.
    const int barWidth = width / 8 > 0 ? width / 8 : 1;
    const int travel = width - barWidth > 0 ? width - barWidth : 1;
    const int blockX = int((int64_t(frame) * barWidth / 8) % travel);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = bgra + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = row + size_t(x) * 4;
            if (y < barsHeight)
            {
                // Since x stays below width the index stays within 0 to 7: at width 640, x = 79
                // gives bar 0 and x = 80 gives bar 1.
                const Colour& c = kBars[(x * 8) / width];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
            else
            {
                const uint8_t grey = (x >= blockX && x < blockX + barWidth) ? 255 : 96;
                p[0] = p[1] = p[2] = grey;
            }
            p[3] = 255;
        }
    }
}

struct CaptureSession::Worker
{
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    bool running = false;
    bool quit = false;
    int width = 0, height = 0;
    int frame = 0;
    int delivered = 0;
    double interval = kDefaultFrameDuration;
    CaptureSampleCallback callback = nullptr;
    void* user = nullptr;
    // Used by Deliver without the lock, so only one thread may be in Deliver at a time. The
    // callback's pointer leads in here and the next frame overwrites it.
    std::vector<uint8_t> pixels;

    // One frame: drawn and handed to the delegate outside the lock.
    void Deliver()
    {
        int w, h, number;
        CaptureSampleCallback cb;
        void* data;
        {
            // A snapshot, so that a size or delegate change cannot split one frame, and so that
            // the callback may call back into methods that take this non-recursive lock.
            std::lock_guard<std::mutex> guard(lock);
            w = width;
            h = height;
            number = frame++;
            cb = callback;
            data = user;
        }
        pixels.resize(size_t(w) * size_t(h) * 4);
        DrawTestPattern(pixels.data(), w, h, number);
        if (cb != nullptr)
            cb(data, pixels.data(), w, h, w * 4);
        std::lock_guard<std::mutex> guard(lock);
        // Counted once the callback has returned, and also when there is no callback.
        ++delivered;
    }

    // The first frame goes out before any wait, so even a session stopped at once delivers one.
    // The interval is waited on top of the drawing and callback time, which makes the real rate a
    // little lower than 1 / interval.
    void Loop()
    {
        for (;;)
        {
            Deliver();
            std::unique_lock<std::mutex> guard(lock);
            const auto wait = std::chrono::duration<double>(interval);
            // The predicate ignores spurious wake-ups, and returns at once if quit was set while a
            // frame was being delivered and the notification had no waiter.
            wake.wait_for(guard, wait, [this] { return quit; });
            if (quit)
                return;
        }
    }
};

CaptureSession::CaptureSession()
    : m_Worker(new Worker), m_DeviceIndex(-1), m_Preset(-1), m_ActiveMinFrameDuration(0.0),
      m_ActiveMaxFrameDuration(0.0), m_OutputMinFrameDuration(0.0)
{
}

CaptureSession::~CaptureSession()
{
    // The thread works on m_Worker, so it has to be joined before the delete.
    StopRunning();
    delete m_Worker;
}

bool CaptureSession::AddInput(int deviceIndex)
{
    const std::vector<CaptureDeviceDesc>& devices = Config().devices;
    // The sign is tested before the cast to size_t, and the range before the element is read. A
    // refused index leaves the earlier input in place.
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size() ||
        !devices[size_t(deviceIndex)].canMakeInput)
        return false;
    m_DeviceIndex = deviceIndex;
    // Written without the lock, hence only while the worker thread is not running.
    m_Worker->width = devices[size_t(deviceIndex)].width;
    m_Worker->height = devices[size_t(deviceIndex)].height;
    return true;
}

bool CaptureSession::LockDeviceForConfiguration()
{
    return m_DeviceIndex >= 0 && Config().devices[size_t(m_DeviceIndex)].canLockForConfiguration;
}

void CaptureSession::UnlockDevice() {}

bool CaptureSession::CanSetActiveMinFrameDuration() const
{
    return m_DeviceIndex >= 0 && Config().devices[size_t(m_DeviceIndex)].canSetActiveMinFrameDuration;
}

bool CaptureSession::CanSetActiveMaxFrameDuration() const
{
    return m_DeviceIndex >= 0 && Config().devices[size_t(m_DeviceIndex)].canSetActiveMaxFrameDuration;
}

const std::vector<FrameRateRange>& CaptureSession::GetFrameRateRanges() const
{
    // Static, so that the returned reference stays valid for a session without an input.
    static const std::vector<FrameRateRange> s_None;
    return m_DeviceIndex >= 0 ? Config().devices[size_t(m_DeviceIndex)].frameRateRanges : s_None;
}

void CaptureSession::SetActiveMinFrameDuration(double seconds)
{
    m_ActiveMinFrameDuration = seconds;
}

void CaptureSession::SetActiveMaxFrameDuration(double seconds)
{
    m_ActiveMaxFrameDuration = seconds;
}

void CaptureSession::SetOutputMinFrameDuration(double seconds)
{
    m_OutputMinFrameDuration = seconds;
}

bool CaptureSession::IsFrontFacing() const
{
    return m_DeviceIndex >= 0 && Config().devices[size_t(m_DeviceIndex)].position == kCapturePositionFront;
}

bool CaptureSession::CanSetPreset(int preset) const
{
    if (preset == kCapturePreset1920x1080)
        return Config().has1920x1080Preset;
    return preset >= 0 && preset < kCapturePresetCount;
}

void CaptureSession::SetSampleDelegate(CaptureSampleCallback callback, void* user, const char* queueName)
{
    // A change during a run applies from the next snapshot; a frame already under way still uses
    // the old callback and user, which must therefore stay alive until StopRunning returns.
    std::lock_guard<std::mutex> guard(m_Worker->lock);
    m_Worker->callback = callback;
    m_Worker->user = user;
    m_QueueName = queueName != nullptr ? queueName : "";
}

void CaptureSession::StartRunning()
{
    // Tests joinable, not running: assigning over a joinable std::thread would terminate the
    // process.
    if (m_DeviceIndex < 0 || m_Worker->thread.joinable())
        return;
    // The device runs at its active minimum frame duration, else at the output's limit.
    double interval = m_ActiveMinFrameDuration > 0.0 ? m_ActiveMinFrameDuration : m_OutputMinFrameDuration;
    // Written as a negation so that NaN also falls back to 1/30 s, as do zero, negative values and
    // anything over one second. An active 1/60 wins over an output limit of 1/30.
    if (!(interval > 0.0) || interval > 1.0)
        interval = kDefaultFrameDuration;
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        m_Worker->interval = interval;
        m_Worker->quit = false;
        m_Worker->running = true;
    }
    Worker* worker = m_Worker;
    // Linux limits a thread name to 15 characters plus the terminator and rejects longer ones.
    const std::string name = m_QueueName.substr(0, 15);
    try
    {
        worker->thread = std::thread(
            [worker, name]
            {
                if (!name.empty())
                    pthread_setname_np(pthread_self(), name.c_str());
                worker->Loop();
            });
    }
    catch (const std::system_error& error)
    {
        // The machine's thread limit: the session stays stopped.
        fprintf(stderr, "Camera capture: its thread could not start (%s)\n", error.what());
        std::lock_guard<std::mutex> guard(worker->lock);
        // Undoes the flag set before the launch; the thread is still not joinable, so StartRunning
        // can be tried again.
        worker->running = false;
    }
}

// Once this returns, no callback is running. It must not be called from the callback on the worker
// thread, which would then join itself. Without a started thread it only sets the flags.
void CaptureSession::StopRunning()
{
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        m_Worker->quit = true;
        m_Worker->running = false;
    }
    m_Worker->wake.notify_all();
    if (m_Worker->thread.joinable())
        m_Worker->thread.join();
}

bool CaptureSession::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_Worker->lock);
    return m_Worker->running;
}

void CaptureSession::SetFrameSize(int width, int height)
{
    // Sizes outside 1 to 4096 are ignored and the previous size stays.
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return;
    std::lock_guard<std::mutex> guard(m_Worker->lock);
    m_Worker->width = width;
    m_Worker->height = height;
}

void CaptureSession::DeliverFrameNow()
{
    // Refused while the worker thread exists, because both would draw into the same pixel buffer.
    if (m_DeviceIndex >= 0 && !m_Worker->thread.joinable())
        m_Worker->Deliver();
}

int CaptureSession::GetDeliveredFrames() const
{
    std::lock_guard<std::mutex> guard(m_Worker->lock);
    return m_Worker->delivered;
}
} // namespace media
