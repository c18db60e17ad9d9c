#pragma once
// What the device's input hardware reports, as the shell asks for it: system touch events with
// their changed and full touch sets, keys by name, the motion manager's accelerometer, gyroscope
// and device-motion data, the location manager's locations and headings, and the game-controller
// framework's controllers. Nothing is there until something feeds it: a test through the
// injection calls, the input script of --input, or the SDL2 window's mouse and keyboard. Without a
// feed every sensor reports no hardware. Main thread, except PushAccelerometerSample, which may
// come from any thread as the device's operation queue delivers it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class View;

enum HostTouchPhase
{
    kHostTouchBegan = 0,
    kHostTouchMoved = 1,
    kHostTouchStationary = 2,
    kHostTouchEnded = 3,
    kHostTouchCancelled = 4,
};

// One system touch as an event hands it over. The identity stays the same for the touch's life.
struct HostTouch
{
    uint64_t identity = 0;
    View* view = nullptr;
    float x = 0.0f; // location in the view, points, origin top left
    float y = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    double timestamp = 0.0; // seconds
    int tapCount = 0;
    int phase = kHostTouchBegan;
};

struct HostTouchEvent
{
    int phase = kHostTouchBegan; // which of the four handlers receives it
    std::vector<HostTouch> changed;
    std::vector<HostTouch> all;
};

struct HostVector3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct HostQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct HostMotionSample
{
    HostVector3 rotationRate;       // raw gyroscope data
    HostVector3 motionRotationRate; // device motion (unbiased)
    HostVector3 gravity;
    HostVector3 userAcceleration;
    HostQuaternion attitude;
};

struct HostLocation
{
    double timestamp = 0.0; // seconds since 1970
    double latitude = 0.0, longitude = 0.0, altitude = 0.0;
    double horizontalAccuracy = 0.0, verticalAccuracy = 0.0;
};

struct HostHeading
{
    double magneticHeading = 0.0, trueHeading = 0.0, headingAccuracy = 0.0;
    HostVector3 raw;
    double timestamp = 0.0;
};

enum HostControllerButton
{
    kControllerDpadUp,
    kControllerDpadRight,
    kControllerDpadDown,
    kControllerDpadLeft,
    kControllerA,
    kControllerB,
    kControllerX,
    kControllerY,
    kControllerLeftShoulder,
    kControllerRightShoulder,
    kControllerLeftTrigger,
    kControllerRightTrigger,
    kControllerButtonCount,
};

struct HostGameController
{
    std::string vendorName; // empty: the framework gave none
    bool extended = false;  // extended gamepad profile; else basic
    bool attachedToDevice = false;
    bool buttons[kControllerButtonCount] = {};
    float leftStickX = 0.0f, leftStickY = 0.0f, rightStickX = 0.0f, rightStickY = 0.0f;
    float dpadX = 0.0f, dpadY = 0.0f;
    // Installed by the shell; the framework calls it once per pause press.
    std::function<void()> pauseHandler;
};

// Receivers the shell installs.
typedef std::function<void(const HostTouchEvent&)> HostTouchReceiver;
// `typesText` is false where the key's character comes on its own as text (the window's text input).
typedef std::function<void(const std::string& keyName, bool down, bool typesText)> HostKeyReceiver;
typedef std::function<void(const std::string& utf8)> HostTextReceiver;
typedef std::function<void(const HostVector3& acceleration, double timestamp)> HostAccelerometerHandler;
typedef std::function<void(const HostLocation&)> HostLocationHandler;
typedef std::function<void(const HostHeading&)> HostHeadingHandler;
typedef std::function<void()> HostLocationErrorHandler;

class HostInput
{
public:
    static HostInput& Shared();
    // Everything back to no hardware, no touches, no receivers (tests).
    void Reset();

    // Touches. Each call delivers one system event to the touch receiver at once: the changed
    // touch, and every live touch as the full set. Finger numbers name the touches of the feed;
    // locations are points in the view (the receiver's engine view when view is null).
    void SetTouchReceiver(HostTouchReceiver receiver) { m_TouchReceiver = std::move(receiver); }
    void SetDefaultTouchView(View* view) { m_DefaultView = view; }
    void TouchBegan(int finger, float x, float y, int tapCount = 1, View* view = nullptr);
    void TouchMoved(int finger, float x, float y);
    void TouchEnded(int finger, float x, float y);
    void TouchCancelled(int finger);
    // The touch disappears from the system's sets without an ended event.
    void ForgetTouch(int finger);
    // Seconds on the feed's clock, stamped on each touch (tests move it).
    void SetClock(double seconds) { m_Clock = seconds; }
    // Seconds of the feed's clock that a second of the script's clock takes in the frame about to run
    // (1 but where that frame's game time is cut from a longer fixed step).
    void SetClockRate(double rate) { m_ClockRate = rate; }

