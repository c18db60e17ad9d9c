#pragma once
// Local and remote notifications as the application receives them. Local notifications are
// scheduled here and fired by the host's clock (FireDueLocalNotifications, which the shell runs
// from its run loop): a fired one is handed to the received list as the application delegate
// would. Remote notifications come only from a test or tool (DeliverRemoteNotification): this
// host has no push service, so registration stores the types and waits for an answer that only a
// test gives (StoreDeviceToken, StoreRegistrationError). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Host/services/PropertyListValue.h"

// Seconds from 1970-01-01 to the reference date 2001-01-01 00:00 UTC.
const double kReferenceDateSince1970 = 978307200.0;

// A text that may be unset (nil), as the notification's optional properties are.
struct OptionalText
{
    bool set = false;
    std::string text;
};

struct LocalNotificationData
{
    bool hasFireDate = false;
    double fireDate = 0.0; // seconds since the reference date
    OptionalText timeZone;
    int repeatInterval = 0;
    OptionalText repeatCalendar; // calendar identifier
    OptionalText alertBody;
    OptionalText alertAction;
    OptionalText alertLaunchImage;
    OptionalText soundName;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    bool hasUserInfo = false;
    PropertyListValue userInfo; // a dictionary when set
};

struct RemoteNotificationData
{
    std::string alertBody;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    std::string soundName;
    bool hasUserInfo = false;
    PropertyListValue userInfo;
};

// The payload's "aps" entries and the other keys, parsed as the record keeps them.
RemoteNotificationData ParseRemoteNotificationPayload(const PropertyListValue& payload);

// The calendar identifiers by code (0 Gregorian ... 10 ISO 8601); codes 7 to 10 exist from
// system 4.0 on. Empty for an unknown code; -1 for an unknown identifier.
std::string CalendarIdentifierForCode(int code);
int CalendarCodeForIdentifier(const std::string& identifier);
int CalendarIdentifierCount();
// The current calendar's identifier.
std::string CurrentCalendarIdentifier();

class NotificationServices
{
public:
    static NotificationServices& Shared();
    void Reset();

    // The application's scheduled notifications (copies).
    void Schedule(const LocalNotificationData& notification);
    void PresentNow(const LocalNotificationData& notification);
    void Cancel(const LocalNotificationData& notification);
    void CancelAll();
    const std::vector<LocalNotificationData>& Scheduled() const { return m_Scheduled; }
    // Moves every scheduled notification whose fire date is at or before now (seconds since the
    // reference date) to the received list; repeating ones are scheduled again one interval on.
    int FireDueLocalNotifications(double now);
    // The clock: seconds since the reference date.
    static double Now();

    // What the application delegate hands in.
    void OnLocalNotification(const LocalNotificationData& notification)
    {
        m_ReceivedLocal.push_back(notification);
    }
    void OnRemoteNotification(const PropertyListValue& payload)
    {
        m_ReceivedRemote.push_back(ParseRemoteNotificationPayload(payload));
    }
    void StoreDeviceToken(const std::vector<uint8_t>& token);
    // An empty description stores "unknown error".
    void StoreRegistrationError(const std::string& localizedDescription);

    const std::vector<LocalNotificationData>& ReceivedLocal() const { return m_ReceivedLocal; }
    const std::vector<RemoteNotificationData>& ReceivedRemote() const { return m_ReceivedRemote; }
    void ClearLocal() { m_ReceivedLocal.clear(); }
    void ClearRemote() { m_ReceivedRemote.clear(); }

    void RegisterForRemoteNotificationTypes(int types);
    void UnregisterForRemoteNotifications();
    int GetEnabledRemoteNotificationTypes() const { return m_Registered ? m_Types : 0; }
    bool HasDeviceToken() const { return m_HasToken; }
    const std::vector<uint8_t>& DeviceToken() const { return m_Token; }
    const std::string& RegistrationError() const { return m_Error; }

    // Tests and tools: a push payload arrives.
    void DeliverRemoteNotification(const PropertyListValue& payload) { OnRemoteNotification(payload); }

private:
    std::vector<LocalNotificationData> m_Scheduled;
    std::vector<LocalNotificationData> m_ReceivedLocal;
    std::vector<RemoteNotificationData> m_ReceivedRemote;
    std::vector<uint8_t> m_Token;
    bool m_HasToken = false;
    std::string m_Error;
    int m_Types = 0;
    bool m_Registered = false;
};
