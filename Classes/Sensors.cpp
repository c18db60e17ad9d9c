/*
 * Brings the host's motion, location, compass and game controller input into the engine, turning
 * device axes to match the interface orientation. Accelerometer, location and heading samples
 * arrive through callbacks and are stored for the getters, whereas UpdateGyroSamples and
 * PollGameControllers fetch their data when called and need calling regularly. StartSensors has to
 * come first for the gyroscope: until then it reports itself unavailable, its samples stay at rest
 * and interval changes are dropped. Only the accelerometer state is guarded by a mutex.
 */
#include "Classes/Sensors.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Classes/TouchInput.h"
#include "Classes/VeltoAppController.h"
#include "Host/input/HostInput.h"
#include "Runtime/input/InputManager.h"

namespace
{
const float kMinGyroInterval = 0.016666668f;
const float kMaxGyroInterval = 1.0f;
// The system's one-kilometre accuracy.
const float kAccuracyKilometer = 1000.0f;
// Controllers past the fourth are still polled, but their pause button never reads as pressed.
const int kPauseFlagControllers = 4;

// True from StartSensors until StopSensors; the gyroscope functions test it before they ask the
// host.
bool s_MotionManager = false;
float s_GyroInterval = 0.0f;
bool s_Compensate = true;
// 0 means no override, in which case the app view's orientation is used.
int s_OrientationOverride = 0;
// The rest state: zero vectors and, last, the identity attitude with w = 1.
GyroSamples s_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

// Recursive because OnAccelerometerSample calls ClearAccelerationEvents while holding it; a plain
// mutex would deadlock there.
std::recursive_mutex s_AccelerationMutex;
float s_Acceleration[3] = {0.0f, 0.0f, 0.0f};
std::vector<AccelerationRecord> s_AccelerationEvents;
// Negative until a first sample arrives, which marks that there is no earlier time to subtract.
double s_LastSampleTime = -1.0;
// The touch frame that the events in the list belong to.
uint32_t s_ListFrame = 0;

int s_LocationStatus = kLocationStopped;
int s_HeadingStatus = kLocationStopped;
float s_DesiredAccuracy = kAccuracyKilometer;
float s_DistanceFilter = 500.0f;
LocationInfo s_Location = {};
HeadingInfo s_Heading = {};
bool s_LocationDelegate = false;

bool s_ControllersLoaded = false;
bool s_ControllerClass = false;
bool s_PauseFlags[kPauseFlagControllers] = {};

int Orientation()
{
    return s_OrientationOverride != 0 ? s_OrientationOverride : GetAppVeltoViewOrientation();
}

void Compensate(float& x, float& y)
{
    if (!s_Compensate)
        return;
    // Copies are needed because the quarter turns overwrite x before y is computed from it.
    const float ox = x;
    const float oy = y;
    switch (Orientation())
    {
    case 2:
        x = -ox;
        y = -oy;
        break;
    // A quarter turn about the screen's normal, which is why z plays no part: (1, 0) becomes (0,
    // 1) here and (0, -1) in case 4.
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    // Portrait and unknown orientations are the reference frame and stay untouched.
    default:
        break;
    }
}

Vector3Sample Compensated(const HostVector3& v)
{
    Vector3Sample out = {float(v.x), float(v.y), float(v.z)};
    Compensate(out.x, out.y);
    return out;
}

QuaternionSample CompensatedAttitude(const HostQuaternion& attitude)
{
    const QuaternionSample q = {float(attitude.x), float(attitude.y), float(attitude.z), float(attitude.w)};
    if (!s_Compensate)
        return q;
    QuaternionSample r;
    switch (Orientation())
    {
    case 2:
        r = {0.0f, 0.0f, 1.0f, 0.0f};
        break;
    case 3:
        // Quaternions hold half the angle, so a quarter turn uses the sine and cosine of 45
        // degrees, 0.7071. A quaternion and its negative are the same rotation, so this is -90
        // degrees about z and case 4 is +90.
        r = {0.0f, 0.0f, 0.70710677f, -0.70710677f};
        break;
    case 4:
        r = {0.0f, 0.0f, -0.70710677f, -0.70710677f};
        break;
    default:
        return q;
    }
    // The product q times r, in that order. Quaternion multiplication does not commute, so
    // swapping the operands would give a different attitude. With the identity as q the result is
    // r itself.
    QuaternionSample out;
    out.w = q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z;
    out.x = q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y;
    out.y = q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x;
    out.z = q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w;
    return out;
}

float CompensatedHeading(float heading)
{
    float offset = 0.0f;
    if (s_Compensate)
    {
        switch (Orientation())
        {
        case 2:
            offset = -180.0f;
            break;
        case 3:
            offset = -270.0f;
            break;
        case 4:
            offset = -90.0f;
            break;
        default:
            break;
        }
    }
    // fmod keeps the sign of its first operand, so 360 is added to stay at or above zero: a
    // heading of 10 in orientation 3 gives 10 + 360 - 270 = 100, where 10 - 270 alone would give
    // -260.
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void OnLocation(const HostLocation& location)
{
    // The service counts as running from its first delivered fix, not from the start call, which
    // only sets Initializing.
    s_LocationStatus = kLocationRunning;
    s_Location.timestamp = location.timestamp;
    s_Location.latitude = float(location.latitude);
    s_Location.longitude = float(location.longitude);
    s_Location.altitude = float(location.altitude);
    s_Location.horizontalAccuracy = float(location.horizontalAccuracy);
    s_Location.verticalAccuracy = float(location.verticalAccuracy);
}

void OnHeading(const HostHeading& heading)
{
    s_HeadingStatus = kLocationRunning;
    // Turned on arrival and stored that way, so a change of orientation shows only with the next
    // heading.
    s_Heading.magneticHeading = CompensatedHeading(float(heading.magneticHeading));
    s_Heading.trueHeading = CompensatedHeading(float(heading.trueHeading));
    // The compass accuracy query reads this; it is the reported accuracy, not a stale 0.
    s_Heading.headingAccuracy = float(heading.headingAccuracy);
    float x = float(heading.raw.x);
    float y = float(heading.raw.y);
    Compensate(x, y);
    s_Heading.rawX = x;
    s_Heading.rawY = y;
    s_Heading.rawZ = float(heading.raw.z);
    s_Heading.timestamp = heading.timestamp;
}

void OnLocationError()
{
    // The callback does not say which service failed, so both are marked.
    s_LocationStatus = kLocationFailed;
    s_HeadingStatus = kLocationFailed;
}

void EnsureLocationDelegate()
{
    // Location and compass share one set of handlers, registered by whichever starts first.
    if (s_LocationDelegate)
        return;
    s_LocationDelegate = true;
    HostInput::Shared().SetLocationHandlers(&OnLocation, &OnHeading, &OnLocationError);
}

void SetJoystickButton(InputManager& input, int joystick, int button, bool down)
{
    char name[64];
    // Each button is reported under two key names: "joystick 2 button 14" for one particular
    // controller and "joystick button 14" for any.
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    input.SetKeyState(KeyCodeFromName(name), down ? 1 : 0);
    snprintf(name, sizeof(name), "joystick button %d", button);
    input.SetKeyState(KeyCodeFromName(name), down ? 1 : 0);
}
} // namespace

void StartSensors()
{
    HostInput& host = HostInput::Shared();
    // Tells a first start from a repeated one. Gyroscope updates are requested again on each call,
    // but the accelerometer only on the first, so ShellSetGyroEnabled can call this without
    // restarting it.
    const bool created = !s_MotionManager;
    s_MotionManager = true;
    if (gyroscopeEnabled)
    {
        if (host.IsGyroAvailable())
            host.StartGyroUpdates(s_GyroInterval);
        if (host.IsDeviceMotionAvailable())
            host.StartDeviceMotionUpdates(s_GyroInterval);
    }
    if (created && host.IsAccelerometerAvailable())
    {
        const int frequency = GetAccelerometerFrequencySetting();
        // A frequency of 0 or less leaves the accelerometer off and keeps the division valid; 50
        // gives an interval of 0.02 seconds.
        if (frequency > 0)
            host.StartAccelerometerUpdates(1.0 / frequency, [](const HostVector3& a, double timestamp)
                                           { OnAccelerometerSample(a.x, a.y, a.z, timestamp); });
    }
}

void StopSensors()
{
    HostInput& host = HostInput::Shared();
    host.StopGyroUpdates();
    host.StopDeviceMotionUpdates();
    host.StopAccelerometerUpdates();
    // Makes the next StartSensors count as a first start, which the accelerometer needs to come
    // back. The gyroscope interval is kept.
    s_MotionManager = false;
}

void ShellSetGyroEnabled(bool enabled)
{
    if (enabled)
    {
        // Called first because it sets the flag without which IsGyroEnabled would answer false
        // even with updates running.
        StartSensors();
        // What a script asks for starts the updates, whatever the start-up setting.
        HostInput& host = HostInput::Shared();
        if (host.IsGyroAvailable())
            host.StartGyroUpdates(s_GyroInterval);
        if (host.IsDeviceMotionAvailable())
            host.StartDeviceMotionUpdates(s_GyroInterval);
    }
    else
    {
        // The accelerometer and the started flag stay as they are; only the two gyroscope streams
        // end.
        HostInput::Shared().StopGyroUpdates();
        HostInput::Shared().StopDeviceMotionUpdates();
    }
}

bool IsGyroEnabled()
{
    return s_MotionManager && HostInput::Shared().IsGyroAvailable() &&
           HostInput::Shared().GyroUpdatesActive();
}

bool IsGyroAvailable()
{
    return s_MotionManager && HostInput::Shared().IsGyroAvailable();
}

void SetGyroUpdateInterval(float seconds)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes the
    // minimum. 0 turns into 1/60 second, and the next test turns 5 into 1.
    if (!(seconds >= kMinGyroInterval))
        seconds = kMinGyroInterval;
    if (seconds > kMaxGyroInterval)
        seconds = kMaxGyroInterval;
    // Before StartSensors the value is discarded, not remembered for later.
    if (!s_MotionManager)
        return;
    s_GyroInterval = seconds;
    HostInput& host = HostInput::Shared();
    // Starting again passes the new interval to the host. Idle streams are left alone, so changing
    // the interval never switches the gyroscope on.
    if (host.GyroUpdatesActive())
        host.StartGyroUpdates(seconds);
    if (host.DeviceMotionUpdatesActive())
        host.StartDeviceMotionUpdates(seconds);
}

