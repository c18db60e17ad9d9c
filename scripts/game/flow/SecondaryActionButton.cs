using VeltoEngine;

// Switches the player's control mode while a run is played.
public class SecondaryActionButton : MonoBehaviour
{
    public void OnPress()
    {
        GameStateController states = GameStateController.Instance;
        Player router = Player.Instance;
        if (states != null && states.state == GameState.Playing && router != null)
            router.ToggleControlMode();
    }
}
