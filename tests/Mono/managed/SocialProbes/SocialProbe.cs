using System;
using System.Reflection;
using VeltoEngine;
using VeltoEngine.SocialPlatforms;
using VeltoEngine.SocialPlatforms.GameCenter;
using VeltoEngine.SocialPlatforms.Impl;

namespace SocialProbes
{
    // The social scene's script on the emulated Game Center: signs in without reading localUser
    // first, then loads friends, scores and achievements and reports progress and a score. Every
    // callback prints "social: <frame> <what>"; the device, notification and gizmo classes print
    // "check: ok|FAIL <name> <actual> (expected <expected>)" rows at Start.
    public class SocialProbe : MonoBehaviour
    {
        const string kBoard = "velto.highscores";
        const string kAchievement = "velto.halfway";
        Leaderboard m_Board;
        bool m_Started;

        static void Say(string text)
        {
            Console.WriteLine("social: " + Time.frameCount + " " + text);
        }

        static void Check(string name, object actual, object expected)
        {
            string a = actual == null ? "null" : actual.ToString();
            string e = expected == null ? "null" : expected.ToString();
            Console.WriteLine("check: " + (a == e ? "ok" : "FAIL") + " " + name + " " + a + " (expected " + e + ")");
        }

        void Start()
        {
            if (Environment.GetEnvironmentVariable("VELTO_SOCIAL_PROBE_MODE") == "unavailable")
            {
                bool during = true;
                SocialAccess.Active.Authenticate(null, ok => Say("authenticate " + ok + " during-call " + during));
                during = false;
                return;
            }
            DeviceChecks();
            NotificationChecks();

            bool inCall = true;
            SocialAccess.LoadAchievements(a => Say("achievements-before-sign-in " + a.Length + " during-call " + inCall));
            inCall = false;
            Leaderboard fresh = new Leaderboard();
            Check("board.range", fresh.range.from + "," + fresh.range.count, "1,10");
            Check("board.scopes", (int)fresh.timeScope + "," + (int)fresh.userScope, "2,0");
            Check("board.scores", fresh.scores.Length + "," + fresh.localUserScore.value, "0,0");
            Check("board.loading-unsigned", fresh.loading, false);

            // The first read of the local user comes after the sign-in result.
            SocialAccess.Active.Authenticate(null, OnAuthenticated);
            Say("authenticate-sent");
        }

        void OnAuthenticated(bool ok)
        {
            ILocalUser user = SocialAccess.localUser;
            Say("authenticate " + ok + " " + user.userName + " " + user.id + " " + user.authenticated);
            user.LoadFriends(friendsOk => {
                string names = "";
                foreach (IUserProfile friend in SocialAccess.localUser.friends)
                    names += " " + friend.userName;
                Say("friends " + friendsOk + " " + SocialAccess.localUser.friends.Length + names);
            });
            SocialAccess.LoadScores(kBoard, scores => {
                Say("scores-by-id " + scores.Length + (scores.Length > 0 ? " " + scores[0].value : ""));
            });
            m_Board = new Leaderboard();
            m_Board.id = kBoard;
            m_Board.LoadScores(boardOk => {
                string values = "";
                foreach (IScore score in m_Board.scores)
                    values += " " + score.value + "@" + score.rank;
                Say("board " + boardOk + " '" + m_Board.title + "' max " + m_Board.maxRange + " local " +
                    m_Board.localUserScore.value + values);
            });
            Say("board-loading " + m_Board.loading);
            SocialAccess.LoadAchievements(achievements => {
                string list = "";
                foreach (IAchievement a in achievements)
                    list += " " + a.id + "=" + a.percentCompleted;
                Say("achievements " + achievements.Length + list);
                // Lower than what the service knows: answered false, nothing sent.
                SocialAccess.ReportProgress(kAchievement, 40.0, lower => {
                    Say("progress-40 " + lower);
                    SocialAccess.ReportProgress(kAchievement, 75.0, higher => Say("progress-75 " + higher));
                });
            });
            SocialAccess.ReportScore(1234L, kBoard, reported => Say("score " + reported));
        }

