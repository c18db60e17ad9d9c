using VeltoEngine;

// The in-run interface with its resume countdown. Skeleton: keeps the run label's text and counts the
// pause screen and resume requests.
public class PlayHud : SceneSingleton<PlayHud>
{
    internal const string CountdownMethod = "ResumeCountdown";

    public string runLabelText = "";
    public int showRequests;

    public void Show()
    {
        showRequests++;
    }

    public int resumeRequests;

    // Skeleton: the countdown is not run; nothing unpauses.
    public void ResumeWithCountdown()
    {
        resumeRequests++;
    }

    public void SetRunLabel(string text)
    {
        runLabelText = text;
    }
}
