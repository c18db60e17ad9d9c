using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Crash reports that earlier runs left on the device, oldest first. The list is read from the
    // store once per run; every access holds the lock.
    public sealed class CrashReport
    {
        private static List<CrashReport> reportList;
        private static object reportsLock;

        private readonly string id;
        public readonly DateTime time;
        public readonly string text;

        static CrashReport()
        {
            reportsLock = new object();
        }

        private CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        private static int Compare(CrashReport c1, CrashReport c2)
        {
            long t1 = c1.time.Ticks;
            long t2 = c2.time.Ticks;
            if (t1 > t2)
                return 1;
            if (t1 < t2)
                return -1;
            return 0;
        }

        private static void PopulateReports()
        {
            lock (reportsLock)
            {
                if (reportList != null)
                    return;
                string[] ids = GetReports();
                reportList = new List<CrashReport>(ids.Length);
                for (int i = 0; i < ids.Length; i++)
                {
                    // A report the store cannot parse writes neither value.
                    double secondsSinceEpoch = 0;
                    string text = null;
                    GetReportData(ids[i], out secondsSinceEpoch, out text);
                    DateTime time = new DateTime(1970, 1, 1, 0, 0, 0).AddSeconds(secondsSinceEpoch);
                    reportList.Add(new CrashReport(ids[i], time, text));
                }
                reportList.Sort(Compare);
            }
        }

        public static CrashReport[] reports
        {
            get
            {
                PopulateReports();
                lock (reportsLock)
                {
                    return reportList.ToArray();
                }
            }
        }

        public static CrashReport lastReport
        {
            get
            {
                PopulateReports();
                lock (reportsLock)
                {
                    if (reportList.Count > 0)
                        return reportList[reportList.Count - 1];
                }
                return null;
            }
        }

        public static void RemoveAll()
        {
            CrashReport[] all = reports;
            for (int i = 0; i < all.Length; i++)
                all[i].Remove();
        }

        // A report the store cannot delete stays listed.
        public void Remove()
        {
            if (RemoveReport(id))
            {
                lock (reportsLock)
                {
                    reportList.Remove(this);
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool RemoveReport(string id);
    }
}