float GetGyroUpdateInterval()
{
    return s_GyroInterval;
}

void UpdateGyroSamples()
{
    // Reset first, so a source with no data now reads as rest instead of repeating its last
    // sample.
    s_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
    if (!s_MotionManager)
        return;
    const HostInput& host = HostInput::Shared();
    HostVector3 rate;
    // The raw rate and the device motion are separate host streams, and either may deliver while
    // the other has nothing.
    if (host.GetGyroData(rate))
        s_Gyro.rotationRate = Compensated(rate);
    HostMotionSample motion;
    if (host.GetDeviceMotion(motion))
    {
        s_Gyro.rotationRateUnbiased = Compensated(motion.motionRotationRate);
        s_Gyro.userAcceleration = Compensated(motion.userAcceleration);
        s_Gyro.gravity = Compensated(motion.gravity);
        s_Gyro.attitude = CompensatedAttitude(motion.attitude);
    }
}

const GyroSamples& GetGyroSamples()
{
    return s_Gyro;
}

bool GetCompensateSensors()
{
    return s_Compensate;
}

void SetCompensateSensors(bool compensate)
{
    s_Compensate = compensate;
}

void SetSensorOrientationOverride(int orientation)
{
    s_OrientationOverride = orientation;
}

void OnAccelerometerSample(double x, double y, double z, double timestamp)
{
    float ax = float(x);
    float ay = float(y);
    const float az = float(z);
    Compensate(ax, ay);
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    const uint32_t frame = GetTouchFrame();
    // The first sample of a new touch frame discards the events of the earlier one. The call also
    // zeroes the current reading, which is set again below.
    if (frame != s_ListFrame)
        ClearAccelerationEvents();
    AccelerationRecord record;
    record.acceleration[0] = ax;
    record.acceleration[1] = ay;
    record.acceleration[2] = az;
    // The first sample has no predecessor and gets 0; afterwards times of 12.50 and 12.52 give
    // 0.02. The subtraction is done in double because large timestamps would lose such small steps
    // as floats.
    record.deltaTime = s_LastSampleTime > 0.0 ? float(timestamp - s_LastSampleTime) : 0.0f;
    s_AccelerationEvents.push_back(record);
    s_Acceleration[0] = ax;
    s_Acceleration[1] = ay;
    s_Acceleration[2] = az;
    s_LastSampleTime = timestamp;
    s_ListFrame = frame;
}

