/*
 * Merges host touch events into a fixed table of slots and turns each closed frame of that table
 * into touch records and emulated mouse input. ProcessTouches can run several times between steps
 * and stamps the slot of a changed touch with the current s_TouchFrame. UpdateTouchesPerFrame then
 * settles held ends and resting touches, raises the counter and feeds the mouse, so the readers
 * look for slots stamped one below the counter. InitTouches has to come before the first event,
 * because slots get their fingerId only when the table is cleared. ShellPlatformInput offers the
 * same functions to the runtime through an interface.
 */
#include "Classes/TouchInput.h"

#include <algorithm>
#include <set>

#include "Classes/ScreenManager.h"
#include "Classes/Sensors.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"

namespace
{
// A slot's index is also its touch's fingerId, so the id stays the same for as long as the touch
// holds the slot.
TouchSlot s_Slots[kMaxTouchSlots];
// Starts at 1 so that a cleared slot, whose frame is 0, counts as written in an earlier frame and
// is reset by its next event.
uint32_t s_TouchFrame = 1;
// This set and the next hold bare addresses that are only compared. An entry stays until the view
// is reset or given another mode, whatever becomes of the view itself.
std::set<const void*> s_IgnoredViews;
std::set<const void*> s_EngineCoordinateViews;
View* s_EngineView = nullptr;
bool s_MultiTouchEnabled = false;
bool s_OrientationNotifications = false;

// Mouse emulation.
int s_PreviousActiveCount = 0;
// Average touch position in the last step that had touches. Lifting the fingers does not clear it,
// so the next touch's first mouse delta is measured from here.
float s_LastAverage[2] = {0.0f, 0.0f};
bool s_PreviousPressed[2] = {false, false};

// The largest finite float, which puts the pointer outside the screen.
const float kFarAway = 3.4028235e38f;
const int kStaleTouchLine = 311;

// Also asked of pendingEndPhase, where 0 (the value of kTouchBegan) stands for no held end.
bool IsEnded(int phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

View* EngineView()
{
    if (s_EngineView != nullptr)
        return s_EngineView;
    return GetAppVeltoView();
}

void ScreenSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// A view point to screen pixels with the origin at the bottom left.
void ToScreen(const View* view, float x, float y, float& sx, float& sy)
{
    const Rect bounds = view != nullptr ? view->GetBounds() : Rect();
    float width = 0.0f;
    float height = 0.0f;
    ScreenSize(width, height);
    // Scales by the point's share of the view and turns y over. In a 320 by 480 view on a 640 by
    // 960 screen, the point (80, 120) becomes x = 0.25 * 640 = 160 and y = (1 - 0.25) * 960 = 720.
    sx = x / bounds.width * width;
    sy = (1.0f - y / bounds.height) * height;
}

// Opens the slot's record for a new frame: the deltas add up over the events of a frame and so
// have to start at zero. The timestamp is left alone because ProcessTouches still needs the
// previous event's time for deltaTime.
void ResetSlot(TouchSlot& slot, int phase)
{
    slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
    slot.record.deltaTime = 0.0f;
    slot.record.tapCount = 0;
    slot.record.phase = phase;
    slot.pendingEndPhase = 0;
}

void ClearSlots()
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        slot = TouchSlot();
        slot.record.fingerId = i;
        // A zeroed phase would read as kTouchBegan; marked cancelled, a free slot counts as ended.
        slot.record.phase = kTouchCancelled;
    }
}

// Finds the slot of a touch that is still going on, or claims the lowest free one. Claiming sets
// only the handle; the caller fills in the rest. Returns null when all slots are taken, and
// ProcessTouches then drops the touch.
TouchSlot* FindSlot(uint64_t handle)
{
    for (TouchSlot& slot : s_Slots)
    {
        // A slot whose touch ended in this frame, or whose end is held, does not match even with
        // the same handle. If the host reuses an identity at once, the new touch gets a slot of
        // its own and the old end is still reported.
        if (slot.handle == handle && !IsEnded(slot.pendingEndPhase) &&
            (slot.frame < s_TouchFrame || !IsEnded(slot.record.phase)))
            return &slot;
    }
    for (TouchSlot& slot : s_Slots)
    {
        if (slot.handle == 0)
        {
            slot.handle = handle;
            return &slot;
        }
    }
    return nullptr;
}

