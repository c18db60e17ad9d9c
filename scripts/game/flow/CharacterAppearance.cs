using VeltoEngine;

// The game modes the character can be shown in; their members come with the character appearance.
public enum GameMode
{
}

// The chosen character on screen. Skeleton: the current mode, the item views and the selected index;
// selecting only stores the index, and a refresh only counts the requests.
public class CharacterAppearance : SceneSingleton<CharacterAppearance>
{
    public GameMode currentMode;
    public ModeSwitch[] views;
    public int selected;

    public void Select(int index)
    {
        selected = index;
    }

    public int refreshRequests;

    public void Reapply(bool animate)
    {
        refreshRequests++;
    }
}
