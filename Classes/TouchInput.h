#pragma once
// The touch table: 16 fixed slots that the system's touch events fill between frames and that the
// per-frame step closes, plus the touches' presentation as a mouse (buttons 0 to 2, position,
// delta and GUI mouse events). Main thread only.
#include <cstdint>

#include "Host/input/HostInput.h"
#include "Runtime/input/PlatformInput.h"

class View;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

enum
{
    kMaxTouchSlots = 16,
};

struct TouchSlot
{
    TouchRecord record;
    uint64_t handle;         // the system touch's identity; 0 when the slot is free
    uint32_t frame;          // touch frame of the last write
    float timestamp;         // the system touch's time at the last event the record shows
    int32_t pendingEndPhase; // an end that came in the began frame, applied one frame later
    float pendingEndTime;    // that end's time and place, the record's once it shows the end
    float pendingEndPosition[2];
    float pendingEndRawPosition[2];
};

// Frame counter 1, every slot free and cancelled; clears the acceleration events.
void InitTouches();
// As InitTouches, keeping the frame counter (player shut-down).
void ResetTouches();
// One system touch event: its changed touches and all its touches.
void ProcessTouches(const HostTouchEvent& event);
// The per-frame step: deferred ends, stationary touches, the next frame, the mouse, controllers.
void UpdateTouchesPerFrame();

int GetTouchCount();
// The index-th touch written in the frame the last step closed; false when there is none.
bool GetTouch(int index, TouchRecord& touch);
// The same touch's time at the last event its record shows (its slot's timestamp): a touch that began
// and ended in one frame shows its begin's place and time in that frame and its end's in the next.
bool GetTouchTime(int index, float& seconds);
// The time of the same touch's end that its record does not show yet (one that came in the frame the
// touch began in, shown by the next frame); false when it has none or there is no such touch.
bool GetTouchHeldEndTime(int index, float& seconds);
int GetActiveTouchCount();
uint32_t GetTouchFrame();
const TouchSlot& GetTouchSlot(int index);

// Mode 0: the view's touches are ignored; mode 1: measured in the engine view; else its own.
void SetViewTouchProcessing(const void* view, int mode);
void ResetViewTouchProcessing(const void* view);

bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
int GetDeviceOrientation();

// The mouse emulation's state back to start-up (tests; the player never resets it).
void ResetTouchMouseStateForTests();

// The engine view that mode 1 measures in; the application's engine view when not set (tests).
void SetTouchEngineView(View* view);

// The host's touch events through the engine view's handlers (straight to ProcessTouches without one).
void DeliverHostTouchEvent(const HostTouchEvent& event);

// The shell's platform input for the script API: touches and the accelerometer.
IPlatformInput& GetShellPlatformInput();