void PushMouseEvent(InputEvent& event)
{
    GetInputEventQueue().Push(event);
}

void SimulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // Counts touches that are not over, while GetTouchCount below also includes those that ended
    // in the closed frame. A lifted finger therefore still places the mouse in the step that
    // releases its button.
    const int active = GetActiveTouchCount();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each further finger holds one more button. When the count falls from 2 to 1, button 0 is
        // written as down, button 1 as up, and button 2 is not written. With no touches in this
        // step or the last, no key state is changed.
        pressed[i] = active > i;
        if (input->GetSimulateMouseWithTouches() && (pressed[i] || i < s_PreviousActiveCount))
            input->SetKeyState(kKeyCodeMouse0 + i, pressed[i] ? 1 : 0);
    }
    s_PreviousActiveCount = active;

    // The host's wheel (an input script's): the scroll delta, which touches below still zero as the
    // device does, and a scroll-wheel event with the amount as its delta.
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    HostInput::Shared().GetWheelDelta(wheelX, wheelY);
    if (wheelX != 0.0f || wheelY != 0.0f)
        input->SetScrollDelta(wheelX, wheelY);

    const int count = GetTouchCount();
    if (count > 0)
    {
        float sum[2] = {0.0f, 0.0f};
        TouchRecord touch;
        for (int i = 0; i < count; ++i)
        {
            GetTouch(i, touch);
            sum[0] += touch.position[0];
            sum[1] += touch.position[1];
        }
        // Several fingers share one pointer at their midpoint: touches at x = 100 and x = 300 put
        // the mouse at 200. A second finger landing thus moves the mouse even if the first one
        // rests.
        const float average[2] = {sum[0] / float(count), sum[1] / float(count)};
        input->SetMousePosition(average[0], average[1]);
        input->SetMouseDelta(average[0] - s_LastAverage[0], average[1] - s_LastAverage[1]);
        input->SetScrollDelta(0.0f, 0.0f);
        s_LastAverage[0] = average[0];
        s_LastAverage[1] = average[1];
    }

    float width = 0.0f;
    float height = 0.0f;
    ScreenSize(width, height);
    InputEvent mouse;
    mouse.mousePosition.x = input->GetMousePositionX();
    // Touch and mouse positions count y from the bottom, the event from the top: on a screen 960
    // high, y = 720 becomes 240.
    mouse.mousePosition.y = height - input->GetMousePositionY();
    mouse.delta.x = input->GetMouseDeltaX();
    mouse.delta.y = input->GetMouseDeltaY();
    mouse.pressure = 1.0f;
    int clicks = 1;
    TouchRecord touch;
    for (int i = 0; i < active; ++i)
    {
        // Takes the highest tap count among these touches, and at least 1, so tap counts of 1 and
        // 2 give a click count of 2.
        if (GetTouch(i, touch))
            clicks = std::max(clicks, int(touch.tapCount));
    }
    mouse.clickCount = clicks;

    const float dx = input->GetMouseDeltaX();
    const float dy = input->GetMouseDeltaY();
    const float sx = input->GetScrollDeltaX();
    const float sy = input->GetScrollDeltaY();
    // Compares squared lengths, so mouse and scroll movement of about 0.001 or less in total sends
    // no event.
    if (dx * dx + dy * dy + sx * sx + sy * sy > 1e-6f)
    {
        mouse.type = kInputEventMouseMove;
        mouse.button = 0;
        // A drag needs the button down in the last step too. In the step that presses it, the
        // movement goes out as a plain move ahead of the button-down event, so the pointer is in
        // place before the press.
        if (pressed[0] && s_PreviousPressed[0])
            mouse.type = kInputEventMouseDrag;
        // Tested second so that button 1 wins when both buttons are held.
        if (pressed[1] && s_PreviousPressed[1])
        {
            mouse.type = kInputEventMouseDrag;
            mouse.button = 1;
        }
        PushMouseEvent(mouse);
    }
    if (wheelX != 0.0f || wheelY != 0.0f)
    {
        // Copies position, pressure and click count from the mouse event but takes the delta from
        // the saved wheel amount, since the input manager's scroll delta may have been zeroed by
        // touches above.
        InputEvent wheel = mouse;
        wheel.type = kInputEventScrollWheel;
        wheel.button = 0;
        wheel.delta.x = wheelX;
        wheel.delta.y = wheelY;
        PushMouseEvent(wheel);
    }
    // Sends an event only when a button changes. The third button has a key state but no events.
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == s_PreviousPressed[button])
            continue;
        mouse.type = pressed[button] ? kInputEventMouseDown : kInputEventMouseUp;
        mouse.button = button;
        PushMouseEvent(mouse);
        if (!pressed[button])
        {
            // Moves the pointer out of every control.
            InputEvent away;
            away.type = kInputEventMouseUp;
            away.button = 0;
            away.mousePosition.x = kFarAway;
            away.mousePosition.y = kFarAway;
            PushMouseEvent(away);
        }
        s_PreviousPressed[button] = pressed[button];
    }
}