void GetAcceleration(float acceleration[3])
{
    // Held across the whole copy so that the three components come from the same sample.
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    for (int i = 0; i < 3; ++i)
        acceleration[i] = s_Acceleration[i];
}

int GetAccelerationEventCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    return int(s_AccelerationEvents.size());
}

bool GetAccelerationEvent(int index, AccelerationRecord& event)
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    // The list can change between a caller's count and this call, so the result must be checked;
    // event is left untouched on failure.
    if (index < 0 || index >= int(s_AccelerationEvents.size()))
        return false;
    event = s_AccelerationEvents[size_t(index)];
    return true;
}

void ClearAccelerationEvents()
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    s_AccelerationEvents.clear();
    // The current reading goes back to zero too, until the next sample. The last sample time
    // stays, so that sample's delta still spans the gap.
    s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
}

bool IsLocationServiceEnabledByUser()
{
    return HostInput::Shared().LocationServicesEnabled();
}

void SetLocationServiceParameters(float desiredAccuracy, float distanceFilter)
{
    // Only stored here; the values reach the host with the next StartLocationService that goes
    // through.
    s_DesiredAccuracy = desiredAccuracy;
    s_DistanceFilter = distanceFilter;
}

void StartLocationService()
{
    // A running service ignores a second start, so new parameters need a stop first. From the
    // initializing or failed state the host is asked again.
    if (s_LocationStatus == kLocationRunning)
        return;
    EnsureLocationDelegate();
    HostInput::Shared().StartLocationUpdates(s_DesiredAccuracy, s_DistanceFilter);
    s_LocationStatus = kLocationInitializing;
}

