using System.Collections.Generic;
using VeltoEngine;

// On-screen buttons for the Game Center binding's operations, with the leaderboards, achievement
// descriptions and friends it has loaded.
public class GameCenterDemoScreen : DemoGuiBase
{
    private const string kPhotoObject = "Photo";
    private const string kMenuScene = "DemoMenu";
    private static readonly string[] kChallengedPlayers = { "G:1000", "G:1001" };
    private const string kChallengeMessage = "Beat this if you can!";

    private List<GameCenterLeaderboard> leaderboards;
    private List<GameCenterAchievementMetadata> achievementDescriptions;
    private List<GameCenterPlayer> players;
    private bool hasPlayers;
    private bool hasLeaderboards;
    private bool hasDescriptions;

    private void Start()
    {
        GameCenterManager.onCategoriesDidLoad += categoriesDidLoad;
        GameCenterManager.onAchievementMetadataDidLoad += achievementMetadataDidLoad;
        GameCenterManager.onPlayerDidAuthenticate += playerDidAuthenticate;
        GameCenterBinding.AuthenticateLocalPlayer();
    }

    protected override void OnDestroy()
    {
        GameCenterManager.onCategoriesDidLoad -= categoriesDidLoad;
        GameCenterManager.onAchievementMetadataDidLoad -= achievementMetadataDidLoad;
        GameCenterManager.onPlayerDidAuthenticate -= playerDidAuthenticate;
        GameCenterManager.onLoadPlayerDataDidLoad -= loadPlayerDataDidLoad;
        base.OnDestroy();
    }

    private void categoriesDidLoad(List<GameCenterLeaderboard> list)
    {
        leaderboards = list;
        hasLeaderboards = list != null && list.Count > 0;
    }

    private void achievementMetadataDidLoad(List<GameCenterAchievementMetadata> list)
    {
        achievementDescriptions = list;
        hasDescriptions = list != null && list.Count > 0;
    }

    private void loadPlayerDataDidLoad(List<GameCenterPlayer> list)
    {
        players = list;
        hasPlayers = list != null && list.Count > 0;
    }

    private void playerDidAuthenticate()
    {
        GameCenterBinding.LoadProfilePhotoForLocalPlayer();
        GameCenterManager.onLoadPlayerDataDidLoad -= loadPlayerDataDidLoad;
        GameCenterManager.onLoadPlayerDataDidLoad += loadPlayerDataDidLoad;
        Debug.Log("Signed in; loading the friends and their photos");
        GameCenterBinding.RetrieveFriends(true, true);
    }

    private GameCenterPlayer firstPlayerWithPhoto()
    {
        if (players != null)
        {
            foreach (GameCenterPlayer player in players)
            {
                if (player.photoFileExists)
                    return player;
            }
        }
        return null;
    }

    private void OnGUI()
    {
        beginColumn();

        if (button("Get Player Alias"))
            Debug.Log("Player alias: " + GameCenterBinding.PlayerAlias());
        if (hasPlayers)
        {
            GameCenterPlayer withPhoto = firstPlayerWithPhoto();
            bool wasEnabled = GUI.enabled;
            GUI.enabled = withPhoto != null;
            if (button("Show Friend's Photo") && withPhoto != null)
            {
                Texture2D photo = withPhoto.photoTexture;
                GameObject target = GameObject.Find(kPhotoObject);
                if (target != null && target.renderer != null)
                {
                    target.renderer.enabled = true;
                    target.renderer.material.mainTexture = photo;
                }
            }
            GUI.enabled = wasEnabled;
        }
        if (button("Load Received Challenges"))
            GameCenterBinding.LoadReceivedChallenges();
        if (button("Show Game Center"))
            GameCenterBinding.ShowGameCenterViewController(0);
        if (button("Show Leaderboards View"))
            GameCenterBinding.ShowGameCenterViewController(1);

        beginRightColumn();

        if (!toggleButton("Show Achievement Buttons", "Show Leaderboard Buttons"))
            leaderboardButtons();
        else
            achievementButtons();

        endColumn();

        if (bottomCenterButton("Back", 340f))
            Application.LoadLevelAsync(kMenuScene);
    }

    private void leaderboardButtons()
    {
        if (button("Load Leaderboard Titles"))
            GameCenterBinding.LoadLeaderboardLeaderboardTitles();
        if (button("Show Leaderboards"))
            GameCenterBinding.ShowLeaderboardWithTimeScope(2);
        if (!hasLeaderboards)
        {
            GUILayout.Label("Load the leaderboard titles to see more buttons");
            return;
        }
        string leaderboard = leaderboards[0].category;
        if (button("Report Score"))
        {
            Debug.Log("Reporting a score to " + leaderboard);
            GameCenterBinding.ReportScore(Random.Range(1, 99999), leaderboard);
        }
        if (button("Issue Score Challenge"))
            GameCenterBinding.IssueScoreChallenge(Random.Range(1, 9999), 0, leaderboard, kChallengedPlayers, kChallengeMessage);
        if (button("Get Scores"))
            GameCenterBinding.RetrieveScoresForLeaderboard(false, 2, 1, 25, leaderboard);
        if (button("Get Scores for Me"))
            GameCenterBinding.RetrieveScoresForPlayerIdAndLeaderboard(GameCenterBinding.PlayerIdentifier(), leaderboard);
    }

    private void achievementButtons()
    {
        if (button("Get Achievement Metadata"))
            GameCenterBinding.RetrieveAchievementMetadata();
        if (button("Get Achievements"))
            GameCenterBinding.GetAchievements();
        if (button("Show Achievements"))
            GameCenterBinding.ShowAchievements();
        if (!hasDescriptions)
        {
            GUILayout.Label("Load the achievement metadata to see more buttons");
            return;
        }
        string achievement = achievementDescriptions[0].identifier;
        if (button("Report Achievement"))
        {
            float percent = Random.Range(2, 60);
            Debug.Log("Reporting " + percent + "% for " + achievement);
            GameCenterBinding.ReportAchievement(achievement, percent);
        }
        if (button("Issue Achievement Challenge"))
            GameCenterBinding.IssueAchievementChallenge(achievement, kChallengedPlayers, kChallengeMessage);
    }
}
