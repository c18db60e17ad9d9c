#pragma once
// The application object: owns the delegate's life the way the device's application does. Run
// launches the delegate, activates it, and then turns the main run loop; host events (SIGINT,
// SIGTERM and SIGHUP, the SDL2 window's focus and close, and PostHostEvent from tests or other threads) move
// it between active, inactive and background and finally terminate it. Main thread only, except
// PostHostEvent.
#include <string>

// What a launch hands to the delegate; empty on this host unless a test fills it.
struct LaunchOptions
{
    const void* localNotification = nullptr;
    const void* remoteNotification = nullptr;
};

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate();
    virtual bool DidFinishLaunching(const LaunchOptions& options) = 0;
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void WillTerminate() {}
    virtual void DidReceiveMemoryWarning() {}
};

// The system notifications the application posts, with itself as object, right after the
// delegate's method of the same step has run.
extern const char* const
    kAppDidFinishLaunchingNotificationName;                   // "UIApplicationDidFinishLaunchingNotification"
extern const char* const kAppDidBecomeActiveNotificationName; // "UIApplicationDidBecomeActiveNotification"
extern const char* const kAppWillResignActiveNotificationName; // "UIApplicationWillResignActiveNotification"
extern const char* const
    kAppDidEnterBackgroundNotificationName; // "UIApplicationDidEnterBackgroundNotification"
extern const char* const
    kAppWillEnterForegroundNotificationName;                // "UIApplicationWillEnterForegroundNotification"
extern const char* const kAppWillTerminateNotificationName; // "UIApplicationWillTerminateNotification"
extern const char* const
    kAppDidReceiveMemoryWarningNotificationName; // "UIApplicationDidReceiveMemoryWarningNotification"

enum ApplicationState
{
    kApplicationNotRunning = 0,
    kApplicationActive,
    kApplicationInactive,
    kApplicationBackground,
};

enum HostEvent
{
    kHostEventResignActive = 0,
    kHostEventBecomeActive,
    kHostEventEnterBackground,
    kHostEventEnterForeground,
    kHostEventTerminate,
    kHostEventMemoryWarning,
    kHostEventCount
};

class Application
{
public:
    // The shared application; its delegate is null outside Run.
    static Application& Shared();

    // Launches the delegate, activates it and runs the main run loop until the application
    // terminates or the loop is stopped. Returns the exit status: 1 when the launch returned false,
    // else the status the loop was stopped with (0 after a terminate event).
    int Run(ApplicationDelegate& delegate, const LaunchOptions& options = LaunchOptions());

    ApplicationDelegate* GetDelegate() const { return m_Delegate; }
    // Outside Run: the delegate that in-process tests drive by hand.
    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
    ApplicationState GetState() const { return m_State; }

    // Applies one event now, as the run loop does for a posted one. Events that do not change the
    // state (an activation while active) call nothing.
    void HandleEvent(HostEvent event);
    // Applies the events posted since the last call, in order.
    void DispatchPostedEvents();

    // Resets the state for a new Run (tests).
    void ResetForTests();

private:
    void Notify(const char* name);

    ApplicationDelegate* m_Delegate = nullptr;
    ApplicationState m_State = kApplicationNotRunning;
};

// From any thread and from signal handlers: queued for the main run loop, which is woken.
void PostHostEvent(HostEvent event);
// SIGINT, SIGTERM and SIGHUP post a terminate event; a second one while the quit is pending or
// under way ends the process at once, by that signal. SIGPIPE is left to the caller.
void InstallHostSignalHandlers();
// Marks the start of the quit (the terminate event, the engine's own quit, HostExit).
void SetHostQuitting();

// Ends the process with status: the exit hook when one is installed (an in-process test's; the
// main run loop is then stopped with the status and the call returns), else the exit handlers run
// and the process ends.
typedef void (*HostExitHook)(int status);
void SetHostExitHook(HostExitHook hook);
void HostExit(int status);
// Called before the process ends through HostExit (the screenshot writer); at most a few. An
// observer that gives false turns an exit status of 0 into 1.
typedef bool (*HostExitObserver)();
void AddHostExitObserver(HostExitObserver observer);
