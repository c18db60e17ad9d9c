using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using VeltoEngine;

// The requests the service sends to Game Center; the default forwards to the binding, tests put a
// recorder in its place.
public class GameCenterCalls
{
    public virtual bool IsPlayerAuthenticated()
    {
        return GameCenterBinding.IsPlayerAuthenticated();
    }

    public virtual string PlayerAlias()
    {
        return GameCenterBinding.PlayerAlias();
    }

    public virtual string PlayerIdentifier()
    {
        return GameCenterBinding.PlayerIdentifier();
    }

    public virtual void AuthenticateLocalPlayer()
    {
        GameCenterBinding.AuthenticateLocalPlayer();
    }

    public virtual void GetAchievements()
    {
        GameCenterBinding.GetAchievements();
    }

    public virtual void ReportAchievement(string identifier, float percent)
    {
        GameCenterBinding.ReportAchievement(identifier, percent);
    }

    public virtual void ShowAchievements()
    {
        GameCenterBinding.ShowAchievements();
    }

    public virtual void ShowLeaderboardWithTimeScope(int timeScope)
    {
        GameCenterBinding.ShowLeaderboardWithTimeScope(timeScope);
    }

    public virtual void ReportScore(long score, string leaderboardId)
    {
        GameCenterBinding.ReportScore(score, leaderboardId);
    }

    public virtual void RetrieveScores(bool friendsOnly, int timeScope, int start, int length, string leaderboardId)
    {
        GameCenterBinding.RetrieveScoresForLeaderboard(friendsOnly, timeScope, start, length, leaderboardId);
    }

    public virtual void RetrieveScoresForPlayerId(string playerId, string leaderboardId)
    {
        GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard(playerId, leaderboardId);
    }

    public virtual void RetrieveFriends(bool loadImages, bool largeImages)
    {
        GameCenterBinding.RetrieveFriends(loadImages, largeImages);
    }

    public virtual void LoadPlayerData(string[] playerIds, bool loadImages, bool largeImages)
    {
        GameCenterBinding.LoadPlayerData(playerIds, loadImages, largeImages);
    }

    public virtual void ShowCompletionBannerForAchievements()
    {
        GameCenterBinding.ShowCompletionBannerForAchievements();
    }
}

// The game's one contact with Game Center: consent, sign-in, the three leaderboards kept in step with
// the profile, achievements from the goal trackers, cached scores and players, and a running log.
public class GameCenterService : SceneSingleton<GameCenterService>
{
    public const string LeaderboardA = "velto.score";
    public const string LeaderboardB = "velto.distance";
    public const string LeaderboardC = "velto.chain";
    public const string LineBreak = "\n";
    public const string PollMethod = "ReportGoalProgress";
    public const int ConsentAccepted = 1;
    public const int ConsentDeclined = -1;

    public string playerAlias = "Player";
    public AchievementMission[] goalTrackers = new AchievementMission[0];
    public string consentTitleKey;
    public string consentMessageKey;
    public string consentAcceptKey;
    public string consentDeclineKey;
    public string declinedMessageKey;
    public string declinedButtonKey;
    public float achievementPollInterval = 5F;
    public Texture2D defaultPlayerPicture;

    public List<GameCenterAchievement> loadedAchievements = new List<GameCenterAchievement>();
    public List<GameCenterScore> leaderboardAScores = new List<GameCenterScore>();
    public List<GameCenterScore> leaderboardBScores = new List<GameCenterScore>();
    public List<GameCenterPlayer> knownPlayers = new List<GameCenterPlayer>();
    public StringBuilder log = new StringBuilder();
    public bool achievementsLoaded;
    public bool consentPromptFinished;
    public bool signInHandled;
    public GameCenterCalls calls = new GameCenterCalls();

    private bool handlersAttached;

