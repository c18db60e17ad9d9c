using VeltoEngine;

// The first-run tutorial. Skeleton: it holds the flag set while the tutorial runs.
public class TutorialController : SceneSingleton<TutorialController>
{
    public bool ready;
    public bool blockRunOver;
    public PopupContent messagePanel;

    // Skeleton: the popup is not shown yet.
    public void ShowMessage(PopupContent content)
    {
    }
}
