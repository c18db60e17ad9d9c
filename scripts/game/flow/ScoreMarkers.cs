using System.Collections.Generic;
using VeltoEngine;

// The world markers of the player's best distance and of friends' scores.
public class ScoreMarkers : SceneSingleton<ScoreMarkers>
{
    public const string BestCaptionKey = "marker_best";

    public GameObject markerPrefab;
    [System.NonSerialized] public DistanceMarker bestMarker;
    public List<DistanceMarker> friendMarkers = new List<DistanceMarker>();
    [System.NonSerialized] public int showBestRequests;

    // The markers stand in the world, under the results: once the run is decided their popups go.
    private void Update()
    {
        GameStateController states = GameStateController.Instance;
        if (states == null || (states.state != GameState.MissionReview && states.state != GameState.Results))
            return;
        if (bestMarker != null)
            bestMarker.HidePopup();
        foreach (DistanceMarker marker in friendMarkers)
        {
            if (marker != null)
                marker.HidePopup();
        }
    }

    public void ShowBest()
    {
        showBestRequests++;
        TutorialController options = TutorialController.Instance;
        GameStateController states = GameStateController.Instance;
        RunTracker tracker = RunTracker.InstanceIfExists;
        StatProfile profile = tracker != null ? tracker.profile : null;
        if (options == null || !options.ready || states == null || states.state != GameState.Playing || profile == null)
            return;
        int best = profile.Stat15;
        if (best <= 0)
            return;
        if (bestMarker != null)
            bestMarker.Release();
        bestMarker = new DistanceMarker(LocalizationTable.Get(BestCaptionKey), best, null);
    }

    public void ShowFriends()
    {
        if (!Application.isPlaying)
            return;
        foreach (DistanceMarker marker in friendMarkers)
        {
            if (marker != null)
                marker.Release();
        }
        friendMarkers.Clear();
        GameCenterService service = GameCenterService.Instance;
        if (service == null || !service.IsAuthenticated() || service.leaderboardBScores == null)
            return;
        foreach (GameCenterScore score in service.leaderboardBScores)
        {
            if (score == null || string.CompareOrdinal(score.alias, service.playerAlias) == 0)
                continue;
            GameCenterPlayer player = service.FindPlayer(score.playerId);
            string name = player != null ? player.alias : score.alias;
            Texture picture = player != null && player.photoFileExists ? player.photoTexture : service.defaultPlayerPicture;
            int value = score.value > int.MaxValue ? int.MaxValue : score.value < int.MinValue ? int.MinValue : (int)score.value;
            DistanceMarker marker = new DistanceMarker(name, value, picture, true);
            friendMarkers.Add(marker);
        }
    }
}
