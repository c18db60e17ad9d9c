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
    Screen12 = 12
}

// The game's top-level state. Skeleton: it holds the state that callers set.
public class GameStateController : SceneSingleton<GameStateController>
{
    public GameState state = GameState.None;
}
