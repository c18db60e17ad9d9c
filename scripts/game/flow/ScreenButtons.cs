// What the screen buttons that switch states or pages share.
public static class ScreenButtons
{
    // Whether a button that works in `fromState` takes a tap now: the game is in that state and no
    // menu animation runs.
    public static bool TakesTapIn(int fromState)
    {
        GameStateController states = GameStateController.Instance;
        if (states == null || (int)states.state != fromState)
            return false;
        HudController hud = HudController.Instance;
        return hud == null || !hud.HasBlockers();
    }
}
