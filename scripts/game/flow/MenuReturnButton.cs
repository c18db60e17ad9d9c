using VeltoEngine;

// Takes the game from one state back to the menu on a tap: the level is reloaded through the state
// controller's restart, which also asks the first run's Game Center question.
public class MenuReturnButton : MonoBehaviour
{
    public int fromState = (int)GameState.Results;
    public float fadeTime = 0.5F;
    private bool pressed;

    // The interface kit's click message.
    public void OnTap()
    {
        OnClick();
    }

    public void OnClick()
    {
        GameStateController states = GameStateController.Instance;
        if (pressed || states == null || (int)states.state != fromState || states.reloading)
            return;
        HudController hud = HudController.Instance;
        if (hud != null && hud.HasBlockers())
            return;
        // Once: a second tap while the consent question is up would ask it again.
        pressed = true;
        // The controller runs the restart, so it goes on when this button is unloaded with its level.
        states.StartCoroutine(states.RestartLevel(fadeTime, GameState.Menu));
    }
}
