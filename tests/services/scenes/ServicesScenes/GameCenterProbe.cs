using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace ServicesScenes
{
    // Makes the manager by subscribing, loads the level again and checks that the manager object
    // survived it, alone; then drives Game Center through the binding and prints one "gc: " line per
    // event with the records' text forms, and posts bridge-style messages itself.
    public class GameCenterProbe : MonoBehaviour
    {
        private static int s_Starts;
        private static string s_LocalId;
        private int m_Frame;
        private int m_LoadAt = -1;

        [DllImport("__Internal")]
        private static extern void ShellSendMessage(string objectName, string methodName, string message);

        private static void Say(string text)
        {
            Console.WriteLine("gc: " + text);
        }

        private static string Join<T>(List<T> items)
        {
            List<string> texts = items.ConvertAll(item => item.ToString());
            return items.Count + " [" + string.Join(" | ", texts.ToArray()) + "]";
        }

        private static int CountNamed(string name)
        {
            int count = 0;
            foreach (GameObject item in Object.FindObjectsOfType(typeof(GameObject)))
                count += item.name == name ? 1 : 0;
            return count;
        }

        private void Start()
        {
            s_Starts++;
            if (s_Starts == 1)
            {
                GameCenterManager.onPlayerDidAuthenticate += SignedIn;
                Say("manager objects " + CountNamed("GameCenterManager"));
                m_LoadAt = 2;
                return;
            }
            GameObject manager = GameObject.Find("GameCenterManager");
            Say("after load " + CountNamed("GameCenterManager") + " manager, parent " +
                (manager != null && manager.transform.parent != null ? manager.transform.parent.name : "none") +
                ", parent name length " + ServiceManagerBase.sharedParent.name.Length);
            GameCenterManager.onPlayerAuthenticationFailed += text => Say("sign-in failed " + text);
            GameCenterManager.onCategoriesDidLoad += list => Say("leaderboards " + Join(list));
            GameCenterManager.onReportScoreDidFinish += Reported;
            GameCenterManager.onReportScoreDidFail += text => Say("report failed " + text);
            GameCenterManager.onRetrieveScoresDidLoad += Scores;
            GameCenterManager.onRetrieveScoresDidFail += text => Say("scores failed " + text);
            GameCenterManager.onLoadProfilePhotoDidLoad += Photo;
            GameCenterManager.onLoadProfilePhotoDidFail += text => Say("photo failed " + text);
            Say("before sign-in authenticated " + GameCenterBinding.IsPlayerAuthenticated() + " alias '" +
                GameCenterBinding.PlayerAlias() + "'");
            GameCenterBinding.AuthenticateLocalPlayer();
        }

        // Subscribed before the level load: events are static, so it still hears the sign-in.
        private static void SignedIn()
        {
            s_LocalId = GameCenterBinding.PlayerIdentifier();
            Say("signed in " + GameCenterBinding.PlayerAlias() + " " + s_LocalId + " " + GameCenterBinding.IsPlayerAuthenticated());
            GameCenterBinding.LoadLeaderboardLeaderboardTitles();
            GameCenterBinding.ReportScore(42, "lb1");
        }

        private void Reported(string leaderboard)
        {
            Say("reported " + leaderboard);
            GameCenterBinding.RetrieveScores(false, 2, 1, 25);
        }

        private void Scores(List<GameCenterScore> scores)
        {
            Say("scores " + Join(scores));
            if (s_LocalId == null)
                return;
            GameCenterPlayer local = new GameCenterPlayer(new Dictionary<string, object> { { "playerId", s_LocalId } });
            Say("photo before " + (local.photoTexture == null ? "none" : "texture"));
            GameCenterBinding.LoadProfilePhotoForLocalPlayer();
        }

        private void Photo(string path)
        {
            GameCenterPlayer local = new GameCenterPlayer(new Dictionary<string, object> { { "playerId", s_LocalId } });
            Say("photo at " + (path == local.photoFilePath ? "the player's path" : path + " not " + local.photoFilePath));
            Say("photo path is persistent data + /" + (local.photoFilePath == Application.persistentDataPath + "/G7.png"));
            Texture2D texture = local.photoTexture;
            Say("photo texture " + (texture == null ? "none" : texture.width + "x" + texture.height));
            if (texture != null)
                Destroy(texture);
            // What the bridge may post that has no receiver here, and a payload posted as the bridge would.
            ShellSendMessage("GameCenterManager", "gameCenterDisabled", "");
            s_LocalId = null;
            ShellSendMessage("GameCenterManager", "retrieveScoresDidLoad", "[]");
        }

        private void Update()
        {
            m_Frame++;
            if (s_Starts == 1 && m_Frame == m_LoadAt)
            {
                Say("loading the level again");
                Application.LoadLevel(0);
            }
        }
    }
}
