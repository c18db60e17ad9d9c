// Bodies of VeltoEngine.Input (keys, mouse buttons, axes, text input, touches, the accelerometer,
// orientation), VeltoEngine.Gyroscope, VeltoEngine.Compass and VeltoEngine.LocationService, and
// Event.GetEventCount. None takes an engine object; the gyroscope index and the compass's and
// location service's `this` are not used (there is one of each). A body raises before it creates
// anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/input/PlatformInput.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Which of the key sets a query reads.
enum KeyQuery
{
    kKeyHeldOrDown,
    kKeyDown,
    kKeyUp,
};

bool QueryKey(int code, KeyQuery query)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    switch (query)
    {
    case kKeyHeldOrDown:
        return input->GetKey(code);
    case kKeyDown:
        return input->GetKeyDown(code);
    case kKeyUp:
        return input->GetKeyUp(code);
    }
    return false;
}

// 1..569 answered, 0 never pressed, anything else refused.
MonoBoolean KeyByCode(int code, KeyQuery query)
{
    if (code == 0)
        return 0;
    if (uint32_t(code) - 1u > uint32_t(kKeyCodeCount - 2))
        RaiseVeltoException("Invalid KeyCode enum.");
    return QueryKey(code, query) ? 1 : 0;
}

MonoBoolean KeyByName(MonoString* name, KeyQuery query)
{
    int code = 0;
    char message[256] = "";
    {
        const std::string text = name != nullptr ? ScriptingStringToStdString(name) : std::string();
        code = KeyCodeFromName(text.c_str());
        if (code == 0)
            snprintf(message, sizeof(message), "Input Key named: %s is unknown", text.c_str());
    }
    // Raised once the text is gone: the raise runs no destructors.
    if (code == 0)
        RaiseVeltoException("%s", message);
    return QueryKey(code, query) ? 1 : 0;
}

// Button b is key code 323 + b; a code outside the key sets is never pressed.
MonoBoolean MouseButton(int button, KeyQuery query)
{
    const int64_t code = int64_t(kKeyCodeMouse0) + int64_t(button);
    if (code < 1 || code >= kKeyCodeCount)
        return 0;
    return QueryKey(int(code), query) ? 1 : 0;
}

std::string NameText(MonoString* name)
{
    return name != nullptr ? ScriptingStringToStdString(name) : std::string();
}

MonoBoolean Input_GetKeyInt(int code)
{
    return KeyByCode(code, kKeyHeldOrDown);
}

MonoBoolean Input_GetKeyDownInt(int code)
{
    return KeyByCode(code, kKeyDown);
}

MonoBoolean Input_GetKeyUpInt(int code)
{
    return KeyByCode(code, kKeyUp);
}

MonoBoolean Input_GetKeyString(MonoString* name)
{
    return KeyByName(name, kKeyHeldOrDown);
}

MonoBoolean Input_GetKeyDownString(MonoString* name)
{
    return KeyByName(name, kKeyDown);
}

MonoBoolean Input_GetKeyUpString(MonoString* name)
{
    return KeyByName(name, kKeyUp);
}

MonoBoolean Input_GetMouseButton(int button)
{
    return MouseButton(button, kKeyHeldOrDown);
}

MonoBoolean Input_GetMouseButtonDown(int button)
{
    return MouseButton(button, kKeyDown);
}

MonoBoolean Input_GetMouseButtonUp(int button)
{
    return MouseButton(button, kKeyUp);
}

float Input_GetAxis(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || name == nullptr)
        return 0.0f;
    return input->GetAxis(core::string(NameText(name).c_str()));
}

float Input_GetAxisRaw(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || name == nullptr)
        return 0.0f;
    return input->GetAxisRaw(core::string(NameText(name).c_str()));
}

MonoBoolean Input_GetButton(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && name != nullptr && input->GetButton(core::string(NameText(name).c_str())) ? 1
                                                                                                         : 0;
}

MonoBoolean Input_GetButtonDown(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && name != nullptr && input->GetButtonDown(core::string(NameText(name).c_str()))
               ? 1
               : 0;
}

MonoBoolean Input_GetButtonUp(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && name != nullptr && input->GetButtonUp(core::string(NameText(name).c_str()))
               ? 1
               : 0;
}

MonoBoolean Input_get_anyKey()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKey() ? 1 : 0;
}

MonoBoolean Input_get_anyKeyDown()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKeyDown() ? 1 : 0;
}

// Nothing to reset on this platform.
void Input_ResetInputAxes() {}

