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
        // The controller owns the transition, so it goes on when this button goes away.
        if (useTransition)
            states.StartCoroutine(states.SetStateAfterRealtimeDelay((GameState)toState, transitionTime));
        else
            states.SetState((GameState)toState);
    }
}
