#include "Runtime/video/CameraDevices.h"

#include <cstddef>
#include <cstdio>
#include <limits>

#include "Runtime/core/log/Log.h"

const char kNoCameraAvailableName[] = "no camera available.";

namespace
{
const CapturePresetRow kPresets[] = {
    {192, 144, media::kCapturePresetLow},         {480, 360, media::kCapturePresetMedium},
    {640, 480, media::kCapturePreset640x480},     {1280, 720, media::kCapturePreset1280x720},
    {1920, 1080, media::kCapturePreset1920x1080},
};

bool Contains(const std::vector<CameraDeviceEntry>& list, const std::string& name)
{
    for (const CameraDeviceEntry& entry : list)
        if (entry.name == name)
            return true;
    return false;
}

struct CaptureRegistration
{
    std::string name;
    bool frontFacing;
    CaptureTextureFactory factory;
};

std::vector<CaptureRegistration>& Registrations()
{
    static std::vector<CaptureRegistration>* s_Registrations = new std::vector<CaptureRegistration>();
    return *s_Registrations;
}

const CaptureRegistration* FindRegistration(const std::string& name)
{
    for (const CaptureRegistration& registration : Registrations())
        if (registration.name == name)
            return &registration;
    return nullptr;
}

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}
} // namespace

void RegisterCaptureTextureName(const std::string& name, bool frontFacing, CaptureTextureFactory factory)
{
    std::vector<CaptureRegistration>& registrations = Registrations();
    for (size_t i = 0; i < registrations.size(); ++i)
    {
        if (registrations[i].name == name)
        {
            registrations.erase(registrations.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    if (factory != nullptr && !name.empty())
        registrations.push_back(CaptureRegistration{name, frontFacing, factory});
}

bool IsRegisteredCaptureTextureName(const std::string& name)
{
    return FindRegistration(name) != nullptr;
}

WebCamTexture* CreateRegisteredCaptureTexture(const std::string& name)
{
    const CaptureRegistration* registration = FindRegistration(name);
    return registration != nullptr ? registration->factory() : nullptr;
}

void AppendRegisteredCaptureDevices(std::vector<CameraDeviceEntry>& list)
{
    for (const CaptureRegistration& registration : Registrations())
        if (!Contains(list, registration.name))
            list.push_back(CameraDeviceEntry{registration.name, registration.frontFacing ? 1 : 0});
}

void MakeDeviceNameUnique(std::string& name, const std::vector<CameraDeviceEntry>& list)
{
    for (int number = 1; Contains(list, name); ++number)
    {
        char suffix[16];
        snprintf(suffix, sizeof(suffix), " %d", number);
        name += suffix;
    }
}

std::vector<CameraDeviceEntry> EnumerateCameraDevices()
{
    std::vector<CameraDeviceEntry> list;
    const media::CaptureConfig& config = media::GetCaptureConfig();
    if (!config.classPresent)
    {
        VELTO_LOG_ERROR("Video Capture is not available on this device. Make sure you are running iOS 4.0 "
                        "or newer");
        return list;
    }
    for (const media::CaptureDeviceDesc& device : config.devices)
    {
        CameraDeviceEntry entry;
        entry.name = device.localizedName;
        entry.flags = device.position == media::kCapturePositionFront ? 1 : 0;
        MakeDeviceNameUnique(entry.name, list);
        list.push_back(entry);
    }
    return list;
}

std::string DefaultCameraDeviceName(const std::string& deviceName)
{
    if (!deviceName.empty())
        return deviceName;
    const std::vector<CameraDeviceEntry> list = EnumerateCameraDevices();
    return list.empty() ? std::string(kNoCameraAvailableName) : list.front().name;
}

int FindCameraDevice(const std::string& deviceName)
{
    const std::vector<CameraDeviceEntry> list = EnumerateCameraDevices();
    if (!deviceName.empty())
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == deviceName)
                return int(i);
        const std::string message = "Cannot find webcam device " + deviceName + ".";
        VELTO_LOG_ERROR(message.c_str());
        return -1;
    }
    if (list.empty())
    {
        VELTO_LOG_ERROR("No available webcams are found. Either there is no webcam connected, or they are "
                        "all in use by other applications (like Skype).");
        return -1;
    }
    return 0;
}

const CapturePresetRow* GetCapturePresetTable(int& count)
{
    count = int(sizeof(kPresets) / sizeof(kPresets[0]));
    return kPresets;
}

int ChooseCapturePreset(int requestedWidth, const media::CaptureSession& session)
{
    int chosen = -1;
    for (int row = 0; row < int(sizeof(kPresets) / sizeof(kPresets[0])); ++row)
    {
        if (!session.CanSetPreset(kPresets[row].preset))
            continue;
        // A later row wins only when strictly nearer.
        if (chosen < 0 ||
            Distance(kPresets[row].width, requestedWidth) < Distance(kPresets[chosen].width, requestedWidth))
            chosen = row;
    }
    return chosen;
}

int ChooseFrameRateRange(double requestedRate, const std::vector<media::FrameRateRange>& ranges)
{
    int chosen = -1;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        double clamped = requestedRate;
        if (clamped < ranges[i].minFrameRate)
            clamped = ranges[i].minFrameRate;
        if (clamped > ranges[i].maxFrameRate)
            clamped = ranges[i].maxFrameRate;
        const double distance = clamped > requestedRate ? clamped - requestedRate : requestedRate - clamped;
        if (distance < best)
        {
            best = distance;
            chosen = int(i);
        }
    }
    return chosen;
}
