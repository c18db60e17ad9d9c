using VeltoEngine;

// Scores and achievements to Game Center. Skeleton: reports nothing yet.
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
}
