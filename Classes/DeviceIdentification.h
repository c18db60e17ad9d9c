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

// The system information the script API and the hardware survey read.
// "iPhone OS".
const std::string& SystemNameString();
// The host's system-version setting.
const std::string& SystemVersionString();
// "<system name> <system version>".
std::string OperatingSystemString();
// The running system's architecture name, "UNKNOWN" when it has none.
std::string ProcessorTypeString();
int GetProcessorCount();
// Physical memory in MiB, 0 when it cannot be read; read once.
int GetPhysicalMemoryMB();
// The vendor identifier as a UUID string: made once per sandbox and kept in its user defaults, so
// it stays the same across runs, as the device's does for one vendor.
const std::string& DeviceUniqueIdentifierString();

// Drops every cache (tests that change the device settings).
void ResetDeviceIdentificationCaches();
