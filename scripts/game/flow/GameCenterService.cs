using VeltoEngine;

// Scores and achievements to Game Center. Skeleton: reports nothing yet.
public class GameCenterService : SceneSingleton<GameCenterService>
{
    public bool consentPromptFinished;

    public void StartSignIn()
    {
    }

    public void AppendLog(string text)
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
}
