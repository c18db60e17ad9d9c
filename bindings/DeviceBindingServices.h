#pragma once
// What the device bodies (Handheld, TouchScreenKeyboard, iPhoneSettings, iPhoneUtils, the ad
// views) ask of the application shell: the on-screen keyboard, location updates, the screen
// manager's orientation, the engine view and the pause entry. The shell installs its
// implementation at start-up with SetDeviceBindingServices; the base answers as a device without
// those services (no keyboard, location stopped, portrait).
#include <string>

class View;

// The script keyboard's own settings; the text lives in the shell's one keyboard.
struct KeyboardBindingRecord
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

class IDeviceBindingServices
{
public:
    virtual ~IDeviceBindingServices();

    // The keyboard: opened at once with the text and the record's settings.
    virtual void ShowKeyboard(const KeyboardBindingRecord& /*record*/, const char* /*text*/) {}
    virtual void SetKeyboardActive(const KeyboardBindingRecord& /*record*/, bool /*active*/) {}
    virtual bool IsKeyboardActive() { return false; }
    virtual bool IsKeyboardDone() { return false; }
    virtual bool WasKeyboardCanceled() { return false; }
    virtual std::string GetKeyboardText() { return std::string(); }
    virtual void SetKeyboardText(const char* /*text*/) {}
    virtual void GetKeyboardArea(float& x, float& y, float& width, float& height)
    {
        x = y = width = height = 0.0f;
    }
    virtual void SetKeyboardHideInput(bool /*hide*/) {}
    virtual bool GetKeyboardHideInput() { return false; }
    virtual void HideKeyboard() {}
    // False when the device runs without its on-screen keyboard (text entry then takes key events).
    virtual bool HasOnScreenKeyboard() { return true; }

    // Location: status 0 stopped, 1 initializing, 2 running.
    virtual int GetLocationStatus() { return 0; }
    virtual bool IsLocationEnabledByUser() { return false; }
    virtual void StartLocationUpdates(float /*desiredAccuracy*/, float /*distanceFilter*/) {}
    virtual void StopLocationUpdates() {}

    // Touches: the main view's multiple-touch setting; the device orientation (device orientation
    // notifications are switched on first).
    virtual bool IsMultiTouchEnabled() { return false; }
    virtual void SetMultiTouchEnabled(bool /*enabled*/) {}
    virtual int GetDeviceOrientation() { return 0; }

    // The screen manager.
    virtual int GetScreenOrientation() { return 1; }
    virtual void RequestOrientation(int /*orientation*/) {}
    virtual void SetScreenOrientation(int /*orientation*/) {}

    // The vendor identifier as a UUID string, the same for the whole installation; the built-in
    // one is made at first use and kept for the run.
    virtual std::string GetVendorIdentifier();

    // The device's generation code and internet reachability (0 none, 1 carrier, 2 Wi-Fi).
    virtual int GetDeviceGeneration() { return 0; }
    virtual int GetInternetReachability() { return 0; }
    // The loading indicator on the main view.
    virtual void StartActivityIndicator() {}
    virtual void StopActivityIndicator() {}

    // The engine view that ads are placed in; null without one.
    virtual View* GetEngineView() { return nullptr; }
    // The shell's pause entry (ShellPause).
    virtual void PauseEngine(bool /*paused*/) {}
    // The engine's own pause state (PlayerSetPaused).
    virtual void SetEnginePauseState(int /*state*/) {}
};

IDeviceBindingServices& GetDeviceBindingServices();
// Null restores the built-in one. The caller keeps ownership.
void SetDeviceBindingServices(IDeviceBindingServices* services);

// 8-bit RGBA from four floats: each channel clamped to 0..1 (negative or not-a-number is 0),
// times 255, plus 0.5, truncated.
void ConvertColorToBytes(const float color[4], unsigned char bytes[4]);

// Lends the ad views and the movie player the native events and the services above.
void InstallDeviceBindingHooks();

// The older keyboard's by-value argument record: native size and field offsets (keyboardType,
// autocorrection, multiline, secure, alert, text, textPlaceholder), for the start-up check.
#include <cstddef>
size_t GetiPhoneKeyboardArgumentsSize();
size_t GetiPhoneKeyboardArgumentsOffset(int field);
