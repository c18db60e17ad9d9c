using VeltoEngine;

// The first-run tutorial. Skeleton: it holds the flag set while the tutorial runs.
public class TutorialController : SceneSingleton<TutorialController>
{
    public bool ready;
    public bool blockRunOver;
    public bool touchRestricted;
    public int startRequests;

    // Skeleton: counts the starts; the steps are not run yet.
    public void StartTutorial()
    {
        startRequests++;
    }

    // The per-frame step check, driven by the ground generator while the tutorial runs.
    public void CheckStep()
    {
    }

    public PopupContent messagePanel;

    // Skeleton: the popup is not shown yet.
    public void ShowMessage(PopupContent content)
    {
    }
}
