#pragma once
// The device's cameras as scripts see them, the choice of the camera a camera texture asks for,
// and the two choices a capture set-up makes: the session preset nearest a requested width and
// the frame-rate range nearest a requested rate.
#include <string>
#include <vector>

#include "Host/media/CameraCapture.h"

struct CameraDeviceEntry
{
    std::string name;
    int flags; // 1: faces the user
};

extern const char kNoCameraAvailableName[]; // "no camera available."

// The video capture devices in the platform's order, with names made unique.
std::vector<CameraDeviceEntry> EnumerateCameraDevices();
// Appends " 1", " 2", ... to name while it is already in the list.
void MakeDeviceNameUnique(std::string& name, const std::vector<CameraDeviceEntry>& list);
// deviceName when not empty, else the first camera's name, else "no camera available.".
std::string DefaultCameraDeviceName(const std::string& deviceName);
// The device index for the name (empty: the first camera), or -1 with the error logged.
int FindCameraDevice(const std::string& deviceName);

// Named capture textures: a name a camera texture may ask for, made by its own factory instead of
// a camera (a synthetic or plug-in source). The names are listed after the cameras. Main thread.
class WebCamTexture;
typedef WebCamTexture* (*CaptureTextureFactory)();
// A second registration of a name replaces the first; a null factory removes the name.
void RegisterCaptureTextureName(const std::string& name, bool frontFacing, CaptureTextureFactory factory);
bool IsRegisteredCaptureTextureName(const std::string& name);
// Null for a name that is not registered, or when the factory makes nothing.
WebCamTexture* CreateRegisteredCaptureTexture(const std::string& name);
// Adds each registered name that is not in the list yet, with its front-facing flag.
void AppendRegisteredCaptureDevices(std::vector<CameraDeviceEntry>& list);

struct CapturePresetRow
{
    int width, height;
    int preset; // media::CaptureSessionPreset
};
const CapturePresetRow* GetCapturePresetTable(int& count);
// The preset row for requestedWidth among the rows canUse accepts; -1 when none is usable.
int ChooseCapturePreset(int requestedWidth, const media::CaptureSession& session);
// The index of the first range nearest requestedRate; -1 for an empty list.
int ChooseFrameRateRange(double requestedRate, const std::vector<media::FrameRateRange>& ranges);
