using VeltoEngine;

// Scores and achievements to Game Center. Skeleton: reports nothing yet; log lines and achievement
// reports are only recorded.
public class GameCenterService : SceneSingleton<GameCenterService>
{
    public bool consentPromptFinished;

    public void StartSignIn()
    {
    }

    public void ReportGoalProgress()
    {
    }

    // Skeleton: the prompt closes at once, so a waiting restart goes on.
    public void AskConsent()
    {
        consentPromptFinished = true;
    }

    public void ReportScoreA(int score)
    {
    }

    public void ReportScoreB(int distance)
    {
    }

    public void ReportScoreC(int bestChain)
    {
    }

    public System.Collections.Generic.List<string> reports = new System.Collections.Generic.List<string>();

    public void AppendLog(string text)
    {
        reports.Add(text);
    }

    public void ReportAchievement(int achievementNumber, float percent)
    {
        reports.Add("achievement " + achievementNumber + " " + percent);
    }
}