        void Update()
        {
            if (m_Board != null && !m_Started)
            {
                m_Started = true;
                Say("board-loading-next-frame " + m_Board.loading);
            }
        }

        static void DeviceChecks()
        {
            Check("touches", iPhoneInput.touches.Length, 0);
            Check("accelerationEvents", iPhoneInput.accelerationEvents.Length, 0);
            iPhoneTouch touch = default(iPhoneTouch);
            Check("positionChange", touch.positionChange == touch.positionDelta, true);
            iPhoneSettings.StartLocationServiceUpdates();
            iPhoneSettings.StopLocationServiceUpdates();
            Gizmos.color = new Color(1f, 0f, 0f, 1f);
            Check("gizmos.color", Gizmos.color, new Color(1f, 1f, 1f, 1f));
            Gizmos.matrix = new Matrix4x4();
            Check("gizmos.matrix", Gizmos.matrix == Matrix4x4.identity, true);
            Gizmos.DrawRaySegment(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 2f));
            Gizmos.DrawRaySegment(new Ray(Vector3.zero, Vector3.up));
            Gizmos.DrawWireSphere(Vector3.zero, 1f);
            Gizmos.DrawCube(Vector3.zero, Vector3.one);
            Gizmos.DrawIcon(Vector3.zero, "icon");
            Gizmos.DrawFrustum(Vector3.zero, 60f, 10f, 0.1f, 1.5f);
            Gizmos.DrawGUITexture(new Rect(0f, 0f, 1f, 1f), null);
            ADBannerView banner = new ADBannerView(ADBannerView.BannerType.Banner, ADBannerView.BannerLayout.Bottom);
            Check("banner.layout", (int)banner.bannerLayout, 0);
            banner.bannerLayout = ADBannerView.BannerLayout.Bottom;
            Check("banner.layout-written", (int)banner.bannerLayout, 1);
            Check("nserror.zero", iPhone.NSError.Create(IntPtr.Zero) == null, true);
            Check("nsnotification.zero", iPhone.NSNotification.Create(IntPtr.Zero) == null, true);
            string fired = "";
            foreach (string name in new string[] {"FireBannerWasClicked", "FireBannerWasLoaded"})
                fired += Fire(typeof(ADBannerView), name);
            fired += Fire(typeof(ADInterstitialAd), "FireInterstitialWasLoaded");
            Check("fire-without-listener", fired, "");
            int clicks = 0;
            ADBannerView.BannerClickedHandler onClick = () => ++clicks;
            ADBannerView.bannerClicked += onClick;
            Fire(typeof(ADBannerView), "FireBannerWasClicked");
            ADBannerView.bannerClicked -= onClick;
            Fire(typeof(ADBannerView), "FireBannerWasClicked");
            Check("banner.clicked", clicks, 1);
            Check("generation", iPhone.generation == iPhoneSettings.generation, true);
        }

        static string Fire(Type type, string name)
        {
            try
            {
                type.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, null);
                return "";
            }
            catch (Exception e)
            {
                return name + ":" + e.GetType().Name;
            }
        }

        static void NotificationChecks()
        {
            LocalNotification notification = new LocalNotification();
            DateTime local = new DateTime(2030, 1, 15, 12, 30, 0, DateTimeKind.Local);
            notification.fireDate = local;
            DateTime read = notification.fireDate;
            Check("fireDate.instant", read.Ticks, local.ToUniversalTime().Ticks);
            Check("fireDate.kind", read.Kind, DateTimeKind.Unspecified);
            Check("fireDate.non-utc-zone", TimeZoneInfo.Local.GetUtcOffset(local) != TimeSpan.Zero, true);
            DateTime early = new DateTime(2000, 6, 1, 0, 0, 0, DateTimeKind.Utc);
            notification.fireDate = early;
            Check("fireDate.before-reference", notification.fireDate.Ticks, early.Ticks);
            notification.repeatCalendar = CalendarIdentifier.PersianCalendar;
            Check("repeatCalendar.old-system", notification.repeatCalendar != CalendarIdentifier.PersianCalendar, true);
            Check("localNotifications", NotificationServices.localNotifications.Length, 0);
            Check("remoteNotifications", NotificationServices.remoteNotifications.Length, 0);
        }
    }
}
