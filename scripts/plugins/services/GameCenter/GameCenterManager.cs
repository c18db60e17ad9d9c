using System;
using System.Collections.Generic;
using VeltoEngine;

// Receives the Game Center bridge's callbacks (posted to the object "GameCenterManager") and raises
// one static event per callback. Handlers are called directly, in subscription order; one that
// raises stops the rest for that callback.
public class GameCenterManager : ServiceManagerBase
{
    public static event Action<string> onLoadPlayerDataDidFail;
    public static event Action<List<GameCenterPlayer>> onLoadPlayerDataDidLoad;
    public static event Action onPlayerDidAuthenticate;
    public static event Action<string> onPlayerAuthenticationFailed;
    public static event Action onPlayerDidLogOut;
    public static event Action<string> onLoadProfilePhotoDidLoad;
    public static event Action<string> onLoadProfilePhotoDidFail;
    public static event Action<string> onLoadCategoryTitlesDidFail;
    public static event Action<List<GameCenterLeaderboard>> onCategoriesDidLoad;
    public static event Action<string> onReportScoreDidFail;
    public static event Action<string> onReportScoreDidFinish;
    public static event Action<string> onRetrieveScoresDidFail;
    public static event Action<List<GameCenterScore>> onRetrieveScoresDidLoad;
    public static event Action<string> onRetrieveScoresForPlayerIdDidFail;
    public static event Action<List<GameCenterScore>> onRetrieveScoresForPlayerIdDidLoad;
    public static event Action<string> onReportAchievementDidFail;
    public static event Action<string> onReportAchievementDidFinish;
    public static event Action<string> onLoadAchievementsDidFail;
    public static event Action<List<GameCenterAchievement>> onAchievementsDidLoad;
    public static event Action<string> onResetAchievementsDidFail;
    public static event Action onResetAchievementsDidFinish;
    public static event Action<string> onRetrieveAchievementsMetaDataDidFail;
    public static event Action<List<GameCenterAchievementMetadata>> onAchievementMetadataDidLoad;
    public static event Action<string> onSelectChallengeablePlayerIDsDidFail;
    public static event Action<IList<object>> onSelectChallengeablePlayerIDsDidFinish;
    public static event Action<GameCenterChallenge> onLocalPlayerDidSelectChallenge;
    public static event Action<GameCenterChallenge> onLocalPlayerDidCompleteChallenge;
    public static event Action<GameCenterChallenge> onRemotePlayerDidCompleteChallenge;
    public static event Action<List<GameCenterChallenge>> onChallengesLoaded;
    public static event Action<string> onChallengesFailedToLoad;
    public static event Action<IList<object>> onChallengeIssuedSuccessfully;
    public static event Action onChallengeNotIssued;

    static GameCenterManager()
    {
        ensureManager(typeof(GameCenterManager));
    }

