using VeltoEngine;

// The clocks the screens wait on; a host stepping frames by hand can stand in for either.
public static class ScreenClock
{
    public static System.Func<float> gameTime;
    public static System.Func<float> realTime;

    public static float GameTime
    {
        get { return gameTime != null ? gameTime() : Time.time; }
    }

    public static float RealTime
    {
        get { return realTime != null ? realTime() : Time.realtimeSinceStartup; }
    }
}
