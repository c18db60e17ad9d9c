// What the screen buttons that switch states or pages share.
public static class ScreenButtons
{
    // Whether a button that works in `fromState` takes a tap now: the game is in that state (a menu
    // button also in the menu's split and jump variants) and no menu animation runs.
    public static bool TakesTapIn(int fromState)
    {
        GameStateController states = GameStateController.Instance;
        if (states == null || !InState(states.state, fromState))
            return false;
        HudController hud = HudController.Instance;
        return hud == null || !hud.HasBlockers();
    }

    public static bool InState(GameState state, int fromState)
    {
        return (int)state == fromState || (fromState == (int)GameState.Menu && GameStates.IsMenu(state));
    }
}
