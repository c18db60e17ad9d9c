/*
 * Keeps scheduled and received notifications in separate lists and moves entries from the first to
 * the second when the caller's clock reading reaches their fire date. Remote payloads are turned
 * into flat records before they are stored. Registration state is separate from both lists:
 * registering clears the earlier token and error, and a later call stores the answer. The calendar
 * helpers map codes to identifiers by table position, limited by the device's system version.
 */
#include "Host/services/NotificationServices.h"

#include <time.h>

#include <algorithm>

#include "Host/app/Device.h"

namespace
{
// The index is the calendar code, so the order must stay. The last four entries are cut off by
// count on older systems and must remain at the end.
const char* const kCalendarIdentifiers[] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian", "iso8601",
};

// Decides what Cancel removes. An unset alert body differs from an empty one, while action and
// sound compare by text alone.
bool SameNotification(const LocalNotificationData& a, const LocalNotificationData& b)
{
    return a.hasFireDate == b.hasFireDate && a.fireDate == b.fireDate && a.alertBody.set == b.alertBody.set &&
           a.alertBody.text == b.alertBody.text && a.alertAction.text == b.alertAction.text &&
           a.soundName.text == b.soundName.text &&
           a.applicationIconBadgeNumber == b.applicationIconBadgeNumber &&
           a.repeatInterval == b.repeatInterval && a.hasUserInfo == b.hasUserInfo && a.userInfo == b.userInfo;
}

// The calendar units the repeat interval names (era 2, year 4, month 8, day 16, hour 32,
// minute 64, second 128, week 256): the step in seconds, 0 for no repeat.
double RepeatStep(int unit)
{
    // Steps are fixed lengths: a month is 30 days and a year 365, so repeats drift from calendar
    // dates. Exactly one unit must be given; a combination such as 24 yields 0, no repeat.
    switch (unit)
    {
    case 4:
        return 365.0 * 86400.0;
    case 8:
        return 30.0 * 86400.0;
    case 16:
        return 86400.0;
    case 32:
        return 3600.0;
    case 64:
        return 60.0;
    case 128:
        return 1.0;
    case 256:
        return 7.0 * 86400.0;
    default:
        return 0.0;
    }
}
} // namespace

RemoteNotificationData ParseRemoteNotificationPayload(const PropertyListValue& payload)
{
    RemoteNotificationData record;
    for (const auto& entry : payload.entries)
    {
        if (entry.first.IsString() && entry.first.text == "aps")
        {
            const PropertyListValue& aps = entry.second;
            if (const PropertyListValue* alert = aps.Find("alert"))
            {
                // The alert is either a dictionary with its own keys or the body text itself. Keys
                // that are absent leave the record's defaults, so hasAction stays true without
                // "show-view".
                if (alert->kind == PropertyListValue::kDictionary)
                {
                    if (const PropertyListValue* body = alert->Find("body"))
                        record.alertBody = body->text;
                    if (const PropertyListValue* showView = alert->Find("show-view"))
                        record.hasAction = showView->BoolValue();
                }
                else
                    record.alertBody = alert->text;
            }
            if (const PropertyListValue* badge = aps.Find("badge"))
                record.applicationIconBadgeNumber = badge->IntValue();
            if (const PropertyListValue* sound = aps.Find("sound"))
                record.soundName = sound->text;
            continue;
        }
        // The dictionary is created at the first key outside "aps", so a payload with only "aps"
        // reports no user info.
        if (!record.hasUserInfo)
        {
            record.hasUserInfo = true;
            record.userInfo = PropertyListValue::Dictionary();
        }
        record.userInfo.Set(entry.first, entry.second);
    }
    return record;
}

int CalendarIdentifierCount()
{
    // With system version 3.2 the count is 7, so code 7 gives an empty identifier and "roc" gives
    // -1.
    return CompareVersionStrings(GetDeviceSettings().systemVersion, "4.0") >= 0 ? 11 : 7;
}

std::string CalendarIdentifierForCode(int code)
{
    return code >= 0 && code < CalendarIdentifierCount() ? kCalendarIdentifiers[code] : "";
}

int CalendarCodeForIdentifier(const std::string& identifier)
{
    for (int code = 0; code < CalendarIdentifierCount(); ++code)
        if (identifier == kCalendarIdentifiers[code])
            return code;
    return -1;
}

std::string CurrentCalendarIdentifier()
{
    return kCalendarIdentifiers[0];
}

NotificationServices& NotificationServices::Shared()
{
    static NotificationServices s_Shared;
    return s_Shared;
}

void NotificationServices::Reset()
{
    *this = NotificationServices();
}

double NotificationServices::Now()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Moves the 1970 epoch to 2001: a Unix time of 978307260 becomes 60. This is wall-clock time,
    // so changing the system clock shifts what is due.
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - kReferenceDateSince1970;
}

void NotificationServices::Schedule(const LocalNotificationData& notification)
{
    m_Scheduled.push_back(notification);
}

void NotificationServices::PresentNow(const LocalNotificationData& notification)
{
    OnLocalNotification(notification);
}

void NotificationServices::Cancel(const LocalNotificationData& notification)
{
    // Removes every equal entry, so a notification scheduled twice disappears with one call.
    m_Scheduled.erase(std::remove_if(m_Scheduled.begin(), m_Scheduled.end(),
                                     [&notification](const LocalNotificationData& scheduled)
                                     { return SameNotification(scheduled, notification); }),
                      m_Scheduled.end());
}

void NotificationServices::CancelAll()
{
    m_Scheduled.clear();
}

int NotificationServices::FireDueLocalNotifications(double now)
{
    int fired = 0;
    for (size_t i = 0; i < m_Scheduled.size();)
    {
        LocalNotificationData& scheduled = m_Scheduled[i];
        // Without a fire date a notification fires at once, as the system does.
        if (scheduled.hasFireDate && scheduled.fireDate > now)
        {
            ++i;
            continue;
        }
        OnLocalNotification(scheduled);
        ++fired;
        const double step = RepeatStep(scheduled.repeatInterval);
        if (step > 0.0 && scheduled.hasFireDate)
        {
            // Missed intervals collapse into one firing. With fire date 100, a step of 60 and now
            // at 250, it fires once and moves through 160 and 220 to 280, strictly after now.
            while (scheduled.fireDate <= now)
                scheduled.fireDate += step;
            ++i;
            continue;
        }
        // The next entry slides into this index, so i stays. A repeating notification without a
        // fire date also ends here after firing once.
        m_Scheduled.erase(m_Scheduled.begin() + long(i));
    }
    return fired;
}

void NotificationServices::StoreDeviceToken(const std::vector<uint8_t>& token)
{
    m_Token = token;
    m_HasToken = true;
}

void NotificationServices::StoreRegistrationError(const std::string& localizedDescription)
{
    // Substituting a text keeps an empty RegistrationError meaning that no error was stored.
    m_Error = localizedDescription.empty() ? "unknown error" : localizedDescription;
}

void NotificationServices::RegisterForRemoteNotificationTypes(int types)
{
    m_Error.clear();
    m_Token.clear();
    m_HasToken = false;
    m_Types = types;
    m_Registered = true;
}

void NotificationServices::UnregisterForRemoteNotifications()
{
    m_Error.clear();
    m_Token.clear();
    m_HasToken = false;
    // The types stay stored, but GetEnabledRemoteNotificationTypes returns 0 while this flag is
    // false.
    m_Registered = false;
}
