using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using VeltoEngine.Events;
using VeltoEngine.SocialPlatforms;
using VeltoEngine.SocialPlatforms.GameCenter;
using VeltoEngine.SocialPlatforms.Impl;

namespace SocialScripts
{
    // A listener object for persistent calls: an engine object the scripts may target.
    public class Listener : ScriptableObject
    {
        public static List<string> Heard = new List<string>();

        public void OnInt(int value) { Heard.Add("int " + value); }
        public void OnFloat(float value) { Heard.Add("float " + value); }
        public void OnNothing() { Heard.Add("nothing"); }
        public void OnText(string value) { Heard.Add("text " + value); }
    }

    public class IntEvent : ScriptEvent<int> {}

    public static class SocialChecks
    {
        private static List<string> s_Rows;
        private static string s_Group;

        private static void Check(string name, object actual, object expected)
        {
            string a = actual == null ? "null" : actual.ToString();
            string e = expected == null ? "null" : expected.ToString();
            s_Rows.Add(string.Format("{0,-4} {1}.{2}: {3} (expected {4})", a == e ? "ok" : "FAIL", s_Group, name, a, e));
        }

        public static string[] Run(string group)
        {
            s_Rows = new List<string>();
            s_Group = group;
            try
            {
                if (group == "ObjectModel")
                    ObjectModel();
                else if (group == "Offline")
                    Offline();
                else if (group == "Events")
                    Events();
                else if (group == "EventRaise")
                    EventRaise();
                else if (group == "Records")
                    Records();
                else if (group == "Recorded")
                    Recorded();
                else
                    Check("group", group, "a known group");
            }
            catch (Exception e)
            {
                Check("exception", e.ToString(), "none");
            }
            return s_Rows.ToArray();
        }

        private static void ObjectModel()
        {
            Leaderboard board = new Leaderboard();
            Check("board.range", board.range.from + "," + board.range.count, "1,10");
            Check("board.timeScope", (int)board.timeScope, 2);
            Check("board.userScope", (int)board.userScope, 0);
            Check("board.scores", board.scores.Length, 0);
            Check("board.localScore", board.localUserScore.value, 0);
            board.SetMaxRange(4294967295u);
            Check("board.maxRange", board.maxRange, 4294967295u);
            Score score = new Score("b", 7L);
            Check("score.rank", score.rank, -1);
            Check("score.formatted", "'" + score.formattedValue + "'", "''");
            Check("score.text", score.ToString().Contains("7"), true);
            UserProfile profile = new UserProfile();
            Check("profile.state", (int)profile.state, 3);
            Check("profile.friend", profile.isFriend, false);
            LocalUser user = new LocalUser();
            Check("user.friends", user.friends.Length, 0);
            Check("user.authenticated", user.authenticated, false);
            Achievement achievement = new Achievement("a", 5.0);
            Check("achievement.date", achievement.lastReportedDate == DateTime.MinValue, true);
            Check("active.game-center", SocialAccess.Active is GameCenterPlatform, true);
            Check("active.same", ReferenceEquals(SocialAccess.Active, SocialAccess.Active), true);
        }

        private static void Records()
        {
            GcScoreData data = new GcScoreData();
            data.m_Category = "c";
            data.m_Value = (long)0xB2D05E00u;
            data.m_Date = 86400;
            data.m_PlayerID = "p";
            data.m_Rank = 3;
            Score score = data.ToScore();
            Check("score.value", score.value, 3000000000L);
            Check("score.date", score.date.ToString("yyyy-MM-dd HH:mm:ss"), "1970-01-02 00:00:00");
            GcAchievementData achievementData = new GcAchievementData();
            achievementData.m_Identifier = "a";
            achievementData.m_PercentCompleted = 100.0;
            achievementData.m_Completed = 1;
            achievementData.m_LastReportedDate = 60;
            Achievement achievement = achievementData.ToAchievement();
            Check("achievement", achievement.completed + " " + achievement.hidden + " " + achievement.lastReportedDate.Minute,
                "True False 1");

            // The loader ignores every fill without a board, and reports no load before one started.
            Type loaderType = typeof(GcLeaderboard);
            ConstructorInfo constructor = loaderType.GetConstructor(BindingFlags.Instance | BindingFlags.NonPublic, null,
                new Type[] {typeof(Leaderboard)}, null);
            object empty = constructor.Invoke(new object[] {null});
            Invoke(empty, "SetScores", new GcScoreData[] {data});
            Invoke(empty, "SetMaxRange", 5u);
            Invoke(empty, "SetTitle", "t");
            Invoke(empty, "SetLocalScore", data);
            Check("loader.loading-before-load", Invoke(empty, "Loading"), false);
            Leaderboard board = new Leaderboard();
            object loader = constructor.Invoke(new object[] {board});
            Invoke(loader, "SetScores", new GcScoreData[0]);
            Check("loader.empty-scores", board.scores.Length, 0);
            Invoke(loader, "SetMaxRange", 4294967295u);
            Check("loader.maxRange", board.maxRange, 4294967295u);
            Invoke(loader, "Dispose");
            Check("loader.loading-after-dispose", Invoke(loader, "Loading"), false);

            // Entry points with indices outside their arrays change nothing.
            CallPlatform("ClearFriends", 3);
            UserProfile[] first = Friends();
            CallPlatform("ClearFriends", 3);
            Check("friends.same-size-kept", ReferenceEquals(first, Friends()), true);
            CallPlatform("SetFriendImage", null, 5);
            CallPlatform("ClearFriends", 2);
            Check("friends.resized", Friends().Length, 2);
            CallPlatform("ClearAchievementDescriptions", 2);
            CallPlatform("SetAchievementDescription", new GcAchievementDescriptionData(), 7);
            CallPlatform("SetAchievementDescription", new GcAchievementDescriptionData(), -1);
            CallPlatform("SetAchievementDescriptionImage", null, 1);
            Check("descriptions.untouched", ((AchievementDescription[])PlatformField("s_AchievementDescriptions"))[1] == null, true);
            // A friends result before anyone read localUser still reaches the callback.
            CallPlatform("TriggerFriendsCallbackWrapper", 1);
            Check("friends.trigger-without-user", PlatformField("s_LocalUser") != null, true);
        }

