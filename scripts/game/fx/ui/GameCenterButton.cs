using VeltoEngine;

// The scores page's Game Center buttons: sign in (the tap is the player's consent) or open the
// leaderboards.
public class GameCenterButton : MonoBehaviour
{
    public const int SignInAction = 0;
    public const int LeaderboardAction = 1;

    public int action;

    public void OnClick()
    {
        GameCenterService service = GameCenterService.Instance;
        if (service == null)
            return;
        if (action == SignInAction)
            service.SignIn();
        else if (action == LeaderboardAction)
            service.ShowLeaderboards();
    }
}
