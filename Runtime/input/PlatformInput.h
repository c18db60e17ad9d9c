#pragma once
// What the script API reads of the platform layer's input: the touch table, the accelerometer
// queue, the view's touch and orientation settings, the motion, location and heading services and
// the game controllers. The platform layer (the shell) installs its implementation at start-up;
// the built-in one answers as a device without touches or sensors. Main thread.
#include <cstdint>

// The public touch record, 40 bytes, as scripts receive it.
struct TouchRecord
{
    int32_t fingerId;
    float position[2];      // screen pixels, origin bottom left
    float rawPosition[2];   // view points, origin top left
    float deltaPosition[2]; // screen pixels over this frame
    float deltaTime;        // seconds over this frame
    int32_t tapCount;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
};
static_assert(sizeof(TouchRecord) == 40, "the script record is 40 bytes");

// 16 bytes: one accelerometer sample and the seconds since the one before.
struct AccelerationRecord
{
    float acceleration[3];
    float deltaTime;
};
static_assert(sizeof(AccelerationRecord) == 16, "the script record is 16 bytes");

// The motion manager's latest values.
struct GyroRecord
{
    float rotationRate[3];
    float rotationRateUnbiased[3];
    float gravity[3];
    float userAcceleration[3];
    float attitude[4]; // x, y, z, w
};

// The last location as scripts receive it (LocationInfo).
struct LocationRecord
{
    double timestamp; // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

struct HeadingRecord
{
    float magneticHeading;
    float trueHeading;
    float headingAccuracy;
    float rawVector[3];
    double timestamp;
};

// Location and heading service states.
enum PlatformServiceStatus
{
    kServiceStopped = 0,
    kServiceInitializing = 1,
    kServiceRunning = 2,
    kServiceFailed = 3,
};

class IPlatformInput
{
public:
    virtual ~IPlatformInput();
    virtual int GetTouchCount() { return 0; }
    // False when there is no such touch.
    virtual bool GetTouch(int /*index*/, TouchRecord& /*touch*/) { return false; }
    // The time of the index-th touch's last event, on the platform's touch clock; false when
    // there is no such touch.
    virtual bool GetTouchTime(int /*index*/, float& /*seconds*/) { return false; }
    // The time of the index-th touch's end that its record shows only in the next frame (an end in the
    // frame it began in); false when it has none or there is no such touch.
    virtual bool GetTouchHeldEndTime(int /*index*/, float& /*seconds*/) { return false; }
    virtual int GetAccelerationEventCount() { return 0; }
    virtual bool GetAccelerationEvent(int /*index*/, AccelerationRecord& /*event*/) { return false; }
    virtual void GetAcceleration(float acceleration[3])
    {
        acceleration[0] = acceleration[1] = acceleration[2] = 0.0f;
    }

    // The engine view's multiple-touch switch and the device orientation (0 unknown).
    virtual bool GetMultiTouchEnabled() { return false; }
    virtual void SetMultiTouchEnabled(bool /*enabled*/) {}
    virtual int GetDeviceOrientation() { return 0; }
    // Whether sensor values turn with the screen orientation.
    virtual bool GetCompensateSensors() { return m_CompensateSensors; }
    virtual void SetCompensateSensors(bool compensate) { m_CompensateSensors = compensate; }

    // Motion.
    virtual bool IsGyroAvailable() { return false; }
    virtual void GetGyro(GyroRecord& gyro);
    virtual bool GetGyroEnabled() { return false; }
    virtual void SetGyroEnabled(bool /*enabled*/) {}
    virtual float GetGyroUpdateInterval() { return 0.0f; }
    // Clamped to 1/60..1 s; kept only while a motion manager exists.
    virtual void SetGyroUpdateInterval(float /*seconds*/) {}

    // Location.
    virtual bool IsLocationServiceEnabledByUser() { return false; }
    virtual int GetLocationStatus() { return kServiceStopped; }
    virtual void GetLastLocation(LocationRecord& location);
    // Stores the two values, then starts the updates unless they run.
    virtual void StartLocationUpdates(float /*desiredAccuracy*/, float /*distanceFilter*/) {}
    virtual void StopLocationUpdates() {}

    // Heading.
    virtual void GetLastHeading(HeadingRecord& heading);
    // True while heading updates run.
    virtual bool GetCompassEnabled() { return false; }
    virtual void SetCompassEnabled(bool /*enabled*/) {}

    // Game controllers, each name cut to size - 1 bytes.
    virtual int GetJoystickCount() { return 0; }
    virtual void GetJoystickName(int /*index*/, char* buffer, int size)
    {
        if (size > 0)
            buffer[0] = '\0';
    }

private:
    bool m_CompensateSensors = true;
};

IPlatformInput& GetPlatformInput();
// Null restores the built-in one. The caller keeps ownership.
void SetPlatformInput(IPlatformInput* input);
