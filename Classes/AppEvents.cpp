/*
 * Turns named notifications into numbered messages for plug-in listeners. Each kind of
 * registration walks a table of message and name pairs, asks the listener which messages it
 * answers, and adds one observer per answered message to the default notification centre. The
 * observer IDs are kept in three maps keyed by listener, one per kind, so that a kind can be
 * removed without touching the others. A posted notification reaches Perform, where
 * LifeCycleListener picks the typed virtual method. Destroying a listener removes its entries from
 * all three maps.
 */
#include "Classes/AppEvents.h"

#include <map>

#include "Classes/VeltoAppController.h"

// The extern declarations in the header give these constants external linkage; a const pointer
// defined without them would be private to this file.
const char* const kVeltoMainViewWillAppear = "kVeltoMainViewWillAppear";
const char* const kVeltoMainViewDidAppear = "kVeltoMainViewDidAppear";
const char* const kVeltoMainViewWillDisappear = "kVeltoMainViewWillDisappear";
const char* const kVeltoMainViewDidDisappear = "kVeltoMainViewDidDisappear";
const char* const kVeltoViewWillRotate = "kVeltoViewWillRotate";
const char* const kVeltoViewDidRotate = "kVeltoViewDidRotate";
const char* const kVeltoDidRegisterForRemoteNotificationsWithDeviceToken =
    "kVeltoDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kVeltoDidFailToRegisterForRemoteNotificationsWithError =
    "kVeltoDidFailToRegisterForRemoteNotificationsWithError";
const char* const kVeltoDidReceiveRemoteNotification = "kVeltoDidReceiveRemoteNotification";
const char* const kVeltoDidReceiveLocalNotification = "kVeltoDidReceiveLocalNotification";
const char* const kVeltoOnOpenURL = "kVeltoOnOpenURL";

const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationSignificantTimeChangeNotification =
    "ApplicationSignificantTimeChangeNotification";
const char* const kApplicationWillChangeStatusBarFrameNotification =
    "ApplicationWillChangeStatusBarFrameNotification";
const char* const kApplicationWillChangeStatusBarOrientationNotification =
    "ApplicationWillChangeStatusBarOrientationNotification";

namespace
{
struct Observation
{
    PluginMessage message;
    const char* name;
};

const Observation kLifeCycleObservations[] = {
    {kPluginDidFinishLaunching, kApplicationDidFinishLaunchingNotification},
    {kPluginDidBecomeActive, kApplicationDidBecomeActiveNotification},
    {kPluginWillResignActive, kApplicationWillResignActiveNotification},
    {kPluginDidEnterBackground, kApplicationDidEnterBackgroundNotification},
    {kPluginWillEnterForeground, kApplicationWillEnterForegroundNotification},
    {kPluginWillTerminate, kApplicationWillTerminateNotification},
};

// The names are spelled out here, so they must stay the same text as the kVelto constants above,
// under which the events are posted.
const Observation kMainViewObservations[] = {
    {kPluginViewDidDisappear, "kVeltoMainViewDidDisappear"},
    {kPluginViewWillDisappear, "kVeltoMainViewWillDisappear"},
    {kPluginViewDidAppear, "kVeltoMainViewDidAppear"},
    {kPluginViewWillAppear, "kVeltoMainViewWillAppear"},
};

const Observation kAppEventObservations[] = {
    {kPluginDidRegisterForRemoteNotificationsWithDeviceToken,
     "kVeltoDidRegisterForRemoteNotificationsWithDeviceToken"},
    {kPluginDidFailToRegisterForRemoteNotificationsWithError,
     "kVeltoDidFailToRegisterForRemoteNotificationsWithError"},
    {kPluginDidReceiveRemoteNotification, "kVeltoDidReceiveRemoteNotification"},
    {kPluginDidReceiveLocalNotification, "kVeltoDidReceiveLocalNotification"},
    {kPluginOnOpenURL, "kVeltoOnOpenURL"},
    {kPluginApplicationDidReceiveMemoryWarning, kApplicationDidReceiveMemoryWarningNotification},
    {kPluginApplicationSignificantTimeChange, kApplicationSignificantTimeChangeNotification},
    {kPluginApplicationWillChangeStatusBarFrame, kApplicationWillChangeStatusBarFrameNotification},
    {kPluginApplicationWillChangeStatusBarOrientation,
     kApplicationWillChangeStatusBarOrientationNotification},
};

// The key is the listener's address, and the value holds the IDs needed to remove its observers.
// An entry's presence alone marks the listener as registered, even when its list is empty.
typedef std::map<const PluginListener*, std::vector<NotificationCenter::ObserverID>> ObserverTable;
ObserverTable gLifeCycleObservers;
ObserverTable gMainViewObservers;
ObserverTable gAppEventObservers;

// Adds to the listener's entry without looking for earlier observers, so callers must first check
// for an entry or remove it, or each event would arrive twice. N is deduced from the table, so new
// rows need no count to be changed.
template <size_t N>
void Observe(ObserverTable& table, PluginListener* listener, const Observation (&observations)[N])
{
    std::vector<NotificationCenter::ObserverID>& ids = table[listener];
    for (const Observation& observation : observations)
    {
        // Asked once, at registration: a listener whose answers change later has to be registered
        // again for the change to count.
        if (!listener->RespondsTo(observation.message))
            continue;
        const PluginMessage message = observation.message;
        // The observer holds a bare pointer to the listener, which is why the entry must be gone
        // before the listener is.
        ids.push_back(
            NotificationCenter::Default().AddObserver(observation.name, nullptr,
                                                      [listener, message](const Notification& notification)
                                                      { listener->Perform(message, &notification); }));
    }
}

// Removes the observers first and the entry last, as the entry holds the only record of their IDs.
// A listener with no entry, or a null one, is ignored, so repeated calls do no harm.
void StopObserving(ObserverTable& table, const PluginListener* listener)
{
    auto found = table.find(listener);
    if (found == table.end())
        return;
    for (NotificationCenter::ObserverID id : found->second)
        NotificationCenter::Default().RemoveObserver(id);
    table.erase(found);
}

// Lets a message sent without an argument still reach handlers that take a reference: null becomes
// one shared empty notification. Any other argument must really point to a Notification, since the
// cast cannot check it.
const Notification& AsNotification(const void* argument)
{
    static const Notification kEmpty;
    return argument ? *static_cast<const Notification*>(argument) : kEmpty;
}
} // namespace

