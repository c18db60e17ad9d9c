using VeltoEngine;

// Scores and achievements to Game Center. Skeleton: reports nothing yet; log lines and achievement
// reports are only recorded.
public class GameCenterService : SceneSingleton<GameCenterService>
{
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