MonoString* Input_get_inputString()
{
    const InputManager* input = GetInputManagerPtr();
    return ScriptingStringNewFromEngineString(input != nullptr ? input->GetInputString() : core::string());
}

Vector3f Input_get_mousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? Vector3f(input->GetMousePositionX(), input->GetMousePositionY(), 0.0f)
                            : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Input_get_mouseScrollDelta()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? Vector3f(input->GetScrollDeltaX(), input->GetScrollDeltaY(), 0.0f)
                            : Vector3f(0.0f, 0.0f, 0.0f);
}

MonoBoolean Input_get_simulateMouseWithTouches()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetSimulateMouseWithTouches() ? 1 : 0;
}

void Input_set_simulateMouseWithTouches(MonoBoolean simulate)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(simulate != 0);
}

MonoBoolean Input_get_eatKeyPressOnTextFieldFocus()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus() ? 1 : 0;
}

void Input_set_eatKeyPressOnTextFieldFocus(MonoBoolean eat)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetEatKeyPressOnTextFieldFocus(eat != 0);
}

int Input_get_imeCompositionMode()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void Input_set_imeCompositionMode(int mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

MonoString* Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return ScriptingStringNewFromEngineString(input != nullptr ? input->GetCompositionString()
                                                               : core::string());
}

MonoBoolean Input_get_imeIsSelected()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetIMEIsSelected() ? 1 : 0;
}

void Input_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    float position[2] = {0.0f, 0.0f};
    if (const InputManager* input = GetInputManagerPtr())
        input->GetCompositionCursorPos(position);
    value->x = position[0];
    value->y = position[1];
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    const float position[2] = {value->x, value->y};
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(position);
}