// Adapter from the runtime's input interface to the shell's free functions. Where a method has the
// same name as the function it calls, the leading :: is required: without it the name would find
// the method itself.
class ShellPlatformInput : public IPlatformInput
{
public:
    int GetTouchCount() override { return ::GetTouchCount(); }
    bool GetTouch(int index, TouchRecord& touch) override { return ::GetTouch(index, touch); }
    bool GetTouchTime(int index, float& seconds) override { return ::GetTouchTime(index, seconds); }
    bool GetTouchHeldEndTime(int index, float& seconds) override
    {
        return ::GetTouchHeldEndTime(index, seconds);
    }
    int GetAccelerationEventCount() override { return ::GetAccelerationEventCount(); }
    bool GetAccelerationEvent(int index, AccelerationRecord& event) override
    {
        return ::GetAccelerationEvent(index, event);
    }
    void GetAcceleration(float acceleration[3]) override { ::GetAcceleration(acceleration); }

    bool GetMultiTouchEnabled() override { return IsMultiTouchEnabled(); }
    void SetMultiTouchEnabled(bool enabled) override { ::SetMultiTouchEnabled(enabled); }
    int GetDeviceOrientation() override { return ::GetDeviceOrientation(); }
    bool GetCompensateSensors() override { return ::GetCompensateSensors(); }
    void SetCompensateSensors(bool compensate) override { ::SetCompensateSensors(compensate); }

    bool IsGyroAvailable() override { return ::IsGyroAvailable(); }
    void GetGyro(GyroRecord& gyro) override
    {
        const GyroSamples& samples = GetGyroSamples();
        // The two arrays are matched by index, so a vector added or moved in one needs the same
        // change in the other.
        const Vector3Sample* vectors[] = {&samples.rotationRate, &samples.rotationRateUnbiased,
                                          &samples.gravity, &samples.userAcceleration};
        float* targets[] = {gyro.rotationRate, gyro.rotationRateUnbiased, gyro.gravity,
                            gyro.userAcceleration};
        for (int i = 0; i < 4; ++i)
        {
            targets[i][0] = vectors[i]->x;
            targets[i][1] = vectors[i]->y;
            targets[i][2] = vectors[i]->z;
        }
        gyro.attitude[0] = samples.attitude.x;
        gyro.attitude[1] = samples.attitude.y;
        gyro.attitude[2] = samples.attitude.z;
        gyro.attitude[3] = samples.attitude.w;
    }
    bool GetGyroEnabled() override { return IsGyroEnabled(); }
    void SetGyroEnabled(bool enabled) override { ShellSetGyroEnabled(enabled); }
    float GetGyroUpdateInterval() override { return ::GetGyroUpdateInterval(); }
    void SetGyroUpdateInterval(float seconds) override { ::SetGyroUpdateInterval(seconds); }

    bool IsLocationServiceEnabledByUser() override { return ::IsLocationServiceEnabledByUser(); }
    int GetLocationStatus() override { return ::GetLocationStatus(); }
    void GetLastLocation(LocationRecord& location) override
    {
        const LocationInfo info = ::GetLastLocation();
        location.timestamp = info.timestamp;
        location.latitude = info.latitude;
        location.longitude = info.longitude;
        location.altitude = info.altitude;
        location.horizontalAccuracy = info.horizontalAccuracy;
        location.verticalAccuracy = info.verticalAccuracy;
    }
    void StartLocationUpdates(float desiredAccuracy, float distanceFilter) override
    {
        // The accuracy and distance filter are set before the service starts, so that it starts
        // with them.
        SetLocationServiceParameters(desiredAccuracy, distanceFilter);
        StartLocationService();
    }
    void StopLocationUpdates() override { StopLocationService(); }

