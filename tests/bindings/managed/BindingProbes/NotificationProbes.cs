using System;
using System.Collections;
using System.Reflection;
using System.Runtime.Serialization;
using VeltoEngine;
using static ProbeAnswers;

// The notification bodies from script code: user information both ways, dates, calendars and
// the received lists. Each probe answers "|"-joined text.
public static class NotificationProbes
{
    // A notification as the script class makes one: its native record first.
    static LocalNotification NewLocal()
    {
        LocalNotification notification = (LocalNotification)FormatterServices.GetUninitializedObject(typeof(LocalNotification));
        typeof(LocalNotification).GetMethod("InitWrapper", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(notification, null);
        return notification;
    }

    static string Describe(object value)
    {
        if (value == null)
            return "null";
        IList list = value as IList;
        if (list != null)
        {
            string text = value.GetType().Name + "[";
            for (int i = 0; i < list.Count; ++i)
                text += (i > 0 ? "," : "") + Describe(list[i]);
            return text + "]";
        }
        return value.GetType().Name + " " + value;
    }

    static string DescribeTable(IDictionary table)
    {
        if (table == null)
            return "null";
        ArrayList keys = new ArrayList(table.Keys);
        keys.Sort();
        string text = table.GetType().Name + "{";
        for (int i = 0; i < keys.Count; ++i)
            text += (i > 0 ? ";" : "") + keys[i] + "=" + Describe(table[keys[i]]);
        return text + "}";
    }

    public static string UserInfoRoundTrip()
    {
        LocalNotification notification = NewLocal();
        string empty = DescribeTable(notification.userInfo);
        Hashtable info = new Hashtable();
        info["n"] = 5;
        info["list"] = new ArrayList { 1, 2 };
        info["bytes"] = new ArrayList { (byte)1, (byte)255 };
        info["big"] = 5000000000L;
        info["text"] = "hi";
        info["flag"] = true;
        info["nothing"] = null;
        notification.userInfo = info;
        return empty + "|" + DescribeTable(notification.userInfo);
    }

    public static string RefusedUserInfo()
    {
        LocalNotification notification = NewLocal();
        Hashtable good = new Hashtable();
        good["kept"] = 1;
        notification.userInfo = good;
        Hashtable numberKey = new Hashtable();
        numberKey[1] = "x";
        Hashtable mixedBytes = new Hashtable();
        mixedBytes["b"] = new ArrayList { (byte)1, "two" };
        Hashtable unsupported = new Hashtable();
        unsupported["v"] = new Vector3();
        return CatchFullName(() => notification.userInfo = numberKey) + "|" + CatchFullName(() => notification.userInfo = mixedBytes) + "|" +
               CatchFullName(() => notification.userInfo = unsupported) + "|" + DescribeTable(notification.userInfo);
    }

    public static string DatesAndCalendars()
    {
        LocalNotification notification = NewLocal();
        MethodInfo setFireDate = typeof(LocalNotification).GetMethod("SetFireDate", BindingFlags.NonPublic | BindingFlags.Instance);
        MethodInfo getFireDate = typeof(LocalNotification).GetMethod("GetFireDate", BindingFlags.NonPublic | BindingFlags.Instance);
        string unset = getFireDate.Invoke(notification, null).ToString();
        setFireDate.Invoke(notification, new object[] { 0.0 });
        string zero = getFireDate.Invoke(notification, null).ToString();
        string current = notification.repeatCalendar.ToString();
        notification.repeatCalendar = CalendarIdentifier.JapaneseCalendar;
        notification.repeatCalendar = (CalendarIdentifier)11;
        string kept = notification.repeatCalendar.ToString();
        Hashtable info = new Hashtable();
        info["when"] = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);
        notification.userInfo = info;
        DateTime back = (DateTime)notification.userInfo["when"];
        notification.alertBody = "Wake";
        string body = notification.alertBody;
        notification.alertBody = null;
        NotificationServices.ScheduleLocalNotification(notification);
        return unset + "|" + zero + "|" + current + "|" + kept + "|" + back.Ticks + "|" + body + "|" +
               (notification.alertBody == null) + "|" + NotificationServices.scheduledLocalNotifications.Length;
    }

    public static string ReceivedRemote()
    {
        RemoteNotification remote = NotificationServices.GetRemoteNotification(0);
        return NotificationServices.remoteNotificationCount + "|" + remote.alertBody + "|" + remote.hasAction + "|" +
               remote.applicationIconBadgeNumber + "|'" + remote.soundName + "'|" + DescribeTable(remote.userInfo);
    }

    public static string ReceivedRemoteUserInfo()
    {
        try
        {
            return DescribeTable(NotificationServices.GetRemoteNotification(0).userInfo);
        }
        catch (Exception e)
        {
            return e.GetType().FullName + ":" + e.Message;
        }
    }

    public static string ListsAndIndexes()
    {
        string outOfRange = CatchFullName(() => NotificationServices.GetLocalNotification(NotificationServices.localNotificationCount));
        string negative = CatchFullName(() => NotificationServices.GetRemoteNotification(-1));
        string nullSchedule = CatchFullName(() => NotificationServices.ScheduleLocalNotification(null));
        LocalNotification now = NewLocal();
        now.alertBody = "Now";
        NotificationServices.PresentLocalNotificationNow(now);
        LocalNotification received = NotificationServices.GetLocalNotification(NotificationServices.localNotificationCount - 1);
        string seen = received.alertBody;
        NotificationServices.ClearLocalNotifications();
        NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationType.Alert | RemoteNotificationType.Badge);
        return outOfRange + "|" + negative + "|" + nullSchedule + "|" + seen + "|" + NotificationServices.localNotificationCount +
               "|" + (NotificationServices.registrationError == null) + "|" + (NotificationServices.deviceToken == null) + "|" +
               NotificationServices.enabledRemoteNotificationTypes;
    }
}
