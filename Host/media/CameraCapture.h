#pragma once
// The device's video capture, as far as the camera texture uses it: the capture class, the list of
// video capture devices (localized name, position, supported frame-rate ranges, configuration
// lock), and capture sessions that deliver 32-bit BGRA frames to a sample delegate on a serial
// queue of their own. This host has no camera: the class is present and the list is empty unless
// a test (or the Player's --fake-camera WxH) adds synthetic devices, which deliver a moving test
// pattern at the rate of their active frame duration. Knows nothing of Runtime/.
#include <cstdint>
#include <string>
#include <vector>

namespace media
{
enum CaptureDevicePosition
{
    kCapturePositionUnspecified = 0,
    kCapturePositionBack = 1,
    kCapturePositionFront = 2,
};

struct FrameRateRange
{
    double minFrameRate;
    double maxFrameRate;
};

struct CaptureDeviceDesc
{
    std::string localizedName = "Camera";
    int position = kCapturePositionBack;
    // The synthetic picture's size.
    int width = 640;
    int height = 480;
    std::vector<FrameRateRange> frameRateRanges = {{2.0, 30.0}, {2.0, 60.0}};
    bool canLockForConfiguration = true;
    bool canSetActiveMinFrameDuration = true;
    bool canSetActiveMaxFrameDuration = true;
    // False: making a device input fails.
    bool canMakeInput = true;
};

struct CaptureConfig
{
    // False: the capture class cannot be found.
    bool classPresent = true;
    // False: the session cannot use the 1920x1080 preset.
    bool has1920x1080Preset = true;
    std::vector<CaptureDeviceDesc> devices;
};

// Main thread, before sessions exist.
void SetCaptureConfig(const CaptureConfig& config);
const CaptureConfig& GetCaptureConfig();

// The session presets in the order of the preset table.
enum CaptureSessionPreset
{
    kCapturePresetLow = 0,
    kCapturePresetMedium = 1,
    kCapturePreset640x480 = 2,
    kCapturePreset1280x720 = 3,
    kCapturePreset1920x1080 = 4,
    kCapturePresetCount = 5,
};

// Runs on the session's queue: bgra holds height rows of rowBytes bytes, top row first.
typedef void (*CaptureSampleCallback)(void* user, const uint8_t* bgra, int width, int height, int rowBytes);

// One capture session with its device input and video data output.
class CaptureSession
{
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // The device input of device index; false when the index is out of range or the device
    // yields no input.
    bool AddInput(int deviceIndex);
    // Configuration under the device's lock; false when it cannot be locked.
    bool LockDeviceForConfiguration();
    void UnlockDevice();
    bool CanSetActiveMinFrameDuration() const;
    bool CanSetActiveMaxFrameDuration() const;
    const std::vector<FrameRateRange>& GetFrameRateRanges() const;
    // Durations in seconds (a frame-rate range's minimum frame duration is 1 / its maximum rate).
    void SetActiveMinFrameDuration(double seconds);
    void SetActiveMaxFrameDuration(double seconds);
    void SetOutputMinFrameDuration(double seconds);
    double GetActiveMinFrameDuration() const { return m_ActiveMinFrameDuration; }
    double GetActiveMaxFrameDuration() const { return m_ActiveMaxFrameDuration; }
    double GetOutputMinFrameDuration() const { return m_OutputMinFrameDuration; }
    bool IsFrontFacing() const;

    bool CanSetPreset(int preset) const;
    void SetPreset(int preset) { m_Preset = preset; }
    int GetPreset() const { return m_Preset; } // -1: the session's default

    // The delegate and the name of its serial queue; set before StartRunning.
    void SetSampleDelegate(CaptureSampleCallback callback, void* user, const char* queueName);
    const std::string& GetQueueName() const { return m_QueueName; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const;

    // Tests: the synthetic picture's size from the next frame on.
    void SetFrameSize(int width, int height);
    // Tests: one frame delivered on the calling thread.
    void DeliverFrameNow();
    int GetDeliveredFrames() const;

private:
    struct Worker;
    Worker* m_Worker;
    int m_DeviceIndex;
    int m_Preset;
    double m_ActiveMinFrameDuration, m_ActiveMaxFrameDuration, m_OutputMinFrameDuration;
    std::string m_QueueName;
};

// The synthetic picture of frame number frame: eight colour bars (white, yellow, cyan, green,
// magenta, red, blue, black) over the top seven eighths, and below them a grey strip with a white
// block that moves one bar-width in eight frames. BGRA, top row first, rowBytes = width * 4.
void DrawTestPattern(uint8_t* bgra, int width, int height, int frame);
} // namespace media