    void GetLastHeading(HeadingRecord& heading) override
    {
        const HeadingInfo info = ::GetLastHeading();
        heading.magneticHeading = info.magneticHeading;
        heading.trueHeading = info.trueHeading;
        heading.headingAccuracy = info.headingAccuracy;
        heading.rawVector[0] = info.rawX;
        heading.rawVector[1] = info.rawY;
        heading.rawVector[2] = info.rawZ;
        heading.timestamp = info.timestamp;
    }
    bool GetCompassEnabled() override { return IsCompassEnabled(); }
    void SetCompassEnabled(bool enabled) override { ::SetCompassEnabled(enabled); }

    int GetJoystickCount() override { return ::GetJoystickCount(); }
    void GetJoystickName(int index, char* buffer, int size) override
    {
        ::GetJoystickName(index, buffer, size);
    }
};

ShellPlatformInput s_PlatformInput;
} // namespace

void InitTouches()
{
    // Goes back together with the slots: clearing sets their frame to 0, which is below this
    // value.
    s_TouchFrame = 1;
    ClearSlots();
    ClearAccelerationEvents();
}

void ResetTouches()
{
    ClearSlots();
    ClearAccelerationEvents();
    s_OrientationNotifications = false;
}

// Merges one event into the table in three passes: free the slots of touches that are over, apply
// the changed touches, then cancel touches the host no longer lists. The order matters, since
// freeing first makes room for touches that begin in this event.
void ProcessTouches(const HostTouchEvent& event)
{
    const uint32_t cur = s_TouchFrame;
    for (TouchSlot& slot : s_Slots)
    {
        // An ended touch keeps its slot until the first event after the step that closed its
        // frame. One that ended in frame 5 is shown once the counter is 6 and loses its handle at
        // the next event.
        if (slot.frame < cur && IsEnded(slot.record.phase))
            slot.handle = 0;
    }
    for (const HostTouch& touch : event.changed)
    {
        // Identity 0 has to be skipped because a handle of 0 marks a free slot.
        if (touch.identity == 0 || s_IgnoredViews.count(touch.view) != 0)
            continue;
        TouchSlot* found = FindSlot(touch.identity);
        if (found == nullptr)
            continue;
        TouchSlot& slot = *found;
        const int phase = touch.phase;
        if (phase == kTouchBegan)
        {
            // Set before the shared deltaTime sum below, so a new touch does not count the time
            // since the slot's previous user.
            slot.timestamp = float(touch.timestamp);
            ResetSlot(slot, phase);
        }
        else if (slot.frame < cur)
            ResetSlot(slot, phase);
        else if (IsEnded(phase))
        {
            // A record holds one phase per frame, so an end that follows a begin in the same frame
            // is held back. A tap that begins and ends in frame 10 shows kTouchBegan for frame 10
            // and its end for frame 11, which also gives the emulated button one step down and one
            // step up.
            if (slot.record.phase == kTouchBegan)
                slot.pendingEndPhase = phase;
            else
                slot.record.phase = phase;
        }
        else if (phase == kTouchMoved && slot.record.phase == kTouchStationary)
            slot.record.phase = kTouchMoved;

        // The view chosen here has to be the one the host measured the point in, because ToScreen
        // divides by that view's bounds.
        const View* measuring = s_EngineCoordinateViews.count(touch.view) != 0 ? EngineView() : touch.view;
        float x = 0.0f;
        float y = 0.0f;
        ToScreen(measuring, touch.x, touch.y, x, y);
        float previousX = 0.0f;
        float previousY = 0.0f;
        ToScreen(measuring, touch.previousX, touch.previousY, previousX, previousY);
        slot.record.tapCount = touch.tapCount;
        // Adds up over the frame's events: with the last event at 1.00, events at 1.01 and 1.03
        // add 0.01 and 0.02 for a deltaTime of 0.03. Times that run backwards add nothing.
        slot.record.deltaTime += std::max(0.0f, float(touch.timestamp - double(slot.timestamp)));
        slot.frame = cur;
        slot.record.deltaTime = std::max(0.0f, slot.record.deltaTime);
        // An end held for the next frame keeps the frame's record at the place and time of the events it
        // shows: the end's are the record's once it shows the end.
        if (IsEnded(slot.pendingEndPhase))
        {
            slot.pendingEndTime = std::max(0.0f, float(touch.timestamp));
            slot.pendingEndPosition[0] = x;
            slot.pendingEndPosition[1] = y;
            slot.pendingEndRawPosition[0] = touch.x;
            slot.pendingEndRawPosition[1] = touch.y;
            continue;
        }
        slot.record.position[0] = x;
        slot.record.position[1] = y;
        slot.record.rawPosition[0] = touch.x;
        slot.record.rawPosition[1] = touch.y;
        // Movement adds up while the phase may stay as it was. A touch that begins at x = 100 and
        // moves to 110 and then 125 in one frame is still kTouchBegan, with position 125 and a
        // delta of 25.
        slot.record.deltaPosition[0] += x - previousX;
        slot.record.deltaPosition[1] += y - previousY;
        slot.timestamp = std::max(0.0f, float(touch.timestamp));
    }
    for (TouchSlot& slot : s_Slots)
    {
        // A touch with a held end may already be gone from the host's list. Cancelling it here
        // would lose the end that the next step is to show.
        if (slot.handle == 0 || IsEnded(slot.record.phase) || IsEnded(slot.pendingEndPhase))
            continue;
        bool present = false;
        for (const HostTouch& touch : event.all)
            present = present || touch.identity == slot.handle;
        // Catches touches whose end never arrived, which would otherwise hold their slots and keep
        // a mouse button down. An event that lists no touches cancels every slot that gets this
        // far.
        if (!present)
        {
            slot.record.phase = kTouchCancelled;
            LogMessage("Stale touch detected!", 0, "", kStaleTouchLine, 1);
        }
    }
}

