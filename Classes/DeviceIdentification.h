#pragma once
// What device this is: the hardware model string mapped to a generation number, the screen's
// DPI, the rendering resolution the player settings ask for on it, and the system language and
// reachability. Facts that cannot change during a run are computed once and cached. Main thread.
#include <cstdint>
#include <string>

// The hardware model ("hw.machine"): the host's device-model setting.
const std::string& DeviceMachineString();
// 0: unknown non-Apple model (looked up again on each call); 10001..10003: other iPhone, iPad, iPod.
int ResolveDeviceGeneration();
int GetDeviceGeneration();
// -1 for an unknown device.
float DeviceDPI();
// The generation's entry of the player setting targetResolution, on the main display's size.
void TargetRenderingResolution(int targetResolution, int screenWidth, int screenHeight, int& width,
                               int& height);
// "iPhone..." models vibrate.
bool IsIPhone();

// The first "AppleLanguages" entry's language number (40 for anything unlisted); read once.
int GetSystemLanguage();
// 0 not reachable, 1 through the carrier, 2 through the local network.
int GetInternetReachability();
// The rule on the reachability service's flags (ok: the flags could be read).
int ReachabilityFromFlags(bool ok, uint32_t flags);
// How often the language setting was read (tests).
int GetSystemLanguageReads();

// Drops every cache (tests that change the device settings).
void ResetDeviceIdentificationCaches();
