using VeltoEngine;

// Takes the game from one state back to the menu on a tap: the level is reloaded through the state
// controller's restart, which also asks the first run's Game Center question.
public class MenuReturnButton : MonoBehaviour
{
    public int fromState = (int)GameState.Results;
    // The menu's state to land in: the menu itself, or its jump to a page.
    public int toState = (int)GameState.Menu;
    public float fadeTime = 0.5F;
    private bool pressed;

    // The interface kit's click message.
    public void OnTap()
    {
        OnClick();
    }

    public void OnClick()
    {
        if (pressed || !ScreenButtons.TakesTapIn(fromState))
            return;
        GameStateController states = GameStateController.Instance;
        if (states.reloading)
            return;
        // Once: a second tap while the consent question is up would ask it again.
        pressed = true;
        // The reload's fade holds the screen's other buttons (the share, the other way to the menu).
        ScreenButtons.Hold(fromState, fadeTime);
        // The controller runs the restart, so it goes on when this button is unloaded with its level.
        states.StartCoroutine(states.RestartLevel(fadeTime, (GameState)toState));
    }
}