void UpdateTouchesPerFrame()
{
    const uint32_t cur = s_TouchFrame;
    for (TouchSlot& slot : s_Slots)
    {
        // Applies an end held since an earlier frame. The frame test keeps it waiting in the step
        // that closes the begin's own frame, so the begin is seen first.
        if (slot.frame < cur && slot.handle != 0 && !IsEnded(slot.record.phase) &&
            IsEnded(slot.pendingEndPhase))
        {
            slot.record.phase = slot.pendingEndPhase;
            slot.pendingEndPhase = 0;
            slot.timestamp = slot.pendingEndTime;
            for (int axis = 0; axis < 2; ++axis)
            {
                // Has to be worked out before the position is overwritten: a begin at x = 100 with
                // an end at 104 gives a delta of 4.
                slot.record.deltaPosition[axis] = slot.pendingEndPosition[axis] - slot.record.position[axis];
                slot.record.position[axis] = slot.pendingEndPosition[axis];
                slot.record.rawPosition[axis] = slot.pendingEndRawPosition[axis];
            }
            slot.frame = cur;
        }
    }
    // Touches that got no event in this frame are stamped as well, or the readers would not find a
    // finger that rests. This runs after the held ends, which would otherwise be turned into
    // stationary touches.
    for (TouchSlot& slot : s_Slots)
    {
        if (slot.frame < cur && slot.handle != 0 && !IsEnded(slot.record.phase))
        {
            slot.record.phase = kTouchStationary;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
            slot.frame = cur;
        }
    }
    // Closes the frame. The mouse step has to follow, because the readers it uses accept only
    // slots stamped one below the new counter.
    ++s_TouchFrame;
    SimulateMouseFromTouches();
    PollGameControllers();
}

// Call the readers between a step and the next touch event: an event stamps the slots it writes
// with the open frame and frees ended ones, and both then drop out of the count.
int GetTouchCount()
{
    int count = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        // The handle test is needed as well: after InitTouches a free slot has frame 0 and the
        // counter is 1, so the frame test alone would count it.
        if (slot.handle != 0 && slot.frame + 1 == s_TouchFrame)
            ++count;
    }
    return count;
}

// The index counts matching slots in table order, so a touch's index can change from frame to
// frame while its fingerId does not. A negative index, or one past the last touch, gives false and
// leaves the record unwritten.
bool GetTouch(int index, TouchRecord& touch)
{
    int seen = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        if (slot.handle != 0 && slot.frame + 1 == s_TouchFrame)
        {
            if (seen == index)
            {
                touch = slot.record;
                return true;
            }
            ++seen;
        }
    }
    return false;
}

namespace
{
// The index-th touch written in the frame the last step closed, or null.
const TouchSlot* FrameTouchSlot(int index)
{
    int seen = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        if (slot.handle != 0 && slot.frame + 1 == s_TouchFrame)
        {
            if (seen == index)
                return &slot;
            ++seen;
        }
    }
    return nullptr;
}
} // namespace