void StopLocationService()
{
    if (s_LocationStatus != kLocationRunning)
        return;
    HostInput::Shared().StopLocationUpdates();
    s_LocationStatus = kLocationStopped;
}

int GetLocationStatus()
{
    return s_LocationStatus;
}

LocationInfo GetLastLocation()
{
    return s_Location;
}

void SetCompassEnabled(bool enabled)
{
    HostInput& host = HostInput::Shared();
    if (enabled)
    {
        // On a device without a compass the request is dropped silently and the status does not
        // change.
        if (s_HeadingStatus != kLocationRunning && host.HeadingAvailable())
        {
            EnsureLocationDelegate();
            host.StartHeadingUpdates();
            s_HeadingStatus = kLocationInitializing;
        }
    }
    else if (s_HeadingStatus == kLocationRunning)
    {
        host.StopHeadingUpdates();
        s_HeadingStatus = kLocationStopped;
    }
}

bool IsCompassEnabled()
{
    // Stays false after enabling until the first heading has arrived.
    return s_HeadingStatus == kLocationRunning;
}

HeadingInfo GetLastHeading()
{
    return s_Heading;
}

void LoadGameControllerSupport()
{
    if (s_ControllersLoaded)
        return;
    // Looked up once; GetJoystickCount may still turn a false answer into true, but never the
    // other way round.
    s_ControllerClass = HostInput::Shared().GameControllerFrameworkPresent();
    s_ControllersLoaded = true;
}

int GetJoystickCount()
{
    // A framework that appears later (a test, a script) is looked up then.
    if (!s_ControllerClass && HostInput::Shared().GameControllerFrameworkPresent())
        s_ControllerClass = true;
    return s_ControllerClass ? int(HostInput::Shared().Controllers().size()) : 0;
}

void GetJoystickName(int index, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // The index counts from 0, while the name built below counts from 1.
    if (index < 0 || index >= GetJoystickCount())
    {
        snprintf(buffer, size_t(size), "unknown");
        return;
    }
    const HostGameController& controller = HostInput::Shared().Controllers()[size_t(index)];
    const char* attachment = controller.attachedToDevice ? "wired" : "wireless";
    // A missing name, or one containing "Forwarded", overrides the wired flag. An extended, wired
    // controller at index 0 named "Pad" reads "[extended,wired] joystick 1 by Pad"; snprintf cuts
    // longer text to the buffer and still terminates it.
    if (controller.vendorName.empty() || controller.vendorName.find("Forwarded") != std::string::npos)
        attachment = "unknown";
    snprintf(buffer, size_t(size), "[%s,%s] joystick %d by %s", controller.extended ? "extended" : "basic",
             attachment, index + 1, controller.vendorName.c_str());
}