MonoArray* Input_GetJoystickNames()
{
    IPlatformInput& platform = GetPlatformInput();
    const int count = platform.GetJoystickCount();
    MonoArray* names = NewScriptingArray(GetCommonScriptingHandles().string, count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
    {
        char name[128] = "";
        platform.GetJoystickName(i, name, int(sizeof(name)));
        name[sizeof(name) - 1] = '\0';
        SetScriptingArrayStringElement(names, i, ScriptingStringNew(name));
    }
    return names;
}

// Touches and sensors. Input and iPhoneInput share the touch calls.

int Input_get_touchCount()
{
    return GetPlatformInput().GetTouchCount();
}

TouchRecord Input_GetTouch(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    if (index < 0 || index >= platform.GetTouchCount())
        RaiseVeltoException("Index out of bounds.");
    TouchRecord touch = {};
    if (!platform.GetTouch(index, touch))
        RaiseVeltoException("Internal error.");
    return touch;
}

float Input_GetTouchTime(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    if (index < 0 || index >= platform.GetTouchCount())
        RaiseVeltoException("Index out of bounds.");
    float seconds = 0.0f;
    if (!platform.GetTouchTime(index, seconds))
        RaiseVeltoException("Internal error.");
    return seconds;
}

float Input_GetTouchHeldEndTime(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    if (index < 0 || index >= platform.GetTouchCount())
        RaiseVeltoException("Index out of bounds.");
    float seconds = 0.0f;
    return platform.GetTouchHeldEndTime(index, seconds) ? seconds : -1.0f;
}

MonoBoolean Input_get_multiTouchEnabled()
{
    return GetPlatformInput().GetMultiTouchEnabled() ? 1 : 0;
}

void Input_set_multiTouchEnabled(MonoBoolean enabled)
{
    GetPlatformInput().SetMultiTouchEnabled(enabled != 0);
}

Vector3f Input_get_acceleration()
{
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    GetPlatformInput().GetAcceleration(acceleration);
    return Vector3f(acceleration[0], acceleration[1], acceleration[2]);
}

int Input_get_accelerationEventCount()
{
    return GetPlatformInput().GetAccelerationEventCount();
}

AccelerationRecord Input_GetAccelerationEvent(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    AccelerationRecord event = {};
    if (index < 0 || index >= platform.GetAccelerationEventCount() ||
        !platform.GetAccelerationEvent(index, event))
        RaiseVeltoException("Index out of bounds.");
    return event;
}

int Input_get_deviceOrientation()
{
    return GetPlatformInput().GetDeviceOrientation();
}

MonoBoolean Input_get_compensateSensors()
{
    return GetPlatformInput().GetCompensateSensors() ? 1 : 0;
}

void Input_set_compensateSensors(MonoBoolean compensate)
{
    GetPlatformInput().SetCompensateSensors(compensate != 0);
}

MonoBoolean Input_get_isGyroAvailable()
{
    return GetPlatformInput().IsGyroAvailable() ? 1 : 0;
}

int Input_mainGyroIndex_Internal()
{
    return 0;
}

int Event_GetEventCount()
{
    const InputEventQueue* queue = GetInputEventQueuePtr();
    return queue != nullptr ? queue->Size() : 0;
}

// Gyroscope: one device, whatever the index.

GyroRecord CurrentGyro()
{
    GyroRecord gyro;
    GetPlatformInput().GetGyro(gyro);
    return gyro;
}

Vector3f Gyroscope_rotationRate_Internal(int)
{
    const GyroRecord gyro = CurrentGyro();
    return Vector3f(gyro.rotationRate[0], gyro.rotationRate[1], gyro.rotationRate[2]);
}

Vector3f Gyroscope_rotationRateUnbiased_Internal(int)
{
    const GyroRecord gyro = CurrentGyro();
    return Vector3f(gyro.rotationRateUnbiased[0], gyro.rotationRateUnbiased[1], gyro.rotationRateUnbiased[2]);
}

Vector3f Gyroscope_gravity_Internal(int)
{
    const GyroRecord gyro = CurrentGyro();
    return Vector3f(gyro.gravity[0], gyro.gravity[1], gyro.gravity[2]);
}

Vector3f Gyroscope_userAcceleration_Internal(int)
{
    const GyroRecord gyro = CurrentGyro();
    return Vector3f(gyro.userAcceleration[0], gyro.userAcceleration[1], gyro.userAcceleration[2]);
}

Quaternionf Gyroscope_attitude_Internal(int)
{
    const GyroRecord gyro = CurrentGyro();
    return Quaternionf(gyro.attitude[0], gyro.attitude[1], gyro.attitude[2], gyro.attitude[3]);
}

MonoBoolean Gyroscope_getEnabled_Internal(int)
{
    return GetPlatformInput().GetGyroEnabled() ? 1 : 0;
}

void Gyroscope_setEnabled_Internal(int, MonoBoolean enabled)
{
    GetPlatformInput().SetGyroEnabled(enabled != 0);
}

float Gyroscope_getUpdateInterval_Internal(int)
{
    return GetPlatformInput().GetGyroUpdateInterval();
}

void Gyroscope_setUpdateInterval_Internal(int, float seconds)
{
    GetPlatformInput().SetGyroUpdateInterval(seconds);
}

// Compass.

HeadingRecord CurrentHeading()
{
    HeadingRecord heading;
    GetPlatformInput().GetLastHeading(heading);
    return heading;
}

float Compass_get_magneticHeading(MonoObject*)
{
    return CurrentHeading().magneticHeading;
}

float Compass_get_trueHeading(MonoObject*)
{
    return CurrentHeading().trueHeading;
}

float Compass_get_headingAccuracy(MonoObject*)
{
    return CurrentHeading().headingAccuracy;
}

Vector3f Compass_get_rawVector(MonoObject*)
{
    const HeadingRecord heading = CurrentHeading();
    return Vector3f(heading.rawVector[0], heading.rawVector[1], heading.rawVector[2]);
}

double Compass_get_timestamp(MonoObject*)
{
    return CurrentHeading().timestamp;
}

MonoBoolean Compass_get_enabled(MonoObject*)
{
    return GetPlatformInput().GetCompassEnabled() ? 1 : 0;
}

void Compass_set_enabled(MonoObject*, MonoBoolean enabled)
{
    GetPlatformInput().SetCompassEnabled(enabled != 0);
}

// Location service.

MonoBoolean LocationService_get_isEnabledByUser(MonoObject*)
{
    return GetPlatformInput().IsLocationServiceEnabledByUser() ? 1 : 0;
}

int LocationService_get_status(MonoObject*)
{
    return GetPlatformInput().GetLocationStatus();
}

LocationRecord LocationService_get_lastData(MonoObject*)
{
    IPlatformInput& platform = GetPlatformInput();
    if (platform.GetLocationStatus() != kServiceRunning)
        ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before "
                      "querying last location.\n");
    LocationRecord location;
    platform.GetLastLocation(location);
    return location;
}

void LocationService_Start(MonoObject*, float desiredAccuracy, float distanceFilter)
{
    GetPlatformInput().StartLocationUpdates(desiredAccuracy, distanceFilter);
}

void LocationService_Stop(MonoObject*)
{
    GetPlatformInput().StopLocationUpdates();
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Input)
