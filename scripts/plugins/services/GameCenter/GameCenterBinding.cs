using System;
using System.Runtime.InteropServices;
using VeltoEngine;

// Game Center requests: each calls one native of the service bridge on the iPhone player and does
// nothing elsewhere. Answers arrive later as GameCenterManager's events.
public class GameCenterBinding
{
    private const RuntimePlatform kBridgePlatform = (RuntimePlatform)8;

    [DllImport("__Internal")]
    private static extern void _gameCenterAuthenticateLocalPlayer();

    [DllImport("__Internal")]
    private static extern bool _gameCenterIsPlayerAuthenticated();

    [DllImport("__Internal")]
    private static extern string _gameCenterPlayerAlias();

    [DllImport("__Internal")]
    private static extern string _gameCenterPlayerIdentifier();

    [DllImport("__Internal")]
    private static extern bool _gameCenterIsUnderage();

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveFriends(bool loadProfileImages, bool largeImages);

    [DllImport("__Internal")]
    private static extern void _gameCenterLoadPlayerData(string playerIds, bool loadProfileImages, bool largeImages);

    [DllImport("__Internal")]
    private static extern void _gameCenterLoadProfilePhotoForLocalPlayer();

    [DllImport("__Internal")]
    private static extern void _gameCenterShowGameCenterViewController(int state, int timeScope, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterLoadLeaderboardLeaderboardTitles();

    [DllImport("__Internal")]
    private static extern void _gameCenterReportScore(long score, ulong context, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterShowLeaderboardWithTimeScope(int timeScope);

    [DllImport("__Internal")]
    private static extern void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength);

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart, int rangeLength, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveScoresForPlayerId(string playerId);

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveScoresForPlayerIds(string playerIds, string leaderboardId);

    [DllImport("__Internal")]
    private static extern void _gameCenterReportAchievement(string achievementId, float percentComplete);

    [DllImport("__Internal")]
    private static extern void _gameCenterGetAchievements();

    [DllImport("__Internal")]
    private static extern void _gameCenterResetAchievements();

    [DllImport("__Internal")]
    private static extern void _gameCenterShowAchievements();

    [DllImport("__Internal")]
    private static extern void _gameCenterRetrieveAchievementMetadata();

    [DllImport("__Internal")]
    private static extern void _gameCenterShowCompletionBannerForAchievements();

    [DllImport("__Internal")]
    private static extern void _gameCenterConfigureChallengeBanners(bool locallyCompleted, bool locallyReceived, bool remotelyCompleted);

    [DllImport("__Internal")]
    private static extern void _gameCenterLoadReceivedChallenges();

    [DllImport("__Internal")]
    private static extern void _gameCenterIssueScoreChallenge(long score, long context, string leaderboardId, string playerIds, string message);

    [DllImport("__Internal")]
    private static extern void _gameCenterSelectChallengeablePlayerIDsForAchievement(string achievementId, string playerIds);

    [DllImport("__Internal")]
    private static extern void _gameCenterIssueAchievementChallenge(string achievementId, string playerIds, string message);

    private static bool onDevice
    {
        get { return Application.platform == kBridgePlatform; }
    }

    // The bridge takes a list of identifiers as one comma-joined text.
    private static string joined(string[] playerIds)
    {
        if (playerIds == null)
            throw new ArgumentNullException("playerIds");
        return string.Join(",", playerIds);
    }

    public static bool IsAvailable()
    {
        return true;
    }

    public static void AuthenticateLocalPlayer()
    {
        if (onDevice)
            _gameCenterAuthenticateLocalPlayer();
    }

    public static bool IsPlayerAuthenticated()
    {
        return onDevice ? _gameCenterIsPlayerAuthenticated() : false;
    }

    public static string PlayerAlias()
    {
        return onDevice ? _gameCenterPlayerAlias() : "";
    }

    public static string PlayerIdentifier()
    {
        return onDevice ? _gameCenterPlayerIdentifier() : "";
    }

    public static bool IsUnderage()
    {
        return onDevice ? _gameCenterIsUnderage() : false;
    }

    public static void RetrieveFriends(bool loadProfileImages, bool largeImages)
    {
        if (onDevice)
            _gameCenterRetrieveFriends(loadProfileImages, largeImages);
    }

    public static void LoadPlayerData(string[] playerIds, bool loadProfileImages, bool largeImages)
    {
        if (onDevice)
            _gameCenterLoadPlayerData(joined(playerIds), loadProfileImages, largeImages);
    }

    public static void LoadProfilePhotoForLocalPlayer()
    {
        if (onDevice)
            _gameCenterLoadProfilePhotoForLocalPlayer();
    }

    public static void ShowGameCenterViewController(int state)
    {
        ShowGameCenterViewController(state, 2, null);
    }

    public static void ShowGameCenterViewController(int state, int timeScope, string leaderboardId)
    {
        if (onDevice)
            _gameCenterShowGameCenterViewController(state, timeScope, leaderboardId);
    }

    public static void LoadLeaderboardLeaderboardTitles()
    {
        if (onDevice)
            _gameCenterLoadLeaderboardLeaderboardTitles();
    }

    public static void ReportScore(long score, string leaderboardId)
    {
        ReportScore(score, 0UL, leaderboardId);
    }

    public static void ReportScore(long score, ulong context, string leaderboardId)
    {
        if (onDevice)
            _gameCenterReportScore(score, context, leaderboardId);
    }

    public static void ShowLeaderboardWithTimeScope(int timeScope)
    {
        if (onDevice)
            _gameCenterShowLeaderboardWithTimeScope(timeScope);
    }

    public static void ShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, string leaderboardId)
    {
        if (onDevice)
            _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(timeScope, leaderboardId);
    }