// By now the derived part is destroyed, so the listener serves only as a map key and none of its
// virtual methods is called.
PluginListener::~PluginListener()
{
    // A listener that goes away is called no more.
    StopObserving(gLifeCycleObservers, this);
    StopObserving(gMainViewObservers, this);
    StopObserving(gAppEventObservers, this);
}

// Delivers directly, without the notification centre. The argument is passed on untyped, so the
// sender must supply the type that the message calls for.
void SendPluginMessage(PluginListener* listener, PluginMessage message, const void* argument)
{
    if (listener && listener->RespondsTo(message))
        listener->Perform(message, argument);
}

// A range test that relies on the enum order: a new life-cycle message must be placed between
// these two to be answered.
bool LifeCycleListener::RespondsTo(PluginMessage message) const
{
    return message >= kPluginDidFinishLaunching && message <= kPluginWillTerminate;
}

void LifeCycleListener::Perform(PluginMessage message, const void* argument)
{
    const Notification& notification = AsNotification(argument);
    switch (message)
    {
    case kPluginDidFinishLaunching:
        DidFinishLaunching(notification);
        break;
    case kPluginDidBecomeActive:
        DidBecomeActive(notification);
        break;
    case kPluginWillResignActive:
        WillResignActive(notification);
        break;
    case kPluginDidEnterBackground:
        DidEnterBackground(notification);
        break;
    case kPluginWillEnterForeground:
        WillEnterForeground(notification);
        break;
    case kPluginWillTerminate:
        WillTerminate(notification);
        break;
    default:
        break;
    }
}

void PostViewControllerNotification(const char* name)
{
    NotificationCenter::Default().Post(name, GetAppRootViewController());
}

// An existing entry is kept as it is, so to refresh a listener it has to be unregistered first.
void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (!listener || gLifeCycleObservers.count(listener))
        return;
    Observe(gLifeCycleObservers, listener, kLifeCycleObservations);
}

void UnregisterLifeCycleListener(LifeCycleListener* listener)
{
    StopObserving(gLifeCycleObservers, listener);
}

void ListenToMainViewEvents(PluginListener* listener)
{
    if (!listener)
        return;
    // Unlike the life-cycle registration, a repeated call starts afresh: the old observers go
    // first, so events are not doubled and RespondsTo is asked again.
    StopObserving(gMainViewObservers, listener);
    Observe(gMainViewObservers, listener, kMainViewObservations);
}

void StopListeningToMainViewEvents(PluginListener* listener)
{
    StopObserving(gMainViewObservers, listener);
}

void ListenToAppEvents(LifeCycleListener* listener)
{
    if (!listener)
        return;
    // Has no effect on a listener already registered for the life cycle, while the application
    // events below are rebuilt at each call.
    RegisterLifeCycleListener(listener);
    StopObserving(gAppEventObservers, listener);
    Observe(gAppEventObservers, listener, kAppEventObservations);
}

// Ends the life-cycle registration too, even one made separately through
// RegisterLifeCycleListener. Main-view observers are left in place.
void StopListeningToAppEvents(LifeCycleListener* listener)
{
    StopObserving(gAppEventObservers, listener);
    StopObserving(gLifeCycleObservers, listener);
}
