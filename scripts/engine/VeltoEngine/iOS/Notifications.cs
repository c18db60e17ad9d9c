using System;

namespace VeltoEngine
{
    public sealed partial class LocalNotification
    {
        // Ticks of the platform's reference date, 2001-01-01 00:00:00 UTC.
        private static long m_NSReferenceDateTicks;

        static LocalNotification()
        {
            m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
        }

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        // Reads back the UTC instant with no kind, as scripts have always seen it: writing that value
        // again counts it as local time.
        public DateTime fireDate
        {
            get { return new DateTime((long)(GetFireDate() * 10000000.0) + m_NSReferenceDateTicks); }
            set { SetFireDate((double)(value.ToUniversalTime().Ticks - m_NSReferenceDateTicks) / 10000000.0); }
        }
    }

    public sealed partial class RemoteNotification
    {
        private RemoteNotification() {}

        ~RemoteNotification()
        {
            Destroy();
        }
    }

    public sealed partial class NotificationServices
    {
        public NotificationServices() {}

        public static LocalNotification[] localNotifications
        {
            get
            {
                int count = localNotificationCount;
                LocalNotification[] result = new LocalNotification[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetLocalNotification(i);
                return result;
            }
        }

        public static RemoteNotification[] remoteNotifications
        {
            get
            {
                int count = remoteNotificationCount;
                RemoteNotification[] result = new RemoteNotification[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetRemoteNotification(i);
                return result;
            }
        }
    }
}
