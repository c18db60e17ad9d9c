using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Runtime.Serialization;
using VeltoEngine;
using VeltoEngine.SocialPlatforms.GameCenter;

namespace ServiceScripts
{
    // The services scene's script: signs in to Game Center, reports a score and an achievement and
    // loads them back, schedules a local notification, plays a movie and asks the device, each line
    // "svc: <frame> <what>". The script class of the social platform is not part of this module,
    // so its native calls are reached by name.
    public class ServicesProbe : MonoBehaviour
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
        bool m_Authenticated;
        bool m_Reported;
        bool m_Notified;
        bool m_MovieAsked;

        [DllImport("__Internal")]
        static extern bool _gameCenterIsPlayerAuthenticated();

        [DllImport("__Internal")]
        static extern string _gameCenterPlayerAlias();

        [DllImport("__Internal")]
        static extern void _gameCenterReportScore(long score, ulong context, string leaderboardId);

        [DllImport("__Internal")]
        static extern void _gameCenterRetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart, int rangeLength,
                                                                   string leaderboardId);

        static void Say(string text)
        {
            Console.WriteLine("svc: " + Time.frameCount + " " + text);
        }

        static object Call(Type type, object target, string name, params object[] arguments)
        {
            return type.GetMethod(name, Any).Invoke(target, arguments);
        }

        void Start()
        {
            Say("vertical " + iPhoneSettings.verticalOrientation);
            iPhoneSettings.verticalOrientation = false;
            Say("vertical " + iPhoneSettings.verticalOrientation);
            iPhoneSettings.StartLocationServiceUpdates(10.0f, 5.0f);
            Say("location " + iPhoneSettings.locationServiceStatus);
            iPhoneSettings.StopLocationServiceUpdates();
            Say("location " + iPhoneSettings.locationServiceStatus);
            Say("banner types " + Call(typeof(ADBannerView), null, "Native_BannerTypeAvailable", 1) + " " +
                Call(typeof(ADBannerView), null, "Native_BannerTypeAvailable", 2));
            Say("interstitial " + ((IntPtr)Call(typeof(ADInterstitialAd), null, "Native_CreateInterstitial", true) == IntPtr.Zero));
            Say("authorization " + Application.RequestUserAuthorization(UserAuthorization.WebCam).isDone + " " +
                Application.HasUserAuthorization((UserAuthorization)0));

            TouchScreenKeyboard keyboard = (TouchScreenKeyboard)FormatterServices.GetUninitializedObject(typeof(TouchScreenKeyboard));
            object arguments = new TouchScreenKeyboard_InternalConstructorHelperArgumentsBox().Make();
            Call(typeof(TouchScreenKeyboard), keyboard, "TouchScreenKeyboard_InternalConstructorHelper", arguments, "typed", "hint");
            Say("keyboard '" + keyboard.text + "'");
            Call(typeof(TouchScreenKeyboard), keyboard, "Destroy");
            Say("keyboard '" + keyboard.text + "'");

            LocalNotification notification = (LocalNotification)FormatterServices.GetUninitializedObject(typeof(LocalNotification));
            Call(typeof(LocalNotification), notification, "InitWrapper");
            notification.alertBody = "Ping";
            double now = (DateTime.UtcNow - new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;
            Call(typeof(LocalNotification), notification, "SetFireDate", now - 1.0);
            NotificationServices.ScheduleLocalNotification(notification);

            new GameCenterPlatform().Authenticate(null, ok => Say("signal authenticate " + ok));
            Say("authenticate asked");
        }

        void Update()
        {
            Say("frame");
            bool authenticated = (bool)Call(typeof(GameCenterPlatform), null, "Internal_Authenticated");
            if (authenticated != m_Authenticated)
            {
                m_Authenticated = authenticated;
                Say("authenticated " + authenticated + " " + Call(typeof(GameCenterPlatform), null, "Internal_UserName"));
            }
            if (authenticated && !m_Reported)
            {
                m_Reported = true;
                GameCenterPlatform platform = new GameCenterPlatform();
                platform.ReportScore(3000000000L, "board", ok => Say("signal score " + ok));
                platform.ReportProgress("first", 50.0, ok =>
                {
                    Say("signal progress " + ok);
                    // Loaded back: the service logs each achievement and score it hands over.
                    platform.LoadAchievements(achievements => Say("achievements " + achievements.Length));
                    platform.LoadScores("board", scores => Say("scores " + scores.Length));
                });
                Say("reported");
                Say("bridge " + _gameCenterIsPlayerAuthenticated() + " " + _gameCenterPlayerAlias());
                _gameCenterReportScore(42L, 18446744073709551615UL, "board");
                _gameCenterRetrieveScoresForLeaderboard(false, 2, 1, 10, "board");
            }
            if (!m_Notified && NotificationServices.localNotificationCount > 0)
            {
                m_Notified = true;
                Say("notification " + NotificationServices.GetLocalNotification(0).alertBody);
            }
            if (!m_MovieAsked && Time.frameCount >= 10)
            {
                m_MovieAsked = true;
                Color color = Color.black;
                object[] arguments = new object[] { "intro.mp4", color, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit };
                Say("movie " + Call(typeof(Handheld), null, "INTERNAL_CALL_PlayFullScreenMovie", arguments));
            }
        }

        void OnApplicationPause(bool paused)
        {
            Say("pause " + paused);
        }
    }

    // The keyboard's argument record is internal to the engine module: made by reflection.
    class TouchScreenKeyboard_InternalConstructorHelperArgumentsBox
    {
        public object Make()
        {
            Type type = typeof(TouchScreenKeyboard).Assembly.GetType("VeltoEngine.TouchScreenKeyboard_InternalConstructorHelperArguments");
            object record = Activator.CreateInstance(type);
            type.GetField("keyboardType").SetValue(record, 0u);
            return record;
        }
    }
}
