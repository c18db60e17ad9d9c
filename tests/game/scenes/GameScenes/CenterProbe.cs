using System.Collections.Generic;
using VeltoEngine;

namespace GameScenes
{
    // The Game Center service with its real binding against the host's emulation: the consent
    // question is answered yes, the player signs in, the scores and players arrive, the profile takes
    // the server's higher values and the menu's scores page lists the friends. Its log goes out at exit.
    public class CenterProbe : MonoBehaviour
    {
        private int m_Frame;
        private StatProfile m_Profile;
        private DialogManager m_Dialog;
        private GameCenterService m_Service;
        private MenuCarousel m_Carousel;

        private static T Add<T>(string name) where T : Component
        {
            return new GameObject(name).AddComponentOfType<T>();
        }

        private void Start()
        {
            RunTracker tracker = Add<RunTracker>("tracker");
            m_Profile = new StatProfile();
            m_Profile.ownBestScore = 50;
            m_Profile.ownStat15 = 100;
            tracker.profile = m_Profile;
            // Only holds the state: disabled, it does not start the intro.
            GameStateController states = Add<GameStateController>("states");
            states.state = GameState.Screen12;
            states.enabled = false;
            m_Dialog = Add<DialogManager>("dialog");
            m_Dialog.titleLabel = Add<UITextLabel>("title");
            m_Dialog.bodyLabel = Add<UITextLabel>("body");

            m_Carousel = Add<MenuCarousel>("menu");
            GameObject prefab = new GameObject("row");
            ListRow template = prefab.AddComponentOfType<ListRow>();
            template.nameLabel = Add<UITextLabel>("row name");
            template.nameLabel.transform.parent = prefab.transform;
            template.valueLabel = Add<UITextLabel>("row value");
            template.valueLabel.transform.parent = prefab.transform;
            prefab.SetActive(false);
            m_Carousel.scoresTable.rowPrefab = prefab;
            m_Carousel.scoresTable.container = new GameObject("score rows").transform;

            m_Service = Add<GameCenterService>("center");
            m_Service.consentTitleKey = "Use Game Center?";
            StartCoroutine(m_Service.AskConsent());
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 3)
            {
                Debug.Log("center: asked " + m_Dialog.titleLabel.text + " consent " + m_Profile.ownStat49);
                m_Dialog.Confirm();
            }
            if (m_Frame != 60)
                return;
            Debug.Log("center: consent " + m_Profile.ownStat49 + " finished " + m_Service.consentPromptFinished);
            Debug.Log("center: signed in " + m_Service.IsAuthenticated() + " as " + m_Service.playerAlias);
            Debug.Log("center: best score " + m_Profile.ownBestScore + " distance " + m_Profile.ownStat15);
            Debug.Log("center: board A " + Ids(m_Service.leaderboardAScores) + " board B " +
                      Ids(m_Service.leaderboardBScores) + " players " + m_Service.knownPlayers.Count);
            RowList rows = m_Carousel.scoresTable;
            for (int i = 0; i < rows.used; i++)
                Debug.Log("center: row " + rows.rows[i].nameLabel.text + " = " + rows.rows[i].valueLabel.text +
                          " markup " + rows.rows[i].nameLabel.parseMarkup);
        }

        private static string Ids(List<GameCenterScore> scores)
        {
            List<string> ids = new List<string>();
            foreach (GameCenterScore score in scores)
                ids.Add(score.playerId + ":" + score.value);
            return string.Join(",", ids.ToArray());
        }

        private void OnApplicationQuit()
        {
            Debug.Log("center log:\n" + m_Service.GetLog());
        }
    }
}
