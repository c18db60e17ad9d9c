using VeltoEngine;

// What the screen buttons that switch states or pages share.
public static class ScreenButtons
{
    // Until this real time the menu's buttons take no tap: a press that started a page change or a run
    // holds the others until its transition ends, so that a second finger cannot start another one
    // under it (the shop and the play button tapped together).
    private static float menuHeldUntil = -1F;
    // The same for the results screen's buttons: its menu and scores buttons' reload holds the share,
    // and the share's wait (see ResultsHeld) holds them.
    private static float resultsHeldUntil = -1F;

    // Whether a button that works in `fromState` takes a tap now: the game is in that state (a menu
    // button also in the menu's split and jump variants), no menu animation runs and no transition a
    // button of the same screen started (or the results' share) is still under way.
    public static bool TakesTapIn(int fromState)
    {
        GameStateController states = GameStateController.Instance;
        if (states == null || !InState(states.state, fromState))
            return false;
        if (fromState == (int)GameState.Menu && MenuHeld())
            return false;
        if (fromState == (int)GameState.Results && ResultsHeld())
            return false;
        HudController hud = HudController.Instance;
        return hud == null || !hud.HasBlockers();
    }

    // Whether the menu takes no tap now: a transition a menu button started is under way, or the menu's
    // row is changing pages (the arrow or title under a finger may be one the row brought there).
    public static bool MenuHeld()
    {
        if (ScreenClock.RealTime < menuHeldUntil)
            return true;
        MenuCarousel carousel = MenuCarousel.Instance;
        return carousel != null && carousel.ChangingPage();
    }

    // Whether the results screen takes no tap now: a reload one of its buttons started is under way, or
    // the share waits for its screenshot.
    public static bool ResultsHeld()
    {
        if (ScreenClock.RealTime < resultsHeldUntil)
            return true;
        ShareService share = ShareService.Instance;
        return share != null && share.Sharing;
    }

    // A menu or results button's press started a transition of `seconds` (a page's fade, a state's
    // switch, a reload): that screen's buttons wait for its end. Never less than the frame it started in.
    public static void Hold(int fromState, float seconds)
    {
        float until = ScreenClock.RealTime + Mathf.Max(seconds, 0.0001F);
        if (fromState == (int)GameState.Menu && until > menuHeldUntil)
            menuHeldUntil = until;
        else if (fromState == (int)GameState.Results && until > resultsHeldUntil)
            resultsHeldUntil = until;
    }

    public static bool InState(GameState state, int fromState)
    {
        return (int)state == fromState || (fromState == (int)GameState.Menu && GameStates.IsMenu(state));
    }
}
