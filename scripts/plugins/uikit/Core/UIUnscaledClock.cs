using VeltoEngine;

// Interface time that ignores the game's time scale, so menus keep moving while the game is paused.
public class UIUnscaledClock : MonoBehaviour
{
    public static float now
    {
        get { return Time.unscaledTime; }
    }

    public static float frameDelta
    {
        get { return Time.unscaledDeltaTime; }
    }
}
