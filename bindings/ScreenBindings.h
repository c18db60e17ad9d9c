#pragma once
// What the screen bodies (VeltoEngine.Screen) ask of the screen service. The screen manager
// belongs to the application shell, which installs its implementation at start-up with
// SetScreenBindingServices; the base answers as a player without a screen.
#include <cstdint>
#include <vector>

// The native twin of VeltoEngine.Resolution, checked against the module's layout at start-up.
struct ScriptingResolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

class IScreenBindingServices
{
public:
    virtual ~IScreenBindingServices();

    virtual std::vector<ScriptingResolution> GetResolutions() { return std::vector<ScriptingResolution>(); }
    virtual ScriptingResolution GetCurrentResolution() { return ScriptingResolution{0, 0, 0}; }
    virtual void RequestResolution(int /*width*/, int /*height*/, bool /*fullscreen*/, int /*refreshRate*/) {}
    virtual bool GetShowCursor() { return true; }
    virtual void SetShowCursor(bool /*show*/) {}
    virtual bool GetLockCursor() { return false; }
    virtual void SetLockCursor(bool /*lock*/) {}
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    virtual float GetDPI() { return 0.0f; }
    virtual bool IsFullscreen() { return false; }
    virtual void RequestFullscreen(bool /*fullscreen*/) {}
    // Bits 0 to 3: portrait, portrait upside down, landscape left, landscape right.
    virtual bool IsOrientationEnabled(int /*mask*/) { return false; }
    virtual void SetIsOrientationEnabled(int /*mask*/, bool /*enabled*/) {}
    virtual int GetOrientation() { return 0; }
    virtual void RequestOrientation(int /*orientation*/) {}
    virtual int GetSleepTimeout() { return -1; }
    virtual void SetSleepTimeout(int /*timeout*/) {}
};

// The installed implementation, or the built-in one.
IScreenBindingServices& GetScreenBindingServices();
// Null restores the built-in one. The caller keeps ownership.
void SetScreenBindingServices(IScreenBindingServices* services);
