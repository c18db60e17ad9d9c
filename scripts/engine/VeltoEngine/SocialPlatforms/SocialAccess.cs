using System;
using VeltoEngine.SocialPlatforms.GameCenter;

namespace VeltoEngine.SocialPlatforms
{
    // The holder of the platform scripts talk to; Game Center unless a script stores another.
    internal static class ActiveSocialPlatform
    {
        private static ISocialPlatform _active;

        internal static ISocialPlatform Instance
        {
            get
            {
                if (_active == null)
                    _active = SelectSocialPlatform();
                return _active;
            }
            set { _active = value; }
        }

        private static ISocialPlatform SelectSocialPlatform()
        {
            return new GameCenterPlatform();
        }
    }

    public static class SocialAccess
    {
        public static ISocialPlatform Active
        {
            get { return ActiveSocialPlatform.Instance; }
            set { ActiveSocialPlatform.Instance = value; }
        }

        public static ILocalUser localUser { get { return Active.localUser; } }

        public static void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback) { Active.LoadUsers(userIDs, callback); }

        public static void ReportProgress(string achievementID, double progress, Action<bool> callback)
        {
            Active.ReportProgress(achievementID, progress, callback);
        }

        public static void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            Active.LoadAchievementDescriptions(callback);
        }

        public static void LoadAchievements(Action<IAchievement[]> callback) { Active.LoadAchievements(callback); }

        public static void ReportScore(long score, string board, Action<bool> callback) { Active.ReportScore(score, board, callback); }

        public static void LoadScores(string leaderboardID, Action<IScore[]> callback) { Active.LoadScores(leaderboardID, callback); }

        public static ILeaderboard NewLeaderboard() { return Active.NewLeaderboard(); }

        public static IAchievement NewAchievement() { return Active.NewAchievement(); }

        public static void ShowAchievementsUI() { Active.ShowAchievementsUI(); }

        public static void ShowLeaderboardUI() { Active.ShowLeaderboardUI(); }
    }
}
