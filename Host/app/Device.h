#pragma once
// The device this host pretends to be. Every answer comes from settings with the defaults below;
// the host's command-line options and tests change them before start-up. Main thread only.
#include <string>
#include <vector>

enum DeviceIdiom
{
    kDeviceIdiomPhone = 0,
    kDeviceIdiomPad = 1,
};

struct DeviceSettings
{
    std::string systemVersion = "8.1";
    std::string model = "iPhone7,2";
    // When set, the device's unique identifier in place of the one stored in the sandbox (tests).
    std::string uniqueIdentifier;
    DeviceIdiom idiom = kDeviceIdiomPhone;
    // The main screen in pixels, and its scale (pixels per point).
    int screenWidth = 750;
    int screenHeight = 1334;
    float screenScale = 2.0f;
    std::vector<std::string> preferredLanguages = {"en"};
    bool reachableByWiFi = true;
    // The capture devices the user has allowed already (1 camera, 2 microphone); a request for
    // another one waits for the permission dialog.
    int grantedCaptureModes = 3;
    // Dots per inch of the screen; 0 takes it from the device model's table.
    float dpi = 0.0f;
    // Without it the on-screen keyboard reports itself unsupported, so text entry takes key events.
    bool onscreenKeyboard = true;

    // The main screen's bounds in points.
    float ScreenWidthPoints() const { return screenWidth / screenScale; }
};

DeviceSettings& GetDeviceSettings();
// Back to the defaults (tests).
void ResetDeviceSettings();

// "WxH@S" (e.g. "750x1334@2"; "@S" may be left out for scale 1). False on anything else: sizes
// from 1 to 16384, a scale from 1 to 4.
bool ParseScreenSetting(const char* text, int& width, int& height, float& scale);
// Dotted decimal version numbers, each part compared as a number ("8.1.2" >= "8.1", "10.0" > "8.2");
// missing parts are 0. Negative, zero or positive as a is lower, equal or higher.
int CompareVersionStrings(const std::string& a, const std::string& b);
