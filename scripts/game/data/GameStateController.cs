using System.Collections;
using VeltoEngine;

public enum GameState
{
    None = 0,
    Intro = 1,
    Menu = 2,
    Screen3 = 3,
    Screen4 = 4,
    Playing = 5,
    Screen6 = 6,
    RunOver = 7,
    MissionReview = 8,
    Results = 9,
    Paused = 10,
    Screen11 = 11,
    Screen12 = 12,
}

// The game's top-level state machine. Skeleton: holds the state and records switches; entering a
// state does nothing yet.
public class GameStateController : SceneSingleton<GameStateController>
{
    public GameState state;
    public int delayedSwitches;
    public GameObject inGameDisplay;
    public bool captureFlag;
    public int sceneLookups;

    public void FindSceneObjects()
    {
        sceneLookups++;
    }

    public void SetState(GameState next)
    {
        state = next;
    }

    // Waits `delay` seconds of unscaled time, then switches.
    public IEnumerator SetStateAfterRealtimeDelay(GameState next, float delay)
    {
        delayedSwitches++;
        float end = Time.realtimeSinceStartup + delay;
        while (Time.realtimeSinceStartup < end)
            yield return null;
        SetState(next);
    }
}