    private static StatProfile Profile
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
    }

    private static int Consent
    {
        get
        {
            StatProfile profile = Profile;
            return profile != null ? profile.ownStat49 : 0;
        }
        set
        {
            StatProfile profile = Profile;
            if (profile != null)
                profile.Stat49 = value;
        }
    }

    private static GameState State
    {
        get
        {
            GameStateController states = GameStateController.Instance;
            return states != null ? states.state : GameState.None;
        }
    }

    public void AppendLog(string text)
    {
        log.Append(text);
    }

    public string GetLog()
    {
        return log.ToString();
    }

    public void ClearLog()
    {
        log.Length = 0;
    }

    public bool IsGameCenterEnabled()
    {
        return Consent == ConsentAccepted;
    }

    public bool IsAuthenticated()
    {
        return calls.IsPlayerAuthenticated();
    }

    public void StartSignIn()
    {
        AppendLog("StartSignIn: ");
        switch (Consent)
        {
            case ConsentDeclined: AppendLog("the player declined Game Center" + LineBreak); break;
            case 0: AppendLog("the player was never asked" + LineBreak); break;
            case ConsentAccepted:
                AppendLog("the player accepted Game Center" + LineBreak);
                SignIn();
                break;
            // A cloud-merged value outside the three answers counts as never asked.
            default: AppendLog("unknown consent value " + Consent + "; not signing in" + LineBreak); break;
        }
    }

    public void SignIn()
    {
        if (Consent != ConsentAccepted)
        {
            AppendLog("consent given by signing in" + LineBreak);
            Consent = ConsentAccepted;
        }
        AppendLog("authenticating the local player" + LineBreak);
        calls.AuthenticateLocalPlayer();
    }

    public IEnumerator AskConsent()
    {
        consentPromptFinished = false;
        AppendLog("asking for consent" + LineBreak);
        DialogManager dialog = DialogManager.Instance;
        if (dialog == null)
        {
            AppendLog("no dialog to ask with" + LineBreak);
            consentPromptFinished = true;
            yield break;
        }
        dialog.Configure(2, LocalizationTable.Get(consentTitleKey), LocalizationTable.Get(consentMessageKey),
                         LocalizationTable.Get(consentAcceptKey), LocalizationTable.Get(consentDeclineKey));
        while (!dialog.answered)
            yield return null;
        if (dialog.choice)
        {
            AppendLog("consent accepted" + LineBreak);
            Consent = ConsentAccepted;
            SignIn();
        }
        else
        {
            AppendLog("consent declined" + LineBreak);
            Consent = ConsentDeclined;
            dialog.Configure(1, LocalizationTable.Get(consentTitleKey), LocalizationTable.Get(declinedMessageKey),
                             LocalizationTable.Get(declinedButtonKey), string.Empty);
            while (!dialog.answered)
                yield return null;
        }
        dialog.SetShown(false);
        KeepAnswer();
        consentPromptFinished = true;
    }

    // The answer goes to the file at once: a level reload loads the profile from it again.
    private void KeepAnswer()
    {
        ProfileStore store = ProfileStore.Instance;
        if (store != null && store.loaded)
        {
            AppendLog("saving the answer" + LineBreak);
            store.Save();
        }
    }

    public void LoadAchievements()
    {
        if (!IsAuthenticated())
            return;
        AppendLog("loading achievements" + LineBreak);
        calls.GetAchievements();
    }

    public void ReportAchievement(string identifier, int percent)
    {
        if (!IsAuthenticated() || !achievementsLoaded)
            return;
        AppendLog(string.Format("achievement {0} at {1}%: ", identifier, percent));
        bool same = false;
        foreach (GameCenterAchievement achievement in loadedAchievements)
        {
            if (achievement != null && achievement.identifier == identifier &&
                achievement.percentComplete == (float)percent)
                same = true;
        }
        if (same)
            AppendLog("already reported");
        else
            calls.ReportAchievement(identifier, (float)percent);
        AppendLog(LineBreak);
    }

    public void UpdateGoalProgress()
    {
        if (!IsAuthenticated() || !achievementsLoaded || State != GameState.Playing)
            return;
        foreach (AchievementMission goal in goalTrackers)
        {
            if (goal != null && goal.known && !goal.completed)
                goal.Refresh();
        }
    }

    public void ReportGoalProgress()
    {
        if (!IsAuthenticated() || !achievementsLoaded)
            return;
        AppendLog("reporting goal progress" + LineBreak);
        foreach (AchievementMission goal in goalTrackers)
        {
            if (goal == null || !goal.known || goal.completed)
                continue;
            goal.Refresh();
            int percent = goal.PercentComplete();
            if (percent < 100 && percent != goal.reportedPercent)
            {
                ReportAchievement(goal.Identifier(), percent);
                goal.reportedPercent = percent;
            }
        }
        AppendLog(LineBreak);
    }

    public void ReportCharacterAchievements()
    {
        CharacterAppearance appearance = CharacterAppearance.Instance;
        if (appearance == null || appearance.views == null)
            return;
        int reached = CharacterAppearance.CursorIndex() + 1;
        foreach (ModeSwitch view in appearance.views)
        {
            if (view == null || view.catalog == null || ModeSwitch.GetModeValue(view.catalog) > reached)
                continue;
            foreach (GameCenterAchievement achievement in loadedAchievements.ToArray())
            {
                if (achievement != null && achievement.identifier == view.catalog.achievementId &&
                    !achievement.completed)
                    ReportAchievement(achievement.identifier, 100);
            }
        }
    }

    public void ShowAchievements()
    {
        if (IsAuthenticated())
            calls.ShowAchievements();
    }

    public void ShowLeaderboards()
    {
        if (IsAuthenticated())
            calls.ShowLeaderboardWithTimeScope(2);
    }

    private void ReportScore(int score, string leaderboard)
    {
        if (!IsAuthenticated())
            return;
        AppendLog("reporting " + score + " to " + leaderboard + LineBreak);
        calls.ReportScore((long)score, leaderboard);
    }

    public void ReportScoreA(int score)
    {
        ReportScore(score, LeaderboardA);
    }

    public void ReportScoreB(int score)
    {
        ReportScore(score, LeaderboardB);
    }

    public void ReportScoreC(int score)
    {
        ReportScore(score, LeaderboardC);
    }

    public void RetrieveTopScores()
    {
        if (!IsAuthenticated())
            return;
        AppendLog("retrieving the top scores of " + LeaderboardB + LineBreak);
        calls.RetrieveScores(true, 2, 1, 5, LeaderboardB);
        AppendLog("retrieving the top scores of " + LeaderboardA + LineBreak);
        calls.RetrieveScores(true, 2, 1, 5, LeaderboardA);
    }

    public void RetrieveFriends(bool show)
    {
        if (!IsAuthenticated())
            return;
        AppendLog(string.Format("retrieving friends ({0}){1}", show ? "with pictures" : "without pictures", LineBreak));
        calls.RetrieveFriends(show, true);
    }

    public void LoadPlayerData(string[] playerIds, bool loadImages, bool largeImages)
    {
        if (!IsAuthenticated() || playerIds == null)
            return;
        AppendLog("loading players [" + string.Join(", ", playerIds) + "]" + LineBreak);
        calls.LoadPlayerData(playerIds, loadImages, largeImages);
    }

    public void LoadPlayerDataForScores(List<GameCenterScore> scores, bool loadImages)
    {
        if (scores == null || scores.Count == 0)
            return;
        string[] ids = new string[scores.Count];
        for (int i = 0; i < scores.Count; i++)
            ids[i] = scores[i] != null ? scores[i].playerId : string.Empty;
        LoadPlayerData(ids, loadImages, true);
    }

    public GameCenterPlayer FindPlayer(string playerId)
    {
        foreach (GameCenterPlayer player in knownPlayers)
        {
            if (player != null && player.playerId == playerId)
                return player;
        }
        return null;
    }

    public void SetEventHandlers(bool subscribe)
    {
        if (subscribe == handlersAttached)
            return;
        handlersAttached = subscribe;
        if (subscribe)
        {
            GameCenterManager.onPlayerDidAuthenticate += OnSignedIn;
            GameCenterManager.onPlayerAuthenticationFailed += OnSignInFailed;
            GameCenterManager.onPlayerDidLogOut += OnSignedOut;
            GameCenterManager.onLoadPlayerDataDidFail += OnPlayerDataFailed;
            GameCenterManager.onLoadPlayerDataDidLoad += OnPlayersLoaded;
            GameCenterManager.onReportScoreDidFail += OnReportScoreFailed;
            GameCenterManager.onReportScoreDidFinish += OnReportScoreFinished;
            GameCenterManager.onRetrieveScoresDidFail += OnRetrieveScoresFailed;
            GameCenterManager.onRetrieveScoresDidLoad += OnScoresLoaded;
            GameCenterManager.onRetrieveScoresForPlayerIdDidLoad += OnOwnScoresLoaded;
            GameCenterManager.onRetrieveScoresForPlayerIdDidFail += OnOwnScoresFailed;
            GameCenterManager.onReportAchievementDidFail += OnReportAchievementFailed;
            GameCenterManager.onReportAchievementDidFinish += OnReportAchievementFinished;
            GameCenterManager.onLoadAchievementsDidFail += OnLoadAchievementsFailed;
            GameCenterManager.onAchievementsDidLoad += OnAchievementsLoaded;
            GameCenterManager.onResetAchievementsDidFail += OnResetAchievementsFailed;
            GameCenterManager.onResetAchievementsDidFinish += OnAchievementsReset;
        }
        else
        {
            GameCenterManager.onPlayerDidAuthenticate -= OnSignedIn;
            GameCenterManager.onPlayerAuthenticationFailed -= OnSignInFailed;
            GameCenterManager.onPlayerDidLogOut -= OnSignedOut;
            GameCenterManager.onLoadPlayerDataDidFail -= OnPlayerDataFailed;
            GameCenterManager.onLoadPlayerDataDidLoad -= OnPlayersLoaded;
            GameCenterManager.onReportScoreDidFail -= OnReportScoreFailed;
            GameCenterManager.onReportScoreDidFinish -= OnReportScoreFinished;
            GameCenterManager.onRetrieveScoresDidFail -= OnRetrieveScoresFailed;
            GameCenterManager.onRetrieveScoresDidLoad -= OnScoresLoaded;
            GameCenterManager.onRetrieveScoresForPlayerIdDidLoad -= OnOwnScoresLoaded;
            GameCenterManager.onRetrieveScoresForPlayerIdDidFail -= OnOwnScoresFailed;
            GameCenterManager.onReportAchievementDidFail -= OnReportAchievementFailed;
            GameCenterManager.onReportAchievementDidFinish -= OnReportAchievementFinished;
            GameCenterManager.onLoadAchievementsDidFail -= OnLoadAchievementsFailed;
            GameCenterManager.onAchievementsDidLoad -= OnAchievementsLoaded;
            GameCenterManager.onResetAchievementsDidFail -= OnResetAchievementsFailed;
            GameCenterManager.onResetAchievementsDidFinish -= OnAchievementsReset;
        }
    }

    // The bridge's receiver goes with the scene's services object on a reload; the scene that comes
    // in makes it again.
    private new void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying)
            return;
        ServiceManagerBase.ensureManager(typeof(GameCenterManager));
        SetEventHandlers(true);
    }

    private void OnDisable()
    {
        if (Application.isPlaying)
            SetEventHandlers(false);
    }

    public void OnSignedIn()
    {
        if (signInHandled)
            return;
        signInHandled = true;
        AppendLog("signed in" + LineBreak);
        AppendLog("----" + LineBreak);
        playerAlias = calls.PlayerAlias();
        AppendLog("alias: " + playerAlias + LineBreak);
        calls.ShowCompletionBannerForAchievements();
        AppendLog("completion banners on" + LineBreak);
        LoadAchievements();
        RetrieveTopScores();
        string id = calls.PlayerIdentifier();
        AppendLog(string.Format("own scores of {0}{1}", id, LineBreak));
        calls.RetrieveScoresForPlayerId(id, LeaderboardA);
        calls.RetrieveScoresForPlayerId(id, LeaderboardB);
        AppendLog("polling achievements" + LineBreak);
        InvokeRepeating(PollMethod, achievementPollInterval, achievementPollInterval);
    }

    public void OnSignInFailed(string error)
    {
        AppendLog("sign-in failed: " + error + LineBreak);
    }

    public void OnSignedOut()
    {
        AppendLog("signed out" + LineBreak);
        signInHandled = false;
    }

    public void OnPlayerDataFailed(string error)
    {
        AppendLog("player data failed: " + error + LineBreak);
    }

    // Aliases are not unique: players are told apart by their identifier.
    public void OnPlayersLoaded(List<GameCenterPlayer> players)
    {
        if (players == null)
            return;
        AppendLog("players loaded: " + players.Count + LineBreak);
        foreach (GameCenterPlayer player in players)
        {
            if (player == null)
                continue;
            AppendLog(string.Format("  {0}{1}", player.alias, LineBreak));
            bool matched = false;
            for (int i = 0; i < knownPlayers.Count; i++)
            {
                if (knownPlayers[i] != null && knownPlayers[i].playerId == player.playerId)
                {
                    knownPlayers[i] = player;
                    matched = true;
                }
            }
            if (!matched)
                knownPlayers.Add(player);
        }
        AppendLog(LineBreak);
        RefreshScoreScreens(true);
    }

    private void RefreshScoreScreens(bool pageFirst)
    {
        GameState state = State;
        bool menu = GameStates.IsMenu(state);
        MenuCarousel carousel = MenuCarousel.Instance;
        if (pageFirst && menu && carousel != null)
            carousel.FillScores();
        ScoreMarkers markers = ScoreMarkers.Instance;
        TutorialController options = TutorialController.Instance;
        if (markers != null && options != null && options.ready)
            markers.ShowFriends();
        if (!pageFirst && menu && carousel != null)
            carousel.FillScores();
    }

    public void OnReportScoreFailed(string error)
    {
        AppendLog(string.Format("score report failed: {0}{1}", error, LineBreak));
    }

    public void OnReportScoreFinished(string text)
    {
        AppendLog(string.Format("score reported: {0}{1}", text, LineBreak));
    }

    public void OnRetrieveScoresFailed(string error)
    {
        AppendLog(string.Format("score retrieval failed: {0}{1}", error, LineBreak));
    }

    private static void MergeScore(List<GameCenterScore> list, GameCenterScore score)
    {
        bool matched = false;
        for (int i = 0; i < list.Count; i++)
        {
            if (list[i] != null && list[i].playerId == score.playerId)
            {
                list[i] = score;
                matched = true;
            }
        }
        if (!matched)
            list.Add(score);
    }

    public void OnScoresLoaded(List<GameCenterScore> scores)
    {
        if (scores == null)
            return;
        AppendLog("scores loaded: " + scores.Count + LineBreak);
        foreach (GameCenterScore score in scores)
        {
            if (score == null)
                continue;
            AppendLog(string.Format("  {0} {1} {2}{3}", score.alias, score.category, score.value, LineBreak));
            if (score.category == LeaderboardB)
                MergeScore(leaderboardBScores, score);
            else if (score.category == LeaderboardA)
                MergeScore(leaderboardAScores, score);
        }
        AppendLog(LineBreak);
        RefreshScoreScreens(false);
        LoadPlayerDataForScores(scores, true);
    }

    // A server value beyond what the profile holds is stored clamped, never wrapped.
    internal static int ClampScore(long value)
    {
        if (value < 0L)
            return 0;
        return value > (long)int.MaxValue ? int.MaxValue : (int)value;
    }

    public void OnOwnScoresLoaded(List<GameCenterScore> scores)
    {
        if (scores == null)
            return;
        AppendLog("own scores loaded: " + scores.Count + LineBreak);
        StatProfile profile = Profile;
        string own = calls.PlayerIdentifier();
        foreach (GameCenterScore score in scores)
        {
            if (score == null || score.playerId != own || profile == null)
                continue;
            if (score.category == LeaderboardB)
            {
                long best = (long)profile.Stat15;
                if (score.value < best)
                {
                    ReportScoreB(profile.Stat15);
                    AppendLog("local distance pushed" + LineBreak);
                }
                else if (score.value > best)
                {
                    profile.ownStat15 = ClampScore(score.value);
                    AppendLog("server distance kept" + LineBreak);
                }
            }
            else if (score.category == LeaderboardA)
            {
                long best = (long)profile.BestScore;
                if (score.value < best)
                {
                    ReportScoreA(profile.BestScore);
                    AppendLog("local score pushed" + LineBreak);
                }
                else if (score.value > best)
                {
                    profile.ownBestScore = ClampScore(score.value);
                    AppendLog("server score kept" + LineBreak);
                }
            }
            else if (score.category == LeaderboardC)
            {
                long best = (long)profile.Stat41;
                if (score.value < best)
                {
                    ReportScoreC(profile.Stat41);
                    AppendLog("local chain pushed" + LineBreak);
                }
                else if (score.value > best)
                {
                    profile.ownStat41 = ClampScore(score.value);
                    AppendLog("server chain kept" + LineBreak);
                }
            }
        }
        AppendLog(LineBreak);
    }

    public void OnOwnScoresFailed(string error)
    {
        AppendLog(string.Format("own score retrieval failed: {0}{1}", error, LineBreak));
    }

    public void OnReportAchievementFailed(string error)
    {
        AppendLog(string.Format("achievement report failed: {0}{1}", error, LineBreak));
        AppendLog("reloading achievements" + LineBreak);
        LoadAchievements();
    }

    public void OnReportAchievementFinished(string text)
    {
        AppendLog(string.Format("achievement reported: {0}{1}", text, LineBreak));
    }

    public void OnLoadAchievementsFailed(string error)
    {
        AppendLog(string.Format("achievement loading failed: {0}{1}", error, LineBreak));
    }

    public void OnAchievementsLoaded(List<GameCenterAchievement> achievements)
    {
        if (achievements == null)
            return;
        AppendLog("achievements loaded: " + achievements.Count + LineBreak);
        achievementsLoaded = true;
        foreach (GameCenterAchievement achievement in achievements)
        {
            if (achievement == null)
                continue;
            AppendLog(string.Format("  {0} {1}% {2}", achievement.identifier, achievement.percentComplete,
                                    achievement.completed ? "completed " : ""));
            bool found = false;
            foreach (AchievementMission goal in goalTrackers)
            {
                if (goal != null && goal.Identifier() == achievement.identifier)
                {
                    goal.known = true;
                    goal.completed = achievement.completed;
                    found = true;
                }
            }
            AppendLog((found ? "(a game goal)" : "(no game goal)") + LineBreak);
        }
        AppendLog(LineBreak);
        loadedAchievements = achievements;
        ReportCharacterAchievements();
    }

    public void OnResetAchievementsFailed(string error)
    {
        AppendLog(string.Format("achievement reset failed: {0}{1}", error, LineBreak));
    }

    public void OnAchievementsReset()
    {
        AppendLog("achievements reset" + LineBreak);
        foreach (AchievementMission goal in goalTrackers)
        {
            if (goal != null)
                goal.completed = false;
        }
        LoadAchievements();
    }
}