    // Keys by the engine's key names ("d", "left", "space").
    void SetKeyReceiver(HostKeyReceiver receiver) { m_KeyReceiver = std::move(receiver); }
    void Key(const std::string& name, bool down, bool typesText = true);
    // Typed text as UTF-8, beyond what single keys type ("é", "日本").
    void SetTextReceiver(HostTextReceiver receiver) { m_TextReceiver = std::move(receiver); }
    void Text(const std::string& utf8);
    // The UTF-16 code units of UTF-8 text; false for malformed text or a control character.
    static bool TextUnits(const std::string& utf8, std::vector<uint16_t>& units);

    // Motion manager. Availability is false until a test or script says otherwise.
    void SetAccelerometerAvailable(bool available) { m_AccelerometerAvailable = available; }
    bool IsAccelerometerAvailable() const { return m_AccelerometerAvailable; }
    bool IsGyroAvailable() const { return m_GyroAvailable; }
    bool IsDeviceMotionAvailable() const { return m_DeviceMotionAvailable; }
    // Updates: the handler receives accelerometer samples while they run.
    void StartAccelerometerUpdates(double interval, HostAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    void StartGyroUpdates(double interval);
    void StartDeviceMotionUpdates(double interval);
    void StopGyroUpdates();
    void StopDeviceMotionUpdates();
    bool GyroUpdatesActive() const { return m_GyroActive; }
    bool DeviceMotionUpdatesActive() const { return m_DeviceMotionActive; }
    // A sample to the running handler (dropped while updates are off).
    void PushAccelerometerSample(const HostVector3& acceleration, double timestamp);
    // The latest gyroscope and device-motion data; false for what has none or is not running.
    void SetMotionSample(const HostMotionSample& sample);
    bool GetGyroData(HostVector3& rotationRate) const;
    bool GetDeviceMotion(HostMotionSample& sample) const;

    // Location manager.
    bool LocationServicesEnabled() const { return m_LocationServicesEnabled; }
    void SetHeadingAvailable(bool available) { m_HeadingAvailable = available; }
    bool HeadingAvailable() const { return m_HeadingAvailable; }
    void SetLocationHandlers(HostLocationHandler location, HostHeadingHandler heading,
                             HostLocationErrorHandler error);
    void StartLocationUpdates(double desiredAccuracy, double distanceFilter);
    void StopLocationUpdates() { m_LocationActive = false; }
    void StartHeadingUpdates() { m_HeadingActive = true; }
    void StopHeadingUpdates() { m_HeadingActive = false; }
    // To the delegate while updates run.
    void PushLocation(const HostLocation& location);
    void PushHeading(const HostHeading& heading);

    // Game-controller framework: absent until a test installs it.
    void SetGameControllerFrameworkPresent(bool present) { m_ControllerFramework = present; }
    bool GameControllerFrameworkPresent() const { return m_ControllerFramework; }
    std::vector<HostGameController>& Controllers() { return m_Controllers; }
    // The framework's pause press of controller index.
    void PressPause(int index);

    // The scroll wheel of a desktop stand-in (the device has none): deltas add up over a frame and
    // start again at zero with the next BeginFrame.
    void Wheel(float dx, float dy);
    void GetWheelDelta(float& dx, float& dy) const
    {
        dx = m_WheelDelta[0];
        dy = m_WheelDelta[1];
    }

    // Frames of the feed: the shell's input step calls this once per tick, before it reads
    // anything. It plays the input script's events of this frame and the SDL2 window's events.
    void BeginFrame();
    int GetFrame() const { return m_Frame; }
    // A display frame while the application is away (resigned active): no frame of the Player runs,
    // and the feed plays only its script's focus coming back and its memory warnings.
    void AwayFrame();
    // What the script's "focus lost|background|gained" and "memory warning" lines tell the
    // application: the shell takes them through the same path as the window's focus (resign active,
    // enter the background, become active) and the system's memory warning.
    enum AppEvent
    {
        kAppFocusLost,
        kAppFocusGained,
        kAppEnterBackground, // resigns active first
        kAppMemoryWarning,
    };
    void SetAppEventReceiver(std::function<void(AppEvent)> receiver)
    {
        m_AppEventReceiver = std::move(receiver);
    }
    // The time the next BeginFrame plays the script's timed lines up to, in seconds; the shell sets
    // it before each frame (0 until then).
    void SetScriptClock(double seconds) { m_ScriptClock = seconds; }

    // The input script. Lines: "<frame> <command> <arguments>" or "<seconds>s <command> <arguments>",
    // '#' comments, blank lines skipped. A frame line plays at the start of its frame, a timed line
    // at the first frame whose script clock has reached its time (frame lines of a frame first, then
    // timed lines, each in their order); fingers and controllers are checked per form.
    // Commands: "down F X Y", "move F X Y", "up F X Y", "cancel F", "tap X Y" (finger 0 begins and
    // ends in that frame), "key NAME down|up" (NAME may be quoted: "\"left ctrl\" down"),
    // "accel X Y Z", "gyro RX RY RZ", "heading MAGNETIC TRUE ACCURACY", "location LAT LON",
    // "controller VENDOR", "pause INDEX", "wheel DX DY" (scroll amounts within 1000), "focus lost",
    // "focus background" (resigns and enters the background) and "focus gained" (frame lines only;
    // each loss is gained back, and no other frame line but "memory warning" comes between them: while
    // away the feed's frames are the display's, and no frame of the Player runs; timed lines wait for
    // the focus, their clock standing while away), "memory warning". Frames are
    // whole numbers 1..10^9, times plain decimals 0..10^6 ("12.5s"), fingers and indices whole
    // numbers 0..31, coordinates decimal points within 100000 of the origin, sensor values within
    // 1000, headings -1..360, latitudes and longitudes within 90 and 180; key names pass the key-name
    // check when one is set; lines are at most 4 KB. Accelerometer, gyroscope and heading lines make that
    // hardware present. False with the line's number and reason in error; nothing is changed then.
    bool LoadScript(const std::string& text, std::string& error);
    // The same from a file of at most 16 MB; the error names the file.
    bool LoadScriptFile(const std::string& path, std::string& error);
    // Which key names the script may use (unset: any).
    void SetKeyNameCheck(std::function<bool(const std::string&)> check) { m_KeyNameCheck = std::move(check); }
    bool HasScript() const { return !m_Script.empty() || !m_TimedScript.empty(); }

    // The SDL2 window as a touch screen: button down begins touch 0, motion with the button held
    // moves it, button up ends it; keys go by name. Window coordinates are scaled to the default
    // view's points. Nothing happens without an SDL2 video subsystem.
    void SetWindowEventsEnabled(bool enabled) { m_WindowEvents = enabled; }

    // One line of an input script.
    struct ScriptEvent
    {
        int frame;         // 0 for a timed line
        double time = 0.0; // seconds, of a timed line
        int line;          // in the script, for messages
        std::string command;
        std::vector<std::string> args;
        std::vector<double> values; // the arguments' numbers, read at load
    };

private:
    HostTouch* FindLive(int finger);
    uint64_t IdentityOf(int finger) const { return uint64_t(finger) + 1; }
    void Deliver(int phase, const HostTouch& changed);
    void PlayScriptEvent(const ScriptEvent& event);
    void PollWindow();

    HostTouchReceiver m_TouchReceiver;
    HostKeyReceiver m_KeyReceiver;
    HostTextReceiver m_TextReceiver;
    std::function<void(AppEvent)> m_AppEventReceiver;
    View* m_DefaultView = nullptr;
    std::vector<HostTouch> m_Live;
    double m_Clock = 0.0;
    double m_ClockRate = 1.0;

    bool m_AccelerometerAvailable = false;
    bool m_GyroAvailable = false;
    bool m_DeviceMotionAvailable = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    bool m_HasMotionSample = false;
    HostMotionSample m_MotionSample;

    bool m_LocationServicesEnabled = false;
    bool m_HeadingAvailable = false;
    bool m_LocationActive = false;
    bool m_HeadingActive = false;
    int m_AuthorizationRequests = 0;
    HostLocationHandler m_LocationHandler;
    HostHeadingHandler m_HeadingHandler;
    HostLocationErrorHandler m_LocationErrorHandler;

    bool m_ControllerFramework = false;
    std::vector<HostGameController> m_Controllers;

    int m_Frame = 0;
    float m_WheelDelta[2] = {0.0f, 0.0f};
    std::vector<ScriptEvent> m_Script;
    std::vector<ScriptEvent> m_TimedScript;
    std::function<bool(const std::string&)> m_KeyNameCheck;
    size_t m_ScriptPosition = 0;
    size_t m_TimedPosition = 0;
    double m_ScriptClock = 0.0;
    // The feed's clock at the last BeginFrame: a frame's span on it ends at m_Clock.
    double m_FrameStartClock = -1.0;
    bool m_WindowEvents = false;
    bool m_WindowButtonDown = false;
};
