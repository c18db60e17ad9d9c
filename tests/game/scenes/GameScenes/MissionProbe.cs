using System;
using System.Globalization;
using System.IO;
using System.Text;
using System.Xml;
using VeltoEngine;

namespace GameScenes
{
    // Reads a mission set and runs it on the board: a coin mission with a 10 s window that gets 3 of 5
    // and falls back, a pickup sequence that completes and shows its banner, and a second banner asked
    // for while the game is paused. Prints each mission's text as it changes and every banner text.
    public class MissionProbe : MonoBehaviour
    {
        public const string Definitions =
            "<Missions>\n" +
            "  <Mission name=\"Coins\" progress=\"Cumulative\" type=\"Stat\" window=\"10\">\n" +
            "    <Stat name=\"Currency\" target=\"5\" />\n" +
            "  </Mission>\n" +
            "  <Mission name=\"Chain\" progress=\"Cumulative\" type=\"Sequence\">\n" +
            "    <Sequence confirm=\"false\"><Step>A</Step><Step>B</Step></Sequence>\n" +
            "  </Mission>\n" +
            "  <Mission name=\"Rate\" progress=\"Cumulative\" type=\"Manual\" />\n" +
            "</Missions>";

        private int m_Frame;
        private MissionBoard m_Board;
        private LevelController m_Level;
        private RunTracker m_Tracker;
        private UITextLabel m_BannerLabel;
        private string m_LastBanner;
        private string[] m_LastTexts = new string[0];
        private bool m_WasBusy;

        private static string Write(MissionSet set)
        {
            StringBuilder text = new StringBuilder();
            XmlWriterSettings settings = new XmlWriterSettings();
            settings.OmitXmlDeclaration = true;
            using (XmlWriter writer = XmlWriter.Create(text, settings))
            {
                writer.WriteStartElement("Missions");
                set.WriteXml(writer);
                writer.WriteEndElement();
            }
            return text.ToString();
        }

        private static MissionSet Read(string xml)
        {
            MissionSet set = new MissionSet();
            using (XmlReader reader = XmlReader.Create(new StringReader(xml)))
                set.ReadXml(reader);
            return set;
        }

        private void Build()
        {
            GameStateController states = new GameObject("states").AddComponentOfType<GameStateController>();
            states.state = GameState.Playing;
            m_Tracker = new GameObject("tracker").AddComponentOfType<RunTracker>();
            m_Tracker.profile = new StatProfile();
            m_Level = new GameObject("level").AddComponentOfType<LevelController>();
            m_Level.pickups = new[] {new PickupDefinition {key = "A"}, new PickupDefinition {key = "B"}};
            m_Level.soundOn = false;
            m_Board = new GameObject("board").AddComponentOfType<MissionBoard>();
            m_Board.banner = new GameObject("banner");
            GameObject label = new GameObject("banner label");
            label.transform.parent = m_Board.banner.transform;
            m_BannerLabel = label.AddComponentOfType<UITextLabel>();

            MissionSet set = Read(Definitions);
            Console.WriteLine("mission: read " + set.missions.Length + " missions");
            string written = Write(set);
            Console.WriteLine("mission: round trip " + (Write(Read(written)) == written ? "equal" : "differs: " + written));
            m_Board.standardSets = new[] {set};
            m_Board.ActivateCurrentSet();
        }

        private void PrintChanges()
        {
            MissionSet set = m_Board.CurrentSet();
            if (set == null)
                return;
            if (m_LastTexts.Length != set.missions.Length)
                m_LastTexts = new string[set.missions.Length];
            for (int i = 0; i < set.missions.Length; i++)
            {
                string text = set.missions[i].DisplayText() + (set.missions[i].completed ? " (done)" : string.Empty);
                if (text != m_LastTexts[i])
                    Console.WriteLine("mission: " + m_Frame + " " + text);
                m_LastTexts[i] = text;
            }
            string banner = m_BannerLabel.text;
            if (banner != m_LastBanner && !string.IsNullOrEmpty(banner))
                Console.WriteLine("banner: " + m_Frame + " " + banner + " at " +
                                  Time.unscaledTime.ToString("0.0", CultureInfo.InvariantCulture) + " busy " +
                                  m_Board.bannerBusy);
            m_LastBanner = banner;
            if (m_WasBusy && !m_Board.bannerBusy)
                Console.WriteLine("banner: " + m_Frame + " free at " +
                                  Time.unscaledTime.ToString("0.0", CultureInfo.InvariantCulture));
            m_WasBusy = m_Board.bannerBusy;
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
            {
                Build();
            }
            else if (m_Frame == 2)
            {
                m_Tracker.run.countA = 3;
                m_Board.CheckMissions();
            }
            else if (m_Frame == 120)
            {
                m_Level.CollectPickup("A", true);
                m_Level.CollectPickup("A", true);
                m_Level.CollectPickup("B", true);
            }
            else if (m_Frame == 121)
            {
                Time.timeScale = 0F;
                m_Board.ShowBanner("Paused");
            }
            else if (m_Frame == 200)
            {
                Console.WriteLine("banner: done, busy " + m_Board.bannerBusy + ", missions in the run " +
                                  m_Tracker.run.countD);
            }
        }

        // After the coroutines of the frame, so each change shows in the frame it happened.
        private void LateUpdate()
        {
            if (m_Board != null)
                PrintChanges();
        }
    }
}
