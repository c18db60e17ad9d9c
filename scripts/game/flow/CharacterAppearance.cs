using VeltoEngine;

// The game modes the character can be shown in; their members come with the character appearance.
public enum GameMode
{
}

// The chosen character on screen. Skeleton: the current mode only.
public class CharacterAppearance : SceneSingleton<CharacterAppearance>
{
    public GameMode currentMode;
}
