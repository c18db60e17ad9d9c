using System.Collections.Generic;
using VeltoEngine;

// Scores and achievements to Game Center. Skeleton: reports nothing yet; the sign-in state, the
// second leaderboard's scores and the known players are what the scene sets.
public class GameCenterService : SceneSingleton<GameCenterService>
{
    public string playerAlias = "";
    public Texture defaultPlayerPicture;
    public List<GameCenterScore> leaderboardBScores;
    public List<GameCenterPlayer> knownPlayers = new List<GameCenterPlayer>();
    public bool authenticated;
    public List<string> reportedAchievements = new List<string>();

    public System.Text.StringBuilder log = new System.Text.StringBuilder();

    public string GetLog()
    {
        return log.ToString();
    }

    public void ClearLog()
    {
        log.Length = 0;
    }

    public void StartSignIn()
    {
    }

    public void LoadAchievements()
    {
    }

    public void RetrieveTopScores()
    {
    }

    public void RetrieveFriends(bool show)
    {
    }

    public bool IsAuthenticated()
    {
        return authenticated;
    }

    public GameCenterPlayer FindPlayer(string playerId)
    {
        foreach (GameCenterPlayer player in knownPlayers)
        {
            if (player != null && player.playerId == playerId)
                return player;
        }
        return null;
    }

    public void ReportAchievement(string id, float percent)
    {
        reportedAchievements.Add(id + " " + percent);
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