bool GetTouchHeldEndTime(int index, float& seconds)
{
    const TouchSlot* slot = FrameTouchSlot(index);
    // The held phase goes back to 0 once the end is applied, so this is true only for the frame
    // that shows the begin.
    if (slot == nullptr || !IsEnded(slot->pendingEndPhase))
        return false;
    seconds = slot->pendingEndTime;
    return true;
}

bool GetTouchTime(int index, float& seconds)
{
    int seen = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        if (slot.handle != 0 && slot.frame + 1 == s_TouchFrame)
        {
            if (seen == index)
            {
                seconds = slot.timestamp;
                return true;
            }
            ++seen;
        }
    }
    return false;
}

// Looks at the phase alone and not at the frame, so a touch with a held end still counts as
// active.
int GetActiveTouchCount()
{
    int count = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        if (slot.handle != 0 && !IsEnded(slot.record.phase))
            ++count;
    }
    return count;
}

uint32_t GetTouchFrame()
{
    return s_TouchFrame;
}

// The index must lie between 0 and 15. The reference is to the live slot, which later events and
// steps change.
const TouchSlot& GetTouchSlot(int index)
{
    return s_Slots[index];
}

void SetViewTouchProcessing(const void* view, int mode)
{
    // Removing the view from both sets first keeps it in one of them at most; any mode other than
    // 0 and 1 leaves it in neither.
    ResetViewTouchProcessing(view);
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_EngineCoordinateViews.insert(view);
}

void ResetViewTouchProcessing(const void* view)
{
    s_IgnoredViews.erase(view);
    s_EngineCoordinateViews.erase(view);
}

bool IsMultiTouchEnabled()
{
    return s_MultiTouchEnabled;
}

void SetMultiTouchEnabled(bool enabled)
{
    s_MultiTouchEnabled = enabled;
}

int GetDeviceOrientation()
{
    s_OrientationNotifications = true;
    // The device lies as the interface shows it.
    return GetAppVeltoViewOrientation();
}

// InitTouches and ResetTouches leave these values alone, so pressed buttons and the last average
// carry over unless this is called.
void ResetTouchMouseStateForTests()
{
    s_PreviousActiveCount = 0;
    s_LastAverage[0] = s_LastAverage[1] = 0.0f;
    s_PreviousPressed[0] = s_PreviousPressed[1] = false;
}

void SetTouchEngineView(View* view)
{
    s_EngineView = view;
}

IPlatformInput& GetShellPlatformInput()
{
    return s_PlatformInput;
}

// The engine view's four handlers hand over the event (a HostTouchEvent) as both arguments.
extern "C"
{
    // All four handlers do the same, because ProcessTouches reads the phase from each touch and
    // not from the handler that was called. The pointer has to be a HostTouchEvent, as the cast
    // cannot check it; a null event is dropped.
    void ShellTouchesBegan(const void*, const void* event)
    {
        if (event != nullptr)
            ProcessTouches(*static_cast<const HostTouchEvent*>(event));
    }
    void ShellTouchesMoved(const void*, const void* event)
    {
        if (event != nullptr)
            ProcessTouches(*static_cast<const HostTouchEvent*>(event));
    }
    void ShellTouchesEnded(const void*, const void* event)
    {
        if (event != nullptr)
            ProcessTouches(*static_cast<const HostTouchEvent*>(event));
    }
    void ShellTouchesCancelled(const void*, const void* event)
    {
        if (event != nullptr)
            ProcessTouches(*static_cast<const HostTouchEvent*>(event));
    }
}

void DeliverHostTouchEvent(const HostTouchEvent& event)
{
    VeltoView* view = GetAppVeltoView();
    if (view == nullptr)
    {
        ProcessTouches(event);
        return;
    }
    // The event's phase only picks the handler; a phase not named here goes out as cancelled.
    switch (event.phase)
    {
    case kHostTouchBegan:
        view->TouchesBegan(&event.changed, &event);
        break;
    case kHostTouchMoved:
        view->TouchesMoved(&event.changed, &event);
        break;
    case kHostTouchEnded:
        view->TouchesEnded(&event.changed, &event);
        break;
    default:
        view->TouchesCancelled(&event.changed, &event);
        break;
    }
}