std::vector<std::string> GetJoystickNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < GetJoystickCount(); ++i)
    {
        char name[128];
        GetJoystickName(i, name, sizeof(name));
        names.push_back(name);
    }
    return names;
}

void PollGameControllers()
{
    InputManager* input = GetInputManagerPtr();
    const int count = GetJoystickCount();
    if (input == nullptr || count == 0)
        return;
    std::vector<HostGameController>& controllers = HostInput::Shared().Controllers();
    for (int index = 0; index < count; ++index)
    {
        HostGameController& controller = controllers[size_t(index)];
        // Joystick numbers in the input manager's calls start at 1 for the first controller.
        const int joystick = index + 1;
        // Installed once per controller, since later polls find it set. The index is captured by
        // value because the handler can run after this function has returned.
        if (!controller.pauseHandler)
        {
            controller.pauseHandler = [index]
            {
                if (index < kPauseFlagControllers)
                    s_PauseFlags[index] = !s_PauseFlags[index];
            };
        }
        if (controller.extended)
        {
            input->SetJoystickPosition(joystick, 0, controller.leftStickX);
            // Vertical axes change sign: a host value of 1 is stored as -1. The directional pad
            // below is treated alike.
            input->SetJoystickPosition(joystick, 1, -controller.leftStickY);
            input->SetJoystickPosition(joystick, 2, controller.rightStickX);
            input->SetJoystickPosition(joystick, 3, -controller.rightStickY);
        }
        else
        {
            // Basic controllers steer axes 0 and 1 with the directional pad; nothing is written to
            // axes 2 and 3 for them.
            input->SetJoystickPosition(joystick, 0, controller.dpadX);
            input->SetJoystickPosition(joystick, 1, -controller.dpadY);
        }
        // Maps the host's buttons to engine button numbers. Button 0 is left out because the pause
        // flag drives it below.
        const struct
        {
            int button;
            HostControllerButton source;
        } kButtons[] = {
            {4, kControllerDpadUp},       {5, kControllerDpadRight},
            {6, kControllerDpadDown},     {7, kControllerDpadLeft},
            {14, kControllerA},           {13, kControllerB},
            {12, kControllerY},           {15, kControllerX},
            {8, kControllerLeftShoulder}, {9, kControllerRightShoulder},
            {10, kControllerLeftTrigger}, {11, kControllerRightTrigger},
        };
        for (const auto& entry : kButtons)
        {
            // Numbers 10 and 11 are the triggers, which are reported for extended controllers
            // only.
            if (!controller.extended && entry.button >= 10 && entry.button <= 11)
                continue;
            SetJoystickButton(*input, joystick, entry.button, controller.buttons[entry.source]);
        }
        bool paused = false;
        if (index < kPauseFlagControllers)
        {
            // Read and cleared together, so a press shows as down for one poll and as released at
            // the next.
            paused = s_PauseFlags[index];
            s_PauseFlags[index] = false;
        }
        SetJoystickButton(*input, joystick, 0, paused);
    }
}

void ResetSensorsForTests()
{
    // Stops the host streams before the state they write is cleared.
    StopSensors();
    gyroscopeEnabled = false;
    s_GyroInterval = 0.0f;
    s_Compensate = true;
    s_OrientationOverride = 0;
    s_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
    {
        // The braces release the lock as soon as the accelerometer state is reset; nothing after
        // them is shared under it.
        std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
        s_AccelerationEvents.clear();
        s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
        s_LastSampleTime = -1.0;
        s_ListFrame = 0;
    }
    s_LocationStatus = s_HeadingStatus = kLocationStopped;
    s_DesiredAccuracy = kAccuracyKilometer;
    s_DistanceFilter = 500.0f;
    s_Location = LocationInfo();
    s_Heading = HeadingInfo();
    // Makes the next location or compass start register its handlers again.
    s_LocationDelegate = false;
    s_ControllersLoaded = false;
    s_ControllerClass = false;
    for (bool& flag : s_PauseFlags)
        flag = false;
}