        private static object Invoke(object target, string name, params object[] arguments)
        {
            MethodInfo method = target.GetType().GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
            return method.Invoke(target, arguments);
        }

        private static void CallPlatform(string name, params object[] arguments)
        {
            typeof(GameCenterPlatform).GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
        }

        private static object PlatformField(string name)
        {
            return typeof(GameCenterPlatform).GetField(name, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
        }

        private static UserProfile[] Friends()
        {
            return (UserProfile[])PlatformField("s_Friends");
        }

        private static void Offline()
        {
            LocalSocialPlatform platform = new LocalSocialPlatform();
            bool called = false;
            platform.LoadFriends(platform.localUser, ok => called = true);
            Check("friends-before-sign-in", called, false);
            bool signedIn = false;
            platform.Authenticate(platform.localUser, ok => signedIn = ok);
            Check("authenticate", signedIn + " " + platform.localUser.authenticated, "True True");
            platform.LoadFriends(platform.localUser, ok => called = ok);
            Check("friends", called + " " + platform.localUser.friends.Length, "True 3");
            ILeaderboard board = platform.NewLeaderboard();
            board.id = "Leaderboard01";
            bool loaded = false;
            platform.LoadScores(board, ok => loaded = ok);
            string ranks = "";
            foreach (IScore score in board.scores)
                ranks += score.value + "@" + score.rank + " ";
            Check("board", loaded + " " + ranks + board.maxRange, "True 300@1 255@2 55@3 10@4 4");
            Check("board.loading", platform.IsBoardLoading(board), false);
            IAchievement[] achievements = null;
            platform.ReportProgress("Achievement01", 50.0, ok => {});
            platform.ReportProgress("Achievement01", 40.0, ok => {});
            platform.LoadAchievements(a => achievements = a);
            Check("achievements", achievements.Length + " " + achievements[0].id + " " + achievements[1].id,
                "2 Achievement01 Achievement01");
            bool reported = true;
            platform.ReportProgress("unknown", 1.0, ok => reported = ok);
            Check("progress.unknown", reported, false);
            platform.Authenticate(platform.localUser, ok => {});
            platform.LoadFriends(platform.localUser, ok => {});
            Check("friends.doubled", platform.localUser.friends.Length, 6);
            IUserProfile[] users = null;
            platform.LoadUsers(new string[] {"1004", "1001"}, u => users = u);
            Check("users", users.Length, 4);
            Check("pixel.1,1", Pixel(1, 1), "1,1,1,1");
            Check("pixel.1,2", Pixel(1, 2), "0.5,0.5,0.5,1");
            // The sample texture of the last sign-in is the user's image and its sample data's.
            Texture2D image = platform.localUser.image;
            Check("image.size", image != null ? image.width + "x" + image.height : "none", "32x32");
            if (image != null)
            {
                Color white = image.GetPixel(3, 1);
                Color grey = image.GetPixel(4, 2);
                Check("image.pixels", white.r + "," + white.a + " " + Math.Round(grey.r, 2) + "," + grey.a, "1,1 0.5,1");
            }
            IUserProfile[] friends = platform.localUser.friends;
            Check("image.friend", ReferenceEquals(friends[friends.Length - 1].image, image), true);
            Check("image.description", ReferenceEquals(SampleDescription(platform).image, image), true);
            Texture2D fresh = new UserProfile().image;
            Check("image.new-profile", fresh != null ? fresh.width + "x" + fresh.height : "none", "32x32");
        }

