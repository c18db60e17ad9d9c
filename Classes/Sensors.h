#pragma once
// The device's sensors for the engine: the accelerometer (current value and a list of timed
// samples per touch frame), gyroscope and device motion, location and compass heading, and game
// controllers as numbered joysticks. Values follow the screen orientation while compensation is
// on. Main thread, except the accelerometer samples, which arrive on the motion manager's queue.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/input/PlatformInput.h"

struct Vector3Sample
{
    float x, y, z;
};

struct QuaternionSample
{
    float x, y, z, w;
};

struct GyroSamples
{
    Vector3Sample rotationRate;
    Vector3Sample rotationRateUnbiased;
    Vector3Sample gravity;
    Vector3Sample userAcceleration;
    QuaternionSample attitude;
};

struct LocationInfo
{
    double timestamp;
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
};

struct HeadingInfo
{
    float magneticHeading, trueHeading, headingAccuracy;
    float rawX, rawY, rawZ;
    double timestamp;
};

enum LocationStatus
{
    kLocationStopped = 0,
    kLocationInitializing = 1,
    kLocationRunning = 2,
    kLocationFailed = 3,
};

// Motion. StartSensors starts gyroscope updates only while gyroscopeEnabled (ShellStartup.h) is
// set; ShellSetGyroEnabled(true), a script's request, starts them in any case.
void StartSensors();
void StopSensors();
void ShellSetGyroEnabled(bool enabled);
bool IsGyroEnabled();
bool IsGyroAvailable();
// Clamped to 0.016666668..1; stored only while the motion manager exists.
void SetGyroUpdateInterval(float seconds);
float GetGyroUpdateInterval();
void UpdateGyroSamples();
const GyroSamples& GetGyroSamples();
bool GetCompensateSensors();
void SetCompensateSensors(bool compensate);
// Orientation 1..4 that compensation follows; 0 follows the engine view (the default).
void SetSensorOrientationOverride(int orientation);

// Accelerometer.
void OnAccelerometerSample(double x, double y, double z, double timestamp);
void GetAcceleration(float acceleration[3]);
int GetAccelerationEventCount();
bool GetAccelerationEvent(int index, AccelerationRecord& event);
void ClearAccelerationEvents();

// Location and compass.
bool IsLocationServiceEnabledByUser();
void SetLocationServiceParameters(float desiredAccuracy, float distanceFilter);
void StartLocationService();
void StopLocationService();
int GetLocationStatus();
LocationInfo GetLastLocation();
void SetCompassEnabled(bool enabled);
bool IsCompassEnabled();
HeadingInfo GetLastHeading();

// Game controllers.
void LoadGameControllerSupport();
int GetJoystickCount();
// "[extended|basic,wired|wireless|unknown] joystick N by VENDOR", or "unknown".
void GetJoystickName(int index, char* buffer, int size);
std::vector<std::string> GetJoystickNames();
void PollGameControllers();

// Every sensor back to its start state (tests).
void ResetSensorsForTests();
