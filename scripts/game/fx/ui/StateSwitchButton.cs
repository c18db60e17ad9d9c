using VeltoEngine;

// Switches the game from one state to another on a click, unless a menu animation still runs.
public class StateSwitchButton : MonoBehaviour
{
    public int fromState;
    public int toState;
    public bool useTransition;
    public float transitionTime;

    // The interface kit's click message.
    public void OnTap()
    {
        OnClick();
    }

    public void OnClick()
    {
        if (!ScreenButtons.TakesTapIn(fromState))
            return;
        GameStateController states = GameStateController.Instance;
        // The switch and the screens' fades it starts hold the menu's other buttons.
        HudController hud = HudController.Instance;
        ScreenButtons.Hold(fromState, Mathf.Max(useTransition ? transitionTime : 0F,
                                                hud != null ? hud.defaultFadeTime : 0F));
        // A menu variant goes back to the menu first, so that a run started from it is a new run.
        if ((int)states.state != fromState)
            states.SetState((GameState)fromState);
        // The controller owns the transition, so it goes on when this button goes away.
        if (useTransition)
            states.StartCoroutine(states.SetStateAfterRealtimeDelay((GameState)toState, transitionTime));
        else
            states.SetState((GameState)toState);
    }
}
