using VeltoEngine;

// The world markers of the best result and of friends' scores. Skeleton: counts the requests to
// show the best result; the markers themselves are not built yet.
public class ScoreMarkers : SceneSingleton<ScoreMarkers>
{
    public int showBestRequests;

    public void ShowBest()
    {
        showBestRequests++;
    }

    // Skeleton: counts the requests to rebuild the friends' markers.
    public int showFriendsRequests;

    public void ShowFriends()
    {
        showFriendsRequests++;
    }
}
