using System;
using System.Collections.Generic;
using VeltoEngine.SocialPlatforms.Impl;

namespace VeltoEngine.SocialPlatforms
{
    // A platform without any service: sign-in always succeeds and the data are built-in samples.
    public class LocalSocialPlatform : ISocialPlatform
    {
        private static LocalUser s_LocalUser;
        private List<UserProfile> m_Friends = new List<UserProfile>();
        private List<UserProfile> m_Users = new List<UserProfile>();
        private List<AchievementDescription> m_AchievementDescriptions = new List<AchievementDescription>();
        private List<Achievement> m_Achievements = new List<Achievement>();
        private List<Leaderboard> m_Leaderboards = new List<Leaderboard>();
        private Texture2D m_SampleTexture;
        private static Comparison<Score> s_ScoreComparison;

        private const string kNotAuthenticated = "You need to authenticate the local user first";
        private const string kLocalUserID = "1000";
        private const string kLeaderboardID = "Leaderboard01";

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                return s_LocalUser;
            }
        }

        private bool RequireSignedIn()
        {
            if (!localUser.authenticated)
            {
                Debug.LogError(kNotAuthenticated);
                return false;
            }
            return true;
        }

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            LocalUser local = (LocalUser)user;
            m_SampleTexture = CreateSampleTexture(32, 32);
            AddSampleData();
            local.SetAuthenticated(true);
            local.SetUnderage(false);
            local.SetUserID(kLocalUserID);
            local.SetUserName("Local Player");
            local.SetImage(m_SampleTexture);
            if (callback != null)
                callback(true);
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            if (!RequireSignedIn())
                return;
            ((LocalUser)user).SetFriends(m_Friends.ToArray());
            if (callback != null)
                callback(true);
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!RequireSignedIn())
                return;
            List<UserProfile> found = new List<UserProfile>();
            foreach (string userID in userIDs)
            {
                foreach (UserProfile user in m_Users)
                {
                    if (user.id == userID)
                        found.Add(user);
                }
                foreach (UserProfile friend in m_Friends)
                {
                    if (friend.id == userID)
                        found.Add(friend);
                }
            }
            if (callback != null)
                callback(found.ToArray());
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!RequireSignedIn())
                return;
            foreach (Achievement achievement in m_Achievements)
            {
                if (achievement.id == id && achievement.percentCompleted <= progress)
                {
                    if (progress >= 100.0)
                        achievement.SetCompleted(true);
                    achievement.SetHidden(false);
                    achievement.SetLastReportedDate(DateTime.Now);
                    achievement.percentCompleted = progress;
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            foreach (AchievementDescription description in m_AchievementDescriptions)
            {
                if (description.id == id)
                {
                    m_Achievements.Add(new Achievement(id, progress, progress >= 100.0, false, DateTime.Now));
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            Debug.LogError("Achievement ID not found");
            if (callback != null)
                callback(false);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!RequireSignedIn())
                return;
            if (callback != null)
                callback(m_AchievementDescriptions.ToArray());
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!RequireSignedIn())
                return;
            if (callback != null)
                callback(m_Achievements.ToArray());
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!RequireSignedIn())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == board)
                {
                    List<IScore> scores = new List<IScore>(leaderboard.scores);
                    scores.Add(new Score(board, score, localUser.id, DateTime.Now, score + " points", 0));
                    leaderboard.SetScores(scores.ToArray());
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(false);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            if (!RequireSignedIn())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == leaderboardID)
                {
                    SortScores(leaderboard);
                    if (callback != null)
                        callback(leaderboard.scores);
                    return;
                }
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(new Score[0]);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!RequireSignedIn())
                return;
            Leaderboard target = (Leaderboard)board;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == target.id)
                {
                    target.SetTitle(leaderboard.title);
                    target.SetScores(leaderboard.scores);
                    target.SetMaxRange((uint)leaderboard.scores.Length);
                }
            }
            SortScores(target);
            SetLocalPlayerScore(target);
            if (callback != null)
                callback(true);
        }

        public bool IsBoardLoading(ILeaderboard board)
        {
            if (!RequireSignedIn())
                return false;
            return ((Leaderboard)board).loadingFlag;
        }

        public ILeaderboard NewLeaderboard()
        {
            return new Leaderboard();
        }

        public IAchievement NewAchievement()
        {
            return new Achievement();
        }

        public void ShowAchievementsUI()
        {
            Debug.Log("ShowAchievementsUI not implemented");
        }

        public void ShowLeaderboardUI()
        {
            Debug.Log("ShowLeaderboardUI not implemented");
        }

        // Ranks by value, highest first; the board's own array keeps its order.
        private void SortScores(Leaderboard board)
        {
            if (s_ScoreComparison == null)
                s_ScoreComparison = (a, b) => b.value.CompareTo(a.value);
            List<Score> scores = new List<Score>();
            foreach (IScore score in board.scores)
                scores.Add((Score)score);
            scores.Sort(s_ScoreComparison);
            for (int i = 0; i < scores.Count; ++i)
                scores[i].SetRank(i + 1);
        }

        private void SetLocalPlayerScore(Leaderboard board)
        {
            foreach (IScore score in board.scores)
            {
                if (score.userID == localUser.id)
                {
                    board.SetLocalUserScore(score);
                    return;
                }
            }
        }

        private void AddSampleData()
        {
            m_Friends.Add(new UserProfile("Friend One", "1001", true, UserState.Online, m_SampleTexture));
            m_Friends.Add(new UserProfile("Friend Two", "1002", true, UserState.Online, m_SampleTexture));
            m_Friends.Add(new UserProfile("Friend Three", "1003", true, UserState.Online, m_SampleTexture));
            m_Users.Add(new UserProfile("Player Four", "1004", false, UserState.Offline, m_SampleTexture));
            m_Users.Add(new UserProfile("Player Five", "1005", false, UserState.Offline, m_SampleTexture));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement01", "First achievement", m_SampleTexture,
                "Get first achievement", "Received first achievement", false, 10));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement02", "Second achievement", m_SampleTexture,
                "Get second achievement", "Received second achievement", false, 20));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement03", "Third achievement", m_SampleTexture,
                "Get third achievement", "Received third achievement", false, 15));
            Leaderboard board = new Leaderboard();
            board.SetTitle("High Scores");
            board.id = kLeaderboardID;
            DateTime yesterday = DateTime.Now.AddDays(-1.0);
            board.SetScores(new Score[] {
                new Score(kLeaderboardID, 300L, "1001", yesterday, "300 points", 0),
                new Score(kLeaderboardID, 255L, "1002", yesterday, "255 points", 0),
                new Score(kLeaderboardID, 55L, "1003", yesterday, "55 points", 0),
                new Score(kLeaderboardID, 10L, "1004", yesterday, "10 points", 0),
            });
            m_Leaderboards.Add(board);
        }

        // The sample image: white where x AND y is above 0, else grey, row by row from y = 0.
        internal static Color SamplePixel(int x, int y)
        {
            return (x & y) > 0 ? new Color(1f, 1f, 1f, 1f) : new Color(0.5f, 0.5f, 0.5f, 1f);
        }

        private Texture2D CreateSampleTexture(int width, int height)
        {
            Texture2D texture = new Texture2D(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, SamplePixel(x, y));
            texture.Apply();
            return texture;
        }
    }
}
