using System.Collections.Generic;
using VeltoEngine;

// Writes one log line for every Game Center event (and one per element of the record lists)
// while enabled.
public class GameCenterEventLogger : MonoBehaviour
{
    private void OnEnable()
    {
        GameCenterManager.onLoadPlayerDataDidFail += loadPlayerDataDidFail;
        GameCenterManager.onLoadPlayerDataDidLoad += loadPlayerDataDidLoad;
        GameCenterManager.onPlayerDidAuthenticate += playerDidAuthenticate;
        GameCenterManager.onPlayerAuthenticationFailed += playerAuthenticationFailed;
        GameCenterManager.onPlayerDidLogOut += playerDidLogOut;
        GameCenterManager.onLoadProfilePhotoDidLoad += loadProfilePhotoDidLoad;
        GameCenterManager.onLoadProfilePhotoDidFail += loadProfilePhotoDidFail;
        GameCenterManager.onLoadCategoryTitlesDidFail += loadCategoryTitlesDidFail;
        GameCenterManager.onCategoriesDidLoad += categoriesDidLoad;
        GameCenterManager.onReportScoreDidFail += reportScoreDidFail;
        GameCenterManager.onReportScoreDidFinish += reportScoreDidFinish;
        GameCenterManager.onRetrieveScoresDidFail += retrieveScoresDidFail;
        GameCenterManager.onRetrieveScoresDidLoad += retrieveScoresDidLoad;
        GameCenterManager.onRetrieveScoresForPlayerIdDidFail += retrieveScoresForPlayerIdDidFail;
        GameCenterManager.onRetrieveScoresForPlayerIdDidLoad += retrieveScoresForPlayerIdDidLoad;
        GameCenterManager.onReportAchievementDidFail += reportAchievementDidFail;
        GameCenterManager.onReportAchievementDidFinish += reportAchievementDidFinish;
        GameCenterManager.onLoadAchievementsDidFail += loadAchievementsDidFail;
        GameCenterManager.onAchievementsDidLoad += achievementsDidLoad;
        GameCenterManager.onResetAchievementsDidFail += resetAchievementsDidFail;
        GameCenterManager.onResetAchievementsDidFinish += resetAchievementsDidFinish;
        GameCenterManager.onRetrieveAchievementsMetaDataDidFail += retrieveAchievementsMetaDataDidFail;
        GameCenterManager.onAchievementMetadataDidLoad += achievementMetadataDidLoad;
        GameCenterManager.onLocalPlayerDidSelectChallenge += localPlayerDidSelectChallenge;
        GameCenterManager.onLocalPlayerDidCompleteChallenge += localPlayerDidCompleteChallenge;
        GameCenterManager.onRemotePlayerDidCompleteChallenge += remotePlayerDidCompleteChallenge;
        GameCenterManager.onChallengesLoaded += challengesLoaded;
        GameCenterManager.onChallengesFailedToLoad += challengesFailedToLoad;
        GameCenterManager.onChallengeIssuedSuccessfully += challengeIssuedSuccessfully;
        GameCenterManager.onChallengeNotIssued += challengeNotIssued;
    }

    private void OnDisable()
    {
        GameCenterManager.onLoadPlayerDataDidFail -= loadPlayerDataDidFail;
        GameCenterManager.onLoadPlayerDataDidLoad -= loadPlayerDataDidLoad;
        GameCenterManager.onPlayerDidAuthenticate -= playerDidAuthenticate;
        GameCenterManager.onPlayerAuthenticationFailed -= playerAuthenticationFailed;
        GameCenterManager.onPlayerDidLogOut -= playerDidLogOut;
        GameCenterManager.onLoadProfilePhotoDidLoad -= loadProfilePhotoDidLoad;
        GameCenterManager.onLoadProfilePhotoDidFail -= loadProfilePhotoDidFail;
        GameCenterManager.onLoadCategoryTitlesDidFail -= loadCategoryTitlesDidFail;
        GameCenterManager.onCategoriesDidLoad -= categoriesDidLoad;
        GameCenterManager.onReportScoreDidFail -= reportScoreDidFail;
        GameCenterManager.onReportScoreDidFinish -= reportScoreDidFinish;
        GameCenterManager.onRetrieveScoresDidFail -= retrieveScoresDidFail;
        GameCenterManager.onRetrieveScoresDidLoad -= retrieveScoresDidLoad;
        GameCenterManager.onRetrieveScoresForPlayerIdDidFail -= retrieveScoresForPlayerIdDidFail;
        GameCenterManager.onRetrieveScoresForPlayerIdDidLoad -= retrieveScoresForPlayerIdDidLoad;
        GameCenterManager.onReportAchievementDidFail -= reportAchievementDidFail;
        GameCenterManager.onReportAchievementDidFinish -= reportAchievementDidFinish;
        GameCenterManager.onLoadAchievementsDidFail -= loadAchievementsDidFail;
        GameCenterManager.onAchievementsDidLoad -= achievementsDidLoad;
        GameCenterManager.onResetAchievementsDidFail -= resetAchievementsDidFail;
        GameCenterManager.onResetAchievementsDidFinish -= resetAchievementsDidFinish;
        GameCenterManager.onRetrieveAchievementsMetaDataDidFail -= retrieveAchievementsMetaDataDidFail;
        GameCenterManager.onAchievementMetadataDidLoad -= achievementMetadataDidLoad;
        GameCenterManager.onLocalPlayerDidSelectChallenge -= localPlayerDidSelectChallenge;
        GameCenterManager.onLocalPlayerDidCompleteChallenge -= localPlayerDidCompleteChallenge;
        GameCenterManager.onRemotePlayerDidCompleteChallenge -= remotePlayerDidCompleteChallenge;
        GameCenterManager.onChallengesLoaded -= challengesLoaded;
        GameCenterManager.onChallengesFailedToLoad -= challengesFailedToLoad;
        GameCenterManager.onChallengeIssuedSuccessfully -= challengeIssuedSuccessfully;
        GameCenterManager.onChallengeNotIssued -= challengeNotIssued;
    }

