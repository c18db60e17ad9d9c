#pragma once
// What the script API reads of the platform layer's input: the touch table and the accelerometer
// queue. The platform layer (the shell) installs its implementation at start-up; the built-in one
// answers as a device without touches or sensors. Main thread.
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

class IPlatformInput
{
public:
    virtual ~IPlatformInput();
    virtual int GetTouchCount() { return 0; }
    // False when there is no such touch.
    virtual bool GetTouch(int /*index*/, TouchRecord& /*touch*/) { return false; }
    virtual int GetAccelerationEventCount() { return 0; }
    virtual bool GetAccelerationEvent(int /*index*/, AccelerationRecord& /*event*/) { return false; }
    virtual void GetAcceleration(float acceleration[3])
    {
        acceleration[0] = acceleration[1] = acceleration[2] = 0.0f;
    }
};

IPlatformInput& GetPlatformInput();
// Null restores the built-in one. The caller keeps ownership.
void SetPlatformInput(IPlatformInput* input);
