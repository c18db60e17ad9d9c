#pragma once
// Application-event notifications and the listeners plug-ins register for them. A listener answers
// a set of messages (RespondsTo) and receives each as Perform(message, argument); the typed
// classes below turn that into one virtual method per message. The shell posts its notifications
// on the default notification centre under the names below. Main thread only.
#include <vector>

#include "Host/app/NotificationCenter.h"

enum PluginMessage
{
    // Life-cycle listeners; the argument is the Notification.
    kPluginDidFinishLaunching = 0,
    kPluginDidBecomeActive,
    kPluginWillResignActive,
    kPluginDidEnterBackground,
    kPluginWillEnterForeground,
    kPluginWillTerminate,
    // Render delegates: the main surface (VeltoRenderingSurface*), the parameters about to be
    // applied (RenderingSurfaceParams*), none, the engine orientation (const int*), none.
    kPluginMainDisplayInited,
    kPluginOnBeforeMainDisplaySurfaceRecreate,
    kPluginOnAfterMainDisplaySurfaceRecreate,
    kPluginOnOrientationChange,
    kPluginOnFrameResolved,
    // Forwarded by the array delegate; no argument.
    kPluginOnDidBecomeActive,
    kPluginOnWillResignActive,
    kPluginOnDidReceiveMemoryWarning,
    kPluginOnWillTerminate,
    // Main-view listeners; the argument is the Notification.
    kPluginViewDidDisappear,
    kPluginViewWillDisappear,
    kPluginViewDidAppear,
    kPluginViewWillAppear,
    // Application-event listeners; the argument is the Notification.
    kPluginDidRegisterForRemoteNotificationsWithDeviceToken,
    kPluginDidFailToRegisterForRemoteNotificationsWithError,
    kPluginDidReceiveRemoteNotification,
    kPluginDidReceiveLocalNotification,
    kPluginOnOpenURL,
    kPluginApplicationDidReceiveMemoryWarning,
    kPluginApplicationSignificantTimeChange,
    kPluginApplicationWillChangeStatusBarFrame,
    kPluginApplicationWillChangeStatusBarOrientation,
    kPluginMessageCount
};

class PluginListener
{
public:
    virtual ~PluginListener();
    virtual bool RespondsTo(PluginMessage message) const = 0;
    virtual void Perform(PluginMessage message, const void* argument) = 0;
};

// Sends the message when the listener answers it; a null listener is skipped.
void SendPluginMessage(PluginListener* listener, PluginMessage message, const void* argument = nullptr);

// The application's life-cycle notifications (the application object posts them).
class LifeCycleListener : public PluginListener
{
public:
    // Answers every life-cycle message; subclasses that answer fewer override RespondsTo.
    bool RespondsTo(PluginMessage message) const override;
    void Perform(PluginMessage message, const void* argument) override;

    virtual void DidFinishLaunching(const Notification&) {}
    virtual void DidBecomeActive(const Notification&) {}
    virtual void WillResignActive(const Notification&) {}
    virtual void DidEnterBackground(const Notification&) {}
    virtual void WillEnterForeground(const Notification&) {}
    virtual void WillTerminate(const Notification&) {}
};

// Notification names.
extern const char* const kVeltoMainViewWillAppear;    // "kVeltoMainViewWillAppear"
extern const char* const kVeltoMainViewDidAppear;     // "kVeltoMainViewDidAppear"
extern const char* const kVeltoMainViewWillDisappear; // "kVeltoMainViewWillDisappear"
extern const char* const kVeltoMainViewDidDisappear;  // "kVeltoMainViewDidDisappear"
extern const char* const kVeltoViewWillRotate;        // "kVeltoViewWillRotate"
extern const char* const kVeltoViewDidRotate;         // "kVeltoViewDidRotate"
extern const char* const kVeltoDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kVeltoDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kVeltoDidReceiveRemoteNotification;
extern const char* const kVeltoDidReceiveLocalNotification;
extern const char* const kVeltoOnOpenURL;

// The system's notifications that life-cycle and application-event listeners observe; the
// application object posts them with itself as object.
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationSignificantTimeChangeNotification;
extern const char* const kApplicationWillChangeStatusBarFrameNotification;
extern const char* const kApplicationWillChangeStatusBarOrientationNotification;

// Posts one of the four main-view names with the application delegate's root view controller as
// object.
void PostViewControllerNotification(const char* name);

// Observes, for each life-cycle message the listener answers, the system's notification. Once per
// listener; a second registration does nothing.
void RegisterLifeCycleListener(LifeCycleListener* listener);
void UnregisterLifeCycleListener(LifeCycleListener* listener);

// Observes the four main-view notifications for the messages the listener answers.
void ListenToMainViewEvents(PluginListener* listener);
void StopListeningToMainViewEvents(PluginListener* listener);
// Registers the listener as a life-cycle listener, then observes the application notifications
// for the messages it answers.
void ListenToAppEvents(LifeCycleListener* listener);
// Removes every observation made for the listener (tests and tear-down).
void StopListeningToAppEvents(LifeCycleListener* listener);