    private static void logEach<T>(string message, List<T> items)
    {
        Debug.Log(message);
        if (items == null)
            return;
        foreach (T item in items)
            Debug.Log(item.ToString());
    }

    private void loadPlayerDataDidFail(string error) { Debug.Log("loadPlayerDataDidFail: " + error); }
    private void loadPlayerDataDidLoad(List<GameCenterPlayer> players) { logEach("loadPlayerDataDidLoad", players); }
    private void playerDidAuthenticate() { Debug.Log("playerDidAuthenticate"); }
    private void playerAuthenticationFailed(string error) { Debug.Log("playerAuthenticationFailed: " + error); }
    private void playerDidLogOut() { Debug.Log("playerDidLogOut"); }
    private void loadProfilePhotoDidLoad(string path) { Debug.Log("loadProfilePhotoDidLoad: " + path); }
    private void loadProfilePhotoDidFail(string error) { Debug.Log("loadProfilePhotoDidFail: " + error); }
    private void loadCategoryTitlesDidFail(string error) { Debug.Log("loadCategoryTitlesDidFail: " + error); }
    private void categoriesDidLoad(List<GameCenterLeaderboard> leaderboards) { logEach("categoriesDidLoad", leaderboards); }
    private void reportScoreDidFail(string error) { Debug.Log("reportScoreDidFail: " + error); }
    private void reportScoreDidFinish(string leaderboard) { Debug.Log("reportScoreDidFinish: " + leaderboard); }
    private void retrieveScoresDidFail(string error) { Debug.Log("retrieveScoresDidFail: " + error); }
    private void retrieveScoresDidLoad(List<GameCenterScore> scores) { logEach("retrieveScoresDidLoad", scores); }
    private void retrieveScoresForPlayerIdDidFail(string error) { Debug.Log("retrieveScoresForPlayerIdDidFail: " + error); }
    private void retrieveScoresForPlayerIdDidLoad(List<GameCenterScore> scores) { logEach("retrieveScoresForPlayerIdDidLoad", scores); }
    private void reportAchievementDidFail(string error) { Debug.Log("reportAchievementDidFail: " + error); }
    private void reportAchievementDidFinish(string achievement) { Debug.Log("reportAchievementDidFinish: " + achievement); }
    private void loadAchievementsDidFail(string error) { Debug.Log("loadAchievementsDidFail: " + error); }
    private void achievementsDidLoad(List<GameCenterAchievement> achievements) { logEach("achievementsDidLoad", achievements); }
    private void resetAchievementsDidFail(string error) { Debug.Log("resetAchievementsDidFail: " + error); }
    private void resetAchievementsDidFinish() { Debug.Log("resetAchievementsDidFinish"); }
    private void retrieveAchievementsMetaDataDidFail(string error) { Debug.Log("retrieveAchievementsMetaDataDidFail: " + error); }
    private void achievementMetadataDidLoad(List<GameCenterAchievementMetadata> descriptions) { logEach("achievementMetadataDidLoad", descriptions); }
    private void localPlayerDidSelectChallenge(GameCenterChallenge challenge) { Debug.Log("localPlayerDidSelectChallenge: " + challenge); }
    private void localPlayerDidCompleteChallenge(GameCenterChallenge challenge) { Debug.Log("localPlayerDidCompleteChallenge: " + challenge); }
    private void remotePlayerDidCompleteChallenge(GameCenterChallenge challenge) { Debug.Log("remotePlayerDidCompleteChallenge: " + challenge); }

    private void challengesLoaded(List<GameCenterChallenge> challenges)
    {
        Debug.Log("challengesLoaded");
        KitUtilities.logValue(challenges);
    }

    private void challengesFailedToLoad(string error) { Debug.Log("challengesFailedToLoad: " + error); }

    private void challengeIssuedSuccessfully(IList<object> playerIds)
    {
        Debug.Log("challengeIssuedSuccessfully");
        KitUtilities.logValue(playerIds);
    }

    private void challengeNotIssued() { Debug.Log("challengeNotIssued"); }
}
