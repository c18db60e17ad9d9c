using VeltoEngine;

// The in-run interface with its resume countdown. Skeleton: holds the run label and counts the pause
// screen and resume requests.
public class PlayHud : SceneSingleton<PlayHud>
{
    internal const string CountdownMethod = "ResumeCountdown";

    public UITextLabel runLabel;
    public int showRequests;
    public int resumeRequests;

    public void Show()
    {
        showRequests++;
    }

    // Skeleton: the countdown is not run; nothing unpauses.
    public void ResumeWithCountdown()
    {
        resumeRequests++;
    }

    public GameObject extraIndicator;
}