    public static void RetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength)
    {
        if (onDevice)
            _gameCenterRetrieveScores(friendsOnly, timeScope, rangeStart, rangeLength);
    }

    public static void RetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart, int rangeLength, string leaderboardId)
    {
        if (onDevice)
            _gameCenterRetrieveScoresForLeaderboard(friendsOnly, timeScope, rangeStart, rangeLength, leaderboardId);
    }

    public static void RetrieveScoresForPlayerId(string playerId)
    {
        if (onDevice)
            _gameCenterRetrieveScoresForPlayerId(playerId);
    }

    public static void RetrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId)
    {
        if (onDevice)
            _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(playerId, leaderboardId);
    }

    public static void RetrieveScoresForPlayerIds(string[] playerIds, string leaderboardId)
    {
        if (onDevice)
            _gameCenterRetrieveScoresForPlayerIds(joined(playerIds), leaderboardId);
    }

    public static void ReportAchievement(string achievementId, float percentComplete)
    {
        if (onDevice)
            _gameCenterReportAchievement(achievementId, percentComplete);
    }

    public static void GetAchievements()
    {
        if (onDevice)
            _gameCenterGetAchievements();
    }

    public static void ResetAchievements()
    {
        if (onDevice)
            _gameCenterResetAchievements();
    }

    public static void ShowAchievements()
    {
        if (onDevice)
            _gameCenterShowAchievements();
    }

    public static void RetrieveAchievementMetadata()
    {
        if (onDevice)
            _gameCenterRetrieveAchievementMetadata();
    }

    public static void ShowCompletionBannerForAchievements()
    {
        if (onDevice)
            _gameCenterShowCompletionBannerForAchievements();
    }

    public static void ConfigureChallengeBanners(bool locallyCompleted, bool locallyReceived, bool remotelyCompleted)
    {
        if (onDevice)
            _gameCenterConfigureChallengeBanners(locallyCompleted, locallyReceived, remotelyCompleted);
    }

    public static void LoadReceivedChallenges()
    {
        if (onDevice)
            _gameCenterLoadReceivedChallenges();
    }

    public static void IssueScoreChallenge(long score, long context, string leaderboardId, string[] playerIds, string message)
    {
        if (onDevice)
            _gameCenterIssueScoreChallenge(score, context, leaderboardId, joined(playerIds), message);
    }

    public static void SelectChallengeablePlayerIDsForAchievement(string achievementId, string[] playerIds)
    {
        if (onDevice)
            _gameCenterSelectChallengeablePlayerIDsForAchievement(achievementId, joined(playerIds));
    }

    public static void IssueAchievementChallenge(string achievementId, string[] playerIds, string message)
    {
        if (onDevice)
            _gameCenterIssueAchievementChallenge(achievementId, joined(playerIds), message);
    }
}