    public void loadPlayerDataDidFail(string text)
    {
        Action<string> handlers = onLoadPlayerDataDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void loadPlayerDataDidLoad(string text)
    {
        Action<List<GameCenterPlayer>> handlers = onLoadPlayerDataDidLoad;
        if (handlers != null)
            handlers(GameCenterPlayer.parseList(text));
    }

    public void playerDidAuthenticate(string text)
    {
        Action handlers = onPlayerDidAuthenticate;
        if (handlers != null)
            handlers();
    }

    public void playerAuthenticationFailed(string text)
    {
        Action<string> handlers = onPlayerAuthenticationFailed;
        if (handlers != null)
            handlers(text);
    }

    public void playerDidLogOut(string text)
    {
        Action handlers = onPlayerDidLogOut;
        if (handlers != null)
            handlers();
    }

    public void loadProfilePhotoDidLoad(string text)
    {
        Action<string> handlers = onLoadProfilePhotoDidLoad;
        if (handlers != null)
            handlers(text);
    }

    public void loadProfilePhotoDidFail(string text)
    {
        Action<string> handlers = onLoadProfilePhotoDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void loadCategoryTitlesDidFail(string text)
    {
        Action<string> handlers = onLoadCategoryTitlesDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void categoriesDidLoad(string text)
    {
        Action<List<GameCenterLeaderboard>> handlers = onCategoriesDidLoad;
        if (handlers != null)
            handlers(GameCenterLeaderboard.parseList(text));
    }

    public void reportScoreDidFail(string text)
    {
        Action<string> handlers = onReportScoreDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void reportScoreDidFinish(string text)
    {
        Action<string> handlers = onReportScoreDidFinish;
        if (handlers != null)
            handlers(text);
    }

    public void retrieveScoresDidFail(string text)
    {
        Action<string> handlers = onRetrieveScoresDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void retrieveScoresDidLoad(string text)
    {
        Action<List<GameCenterScore>> handlers = onRetrieveScoresDidLoad;
        if (handlers != null)
            handlers(GameCenterScore.parseList(text));
    }

    public void retrieveScoresForPlayerIdDidFail(string text)
    {
        Action<string> handlers = onRetrieveScoresForPlayerIdDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void retrieveScoresForPlayerIdDidLoad(string text)
    {
        Action<List<GameCenterScore>> handlers = onRetrieveScoresForPlayerIdDidLoad;
        if (handlers != null)
            handlers(GameCenterScore.parseList(text));
    }

    public void reportAchievementDidFail(string text)
    {
        Action<string> handlers = onReportAchievementDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void reportAchievementDidFinish(string text)
    {
        Action<string> handlers = onReportAchievementDidFinish;
        if (handlers != null)
            handlers(text);
    }

    public void loadAchievementsDidFail(string text)
    {
        Action<string> handlers = onLoadAchievementsDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void achievementsDidLoad(string text)
    {
        Action<List<GameCenterAchievement>> handlers = onAchievementsDidLoad;
        if (handlers != null)
            handlers(GameCenterAchievement.parseList(text));
    }

    public void resetAchievementsDidFail(string text)
    {
        Action<string> handlers = onResetAchievementsDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void resetAchievementsDidFinish(string text)
    {
        Action handlers = onResetAchievementsDidFinish;
        if (handlers != null)
            handlers();
    }

    public void retrieveAchievementsMetaDataDidFail(string text)
    {
        Action<string> handlers = onRetrieveAchievementsMetaDataDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void achievementMetadataDidLoad(string text)
    {
        Action<List<GameCenterAchievementMetadata>> handlers = onAchievementMetadataDidLoad;
        if (handlers != null)
            handlers(GameCenterAchievementMetadata.parseList(text));
    }

    public void selectChallengeablePlayerIDsDidFail(string text)
    {
        Action<string> handlers = onSelectChallengeablePlayerIDsDidFail;
        if (handlers != null)
            handlers(text);
    }

    public void selectChallengeablePlayerIDsDidFinish(string text)
    {
        Action<IList<object>> handlers = onSelectChallengeablePlayerIDsDidFinish;
        if (handlers != null)
            handlers(text.textToList());
    }

    public void localPlayerDidSelectChallenge(string text)
    {
        Action<GameCenterChallenge> handlers = onLocalPlayerDidSelectChallenge;
        if (handlers != null)
            handlers(new GameCenterChallenge(text.textToMap()));
    }

    public void localPlayerDidCompleteChallenge(string text)
    {
        Action<GameCenterChallenge> handlers = onLocalPlayerDidCompleteChallenge;
        if (handlers != null)
            handlers(new GameCenterChallenge(text.textToMap()));
    }

    public void remotePlayerDidCompleteChallenge(string text)
    {
        Action<GameCenterChallenge> handlers = onRemotePlayerDidCompleteChallenge;
        if (handlers != null)
            handlers(new GameCenterChallenge(text.textToMap()));
    }

    public void challengesLoaded(string text)
    {
        Action<List<GameCenterChallenge>> handlers = onChallengesLoaded;
        if (handlers != null)
            handlers(GameCenterChallenge.parseList(text));
    }

    public void challengesFailedToLoad(string text)
    {
        Action<string> handlers = onChallengesFailedToLoad;
        if (handlers != null)
            handlers(text);
    }

    public void challengeIssuedSuccessfully(string text)
    {
        Action<IList<object>> handlers = onChallengeIssuedSuccessfully;
        if (handlers != null)
            handlers(text.textToList());
    }

    public void challengeNotIssued(string text)
    {
        Action handlers = onChallengeNotIssued;
        if (handlers != null)
            handlers();
    }
}
