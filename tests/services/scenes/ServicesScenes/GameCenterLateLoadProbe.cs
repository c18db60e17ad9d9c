using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace ServicesScenes
{
    // Signs in, loads the leaderboard titles, reports and retrieves scores and loads the photo
    // texture, and only then loads the level again, whose unused-asset collection walks the
    // script heap those calls left behind.
    public class GameCenterLateLoadProbe : MonoBehaviour
    {
        private static int s_Starts;
        private static string s_LocalId;
        private static bool s_LoadNext;

        private static void Say(string text)
        {
            System.Console.WriteLine("gc: " + text);
        }

        private void Start()
        {
            s_Starts++;
            if (s_Starts > 1)
            {
                int managers = 0;
                foreach (GameObject item in Object.FindObjectsOfType(typeof(GameObject)))
                    managers += item.name == "GameCenterManager" ? 1 : 0;
                Say("after load " + managers + " manager");
                return;
            }
            GameCenterManager.onPlayerDidAuthenticate += SignedIn;
            GameCenterManager.onCategoriesDidLoad += list => Say("leaderboards " + list.Count);
            GameCenterManager.onReportScoreDidFinish += Reported;
            GameCenterManager.onRetrieveScoresDidLoad += Scores;
            GameCenterManager.onLoadProfilePhotoDidLoad += Photo;
            GameCenterManager.onLoadProfilePhotoDidFail += text => Say("photo failed " + text);
            GameCenterBinding.AuthenticateLocalPlayer();
        }

        private static void SignedIn()
        {
            s_LocalId = GameCenterBinding.PlayerIdentifier();
            Say("signed in " + s_LocalId);
            GameCenterBinding.LoadLeaderboardLeaderboardTitles();
            GameCenterBinding.ReportScore(42, "lb1");
        }

        private static void Reported(string leaderboard)
        {
            GameCenterBinding.RetrieveScores(false, 2, 1, 25);
        }

        private static void Scores(List<GameCenterScore> scores)
        {
            Say("scores " + scores.Count);
            GameCenterBinding.LoadProfilePhotoForLocalPlayer();
        }

        private static void Photo(string path)
        {
            GameCenterPlayer local = new GameCenterPlayer(new Dictionary<string, object> { { "playerId", s_LocalId } });
            Texture2D texture = local.photoTexture;
            Say("photo texture " + (texture == null ? "none" : texture.width + "x" + texture.height));
            if (texture != null)
                Destroy(texture);
            s_LoadNext = true;
        }

        private void Update()
        {
            if (!s_LoadNext)
                return;
            s_LoadNext = false;
            Say("loading the level again");
            Application.LoadLevel(0);
        }
    }
}
