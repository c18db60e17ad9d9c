using System;
using System.Collections.Generic;
using VeltoEngine.SocialPlatforms.Impl;

namespace VeltoEngine.SocialPlatforms.GameCenter
{
    // The social platform over Game Center. All state is static: native code fills the arrays item
    // by item and signals completions through the entry points below, found by name.
    public partial class GameCenterPlatform : ISocialPlatform
    {
        private static Action<bool> s_AuthenticateCallback;
        private static Action<bool> s_FriendsCallback;
        private static Action<IAchievementDescription[]> s_AchievementDescriptionsCallback;
        private static Action<IAchievement[]> s_AchievementsCallback;
        private static Action<bool> s_ProgressCallback;
        private static Action<bool> s_ScoreCallback;
        private static Action<IScore[]> s_ScoresCallback;
        private static Action<bool> s_LeaderboardCallback;
        private static Action<IUserProfile[]> s_UsersCallback;
        private static AchievementDescription[] s_AchievementDescriptions;
        private static UserProfile[] s_Friends;
        private static UserProfile[] s_Users;
        private static Action<bool> s_ResetCallback;
        private static LocalUser s_LocalUser;
        private static List<GcLeaderboard> s_LeaderboardLoaders;

        static GameCenterPlatform()
        {
            s_AchievementDescriptions = new AchievementDescription[0];
            s_Friends = new UserProfile[0];
            s_Users = new UserProfile[0];
            s_LeaderboardLoaders = new List<GcLeaderboard>();
        }

        private const string kNotAuthenticated = "You need to authenticate the local user first";

        public ILocalUser localUser
        {
            get { return CachedLocalUser(); }
        }

        // Created on demand: a sign-in result may arrive before any script read localUser.
        private static LocalUser CachedLocalUser()
        {
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            if (Internal_Authenticated() && s_LocalUser.id == SocialDefaults.kUserID)
                FillLocalUser();
            return s_LocalUser;
        }

        private static void FillLocalUser()
        {
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            s_LocalUser.SetAuthenticated(Internal_Authenticated());
            s_LocalUser.SetUserName(Internal_UserName());
            s_LocalUser.SetUserID(Internal_UserID());
            s_LocalUser.SetUnderage(Internal_Underage());
            s_LocalUser.SetImage(Internal_UserImage());
        }

        private static bool RequireSignedIn()
        {
            if (!CachedLocalUser().authenticated)
            {
                Debug.Log(kNotAuthenticated);
                return false;
            }
            return true;
        }

        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(new UserProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(new AchievementDescription[0]);
                return;
            }
            s_AchievementDescriptionsCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(new Achievement[0]);
                return;
            }
            s_AchievementsCallback = callback;
            Internal_LoadAchievements();
        }

        public IAchievement NewAchievement()
        {
            return new Achievement();
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(new Score[0]);
                return;
            }
            s_ScoresCallback = callback;
            Internal_LoadScores(category);
        }

        public ILeaderboard NewLeaderboard()
        {
            return new Leaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!RequireSignedIn())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            Leaderboard leaderboard = (Leaderboard)board;
            GcLeaderboard loader = new GcLeaderboard(leaderboard);
            s_LeaderboardLoaders.Add(loader);
            if (leaderboard.GetUserFilter().Length > 0)
                loader.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, leaderboard.GetUserFilter());
            else
                loader.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope, (int)board.timeScope);
        }

        public bool IsBoardLoading(ILeaderboard board)
        {
            if (!RequireSignedIn())
                return false;
            foreach (GcLeaderboard loader in s_LeaderboardLoaders)
            {
                if (loader.Contains((Leaderboard)board))
                    return loader.Loading();
            }
            return false;
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetCallback = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public static void ShowSpecificLeaderboardUI(string leaderboardID, TimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // The entry points native code calls by name.

        private static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback == null)
                return;
            FillLocalUser();
            s_AuthenticateCallback(result == 1);
        }

        private static void ClearFriends(int size)
        {
            ResizeProfileArray(ref s_Friends, size);
        }

        private static void SetFriends(GcUserProfileData data, int number)
        {
            data.StoreInArray(ref s_Friends, number);
        }

        private static void SetFriendImage(Texture2D texture, int number)
        {
            SetProfileImageAt(ref s_Friends, texture, number);
        }

        private static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_Friends != null)
                CachedLocalUserWithoutFill().SetFriends(s_Friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        private static void ClearUsers(int size)
        {
            ResizeProfileArray(ref s_Users, size);
        }

        private static void SetUser(GcUserProfileData data, int number)
        {
            data.StoreInArray(ref s_Users, number);
        }

        private static void SetUserImage(Texture2D texture, int number)
        {
            SetProfileImageAt(ref s_Users, texture, number);
        }

        private static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_Users);
        }

        private static void ClearAchievementDescriptions(int size)
        {
            if (s_AchievementDescriptions == null || s_AchievementDescriptions.Length != size)
                s_AchievementDescriptions = new AchievementDescription[size];
        }

        private static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            if (s_AchievementDescriptions == null || number < 0 || number >= s_AchievementDescriptions.Length)
            {
                Debug.Log("Achievement description number out of bounds when setting description");
                return;
            }
            s_AchievementDescriptions[number] = data.ToAchievementDescription();
        }

        private static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (s_AchievementDescriptions == null || number < 0 || number >= s_AchievementDescriptions.Length)
            {
                Debug.Log("Achievement description number out of bounds when setting image");
                return;
            }
            // A slot whose description never arrived has nothing to take the image.
            if (s_AchievementDescriptions[number] == null)
                return;
            s_AchievementDescriptions[number].SetImage(texture);
        }

        private static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionsCallback == null || s_AchievementDescriptions == null)
                return;
            if (s_AchievementDescriptions.Length == 0)
                Debug.Log("No achievement descriptions returned");
            s_AchievementDescriptionsCallback(s_AchievementDescriptions);
        }

        private static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementsCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned");
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            s_AchievementsCallback(achievements);
        }

        private static void ProgressCallbackWrapper(bool success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success);
        }

        private static void ScoreCallbackWrapper(bool success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success);
        }

        private static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoresCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            s_ScoresCallback(scores);
        }

        private static void LeaderboardCallbackWrapper(bool success)
        {
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(success);
        }

        private static void TriggerResetAchievementCallback(bool success)
        {
            if (s_ResetCallback != null)
                s_ResetCallback(success);
        }

        // The cached user without the sign-in fill of the getter.
        private static LocalUser CachedLocalUserWithoutFill()
        {
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            return s_LocalUser;
        }

        private static void SetProfileImageAt(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (array == null || number < 0 || number >= array.Length)
            {
                Debug.Log("Failed to set user image, index out of bounds");
                Debug.Log("Array size: " + (array == null ? 0 : array.Length) + " index: " + number);
                return;
            }
            if (array[number] != null)
                array[number].SetImage(texture);
        }

        private static void ResizeProfileArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }
    }
}