        private static IAchievementDescription SampleDescription(LocalSocialPlatform platform)
        {
            IAchievementDescription[] descriptions = null;
            platform.LoadAchievementDescriptions(d => descriptions = d);
            return descriptions[descriptions.Length - 1];
        }

        private static string Pixel(int x, int y)
        {
            Color c = (Color)typeof(LocalSocialPlatform).GetMethod("SamplePixel", BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, new object[] {x, y});
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }

        private static void Events()
        {
            Listener.Heard.Clear();
            Listener target = (Listener)ScriptableObject.CreateInstance(typeof(Listener));
            IntEvent e = new IntEvent();
            e.Raise(1);
            Check("empty", Listener.Heard.Count, 0);
            PersistentCallList calls = e.persistentCalls;
            calls.AddNew();
            calls.SetEventArgumentCall(0, target, "OnInt");
            calls.AddNew();
            calls.SetIntCall(1, target, 9, "OnInt");
            calls.AddNew();
            calls.SetIntCall(2, target, 4, "OnFloat");
            calls.AddNew();
            calls.SetNoArgumentCall(3, target, "OnNothing");
            e.Subscribe(v => Listener.Heard.Add("runtime " + v));
            e.MarkPersistentCallsDirty();
            e.Raise(5);
            Check("order", string.Join("|", Listener.Heard.ToArray()), "int 5|int 9|nothing|runtime 5");
            Listener.Heard.Clear();
            e.SetPersistentCallState(1, 0);
            e.Raise(6);
            Check("state-off", string.Join("|", Listener.Heard.ToArray()), "int 6|nothing|runtime 6");

            Listener.Heard.Clear();
            IntEvent twice = new IntEvent();
            EventAction<int> action = target.OnInt;
            twice.Subscribe(action);
            twice.Subscribe(action);
            twice.Raise(2);
            Check("subscribe-twice", Listener.Heard.Count, 2);
            twice.Unsubscribe(action);
            twice.Raise(3);
            Check("unsubscribe-removes-both", Listener.Heard.Count, 2);

            Listener.Heard.Clear();
            e.RemoveAllRuntimeListeners();
            e.Raise(7);
            Check("remove-all-keeps-persistent", string.Join("|", Listener.Heard.ToArray()), "int 7|nothing");

            Listener.Heard.Clear();
            ScriptEvent<string> text = new ScriptEvent<string>();
            text.Subscribe(t => Listener.Heard.Add("null " + (t == null)));
            text.Raise(null);
            Check("null-argument", string.Join("|", Listener.Heard.ToArray()), "null True");

            Check("valid-method.primitive", ScriptEventBase.FindValidMethod(target, "OnInt", new Type[] {typeof(int)}) != null,
                true);
            Check("valid-method.missing", ScriptEventBase.FindValidMethod(target, "OnInt", new Type[] {typeof(string)}) == null,
                true);
        }

        // A listener that raises the same event, and one that throws, break neither raise.
        private static void EventRaise()
        {
            List<string> heard = new List<string>();
            ScriptEvent<int> e = new ScriptEvent<int>();
            bool nested = false;
            e.Subscribe(v => {
                heard.Add("a" + v);
                if (!nested)
                {
                    nested = true;
                    e.Raise(2);
                }
            });
            e.Subscribe(v => heard.Add("b" + v));
            e.Raise(1);
            // The inner raise has its own argument array: the outer walk goes on with 1.
            Check("reentrant", string.Join(" ", heard.ToArray()), "a1 a2 b2 b1");

            heard.Clear();
            ScriptEvent<string, int> pair = new ScriptEvent<string, int>();
            int depth = 0;
            pair.Subscribe((t, v) => {
                heard.Add(t + v);
                if (depth++ < 2)
                    pair.Raise(t + "'", v + 1);
            });
            pair.Subscribe((t, v) => heard.Add("=" + t + v));
            pair.Raise("p", 1);
            Check("reentrant-twice", string.Join(" ", heard.ToArray()), "p1 p'2 p''3 =p''3 =p'2 =p1");

            heard.Clear();
            ScriptEvent throwing = new ScriptEvent();
            bool fail = true;
            throwing.Subscribe(() => {
                heard.Add("x");
                if (fail)
                    throw new InvalidOperationException("listener");
            });
            throwing.Subscribe(() => heard.Add("y"));
            string caught = "";
            try
            {
                throwing.Raise();
            }
            catch (InvalidOperationException ex)
            {
                caught = ex.Message;
            }
            fail = false;
            throwing.Raise();
            Check("after-throw", caught + " " + string.Join(" ", heard.ToArray()), "listener x x y");
        }

        private static void Recorded()
        {
            Gizmos.DrawRaySegment(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 2f));
            Check("movie", Handheld.PlayFullScreenMovie("intro.mp4"), false);
            iPhoneSettings.StartLocationServiceUpdates();
        }
    }
}
